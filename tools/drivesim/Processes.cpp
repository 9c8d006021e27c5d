/*
 * Plays out the drive's longer procedures as small state machines over the shared registers. Start
 * and the event hooks set a run going, and polling advances it until the last poll writes the
 * outcome back. Inertia identification has no such run and moves on with each jog instead.
 */
#include "drivesim/Processes.h"

#include "drivesim/RegisterSpace.h"

#include <algorithm>

namespace drivesim::detail {

void Homing::Start() {
  regs_[kSrvStatus] = static_cast<uint16_t>(regs_[kSrvStatus] & ~kStatusHomed);
  run_.Start();
}

void Homing::Poll() {
  if (run_.Poll()) regs_[kSrvStatus] |= kStatusHomed;
}

void AngleIdentification::OnServoOn(bool inertiaRun) {
  if ((regs_[kSrvAngleIdent] & 0xFF) != 0 && !inertiaRun) run_.Start();
  else run_.Cancel();
}

bool AngleIdentification::Poll() {
  if (!run_.Poll()) return false;
  // Identified: the drive leaves the mode and clears So-25.
  regs_[kSrvTestMode] = 0;
  regs_[kSrvAngleIdent] = 0;
  return true;
}

void InertiaIdentification::OnServoOn() { running_ = (regs_[kSrvInertiaType] & 0xFF) != 0; }

void InertiaIdentification::OnJog() {
  if (!running_) return;
  // The identification converges on the load's ratio.
  constexpr int kLoadRatio = 300;
  const int now = regs_[kSrvInertiaRatio];
  // Moves at most 25 per jog and lands exactly on the target: 100 becomes 125, while 290 becomes
  // 300.
  const int step = std::clamp(kLoadRatio - now, -25, 25);
  regs_[kSrvInertiaRatio] = static_cast<uint16_t>(now + step);
}

void ParameterIdentification::OnRun(uint16_t runState) {
  const uint16_t method = regs_[kInvIdentMethod] & 0xFF;
  if (runState == 0 && (method == 1 || method == 2)) run_.Start();
}

bool ParameterIdentification::Poll() {
  if (!run_.Poll()) return false;
  // Identified motor data: F815-F817, F907-F910.
  static constexpr RegValue kResults[] = {{0x080F, 125}, {0x0810, 30}, {0x0811, 45},
                                          {0x0907, 150}, {0x0908, 220}, {0x0909, 35}, {0x090A, 1200}};
  for (const auto& r : kResults) regs_[r.address] = r.value;
  // Clearing the method keeps the next run command from starting another identification.
  regs_[kInvIdentMethod] = 0;
  return true;
}

}  // namespace drivesim::detail
