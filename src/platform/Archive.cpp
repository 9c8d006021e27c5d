/*
 * Turns numbers, raw blocks and texts into a packed byte buffer and back. The writer appends to
 * its buffer until SaveToFile hands it over whole. The reader walks a view of the bytes and moves
 * pos_ only once a field is read completely; texts use a local cursor until then. The first
 * failure stays in error_ and stops later reads, so a caller may read a run of fields and check
 * ok() once. Fields carry no tags, so they must be read in the order and widths they were written.
 */
#include "platform/Archive.h"

#include "platform/FileIo.h"
#include "platform/TextCodec.h"

#include <QByteArray>

#include <bit>
#include <cstring>
#include <utility>

namespace platform {

namespace {

// The kLong values are escapes: found in a length field, they say that a wider field follows.
constexpr uint8_t kLongByte = 0xFF;
constexpr uint16_t kUnicodeMark = 0xFFFE;
constexpr uint16_t kLongWord = 0xFFFF;
constexpr uint32_t kLongDword = 0xFFFFFFFF;
constexpr uint64_t kMaxTextLength = 0x7FFFFFFF;  // lengths must fit in 31 bits

}  // namespace

// ---- ArchiveWriter ---------------------------------------------------------

void ArchiveWriter::WriteByte(uint8_t v) { buf_.push_back(v); }

// Low byte first, whatever the host's byte order: 0x1234 goes out as 34 12.
void ArchiveWriter::WriteWord(uint16_t v) {
  buf_.push_back(static_cast<uint8_t>(v));
  buf_.push_back(static_cast<uint8_t>(v >> 8));
}

void ArchiveWriter::WriteDword(uint32_t v) {
  for (int i = 0; i < 4; ++i) buf_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ArchiveWriter::WriteQword(uint64_t v) {
  for (int i = 0; i < 8; ++i) buf_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Signed and floating values keep their bit pattern: -2 as a 16-bit integer is FE FF, 1.0f is 00
// 00 80 3F.
void ArchiveWriter::WriteInt16(int16_t v) { WriteWord(static_cast<uint16_t>(v)); }
void ArchiveWriter::WriteInt32(int32_t v) { WriteDword(static_cast<uint32_t>(v)); }
void ArchiveWriter::WriteFloat(float v) { WriteDword(std::bit_cast<uint32_t>(v)); }
void ArchiveWriter::WriteDouble(double v) { WriteQword(std::bit_cast<uint64_t>(v)); }

void ArchiveWriter::WriteBytes(std::span<const uint8_t> bytes) {
  buf_.insert(buf_.end(), bytes.begin(), bytes.end());
}

// No size is written, so the reader must know it from elsewhere.
void ArchiveWriter::WriteBytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  buf_.insert(buf_.end(), p, p + size);
}

// "AB" becomes FF FE FF 02 41 00 42 00.
void ArchiveWriter::WriteText(const QString& text) {
  const auto length = static_cast<uint64_t>(text.size());
  WriteByte(kLongByte);
  WriteWord(kUnicodeMark);
  // 255 is the escape itself, so 254 is the longest length that fits here.
  if (length < kLongByte) {
    WriteByte(static_cast<uint8_t>(length));
  } else if (length < kUnicodeMark) {
    // A length of 300 gives FF 2C 01. The bound is the mark, not 0xFFFF, so 65534 already takes
    // the DWORD form.
    WriteByte(kLongByte);
    WriteWord(static_cast<uint16_t>(length));
  } else if (length < kLongDword) {
    WriteByte(kLongByte);
    WriteWord(kLongWord);
    WriteDword(static_cast<uint32_t>(length));
  } else {
    WriteByte(kLongByte);
    WriteWord(kLongWord);
    WriteDword(kLongDword);
    WriteQword(length);
  }
  // Grows the buffer once, then fills it by index. A character outside the basic plane is two
  // units here, as it is in the length.
  const std::size_t at = buf_.size();
  buf_.resize(at + 2 * text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text.at(i).unicode();
    buf_[at + 2 * i] = static_cast<uint8_t>(u);
    buf_[at + 2 * i + 1] = static_cast<uint8_t>(u >> 8);
  }
}

bool ArchiveWriter::SaveToFile(const QString& path, QString* error) const {
  return WriteFileAtomically(
      path, QByteArrayView(reinterpret_cast<const char*>(buf_.data()), static_cast<qsizetype>(buf_.size())),
      error);
}

// ---- ArchiveReader ---------------------------------------------------------

ArchiveReader::ArchiveReader(std::span<const uint8_t> data) : data_(data) {}

// Relies on owned_ being declared before data_: members are initialised in that order, so the view
// is taken of the filled vector.
ArchiveReader::ArchiveReader(std::vector<uint8_t> data)
    : owned_(std::move(data)), owning_(true), data_(owned_) {}

// An owning reader must view its own vector after the move, not the other's; a borrowing one takes
// over the view. The source is left with no bytes at position 0.
ArchiveReader::ArchiveReader(ArchiveReader&& other) noexcept
    : owned_(std::move(other.owned_)),
      owning_(other.owning_),
      data_(other.owning_ ? std::span<const uint8_t>(owned_) : other.data_),
      pos_(other.pos_),
      error_(std::move(other.error_)) {
  other.owning_ = false;
  other.data_ = {};
  other.pos_ = 0;
}

ArchiveReader& ArchiveReader::operator=(ArchiveReader&& other) noexcept {
  // Without this test a move onto itself would end by clearing its own view.
  if (this != &other) {
    owned_ = std::move(other.owned_);
    owning_ = other.owning_;
    data_ = owning_ ? std::span<const uint8_t>(owned_) : other.data_;
    pos_ = other.pos_;
    error_ = std::move(other.error_);
    other.owning_ = false;
    other.data_ = {};
    other.pos_ = 0;
  }
  return *this;
}

// The bytes are copied into a vector the reader owns, so the result does not depend on the local
// QByteArray.
std::optional<ArchiveReader> ArchiveReader::FromFile(const QString& path, QString* error, std::size_t maxBytes) {
  QByteArray bytes;
  if (ReadWholeFile(path, bytes, maxBytes, error) != FileReadStatus::Ok) return std::nullopt;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
  return ArchiveReader(std::vector<uint8_t>(p, p + bytes.size()));
}

// Keeps the first error, as later ones would only follow from it. Returns false so that callers
// can return its result directly.
bool ArchiveReader::Fail(std::size_t at, QString reason) {
  if (!error_) error_ = ArchiveError{at, std::move(reason)};
  return false;
}

bool ArchiveReader::Need(std::size_t n, const char* what) {
  if (error_) return false;
  // Compares with the bytes left instead of adding n to pos_, which could overflow for a huge n.
  // Zero bytes pass even at the end.
  if (n > remaining()) {
    return Fail(pos_, QStringLiteral("%1 of %2 bytes cut off at offset %3 (%4 bytes left)")
                          .arg(QString::fromLatin1(what))
                          .arg(n)
                          .arg(pos_)
                          .arg(remaining()));
  }
  return true;
}

bool ArchiveReader::PeekLe(std::size_t& p, std::size_t n, uint64_t& v) const {
  // The first test keeps the subtraction from wrapping below zero.
  if (p > data_.size() || n > data_.size() - p) return false;
  uint64_t r = 0;
  for (std::size_t i = 0; i < n; ++i) r |= static_cast<uint64_t>(data_[p + i]) << (8 * i);
  v = r;
  p += n;
  return true;
}

// Collects the bytes in a 64-bit value and narrows it to the unsigned type of T's size, because
// bit_cast needs equal sizes. FE FF read as int16_t gives 0xFFFE, that is -2.
template <typename T>
bool ArchiveReader::ReadLe(T& v, const char* what) {
  if (!Need(sizeof(T), what)) return false;
  uint64_t raw = 0;
  std::size_t p = pos_;
  // Cannot fail here, since Need has checked the same count.
  PeekLe(p, sizeof(T), raw);
  if constexpr (sizeof(T) == 1) {
    v = std::bit_cast<T>(static_cast<uint8_t>(raw));
  } else if constexpr (sizeof(T) == 2) {
    v = std::bit_cast<T>(static_cast<uint16_t>(raw));
  } else if constexpr (sizeof(T) == 4) {
    v = std::bit_cast<T>(static_cast<uint32_t>(raw));
  } else {
    v = std::bit_cast<T>(raw);
  }
  pos_ = p;
  return true;
}

bool ArchiveReader::ReadByte(uint8_t& v) { return ReadLe(v, "BYTE"); }
bool ArchiveReader::ReadWord(uint16_t& v) { return ReadLe(v, "WORD"); }
bool ArchiveReader::ReadDword(uint32_t& v) { return ReadLe(v, "DWORD"); }
bool ArchiveReader::ReadInt16(int16_t& v) { return ReadLe(v, "16-bit integer"); }
bool ArchiveReader::ReadInt32(int32_t& v) { return ReadLe(v, "32-bit integer"); }
bool ArchiveReader::ReadQword(uint64_t& v) { return ReadLe(v, "64-bit integer"); }
bool ArchiveReader::ReadFloat(float& v) { return ReadLe(v, "float"); }
bool ArchiveReader::ReadDouble(double& v) { return ReadLe(v, "double"); }

bool ArchiveReader::ReadBytes(void* out, std::size_t size) {
  if (!Need(size, "byte block")) return false;
  // memcpy may not be given a null pointer even for zero bytes, and an empty block may have one.
  if (size > 0) std::memcpy(out, data_.data() + pos_, size);
  pos_ += size;
  return true;
}

bool ArchiveReader::ReadBytes(std::size_t size, std::vector<uint8_t>& out) {
  if (!Need(size, "byte block")) return false;
  // Replaces what `out` held; the size is checked first, so a false size from the file cannot
  // cause a large allocation.
  out.assign(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
             data_.begin() + static_cast<std::ptrdiff_t>(pos_ + size));
  pos_ += size;
  return true;
}

bool ArchiveReader::Skip(std::size_t size) {
  if (!Need(size, "skipped block")) return false;
  pos_ += size;
  return true;
}

// Works on the local cursor `p` and sets pos_ last, so a failure at any stage leaves the position
// at the start of the text, which is also the offset reported.
bool ArchiveReader::ReadText(QString& text) {
  if (error_) return false;
  const std::size_t start = pos_;
  std::size_t p = pos_;
  auto cutOff = [&]() {
    return Fail(start, QStringLiteral("text length at offset %1 cut off (%2 bytes left)")
                           .arg(start)
                           .arg(remaining()));
  };

  // The chain after a first 0xFF: WORD; 0xFFFF -> DWORD; 0xFFFFFFFF -> QWORD.
  // `word` is the WORD already read.
  auto longChain = [&](uint64_t word, uint64_t& length) -> bool {
    if (word != kLongWord) {
      length = word;
      return true;
    }
    uint64_t dword = 0;
    if (!PeekLe(p, 4, dword)) return cutOff();
    if (dword != kLongDword) {
      length = dword;
      return true;
    }
    uint64_t qword = 0;
    if (!PeekLe(p, 8, qword)) return cutOff();
    // Only the 64-bit form needs this limit: it keeps the doubling below from overflowing. Shorter
    // forms are held by the check against the bytes left.
    if (qword > kMaxTextLength) {
      return Fail(start, QStringLiteral("text length %1 at offset %2 does not fit in 31 bits").arg(qword).arg(start));
    }
    length = qword;
    return true;
  };

  // The first bytes decide the form: 05 is a narrow text of 5 bytes, FF 2C 01 a narrow one of 300,
  // FF FE FF 02 a wide one of 2 units.
  bool wide = false;
  uint64_t length = 0;
  uint64_t first = 0;
  if (!PeekLe(p, 1, first)) return cutOff();
  if (first != kLongByte) {
    length = first;
  } else {
    uint64_t word = 0;
    if (!PeekLe(p, 2, word)) return cutOff();
    if (word == kUnicodeMark) {
      wide = true;
      uint64_t b = 0;
      if (!PeekLe(p, 1, b)) return cutOff();
      if (b != kLongByte) {
        length = b;
      } else {
        // Here the WORD follows the mark, so 0xFFFE is no second mark but a plain length of 65534.
        if (!PeekLe(p, 2, word)) return cutOff();
        if (!longChain(word, length)) return false;
      }
    } else if (!longChain(word, length)) {
      return false;
    }
  }

  // Check the claimed size against what is left before taking anything.
  const uint64_t bytes = wide ? length * 2 : length;  // length < 2^32: no overflow
  // PeekLe never moves `p` past the end, so this cannot wrap.
  const std::size_t left = data_.size() - p;
  if (bytes > left) {
    return Fail(start, QStringLiteral("text at offset %1 claims %2 bytes, only %3 left")
                           .arg(start)
                           .arg(bytes)
                           .arg(left));
  }
  const QByteArrayView body(reinterpret_cast<const char*>(data_.data() + p), static_cast<qsizetype>(bytes));
  text = wide ? DecodeUtf16Le(body).text : DecodeCp936(body).text;
  pos_ = p + static_cast<std::size_t>(bytes);
  return true;
}

}  // namespace platform
