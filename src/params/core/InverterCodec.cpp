/*
 * Converts between register words and their texts with integer arithmetic, so no floating-point
 * rounding gets into a value. For showing, ShowValue asks DecimalsFor, which lets the pressure,
 * F105 and motor rules override the record's decimals in turn, and the word is then printed by
 * FormatWord and FormatScaled. For reading, ParseText scans the text, scales it and narrows it to
 * 16 bits. The functions keep no state: unit, model and power come in through the context, and the
 * caller has to keep the decimals a text was made with to read it back.
 */
#include "params/core/InverterCodec.h"

#include "params/core/ValueScan.h"

#include <algorithm>
#include <array>

namespace params::inverter {

namespace {

// Includes all codes of kPressureLimitCodes. A code found only in this list follows the unit with
// its value but not with its limits.
constexpr std::array<const char16_t*, 16> kPressureCodes = {
    u"FA03", u"FA04", u"FA05", u"FA29", u"FA45", u"FA49", u"FA50", u"FA51",
    u"FA52", u"FA55", u"FA58", u"FA68", u"FA69", u"FA80", u"H005", u"H009"};
constexpr std::array<const char16_t*, 8> kPressureLimitCodes = {u"FA29", u"FA45", u"FA49", u"FA50",
                                                                u"FA58", u"FA68", u"FA69", u"FA80"};

template <size_t N>
bool Contains(const std::array<const char16_t*, N>& list, const QString& code) {
  for (const char16_t* c : list)
    if (code == QStringView(c)) return true;
  return false;
}

// A signed scaled integer printed with `decimals` digits after the point
// (at most 18 are taken), written from the last digit into one buffer.
QString FormatScaled(int64_t v, int decimals) {
  const bool negative = v < 0;
  // Negating in unsigned arithmetic keeps the smallest int64_t well defined, where a signed
  // negation would overflow.
  uint64_t mag = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  const int fraction = std::clamp(decimals, 0, 18);
  char16_t buf[48];  // sign, 20 digits, point, 18 decimals
  int at = 48;
  // Writes exactly `fraction` digits even after mag has run down to 0, which supplies the leading
  // zeros: 5 with two decimals gives "05" here and "0.05" in the end.
  for (int i = 0; i < fraction; ++i) {
    buf[--at] = static_cast<char16_t>(u'0' + mag % 10);
    mag /= 10;
  }
  if (fraction > 0) buf[--at] = u'.';
  // The body runs at least once, so a value below one still gets a 0 before the point.
  do {
    buf[--at] = static_cast<char16_t>(u'0' + mag % 10);
    mag /= 10;
  } while (mag != 0);
  if (negative) buf[--at] = u'-';
  return QString(reinterpret_cast<const QChar*>(buf + at), 48 - at);
}

}  // namespace

bool IsNoValueText(const QString& text) { return text == u"-" || text == u"—"; }

int RecordDecimals(const QString& d) {
  if (d.size() == 1 && d[0] >= u'0' && d[0] <= u'3') return d[0].unicode() - u'0';
  return 0;
}

QString FormatWord(uint16_t word, int decimals) {
  if (decimals < 1 || decimals > 3) return QString::number(word);
  return FormatScaled(word, decimals);
}

ParsedWord ParseText(const QString& text, int decimals, bool truncate) {
  // Has to come before the scan, or a lone "-" would be reported as a bad number instead of a
  // missing value.
  if (IsNoValueText(text)) return {ParseStatus::NoValue, 0};
  if (decimals < 0 || decimals > 3) decimals = 0;
  const auto n = ScanNumber(text, true);
  if (!n) return {ParseStatus::NotANumber, 0};
  const auto v = Scaled(*n, decimals, truncate ? Rounding::Truncate : Rounding::HalfUp);
  // A failed scaling counts as out of range as well, because the text itself was a valid number.
  if (!v || *v < -32768 || *v > 65535) return {ParseStatus::OutOfRange, 0};
  // The range spans signed and unsigned words, so two texts can give one word: -100 and 65436 both
  // become 0xFF9C.
  return {ParseStatus::Ok, static_cast<uint16_t>(static_cast<uint32_t>(*v) & 0xFFFFu)};
}

bool IsPressureCode(const QString& code) { return Contains(kPressureCodes, code); }
bool IsPressureLimitCode(const QString& code) { return Contains(kPressureLimitCodes, code); }

std::optional<int> PressureUnitDecimals(int unit) {
  // Indexed by unit, in the same order as the cases of PressureUnitText.
  static constexpr int decimals[] = {1, 2, 1, 0};
  if (unit < 0 || unit > 3) return std::nullopt;
  return decimals[unit];
}

QString PressureUnitText(int unit) {
  switch (unit) {
    case 0: return QStringLiteral("%");
    case 1: return QStringLiteral("Mpa");
    case 2: return QStringLiteral("bar");
    case 3: return QStringLiteral("psi");
    default: return {};
  }
}

std::optional<int> PressureUnitOfText(const QString& t) {
  const auto v = ScanInteger(t, 0, 3);
  if (!v) return std::nullopt;
  return static_cast<int>(*v);
}

std::optional<int> PressureUnitOfWord(uint16_t w) {
  if (w > 3) return std::nullopt;
  return static_cast<int>(w);
}

// Models 101 and 102 have fixed classes; for the others the rated power decides. F806 on model 103
// gives 0.001 and three decimals at 15.0 kW, but 0.1 and one decimal at 18.5 kW. A code outside
// the table gives nullopt, which leaves the decimals found so far in DecimalsFor.
std::optional<MotorTriple> MotorTripleFor(const QString& code, uint16_t model, double power) {
  // Index of the triple for (small drive, large drive, model 101, model 102).
  struct Row {
    const char16_t* codes[4];
    int small, large, m101, m102;
  };
  static constexpr Row rows[] = {
      {{u"F806", u"F807", u"FE06", u"FE07"}, 3, 1, 3, 1},
      {{u"F808", u"FE08", nullptr, nullptr}, 2, 3, 2, 3},
      {{u"F809", u"FE09", nullptr, nullptr}, 1, 2, 1, 2},
  };
  for (const Row& r : rows) {
    bool match = false;
    for (const char16_t* c : r.codes)
      if (c && code == QStringView(c)) match = true;
    if (!match) continue;
    int t;
    if (model == 101) {
      t = r.m101;
    } else if (model == 102) {
      t = r.m102;
    } else {
      const double threshold = model == 105 ? 18.5 : 15.0;
      // A power equal to the threshold still counts as a small drive.
      t = power > threshold ? r.large : r.small;
    }
    switch (t) {
      case 1: return MotorTriple{QStringLiteral("0.1"), QStringLiteral("6553"), 1};
      case 2: return MotorTriple{QStringLiteral("0.01"), QStringLiteral("655.3"), 2};
      default: return MotorTriple{QStringLiteral("0.001"), QStringLiteral("65.53"), 3};
    }
  }
  return std::nullopt;
}

int DecimalsFor(const QString& code, const QString& recordDecimals, uint16_t word, const DecimalsContext& ctx) {
  int d = RecordDecimals(recordDecimals);
  // With no unit, or one outside 0..3, the record's decimals stay in force.
  if (ctx.modelCode == 104 && IsPressureCode(code) && ctx.pressureUnit) {
    if (const auto pd = PressureUnitDecimals(*ctx.pressureUnit)) d = *pd;
  }
  // 999 is shown as "9.99" and 1000 as "1.000", so the same text digits can't be read back without
  // the decimals kept in ValueText.
  if (code == u"F105") d = word <= 999 ? 2 : 3;
  if (const auto t = MotorTripleFor(code, ctx.modelCode, ctx.ratedPower)) d = t->decimals;
  return d;
}

ValueText ShowValue(std::optional<uint16_t> word, const QString& code, const QString& recordDecimals,
                    const DecimalsContext& ctx) {
  if (!word) return {QString::fromUtf16(kNoValueText), RecordDecimals(recordDecimals), false};
  const int d = DecimalsFor(code, recordDecimals, *word, ctx);
  return {FormatWord(*word, d), d, true};
}

// With unit 2 the limit "2.55" scales to 26 and prints as "2.6".
QString PressureLimitText(const QString& limitText, int unit) {
  const auto d = PressureUnitDecimals(unit);
  if (!d) return {};
  const auto v = Scaled(LeadingNumber(limitText), *d);
  if (!v) return {};
  return FormatScaled(*v, *d);
}

}  // namespace params::inverter
