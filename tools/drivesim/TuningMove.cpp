/*
 * Keeps a move alive for the hold time after its latest command; the lapse is noticed only when
 * Lapsed is polled.
 */
#include "drivesim/TuningMove.h"

#include "drivesim/Waves.h"

namespace drivesim::detail {

void TuningMove::Commanded() {
  moving_ = true;
  lastMs_ = clock_.NowMs();
}

bool TuningMove::Lapsed() {
  if (!moving_ || clock_.NowMs() - lastMs_ <= holdMs_) return false;
  moving_ = false;
  return true;
}

}  // namespace drivesim::detail
