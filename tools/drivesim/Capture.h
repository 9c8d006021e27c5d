#pragma once
// The triggered capture of a simulated drive: once armed, the drive samples
// its four channel objects every sample time on its clock, waits for the
// trigger condition on the trigger object and keeps a window of 1000 points
// per channel with the trigger at a fixed pre-trigger point. The capture is
// complete when the window's last point has been sampled.
//
// Time runs on the drive's wave clock (milliseconds); a speed-up factor lets
// the capture's time run faster than that clock, so that tests need not
// wait 1000 sample times. Samples are taken lazily: Advance brings the
// capture up to a given time.

#include "drivesim/Drive.h"

#include <array>
#include <cstdint>
#include <optional>

namespace drivesim {

struct CaptureConfig {
  uint32_t periodUs = 1000;  // sample time, at least 1 µs
  unsigned mode = 0;         // 0 immediate, 1 rising, 2 falling, 3 both edges; others never trigger
  int16_t triggerValue = 0;
};

// The signals a capture samples, at a time on the drive's wave clock.
class CaptureSignals {
 public:
  virtual ~CaptureSignals() = default;
  virtual uint16_t Channel(unsigned channel, double tMs) const = 0;  // channel 0..3
  virtual int16_t Trigger(double tMs) const = 0;
};

// Whether the trigger condition holds between two consecutive samples of
// the trigger object: rising (below, then at or above the value), falling
// (above, then at or below), or either.
bool TriggerCrosses(unsigned mode, int16_t value, int16_t previous, int16_t current);

class CaptureEngine {
 public:
  using Points = std::array<std::array<uint16_t, kCapturePoints>, 4>;

  // Starts a new capture at `nowMs` (a running or completed one is dropped).
  void Arm(const CaptureConfig& config, double nowMs);
  // Ends a running capture; the last completed points stay.
  void Stop();
  // The capture's time runs `factor` times as fast as the clock from `nowMs` on.
  void SetSpeed(unsigned factor, double nowMs);
  unsigned speed() const { return speed_; }

  // Takes the samples due by `nowMs`. True when the capture completed in
  // this call: points() then holds its window, until the next trigger.
  bool Advance(double nowMs, const CaptureSignals& sampler);

  CaptureState state() const { return state_; }
  // Armed and not complete: only then does the capture look at the clock.
  bool running() const { return state_ == CaptureState::Waiting || state_ == CaptureState::Triggered; }
  uint32_t completed() const { return completed_; }
  // The index (from the arming, 0 = the sample taken at the arming) of the
  // trigger sample of the running or last capture.
  std::optional<uint64_t> triggerIndex() const { return trigger_; }
  const Points& points() const { return points_; }

  // At most this many trigger samples are examined in one Advance, so a
  // clock that jumped far ahead cannot hold a request for long; the rest
  // are examined by the calls that follow.
  static constexpr uint64_t kMaxScanPerCall = 200000;

 private:
  double CaptureUs(double nowMs) const;  // capture time since the arming, µs
  double SampleMs(uint64_t index) const;  // wave-clock time of a sample
  void TakeWindow(uint64_t scannedBefore, const CaptureSignals& sampler);

  CaptureConfig config_;
  CaptureState state_ = CaptureState::Idle;
  unsigned speed_ = 1;
  double t0Ms_ = 0;         // wave-clock time of sample 0
  double baseMs_ = 0;       // clock time at which capture time was `baseUs_`
  double baseUs_ = 0;
  uint64_t scanned_ = 0;    // trigger samples examined: [0, scanned_)
  std::optional<int16_t> previous_;  // trigger sample scanned_ - 1
  std::optional<uint64_t> trigger_;
  // Channel words of the last kCapturePreTrigger samples examined, by index
  // modulo kCapturePreTrigger: the pre-trigger points as they were sampled.
  std::array<std::array<uint16_t, 4>, kCapturePreTrigger> recent_{};
  Points points_{};  // the window, taken when the trigger is found
  uint32_t completed_ = 0;
};

}  // namespace drivesim
