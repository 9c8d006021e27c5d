#pragma once
// The one-parameter editors of the inverter list, free of widgets: what
// each dialog shows when it opens and what its OK decides. The dialogs
// (CIParaSet1 ... CIParaSet6) show these and hand the outcome back; the
// list applies an accepted outcome to its row and the value image. Nothing
// changes before OK: a parameter without a value stays without one when the
// dialog is cancelled.

#include "params/core/InverterEditors.h"
#include "platform/MessageService.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace params::inverter {

// The row an editor is opened on, as the list shows it.
struct EditInput {
  QString code;
  QString name;
  QString valueText;  // "-" for a parameter without value
  QString minimum;    // kind 1: after the range rules
  QString maximum;
  QString unit;
  int decimals = 0;   // kind 1: after the range rules
  int slot = -1;
  bool hasValue = false;
  uint16_t word = 0;  // the value, when it has one
  uint16_t modelCode = 0;
  uint16_t softwareVersion = 0;
  uint8_t language = 0;
};

// How an accepted value goes into its slot.
enum class SlotWrite {
  Word,         // bytes 1 and 0 (kinds 1, 3, 4, 5)
  LowByte,      // bytes 3 and 1 cleared, byte 0 the value (kind 2)
  LowByteOnly,  // bytes 3, 2 and 1 cleared, byte 0 the value (kind 6)
};

// What OK decided.
struct EditOutcome {
  bool close = false;     // false: refused, the message was shown, the dialog stays open
  bool accepted = false;  // the row counts as edited (closed with a new value)
  uint16_t word = 0;
  QString text;           // the new value text
  int decimals = 0;       // the decimals the text was made with
  SlotWrite write = SlotWrite::Word;
};

// The editors' messages.
msg::Bilingual EnterValidValueText();  // "请输入有效数值！"
msg::Bilingual OutOfRangeText();       // "输入数据超限!" (caption "错误")
msg::Bilingual SettingRangeText();     // "请按设定范围输入正确的数值！"

// The language keys and row counts of the editors' texts.
inline constexpr char kNumberTextKey[] = "IPARASET";
inline constexpr int kNumberTextRows = 2;

// CIParaSet1, inverter branch.
class NumberEditor {
 public:
  explicit NumberEditor(EditInput in) : in_(std::move(in)) {}
  const EditInput& input() const { return in_; }
  QString Heading() const { return in_.code + u' ' + in_.name; }       // static 1936
  QString Hint() const;                                              // unit + " " + min + "～" + max
  EditOutcome Ok(const QString& text) const;                          // shows its messages

 private:
  EditInput in_;
};

// CIParaSet2.
class OptionEditor {
 public:
  explicit OptionEditor(EditInput in);
  const EditInput& input() const { return in_; }
  const OptionList& options() const { return list_; }
  QString TextKey() const { return OptionTextKey(in_.modelCode); }
  int TextRows() const { return OptionTextRowCount(in_.modelCode); }
  QStringList Items(const QStringList& pageTexts) const { return OptionTexts(list_, pageTexts, in_.language); }
  int Selection() const;
  EditOutcome Ok(int selectedIndex) const;

 private:
  EditInput in_;
  OptionList list_;
};

// CIParaSet3, CIParaSet4, CIParaSet5.
class BitEditor {
 public:
  BitEditor(int kind, EditInput in);
  const EditInput& input() const { return in_; }
  const BitLayout& layout() const { return layout_; }
  // The caption of box `bit`: its row of the editor's texts or its fixed
  // text; empty for a box that keeps its design text.
  QString BoxText(int bit, const QStringList& pageTexts) const;
  uint32_t CheckedAtOpening() const;
  EditOutcome Ok(uint32_t checked) const;

 private:
  EditInput in_;
  BitLayout layout_;
};

// CIParaSet6.
class DigitEditor {
 public:
  explicit DigitEditor(EditInput in);
  const EditInput& input() const { return in_; }
  const DigitLayout& layout() const { return layout_; }
  QStringList XItems(const QStringList& pageTexts) const;
  QStringList YItems(const QStringList& pageTexts) const;
  DigitSelection Selection() const;
  EditOutcome Ok(int xIndex, int yIndex) const;

 private:
  EditInput in_;
  DigitLayout layout_;
};

// The numeric editor in a PLC project: a data point's value. The text is
// tidied (one leading "-", no leading zeros), then checked: digits, "-" and
// (with decimals) "."; a number within the limits. `decimalsField` empty
// counts as "0".
struct PlcNumberResult {
  NumberCheck check = NumberCheck::NotValid;
  QString text;      // the accepted text (formatted with the decimals)
  QString decimals;  // the decimals code used ("0" for an empty field)
};
PlcNumberResult CheckPlcNumber(const QString& typed, const QString& decimalsField, const QString& minText,
                               const QString& maxText);

}  // namespace params::inverter
