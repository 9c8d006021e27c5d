/*
 * Computes wave samples from a spec and a time, parses the text that describes a wave, and
 * supplies the clock that spaces the samples. The wave functions keep no state, so equal specs at
 * equal times agree. WaveClock alone remembers something, the time of its last sample, and it does
 * no locking.
 */
#include "drivesim/Waves.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>

namespace drivesim {

std::optional<WaveShape> ParseWaveShape(std::string_view name) {
  if (name == "sine") return WaveShape::Sine;
  if (name == "square") return WaveShape::Square;
  if (name == "ramp") return WaveShape::Ramp;
  if (name == "constant") return WaveShape::Constant;
  return std::nullopt;
}

const char* WaveShapeName(WaveShape shape) {
  switch (shape) {
    case WaveShape::Sine: return "sine";
    case WaveShape::Square: return "square";
    case WaveShape::Ramp: return "ramp";
    case WaveShape::Constant: return "constant";
  }
  return "";
}

int32_t WaveValue(const WaveSpec& w, double tMs) {
  const double period = w.periodMs > 0 ? w.periodMs : 1.0;
  // 1250 ms at a period of 1000 ms gives phase 0.25, the top of a sine. fmod keeps the sign of the
  // time, so a negative phase is lifted into the period below.
  double phase = std::fmod(tMs / period, 1.0);
  // A time so far past a short period that the quotient overflows has no
  // phase left: start the period again rather than carry a NaN on.
  if (!std::isfinite(phase)) phase = 0.0;
  if (phase < 0) phase += 1.0;
  double unit = 0;
  switch (w.shape) {
    case WaveShape::Sine: unit = std::sin(2.0 * 3.14159265358979323846 * phase); break;
    case WaveShape::Square: unit = phase < 0.5 ? 1.0 : -1.0; break;
    case WaveShape::Ramp: unit = 2.0 * phase - 1.0; break;
    case WaveShape::Constant: unit = 0.0; break;
  }
  const double v = std::round(w.offset + w.amplitude * unit);
  // The limit comes before the cast, because converting a double that int32_t cannot hold is
  // undefined.
  return static_cast<int32_t>(std::clamp(v, -32768.0, 65535.0));
}

uint16_t WaveWord(const WaveSpec& w, double tMs) { return static_cast<uint16_t>(WaveValue(w, tMs) & 0xFFFF); }

WaveSpec ObjectWave(unsigned object, unsigned channel) {
  WaveSpec w;
  w.shape = WaveShape::Sine;
  w.amplitude = 400.0 + 200.0 * (object % 10);
  w.periodMs = 500.0 + 160.0 * channel;
  return w;
}

std::optional<WaveSpec> ParseWaveSpec(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string shape;
  WaveSpec w;
  if (!(in >> shape >> w.amplitude >> w.offset >> w.periodMs)) return std::nullopt;
  std::string rest;
  if (in >> rest) return std::nullopt;
  const auto s = ParseWaveShape(shape);
  if (!s || !std::isfinite(w.amplitude) || !std::isfinite(w.offset) || !(w.periodMs >= kMinWavePeriodMs) ||
      !std::isfinite(w.periodMs))
    return std::nullopt;
  w.shape = *s;
  return w;
}

WaveClock::WaveClock() { SetSource(nullptr); }

void WaveClock::SetSource(std::function<double()> nowMs) {
  if (!nowMs) {
    const auto start = std::chrono::steady_clock::now();
    nowMs = [start] {
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
  }
  source_ = std::move(nowMs);
  // A new source may count from a lower time, which the old sample time must not hold up.
  last_.reset();
}

// A source that stalls or steps back still yields rising times: after a sample at 100, a reading
// of 100.2 gives 101, and the next sample is at least 102. Sample times can therefore run ahead of
// NowMs.
double WaveClock::NextSampleMs() {
  double t = source_();
  if (last_ && t < *last_ + 1.0) t = *last_ + 1.0;
  last_ = t;
  return t;
}

}  // namespace drivesim
