/*
 * Turns a parameter image into hex text and back. Both directions rest on a fixed stride, three
 * characters a byte and six a word, so the parser computes each position instead of splitting the
 * text. The formatter checks its arrays before it writes anything. The parser fills a local image
 * and moves it into the result as its last step, so a failed parse carries a status and an empty
 * image.
 */
#include "comm/transfer/ParamImageText.h"

#include "params/core/ValueScan.h"
#include "core/DeviceModels.h"

namespace comm {

namespace {

void PutByte(QString& out, uint8_t b) {
  static const char kDigits[] = "0123456789ABCDEF";
  out += QLatin1Char(kDigits[b >> 4]);
  out += QLatin1Char(kDigits[b & 0x0F]);
  out += QLatin1Char(' ');
}

void PutWord(QString& out, uint16_t w) {
  PutByte(out, static_cast<uint8_t>(w >> 8));
  PutByte(out, static_cast<uint8_t>(w & 0xFF));
}

// One byte "XX " at `pos`: two hex digits and a blank.
std::optional<uint8_t> ByteAt(QStringView t, qsizetype pos) {
  // The blank is part of the byte, so a text cut off right after its last digit fails here too.
  if (pos < 0 || pos + 3 > t.size()) return std::nullopt;
  const int hi = params::HexValue(t[pos]);
  const int lo = params::HexValue(t[pos + 1]);
  if (hi < 0 || lo < 0 || t[pos + 2] != u' ') return std::nullopt;
  return static_cast<uint8_t>(hi << 4 | lo);
}

std::optional<uint16_t> WordAt(QStringView t, qsizetype pos) {
  const auto hi = ByteAt(t, pos);
  const auto lo = ByteAt(t, pos + 3);
  if (!hi || !lo) return std::nullopt;
  return static_cast<uint16_t>(*hi << 8 | *lo);
}

}  // namespace

std::optional<QString> FormatParamImageText(const std::vector<uint16_t>& header, const std::vector<uint16_t>& addresses,
                                            const std::vector<uint16_t>& values, int byteCount) {
  if (header.size() < kImageHeaderWords || byteCount < 0 || byteCount % 4 != 0) return std::nullopt;
  // The cast needs the negative counts gone first. Surplus addresses and values are ignored, and
  // header word 0 is written as given, so the caller must make it fit the block count.
  const std::size_t entries = static_cast<std::size_t>(byteCount) / 4;
  if (addresses.size() < entries || values.size() < entries) return std::nullopt;
  QString out;
  // 160 entries reserve 61 + 1920 + 14 = 1995 characters, the exact length of two block lines. An
  // exact multiple of 150 reserves 7 too many.
  out.reserve(61 + static_cast<qsizetype>(entries) * 12 + static_cast<qsizetype>(entries / 150 + 1) * 7);
  for (std::size_t i = 0; i < kImageHeaderWords; ++i) PutWord(out, header[i]);
  out += QLatin1Char('\n');
  std::size_t k = 0;
  std::size_t left = static_cast<std::size_t>(byteCount);
  while (left > 0) {
    // 640 bytes become a block of 600 and one of 40; k runs on across blocks.
    const std::size_t block = std::min(left, kImageBlockBytes);
    PutWord(out, static_cast<uint16_t>(block));
    for (std::size_t e = 0; e < block / 4; ++e, ++k) {
      PutWord(out, addresses[k]);
      PutWord(out, values[k]);
    }
    out += QLatin1Char('\n');
    left -= block;
  }
  return out;
}

ParsedImageText ParseParamImageText(QStringView t) {
  ParsedImageText r;
  // This check also keeps the read of t[60] below inside the text.
  if (t.size() < kMinBackupTextLength) {
    r.status = ImageTextStatus::TooShort;
    return r;
  }
  ParamImageEntries image;
  for (std::size_t i = 0; i < kImageHeaderWords; ++i) {
    const auto w = WordAt(t, static_cast<qsizetype>(6 * i));
    if (!w) {
      r.status = ImageTextStatus::BadHeader;
      return r;
    }
    image.header[i] = *w;
  }
  if (t[60] != u'\n') {
    r.status = ImageTextStatus::BadHeader;
    return r;
  }
  // Word 0 = 7 gives 2 + 1 = 3 blocks.
  const std::size_t blocks = image.header[0] / 3u + (image.header[0] % 3u ? 1u : 0u);
  qsizetype pos = 61;
  for (std::size_t b = 0; b < blocks; ++b) {
    auto bad = [&] {
      r.status = ImageTextStatus::BadBlock;
      r.badBlock = b;
      return r;
    };
    const auto length = WordAt(t, pos);
    if (!length || *length % 4 != 0) return bad();
    // Length 600 gives 1806 characters, without the line end. Length 0 passes as a line with no
    // entries.
    const qsizetype lineLength = 6 + 3 * static_cast<qsizetype>(*length);
    if (pos + lineLength > t.size()) return bad();
    for (qsizetype e = 0; e < *length / 4; ++e) {
      const auto address = WordAt(t, pos + 6 + 12 * e);
      const auto value = WordAt(t, pos + 12 + 12 * e);
      if (!address || !value) return bad();
      image.addresses.push_back(*address);
      image.values.push_back(*value);
    }
    pos += lineLength;
    // Each line ends with "\n"; the last one may end the text instead.
    if (pos < t.size()) {
      if (t[pos] != u'\n') return bad();
      ++pos;
    }
  }
  for (; pos < t.size(); ++pos) {
    if (!t[pos].isSpace()) {
      r.status = ImageTextStatus::TrailingText;
      return r;
    }
  }
  r.image = std::move(image);
  r.status = ImageTextStatus::Ok;
  return r;
}

uint16_t BackupModelCode(uint16_t word1) { return devmodel::ModelCodeOfIdValue(word1).value_or(100); }

}  // namespace comm
