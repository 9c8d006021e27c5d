#pragma once
// The copy stick's texts: the code text of a register address and back, and
// the value text of a value word and back. Value texts come from the same
// codecs as the parameter lists (composite servo texts, inverter decimals),
// with the model-200 decimal lists for inverter codes its table lacks.

#include "params/core/ServoCodec.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct IPARA;
struct SPARA;

namespace params::stick {

// ---- code texts ----------------------------------------------------------

// "Po%03d", "Ho%03d" (four groups), "So-%02d", "PL%03d", "ECAM%03d",
// "PLC%03d" by address range; "未识别"/"Unidentified" elsewhere.
QString ServoCodeText(uint16_t address, uint8_t language);

// "F" + the group as one hex digit (lower case on the page, upper case in
// the dialog) + "%02d" of the low byte; "H0" + "%02d" for group 0x43; the
// address in decimal when the low byte is above 99; on models 103 and 104
// rows from position 900 on show "%04d" of the address. Groups above 0x0F
// (other than 0x43) give "未识别"/"Unidentified".
QString InverterCodeText(uint16_t address, uint16_t modelCode, int row, bool upperCaseGroup, uint8_t language);

// The address of a code text, only when the text is the code text of that
// address (so every accepted code names one register and reads back);
// nullopt for any other text. Inverter group letters may be either case.
std::optional<uint16_t> ServoAddressOf(const QString& code);
std::optional<uint16_t> InverterAddressOf(const QString& code, uint16_t modelCode, int row);

// ---- value texts ---------------------------------------------------------

// The parameter table of the stick's project, indexed by code.
class ValueTable {
 public:
  // `showSigned`: plain values of records whose sign flag is 1 show signed
  // ("-1" for 0xFFFF), as the backup-and-restore dialog shows them; the page
  // shows every plain value unsigned.
  static ValueTable Servo(const std::vector<SPARA>& table, uint16_t modelCode, bool showSigned = false);
  static ValueTable Inverter(const std::vector<IPARA>& table, uint16_t modelCode);
  ValueTable() = default;

  bool servo() const { return servo_; }
  uint16_t modelCode() const { return model_; }

  // Servo: the kind of a code's value (plain unsigned words for codes the
  // table lacks). Inverter: the decimals of a code (record first, then the
  // model-200 lists, else 0).
  params::servo::Type ServoType(const QString& code) const;
  int InverterDecimals(const QString& code) const;

 private:
  bool servo_ = true;
  uint16_t model_ = 0;
  QHash<QString, QString> servoMinimum_;  // code -> minimum text
  QSet<QString> servoSigned_;             // codes shown signed
  QHash<QString, int> decimals_;          // code -> decimals
};

// Decimals of a model-200 code by its decimal lists (1, 2 or 3); 0 when the
// code is in none. Codes compare exactly ("Fa29", not "FA29").
int Model200ListDecimals(const QString& code);

struct StickValue {
  QString text;
  uint16_t word = 0;
  bool exact = true;  // the text reads back to the word
};

// The text of a value word (unsigned 16 bits) of a row with the code.
StickValue ShowValue(uint16_t word, const QString& code, const ValueTable& table);

enum class ValueStatus { Ok, NotANumber, OutOfRange };
struct ParsedValue {
  ValueStatus status = ValueStatus::NotANumber;
  uint16_t word = 0;
};

// Reads a value text of a row with the code. Plain and scaled texts must be
// numbers whose (scaled) value lies in -32768..65535; negatives wrap.
ParsedValue ParseValue(const QString& text, const QString& code, const ValueTable& table);

// The row's word: the kept word while the text is the kept text, else the
// text read.
ParsedValue ValueOfRow(const QString& text, const StickValue& kept, const QString& code, const ValueTable& table);

// The software version a project switched to the stick image's model takes;
// nullopt where the version stays as it is (servo codes other than 0-2).
std::optional<uint16_t> DefaultVersion(uint16_t modelCode);

}  // namespace params::stick
