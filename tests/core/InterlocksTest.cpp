// The interlock snapshot taken from the flags, and the status-scan state
// kept per owner: one owner stopping leaves the others running, also when
// owners set their entries from several threads at once.
#include "core/Interlocks.h"

#include "core/RuntimeFlags.h"
#include "core/ServoOn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

using runtime::Interlocks;
using runtime::MonitorOwner;
using runtime::MonitorRunning;
using runtime::SetMonitorRunning;

class InterlocksTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    runtime::ResetRuntimeState();
    g_DriveConnected = 0;
  }
};

TEST_F(InterlocksTest, EachFlagSetsItsOwnFact) {
  // Sets the flag; a Servo ON holder's flag stays set while its claim lives.
  using Set = std::function<runtime::ServoOnClaim()>;
  const auto store = [](std::atomic<int>& flag) -> Set {
    return [&flag] {
      flag.store(1);
      return runtime::ServoOnClaim{};
    };
  };
  const auto claim = [](runtime::ServoOnHolder holder) -> Set {
    return [holder] { return runtime::ClaimServoOn(holder).claim; };
  };
  struct Case {
    const char* name;
    Set set;
    bool Interlocks::*fact;
  } cases[] = {
      {"connected", store(g_DriveConnected), &Interlocks::driveConnected},
      {"fault", store(g_DriveFault), &Interlocks::driveFault},
      {"scope", store(g_ScopeRunning), &Interlocks::scopeRunning},
      {"aux scope", store(g_AuxScopeRunning), &Interlocks::auxScopeRunning},
      {"io trace", store(g_IoTraceRunning), &Interlocks::ioTraceRunning},
      {"status monitor",
       [] {
         SetMonitorRunning(MonitorOwner::PlcMonitor, true);
         return runtime::ServoOnClaim{};
       },
       &Interlocks::statusMonitorRunning},
      {"io monitor", store(g_IoMonitorRunning), &Interlocks::ioMonitorRunning},
      {"io force", store(g_IoForceMode), &Interlocks::ioForceMode},
      {"jog or tune", store(g_JogOrTuneRunning), &Interlocks::jogOrTuneRunning},
      {"homing", store(g_HomingRunning), &Interlocks::homingRunning},
      {"transfer dialog", store(g_ParamTransferDlgOpen), &Interlocks::paramTransferOpen},
      {"jog servo on", claim(runtime::ServoOnHolder::Jog), &Interlocks::jogServoOn},
      {"multi-step servo on", claim(runtime::ServoOnHolder::MultiStep), &Interlocks::multiStepServoOn},
      {"motor tune servo on", claim(runtime::ServoOnHolder::MotorTune), &Interlocks::motorTuneServoOn},
      {"homing servo on", claim(runtime::ServoOnHolder::Homing), &Interlocks::homingServoOn},
  };
  const Interlocks none = runtime::TakeInterlocks();
  for (const Case& c : cases) EXPECT_FALSE(none.*c.fact) << c.name;
  for (const Case& set : cases) {
    Clear();
    const runtime::ServoOnClaim held = set.set();
    const Interlocks s = runtime::TakeInterlocks();
    // The jog-or-tune running fact is derived from the jog and tuning holders.
    const bool derived = set.fact == &Interlocks::jogServoOn || set.fact == &Interlocks::motorTuneServoOn;
    for (const Case& c : cases) {
      const bool expected = &c == &set || (derived && c.fact == &Interlocks::jogOrTuneRunning);
      EXPECT_EQ(s.*c.fact, expected) << set.name << " -> " << c.name;
    }
  }
}

TEST_F(InterlocksTest, Groups) {
  struct Case {
    bool Interlocks::*fact;
    bool oscilloscope, anyScope, monitoring, otherOperation, servoOnHeld = false;
  } cases[] = {
      {&Interlocks::scopeRunning, true, true, false, false},
      {&Interlocks::auxScopeRunning, true, true, false, false},
      {&Interlocks::ioTraceRunning, false, true, false, false},
      {&Interlocks::statusMonitorRunning, false, false, true, false},
      {&Interlocks::ioMonitorRunning, false, false, true, false},
      {&Interlocks::jogOrTuneRunning, false, false, false, true},
      {&Interlocks::homingRunning, false, false, false, true},
      {&Interlocks::driveFault, false, false, false, false},
      {&Interlocks::ioForceMode, false, false, false, false},
      {&Interlocks::jogServoOn, false, false, false, false, true},
      {&Interlocks::multiStepServoOn, false, false, false, false, true},
      {&Interlocks::motorTuneServoOn, false, false, false, false, true},
      {&Interlocks::homingServoOn, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    Interlocks s;
    s.*c.fact = true;
    EXPECT_EQ(s.Oscilloscope(), c.oscilloscope);
    EXPECT_EQ(s.AnyScope(), c.anyScope);
    EXPECT_EQ(s.Monitoring(), c.monitoring);
    EXPECT_EQ(s.OtherOperation(), c.otherOperation);
    EXPECT_EQ(s.ServoOnHeld(), c.servoOnHeld);
  }
}

TEST_F(InterlocksTest, OneOwnerStoppingLeavesTheOthersRunning) {
  EXPECT_EQ(g_StatusMonitorRunning.load(), 0);
  SetMonitorRunning(MonitorOwner::PlcMonitor, true);
  SetMonitorRunning(MonitorOwner::ControlPanel, true);
  EXPECT_EQ(g_StatusMonitorRunning.load(), 1);

  SetMonitorRunning(MonitorOwner::ControlPanel, false);
  EXPECT_TRUE(MonitorRunning(MonitorOwner::PlcMonitor));
  EXPECT_FALSE(MonitorRunning(MonitorOwner::ControlPanel));
  EXPECT_EQ(g_StatusMonitorRunning.load(), 1);
  // An owner that never ran stopping (a page closing) changes nothing either.
  SetMonitorRunning(MonitorOwner::SystemStatus, false);
  EXPECT_EQ(g_StatusMonitorRunning.load(), 1);
  EXPECT_TRUE(runtime::TakeInterlocks().statusMonitorRunning);

  SetMonitorRunning(MonitorOwner::PlcMonitor, false);
  EXPECT_EQ(g_StatusMonitorRunning.load(), 0);
  EXPECT_FALSE(runtime::TakeInterlocks().statusMonitorRunning);
}

TEST_F(InterlocksTest, TheProjectResetStopsEveryOwner) {
  for (int k = 0; k < runtime::kMonitorOwnerCount; ++k) SetMonitorRunning(static_cast<MonitorOwner>(k), true);
  runtime::ResetRuntimeState();
  EXPECT_EQ(g_StatusMonitorRunning.load(), 0);
  for (int k = 0; k < runtime::kMonitorOwnerCount; ++k) EXPECT_FALSE(MonitorRunning(static_cast<MonitorOwner>(k)));
}

TEST_F(InterlocksTest, OwnersOnSeveralThreadsNeverChangeAnotherOwnersEntry) {
  // One owner runs throughout; two others start and stop as fast as they
  // can on threads of their own, each checking after every change that its
  // entry reads as it set it, while a reader watches the derived flag. An
  // entry kept by a read-modify-write that is not atomic lets one owner's
  // change bring back another's stale state.
  constexpr int kRounds = 100000;
  SetMonitorRunning(MonitorOwner::SystemStatus, true);
  std::atomic<bool> done{false};
  std::atomic<int> readsWithoutHeldOwner{0};
  std::atomic<int> entriesChangedByOthers{0};
  std::thread reader([&] {
    while (!done.load()) {
      if (g_StatusMonitorRunning.load() != 1 || !MonitorRunning(MonitorOwner::SystemStatus)) ++readsWithoutHeldOwner;
    }
  });
  // Both owners start together, so that their changes overlap.
  std::atomic<int> waiting{2};
  std::vector<std::thread> owners;
  for (MonitorOwner o : {MonitorOwner::ControlPanel, MonitorOwner::PlcMonitor}) {
    owners.emplace_back([o, &entriesChangedByOthers, &waiting] {
      --waiting;
      while (waiting.load() != 0) {
      }
      for (int k = 0; k < kRounds; ++k) {
        SetMonitorRunning(o, true);
        if (!MonitorRunning(o)) ++entriesChangedByOthers;
        SetMonitorRunning(o, false);
        if (MonitorRunning(o)) ++entriesChangedByOthers;
      }
    });
  }
  for (std::thread& t : owners) t.join();
  done = true;
  reader.join();

  EXPECT_EQ(entriesChangedByOthers.load(), 0);
  EXPECT_EQ(readsWithoutHeldOwner.load(), 0);
  EXPECT_TRUE(MonitorRunning(MonitorOwner::SystemStatus));
  EXPECT_FALSE(MonitorRunning(MonitorOwner::ControlPanel));
  EXPECT_FALSE(MonitorRunning(MonitorOwner::PlcMonitor));
  SetMonitorRunning(MonitorOwner::SystemStatus, false);
  EXPECT_EQ(g_StatusMonitorRunning.load(), 0);
}

}  // namespace
