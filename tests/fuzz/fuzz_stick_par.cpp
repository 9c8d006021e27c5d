// deps: params_stick_model
// Feeds arbitrary bytes to the copy stick's .par reader. Checks: a refused
// file gives no rows and no header words; an accepted one holds at most the
// largest list, its header words only when there are ten, and writes back to
// bytes that read to the same rows and words.

#include "params/stick/model/StickFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const stick::FileContent r = stick::ReadStickPar(std::span<const uint8_t>(data, size));
  if (!r.ok()) {
    Check(r.rows.empty());
    Check(!r.header.has_value());
    return 0;
  }
  Check(r.rows.size() <= stick::kMaxFileRows);
  Check(!r.header || r.header->size() == stick::kHeaderWords);
  const std::vector<uint16_t> words = r.header.value_or(std::vector<uint16_t>{});
  const stick::FileContent back = stick::ReadStickPar(stick::StickParBytes(r.rows, words));
  Check(back.ok() && back.rows == r.rows);
  Check(back.header == r.header);
  return 0;
}
