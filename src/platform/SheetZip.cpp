/*
 * Parses the central directory of a zip image held in memory into a table of entries, then unpacks
 * single entries by name. Open has to succeed first, because it fills the table and stores the
 * byte view that Extract reads through. Extract goes from the table to the entry's local header,
 * from there to the packed bytes, and checks size and checksum of the result. The caller's output
 * and budget change only after all of these checks have passed.
 */
#include "platform/SheetZip.h"

#include "platform/SheetInternal.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace platform::sheet {

namespace {

// In the file's little-endian order these are the letters PK followed by 05 06, 01 02 and 03 04.
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kLocalSignature = 0x04034B50;
// These sizes cover only the fixed part of each record; names, extra fields and comments follow
// it, with their lengths stored inside the record.
constexpr qsizetype kEndSize = 22;
constexpr qsizetype kCentralSize = 46;
constexpr qsizetype kLocalSize = 30;

SheetStatus Broken(const QString& what) {
  return SheetStatus::Fail(SheetError::Corrupt, QStringLiteral("damaged zip package: %1").arg(what));
}

}  // namespace

SheetStatus ZipReader::Open(QByteArrayView bytes) {
  entries_.clear();
  bytes_ = {};
  const qsizetype n = bytes.size();
  // The size test comes first so that the read at offset 0 stays in range. A package must begin
  // with a local header, so an archive without entries, or one with other data in front, is
  // refused here.
  if (n < kEndSize || Get32(bytes, 0) != kLocalSignature) {
    return SheetStatus::Fail(SheetError::NotWorkbook, QStringLiteral("not a zip package"));
  }
  // The end record sits at the end, followed only by its comment.
  qsizetype end = -1;
  // The comment length is a 16-bit field, so the record can start at most 22 + 65535 bytes before
  // the end. With 100000 bytes the search stops at offset 34443.
  const qsizetype lowest = std::max<qsizetype>(0, n - kEndSize - 0xFFFF);
  for (qsizetype at = n - kEndSize; at >= lowest; --at) {
    // The signature may also occur inside the comment, so a match counts only if its own comment
    // length leads exactly to the end of the bytes.
    if (Get32(bytes, at) == kEndSignature && at + kEndSize + Get16(bytes, at + 20) == n) {
      end = at;
      break;
    }
  }
  if (end < 0) return Broken(QStringLiteral("no end of central directory"));
  const std::uint16_t disk = Get16(bytes, end + 4);
  const std::uint16_t cdDisk = Get16(bytes, end + 6);
  const std::uint16_t diskEntries = Get16(bytes, end + 8);
  const std::uint16_t count = Get16(bytes, end + 10);
  const std::uint32_t cdSize = Get32(bytes, end + 12);
  const std::uint32_t cdOffset = Get32(bytes, end + 16);
  if (count == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF) {
    return SheetStatus::Fail(SheetError::TooLarge, QStringLiteral("zip64 packages are not read"));
  }
  if (disk != 0 || cdDisk != 0 || diskEntries != count) return Broken(QStringLiteral("split over several disks"));
  // The sum is formed in 64 bits; in 32 bits 0xFFFFFFF0 + 0x20 would wrap to 0x10 and pass.
  if (static_cast<qint64>(cdOffset) + cdSize > end) return Broken(QStringLiteral("central directory out of bounds"));

  // Entries are collected locally, so a failure halfway leaves the reader empty instead of partly
  // filled.
  QHash<QString, Entry> entries;
  qsizetype at = cdOffset;
  const qsizetype cdEnd = static_cast<qsizetype>(cdOffset) + cdSize;
  for (int i = 0; i < count; ++i) {
    if (at + kCentralSize > cdEnd || Get32(bytes, at) != kCentralSignature) return Broken(QStringLiteral("bad central directory entry"));
    Entry e;
    e.flags = Get16(bytes, at + 8);
    e.method = Get16(bytes, at + 10);
    e.crc = Get32(bytes, at + 16);
    e.packedSize = Get32(bytes, at + 20);
    e.size = Get32(bytes, at + 24);
    const std::uint16_t nameLength = Get16(bytes, at + 28);
    const std::uint16_t extraLength = Get16(bytes, at + 30);
    const std::uint16_t commentLength = Get16(bytes, at + 32);
    e.localOffset = Get32(bytes, at + 42);
    const qsizetype next = at + kCentralSize + nameLength + extraLength + commentLength;
    if (next > cdEnd) return Broken(QStringLiteral("central directory entry out of bounds"));
    if (e.size == 0xFFFFFFFF || e.packedSize == 0xFFFFFFFF || e.localOffset == 0xFFFFFFFF) {
      return SheetStatus::Fail(SheetError::TooLarge, QStringLiteral("zip64 packages are not read"));
    }
    const QByteArrayView rawName = bytes.sliced(at + kCentralSize, nameLength);
    // Bit 11 marks UTF-8 names; package part names are ASCII either way.
    const QString name = QString::fromUtf8(rawName).toLower();
    // The first of several equal names wins, including names that differ only in case.
    if (!entries.contains(name)) entries.insert(name, e);
    at = next;
  }
  bytes_ = bytes;
  entries_ = std::move(entries);
  return SheetStatus::Ok();
}

bool ZipReader::Contains(const QString& name) const { return entries_.contains(name.toLower()); }

SheetStatus ZipReader::Extract(const QString& name, QByteArray& out, std::int64_t& budget) const {
  const auto it = entries_.constFind(name.toLower());
  if (it == entries_.cend()) return Broken(QStringLiteral("missing part %1").arg(name));
  const Entry& e = it.value();
  // Bit 0 marks an encrypted entry, bit 6 strong encryption.
  if (e.flags & 0x0041) return SheetStatus::Fail(SheetError::Protected, QStringLiteral("encrypted zip entry %1").arg(name));
  if (e.method != 0 && e.method != 8) return Broken(QStringLiteral("unknown compression of %1").arg(name));
  // The declared size is tested before anything is allocated for it. The second limit keeps it
  // within the int and uInt ranges used below.
  if (static_cast<std::int64_t>(e.size) > budget || e.size > static_cast<std::uint32_t>(INT_MAX / 2)) {
    return SheetStatus::Fail(SheetError::TooLarge, QStringLiteral("part %1 unpacks to more bytes than can be read").arg(name));
  }
  const qsizetype local = e.localOffset;
  if (local + kLocalSize > bytes_.size() || Get32(bytes_, local) != kLocalSignature) {
    return Broken(QStringLiteral("bad local header of %1").arg(name));
  }
  // The local header has its own name and extra lengths, which may differ from those in the
  // central directory, so the data start must be computed from here.
  const qsizetype dataStart = local + kLocalSize + Get16(bytes_, local + 26) + Get16(bytes_, local + 28);
  // The first test keeps the subtraction in the second from going negative.
  if (dataStart > bytes_.size() || static_cast<qint64>(e.packedSize) > bytes_.size() - dataStart) {
    return Broken(QStringLiteral("data of %1 out of bounds").arg(name));
  }
  const QByteArrayView packed = bytes_.sliced(dataStart, e.packedSize);

  QByteArray data;
  if (e.method == 0) {
    if (e.packedSize != e.size) return Broken(QStringLiteral("sizes of stored part %1 differ").arg(name));
    data = packed.toByteArray();
  } else {
    data.resize(e.size);
    z_stream z{};
    // Negative window bits select a raw deflate stream, since zip entries carry no zlib header or
    // trailer.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return Broken(QStringLiteral("cannot unpack %1").arg(name));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(data.data());
    z.avail_out = static_cast<uInt>(data.size());
    int rc = inflate(&z, Z_FINISH);
    // A declared size of 0 leaves no room: check that the stream really ends.
    if ((rc == Z_BUF_ERROR || rc == Z_OK) && z.avail_out == 0 && z.total_out == e.size) {
      unsigned char probe = 0;
      z.next_out = &probe;
      z.avail_out = 1;
      rc = inflate(&z, Z_FINISH);
      // A byte that reached the probe means the stream holds more than its declared size.
      if (z.avail_out == 0) rc = Z_DATA_ERROR;
    }
    const uLong produced = z.total_out;
    // The inflate state is released before the result is judged, so the failing return does not
    // leak it.
    inflateEnd(&z);
    if (rc != Z_STREAM_END || produced != e.size) return Broken(QStringLiteral("cannot unpack %1").arg(name));
  }
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size()));
  if (crc != e.crc) return Broken(QStringLiteral("checksum of %1 does not match").arg(name));
  // Only a successful call is charged: a budget of 1000 is 700 after a part of 300 bytes.
  budget -= e.size;
  out = std::move(data);
  return SheetStatus::Ok();
}

}  // namespace platform::sheet
