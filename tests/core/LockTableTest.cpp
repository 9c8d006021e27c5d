// The lock table read directly: which facts make each lock hold, each
// lock's message in both languages, and the order in which the Servo ON
// families refuse.
#include "core/LockTable.h"

#include "core/ServoOn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using runtime::IsLocked;
using runtime::Lock;
using runtime::LockInput;

// A connected drive with nothing running: no lock holds.
LockInput Quiet() {
  LockInput in;
  // Has to be set, because an input without a connection makes Connected and ServoConnected hold.
  in.flags.driveConnected = true;
  return in;
}

// One change to a quiet input, with the complete list of locks it must raise. A lock left out of
// the list is checked not to hold.
struct FactRow {
  const char* fact;
  std::function<void(LockInput&)> set;
  // The order counts for the last entry: the Servo ON test finds a fact by holds.back(), so
  // HomingRun has to stay last in the homing row.
  std::vector<Lock> holds;  // every lock that holds once the fact is set
};

// Built once and returned by reference. The Servo ON test keeps references to the setters inside,
// so the table has to outlive the call.
const std::vector<FactRow>& FactRows() {
  static const std::vector<FactRow> rows = {
      {"not connected",
       [](LockInput& i) { i.flags.driveConnected = false; },
       {Lock::Connected, Lock::ServoConnected}},
      {"fault", [](LockInput& i) { i.flags.driveFault = true; }, {Lock::Fault}},
      {"scope", [](LockInput& i) { i.flags.scopeRunning = true; }, {Lock::Scope, Lock::ScopeOrTrace}},
      {"aux scope", [](LockInput& i) { i.flags.auxScopeRunning = true; }, {Lock::Scope}},
      {"io trace", [](LockInput& i) { i.flags.ioTraceRunning = true; }, {Lock::ScopeOrTrace}},
      {"status scan", [](LockInput& i) { i.flags.statusMonitorRunning = true; }, {Lock::Monitoring, Lock::StatusScan}},
      {"io monitor",
       [](LockInput& i) { i.flags.ioMonitorRunning = true; },
       {Lock::Monitoring, Lock::IoMonitor, Lock::IoScan}},
      {"io force", [](LockInput& i) { i.flags.ioForceMode = true; }, {Lock::IoForce}},
      {"transfer dialog", [](LockInput& i) { i.flags.paramTransferOpen = true; }, {Lock::Transferring}},
      {"jog or tune running",
       [](LockInput& i) { i.flags.jogOrTuneRunning = true; },
       {Lock::Motion, Lock::OtherOperation}},
      {"homing running",
       [](LockInput& i) { i.flags.homingRunning = true; },
       {Lock::Motion, Lock::OtherOperation, Lock::HomingRun}},
      {"downloading", [](LockInput& i) { i.downloading = true; }, {Lock::Downloading}},
      {"comparing", [](LockInput& i) { i.comparing = true; }, {Lock::Comparing}},
      {"other owner scans", [](LockInput& i) { i.otherOwnerScans = true; }, {Lock::OtherOwnerScans}},
      {"jog servo on", [](LockInput& i) { i.flags.jogServoOn = true; }, {Lock::JogServoOn}},
      {"multi-step servo on", [](LockInput& i) { i.flags.multiStepServoOn = true; }, {Lock::MultiStepServoOn}},
      {"motor tune servo on", [](LockInput& i) { i.flags.motorTuneServoOn = true; }, {Lock::MotorTuneServoOn}},
      {"homing servo on", [](LockInput& i) { i.flags.homingServoOn = true; }, {Lock::HomingServoOn}},
  };
  return rows;
}

std::vector<Lock> AllLocks() {
  std::vector<Lock> all;
  // The cast relies on the enum values running from 0 to kLockKinds - 1 without gaps.
  for (int k = 0; k < runtime::kLockKinds; ++k) all.push_back(static_cast<Lock>(k));
  return all;
}

// Checks both directions for each fact. With the IO monitor running, for example, Monitoring,
// IoMonitor and IoScan must hold and the other 18 of the 21 locks must not.
TEST(LockTableTest, EachFactHoldsExactlyItsLocks) {
  const LockInput quiet = Quiet();
  // The baseline comes first: if a lock held on the quiet input, a fact below could not be
  // credited with raising it.
  for (Lock lock : AllLocks()) EXPECT_FALSE(IsLocked(lock, quiet)) << static_cast<int>(lock);

  std::set<Lock> covered;
  for (const FactRow& row : FactRows()) {
    // A fresh input for each row keeps the facts from piling up.
    LockInput in = Quiet();
    row.set(in);
    for (Lock lock : AllLocks()) {
      const bool expected = std::find(row.holds.begin(), row.holds.end(), lock) != row.holds.end();
      EXPECT_EQ(IsLocked(lock, in), expected) << row.fact << " -> lock " << static_cast<int>(lock);
    }
    // A set counts a lock once even if several facts raise it, as the status scan and the IO
    // monitor both do with Monitoring.
    covered.insert(row.holds.begin(), row.holds.end());
  }
  // Every lock is reachable from some fact.
  EXPECT_EQ(covered.size(), static_cast<std::size_t>(runtime::kLockKinds));
}

TEST(LockTableTest, EveryLockHasItsTextInBothLanguages) {
  struct Row {
    Lock lock;
    const char* zh;  // nullptr: the asker gives the text
    const char* en;
  } rows[] = {
      {Lock::Fault, "驱动器故障！", "Mechanical malfunction!"},
      {Lock::Scope, "请先停止示波器！", "Please stop the oscilloscope first!"},
      {Lock::ScopeOrTrace, "请先停止示波器！", "Please stop the oscilloscope first!"},
      {Lock::Monitoring, "请先停止监控扫描！", "Please stop status monitoring!"},
      {Lock::IoForce, "请先退出IO强制模式！", "Please exit the IO enforcement mode!"},
      {Lock::Connected, "请连接驱动器！", "Please Connect With drive!"},
      {Lock::Transferring, nullptr, nullptr},
      {Lock::Motion, nullptr, nullptr},
      {Lock::StatusScan, "请先停止系统状态监控扫描！", "Please stop system status monitoring!"},
      {Lock::IoMonitor, "请先停止监控扫描！", "Please stop status monitoring!"},
      {Lock::IoScan, "请先停止IO监控扫描！", "Please stop IO status monitoring!"},
      {Lock::OtherOperation, "请先停止其他操作！", "Please stop other operation!"},
      {Lock::Downloading, "正在下载参数！", "Downloading parameters!"},
      {Lock::Comparing, "正在参数对比，请稍后再试！", "Parameters contrasting..., please try later!"},
      {Lock::OtherOwnerScans, "请先停止监控扫描！", "Please stop status monitoring!"},
      {Lock::JogServoOn, "请关闭点动模块的'伺服ON'状态！", "Please close JOG module's 'Servo ON' status!"},
      {Lock::MultiStepServoOn, "请关闭多段位置模块的'伺服ON'状态！",
       "Please close Multistage position module's 'Servo ON' status!"},
      {Lock::MotorTuneServoOn, "请关闭电机参数整定模块的'伺服ON'状态！",
       "Please close Motor parameter setting module's 'Servo ON' status!"},
      {Lock::HomingServoOn, "请关闭原点回归模块的'伺服ON'状态！",
       "Please close Home return module's 'Servo ON' status!"},
      {Lock::HomingRun, "请先停止原点回归操作！", "Please stop home return operation!"},
      {Lock::ServoConnected, "请连接驱动器！", "Please Connect With Servo!"},
  };
  // Together with the duplicate check below this ties the table to the enum: a new lock raises
  // kLockKinds and breaks the build until it gets a row here.
  static_assert(std::size(rows) == runtime::kLockKinds);
  std::set<Lock> seen;
  for (const Row& r : rows) {
    EXPECT_TRUE(seen.insert(r.lock).second) << "listed twice: " << static_cast<int>(r.lock);
    const runtime::LockText t = runtime::TextOfLock(r.lock);
    // Transferring and Motion must come back empty, so code that shows a refusal for them cannot
    // rely on this text.
    if (r.zh == nullptr) {
      EXPECT_TRUE(t.empty()) << static_cast<int>(r.lock);
      continue;
    }
    // An empty text ends the test here, before its strings are compared.
    ASSERT_FALSE(t.empty()) << static_cast<int>(r.lock);
    EXPECT_STREQ(t.zh, r.zh);
    EXPECT_STREQ(t.en, r.en);
  }
  // A value outside the table holds nothing and says nothing.
  const Lock beyond = static_cast<Lock>(runtime::kLockKinds);
  // All facts are put on one input, including the lost connection, so a lookup that fell back to
  // some real lock would return true and be noticed.
  LockInput all = Quiet();
  for (const FactRow& row : FactRows()) row.set(all);
  EXPECT_FALSE(IsLocked(beyond, all));
  EXPECT_TRUE(runtime::TextOfLock(beyond).empty());
}

// Checks three things for each holder: which lock is its own, which locks refuse it, and that the
// earliest held lock in the family is the one reported. The order decides which message the user
// sees when several locks hold at once.
TEST(LockTableTest, ServoOnFamiliesRefuseInTheirOrder) {
  using runtime::ServoOnHolder;
  struct Row {
    ServoOnHolder holder;
    Lock own;
    std::vector<Lock> family;
  } rows[] = {
      {ServoOnHolder::Jog,
       Lock::JogServoOn,
       {Lock::MultiStepServoOn, Lock::MotorTuneServoOn, Lock::HomingServoOn, Lock::HomingRun}},
      {ServoOnHolder::MultiStep,
       Lock::MultiStepServoOn,
       {Lock::JogServoOn, Lock::MotorTuneServoOn, Lock::HomingServoOn}},
      {ServoOnHolder::MotorTune,
       Lock::MotorTuneServoOn,
       {Lock::JogServoOn, Lock::MultiStepServoOn, Lock::HomingServoOn, Lock::HomingRun}},
      {ServoOnHolder::Homing, Lock::HomingServoOn, {Lock::JogServoOn, Lock::MultiStepServoOn, Lock::MotorTuneServoOn}},
  };
  // The fact that makes a lock hold, from the fact table.
  const auto setterOf = [](Lock lock) -> const std::function<void(LockInput&)>& {
    for (const FactRow& row : FactRows()) {
      // Matching on the last lock picks the fact that is specific to it: HomingRun leads to the
      // homing row, although that row also raises Motion and OtherOperation, which are in none of
      // the families.
      if (row.holds.back() == lock) return row.set;
    }
    // Records a failure without leaving the lambda, which still has to return a setter.
    ADD_FAILURE() << "no fact for lock " << static_cast<int>(lock);
    // Static because the lambda returns a reference to it.
    static const std::function<void(LockInput&)> none = [](LockInput&) {};
    return none;
  };
  for (const Row& r : rows) {
    // Adds the holder's number to failures in this pass, since the checks below do not name it.
    SCOPED_TRACE(static_cast<int>(r.holder));
    EXPECT_EQ(runtime::LockOfHolder(r.holder), r.own);
    const std::span<const Lock> family = runtime::ServoOnRefusals(r.holder);
    // A wrong family ends the whole test, so the holders after it are not checked in that run.
    ASSERT_EQ(std::vector<Lock>(family.begin(), family.end()), r.family);
    // With the locks from k on all holding, the k-th wins.
    for (std::size_t k = 0; k < family.size(); ++k) {
      LockInput in = Quiet();
      // For Jog, k = 0 sets all four facts and MultiStepServoOn must win; k = 3 sets just the
      // homing run and HomingRun must win. Swapping two entries in the lookup order would fail at
      // one of these steps.
      for (std::size_t j = k; j < family.size(); ++j) setterOf(family[j])(in);
      EXPECT_EQ(runtime::FirstHeld(family, in), family[k]) << "from " << k;
    }
    // With nothing held the answer is nullopt, not some default lock.
    EXPECT_EQ(runtime::FirstHeld(family, Quiet()), std::nullopt);
    // The module's own flag never refuses it.
    LockInput own = Quiet();
    // Raises just the holder's own lock. If it were part of its family, a module with Servo ON
    // active would be refused because of itself.
    setterOf(r.own)(own);
    EXPECT_EQ(runtime::FirstHeld(family, own), std::nullopt);
  }
}

}  // namespace
