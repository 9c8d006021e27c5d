/*
 * Brings an armed capture up to date with the clock whenever it is asked. Arm sets the time
 * origin, and each Advance examines the trigger samples that have come due since the call before.
 * Until a trigger is found, the channel words of the latest samples go into the ring recent_; then
 * TakeWindow joins ring words and newly sampled ones into points_. The capture stays Triggered
 * until its own time reaches the window's end.
 */
#include "drivesim/Capture.h"

#include <algorithm>
#include <cmath>

namespace drivesim {

bool TriggerCrosses(unsigned mode, int16_t value, int16_t previous, int16_t current) {
  const bool rising = previous < value && current >= value;
  const bool falling = previous > value && current <= value;
  switch (mode) {
    case 1: return rising;
    case 2: return falling;
    case 3: return rising || falling;
    default: return false;
  }
}

void CaptureEngine::Arm(const CaptureConfig& config, double nowMs) {
  config_ = config;
  // A period of 0 would make Advance divide by zero.
  config_.periodUs = std::max<uint32_t>(1, config.periodUs);
  state_ = CaptureState::Waiting;
  t0Ms_ = nowMs;
  baseMs_ = nowMs;
  baseUs_ = 0;
  scanned_ = 0;
  previous_.reset();
  trigger_.reset();
  // Immediate: the window starts at the arming.
  if (config_.mode == 0) trigger_ = kCapturePreTrigger;
}

void CaptureEngine::Stop() {
  if (running()) trigger_.reset();
  state_ = CaptureState::Idle;
}

void CaptureEngine::SetSpeed(unsigned factor, double nowMs) {
  factor = std::max(1u, factor);
  // Time already run keeps its old factor: 10 ms at speed 1 give 10000 µs, and 1 ms more at speed
  // 100 makes 110000.
  if (running()) {
    baseUs_ = CaptureUs(nowMs);
    baseMs_ = nowMs;
  }
  speed_ = factor;
}

double CaptureEngine::CaptureUs(double nowMs) const {
  const double us = baseUs_ + std::max(0.0, nowMs - baseMs_) * 1000.0 * speed_;
  // To the nanosecond: clock times in milliseconds carry binary fractions
  // that would put a sample due at exactly this time just out of reach.
  return std::round(us * 1000.0) / 1000.0;
}

// The speed factor is left out, so a sped-up capture reads the signals at times ahead of the
// clock.
double CaptureEngine::SampleMs(uint64_t index) const {
  return t0Ms_ + static_cast<double>(index) * config_.periodUs / 1000.0;
}

void CaptureEngine::TakeWindow(uint64_t scannedBefore, const CaptureSignals& sampler) {
  // Cannot wrap below 0: Advance accepts triggers only from index kCapturePreTrigger on, and Arm
  // sets exactly that for mode 0.
  const uint64_t start = *trigger_ - kCapturePreTrigger;
  for (unsigned j = 0; j < kCapturePoints; ++j) {
    const uint64_t index = start + j;
    if (index < scannedBefore) {
      // Sampled by an earlier call, perhaps from another generator: the
      // words as they were then.
      const auto& words = recent_[index % kCapturePreTrigger];
      for (unsigned ch = 0; ch < 4; ++ch) points_[ch][j] = words[ch];
    } else {
      const double t = SampleMs(index);
      for (unsigned ch = 0; ch < 4; ++ch) points_[ch][j] = sampler.Channel(ch, t);
    }
  }
}

bool CaptureEngine::Advance(double nowMs, const CaptureSignals& sampler) {
  if (!running()) return false;
  const double us = CaptureUs(nowMs);
  if (state_ == CaptureState::Waiting) {
    const uint64_t scannedBefore = scanned_;
    if (!trigger_) {
      // Samples 0 .. taken-1 are due; the trigger counts from the point
      // where the pre-trigger points are all there.
      const auto taken = static_cast<uint64_t>(std::floor(us / config_.periodUs)) + 1;
      const uint64_t end = std::min(taken, scanned_ + kMaxScanPerCall);
      for (uint64_t i = scanned_; i < end; ++i) {
        const int16_t v = sampler.Trigger(SampleMs(i));
        const bool hit = i >= kCapturePreTrigger && previous_ && TriggerCrosses(config_.mode, config_.triggerValue, *previous_, v);
        previous_ = v;
        scanned_ = i + 1;
        if (hit) {
          trigger_ = i;
          break;
        }
      }
      if (!trigger_) {
        // Only the last kCapturePreTrigger samples can still enter a window, so a long catch-up
        // skips the channels of older ones.
        const uint64_t from = std::max(scannedBefore, scanned_ >= kCapturePreTrigger ? scanned_ - kCapturePreTrigger : 0);
        for (uint64_t i = from; i < scanned_; ++i) {
          const double t = SampleMs(i);
          auto& words = recent_[i % kCapturePreTrigger];
          for (unsigned ch = 0; ch < 4; ++ch) words[ch] = sampler.Channel(ch, t);
        }
      }
    }
    if (!trigger_) return false;
    TakeWindow(scannedBefore, sampler);
    state_ = CaptureState::Triggered;
  }
  // One period past the last point: in mode 0 at 1000 µs, 1000 points end at 1000000 µs.
  const double endUs = static_cast<double>(*trigger_ - kCapturePreTrigger + kCapturePoints) * config_.periodUs;
  if (us < endUs) return false;
  state_ = CaptureState::Ready;
  ++completed_;
  return true;
}

}  // namespace drivesim
