#pragma once
// The value codec of the servo parameter list: a slot's 32-bit value and its
// text, by the kind the parameter's record gives (minimum text, size, signed
// flag, code). Showing follows the list's six rules; reading takes the same
// kinds back and refuses a text that is malformed for its kind.
//
// Some texts do not name their value alone: "So-14" always shows a dash, a
// two-parameter low byte above 99 runs into its high byte, and a 16-bit kind
// drops bytes 3 and 2. A row therefore keeps the value it was shown from
// beside its text (RowValue); while the text is unchanged the kept value is
// the row's value, never one read back from the text.

#include <QString>

#include <cstdint>

struct SPARA;

namespace params::servo {

inline constexpr uint32_t kNoValue = 0x80000000u;

bool IsTwoParamMinimum(const QString& minimumText);   // "两参数" or "Two-parameter"
bool IsFourParamMinimum(const QString& minimumText);  // "四参数" or "Four-parameter"
bool IsNoValueText(const QString& text);              // "—" or "-"

enum class Kind {
  Unsigned16,
  Signed16,
  Value32,     // size 4, shown signed
  TwoParam,    // "d " + byte 1 + byte 0
  FourParam,   // "b" + four nibbles, or "b" + "%04d" of the word on model 2
  FixedDash,   // "So-14": a dash whatever the value
};

struct Type {
  Kind kind = Kind::Unsigned16;
  uint16_t modelCode = 0;  // model 2 writes four-parameter values in decimal

  bool operator==(const Type&) const = default;
};

// The kind of a record, by the list's rules in their order: two-parameter
// minimum, code "So-14", four-parameter minimum, size 4, signed flag.
Type TypeOf(const QString& code, const QString& minimumText, int size, int signedFlag, uint16_t modelCode);
Type TypeOf(const SPARA& record, uint16_t modelCode);

// Composite texts: "d " + high + (" " when low < 10) + low; "b" + nibbles
// (lower-case hex) or, on model 2, "b" + "%04d" of high * 256 + low.
QString TwoParamText(int high, int low);
QString FourParamText(uint16_t modelCode, int high, int low);

// The text of a value. `showNoValue`: the no-value pattern 0x80000000 shows
// "—" (the list fill); otherwise it is shown by the kind like any value.
// `language` picks the dash of "So-14": "—" for 0, "-" otherwise.
QString Format(uint32_t value, const Type& type, uint8_t language, bool showNoValue = true);

enum class ParseStatus {
  Ok,
  NoValue,     // "—" or "-": the slot holds no value
  Malformed,   // not a text of this kind ("abc", "d x12", "b12", "bzz00")
  OutOfRange,  // a number of the kind that does not fit ("70000" in 16 bits, "b65536")
};

struct Parsed {
  ParseStatus status = ParseStatus::Malformed;
  uint32_t value = 0;  // all four bytes; 16-bit kinds leave bytes 3 and 2 at 0
};

// Reads a text of the type:
//  - "—"/"-": no value;
//  - two-parameter: "d " + high (1-3 digits, 0..255) + low (the last two
//    characters, a leading blank allowed, 0..99);
//  - four-parameter: "b" + four hex digits, or on model 2 "b" + a decimal
//    word 0..65535;
//  - 16-bit kinds: an integer -32768..65535 (negatives in two's complement);
//  - 32-bit: an integer -2147483648..4294967295.
// A FixedDash parameter reads as a plain 16-bit number. Blanks around a
// plain number are allowed; nothing else is.
Parsed Parse(const QString& text, const Type& type);

// A value with the text it is shown as and whether that text reads back to
// it exactly.
struct RowValue {
  QString text;
  uint32_t value = kNoValue;
  bool exact = true;
};
RowValue Show(uint32_t value, const Type& type, uint8_t language);

// The value of a row whose text may have been changed: the kept value while
// `text` equals the kept text, else the text read by its type.
Parsed ValueOfRow(const QString& text, const RowValue& kept, const Type& type);

// The refusal of a text malformed for its kind, naming the code:
// code + "输入值无效！" / code + "Input value is invalid!".
QString InvalidValueMessage(const QString& code, uint8_t language);

}  // namespace params::servo
