/*
 * Moves a setting value between its project field, its register bits and its edit text, with a
 * double as the form in the middle where the conversions meet. On the way out HoldValue pairs a
 * value with its spec, and WordAt merges the values at one address from the bits EncodeValue
 * gives. On the way in RawOf cuts the bits out of the words read and DecodeValue scales them back.
 * Digits of a shared word go through DigitOfWord and WithDigit instead, so that neighbouring
 * digits survive. The field functions work on the project's fields or, for text-only values, on
 * g_SavedPageTexts.
 */
#include "pages/engine/model/ValueCodec.h"

#include "comm/core/CodeRegisters.h"
#include "comm/core/ModbusFrame.h"
#include "core/NumberText.h"
#include "project/ProjectStore.h"

#include <algorithm>
#include <cmath>

namespace pages {

namespace {

double Pow10(int n) { return std::pow(10.0, n); }

// Types other than Byte and Word count as 32 bits; ReadField and WriteField deal with Double
// before they ask.
int FieldBits(project::FieldType t) {
  switch (t) {
    case project::FieldType::Byte: return 8;
    case project::FieldType::Word: return 16;
    default: return 32;
  }
}

// Cuts raw to its width, flips the sign bit and subtracts its weight. With 16 bits 0xFFFE becomes
// 0x7FFE, and 0x7FFE - 0x8000 is -2.
int64_t SignExtend(uint64_t raw, int bits) {
  if (bits >= 64) return static_cast<int64_t>(raw);
  const uint64_t sign = uint64_t{1} << (bits - 1);
  raw &= (sign << 1) - 1;
  return static_cast<int64_t>(raw ^ sign) - static_cast<int64_t>(sign);
}

// A shift by 64 is undefined on a 64-bit type, so the full width is a case of its own.
uint64_t Mask(int bits) { return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1; }

// Half away from zero on the first fraction digit, as the word conversion
// rounds; the value is range-checked before it is narrowed.
double RoundWhole(double v) { return v >= 0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5); }

}  // namespace

// The inverter table is asked first, so it wins for a code that both tables know. 0 stands for no
// address.
uint16_t CodeAddress(const char* code) {
  if (code == nullptr) return 0;
  const std::string_view c(code);
  if (const std::optional<uint16_t> a = comm::InverterCodeRegister(c)) return *a;
  return comm::ServoCodeRegister(c).value_or(0);
}

// A declared address of 0 counts as not declared and sends the lookup to the code.
uint16_t AddressOf(const ValueSpec& v) { return v.reg.address != 0 ? v.reg.address : CodeAddress(v.code); }

int RegisterDecimalsOf(const ValueSpec& v, const PageEnv& env) {
  if (v.reg.decimalsRule != nullptr) return v.reg.decimalsRule(env);
  return v.reg.decimals < 0 ? v.decimals : v.reg.decimals;
}

// Both words of a 32-bit value must lie in the range: one at address 10 is not covered by a read
// of 1 word from 10, since its last word is 11.
bool Covers(const ValueSpec& v, uint16_t address, int count) {
  const uint16_t a = AddressOf(v);
  const int last = v.reg.width == 32 ? a + 1 : a;
  return a >= address && last < address + count;
}

bool IsDigit(const ValueSpec& v) { return v.digit.index >= 0; }

bool DecimalDigits(const ValueSpec& v, uint16_t model) { return IsDigit(v) && v.digit.decimalFor.Has(model); }

namespace {
// Integer counterpart of Pow10, so that digit arithmetic stays exact.
uint64_t DecimalPlace(int k) {
  uint64_t place = 1;
  for (int i = 0; i < k; ++i) place *= 10;
  return place;
}
}  // namespace

uint64_t DigitOfWord(uint64_t word, int k, bool decimal) {
  if (!decimal) return word >> (4 * k) & 0xF;
  return word / DecimalPlace(k) % 10;
}

// Hexadecimal digits are masked out and replaced; decimal ones are subtracted at their place and
// added anew. Decimal 1234 with k = 1 and digit 7 gives 1234 - 30 + 70 = 1274.
uint64_t WithDigit(uint64_t word, int k, uint64_t digit, bool decimal) {
  if (!decimal) return (word & ~(uint64_t{0xF} << (4 * k))) | (digit & 0xF) << (4 * k);
  const uint64_t place = DecimalPlace(k);
  return word - DigitOfWord(word, k, true) * place + digit % 10 * place;
}

namespace {

QString& SavedTextOf(const ValueSpec& v) { return g_SavedPageTexts[static_cast<std::size_t>(v.bind.savedText)]; }

// Also checks the index, which SavedTextOf uses unchecked; call this before it.
bool TextOnly(const ValueSpec& v) {
  return v.bind.textOnly && v.bind.savedText >= 0 && static_cast<std::size_t>(v.bind.savedText) < g_SavedPageTexts.size();
}

bool DigitInWord(const ValueSpec& v) { return IsDigit(v) && v.digit.inWord; }

}  // namespace

uint64_t ReadFieldWord(const ValueSpec& v) { return project::GetInteger(v.bind.field); }

void WriteFieldWord(const ValueSpec& v, uint64_t word) {
  const project::FieldDef& d = project::Def(v.bind.field);
  project::SetInteger(v.bind.field, static_cast<uint32_t>(word & Mask(FieldBits(d.type))));
}

// The cases run from special to general: saved text, digit, double, list, scaled integer. A saved
// text that does not parse reads as 0. A signed Word field holding 0xFF9C with one decimal reads
// as -100 / 10 = -10.0.
double ReadField(const ValueSpec& v, uint16_t model) {
  if (TextOnly(v)) return ParseValueText(v, SavedTextOf(v)).value_or(0);
  if (DigitInWord(v)) return static_cast<double>(DigitOfWord(ReadFieldWord(v), v.digit.index, DecimalDigits(v, model)));
  const project::FieldDef& d = project::Def(v.bind.field);
  if (d.type == project::FieldType::Double) return project::GetDouble(v.bind.field);
  const uint32_t raw = project::GetInteger(v.bind.field);
  // A list's stored value is neither signed nor scaled, so it leaves before both steps.
  if (v.kind == Kind::List) return raw;
  const double n = v.reg.isSigned ? static_cast<double>(SignExtend(raw, FieldBits(d.type))) : raw;
  return v.decimals == 0 ? n : n / Pow10(v.decimals);
}

void WriteField(const ValueSpec& v, double value, uint16_t model) {
  if (TextOnly(v)) {
    SavedTextOf(v) = FormatValue(v, value);
    return;
  }
  if (DigitInWord(v)) {
    // Negative input becomes digit 0 here, because the cast to unsigned would turn it into a huge
    // number.
    const auto digit = static_cast<uint64_t>(std::max<int64_t>(0, std::llround(value)));
    WriteFieldWord(v, WithDigit(ReadFieldWord(v), v.digit.index, digit, DecimalDigits(v, model)));
    return;
  }
  const project::FieldDef& d = project::Def(v.bind.field);
  if (d.type == project::FieldType::Double) {
    project::SetDouble(v.bind.field, value);
    return;
  }
  // Scaling can land just beside the whole number, so it is rounded, not truncated. The mask then
  // keeps the two's complement bits of the field's width: -10.0 with one decimal goes into a Word
  // as 0xFF9C.
  const int64_t n = v.kind == Kind::List ? static_cast<int64_t>(value) : std::llround(value * Pow10(v.decimals));
  project::SetInteger(v.bind.field, static_cast<uint32_t>(static_cast<uint64_t>(n) & Mask(FieldBits(d.type))));
}

HeldValue HoldValue(const ValueSpec& v, double value) {
  // Copies the field word now, so that WordAt takes the unheld digits from here and not from the
  // project.
  return HeldValue{&v, value, DigitInWord(v) ? ReadFieldWord(v) : 0};
}

uint64_t EncodeValue(const ValueSpec& v, double value, const PageEnv& env) {
  int64_t n = 0;
  if (v.kind == Kind::List) {
    const auto& e = v.list.entries;
    n = static_cast<int64_t>(value);
    // An index outside the entries is passed on as the number itself.
    if (v.list.storesIndex && n >= 0 && static_cast<std::size_t>(n) < e.size()) n = e[static_cast<std::size_t>(n)].value;
  } else {
    n = std::llround(value * Pow10(RegisterDecimalsOf(v, env)));
  }
  // The offset is added before the mask, so the sum wraps at the register width; DecodeValue
  // subtracts it under the same mask.
  return (static_cast<uint64_t>(n) + v.reg.offset) & Mask(v.reg.width);
}

uint64_t RawOf(const ValueSpec& v, std::span<const uint16_t> words, uint16_t start) {
  // The value must lie within the words (see Covers): an address below start would wrap to a huge
  // index.
  const std::size_t k = AddressOf(v) - start;
  if (IsDigit(v)) return words[k];
  // The low word comes first: words 0x5678, 0x1234 give 0x12345678.
  if (v.reg.width == 32) return words[k] | uint64_t{words[k + 1]} << 16;
  return uint64_t{words[k]} >> v.reg.shift & Mask(v.reg.width);
}

double DecodeValue(const ValueSpec& v, uint64_t raw, const PageEnv& env) {
  if (IsDigit(v)) raw = DigitOfWord(raw, v.digit.index, DecimalDigits(v, env.model));
  if (v.reg.offset != 0) raw = (raw - v.reg.offset) & Mask(v.reg.width);
  const double n = v.reg.isSigned ? static_cast<double>(SignExtend(raw, v.reg.width)) : static_cast<double>(raw);
  if (v.kind != Kind::List) return n / Pow10(RegisterDecimalsOf(v, env));
  double stored = n;
  // Turns the entry value back into its index. With no match the number itself stays, and among
  // entries of equal value the last index wins.
  if (v.list.storesIndex) {
    const auto& e = v.list.entries;
    for (std::size_t j = 0; j < e.size(); ++j) {
      if (e[j].value == raw) stored = static_cast<double>(j);
    }
  }
  return stored;
}

uint16_t WordAt(uint16_t address, std::span<const HeldValue> values, const PageEnv& env) {
  uint64_t w = 0;
  // A word field behind digits: its digits that no value of the page holds
  // are written as the field holds them.
  for (const HeldValue& held : values) {
    if (DigitInWord(*held.spec) && AddressOf(*held.spec) == address) w = held.word;
  }
  // Runs after the field word is in place, since digits replace their part of w while other values
  // are merged in with OR. Values that share a word must therefore not overlap: width 8, shift 8
  // and encoded value 3 add 0x0300.
  for (const HeldValue& held : values) {
    const ValueSpec& v = *held.spec;
    const uint16_t a = AddressOf(v);
    if (IsDigit(v)) {
      if (a == address) {
        const auto digit = static_cast<uint64_t>(std::max<int64_t>(0, std::llround(held.value)));
        w = WithDigit(w, v.digit.index, digit, DecimalDigits(v, env.model));
      }
    } else if (v.reg.width == 32) {
      if (a == address) w |= EncodeValue(v, held.value, env) & 0xFFFF;
      if (a + 1 == address) w |= EncodeValue(v, held.value, env) >> 16 & 0xFFFF;
    } else if (a == address) {
      w |= EncodeValue(v, held.value, env) << v.reg.shift;
    }
  }
  return static_cast<uint16_t>(w);
}

QString FormatValue(const ValueSpec& v, double value) {
  // Fifteen significant digits drop the binary noise of a double: 0.1 + 0.2 shows as 0.3.
  if (v.format == Format::Shortest) return QString::number(value, 'g', 15);
  if (v.decimals == 0) return QString::number(std::llround(value));
  return QString::number(value, 'f', v.decimals);
}

QString NormalizeValueText(const ValueSpec& v, const QString& text) {
  switch (v.normalize) {
    case Normalize::None: return text;
    case Normalize::StripZeros: return StripLeadingZeros(text.trimmed());
    case Normalize::Signed: return NormalizeSignedText(text.trimmed());
    case Normalize::LoneMinus: return text.trimmed() == QStringLiteral("-") ? QStringLiteral("0") : text;
  }
  return text;
}

// The bounds go through FormatValue, so they carry the value's decimals: a low of 0 with one
// decimal reads "0.0".
QString FillBounds(const ValueSpec& v, QString text, double low, double high) {
  if (!text.contains(QLatin1Char('{'))) return text;
  text.replace(QStringLiteral("{code}"), QString::fromUtf8(v.code));
  text.replace(QStringLiteral("{low}"), FormatValue(v, low));
  text.replace(QStringLiteral("{high}"), FormatValue(v, high));
  return text;
}

std::optional<double> ParseValueText(const ValueSpec& v, const QString& text) {
  const QString t = NormalizeValueText(v, text).trimmed();
  switch (v.parse) {
    case Parse::Round: {
      const std::optional<double> n = ParseNumberText(t);
      if (!n) return std::nullopt;
      // A negative roundTo means rounding to the value's own decimals.
      const int d = v.roundTo >= 0 ? v.roundTo : v.decimals;
      const double r = d == 0 ? RoundWhole(*n) : RoundDecimalText(t, static_cast<uint8_t>(d));
      if (d > v.decimals) {
        // Only values the value's own decimals can hold are taken.
        const double scaled = r * Pow10(v.decimals);
        // With one decimal and roundTo 2, "1.25" scales to 12.5 and is refused, while "1.20"
        // scales to 12 and passes. The tolerance absorbs the binary error of the scaling.
        if (std::fabs(scaled - std::round(scaled)) > 1e-6) return std::nullopt;
      }
      return r;
    }
    case Parse::Exact: return ParseNumberText(t);
    case Parse::Integer: {
      const std::optional<int64_t> n = ParseIntegerText(t);
      if (!n) return std::nullopt;
      return static_cast<double>(*n);
    }
  }
  return std::nullopt;
}

}  // namespace pages
