/*
 * Decodes query and form text into fields and converts hex and decimal numbers without throwing on
 * bad input. ParseForm cuts the text at "&" and "=", runs PercentDecode on each half and then
 * IsValidUtf8 on the decoded bytes. Decoders build their result in a local and move it out at the
 * end, which is what leaves the output unchanged on failure.
 */
#include "cloudsim/FormCodec.h"

namespace cloudsim {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The pointer aims into items_, so a later Add may invalidate it.
const std::string* FormFields::Find(std::string_view key) const {
  for (const auto& [k, v] : items_)
    if (k == key) return &v;
  return nullptr;
}

bool PercentDecode(std::string_view in, std::string& out) {
  std::string result;
  result.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '%') {
      // An escape needs three characters from here: "%4" at the end of the text fails, "%4F"
      // passes.
      if (in.size() - i < 3) return false;
      const int h = HexValue(in[i + 1]);
      const int l = HexValue(in[i + 2]);
      if (h < 0 || l < 0) return false;
      // Decoded bytes are not looked at again, so "%2B" gives a real plus sign and not a blank.
      result.push_back(static_cast<char>(h << 4 | l));
      i += 2;
    } else if (c == '+') {
      result.push_back(' ');
    } else {
      result.push_back(c);
    }
  }
  out = std::move(result);
  return true;
}

bool ParseForm(std::string_view text, FormFields& out, std::string* error) {
  FormFields fields;
  std::size_t start = 0;
  // With <=, start may equal the size, where substr still gives a valid empty segment; after the
  // last segment start is size + 1 and the loop ends.
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view segment = text.substr(start, end - start);
    start = end + 1;
    if (segment.empty()) continue;
    // Splitting comes before decoding, so "%26" and "%3D" stay data inside a name or value.
    // Without "=", eq is npos and the whole segment is the key.
    const std::size_t eq = segment.find('=');
    const std::string_view rawKey = segment.substr(0, eq);
    const std::string_view rawValue = eq == std::string_view::npos ? std::string_view() : segment.substr(eq + 1);
    std::string key, value;
    if (!PercentDecode(rawKey, key) || !PercentDecode(rawValue, value)) {
      if (error) *error = "bad escape in \"" + std::string(rawKey) + "\"";
      return false;
    }
    if (!IsValidUtf8(key) || !IsValidUtf8(value)) {
      if (error) *error = "field \"" + key + "\" is not UTF-8";
      return false;
    }
    fields.Add(std::move(key), std::move(value));
  }
  out = std::move(fields);
  return true;
}

bool IsValidUtf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    std::size_t extra;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      // C0 and C1 could only begin overlong two-byte forms and F5 upwards lies past U+10FFFF, so
      // the lead-byte ranges leave them out.
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The sequence needs extra + 1 bytes; this keeps the loop below from reading past the end.
    if (n - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E4 BD A0 goes 0x4, 0x13D, 0x4F60.
      cp = cp << 6 | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  // Counts the bytes that are not continuation bytes (10xxxxxx), one per code point: C3 A9 counts
  // once.
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

std::string HexUpper(const uint8_t* data, std::size_t len) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(2 * len);
  for (std::size_t i = 0; i < len; ++i) {
    out.push_back(kDigits[data[i] >> 4]);
    out.push_back(kDigits[data[i] & 0x0F]);
  }
  return out;
}

std::optional<uint32_t> ParseHex(std::string_view text, std::size_t maxDigits) {
  // Eight digits fill 32 bits; a maxDigits above 8 refuses every text, so the shift below cannot
  // lose digits.
  if (text.empty() || text.size() > maxDigits || maxDigits > 8) return std::nullopt;
  uint32_t v = 0;
  for (const char c : text) {
    const int d = HexValue(c);
    if (d < 0) return std::nullopt;
    v = v << 4 | static_cast<uint32_t>(d);
  }
  return v;
}

std::optional<uint32_t> ParseDecimal(std::string_view text, uint32_t max) {
  // Nine digits reach 999999999, which fits 32 bits, so max can be checked after the loop. Leading
  // zeros count towards the nine.
  if (text.empty() || text.size() > 9) return std::nullopt;
  uint32_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  if (v > max) return std::nullopt;
  return v;
}

}  // namespace cloudsim
