// deps: monitor_plcdm_core
// Feeds arbitrary bytes to the .par reader of the PLC point list. Checks: a
// refused file gives no points; an accepted one holds at most the largest
// list and writes back to bytes that read to the same points.

#include "core/PlcItems.h"
#include "monitor/plcdm/core/PlcItemFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const monitor::PlcFileResult r = monitor::ReadPlcPar(std::span<const uint8_t>(data, size));
  if (!r.ok()) {
    Check(r.points.empty());
    return 0;
  }
  Check(r.points.size() <= kMaxPlcPoints);
  const std::vector<uint8_t> again = monitor::PlcParBytes(r.points);
  const monitor::PlcFileResult back = monitor::ReadPlcPar(again);
  Check(back.ok() && back.points == r.points);
  return 0;
}
