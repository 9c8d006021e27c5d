#pragma once
// The one table of interlocks. A lock is a named check over the interlock
// snapshot (Interlocks.h), plus the few facts only its asker knows, with its
// message in both languages; a family is an ordered list of locks (data):
// the first lock that holds refuses the operation with its message. The
// setting pages, the parameter lists and the monitor pages keep their
// families beside their code; this file holds the checks and the texts.

#include "core/Interlocks.h"
#include "platform/MessageService.h"

#include <cstdint>
#include <optional>
#include <span>

namespace runtime {

enum class Lock : uint8_t {
  Fault,             // the drive reports a fault
  Scope,             // either oscilloscope
  ScopeOrTrace,      // the oscilloscope or the IO trace
  Monitoring,        // a status scan or the IO monitor
  IoForce,           // IO forcing is on
  Connected,         // no drive connected
  Transferring,      // the parameter transfer dialog is open (text: the asker's)
  Motion,            // jog, tuning or homing (text: the asker's)
  StatusScan,        // a status scan runs ("system status" text)
  IoMonitor,         // the IO monitor scans ("status monitoring" text)
  IoScan,            // the IO monitor scans ("IO status monitoring" text)
  OtherOperation,    // jog, tuning or homing ("other operation" text)
  Downloading,       // a parameter download runs
  Comparing,         // the asking list builds its comparison listing
  OtherOwnerScans,   // another owner's status scan runs
  JogServoOn,        // the jog module holds Servo ON (core/ServoOn.h)
  MultiStepServoOn,  // the multi-step position module holds Servo ON
  MotorTuneServoOn,  // the motor tuning module holds Servo ON
  HomingServoOn,     // the homing module holds Servo ON
  HomingRun,         // a homing run was started and has not ended
  ServoConnected,    // no drive connected (the triggered capture's servo text)
};
inline constexpr int kLockKinds = 21;

// What the checks test: the snapshot and the asker's own facts.
struct LockInput {
  Interlocks flags;
  bool downloading = false;      // g_ParamDownloadMode (the lists take it)
  bool comparing = false;        // the asking list's own state
  bool otherOwnerScans = false;  // another owner's status scan (the status pages)
};

// A lock's message (UTF-8); both null for the locks whose text the asker
// gives.
struct LockText {
  const char* zh = nullptr;
  const char* en = nullptr;
  constexpr bool empty() const { return zh == nullptr && en == nullptr; }
};

bool IsLocked(Lock lock, const LockInput& input);
LockText TextOfLock(Lock lock);

// The first lock of `family` that holds under `input`; nullopt when none.
std::optional<Lock> FirstHeld(std::span<const Lock> family, const LockInput& input);

// The message box of the first lock of `family` that holds (caption "提示");
// nullopt when none holds. For families of locks with texts of their own.
std::optional<msg::Bilingual> Refusal(std::span<const Lock> family, const LockInput& input);

}  // namespace runtime
