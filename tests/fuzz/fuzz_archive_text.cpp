// deps: platform
// Feeds arbitrary bytes to the archive reader. Each step reads a selector
// byte, then a text (most of the time) or a value, until the reader fails or
// the bytes run out. Checks: a failed read consumes nothing and every later
// read fails; a text that was read writes back in the wide form and reads
// back unchanged.

#include "platform/Archive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void RoundTrip(const QString& text) {
  platform::ArchiveWriter w;
  w.WriteText(text);
  platform::ArchiveReader back(w.bytes());
  QString again;
  Check(back.ReadText(again));
  Check(again == text);
  Check(back.atEnd());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::ArchiveReader r(std::span<const uint8_t>(data, size));
  while (!r.atEnd()) {
    uint8_t op = 0;
    if (!r.ReadByte(op)) break;
    const size_t before = r.position();
    bool ok = false;
    switch (op % 8) {
      case 0:
      case 1:
      case 2:
      case 3: {
        QString text;
        ok = r.ReadText(text);
        if (ok) RoundTrip(text);
        break;
      }
      case 4: {
        uint16_t v;
        ok = r.ReadWord(v);
        break;
      }
      case 5: {
        uint32_t v;
        ok = r.ReadDword(v);
        break;
      }
      case 6: {
        double v;
        ok = r.ReadDouble(v);
        break;
      }
      default: {
        std::vector<uint8_t> block;
        ok = r.ReadBytes(op >> 3, block);
        if (ok) Check(block.size() == static_cast<size_t>(op >> 3));
        break;
      }
    }
    Check(r.position() <= r.size());
    if (!ok) {
      Check(r.failed());
      Check(r.position() == before);
      Check(r.error().position == before);
      uint8_t b;
      Check(!r.ReadByte(b));
      break;
    }
  }
  return 0;
}
