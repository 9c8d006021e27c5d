/*
 * Decides whether a monitor operation may start and, if not, which message explains the refusal.
 * Each operation has a family of locks; the public functions pass theirs with the current facts to
 * FirstRefusal, which turns a held lock into its bilingual text. An empty optional means no lock
 * of the family is held.
 */
#include "monitor/core/MonitorLocks.h"

#include "comm/CommMessages.h"
#include "core/LockTable.h"

#include <span>

namespace monitor {

namespace {

using Facts = runtime::Interlocks;
using runtime::Lock;

// Of the four families, this one alone includes Connected.
constexpr Lock kAlarmRead[] = {Lock::Fault,   Lock::StatusScan,   Lock::IoMonitor,
                               Lock::IoForce, Lock::ScopeOrTrace, Lock::Connected};
// A scan start also waits for another owner's scan, after the page's own locks.
constexpr Lock kInverterScan[] = {Lock::ScopeOrTrace, Lock::OtherOwnerScans};
constexpr Lock kServoScan[] = {Lock::Scope, Lock::IoScan, Lock::IoForce, Lock::OtherOperation, Lock::OtherOwnerScans};
constexpr Lock kSystemInfo[] = {Lock::Fault, Lock::Scope, Lock::IoMonitor, Lock::IoForce};

msg::Bilingual Message(Lock lock) {
  const runtime::LockText t = runtime::TextOfLock(lock);
  return commtext::B(t.zh, t.en);
}

// FirstHeld yields at most one lock, so the user gets a single reason even when several are held.
std::optional<msg::Bilingual> FirstRefusal(std::span<const Lock> family, const runtime::LockInput& input) {
  if (const std::optional<Lock> held = runtime::FirstHeld(family, input)) return Message(*held);
  return std::nullopt;
}

std::optional<msg::Bilingual> ScanRefusal(std::span<const Lock> family, const Facts& facts, bool anotherOwnerScans) {
  runtime::LockInput input{facts};
  // Only the scan families contain OtherOwnerScans, so the other two refusals leave this input at
  // its default.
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

// Gives the same text as a refusal by the Fault lock, without testing whether a fault is present.
msg::Bilingual DriveFaultMessage() { return Message(Lock::Fault); }

}  // namespace monitor
