/*
 * Turns an IO trace store into file bytes and back. Saving runs one encoder over the header and
 * then the records, either into a single vector or through a small buffer that is refilled for
 * each piece. Loading reads the whole file, parses it into a separate IoTraceFileData and hands
 * that over only when everything was valid; ApplyIoTrace then moves it into the store. Each step
 * reports a status, and the text functions turn a status into the message to show.
 */
#include "scope/core/IoTraceFile.h"

#include "comm/core/CommTexts.h"
#include "platform/Archive.h"
#include "platform/FileIo.h"
#include "scope/core/ScopeTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cmath>

namespace scope {

namespace {

// 49 + 56 x 1,000,000 = 56,000,049 bytes, the longest file a permitted sample count can produce.
constexpr std::size_t kMaxIoTraceFileBytes = kIoHeaderBytes + kIoRecordBytes * kIoTraceCapacity;

// Tests the folder that would hold the file, not the file itself. A path ending in a slash has no
// file name and is rejected too.
bool FolderExists(const QString& path) {
  const QFileInfo info(path);
  return !path.isEmpty() && !info.fileName().isEmpty() && info.absoluteDir().exists();
}

msg::Bilingual ErrorBox(const char* zh, const char* en, const char* caption) {
  msg::Bilingual b = ScopeText(zh, en, caption);
  b.zhFlags = b.enFlags = msg::kTaskModal | msg::kIconError;
  return b;
}

}  // namespace

namespace {

// Little-endian fields put straight into a buffer of the right size: a full
// store is 56 MB, which a growing archive writes far slower.
struct IoEncoder {
  // The write position, moved on by every Put. Nothing here checks for the end of the buffer, so
  // the caller must provide room: 49 bytes for Header, 56 for each record.
  uint8_t* p;
  // Shifting the bytes out keeps the file little-endian whatever the host's byte order.
  void Put32(uint32_t v) {
    for (int k = 0; k < 4; ++k) *p++ = static_cast<uint8_t>(v >> (8 * k));
  }
  void Put64(uint64_t v) {
    for (int k = 0; k < 8; ++k) *p++ = static_cast<uint8_t>(v >> (8 * k));
  }
  void Header(const IoTraceStore& store, uint8_t autoSaveInterval) {
    Put32(static_cast<uint32_t>(store.Count()));
    for (int32_t on : store.channelOn) Put32(static_cast<uint32_t>(on));
    *p++ = autoSaveInterval;
  }
  // Records [from, to) of the store.
  void Records(const IoTraceStore& store, std::size_t from, std::size_t to) {
    // The states are stored as floats, but Put32 takes integers, so the bit pattern of 1.0f is
    // passed on; 0.0f is all zero bits.
    const uint32_t one = std::bit_cast<uint32_t>(1.0f);
    for (std::size_t i = from; i < to; ++i) {
      const IoBits bits = store.Bits(i);
      for (int c = 0; c < kIoChannels; ++c) Put32(IoBit(bits, c) ? one : 0u);
      // Written for every record, so that the reader takes the next eight bytes as the time.
      Put32(kIoTimeMarker);
      Put64(static_cast<uint64_t>(store.Time(i)));
    }
  }
};

// Records per piece of a save: about 230 KB, one buffer for the whole file.
constexpr std::size_t kRecordsPerPiece = 4096;

}  // namespace

std::vector<uint8_t> IoTraceBytes(const IoTraceStore& store, uint8_t autoSaveInterval) {
  std::vector<uint8_t> out(kIoHeaderBytes + kIoRecordBytes * store.Count());
  IoEncoder e{out.data()};
  e.Header(store, autoSaveInterval);
  e.Records(store, 0, store.Count());
  return out;
}

IoSaveStatus SaveIoTraceFile(const QString& path, const IoTraceStore& store, uint8_t autoSaveInterval,
                             QString* error) {
  // Checked before writing so that a wrong folder gets its own status and message instead of the
  // general failure.
  if (!FolderExists(path)) {
    if (error) *error = QStringLiteral("no such folder: %1").arg(QFileInfo(path).absolutePath());
    return IoSaveStatus::PathNotFound;
  }
  // Written piece by piece through one small buffer, so that a full trace is
  // never held twice in memory.
  const bool ok = platform::WriteFileAtomicallyInPieces(
      path,
      [&](const platform::PieceWriter& write) {
        // 4096 x 56 = 229,376 bytes; the maximum makes sure the header fits even if the piece size
        // is reduced.
        std::vector<uint8_t> buf(std::max(kIoHeaderBytes, kIoRecordBytes * kRecordsPerPiece));
        const auto piece = [&](const uint8_t* end) {
          return write(QByteArrayView(reinterpret_cast<const char*>(buf.data()), end - buf.data()));
        };
        IoEncoder e{buf.data()};
        e.Header(store, autoSaveInterval);
        // The header leaves as a piece of its own, so an empty store still gives a complete
        // 49-byte file.
        if (!piece(e.p)) return false;
        for (std::size_t from = 0; from < store.Count(); from += kRecordsPerPiece) {
          // Back to the start of the buffer for each piece; without this the encoder would run
          // past its end. 10,000 samples go out as 4096, 4096 and 1808 records.
          e.p = buf.data();
          e.Records(store, from, std::min(store.Count(), from + kRecordsPerPiece));
          if (!piece(e.p)) return false;
        }
        return true;
      },
      error);
  return ok ? IoSaveStatus::Ok : IoSaveStatus::Failed;
}

msg::Bilingual IoSaveFailureText(IoSaveStatus status) {
  if (status == IoSaveStatus::PathNotFound)
    return ErrorBox("IO示波器图片文件路径错误！", "The path of the IO picture file is error!", "错误");
  return ErrorBox("生成IO示波器图片文件失败！", "Generated files failed!", "系统错误");
}

msg::Bilingual IoAutoSaveFailureText(IoSaveStatus status) {
  if (status == IoSaveStatus::PathNotFound)
    return ErrorBox("实时示波器图片文件路径错误！", "The path of the real time picture file is error!", "错误");
  return ErrorBox("生成实时示波器图片文件失败！", "Generated files failed!", "系统错误");
}

// Leaves a file of length 0 behind, which ReadIoTrace reports as Empty until a trace is saved over
// it.
IoSaveStatus TestCreateIoTraceFile(const QString& path) {
  if (!FolderExists(path)) return IoSaveStatus::PathNotFound;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return IoSaveStatus::Failed;
  f.close();
  return IoSaveStatus::Ok;
}

msg::Bilingual IoTestCreateFailureText(IoSaveStatus status) {
  if (status == IoSaveStatus::PathNotFound)
    return ErrorBox("跟踪图片文件路径错误！", "The path of the picture file is error!", "错误");
  return ErrorBox("生成跟踪图片文件失败！", "Generated files failed!", "系统错误");
}

// Parses into a local object, so `out` keeps its old content on every return but Ok.
IoLoadStatus ReadIoTrace(std::span<const uint8_t> bytes, IoTraceFileData& out) {
  if (bytes.empty()) return IoLoadStatus::Empty;
  platform::ArchiveReader r(bytes);
  int32_t n = 0;
  IoTraceFileData data;
  if (!r.ReadInt32(n)) return IoLoadStatus::Truncated;
  // The sign is tested first, because a negative count converted to size_t would become a huge
  // number.
  if (n < 0 || static_cast<std::size_t>(n) > kIoTraceCapacity) return IoLoadStatus::CountOutOfRange;
  for (int32_t& on : data.channelOn)
    if (!r.ReadInt32(on)) return IoLoadStatus::Truncated;
  if (!r.ReadByte(data.autoSaveInterval)) return IoLoadStatus::Truncated;
  // The shortest record (a 32-bit time) is 48 bytes.
  if (r.remaining() / 48 < static_cast<std::size_t>(n)) return IoLoadStatus::Truncated;
  data.bits.reserve(static_cast<std::size_t>(n));
  data.times.reserve(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    IoBits bits = 0;
    for (int c = 0; c < kIoChannels; ++c) {
      float v = 0;
      if (!r.ReadFloat(v)) return IoLoadStatus::Truncated;
      // Must come before the comparison: a NaN would compare false and pass as a cleared state.
      if (!std::isfinite(v)) return IoLoadStatus::BadNumber;
      // Same result as truncating to an integer, without the conversion: 0.9 reads as clear, 1.0
      // and -2.5 as set.
      if (std::fabs(v) >= 1.0f) bits |= static_cast<IoBits>(1u << c);
    }
    uint32_t word = 0;
    if (!r.ReadDword(word)) return IoLoadStatus::Truncated;
    // Decided record by record, so both time forms may occur in one file. Read as a 32-bit time
    // the marker would be -2147483638, a moment in 1901, so it does not collide with times since
    // 1970.
    int64_t time = static_cast<int32_t>(word);
    if (word == kIoTimeMarker) {
      uint64_t t = 0;
      if (!r.ReadQword(t)) return IoLoadStatus::Truncated;
      time = static_cast<int64_t>(t);
    }
    data.bits.push_back(bits);
    data.times.push_back(time);
  }
  if (!r.atEnd()) return IoLoadStatus::TrailingBytes;
  out = std::move(data);
  return IoLoadStatus::Ok;
}

IoLoadStatus LoadIoTraceFile(const QString& path, IoTraceFileData& out) {
  QByteArray data;
  switch (platform::ReadWholeFile(path, data, kMaxIoTraceFileBytes)) {
    case platform::FileReadStatus::NotFound: return IoLoadStatus::NoFile;
    case platform::FileReadStatus::Failed: {
      const QFileInfo info(path);
      // A failed read is examined again: a readable file above the size limit holds more than any
      // valid trace and is reported as too long, anything else as unreadable.
      return info.isFile() && info.isReadable() && static_cast<std::size_t>(info.size()) > kMaxIoTraceFileBytes
                 ? IoLoadStatus::TrailingBytes
                 : IoLoadStatus::Unreadable;
    }
    case platform::FileReadStatus::Ok: break;
  }
  return ReadIoTrace(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.constData()),
                                              static_cast<std::size_t>(data.size())),
                     out);
}

// The auto-save interval is not part of the store; a caller that needs it must take it from the
// data itself.
void ApplyIoTrace(IoTraceFileData data, IoTraceStore& store) {
  store.channelOn = data.channelOn;
  store.Assign(std::move(data.bits), std::move(data.times));
}

msg::Bilingual IoLoadFailureText(IoLoadStatus status) {
  switch (status) {
    case IoLoadStatus::Ok:
    case IoLoadStatus::NoFile: return {};
    case IoLoadStatus::Unreadable:
      return ErrorBox(commtext::kFileUnreadable.zh, commtext::kFileUnreadable.en, "系统错误");
    case IoLoadStatus::Empty: {
      msg::Bilingual b = ScopeText("文件为空", "The File is Empty!");
      b.zhFlags = msg::kTaskModal | msg::kIconError;
      return b;
    }
    case IoLoadStatus::CountOutOfRange:
      return ScopeText("IO示波器文件超过1000000点，未导入数据！",
                       "The IO trace file holds more than 1000000 samples; nothing was imported!");
    // Truncated, TrailingBytes and BadNumber share this message.
    default:
      return ScopeText("IO示波器文件长度与内容不符，未导入数据！",
                       "The IO trace file does not match its length; nothing was imported!");
  }
}

}  // namespace scope
