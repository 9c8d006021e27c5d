#pragma once
// Servo ON ownership. Four modules switch the drive to Servo ON themselves
// (jog, multi-step position, motor tuning, homing) and only one of them may
// hold it at a time. Each has a holder flag that the interlock snapshot
// reads (g_JogServoOn ...); nobody stores into these flags: a module takes
// its flag with ClaimServoOn, which tests the other holders and sets the
// caller's flag in one step under one lock, so two modules switching on at
// once never both win. The claim it returns is the only way to clear the
// flag again: Release, or the claim's destruction (a page that goes clears
// its flag by dropping its claim). The project reset clears every flag;
// claims taken before it no longer hold anything, so a late release of an
// old claim never clears a flag taken after it.
//
// g_HomingRunning (a homing run was started and has not ended) belongs to
// the homing module: it sets it through SetHomingRunning with its held
// claim, and releasing that claim ends the run as well. While it is set the
// jog and motor-tuning modules may not take the servo.
//
// A page keeps its message order by testing the holder locks in its own
// lock family first (core/LockTable.h: JogServoOn ... HomingRun), then
// claims right before its servo-on write; SwitchServoOn does that claim,
// runs the write and gives the flag back when the write fails. A write that
// failed without the drive's refusal (its reply lost or never come) may
// have switched the servo on: the claim stays held then, so that no other
// module takes the servo, and the page switches it off when it ends.

#include "core/LockTable.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace runtime {

enum class ServoOnHolder : uint8_t {
  Jog,        // the jog page
  MultiStep,  // the multi-step position page
  MotorTune,  // the motor parameter tuning page
  Homing,     // the home-return page
};
inline constexpr int kServoOnHolderCount = 4;

// The lock that names `holder` ("close that module's Servo ON").
Lock LockOfHolder(ServoOnHolder holder);

// The locks a claim by `holder` tests, in the order their messages win:
// the other holders in the order jog, multi-step position, motor tuning,
// homing, then (for jog and motor tuning) a running homing.
std::span<const Lock> ServoOnRefusals(ServoOnHolder holder);

// One module's hold on Servo ON. Move-only; an empty claim holds nothing.
class ServoOnClaim {
 public:
  ServoOnClaim() = default;
  ServoOnClaim(ServoOnClaim&& other) noexcept;
  ServoOnClaim& operator=(ServoOnClaim&& other) noexcept;  // releases what this held first
  ServoOnClaim(const ServoOnClaim&) = delete;
  ServoOnClaim& operator=(const ServoOnClaim&) = delete;
  ~ServoOnClaim();  // releases

  // True while this claim's flag is set: neither released nor cleared by a
  // project reset since it was taken.
  bool Held() const;
  // The module this claim was taken for; nullopt for an empty claim.
  std::optional<ServoOnHolder> Holder() const { return holder_; }
  // Clears the flag (the homing module's also ends the homing run) when
  // this claim still holds it; else does nothing. Leaves the claim empty.
  void Release();

 private:
  friend struct ServoOnAccess;
  std::optional<ServoOnHolder> holder_;
  uint64_t ticket_ = 0;  // unique per grant; the flag holds it while this claim holds
};

// The answer to a claim or a switch.
struct ServoOnRequest {
  ServoOnClaim claim;             // held when granted, or while the write is in doubt
  std::optional<Lock> refusedBy;  // the other holder's lock (or HomingRun); nothing was written then
  int writeResult = 0;            // the servo-on write's result code (SwitchServoOn; 0 = written)
  bool inDoubt = false;           // the write failed, but may have reached the drive

  bool Granted() const { return !refusedBy && writeResult == 0; }
  // The servo may be on: the write was taken, or is in doubt.
  bool MayBeOn() const { return Granted() || inDoubt; }
};

// What a servo-on write did: its result code (0 = written) and, for a
// failure, whether it may still have reached the drive.
struct ServoOnWrite {
  int code = 0;
  bool inDoubt = false;
};

// Takes `holder`'s flag unless a lock of ServoOnRefusals(holder) holds;
// then the first of them is returned and no flag changes. A holder that
// already holds its flag is granted again (a new claim; the old one stops
// holding it).
[[nodiscard]] ServoOnRequest ClaimServoOn(ServoOnHolder holder);

// Claim, then write Servo ON: `writeServoOn` runs only when the claim was
// granted; a failure gives the flag back, unless the write is in doubt.
// The flag is set before the write, so no other module can take the servo
// while the write is on its way.
[[nodiscard]] ServoOnRequest SwitchServoOn(ServoOnHolder holder, const std::function<ServoOnWrite()>& writeServoOn);

// Sets or ends the homing run. Only a held claim of the homing module may;
// false (and nothing changed) for any other.
bool SetHomingRunning(const ServoOnClaim& homing, bool running);

// Clears every holder flag and the homing run; every claim taken before
// stops holding (the project reset).
void ClearServoOwnership();

// A holder flag as the interlocks read it: load() is 1 while `holder`
// holds Servo ON, else 0.
class ServoOnFlag {
 public:
  constexpr explicit ServoOnFlag(ServoOnHolder holder) : holder_(holder) {}
  int load() const;

 private:
  ServoOnHolder holder_;
};

// The four holder flags, taken together, and the homing run into `facts`;
// the jog-or-tune running fact also holds while the jog or the motor tuning
// module holds Servo ON.
void TakeServoOnFacts(Interlocks& facts);

}  // namespace runtime

extern const runtime::ServoOnFlag g_JogServoOn;
extern const runtime::ServoOnFlag g_MultiStepServoOn;
extern const runtime::ServoOnFlag g_MotorTuneServoOn;
extern const runtime::ServoOnFlag g_HomingServoOn;

// 1 from the start of a homing run until the homing module releases its
// Servo ON (or the project reset). Product code sets it only through
// SetHomingRunning; it stays a plain flag so that tests can stand in for the
// homing module.
extern std::atomic<int> g_HomingRunning;
