#pragma once
// The value codec of the inverter parameter list: a 16-bit register word and
// its text, and the one rule that gives the number of decimals a row's value
// is shown and read with. Every path that shows or reads an inverter value
// (list fill, editors, upload rewrite, write-back, download, files) goes
// through these functions. A row keeps the decimals its text was made with
// (ValueText) and reads the text back with them, so a word shown and read
// back is the same word whatever changed in between (FA34, the rated power).

#include <QString>

#include <cstdint>
#include <optional>

namespace params::inverter {

// The list's text of an unset value, and the texts read as "no value".
inline constexpr char16_t kNoValueText[] = u"-";
bool IsNoValueText(const QString& text);  // "-" or "—"

// Decimals of a record's decimals text: "0".."3" give 0..3; any other text
// shows and reads the plain number (0).
int RecordDecimals(const QString& decimalsText);

// The word in decimal with `decimals` digits after the point (0..3; other
// counts give the plain number). The word is unsigned: 0xFF9C with one
// decimal is "6543.6".
QString FormatWord(uint16_t word, int decimals);

enum class ParseStatus {
  Ok,
  NoValue,     // "-" or "—"
  NotANumber,  // empty, letters, several points, ...
  OutOfRange,  // the scaled value is outside -32768..65535
};

struct ParsedWord {
  ParseStatus status = ParseStatus::NotANumber;
  uint16_t word = 0;
};

// Reads a value text with `decimals` (0..3; others read as 0): optional
// blanks, an optional sign, digits with at most one point. More fraction
// digits than `decimals` are rounded half up (or cut with Truncate). The
// scaled value must lie in -32768..65535; negative values are stored in
// two's complement ("-5" is 65531). Never reads a non-number as 0.
ParsedWord ParseText(const QString& text, int decimals, bool truncate = false);

// ---- the decimals rule ---------------------------------------------------

// What the decimals of some parameters depend on besides their record.
struct DecimalsContext {
  uint16_t modelCode = 0;            // g_DeviceModelCode
  std::optional<int> pressureUnit;   // model 104: the FA34 value (0 %, 1 MPa, 2 bar, 3 psi)
  double ratedPower = 0.0;           // g_DriveRatedPower, kW
};

// The sixteen pressure parameters of model 104, and the eight of them whose
// limits follow the pressure unit too.
bool IsPressureCode(const QString& code);
bool IsPressureLimitCode(const QString& code);

// Decimals of a pressure unit (0 % 1, 1 MPa 2, 2 bar 1, 3 psi 0); nullopt
// for any other unit value. One table for showing, editing and transfers.
std::optional<int> PressureUnitDecimals(int unit);
// The unit text of column 6: "%", "Mpa", "bar", "psi"; empty otherwise.
QString PressureUnitText(int unit);
// The FA34 value as a unit: its text read as an integer 0..3.
std::optional<int> PressureUnitOfText(const QString& fa34Text);
std::optional<int> PressureUnitOfWord(uint16_t fa34Word);

// Motor parameters whose range and decimals follow the drive's power class:
// T1 = (0.1, 6553, 1), T2 = (0.01, 655.3, 2), T3 = (0.001, 65.53, 3).
struct MotorTriple {
  QString minimum;
  QString maximum;
  int decimals;
};
std::optional<MotorTriple> MotorTripleFor(const QString& code, uint16_t modelCode, double ratedPower);

// The decimals a value is shown and read with, in this order: the record's
// decimals; model 104's pressure parameters by the pressure unit; "F105" by
// its value (up to 999: 2, above: 3); the motor parameters by the power
// class. `word` is only consulted for F105.
int DecimalsFor(const QString& code, const QString& recordDecimals, uint16_t word, const DecimalsContext& ctx);

// A shown value with the decimals it was made with.
struct ValueText {
  QString text;
  int decimals = 0;
  bool hasValue = true;
};

// Column 3 of a row: "-" for a slot without value, else the word by the
// decimals rule.
ValueText ShowValue(std::optional<uint16_t> word, const QString& code, const QString& recordDecimals,
                    const DecimalsContext& ctx);

// Reads a row's text back with the decimals it was shown with.
inline ParsedWord ReadValue(const ValueText& v) { return ParseText(v.text, v.decimals); }

// A pressure limit text re-formatted for a unit (columns 4 and 5 of the
// eight limit codes): rounded half up to the unit's decimals and printed
// with them ("%.1f", "%.2f", "%d"). Empty for an unknown unit.
QString PressureLimitText(const QString& limitText, int unit);

}  // namespace params::inverter
