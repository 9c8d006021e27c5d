#pragma once
// The servo's multi-step position run: Po342 := 1 on an enabled drive
// (Po100 = 1) starts it; each step (a read of Po100, or a Tick) runs one
// segment, moving the four position counters by the segment's target
// (Po350 + 2k, 32-bit); after the last segment (Po348's high byte, 1-8) a
// cycle is done, and after Po349 cycles (0: without end) the run ends and
// the drive leaves the mode (Po100 reads 0). A forced STOP halts the run
// with the drive still enabled; a fault or Po100 := 0 ends it.

#include <cstdint>

namespace drivesim::detail {

class RegisterSpace;

class MultiStepPositionRun {
 public:
  explicit MultiStepPositionRun(RegisterSpace& regs) : regs_(regs) {}
  void Start();
  void Cancel() { running_ = false; }
  bool running() const { return running_; }
  // One step; true when the run ended with it (the drive then disables).
  bool Poll();

  static constexpr uint16_t kStart = 342;        // Po342
  static constexpr uint16_t kSegments = 348;     // Po348: segments in the high byte
  static constexpr uint16_t kCycles = 349;       // Po349
  static constexpr uint16_t kFirstTarget = 350;  // Po350-Po365: eight 32-bit targets

 private:
  RegisterSpace& regs_;
  bool running_ = false;
  int segment_ = 0;
  uint32_t cycles_ = 0;
};

}  // namespace drivesim::detail
