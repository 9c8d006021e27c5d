/*
 * Builds the tooltip, unit label and range message of a value, each in Chinese and English. The
 * public functions pick a template (the value's hint, its unit parts or its message), and Fill
 * puts the value's code and its two bounds into the marks of that template. BoundText decides
 * whether a bound reads as a fixed name, as another value's code or as a number; Where selects
 * which decimals and brackets it uses. The current bounds come in as numbers from the caller.
 */
#include "pages/engine/model/RangeTexts.h"

#include "pages/engine/model/PageCommon.h"
#include "pages/engine/model/ValueCodec.h"

#include <cmath>

namespace pages {
namespace {

enum class Where : uint8_t { Hint, Message };

QString Utf8(const char* t) { return t ? QString::fromUtf8(t) : QString(); }

// Entries without a code are passed over, so the first entry of the id that has one wins. With
// null, BoundText falls back to the number.
const char* CodeOf(int id, std::span<const ValueSpec> page) {
  for (const ValueSpec& v : page) {
    if (v.id == id && v.code && *v.code) return v.code;
  }
  return nullptr;
}

// Negative decimals mean the value's own format. Otherwise 2.5 gives "3" with 0 decimals (halves
// round away from zero) and "2.50" with 2.
QString Number(const ValueSpec& v, double number, int decimals) {
  if (decimals < 0) return FormatValue(v, number);
  if (decimals == 0) return QString::number(std::llround(number));
  return QString::number(number, 'f', decimals);
}

// The bound as the tooltip or the message writes it.
QString BoundText(const ValueSpec& v, const Bound& b, double number, std::span<const ValueSpec> page, Where where) {
  if (b.name) return Utf8(b.name);
  const int decimals = where == Where::Hint ? b.hintDecimals : b.messageDecimals;
  const char* code = b.from == Bound::From::Value || b.from == Bound::From::MaxOfValue ? CodeOf(b.valueId, page) : nullptr;
  if (!code) return Number(v, number, decimals);
  if (b.from == Bound::From::Value) return Utf8(code);
  // Writes the fixed part b.number, not `number`, which already is the larger of the two: a fixed
  // 10 and a code A read "Max(10,A)" in a message.
  const QString max = Number(v, b.number, decimals) + QLatin1Char(',') + Utf8(code);
  return where == Where::Hint ? QStringLiteral("Max（") + max + QStringLiteral("）")
                              : QStringLiteral("Max(") + max + QLatin1Char(')');
}

// A mark may stand several times or not at all; a text without a brace comes back as it is, with
// no bound formatted.
QString Fill(const ValueSpec& v, QString text, std::span<const ValueSpec> page, double low, double high, Where where) {
  if (!text.contains(QLatin1Char('{'))) return text;
  text.replace(QStringLiteral("{code}"), Utf8(v.code));
  text.replace(QStringLiteral("{low}"), BoundText(v, v.low, low, page, where));
  text.replace(QStringLiteral("{high}"), BoundText(v, v.high, high, page, where));
  return text;
}

TextPair Filled(const ValueSpec& v, const Text2& t, std::span<const ValueSpec> page, double low, double high,
                Where where) {
  return {Fill(v, Utf8(t.zh), page, low, high, where), Fill(v, Utf8(t.en), page, low, high, where)};
}

// The unit, the range and the note.
TextPair UnitTexts(const ValueSpec& v, std::span<const ValueSpec> page, double low, double high) {
  // The range is the same in both languages, full-width marks included: a gap of 1 and bounds 0
  // and 100 give " （0～100）".
  const QString range = QString(v.unit.gap, QLatin1Char(' ')) + QStringLiteral("（") +
                        BoundText(v, v.low, low, page, Where::Hint) + QStringLiteral("～") +
                        BoundText(v, v.high, high, page, Where::Hint) + QStringLiteral("）");
  auto fill = [&](const char* t) { return Fill(v, Utf8(t), page, low, high, Where::Hint); };
  return {fill(v.unit.unit.zh) + range + fill(v.unit.note.zh), fill(v.unit.unit.en) + range + fill(v.unit.note.en)};
}

}  // namespace

TextPair HintTexts(const ValueSpec& v, std::span<const ValueSpec> page, double low, double high) {
  // A value whose unit stands in its label keeps its own hint here; the unit and range then come
  // from UnitLabelTexts.
  if (v.unit.empty() || v.unit.inLabel) return Filled(v, v.hint, page, low, high, Where::Hint);
  return UnitTexts(v, page, low, high);
}

TextPair UnitLabelTexts(const ValueSpec& v, std::span<const ValueSpec> page, double low, double high) {
  return v.unit.inLabel ? UnitTexts(v, page, low, high) : TextPair{};
}

TextPair HintTexts(const HintSpec& h, const ValueSpec& v, std::span<const ValueSpec> page, double low, double high) {
  return Filled(v, h.text, page, low, high, Where::Hint);
}

TextPair RangeMessageTexts(const ValueSpec& v, std::span<const ValueSpec> page, double low, double high,
                           bool planCheck) {
  // The download message counts only in a plan's check and only when there is one. With neither
  // text set, the standard message is built from the code and both bounds.
  const Text2& own = planCheck && !v.downloadMessage.empty() ? v.downloadMessage : v.message;
  if (!own.empty()) return Filled(v, own, page, low, high, Where::Message);
  const QString code = Utf8(v.code), lowText = BoundText(v, v.low, low, page, Where::Message),
                highText = BoundText(v, v.high, high, page, Where::Message);
  return {RangeMessageZh(code, lowText, highText), RangeMessageEn(code, lowText, highText)};
}

}  // namespace pages
