/*
 * Turns image files and cam data files into bytes or numbers ready to send, and reports a refusal
 * as a status in the result. Each reader compares the file's size with a limit before loading it,
 * then hands the text to the matching parser, which needs no file of its own. The parsers return
 * at the first fault, so the status has to be checked before the data is used; after a bad cam
 * line, the points read before it are not handed over.
 */
#include "comm/transfer/DataFiles.h"

#include "comm/core/ModbusFrame.h"

#include "platform/FileIo.h"

#include <QByteArray>
#include <QFileInfo>

#include <limits>

namespace comm {

namespace {

int HexValue(char c) {
  const auto d = HexDigit(c);
  return d ? *d : -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// A signed decimal number that fits in 32 bits: an optional sign and digits,
// nothing else.
bool ParseInt32(QByteArrayView t, int32_t& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < static_cast<std::size_t>(t.size()) && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  // Refuses an empty text and a sign with nothing behind it.
  if (i == static_cast<std::size_t>(t.size())) return false;
  int64_t v = 0;
  for (; i < static_cast<std::size_t>(t.size()); ++i) {
    const char c = t[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // The limit is 2147483648, one above the largest int32_t, so that -2147483648 can be built up
    // as a positive magnitude. Stopping here also keeps v from overflowing on a long run of
    // digits.
    if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int32_t>(v);
  return true;
}

}  // namespace

HexImage ParseHexImage(QByteArrayView text, std::size_t maxWords) {
  HexImage img;
  std::size_t n = static_cast<std::size_t>(text.size());
  while (n > 0 && IsBlank(text[n - 1])) --n;
  for (std::size_t i = 0; i < n; ++i) {
    if (HexValue(text[i]) < 0) {
      img.status = HexFileStatus::NotHex;
      img.badOffset = i;
      return img;
    }
  }
  // Trailing white space is already left out, so a text of white space alone passes with zero
  // digits and an empty byte list.
  img.digits = n;
  if (n % 4 != 0) {
    img.status = HexFileStatus::PartialWord;
    return img;
  }
  if (n / 4 > maxWords) {
    img.status = HexFileStatus::TooLarge;
    return img;
  }
  img.bytes.reserve(n / 2);
  // The first digit of a pair is the high half of the byte: "1F" gives 1 << 4 | 15 = 31. Reading i
  // + 1 stays in range because n is a multiple of four here.
  for (std::size_t i = 0; i < n; i += 2)
    img.bytes.push_back(static_cast<uint8_t>(HexValue(text[i]) << 4 | HexValue(text[i + 1])));
  img.status = HexFileStatus::Ok;
  return img;
}

HexImage ReadHexImageFile(const QString& path, std::size_t maxWords) {
  HexImage img;
  if (path.isEmpty()) {
    img.status = HexFileStatus::PathEmpty;
    return img;
  }
  // Room for the digits of a full area and some trailing white space; a
  // larger file is refused without reading it.
  const std::size_t bound = maxWords * 4 + 4096;
  const QFileInfo info(path);
  // For 2000 words the bound is 12096 bytes. A path that is no regular file passes this test and
  // is left to the read below.
  if (info.isFile() && static_cast<std::size_t>(info.size()) > bound) {
    img.status = HexFileStatus::TooLarge;
    return img;
  }
  QByteArray data;
  if (platform::ReadWholeFile(path, data, bound) != platform::FileReadStatus::Ok) {
    img.status = HexFileStatus::Unreadable;
    return img;
  }
  return ParseHexImage(QByteArrayView(data), maxWords);
}

CamData ParseCamData(QByteArrayView text) {
  CamData cam;
  if (static_cast<std::size_t>(text.size()) > kMaxCamFileBytes) {
    cam.status = CamFileStatus::Overflow;
    return cam;
  }
  std::vector<int32_t> values;
  std::vector<int32_t> thirds;
  std::size_t pos = 0;
  const std::size_t size = static_cast<std::size_t>(text.size());
  int line = 0;
  while (pos < size) {
    std::size_t end = pos;
    while (end < size && text[end] != '\n') ++end;
    ++line;
    const QByteArrayView l = text.sliced(static_cast<qsizetype>(pos), static_cast<qsizetype>(end - pos));
    pos = end + 1;
    // Pieces separated by blanks.
    std::vector<QByteArrayView> pieces;
    std::size_t i = 0;
    const std::size_t ln = static_cast<std::size_t>(l.size());
    while (i < ln && pieces.size() < 3) {
      while (i < ln && IsBlank(l[i])) ++i;
      std::size_t j = i;
      while (j < ln && !IsBlank(l[j])) ++j;
      // j equals i when only blanks were left, so trailing blanks, including the '\r' of a Windows
      // line ending, add no piece.
      if (j > i) pieces.push_back(l.sliced(static_cast<qsizetype>(i), static_cast<qsizetype>(j - i)));
      i = j;
    }
    if (pieces.empty()) continue;  // an empty line
    int32_t master = 0, slave = 0, third = 0;
    if (pieces.size() < 2 || !ParseInt32(pieces[0], master) || !ParseInt32(pieces[1], slave) ||
        (pieces.size() > 2 && !ParseInt32(pieces[2], third))) {
      cam.status = CamFileStatus::BadLine;
      cam.badLine = line;
      return cam;
    }
    // The 450th point still fits (898 + 2 = 900); a 451st would make 902 and is refused.
    if (values.size() + 2 > kMaxCamValues) {
      cam.status = CamFileStatus::Overflow;
      return cam;
    }
    values.push_back(master);
    values.push_back(slave);
    thirds.push_back(third);
  }
  cam.values = std::move(values);
  cam.thirds = std::move(thirds);
  cam.status = CamFileStatus::Ok;
  return cam;
}

CamData ReadCamDataFile(const QString& path) {
  CamData cam;
  const QFileInfo info(path);
  if (info.isFile() && static_cast<std::size_t>(info.size()) > kMaxCamFileBytes) {
    cam.status = CamFileStatus::Overflow;
    return cam;
  }
  QByteArray data;
  if (platform::ReadWholeFile(path, data, kMaxCamFileBytes) != platform::FileReadStatus::Ok) {
    cam.status = CamFileStatus::Unreadable;
    return cam;
  }
  return ParseCamData(QByteArrayView(data));
}

}  // namespace comm
