// deps: params_stick_model
// Reads arbitrary bytes as an .xlsx workbook and takes the copy stick's
// rows and header words from it. Checks: a refused sheet gives no rows and
// no words; an accepted one at most the largest list, at most ten words and
// never more words than rows.

#include "params/stick/model/StickFiles.h"
#include "platform/Sheet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  platform::SheetLimits limits;
  limits.maxCells = 200000;
  limits.maxUnpackedBytes = 4 * 1024 * 1024;
  platform::SheetBook book;
  if (!platform::SheetBook::LoadXlsx(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                                     book, limits))
    return 0;
  for (uint8_t language : {uint8_t{0}, uint8_t{1}}) {
    const stick::FileContent r = stick::ReadStickSheet(book, language);
    if (!r.ok()) {
      Check(r.rows.empty());
      Check(!r.header.has_value());
      continue;
    }
    Check(r.rows.size() <= stick::kMaxFileRows);
    Check(r.header.has_value());
    Check(r.header->size() <= stick::kHeaderWords && r.header->size() <= r.rows.size());
  }
  return 0;
}
