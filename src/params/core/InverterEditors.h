#pragma once
// What the inverter list's value editors decide, free of widgets: the
// numeric editor's check of a typed value, the option catalogues of the
// option-list editor, and the layouts of the bit and digit editors. The
// dialogs show what these give and store what they return.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace params::inverter {

// ---- numeric editor ------------------------------------------------------

enum class NumberCheck {
  Ok,
  NotValid,    // "请输入有效数值！" / "Please enter a valid value!"
  OutOfRange,  // "输入数据超限!" / "The input value is out of range!"
};

struct NumberResult {
  NumberCheck check = NumberCheck::NotValid;
  QString text;       // the accepted text: rounded to the decimals, or as typed with decimals 0
  uint16_t word = 0;  // the register word
};

// The numeric editor's OK for an inverter parameter: with decimals > 0 only
// digits and "." are allowed and the value is rounded half up to the
// decimals; with decimals 0 only digits, and the text is kept as typed
// (leading zeros too). The value must lie within the limit texts (read as
// numbers, both included) and its register word within 16 bits. Empty,
// "-" and "—" are not valid.
NumberResult CheckNumber(const QString& text, int decimals, const QString& minText, const QString& maxText);

// Slots whose edit counts as accepted even with an unchanged text.
bool IsAlwaysReportedSlot(int slot);

// ---- option-list editor --------------------------------------------------

// One entry of an option list: a row of the editor's language texts, or a
// fixed text (Chinese, English; one text serves both when `en` is empty).
struct OptionItem {
  int row = -1;
  QString zh;
  QString en;
};

struct OptionList {
  std::vector<OptionItem> items;
  int min = 0;  // value of the first entry
  int max = 0;  // min + entries - 1; 0 for an empty list
};

// The text key and row count of the option texts of a model.
QString OptionTextKey(uint16_t modelCode);   // "IPARASET2_VT17Z" (200) or "IPARASET2_QX71"
int OptionTextRowCount(uint16_t modelCode);  // 171 or 1113

// The option list of a code on a model (the model's variant, else the
// entry's default); an empty list for a code without an entry. The
// language picks the fixed English texts some entries have.
OptionList OptionListFor(const QString& code, uint16_t modelCode, uint16_t softwareVersion, uint8_t language);

// The texts of the entries: rows from the editor's language texts (a
// missing row gives an empty text), fixed texts by language.
QStringList OptionTexts(const OptionList& list, const QStringList& pageTexts, uint8_t language);

// The entry selected at opening for a value text: value − min when the value
// lies in min..max; otherwise the entry with the index min (−1 when there is
// no such entry). A text that is not a number counts as outside.
int OptionSelection(const OptionList& list, const QString& valueText);

// OK with the selected index (−1 for none): the value stored, or nullopt
// when the range message is due (no selection, an empty list).
std::optional<int> OptionValue(const OptionList& list, int selectedIndex);

// Every code that has a catalogue entry on some inverter model (for tests
// and for the tables' consistency checks).
QStringList OptionCatalogueCodes(uint16_t modelCode);
// Every model variant of a code's entry, the default included.
std::vector<OptionList> OptionVariants(const QString& code, uint16_t modelCode);

// ---- bit editors ---------------------------------------------------------

struct BitBox {
  int row = -1;  // caption row of the editor's texts; -1 keeps the design text
  QString zh;    // or a fixed caption (zh, en)
  QString en;
  bool visible = true;
};

struct BitLayout {
  QString textKey;      // "IPARASET3", "IPARASET4", "IPARASET5"
  int textRows = 0;     // rows read from the language table
  int labelRow = 1;     // caption of the label above the boxes
  std::vector<BitBox> boxes;  // one per bit, weight 1 << index
  uint32_t setMask = 0;       // bits the boxes are set from at opening
  uint32_t readMask = 0;      // bits OK composes the value from
  bool noValueIsEdit = true;  // "—"/"-" stores 0 at opening and counts as an edit
};

// Editor kinds 3, 4 and 5 for a code on a model. Kind 3 ignores the code.
BitLayout BitLayoutFor(int editorKind, const QString& code, uint16_t modelCode);

// The boxes checked at opening for a value text ("—"/"-" and non-numbers
// read as 0), limited to the set mask.
uint32_t CheckedBitsAtOpening(const BitLayout& layout, const QString& valueText);
// The value OK stores for the checked boxes: the checked bits among the read
// mask, 16 bits.
uint16_t ComposeBits(const BitLayout& layout, uint32_t checked);

// ---- digit editor (kind 6) -----------------------------------------------

struct DigitLayout {
  int labelYRow = 16, labelXRow = 16;
  std::vector<int> xRows, yRows;  // empty: one empty entry
  int xMin = 0, xMax = 1, yMin = 0, yMax = 1;
};
DigitLayout DigitLayoutFor(const QString& code);

struct DigitSelection {
  int x = 0, y = 0;  // indices selected at opening
};
// X = value % 16 and Y = value / 16 (toward zero); a digit outside its range
// selects index 0.
DigitSelection DigitSelectionFor(const DigitLayout& layout, const QString& valueText);
// OK with the selected indices (−1 for none): Y * 16 + X, or nullopt for the
// range message.
std::optional<uint8_t> DigitValue(const DigitLayout& layout, int xIndex, int yIndex);

}  // namespace params::inverter
