/*
 * Turns a parameter image into its hex text and back. FormatParamImage writes through PutWord and
 * PutByte, so a byte takes three characters and a word six; ParseParamImage relies on that fixed
 * width to compute positions and reads the words through WordAt. Parsing goes through the text
 * once, header first and then one line at a time, each led by its count, and gives either the
 * whole image or nothing.
 */
#include "cloudsim/ParamImage.h"

#include "cloudsim/FormCodec.h"

namespace cloudsim {

namespace {

void PutByte(std::string& out, uint8_t b) {
  static const char kDigits[] = "0123456789ABCDEF";
  out.push_back(kDigits[b >> 4]);
  out.push_back(kDigits[b & 0x0F]);
  out.push_back(' ');
}

void PutWord(std::string& out, uint16_t w) {
  PutByte(out, static_cast<uint8_t>(w >> 8));
  PutByte(out, static_cast<uint8_t>(w & 0xFF));
}

// A word at `pos`: digits at +0 +1 (high byte) and +3 +4 (low byte); six
// characters must be there (the last separator may be missing at the end).
std::optional<uint16_t> WordAt(std::string_view text, std::size_t pos) {
  // Comparing pos first keeps the unsigned subtraction from wrapping. Five characters are enough,
  // since the separator after the low byte is not read.
  if (pos > text.size() || text.size() - pos < 5) return std::nullopt;
  // The character at pos + 2 is not looked at, which is why any separator passes there.
  const int d[4] = {HexValue(text[pos]), HexValue(text[pos + 1]), HexValue(text[pos + 3]), HexValue(text[pos + 4])};
  for (int v : d)
    if (v < 0) return std::nullopt;
  return static_cast<uint16_t>(d[0] << 12 | d[1] << 8 | d[2] << 4 | d[3]);
}

// Skips one line end ("\n" or "\r\n") at `pos`; false when there is none.
bool SkipLineEnd(std::string_view text, std::size_t& pos) {
  if (pos < text.size() && text[pos] == '\r') ++pos;
  if (pos < text.size() && text[pos] == '\n') {
    ++pos;
    return true;
  }
  return false;
}

}  // namespace

uint16_t ImageSizeWord(std::size_t pairs) {
  // Adding 49 before the division rounds up: 151 pairs give 200 / 50 = 4, and 4 / 3 rounded up is
  // the 2 block lines they fill.
  const std::size_t units = (pairs + 49) / 50;
  return static_cast<uint16_t>(units > 0xFFFF ? 0xFFFF : units);
}

std::string FormatParamImage(const ParamImage& image) {
  std::string out;
  // 61 is ten words of 6 characters and a line end; a pair takes 12, and a block line's count word
  // and line end 7.
  out.reserve(61 + image.pairs.size() * 12 + (image.pairs.size() / kPairsPerBlock + 1) * 7);
  for (uint16_t w : image.header) PutWord(out, w);
  out.push_back('\n');
  for (std::size_t start = 0; start < image.pairs.size(); start += kPairsPerBlock) {
    const std::size_t n = std::min(kPairsPerBlock, image.pairs.size() - start);
    // The count is in data bytes, 4 per pair: a full block of 150 pairs gives 600, written "02 58
    // ".
    PutWord(out, static_cast<uint16_t>(n * 4));
    for (std::size_t i = start; i < start + n; ++i) {
      PutWord(out, image.pairs[i].address);
      PutWord(out, image.pairs[i].value);
    }
    out.push_back('\n');
  }
  return out;
}

std::optional<ParamImage> ParseParamImage(std::string_view text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<ParamImage> {
    if (error) *error = why;
    return std::nullopt;
  };
  ParamImage image;
  for (std::size_t i = 0; i < 10; ++i) {
    // The header's last separator may be replaced by the line end.
    const auto w = WordAt(text, 6 * i);
    if (!w) return fail("header word " + std::to_string(i) + " unreadable");
    image.header[i] = *w;
  }
  std::size_t pos = 60;
  if (pos < text.size() && text[pos] == ' ') ++pos;
  if (!SkipLineEnd(text, pos)) return fail("no line end after the header");
  std::size_t line = 2;
  while (pos < text.size()) {
    if (text.find_first_not_of(" \t\r\n", pos) == std::string_view::npos) break;  // trailing blank lines
    const auto count = WordAt(text, pos);
    if (!count) return fail("line " + std::to_string(line) + ": count word unreadable");
    if (*count % 4 != 0) return fail("line " + std::to_string(line) + ": count not a multiple of 4");
    const std::size_t pairs = *count / 4;
    // 6 characters per word; the line's last separator may be missing.
    const std::size_t need = 6 + pairs * 12;
    // pos is below the size here, so the subtraction cannot wrap. One pair needs 18 characters, or
    // 17 without the last separator.
    if (text.size() - pos < need - 1) return fail("line " + std::to_string(line) + ": shorter than its count");
    std::vector<ParamPair> block;
    block.reserve(pairs);
    for (std::size_t k = 0; k < pairs; ++k) {
      const auto a = WordAt(text, pos + 6 + 12 * k);
      const auto v = WordAt(text, pos + 12 + 12 * k);
      if (!a || !v) return fail("line " + std::to_string(line) + ": pair " + std::to_string(k) + " unreadable");
      block.push_back({*a, *v});
    }
    // Stops just after the last digit, so a trailing blank and the line end can each be taken if
    // present; the last line may simply end with the text.
    pos += need - 1;
    if (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos < text.size() && !SkipLineEnd(text, pos))
      return fail("line " + std::to_string(line) + ": longer than its count");
    image.pairs.insert(image.pairs.end(), block.begin(), block.end());
    ++line;
  }
  return image;
}

}  // namespace cloudsim
