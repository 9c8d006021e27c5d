/*
 * Decides for one UTF-16 unit at a time whether an edit takes it: Backspace first, then control
 * characters, then the filter's set.
 */
#include "controls/input/InputFilter.h"

namespace kit {

namespace {

constexpr char16_t kBackspace = 8;

bool Digit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool Capital(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool Letter(char16_t c) { return Capital(c) || (c >= u'a' && c <= u'z'); }

}  // namespace

bool InputFilter::Accepts(char16_t c) const {
  // Any returns here, so its shortcuts flag has no effect.
  if (c == kBackspace || chars == Chars::Any) return true;
  // The flag alone settles control characters and 0x7F: Ctrl+C, arriving as 3, never reaches the
  // Ascii test below.
  if (c < 0x20 || c == 0x7F) return shortcuts;
  switch (chars) {
    case Chars::Any: return true;
    case Chars::Ascii: return c <= 0x7F;
    case Chars::Digits: return Digit(c);
    case Chars::DigitsDot: return Digit(c) || c == u'.';
    case Chars::DigitsMinus: return Digit(c) || c == u'-';
    case Chars::SignedDecimal: return Digit(c) || c == u'.' || c == u'-';
    case Chars::Alnum: return Digit(c) || Letter(c);
    case Chars::DigitsCapitals: return Digit(c) || Capital(c);
    case Chars::Identifier: return Digit(c) || Letter(c) || c == u'-' || c == u'_' || c >= 0x80;
    case Chars::HexDigits: return Digit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    case Chars::DigitList: return Digit(c) || c == u',';
  }
  return false;
}

}  // namespace kit
