#pragma once
// The application object of the test mains: Qt's own, counting on each
// thread how deep it is in the delivery of events (timers, posted calls,
// input), so that the check of exchanges on the UI thread can tell a call
// made by product code handling an event from the test's own call
// (DirectExchanges.h).

class QEvent;
class QObject;

namespace testsupport {

// How many event deliveries the calling thread is inside.
int EventDeliveryDepth();

template <class App>
class TestApplication : public App {
 public:
  using App::App;
  bool notify(QObject* receiver, QEvent* event) override;
};

namespace detail {
struct DeliveryScope {
  DeliveryScope();
  ~DeliveryScope();
};
}  // namespace detail

template <class App>
bool TestApplication<App>::notify(QObject* receiver, QEvent* event) {
  const detail::DeliveryScope delivering;
  return App::notify(receiver, event);
}

}  // namespace testsupport
