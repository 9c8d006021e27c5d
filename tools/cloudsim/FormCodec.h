#pragma once
// Query and form text of the cloud requests: percent-decoding into fields,
// and the small number and hex conversions the endpoints share.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cloudsim {

// Fields of one query string or form body, in request order.
class FormFields {
 public:
  // The value of the first field named `key`; nullptr when there is none.
  const std::string* Find(std::string_view key) const;
  void Add(std::string key, std::string value) { items_.emplace_back(std::move(key), std::move(value)); }
  const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

// The value of a hex digit (either case); -1 for any other character.
int HexValue(char c);

// Decodes "%XX" escapes (either case) and "+" as a blank. False on a "%" not
// followed by two hex digits; `out` is then left unchanged.
bool PercentDecode(std::string_view in, std::string& out);

// Parses "k=v&k2=v2" (application/x-www-form-urlencoded). Empty segments are
// skipped; a segment without "=" is a field with an empty value. Fails (and
// leaves `out` unchanged) on a bad escape or a name or value that is not
// UTF-8; `error` then says which.
bool ParseForm(std::string_view text, FormFields& out, std::string* error);

bool IsValidUtf8(std::string_view text);
// Number of code points of a valid UTF-8 text.
std::size_t Utf8Length(std::string_view text);

// Upper-case hex digits of the bytes, no separators.
std::string HexUpper(const uint8_t* data, std::size_t len);
inline std::string HexUpper(const std::vector<uint8_t>& bytes) { return HexUpper(bytes.data(), bytes.size()); }

// 1 to `maxDigits` hex digits (either case), nothing else.
std::optional<uint32_t> ParseHex(std::string_view text, std::size_t maxDigits);
// 1 to 9 decimal digits, nothing else, at most `max`.
std::optional<uint32_t> ParseDecimal(std::string_view text, uint32_t max);

}  // namespace cloudsim
