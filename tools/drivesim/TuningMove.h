#pragma once
// A servo's tuning move during an inertia identification: the drive turns
// only while the move command (6 forward, 7 reverse) keeps coming. Each
// command holds the move for kHoldMs on the drive's clock; when no new one
// came within that time the move lapses and the motor stands, as it does
// when the program that sent it stopped sending (a released button, a lost
// link).

namespace drivesim {
class WaveClock;
}

namespace drivesim::detail {

class TuningMove {
 public:
  // Longer than two of the program's command periods (1300 ms).
  static constexpr double kHoldMs = 3000;

  explicit TuningMove(const WaveClock& clock) : clock_(clock) {}
  // A move command came.
  void Commanded();
  void Stop() { moving_ = false; }
  // True once a move that was commanded has lapsed (reported once).
  bool Lapsed();

 private:
  const WaveClock& clock_;
  bool moving_ = false;
  double lastMs_ = 0;
};

}  // namespace drivesim::detail
