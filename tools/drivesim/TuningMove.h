#pragma once
// A servo's commanded move (a tuning move during an inertia identification,
// a jog): the drive turns only while the move command (6 forward, 7
// reverse) keeps coming. Each command holds the move for its hold time on
// the drive's clock; when no new one came within that time the move lapses
// and the motor stands, as it does when the program that sent it stopped
// sending (a released button whose stop was lost, a lost link).

namespace drivesim {
class WaveClock;
}

namespace drivesim::detail {

class TuningMove {
 public:
  // Longer than two of the program's command periods (1300 ms).
  static constexpr double kHoldMs = 3000;
  // A jog stands once two of the program's keep-alive periods passed
  // without its command.
  static constexpr double kJogHoldMs = 2 * 1300;

  explicit TuningMove(const WaveClock& clock, double holdMs = kHoldMs) : clock_(clock), holdMs_(holdMs) {}
  // A move command came.
  void Commanded();
  void Stop() { moving_ = false; }
  // True once a move that was commanded has lapsed (reported once).
  bool Lapsed();

 private:
  const WaveClock& clock_;
  double holdMs_;
  bool moving_ = false;
  double lastMs_ = 0;
};

}  // namespace drivesim::detail
