/*
 * Turns a servo slot's 32-bit value into its list text and reads an edited text back. TypeOf
 * settles the kind from the parameter record, and Format and Parse both switch on that kind, so a
 * change to how one kind is written needs the matching change in its reader. Show runs the two in
 * turn to learn whether the text alone still names the value, and ValueOfRow relies on the value
 * Show kept while the text is untouched. Nothing here holds state between calls.
 */
#include "params/core/ServoCodec.h"

#include "comm/core/CommTexts.h"
#include "nobra/Records.h"
#include "params/core/ValueScan.h"

namespace params::servo {

bool IsTwoParamMinimum(const QString& m) { return m == u"两参数" || m == u"Two-parameter"; }
bool IsFourParamMinimum(const QString& m) { return m == u"四参数" || m == u"Four-parameter"; }
bool IsNoValueText(const QString& t) { return t == u"—" || t == u"-"; }

// The first match wins, so size and signed flag count only when neither the minimum text nor the
// code has settled the kind. A size of 4 also wins over the signed flag.
Type TypeOf(const QString& code, const QString& minimumText, int size, int signedFlag, uint16_t modelCode) {
  Type t;
  t.modelCode = modelCode;
  if (IsTwoParamMinimum(minimumText)) {
    t.kind = Kind::TwoParam;
  } else if (code == u"So-14") {
    t.kind = Kind::FixedDash;
  } else if (IsFourParamMinimum(minimumText)) {
    t.kind = Kind::FourParam;
  } else if (size == 4) {
    t.kind = Kind::Value32;
  } else {
    t.kind = signedFlag == 1 ? Kind::Signed16 : Kind::Unsigned16;
  }
  return t;
}

Type TypeOf(const SPARA& r, uint16_t modelCode) { return TypeOf(r.code, r.minimum, r.size, r.signedFlag, modelCode); }

// The blank pads a one-digit low byte to two characters, which is the width ParseTwoParam cuts off
// the end. A low byte of three digits breaks that: (1, 123) gives "d 1123", which reads back as 11
// and 23.
QString TwoParamText(int high, int low) {
  QString s = QStringLiteral("d ") + QString::number(high);
  if (low >= 0 && low <= 9) s += u' ';
  return s + QString::number(low);
}

// Bytes 1 and 44 give "b0300" on model 2 (1 * 256 + 44 = 300) and "b012c" elsewhere. The padding
// only widens, so a word above 9999 keeps its five digits.
QString FourParamText(uint16_t modelCode, int high, int low) {
  if (modelCode == 2) return QStringLiteral("b") + QString::number(high * 256 + low).rightJustified(4, u'0');
  static constexpr char16_t hex[] = u"0123456789abcdef";
  QString s = QStringLiteral("b");
  for (int nibble : {high >> 4, high, low >> 4, low}) s += QChar(hex[nibble & 0xF]);
  return s;
}

QString Format(uint32_t value, const Type& type, uint8_t language, bool showNoValue) {
  // Tested before the kind, so the pattern shows as a dash for each of them. With showNoValue
  // false it goes on to its kind: Value32 shows -2147483648, and the 16-bit kinds see a word of 0.
  if (showNoValue && value == kNoValue) return QStringLiteral("—");
  const int high = (value >> 8) & 0xFF, low = value & 0xFF;
  const uint16_t u = value & 0xFFFF;
  switch (type.kind) {
    case Kind::TwoParam: return TwoParamText(high, low);
    case Kind::FixedDash: return language == 0 ? QStringLiteral("—") : QStringLiteral("-");
    case Kind::FourParam: return FourParamText(type.modelCode, high, low);
    case Kind::Value32: return QString::number(static_cast<int32_t>(value));
    case Kind::Signed16: return QString::number(static_cast<int16_t>(u));
    case Kind::Unsigned16: break;
  }
  return QString::number(u);
}

namespace {

Parsed ParseTwoParam(const QString& t) {
  // "d " + 1-3 digits of the high byte + the low byte in the last two
  // characters ("d 1 5", "d 112", "d 12 5").
  if (t.size() < 4 || !t.startsWith(QStringLiteral("d "))) return {ParseStatus::Malformed, 0};
  // The size check above leaves at least two characters here, so cutting two off the end cannot go
  // negative. Exactly two means no high digits, which is refused below.
  const QStringView body = QStringView(t).mid(2);
  const QStringView highText = body.left(body.size() - 2);
  const QStringView lowText = body.right(2);
  if (highText.isEmpty() || highText.size() > 3) return {ParseStatus::Malformed, 0};
  for (QChar c : highText)
    if (!IsAsciiDigit(c)) return {ParseStatus::Malformed, 0};
  int low;
  if (lowText[0] == u' ' && IsAsciiDigit(lowText[1])) {
    low = lowText[1].unicode() - u'0';
  } else if (IsAsciiDigit(lowText[0]) && IsAsciiDigit(lowText[1])) {
    low = (lowText[0].unicode() - u'0') * 10 + (lowText[1].unicode() - u'0');
  } else if (lowText[0] == u'-' && IsAsciiDigit(lowText[1])) {
    return {ParseStatus::OutOfRange, 0};  // a negative low byte
  } else {
    return {ParseStatus::Malformed, 0};
  }
  const int64_t high = LeadingInteger(highText);
  // Three digits can reach 999, so the byte limit needs its own test; "d 30012" is out of range,
  // not malformed.
  if (high > 255) return {ParseStatus::OutOfRange, 0};
  return {ParseStatus::Ok, static_cast<uint32_t>(high) << 8 | static_cast<uint32_t>(low)};
}

Parsed ParseFourParam(const QString& t, uint16_t modelCode) {
  if (t.isEmpty() || t[0] != u'b') return {ParseStatus::Malformed, 0};
  const QStringView body = QStringView(t).mid(1);
  if (modelCode == 2) {
    // "b" + the word in decimal ("%04d", so four digits or five).
    if (body.isEmpty()) return {ParseStatus::Malformed, 0};
    for (QChar c : body)
      if (!IsAsciiDigit(c)) return {ParseStatus::Malformed, 0};
    const int64_t v = LeadingInteger(body);
    if (v > 0xFFFF) return {ParseStatus::OutOfRange, 0};
    return {ParseStatus::Ok, static_cast<uint32_t>(v)};
  }
  if (body.size() != 4) return {ParseStatus::Malformed, 0};
  uint32_t word = 0;
  for (QChar c : body) {
    const int h = HexValue(c);
    if (h < 0) return {ParseStatus::Malformed, 0};
    // Each digit pushes the earlier ones up four bits: "b012c" passes through 0, 1, 0x12 and ends
    // at 0x12C.
    word = word << 4 | static_cast<uint32_t>(h);
  }
  return {ParseStatus::Ok, word};
}

// The limits are 64-bit so that one range can span both INT32_MIN and UINT32_MAX. The cast gives a
// negative number its two's complement and the mask cuts it to the slot's width: "-1" becomes
// 0xFFFF under the 16-bit mask.
Parsed ParsePlain(const QString& t, int64_t lo, int64_t hi, uint32_t mask) {
  const auto n = ScanNumber(t, false);
  if (!n) return {ParseStatus::Malformed, 0};
  const auto v = Scaled(*n, 0);
  if (!v || *v < lo || *v > hi) return {ParseStatus::OutOfRange, 0};
  return {ParseStatus::Ok, static_cast<uint32_t>(*v) & mask};
}

}  // namespace

Parsed Parse(const QString& text, const Type& type) {
  // A dash means no value whatever the kind, so it must be caught before the readers, which would
  // call it malformed.
  if (IsNoValueText(text)) return {ParseStatus::NoValue, kNoValue};
  switch (type.kind) {
    case Kind::TwoParam: return ParseTwoParam(text);
    case Kind::FourParam: return ParseFourParam(text, type.modelCode);
    case Kind::Value32: return ParsePlain(text, INT32_MIN, UINT32_MAX, 0xFFFFFFFFu);
    case Kind::Signed16:
    case Kind::Unsigned16:
    case Kind::FixedDash: break;
  }
  // Signed and unsigned words share this range, so "-1" and "65535" both read as 0xFFFF for either
  // kind.
  return ParsePlain(text, -32768, 65535, 0xFFFFu);
}

RowValue Show(uint32_t value, const Type& type, uint8_t language) {
  RowValue r;
  r.value = value;
  r.text = Format(value, type, language, true);
  const Parsed back = Parse(r.text, type);
  // The no-value pattern counts as exact because its dash reads back to the same 0x80000000. A
  // "So-14" slot holding 5 does not: its dash reads back as no value.
  r.exact = back.value == value && (back.status == ParseStatus::Ok || back.status == ParseStatus::NoValue);
  return r;
}

Parsed ValueOfRow(const QString& text, const RowValue& kept, const Type& type) {
  if (text == kept.text) {
    return {kept.value == kNoValue ? ParseStatus::NoValue : ParseStatus::Ok, kept.value};
  }
  return Parse(text, type);
}

QString InvalidValueMessage(const QString& code, uint8_t language) {
  return code + (language == 0 ? commtext::kValueInvalid.Zh() : commtext::kValueInvalid.En());
}

}  // namespace params::servo
