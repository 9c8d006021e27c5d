#pragma once
// The binary archive of project, parameter and other data files: a plain
// sequence of little-endian fields without names or padding, byte-compatible
// with the files of the Windows build.
//
// Texts are written in the wide form:
//   FF FE FF            the Unicode mark (BYTE 0xFF, WORD 0xFFFE)
//   length L in UTF-16 units:
//     L <= 254          one BYTE
//     255 .. 65533      BYTE 0xFF, WORD L
//     65534 ..          BYTE 0xFF, WORD 0xFFFF, DWORD L
//                       (and BYTE 0xFF, WORD 0xFFFF, DWORD 0xFFFFFFFF, 64-bit L
//                       for lengths that do not fit in 32 bits)
//   L units, UTF-16LE, no terminator.
// An empty text is FF FE FF 00.
//
// Reading accepts the narrow form as well: a first BYTE other than 0xFF is
// the length of an 8-bit text; 0xFF is followed by a WORD, where 0xFFFE is
// the Unicode mark (the length then follows in its own chain: BYTE; 0xFF ->
// WORD; 0xFFFF -> DWORD; 0xFFFFFFFF -> 64-bit length that must fit in 31
// bits), 0xFFFF leads to a DWORD (and 0xFFFFFFFF to a 64-bit length) and any
// other WORD is the length itself. 8-bit texts are code page 936.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

class ArchiveWriter {
 public:
  void WriteByte(uint8_t v);
  void WriteWord(uint16_t v);
  void WriteDword(uint32_t v);
  void WriteInt16(int16_t v);
  void WriteInt32(int32_t v);
  void WriteQword(uint64_t v);
  void WriteFloat(float v);
  void WriteDouble(double v);
  void WriteBytes(std::span<const uint8_t> bytes);
  void WriteBytes(const void* data, std::size_t size);
  // A text in the wide form (see above).
  void WriteText(const QString& text);

  const std::vector<uint8_t>& bytes() const { return buf_; }
  std::size_t size() const { return buf_.size(); }

  // Writes the bytes to `path` atomically (see WriteFileAtomically): on
  // failure the previous file stays as it was. `error` gets the reason.
  bool SaveToFile(const QString& path, QString* error = nullptr) const;

 private:
  std::vector<uint8_t> buf_;
};

struct ArchiveError {
  std::size_t position = 0;  // offset where the failed field starts
  QString reason;
};

// Reads fields from a byte sequence. Every read checks the bytes left
// before it takes anything (text lengths included, before any allocation).
// A read that fails returns false, leaves its output and the position as
// they were, and sets a sticky error: every later read fails too.
class ArchiveReader {
 public:
  // Default bound of FromFile: larger files are refused unread.
  static constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

  // Reads over `data`, which must outlive the reader.
  explicit ArchiveReader(std::span<const uint8_t> data);
  // Reads over its own copy of the bytes.
  explicit ArchiveReader(std::vector<uint8_t> data);
  // Loads the file whole; nullopt (and `error`) when it cannot be read.
  static std::optional<ArchiveReader> FromFile(const QString& path, QString* error = nullptr,
                                               std::size_t maxBytes = kMaxFileBytes);

  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;
  ArchiveReader(ArchiveReader&& other) noexcept;
  ArchiveReader& operator=(ArchiveReader&& other) noexcept;

  bool ReadByte(uint8_t& v);
  bool ReadWord(uint16_t& v);
  bool ReadDword(uint32_t& v);
  bool ReadInt16(int16_t& v);
  bool ReadInt32(int32_t& v);
  bool ReadQword(uint64_t& v);
  bool ReadFloat(float& v);
  bool ReadDouble(double& v);
  // Exactly `size` bytes.
  bool ReadBytes(void* out, std::size_t size);
  bool ReadBytes(std::size_t size, std::vector<uint8_t>& out);
  bool Skip(std::size_t size);
  // A text in the wide or the narrow form (see above). Bytes of a narrow
  // text that are not valid code page 936 are read as U+FFFD; the text
  // still counts as read.
  bool ReadText(QString& text);

  bool ok() const { return !error_.has_value(); }
  bool failed() const { return error_.has_value(); }
  // The first error; empty reason while ok().
  ArchiveError error() const { return error_.value_or(ArchiveError{}); }

  std::size_t position() const { return pos_; }
  std::size_t size() const { return data_.size(); }
  std::size_t remaining() const { return data_.size() - pos_; }
  bool atEnd() const { return pos_ >= data_.size(); }

 private:
  bool Need(std::size_t n, const char* what);
  bool Fail(std::size_t at, QString reason);
  // Reads an n-byte little-endian value at `p` and advances `p`; false
  // when fewer than n bytes are left. Touches neither pos_ nor the error.
  bool PeekLe(std::size_t& p, std::size_t n, uint64_t& v) const;
  template <typename T>
  bool ReadLe(T& v, const char* what);

  std::vector<uint8_t> owned_;
  bool owning_ = false;  // data_ views owned_
  std::span<const uint8_t> data_;
  std::size_t pos_ = 0;
  std::optional<ArchiveError> error_;
};

}  // namespace platform
