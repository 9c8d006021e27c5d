#pragma once
// Processes a simulated drive runs for a while after a command: servo
// homing, the servo's angle and inertia identification, the inverter's
// parameter identification. A process completes on the kPollsToComplete-th
// read of the register that reports it (or Tick step); its completion
// writes its results to the register space. What else the drive does when
// one starts, completes or is abandoned (servo off, run state) is the
// behaviour's that owns it.

#include "drivesim/Drive.h"
#include "drivesim/RegisterNames.h"

#include <cstdint>

namespace drivesim::detail {

class RegisterSpace;

// Counts the polls of a running process.
class PolledProcess {
 public:
  void Start() { left_ = kPollsToComplete; }
  void Cancel() { left_ = 0; }
  bool running() const { return left_ > 0; }
  // One poll; true when the process completes with it.
  bool Poll() { return left_ > 0 && --left_ == 0; }

 private:
  unsigned left_ = 0;  // polls left (0: not running)
};

// Servo homing (Po125 := 3 on an enabled servo): the status word's homed
// bit (12) goes off at the start and on at the completion; read at 0x03B0.
class Homing {
 public:
  explicit Homing(RegisterSpace& regs) : regs_(regs) {}
  void Start();
  void Cancel() { run_.Cancel(); }
  void Poll();
  static constexpr uint16_t kReport = kSrvStatus;

 private:
  RegisterSpace& regs_;
  PolledProcess run_;
};

// Servo angle identification: a servo-on (command 9) while So-25 is set
// runs it; on completion the drive leaves the test mode (0x0229 := 0) and
// clears So-25. Read at 0x0229.
class AngleIdentification {
 public:
  explicit AngleIdentification(RegisterSpace& regs) : regs_(regs) {}
  // At a servo-on: runs when So-25 asks for it and no inertia run does.
  void OnServoOn(bool inertiaRun);
  void Cancel() { run_.Cancel(); }
  // True when it completes with this poll: the servo is then off.
  bool Poll();
  static constexpr uint16_t kReport = kSrvTestMode;

 private:
  RegisterSpace& regs_;
  PolledProcess run_;
};

// Servo inertia identification: a servo-on while Po008 is set makes the
// jog commands move the inertia ratio Po013 toward the load's (300 %).
class InertiaIdentification {
 public:
  explicit InertiaIdentification(RegisterSpace& regs) : regs_(regs) {}
  void OnServoOn();
  bool running() const { return running_; }
  // One jog move.
  void OnJog();

 private:
  RegisterSpace& regs_;
  bool running_ = false;
};

// Inverter parameter identification: F800 = 1 or 2, then a run command
// from standstill runs it; on completion F815-F817 and F907-F910 hold the
// motor data and F800 is 0. Read at F800.
class ParameterIdentification {
 public:
  explicit ParameterIdentification(RegisterSpace& regs) : regs_(regs) {}
  // A run command at `runState`: starts it when F800 asks for it and the
  // drive stands.
  void OnRun(uint16_t runState);
  void Cancel() { run_.Cancel(); }
  // True when it completes with this poll: the drive then stands.
  bool Poll();
  static constexpr uint16_t kReport = kInvIdentMethod;

 private:
  RegisterSpace& regs_;
  PolledProcess run_;
};

}  // namespace drivesim::detail
