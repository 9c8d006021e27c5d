#pragma once
// The program's process-wide state, kept around every test: the run-time
// flags and counters, the settings of the program and of the open project,
// the live project itself (its store, value image and PLC items), the
// communication and cloud session values, the Servo ON holders and status
// scans, the serial links' open state and the DTU tool's settings. A test
// that changes any of it leaves the next test the state it found, whatever
// order the tests run in.
//
// The test mains install KeepProcessState() for every test program: it
// takes the state before each test suite and each test and gives it back
// after them.

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

class ProcessState {
 public:
  // The state now.
  static ProcessState Capture();
  // Gives every value its captured one back. Links opened since the
  // capture are closed; Servo ON claims taken since are cleared.
  void Restore() const;

  ProcessState(ProcessState&&) noexcept;
  ProcessState& operator=(ProcessState&&) noexcept;
  ~ProcessState();

 private:
  struct Values;
  ProcessState();
  std::unique_ptr<Values> v_;
};

// A listener that captures the state when a test suite or a test starts
// and restores it when it ends (after the fixture is gone).
class ProcessStateKeeper : public ::testing::EmptyTestEventListener {
 public:
  ProcessStateKeeper();
  ~ProcessStateKeeper() override;
  void OnTestSuiteStart(const ::testing::TestSuite&) override;
  void OnTestSuiteEnd(const ::testing::TestSuite&) override;
  void OnTestStart(const ::testing::TestInfo&) override;
  void OnTestEnd(const ::testing::TestInfo&) override;

 private:
  std::unique_ptr<ProcessState> suite_;
  std::unique_ptr<ProcessState> test_;
};

// Installs one ProcessStateKeeper for the program (the test mains call it
// after InitGoogleTest).
void KeepProcessState();

}  // namespace testsupport
