#pragma once
// A small reader of zip files held in memory (stored and deflated entries,
// no zip64, no encryption, one disk), enough for the parts of an .xlsx
// package.

#include "platform/Sheet.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <cstdint>

namespace platform::sheet {

class ZipReader {
 public:
  static constexpr int kMaxEntries = 65535;

  // Reads the central directory of `bytes`, which must stay alive while the
  // reader is used. Fails with NotWorkbook when `bytes` is no zip file.
  SheetStatus Open(QByteArrayView bytes);

  // Entry names compare without regard to case (as package part names do).
  bool Contains(const QString& name) const;
  // Unpacks one entry and checks its size and CRC. `budget` is the number
  // of bytes still allowed; the entry's size is taken from it.
  SheetStatus Extract(const QString& name, QByteArray& out, std::int64_t& budget) const;

 private:
  struct Entry {
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t localOffset = 0;
  };
  QByteArrayView bytes_;
  QHash<QString, Entry> entries_;
};

}  // namespace platform::sheet
