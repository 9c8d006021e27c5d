/*
 * Decides whether a monitor page's operation may start by handing a fixed list of locks and a
 * snapshot of facts to the shared lock table. The public functions differ only in their list and
 * in whether they also pass on another owner's scan; an empty result means the operation may go
 * ahead.
 */
#include "monitor/model/MonitorLocks.h"

#include "comm/CommMessages.h"
#include "core/LockTable.h"

#include <span>

namespace monitor {

namespace {

using Facts = runtime::Interlocks;
using runtime::Lock;

// The order matters: when several locks hold at once, the earliest one supplies the message.
constexpr Lock kAlarmRead[] = {Lock::Fault,   Lock::StatusScan,   Lock::IoMonitor,
                               Lock::IoForce, Lock::ScopeOrTrace, Lock::Connected};
// A scan start also waits for another owner's scan, after the page's own locks.
constexpr Lock kInverterScan[] = {Lock::ScopeOrTrace, Lock::OtherOwnerScans};
constexpr Lock kServoScan[] = {Lock::Scope, Lock::IoScan, Lock::IoForce, Lock::OtherOperation, Lock::OtherOwnerScans};
constexpr Lock kSystemInfo[] = {Lock::Fault, Lock::Scope, Lock::IoMonitor, Lock::IoForce};

std::optional<msg::Bilingual> FirstRefusal(std::span<const Lock> family, const runtime::LockInput& input) {
  return runtime::Refusal(family, input);
}

// The other owner's scan is not part of the facts, so it is added to the input separately; the two
// lists used here end with the lock for it.
std::optional<msg::Bilingual> ScanRefusal(std::span<const Lock> family, const Facts& facts, bool anotherOwnerScans) {
  runtime::LockInput input{facts};
  input.otherOwnerScans = anotherOwnerScans;
  return FirstRefusal(family, input);
}

}  // namespace

std::optional<msg::Bilingual> AlarmReadRefusal(const Facts& facts) { return FirstRefusal(kAlarmRead, {facts}); }

std::optional<msg::Bilingual> InverterScanRefusal(const Facts& facts, bool anotherOwnerScans) {
  return ScanRefusal(kInverterScan, facts, anotherOwnerScans);
}

std::optional<msg::Bilingual> ServoScanRefusal(const Facts& facts, bool anotherOwnerScans) {
  return ScanRefusal(kServoScan, facts, anotherOwnerScans);
}

std::optional<msg::Bilingual> SystemInfoRefusal(const Facts& facts) { return FirstRefusal(kSystemInfo, {facts}); }

msg::Bilingual DriveFaultMessage() { return commtext::B(commtext::kDriveFault); }

}  // namespace monitor
