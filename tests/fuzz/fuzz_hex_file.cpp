// deps: comm_transfer
// Feeds arbitrary bytes to the readers of the long transfers' data files:
// the image file (hex digits, four a word) and the cam data file. Checks:
// an accepted image holds whole words within its area and every byte is the
// value of its two digits; a refused one holds no bytes; an accepted cam
// file holds whole points, at most 450.

#include "comm/transfer/DataFiles.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

int Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArrayView text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (std::size_t maxWords : {std::size_t{4}, std::size_t{2000}}) {
    const comm::HexImage img = comm::ParseHexImage(text, maxWords);
    if (!img.ok()) {
      Check(img.bytes.empty());
      continue;
    }
    Check(img.digits % 4 == 0);
    Check(img.digits / 4 <= maxWords);
    Check(img.bytes.size() * 2 == img.digits);
    for (std::size_t i = 0; i < img.bytes.size(); ++i) {
      const int hi = Digit(text[static_cast<qsizetype>(2 * i)]);
      const int lo = Digit(text[static_cast<qsizetype>(2 * i + 1)]);
      Check(hi >= 0 && lo >= 0);
      Check(img.bytes[i] == static_cast<uint8_t>(hi << 4 | lo));
    }
  }
  const comm::CamData cam = comm::ParseCamData(text);
  if (cam.ok()) {
    Check(cam.values.size() % 2 == 0);
    Check(cam.values.size() <= comm::kMaxCamValues);
  } else {
    Check(cam.values.empty());
  }
  return 0;
}
