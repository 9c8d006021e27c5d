/*
 * Decides what each one-parameter dialog shows and what pressing OK means, without touching any
 * row or image. An editor is built from an EditInput, and its Ok either shows a message and
 * returns an outcome that keeps the dialog open, or returns a closing one with word, text,
 * decimals and slot write mode. A closing outcome is marked accepted only if it counts as an edit.
 * CheckPlcNumber stands apart: it checks a typed number against limits and leaves messages to its
 * caller.
 */
#include "params/inverter/model/ParamEditors.h"

#include "comm/CommMessages.h"
#include "core/NumberText.h"
#include "params/core/InverterCodec.h"
#include "params/core/ValueScan.h"

namespace params::inverter {

namespace {

void Tell(uint8_t language, const msg::Bilingual& b) { msg::Say(language, b); }

// A default outcome has close false, which keeps the dialog open.
EditOutcome Stay() { return {}; }

EditOutcome Closed(bool accepted, uint16_t word, QString text, int decimals, SlotWrite write) {
  EditOutcome o;
  o.close = true;
  o.accepted = accepted;
  o.word = word;
  o.text = std::move(text);
  o.decimals = decimals;
  o.write = write;
  return o;
}

// The value a row holds for comparing with a new one (0 without a value).
uint16_t Current(const EditInput& in) { return in.hasValue ? in.word : 0; }

QString IntegerText(uint16_t v) { return QString::number(v); }

}  // namespace

msg::Bilingual EnterValidValueText() { return commtext::B(commtext::kEnterValidValue); }
msg::Bilingual OutOfRangeText() {
  return commtext::B("输入数据超限!", "The input value is out of range!", "错误");
}
msg::Bilingual SettingRangeText() {
  return commtext::B(commtext::kEnterInRange);
}

// ---- numeric ------------------------------------------------------------------

QString NumberEditor::Hint() const { return in_.unit + u' ' + in_.minimum + QStringLiteral("～") + in_.maximum; }

EditOutcome NumberEditor::Ok(const QString& text) const {
  const NumberResult r = CheckNumber(text, in_.decimals, in_.minimum, in_.maximum);
  if (r.check == NumberCheck::NotValid) {
    Tell(in_.language, EnterValidValueText());
    return Stay();
  }
  if (r.check == NumberCheck::OutOfRange) {
    Tell(in_.language, OutOfRangeText());
    return Stay();
  }
  // The comparison is on text, not on the word: confirming the unchanged text closes the dialog
  // without an edit. A row without a value, or a slot that IsAlwaysReportedSlot names, counts as
  // edited even then.
  const bool accepted = !in_.hasValue || r.text != in_.valueText || IsAlwaysReportedSlot(in_.slot);
  return Closed(accepted, r.word, r.text, in_.decimals < 0 || in_.decimals > 3 ? 0 : in_.decimals, SlotWrite::Word);
}

// ---- option list --------------------------------------------------------------

OptionEditor::OptionEditor(EditInput in)
    : in_(std::move(in)), list_(OptionListFor(in_.code, in_.modelCode, in_.softwareVersion, in_.language)) {}

int OptionEditor::Selection() const { return OptionSelection(list_, in_.hasValue ? in_.valueText : QString()); }

EditOutcome OptionEditor::Ok(int selectedIndex) const {
  const std::optional<int> v = OptionValue(list_, selectedIndex);
  if (!v) {
    Tell(in_.language, SettingRangeText());
    return Stay();
  }
  // Only the low byte survives, so an option value of 258 is stored as 2. The comparison below
  // uses the row's full word, so a row holding 258 counts as edited when 2 is chosen.
  const auto word = static_cast<uint16_t>(*v & 0xFF);
  return Closed(!in_.hasValue || word != Current(in_), word, IntegerText(word), 0, SlotWrite::LowByte);
}

// ---- bit masks ------------------------------------------------------------------

BitEditor::BitEditor(int kind, EditInput in) : in_(std::move(in)), layout_(BitLayoutFor(kind, in_.code, in_.modelCode)) {}

QString BitEditor::BoxText(int bit, const QStringList& pageTexts) const {
  if (bit < 0 || bit >= static_cast<int>(layout_.boxes.size())) return {};
  const BitBox& box = layout_.boxes[static_cast<std::size_t>(bit)];
  // A negative row marks a box without a line in the page texts; its caption is the fixed one,
  // Chinese for language 0 and English otherwise.
  if (box.row >= 0) return pageTexts.value(box.row);
  return in_.language == 0 ? box.zh : box.en;
}

// A row without a value opens as if it held 0.
uint32_t BitEditor::CheckedAtOpening() const {
  return CheckedBitsAtOpening(layout_, in_.hasValue ? in_.valueText : QStringLiteral("0"));
}

EditOutcome BitEditor::Ok(uint32_t checked) const {
  // A hidden box keeps the state it was given at opening.
  uint32_t visible = 0;
  for (std::size_t b = 0; b < layout_.boxes.size(); ++b)
    if (layout_.boxes[b].visible) visible |= 1u << b;
  // With boxes 0 and 1 visible, an opening state of 101 and a checked state of 010 (binary), this
  // gives 110: the visible boxes follow the user and box 2 keeps its bit.
  const uint32_t all = (checked & visible) | (CheckedAtOpening() & ~visible);
  const uint16_t value = ComposeBits(layout_, all);
  // Current gives 0 for a row without a value, so a composed 0 looks unchanged there;
  // noValueIsEdit lets the layout count it as an edit all the same.
  const bool accepted = value != Current(in_) || (!in_.hasValue && layout_.noValueIsEdit);
  return Closed(accepted, value, IntegerText(value), 0, SlotWrite::Word);
}

// ---- two digits -------------------------------------------------------------------

DigitEditor::DigitEditor(EditInput in) : in_(std::move(in)), layout_(DigitLayoutFor(in_.code)) {}

namespace {
QStringList RowsOrEmpty(const std::vector<int>& rows, const QStringList& pageTexts) {
  // One blank item instead of none, so index 0 exists for a digit that has no choices.
  if (rows.empty()) return {QString()};
  QStringList out;
  for (int r : rows) out.append(pageTexts.value(r));
  return out;
}
}  // namespace

QStringList DigitEditor::XItems(const QStringList& pageTexts) const { return RowsOrEmpty(layout_.xRows, pageTexts); }
QStringList DigitEditor::YItems(const QStringList& pageTexts) const { return RowsOrEmpty(layout_.yRows, pageTexts); }

DigitSelection DigitEditor::Selection() const {
  return DigitSelectionFor(layout_, in_.hasValue ? in_.valueText : QStringLiteral("0"));
}

EditOutcome DigitEditor::Ok(int xIndex, int yIndex) const {
  const std::optional<uint8_t> v = DigitValue(layout_, xIndex, yIndex);
  if (!v) {
    Tell(in_.language, SettingRangeText());
    return Stay();
  }
  return Closed(!in_.hasValue || *v != Current(in_), *v, IntegerText(*v), 0, SlotWrite::LowByteOnly);
}

// ---- PLC branch ----------------------------------------------------------------------

PlcNumberResult CheckPlcNumber(const QString& typed, const QString& decimalsField, const QString& minText,
                               const QString& maxText) {
  // The result starts as NotValid, and each early return below leaves the verdict reached so far.
  PlcNumberResult r;
  r.decimals = decimalsField.isEmpty() ? QStringLiteral("0") : decimalsField;
  const int d = RecordDecimals(r.decimals);
  const QString text = NormalizeSignedText(typed);
  if (text.isEmpty() || IsNoValueText(text)) return r;
  for (QChar c : text)
    if (!IsAsciiDigit(c) && c != u'-' && !(d > 0 && c == u'.')) return r;
  const auto n = ScanNumber(text, d > 0);
  if (!n) return r;
  // From here the text is known to be a number, so a failure in scaling or against the limits
  // reports OutOfRange.
  r.check = NumberCheck::OutOfRange;
  const auto v = Scaled(*n, d);
  if (!v) return r;
  // The value as rounded, compared exactly with the limits.
  ScannedNumber rounded;
  // The scaled value counts units of the last decimal. With d = 2, a value of -105 has magnitude
  // 105 and divisor 100, giving digits "1" and "05"; the padding keeps the zero that makes it
  // -1.05 and not -1.5.
  rounded.negative = *v < 0;
  const int64_t mag = *v < 0 ? -*v : *v;
  int64_t div = 1;
  for (int i = 0; i < d; ++i) div *= 10;
  rounded.intDigits = QString::number(mag / div);
  if (d > 0) {
    rounded.hasPoint = true;
    rounded.fracDigits = QString::number(mag % div).rightJustified(d, u'0');
  }
  if (Compare(rounded, LeadingNumber(minText)) < 0 || Compare(rounded, LeadingNumber(maxText)) > 0) return r;
  r.check = NumberCheck::Ok;
  // The sign comes from the rounded value, so a negative input that rounds to 0 is written without
  // a minus. Without decimals the tidied input is returned as it is.
  r.text = d > 0 ? (rounded.negative && mag != 0 ? QStringLiteral("-") : QString()) + rounded.intDigits + u'.' +
                       rounded.fracDigits
                 : text;
  return r;
}

}  // namespace params::inverter
