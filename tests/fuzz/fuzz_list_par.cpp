// deps: params_list_model
// Feeds arbitrary bytes to the parameter lists' .par reader. Checks: a
// refused file gives no entries; an accepted one has a mode of 1..3 and
// writes back to bytes that read to the same mode and entries.

#include "params/list/model/ParFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const QString tag = QString::fromUtf16(params::list::kInverterListTag);
  const params::list::ParContent r = params::list::ReadPar(std::span<const uint8_t>(data, size), tag);
  if (!r.ok()) {
    Check(r.entries.empty());
    return 0;
  }
  Check(r.mode >= 1 && r.mode <= 3);
  const auto mode = static_cast<params::list::ParMode>(r.mode);
  const params::list::ParContent back = params::list::ReadPar(params::list::ParBytes(tag, mode, r.entries), tag);
  Check(back.ok() && back.mode == r.mode && back.entries == r.entries);
  return 0;
}
