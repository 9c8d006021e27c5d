// deps: scope_core platform
// Feeds arbitrary bytes to the waveform file loader. The first byte picks
// the drive family, the rest is the file. Checks: a refused file leaves the
// settings and the store as they were; an accepted one writes back to a file
// that loads to the same settings and the same records.

#include "scope/core/WaveformFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

scope::SampleStore& Store() {
  static scope::SampleStore store;
  return store;
}

void Sentinel(scope::SampleStore& s) {
  s.Reset({-1, -2, -3, -4}, 77.0f);
  s.Append({5, 6, 7, 8}, 78.0f);
  s.Append({9, 10, 11, 12}, 79.0f);
}

bool IsSentinel(const scope::SampleStore& s) {
  return s.Count() == 2 && s.Values(0)[0] == -1.0f && s.Values(3)[2] == 12.0f && s.Xs(1)[1] == 78.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static constexpr scope::Family kFamilies[] = {scope::Family::Servo, scope::Family::Inverter100,
                                                scope::Family::Inverter106, scope::Family::Drive200,
                                                scope::Family::None};
  const scope::Family family = kFamilies[data[0] % 5];
  const std::span<const uint8_t> file(data + 1, size - 1);

  scope::SampleStore& store = Store();
  Sentinel(store);
  scope::WaveformSettings settings;
  settings.startText = QStringLiteral("before");
  const scope::WaveformSettings before = settings;
  const scope::LoadStatus status = scope::LoadWaveform(file, family, settings, store);
  if (status != scope::LoadStatus::Ok) {
    Check(settings == before);
    Check(IsSentinel(store));
    return 0;
  }
  const int n = store.Count();
  Check(n >= 0 && n <= scope::kMaxSampleCount);
  const std::size_t records = (static_cast<std::size_t>(n) + 1) * 32;
  Check(file.size() >= records);

  const std::vector<uint8_t> again = scope::WaveformBytes(settings, store);
  Check(again.size() >= records);
  // The records come back byte for byte.
  Check(std::memcmp(again.data() + again.size() - records, file.data() + file.size() - records, records) == 0);
  scope::WaveformSettings reread;
  Sentinel(store);
  Check(scope::LoadWaveform(again, family, reread, store) == scope::LoadStatus::Ok);
  Check(reread == settings);
  Check(store.Count() == n);
  return 0;
}
