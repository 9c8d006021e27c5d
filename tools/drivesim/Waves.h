#pragma once
// Wave generators of the simulated drives' oscilloscope stream: per channel
// a sine, square, ramp or constant of an amplitude, offset and period, on
// the drive's clock. A channel without a generator of its own streams the
// wave of its channel object.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace drivesim {

enum class WaveShape { Sine, Square, Ramp, Constant };

// The shortest period the `wave` command takes: a drive's samples are
// milliseconds apart, so a shorter wave cannot be seen.
inline constexpr double kMinWavePeriodMs = 1.0;

struct WaveSpec {
  WaveShape shape = WaveShape::Sine;
  double amplitude = 1000.0;  // in raw words
  double offset = 0.0;        // in raw words
  double periodMs = 1000.0;   // >= kMinWavePeriodMs for a command
  bool operator==(const WaveSpec&) const = default;
};

// "sine", "square", "ramp", "constant"; nullopt for another text.
std::optional<WaveShape> ParseWaveShape(std::string_view name);
const char* WaveShapeName(WaveShape shape);

// The generator at `tMs`: offset + amplitude x sin(2 pi t / T) (sine), +-1
// for the first and second half of each period (square), rising from -1 to
// 1 over each period (ramp), or the offset alone (constant); rounded and
// limited to -32768 .. 65535.
int32_t WaveValue(const WaveSpec& w, double tMs);
// The value as the drive's 16-bit word (two's complement below zero): a
// constant of 32768 gives 0x8000, -1 gives 0xFFFF.
uint16_t WaveWord(const WaveSpec& w, double tMs);

// The wave of a channel object without a generator of its own: a sine of
// 400 + 200 x (object mod 10) words whose period grows with the channel
// (0..3).
WaveSpec ObjectWave(unsigned object, unsigned channel);

// "SHAPE AMPLITUDE OFFSET PERIOD_MS" (the stdin command's arguments);
// nullopt for a text that is not one.
std::optional<WaveSpec> ParseWaveSpec(std::string_view text);

// The clock a drive's waves follow: milliseconds from a source (by default
// the steady clock since the drive was made), never standing still between
// two samples: each sample is at least 1 ms after the one before.
class WaveClock {
 public:
  WaveClock();
  // nullptr: the steady clock again.
  void SetSource(std::function<double()> nowMs);
  // The time of the next sample.
  double NextSampleMs();
  // The source's time now (no sample taken).
  double NowMs() const { return source_(); }

 private:
  std::function<double()> source_;
  std::optional<double> last_;
};

}  // namespace drivesim
