// deps: comm_transfer
// Feeds arbitrary text to the reader of the parameter image text (the cloud
// backup). Checks: a refused text returns no entries; an accepted one holds
// as many values as addresses, and written back as a restore text (with
// header word 0 naming the blocks of that text) reads back to the same
// image.

#include "comm/transfer/ParamImageText.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const comm::ParsedImageText parsed = comm::ParseParamImageText(text);
  if (!parsed.ok()) {
    Check(parsed.image.addresses.empty() && parsed.image.values.empty());
    return 0;
  }
  const auto& image = parsed.image;
  Check(image.addresses.size() == image.values.size());
  std::vector<uint16_t> header(image.header.begin(), image.header.end());
  const std::size_t blocks = (image.addresses.size() + 149) / 150;
  if (blocks * 3 > 0xFFFF || image.addresses.size() * 4 > 0x7FFFFFFF) return 0;
  header[0] = static_cast<uint16_t>(blocks * 3);
  const auto again = comm::FormatParamImageText(header, image.addresses, image.values,
                                                static_cast<int>(image.addresses.size() * 4));
  Check(again.has_value());
  // Short images are padded to the length a backup needs.
  QString padded = *again;
  while (padded.size() < comm::kMinBackupTextLength) padded += QLatin1Char('\n');
  const comm::ParsedImageText back = comm::ParseParamImageText(padded);
  Check(back.ok());
  Check(back.image.addresses == image.addresses);
  Check(back.image.values == image.values);
  for (std::size_t i = 1; i < comm::kImageHeaderWords; ++i) Check(back.image.header[i] == image.header[i]);
  return 0;
}
