/*
 * Advances a position run by one segment per poll, reading the segment count and target afresh
 * each time, so register writes during a run affect its later steps.
 */
#include "drivesim/MultiStepRun.h"

#include "drivesim/RegisterNames.h"
#include "drivesim/RegisterSpace.h"

#include <algorithm>

namespace drivesim::detail {

void MultiStepPositionRun::Start() {
  running_ = true;
  segment_ = 0;
  cycles_ = 0;
}

bool MultiStepPositionRun::Poll() {
  if (!running_) return false;
  const int segments = std::clamp<int>(regs_[kSegments] >> 8, 1, 8);
  const int32_t target = regs_.Get32(static_cast<uint16_t>(kFirstTarget + 2 * segment_));
  for (uint16_t a : {kSrvRelPosition, uint16_t(kSrvRelPosition + 2), uint16_t(kSrvRelPosition + 4),
                     uint16_t(kSrvRelPosition + 6)}) {
    // Added as unsigned so that a counter passing the 32-bit limit wraps instead of overflowing a
    // signed integer.
    regs_.Put32(a, static_cast<int32_t>(static_cast<uint32_t>(regs_.Get32(a)) + static_cast<uint32_t>(target)));
  }
  if (++segment_ < segments) return false;
  segment_ = 0;
  const uint16_t cycles = regs_[kCycles];
  if (cycles == 0 || ++cycles_ < cycles) return false;
  running_ = false;
  return true;
}

}  // namespace drivesim::detail
