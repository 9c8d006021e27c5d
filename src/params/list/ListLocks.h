#pragma once
// The interlocks of the parameter lists' transfers as ordered data: each
// list names the locks it tests before an upload or download, in its order,
// with its own texts. The facts come from one snapshot of the run-time flags
// (runtime::TakeInterlocks) plus the two facts only the lists test.

#include "core/Interlocks.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace params::list {

enum class ListLock : uint8_t {
  NotConnected,      // no drive connected
  Oscilloscope,      // either oscilloscope
  ScopeOrTrace,      // the oscilloscope or the IO trace
  Fault,             // the drive reports a fault
  IoMonitoring,      // the IO monitor scans
  StatusMonitoring,  // a status scan runs
  IoForce,           // IO forcing is on
  OtherOperation,    // jog, tuning or homing
  Downloading,       // a parameter download runs (g_ParamDownloadMode)
  Comparing,         // the page builds its comparison listing
};

struct ListFacts {
  runtime::Interlocks flags;
  bool downloading = false;
  bool comparing = false;
};

// The facts now: the flags' snapshot and g_ParamDownloadMode; `comparing`
// is the page's own state.
ListFacts CurrentListFacts(bool comparing = false);

bool LockHolds(ListLock lock, const ListFacts& facts);

// One lock of a list's order and its message.
struct LockRow {
  ListLock lock;
  const char16_t* zh;
  const char16_t* en;
};

// The first lock of `order` that holds, after showing its message in the
// language of g_LanguageType; nullopt when none holds.
std::optional<ListLock> CheckLocks(std::span<const LockRow> order, const ListFacts& facts);

// The lock rows every list words alike.
inline constexpr LockRow kStatusMonitoringLock{ListLock::StatusMonitoring, u"请先停止系统状态监控扫描！",
                                               u"Please stop system status monitoring!"};
inline constexpr LockRow kFaultLock{ListLock::Fault, u"驱动器故障！", u"Mechanical malfunction!"};
inline constexpr LockRow kNotConnectedLock{ListLock::NotConnected, u"请连接驱动器！", u"Please Connect With drive!"};

}  // namespace params::list
