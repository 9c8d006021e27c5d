#pragma once
// Exact reading of number texts for the value codecs: a strict scanner for
// texts that must be a number and nothing else, a lenient one for limit
// texts of the parameter tables, and scaling by a power of ten with half-up
// rounding. No floating point is involved, so 0.29 with two decimals is 29.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace params {

struct ScannedNumber {
  bool negative = false;
  QString intDigits;   // digits before the point (may be empty: ".5")
  QString fracDigits;  // digits after the point
  bool hasPoint = false;
};

// The whole text as one number: optional blanks, an optional sign, digits
// with at most one point (only when allowPoint), optional blanks; at least
// one digit. Anything else gives nullopt.
std::optional<ScannedNumber> ScanNumber(QStringView text, bool allowPoint);

// The leading number of a text the way the C library reads it (blanks,
// sign, digits, point, digits; stops at the first other character). No
// digits give zero. For limit texts of the tables.
ScannedNumber LeadingNumber(QStringView text);

enum class Rounding { HalfUp, Truncate };

// The number times 10^decimals as an integer; fraction digits beyond
// `decimals` are rounded half up on the magnitude or cut. nullopt when the
// magnitude exceeds 2^53 (far beyond every register value).
std::optional<int64_t> Scaled(const ScannedNumber& n, int decimals, Rounding r = Rounding::HalfUp);

// Orders two numbers exactly: -1, 0 or 1. Digits beyond the ninth fraction
// digit are ignored; magnitudes beyond 2^53 saturate.
int Compare(const ScannedNumber& a, const ScannedNumber& b);

// An integer text (no point) as a whole, range-checked: nullopt for a text
// that is not an integer or whose value is outside [lo, hi].
std::optional<int64_t> ScanInteger(QStringView text, int64_t lo, int64_t hi);

// The leading integer of a text, C library style (no digits give 0),
// saturating at +-2^53.
int64_t LeadingInteger(QStringView text);

inline bool IsAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }
int HexValue(QChar c);  // 0..15, -1 for a character that is no hex digit

}  // namespace params
