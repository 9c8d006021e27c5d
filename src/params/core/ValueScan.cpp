/*
 * Reads number texts with integer arithmetic throughout. ScanNumber (strict) and LeadingNumber
 * (lenient) split a text into a sign and two digit strings; Scaled, Compare and LeadingInteger
 * then turn those strings into int64_t values. The digit strings may have any length, so whole
 * parts go through the saturating DigitsValue.
 */
#include "params/core/ValueScan.h"

#include <algorithm>

namespace params {

namespace {

constexpr int64_t kMaxMagnitude = int64_t{1} << 53;

bool IsBlank(QChar c) {
  const char16_t u = c.unicode();
  return u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r';
}

// Digits as a magnitude, saturating just above kMaxMagnitude.
int64_t DigitsValue(QStringView digits) {
  int64_t v = 0;
  for (QChar c : digits) {
    v = v * 10 + (c.unicode() - u'0');
    // Stopping here keeps v at 2^53 or less before the next step, so v * 10 + 9 stays near 9.0e16
    // and cannot overflow however long the text is.
    if (v > kMaxMagnitude) return kMaxMagnitude + 1;
  }
  return v;
}

// Indexed by the number of decimals, 0 to 9; Scaled refuses other counts before it indexes.
constexpr int64_t kPow10[] = {1,         10,         100,         1000,         10000,
                              100000,    1000000,    10000000,    100000000,    1000000000};

}  // namespace

int HexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

std::optional<ScannedNumber> ScanNumber(QStringView t, bool allowPoint) {
  qsizetype i = 0;
  const qsizetype n = t.size();
  while (i < n && IsBlank(t[i])) ++i;
  ScannedNumber r;
  if (i < n && (t[i] == u'-' || t[i] == u'+')) {
    r.negative = t[i] == u'-';
    ++i;
  }
  const qsizetype intStart = i;
  while (i < n && IsAsciiDigit(t[i])) ++i;
  r.intDigits = t.mid(intStart, i - intStart).toString();
  if (allowPoint && i < n && t[i] == u'.') {
    r.hasPoint = true;
    const qsizetype fracStart = ++i;
    while (i < n && IsAsciiDigit(t[i])) ++i;
    r.fracDigits = t.mid(fracStart, i - fracStart).toString();
  }
  while (i < n && IsBlank(t[i])) ++i;
  // A leftover character such as the 3 in "12 3" stops i short of n. "5." and ".5" pass with one
  // side empty, "." alone does not.
  if (i != n || (r.intDigits.isEmpty() && r.fracDigits.isEmpty())) return std::nullopt;
  return r;
}

ScannedNumber LeadingNumber(QStringView t) {
  qsizetype i = 0;
  const qsizetype n = t.size();
  while (i < n && IsBlank(t[i])) ++i;
  ScannedNumber r;
  if (i < n && (t[i] == u'-' || t[i] == u'+')) {
    r.negative = t[i] == u'-';
    ++i;
  }
  const qsizetype intStart = i;
  while (i < n && IsAsciiDigit(t[i])) ++i;
  r.intDigits = t.mid(intStart, i - intStart).toString();
  if (i < n && t[i] == u'.') {
    const qsizetype fracStart = i + 1;
    // A second index looks ahead, so a point with no digit on either side is not taken as part of
    // the number.
    qsizetype j = fracStart;
    while (j < n && IsAsciiDigit(t[j])) ++j;
    if (!r.intDigits.isEmpty() || j > fracStart) {
      r.hasPoint = true;
      r.fracDigits = t.mid(fracStart, j - fracStart).toString();
    }
  }
  return r;
}

std::optional<int64_t> Scaled(const ScannedNumber& num, int decimals, Rounding rounding) {
  if (decimals < 0 || decimals > 9) return std::nullopt;
  const int64_t whole = DigitsValue(num.intDigits);
  // Dividing the limit instead of multiplying the value keeps the product below from overflowing;
  // with zero decimals a saturated value fails here as well.
  if (whole > kMaxMagnitude / kPow10[decimals]) return std::nullopt;
  const QStringView frac(num.fracDigits);
  int64_t f = 0;
  for (int k = 0; k < decimals; ++k) f = f * 10 + (k < frac.size() ? frac[k].unicode() - u'0' : 0);
  int64_t mag = whole * kPow10[decimals] + f;
  // The first dropped digit decides: "0.295" with two decimals gives 29 + 1 = 30, or 29 when
  // truncating, and "-0.295" gives -30.
  if (rounding == Rounding::HalfUp && frac.size() > decimals && frac[decimals].unicode() >= u'5') ++mag;
  if (mag > kMaxMagnitude) return std::nullopt;
  return num.negative ? -mag : mag;
}

int Compare(const ScannedNumber& a, const ScannedNumber& b) {
  auto value = [](const ScannedNumber& n) {
    // Nine fraction digits, cut; a saturated magnitude stays comparable.
    const int64_t whole = std::min<int64_t>(DigitsValue(n.intDigits), kMaxMagnitude / kPow10[9]);
    int64_t f = 0;
    for (int k = 0; k < 9; ++k) f = f * 10 + (k < n.fracDigits.size() ? n.fracDigits[k].unicode() - u'0' : 0);
    // The cap on whole, 2^53 / 10^9 = 9007199, keeps this sum within int64_t.
    const int64_t mag = whole * kPow10[9] + f;
    return n.negative ? -mag : mag;
  };
  const int64_t x = value(a), y = value(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

std::optional<int64_t> ScanInteger(QStringView text, int64_t lo, int64_t hi) {
  const auto n = ScanNumber(text, false);
  if (!n) return std::nullopt;
  const auto v = Scaled(*n, 0);
  if (!v || *v < lo || *v > hi) return std::nullopt;
  return v;
}

int64_t LeadingInteger(QStringView text) {
  ScannedNumber n = LeadingNumber(text);
  n.fracDigits.clear();
  // DigitsValue saturates at 2^53 + 1; the minimum brings that back to 2^53.
  const int64_t mag = std::min<int64_t>(DigitsValue(n.intDigits), kMaxMagnitude);
  return n.negative ? -mag : mag;
}

}  // namespace params
