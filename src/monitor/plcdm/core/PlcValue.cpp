/*
 * Converts between the bytes of a PLC reply, the text shown for a point and the text to be written
 * to it. A read goes through PlcReadValueText, which decodes the bytes with DecodePlcReply and
 * formats the result with PlcShownValue. A write goes through PreparePlcWrite, which checks the
 * typed text against the point before it converts it. For models 300 to 303 a floating-point value
 * travels between these steps as the decimal text of its 32-bit pattern, taken as a signed
 * integer. The functions keep no state.
 */
#include "monitor/plcdm/core/PlcValue.h"

#include "core/NumberText.h"
#include "monitor/plcdm/core/PlcText.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

namespace monitor {

namespace {

constexpr double kTwo24 = 16777216.0;
constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo128 = 0x1p128;

// A decimal integer read by the C library's rules (leading white space, an
// optional sign, digits up to the first other character; no digits give 0),
// saturating at the 64-bit limits.
int64_t LeadingInt64(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  uint64_t v = 0;
  // The negative side reaches one further, to 2^63, because the magnitude is collected without its
  // sign.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  bool saturated = false;
  for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    const unsigned d = text[i].unicode() - u'0';
    if (saturated) continue;
    // Tests whether v * 10 + d would pass the limit without computing it, since the product itself
    // could overflow. Once saturated, the remaining digits are only skipped.
    if (v > (limit - d) / 10) {
      saturated = true;
      v = limit;
    } else {
      v = v * 10 + d;
    }
  }
  // 2^63 has no positive int64_t form, so negating it would overflow; the minimum is returned
  // directly.
  if (negative) return v == (uint64_t{1} << 63) ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(v);
  return static_cast<int64_t>(v);
}

QString Printf(const char* format, double v) {
  // Large enough for any finite double with three decimals: sign, 309 digits, point, three places
  // and the terminator take 315 bytes.
  char buf[400];
  std::snprintf(buf, sizeof buf, format, v);
  return QString::fromLatin1(buf);
}

// A value truncated toward zero, written whole.
QString WholeText(double v) {
  // The cast is defined only inside the 64-bit range, so larger values go through the printf path.
  // It also turns -0.75 into "0", where printf would write "-0".
  if (std::fabs(v) < kTwo63) return QString::number(static_cast<int64_t>(v));
  return Printf("%.0f", std::trunc(v));
}

// Any other text, an empty one included, means no decimals.
int DecimalsOf(const QString& d) {
  if (d == u"1") return 1;
  if (d == u"2") return 2;
  if (d == u"3") return 3;
  return 0;
}

bool IsReadOnly(const QString& access) { return access == u"只读" || access == u"Read-only"; }

}  // namespace

// The match is exact and takes the Chinese or the English name, as a list may come from either.
// Unknown names become Other, which DecodePlcReply treats like a signed 16-bit value.
PlcValueType PlcValueTypeOf(const QString& t) {
  if (t == u"BOOL") return PlcValueType::Bool;
  if (t == u"16位无符号整数" || t == u"16-bit unsigned integer") return PlcValueType::U16;
  if (t == u"16位有符号整数" || t == u"16-bit signed integer") return PlcValueType::S16;
  if (t == u"32位无符号整数" || t == u"32-bit unsigned integer") return PlcValueType::U32;
  if (t == u"32位有符号整数" || t == u"32-bit signed integer") return PlcValueType::S32;
  if (t == u"浮点数" || t == u"Floating point number") return PlcValueType::Float;
  return PlcValueType::Other;
}

bool IsPlcMakerModel(uint16_t model) { return model >= 300 && model <= 303; }

double PlcFloatFromPattern(uint32_t pattern) {
  const bool negative = (pattern >> 31) != 0;
  const int e = static_cast<int>((pattern >> 23) & 0xFFu);
  const uint32_t m = pattern & 0x7FFFFFu;
  if (e == 255) {
    if (m != 0) return std::numeric_limits<double>::quiet_NaN();
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  double v = 0;
  // An exponent field of 0 leaves v at 0, so subnormal patterns read as zero.
  if (e != 0) {
    const int x = e - 127;
    // 1.m * 2^x is exact in a double; below 1 only 24 binary places count.
    v = std::ldexp(static_cast<double>(m | 0x800000u), x - 23);
    // Cuts the magnitude down to a multiple of 2^-24; the sign is added later, so the cut is
    // toward zero. For 0x3DCCCCCD, v * 2^24 is 1677721.625, which becomes 1677721 and gives about
    // 0.09999996. Anything below 2^-24 becomes 0.
    if (x < 0) v = std::floor(v * kTwo24) / kTwo24;
  }
  return negative ? -v : v;
}

double PlcFloatFromBytes(uint8_t msb, uint8_t b2, uint8_t b1, uint8_t lsb) {
  return PlcFloatFromPattern(static_cast<uint32_t>(msb) << 24 | static_cast<uint32_t>(b2) << 16 |
                             static_cast<uint32_t>(b1) << 8 | lsb);
}

bool FitsPlcFloat(double value) { return std::isfinite(value) && std::fabs(value) < kTwo128; }

// Builds the 32-bit pattern by cutting surplus binary digits, not by rounding. Zero of either sign
// gives 0, and magnitudes from 2^128 give the infinity pattern.
int32_t PlcFloatToBits(double value) {
  if (std::isnan(value)) return 0x7FC00000;
  if (value == 0) return 0;
  const uint32_t sign = value < 0 ? 0x80000000u : 0u;
  const double a = std::fabs(value);
  if (a >= kTwo128) return static_cast<int32_t>(sign | 0x7F800000u);

  uint32_t exponent = 0;
  uint32_t mantissa = 0;
  // From 2^63 on, a double has no fraction part and may not fit the signed 64-bit range, so frexp
  // supplies the leading digits instead of the integer split below.
  if (a >= kTwo63) {
    // A whole number: its 24 leading binary digits.
    int exp = 0;
    const double fraction = std::frexp(a, &exp);  // a = fraction * 2^exp, fraction in [0.5, 1)
    const auto top = static_cast<uint32_t>(std::ldexp(fraction, 24));
    // frexp puts the leading 1 just after the point, while the format wants it just before, hence
    // exp - 1; 127 is the exponent bias.
    exponent = static_cast<uint32_t>(exp - 1 + 127);
    mantissa = top & 0x7FFFFFu;
  } else {
    const auto whole = static_cast<uint64_t>(a);
    const double f = a - static_cast<double>(whole);
    // Fraction places 1..23 at bits 22..0.
    uint32_t places = 0;
    double r = f;
    for (int place = 1; place <= 23; ++place) {
      r *= 2;
      if (r >= 1) {
        places |= 1u << (23 - place);
        r -= 1;
        // Stopping early loses nothing: at most 22 doublings remain, and they take 1e-7 only to
        // about 0.42, so no later place could be set.
        if (r <= 1e-7) break;
      }
    }
    if (whole >= 1) {
      const int n = 63 - std::countl_zero(whole);  // digits after the leading 1
      if (n >= 23) {
        // The whole part alone fills the 23 mantissa bits, so its lowest digits and the entire
        // fraction are dropped.
        mantissa = static_cast<uint32_t>(whole >> (n - 23)) & 0x7FFFFFu;
      } else {
        const auto below = static_cast<uint32_t>(whole & ((uint64_t{1} << n) - 1));
        // The digits after the leading 1 come first and the fraction fills the rest. For 6.5, n is
        // 2, below is 2 and places is 0x400000, giving mantissa 0x500000, exponent 129 and the
        // pattern 0x40D00000.
        mantissa = (below << (23 - n)) | (places >> n);
      }
      exponent = static_cast<uint32_t>(n + 127);
    } else {
      // No place is set for magnitudes below 2^-23. Returning here also keeps countl_zero from
      // being used on 0.
      if (places == 0) return 0;
      // The 9 is the number of unused bits above place 1, which sits at bit 22. For 0.375, places
      // is 0x300000 and z is 1, so the exponent is 125 and the mantissa 0x400000, together
      // 0x3EC00000.
      const int z = std::countl_zero(places) - 9;  // zero places before the first 1
      exponent = static_cast<uint32_t>(126 - z);
      mantissa = (places << (z + 1)) & 0x7FFFFFu;
    }
  }
  return static_cast<int32_t>(sign | exponent << 23 | mantissa);
}

QString PlcFloatDisplay(const QString& valueText, const QString& decimals) {
  // The mask turns a negative decimal back into its pattern: "-1073741824" becomes 0xC0000000,
  // which is -2.
  const auto pattern = static_cast<uint32_t>(static_cast<uint64_t>(LeadingInt64(valueText)) & 0xFFFFFFFFu);
  const double v = PlcFloatFromPattern(pattern);
  if (std::isnan(v)) return QStringLiteral("NaN");
  if (std::isinf(v)) return v > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
  switch (DecimalsOf(decimals)) {
    case 1: return Printf("%.1f", v);
    case 2: return Printf("%.2f", v);
    case 3: return Printf("%.3f", v);
    // Without decimals the value is truncated, while the cases above round: 2.75 shows as "2" here
    // but as "2.8" with one decimal.
    default: return WholeText(v);
  }
}

QString PlcScaledRegisterText(int32_t value, const QString& decimals) {
  const int d = DecimalsOf(decimals);
  if (d == 0) return QString::number(value);
  const int64_t scale = d == 1 ? 10 : d == 2 ? 100 : 1000;
  // Widened to 64 bits first, because the lowest int32_t has no positive counterpart in 32 bits.
  const int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
  // The sign is written separately, since the whole part may be 0 and would lose it: -5 with two
  // decimals gives "-0.05". The remainder is padded with zeros to the full number of places.
  QString text = value < 0 ? QStringLiteral("-") : QString();
  text += QString::number(magnitude / scale) + u'.' +
          QStringLiteral("%1").arg(magnitude % scale, d, 10, QChar(u'0'));
  return text;
}

std::optional<QString> DecodePlcReply(std::span<const uint8_t> r, const QString& dataType, uint16_t model) {
  const PlcValueType type = PlcValueTypeOf(dataType);
  auto word32 = [&]() -> std::optional<uint32_t> {
    if (r.size() < 7) return std::nullopt;
    // The low word comes first in the reply, each word with its high byte first: bytes 00 00 40 D0
    // from index 3 give 0x40D00000. A reply under seven bytes gives no value.
    return static_cast<uint32_t>(r[5]) << 24 | static_cast<uint32_t>(r[6]) << 16 | static_cast<uint32_t>(r[3]) << 8 |
           r[4];
  };
  switch (type) {
    case PlcValueType::Bool:
      if (r.size() < 4) return std::nullopt;
      return QString::number(r[3] & 1);
    case PlcValueType::U32: {
      const auto w = word32();
      if (!w) return std::nullopt;
      return QString::number(*w);
    }
    case PlcValueType::S32: {
      const auto w = word32();
      if (!w) return std::nullopt;
      return QString::number(static_cast<int32_t>(*w));
    }
    case PlcValueType::U16:
      if (r.size() < 5) return std::nullopt;
      return QString::number(r[3] * 256u + r[4]);
    case PlcValueType::Float:
      // Only these models deliver a floating-point value as a 32-bit pattern. For other models the
      // case leaves the switch and the reply is read as a signed 16-bit value below.
      if (IsPlcMakerModel(model)) {
        const auto w = word32();
        if (!w) return std::nullopt;
        return QString::number(static_cast<int32_t>(*w));
      }
      break;
    default: break;
  }
  if (r.size() < 4) return std::nullopt;
  unsigned v = r[3];
  // With 3 or 4 in the second byte the value is two bytes long; otherwise the single byte at index
  // 3 is the value.
  if (r[1] == 3 || r[1] == 4) {
    if (r.size() < 5) return std::nullopt;
    v = r[3] * 256u + r[4];
  }
  if (v < 0x8000) return QString::number(v);
  // Two's complement written by hand: 0xFFFE is 65534 and gives "-2". A single-byte value cannot
  // get here, as it stays below 0x8000.
  return u'-' + QString::number(65536 - v);
}

QString PlcShownValue(const QString& decoded, const _Struct_PLCARRAY& point, uint16_t model) {
  if (PlcValueTypeOf(point[_Struct_PLCARRAY::kDataType]) != PlcValueType::Float) return decoded;
  const QString& decimals = point[_Struct_PLCARRAY::kDecimals];
  // For this model the number is a register scaled by the point's decimals, not a pattern: "-125"
  // with one decimal shows "-12.5". The clamp keeps the cast within 32 bits.
  if (model == 500) {
    const int64_t v = LeadingInt64(decoded);
    return PlcScaledRegisterText(static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)), decimals);
  }
  return PlcFloatDisplay(decoded, decimals);
}

std::optional<QString> PlcReadValueText(std::span<const uint8_t> reply, const _Struct_PLCARRAY& point,
                                        uint16_t model) {
  const auto decoded = DecodePlcReply(reply, point[_Struct_PLCARRAY::kDataType], model);
  if (!decoded) return std::nullopt;
  return PlcShownValue(*decoded, point, model);
}

// The checks run from the general to the specific and the first that fails decides the result, so
// a read-only point is reported as such even when the typed number is also out of range.
PlcWriteValue PreparePlcWrite(const _Struct_PLCARRAY& point, const QString& typed, uint16_t model) {
  PlcWriteValue out;
  if (typed.isEmpty()) {
    out.check = PlcWriteCheck::EmptyValue;
    return out;
  }
  const QString& area = point[_Struct_PLCARRAY::kArea];
  if (IsPlcMakerModel(model) && (area == u"I" || area == u"AI")) {
    out.check = PlcWriteCheck::InputArea;
    return out;
  }
  if (IsReadOnly(point[_Struct_PLCARRAY::kAccess])) {
    out.check = PlcWriteCheck::ReadOnly;
    return out;
  }
  const QString text = NormalizeSignedText(typed);
  const PlcValueType type = PlcValueTypeOf(point[_Struct_PLCARRAY::kDataType]);
  const bool fractional = type == PlcValueType::Float;
  std::optional<double> value;
  if (fractional) {
    value = ParseNumberText(text);
  } else if (const auto whole = ParseIntegerText(text)) {
    // A text that does not parse as a whole number leaves `value` empty, which ends as OutOfRange
    // below, as does a minimum or maximum that cannot be parsed.
    value = static_cast<double>(*whole);
  }
  const auto minimum = ParseNumberText(point[_Struct_PLCARRAY::kMinimum]);
  const auto maximum = ParseNumberText(point[_Struct_PLCARRAY::kMaximum]);
  // Whole-number texts compare exactly as integers; others as doubles.
  bool inRange = value && minimum && maximum && *value >= *minimum && *value <= *maximum;
  if (inRange && !fractional) {
    const auto v = ParseIntegerText(text);
    const auto lo = ParseIntegerText(point[_Struct_PLCARRAY::kMinimum]);
    const auto hi = ParseIntegerText(point[_Struct_PLCARRAY::kMaximum]);
    // If a limit is not a whole-number text, the comparison as doubles above stands.
    if (v && lo && hi) inRange = *v >= *lo && *v <= *hi;
  }
  // Must come before the conversion below, where a value of 2^128 or more would turn into the
  // infinity pattern.
  if (inRange && fractional && !FitsPlcFloat(*value)) inRange = false;
  if (!inRange) {
    out.check = PlcWriteCheck::OutOfRange;
    return out;
  }
  out.text = text;
  // The counterpart of PlcFloatDisplay: "6.5" becomes 0x40D00000 and is passed on as "1087373312".
  // Otherwise the normalized text is passed on.
  if (fractional && IsPlcMakerModel(model)) out.text = QString::number(PlcFloatToBits(*value));
  return out;
}

msg::Bilingual PlcWriteMessage(PlcWriteCheck check, const QString& name) {
  switch (check) {
    case PlcWriteCheck::EmptyValue:
      return PlcText(QStringLiteral("请输入数值！"), QStringLiteral("Please input numeric value!"));
    case PlcWriteCheck::InputArea:
      return PlcText(QStringLiteral(" I/AI区不支持写操作！"),
                     QStringLiteral(" Write operation is not supported in I/AI area!"));
    case PlcWriteCheck::OutOfRange:
      return PlcText(name + QStringLiteral(" 设置超限,请重新输入！"), name + QStringLiteral(" set overrun,Please re-enter!"));
    // ReadOnly gets no text here, so its message is empty like that of a check that passed.
    default: return {};
  }
}

}  // namespace monitor
