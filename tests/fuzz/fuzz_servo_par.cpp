// deps: params_list_model params_core
// Feeds arbitrary bytes to the servo list's file reader and every value text
// it accepts to the servo value-text reader. The first byte is the number of
// rows the list shows, the rest the file. Checks: a refused file gives no
// texts; an accepted one gives one text per row and writes back to a file
// that reads to the same texts; a text read as a value of a kind shows again
// as a text that reads back to that value.

#include "ServoValueRoundTrip.h"
#include "params/core/ServoCodec.h"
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
  if (size == 0) return 0;
  const int rows = data[0] % 16;
  const QString tag = QString::fromUtf16(params::list::kServoListTag);
  const params::list::ValueListContent r = params::list::ReadValueList(std::span<const uint8_t>(data + 1, size - 1), tag, rows);
  if (!r.ok()) {
    Check(r.texts.isEmpty());
    return 0;
  }
  Check(r.texts.size() == rows);
  const params::list::ValueListContent back =
      params::list::ReadValueList(params::list::ValueListBytes(tag, r.texts), tag, rows);
  Check(back.ok() && back.texts == r.texts);
  using params::servo::Kind;
  for (const QString& text : r.texts) {
    for (Kind k : {Kind::Unsigned16, Kind::Signed16, Kind::Value32, Kind::TwoParam, Kind::FourParam, Kind::FixedDash})
      fuzzsupport::CheckServoRoundTrip(text, k, 0);
    fuzzsupport::CheckServoRoundTrip(text, Kind::FourParam, 2);
  }
  return 0;
}
