#pragma once
// What the servo list's one-parameter editors decide, free of widgets: the
// numeric editor's check, its option lists by code, and the layouts of the
// two- and four-parameter editors with their selections and results.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace params::servo {

// ---- numeric editor (CSParaSet1) -----------------------------------------

enum class NumberCheck {
  Ok,
  NotValid,    // "—": "请输入有效数值！" / "Please enter a valid value!"
  OutOfRange,  // "请按设定范围输入正确的数值！" / "Please input correct value according to setting range."
};

struct NumberResult {
  NumberCheck check = NumberCheck::OutOfRange;
  uint32_t value = 0;  // the slot's new value (16-bit kinds: bytes 3 and 2 are 0)
};

// The typed text against the limit texts: an integer within min..max. A
// signed 16-bit parameter whose minimum is held in its unsigned form (above
// 0x7FFF) accepts min − 65536..max and min..65535. Empty and non-integer
// texts are out of range; a 16-bit value must fit -32768..65535, a 32-bit
// one -2147483648..4294967295.
NumberResult CheckNumber(const QString& text, const QString& minText, const QString& maxText, int size,
                         int signedFlag);

// The first option row of a code shown as a list of named values; nullopt
// for a code typed as a number (also Po210 on model 2, which has no list).
std::optional<int> OptionFirstRow(const QString& code, uint16_t modelCode, uint16_t softwareVersion);

// The option list: max + 1 rows from the first (none for max < 0; at most
// 1000), and the entry selected for a value text: its value when it lies in
// min..max, else the index min (−1 when no such entry).
struct OptionSetup {
  std::vector<int> rows;
  int selected = -1;
};
OptionSetup OptionSetupFor(int firstRow, const QString& minText, const QString& maxText, const QString& valueText);

// ---- composite editors ---------------------------------------------------

struct ComboItem {
  int row = -1;  // row of the editor's texts; -1 with `text` a fixed text
  QString text;
};

struct Combo {
  int min = 0, max = 0;
  std::vector<ComboItem> items;
};

// CSParaSet2: high byte (labelled by row highLabel) and low byte.
struct TwoParamLayout {
  Combo high, low;
  int highLabel = 119, lowLabel = 119;
  int highOffset = 0;  // option index = value − offset (Po348: 2)
};
TwoParamLayout TwoParamLayoutFor(const QString& code, uint16_t modelCode);

struct TwoParamSelection {
  int high = -1, low = -1;
};
// Indices selected for the value's bytes 1 and 0 (a byte outside its range
// selects the range's first entry).
TwoParamSelection TwoParamSelectionFor(const TwoParamLayout& l, uint32_t value);
struct Bytes {
  uint8_t high = 0, low = 0;
};
// OK with the selected indices (−1 for none); nullopt for the range message.
std::optional<Bytes> TwoParamResult(const TwoParamLayout& l, int highIndex, int lowIndex);

// CSParaSet3: digits D, C, B, A (index 0 is D, the highest).
struct FourParamLayout {
  std::array<Combo, 4> digits;
  std::array<int, 4> labels{-1, -1, -1, -1};  // -1 keeps the template text
  bool emptyLabelD = false;                    // digit D's label is set empty
};
FourParamLayout FourParamLayoutFor(const QString& code, uint16_t modelCode);

// The four digits of a value (decimal digits of the word on model 2, else
// its nibbles) as the indices selected: the digit inside its range, else the
// range's minimum; −1 when the list has no such entry.
std::array<int, 4> FourParamSelectionFor(const FourParamLayout& l, uint32_t value, uint16_t modelCode);
std::optional<Bytes> FourParamResult(const FourParamLayout& l, const std::array<int, 4>& indices,
                                     uint16_t modelCode);

// The texts of a combo's entries from the editor's language texts.
QStringList ComboTexts(const Combo& c, const QStringList& pageTexts);

}  // namespace params::servo
