/*
 * Lays out a complete compound file in one zero-filled buffer: a header sector, then the stream,
 * one directory sector, the sector table (FAT) and, for large streams, the DIFAT sectors that list
 * further FAT sectors. The sector counts are settled first, because the start of each part and the
 * buffer size are computed from them. After that the parts are written in place through
 * little-endian helpers, and whatever is not written stays zero.
 */
#include "platform/SheetCompoundFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::sheet {

namespace {

constexpr std::uint32_t kSectorSize = 512;
constexpr std::uint32_t kIdsPerSector = kSectorSize / 4;
constexpr std::uint32_t kHeaderFatSlots = 109;

constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

void Put16(QByteArray& b, qsizetype at, std::uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

void Put32(QByteArray& b, qsizetype at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Rounds up: 4097 bytes in 512-byte sectors give (4097 + 511) / 512 = 9.
std::uint32_t CeilDiv(std::uint64_t a, std::uint64_t b) { return static_cast<std::uint32_t>((a + b - 1) / b); }

// One 128-byte directory entry.
void PutDirEntry(QByteArray& b, qsizetype at, const QString& name, std::uint8_t type, std::uint32_t left,
                 std::uint32_t right, std::uint32_t child, std::uint32_t start, std::uint32_t size) {
  for (qsizetype i = 0; i < name.size(); ++i) Put16(b, at + 2 * i, name.at(i).unicode());
  // The stored length is in bytes and includes the terminating zero, so the 10 letters of "Root
  // Entry" give 22. The terminator itself comes from the zero-filled buffer.
  Put16(b, at + 64, static_cast<std::uint16_t>(name.isEmpty() ? 0 : 2 * (name.size() + 1)));
  b[at + 66] = static_cast<char>(type);
  b[at + 67] = static_cast<char>(type == 0 ? 0 : 1);  // black
  Put32(b, at + 68, left);
  Put32(b, at + 72, right);
  Put32(b, at + 76, child);
  Put32(b, at + 116, start);
  Put32(b, at + 120, size);  // the high half stays 0
}

}  // namespace

QByteArray BuildCompoundFile(const QString& streamName, QByteArrayView data) {
  // The name field has 64 bytes, which leaves room for 31 UTF-16 units and the terminator.
  if (streamName.isEmpty() || streamName.size() > 31) return {};
  if (data.size() > 0x7FFF0000LL) return {};

  const std::uint64_t streamBytes = std::max<std::uint64_t>(static_cast<std::uint64_t>(data.size()), kMiniStreamCutoff);
  const std::uint32_t streamSectors = CeilDiv(streamBytes, kSectorSize);
  const std::uint32_t dirSectors = 1;

  // The file table covers every sector, its own and the DIFAT's included:
  // grow both until the counts are stable.
  std::uint32_t fatSectors = 0;
  std::uint32_t difSectors = 0;
  // A file of 4096 bytes has 8 + 1 sectors, needs one table sector, and the second round (10
  // sectors) confirms it. DIFAT sectors appear once the table needs more than the 109 slots of the
  // header, that is beyond 109 * 128 = 13952 sectors.
  for (;;) {
    const std::uint64_t total = std::uint64_t{streamSectors} + dirSectors + fatSectors + difSectors;
    const std::uint32_t needFat = CeilDiv(total, kIdsPerSector);
    const std::uint32_t needDif = needFat > kHeaderFatSlots ? CeilDiv(needFat - kHeaderFatSlots, kIdsPerSector - 1) : 0;
    if (needFat == fatSectors && needDif == difSectors) break;
    fatSectors = needFat;
    difSectors = needDif;
  }

  const std::uint32_t dirStart = streamSectors;
  const std::uint32_t fatStart = dirStart + dirSectors;
  const std::uint32_t difStart = fatStart + fatSectors;
  const std::uint32_t totalSectors = difStart + difSectors;

  // The extra sector is the header: sector 0 starts at byte 512.
  QByteArray out(static_cast<qsizetype>(kSectorSize) * (1 + totalSectors), '\0');
  auto sectorOffset = [](std::uint32_t sector) { return static_cast<qsizetype>(kSectorSize) * (1 + sector); };

  // Header.
  static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(out.data(), kSignature, sizeof kSignature);
  Put16(out, 24, 0x003E);  // minor version
  Put16(out, 26, 0x0003);  // major version 3
  Put16(out, 28, 0xFFFE);  // little-endian
  Put16(out, 30, 9);       // 2^9 = 512-byte sectors
  Put16(out, 32, 6);       // 2^6 = 64-byte mini sectors
  Put32(out, 44, fatSectors);
  Put32(out, 48, dirStart);
  Put32(out, 56, kMiniStreamCutoff);
  Put32(out, 60, kEndOfChain);  // no mini FAT
  Put32(out, 64, 0);
  Put32(out, 68, difSectors ? difStart : kEndOfChain);
  Put32(out, 72, difSectors);
  for (std::uint32_t i = 0; i < kHeaderFatSlots; ++i) {
    Put32(out, 76 + 4 * i, i < fatSectors ? fatStart + i : kFreeSect);
  }

  // The stream.
  if (!data.isEmpty()) std::memcpy(out.data() + sectorOffset(0), data.data(), static_cast<size_t>(data.size()));

  // Directory: the root storage and the stream below it.
  const qsizetype dir = sectorOffset(dirStart);
  // Child 1 is the directory index of the stream's entry, written next. With no mini stream, the
  // root has no data of its own.
  PutDirEntry(out, dir, QStringLiteral("Root Entry"), 5, kNoStream, kNoStream, 1, kEndOfChain, 0);
  PutDirEntry(out, dir + 128, streamName, 2, kNoStream, kNoStream, kNoStream, 0,
              static_cast<std::uint32_t>(streamBytes));
  for (int i = 2; i < 4; ++i) PutDirEntry(out, dir + 128 * i, QString(), 0, kNoStream, kNoStream, kNoStream, 0, 0);

  // File table.
  std::vector<std::uint32_t> fat(static_cast<size_t>(fatSectors) * kIdsPerSector, kFreeSect);
  // The stream lies in consecutive sectors, so each one links to its neighbour: for 8 sectors 0
  // leads to 1, and 7 holds the end mark.
  for (std::uint32_t s = 0; s < streamSectors; ++s) fat[s] = (s + 1 < streamSectors) ? s + 1 : kEndOfChain;
  fat[dirStart] = kEndOfChain;
  for (std::uint32_t s = 0; s < fatSectors; ++s) fat[fatStart + s] = kFatSect;
  for (std::uint32_t s = 0; s < difSectors; ++s) fat[difStart + s] = kDifSect;
  for (size_t i = 0; i < fat.size(); ++i) {
    Put32(out, sectorOffset(fatStart) + static_cast<qsizetype>(4 * i), fat[i]);
  }

  // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
  std::uint32_t nextFat = kHeaderFatSlots;
  // nextFat runs on across the sectors and starts at 109, as the header already lists the table
  // sectors before that.
  for (std::uint32_t d = 0; d < difSectors; ++d) {
    const qsizetype base = sectorOffset(difStart + d);
    for (std::uint32_t i = 0; i < kIdsPerSector - 1; ++i, ++nextFat) {
      Put32(out, base + 4 * i, nextFat < fatSectors ? fatStart + nextFat : kFreeSect);
    }
    Put32(out, base + 4 * (kIdsPerSector - 1), d + 1 < difSectors ? difStart + d + 1 : kEndOfChain);
  }
  return out;
}

}  // namespace platform::sheet
