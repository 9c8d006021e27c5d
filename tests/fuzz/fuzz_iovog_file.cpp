// deps: scope_core platform
// Feeds arbitrary bytes to the IO trace file reader. Checks: a refused file
// leaves the output as it was; an accepted one holds at most a million
// samples and writes back to bytes that read to the same trace.

#include "scope/core/IoTraceFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  scope::IoTraceFileData d;
  d.autoSaveInterval = 77;
  d.bits = {3};
  d.times = {4};
  const scope::IoLoadStatus status = scope::ReadIoTrace(std::span<const uint8_t>(data, size), d);
  if (status != scope::IoLoadStatus::Ok) {
    Check(d.autoSaveInterval == 77 && d.bits.size() == 1 && d.times.size() == 1);
    return 0;
  }
  Check(d.bits.size() <= scope::kIoTraceCapacity && d.bits.size() == d.times.size());
  for (scope::IoBits b : d.bits) Check(b < (1u << scope::kIoChannels));
  scope::IoTraceStore store;
  scope::ApplyIoTrace(d, store);
  const std::vector<uint8_t> again = scope::IoTraceBytes(store, d.autoSaveInterval);
  Check(again.size() == scope::kIoHeaderBytes + scope::kIoRecordBytes * d.bits.size());
  scope::IoTraceFileData back;
  Check(scope::ReadIoTrace(again, back) == scope::IoLoadStatus::Ok);
  Check(back.bits == d.bits && back.times == d.times && back.channelOn == d.channelOn &&
        back.autoSaveInterval == d.autoSaveInterval);
  return 0;
}
