/*
 * Answers whether an interlock holds and with which message, from one constant table with a check
 * and a text per lock. FirstHeld walks a family and asks IsLocked for each entry; Refusal turns
 * the lock it finds into a message box through TextOfLock. The table is indexed directly by the
 * enum value, and the static assertions keep its size and order in step. Nothing here reads the
 * run-time flags: the caller supplies them in LockInput, so one call judges one unchanging
 * snapshot.
 */
#include "core/LockTable.h"

#include "comm/core/CommTexts.h"

#include <iterator>

namespace runtime {

namespace {

struct Row {
  Lock lock;
  // The lambdas below must stay free of captures, or they would not convert to this plain function
  // pointer.
  bool (*holds)(const LockInput&);
  LockText text;
};

// Copies the two pointers, not the characters, so the texts must have static storage.
constexpr LockText Of(commtext::Text t) { return {t.zh, t.en}; }

constexpr LockText kScopeText = Of(commtext::kStopScope);
constexpr LockText kMonitoringText = Of(commtext::kStopMonitoring);

// In the order of Lock.
constexpr Row kTable[] = {
    {Lock::Fault, [](const LockInput& i) { return i.flags.driveFault; }, Of(commtext::kDriveFault)},
    {Lock::Scope, [](const LockInput& i) { return i.flags.Oscilloscope(); }, kScopeText},
    {Lock::ScopeOrTrace, [](const LockInput& i) { return i.flags.scopeRunning || i.flags.ioTraceRunning; },
     kScopeText},
    {Lock::Monitoring, [](const LockInput& i) { return i.flags.Monitoring(); }, kMonitoringText},
    {Lock::IoForce, [](const LockInput& i) { return i.flags.ioForceMode; },
     Of(commtext::kExitIoForce)},
    {Lock::Connected, [](const LockInput& i) { return !i.flags.driveConnected; },
     Of(commtext::kConnectDrive)},
    {Lock::Transferring, [](const LockInput& i) { return i.flags.paramTransferOpen; }, {}},
    {Lock::Motion, [](const LockInput& i) { return i.flags.OtherOperation(); }, {}},
    {Lock::StatusScan, [](const LockInput& i) { return i.flags.statusMonitorRunning; },
     Of(commtext::kStopSystemMonitoring)},
    {Lock::IoMonitor, [](const LockInput& i) { return i.flags.ioMonitorRunning; }, kMonitoringText},
    {Lock::IoScan, [](const LockInput& i) { return i.flags.ioMonitorRunning; },
     {"请先停止IO监控扫描！", "Please stop IO status monitoring!"}},
    {Lock::OtherOperation, [](const LockInput& i) { return i.flags.OtherOperation(); },
     Of(commtext::kStopOtherOperation)},
    {Lock::Downloading, [](const LockInput& i) { return i.downloading; }, {"正在下载参数！", "Downloading parameters!"}},
    {Lock::Comparing, [](const LockInput& i) { return i.comparing; },
     {"正在参数对比，请稍后再试！", "Parameters contrasting..., please try later!"}},
    {Lock::OtherOwnerScans, [](const LockInput& i) { return i.otherOwnerScans; }, kMonitoringText},
    {Lock::JogServoOn, [](const LockInput& i) { return i.flags.jogServoOn; },
     {"请关闭点动模块的'伺服ON'状态！", "Please close JOG module's 'Servo ON' status!"}},
    {Lock::MultiStepServoOn, [](const LockInput& i) { return i.flags.multiStepServoOn; },
     {"请关闭多段位置模块的'伺服ON'状态！", "Please close Multistage position module's 'Servo ON' status!"}},
    {Lock::MotorTuneServoOn, [](const LockInput& i) { return i.flags.motorTuneServoOn; },
     {"请关闭电机参数整定模块的'伺服ON'状态！", "Please close Motor parameter setting module's 'Servo ON' status!"}},
    {Lock::HomingServoOn, [](const LockInput& i) { return i.flags.homingServoOn; },
     {"请关闭原点回归模块的'伺服ON'状态！", "Please close Home return module's 'Servo ON' status!"}},
    {Lock::HomingRun, [](const LockInput& i) { return i.flags.homingRunning; },
     {"请先停止原点回归操作！", "Please stop home return operation!"}},
    {Lock::ServoConnected, [](const LockInput& i) { return !i.flags.driveConnected; }, Of(commtext::kConnectServo)},
};
// A new Lock needs its row and a raised kLockKinds together; changing only one of the two fails
// the build.
static_assert(std::size(kTable) == kLockKinds);

// Row k must carry the lock with value k. Two swapped rows would otherwise make each lock test the
// other's condition and show the other's text.
constexpr bool InLockOrder() {
  for (std::size_t k = 0; k < std::size(kTable); ++k) {
    if (static_cast<std::size_t>(kTable[k].lock) != k) return false;
  }
  return true;
}
static_assert(InLockOrder(), "the table is indexed by Lock");

// Null for a value outside the table; IsLocked then answers false and TextOfLock gives an empty
// text.
const Row* RowOf(Lock lock) {
  const auto k = static_cast<std::size_t>(lock);
  return k < std::size(kTable) ? &kTable[k] : nullptr;
}

}  // namespace

bool IsLocked(Lock lock, const LockInput& input) {
  const Row* r = RowOf(lock);
  return r != nullptr && r->holds(input);
}

LockText TextOfLock(Lock lock) {
  const Row* r = RowOf(lock);
  return r != nullptr ? r->text : LockText{};
}

// The family's order is the priority: with {Fault, Connected}, a drive that is both faulted and
// not connected yields Fault, so only that message appears.
std::optional<Lock> FirstHeld(std::span<const Lock> family, const LockInput& input) {
  for (Lock lock : family) {
    if (IsLocked(lock, input)) return lock;
  }
  return std::nullopt;
}

std::optional<msg::Bilingual> Refusal(std::span<const Lock> family, const LockInput& input) {
  const std::optional<Lock> held = FirstHeld(family, input);
  if (!held) return std::nullopt;
  // Transferring and Motion have no text in their rows, so both strings would be null here;
  // families with those locks use FirstHeld and bring their own message.
  const LockText t = TextOfLock(*held);
  return msg::MakeBilingual(QString::fromUtf8(t.zh), QString::fromUtf8(t.en));
}

}  // namespace runtime
