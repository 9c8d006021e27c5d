#pragma once
// For the test programs of the service layer and of the models: their tests
// call the links, the register operations, the transfers and the models'
// whole-plan calls themselves on the main thread, which is the thread of
// the program's QCoreApplication, where the views run the same calls on a
// worker. Such a call is the test's own, not an exchange that product code
// starts on the UI thread, so a program whose tests are of that kind says
// so once, in one of its sources:
//
//   VELMORA_TESTS_EXCHANGE_DIRECTLY();
//
// Its main thread's exchanges are then checked only inside the delivery of
// an event (a timer, a posted call, input: TestApplication.h), where product
// code started them. The programs of the dialogs and views never do; there
// a test that calls a link itself on purpose marks that call with
// platform::DirectExchangeScope.

namespace testsupport {
// Marks the program (before main; the test mains read it).
bool MarkDirectExchanges();
}  // namespace testsupport

#define VELMORA_TESTS_EXCHANGE_DIRECTLY() \
  [[maybe_unused]] static const bool velmoraTestsExchangeDirectly = ::testsupport::MarkDirectExchanges()
