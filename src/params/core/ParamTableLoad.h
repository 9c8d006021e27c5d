#pragma once
// Fills the value image (core/ParamImage.h) from the drive's parameter
// table: each record's default text converted by the value codec of its
// list.

#include "core/ParamImage.h"
#include "nobra/Records.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class CDbInterface;

namespace paramimage {

// How one default text converts.
enum class DefaultStatus {
  Value,        // `word`/`value` holds the converted value
  NoValue,      // the no-value marker
  BadDecimals,  // inverter decimals text not "0".."3": refused, slot stays 0
  BadText,      // no number where one is needed: refused, slot stays 0
  OutOfRange,   // the number does not fit the slot's width: refused, slot stays 0
};

struct InverterDefault {
  DefaultStatus status;
  uint16_t word = 0;  // bytes 1 and 0
};

// An inverter record's default text D with decimals code d, read by the
// inverter value codec (params/core/InverterCodec.h). "根据机型",
// "Subject to inverter model" and "subject to model" mean no value. With d
// "1".."3" the digits after the point are taken up to d (no rounding) and
// the value is scaled by 10^d; a leading "." reads as "0.", a leading "-"
// negates the whole value, and the result is stored as a 16-bit word (two's
// complement for negatives); values outside -32768..65535 are refused, and
// so is anything after the number.
InverterDefault ConvertInverterDefault(const QString& def, const QString& decimals);

struct ServoDefault {
  DefaultStatus status;
  uint32_t value = 0;  // all four bytes; 16-bit values leave bytes 3 and 2 at 0
};

// A servo record's default text D with minimum text M, size and the model
// code, read by the servo value codec (params/core/ServoCodec.h): "—" and
// "-" mean no value; two- and four-parameter texts by their kind; otherwise
// an integer of 32 bits for size 4, else 16. A text malformed for its kind
// is refused (BadText), a number too wide for the slot too (OutOfRange).
ServoDefault ConvertServoDefault(const QString& def, const QString& minimum, int size, uint16_t modelCode);

// A record that was refused or not fully converted.
struct ImageIssue {
  int index;   // position in the table
  int slot;
  QString code;
  enum Kind { SlotOutOfRange, BadDecimals, BadText, OutOfRange } kind;
};

// Steps 2-4 of the load: clears the image for the kind of table (inverter:
// bytes 0, 1 and 3 of every slot, byte 2 kept; servo: all four bytes), sets
// the count and, per record in order, the slot's code and converted default.
// A record whose slot is outside 0..2047 is skipped (nothing written); a
// record whose default is refused gets its code and a 0 value. Later records
// overwrite earlier ones of the same slot.
std::vector<ImageIssue> FillImage(const std::vector<IPARA>& table, ParamImage& image);
std::vector<ImageIssue> FillImage(const std::vector<SPARA>& table, uint16_t modelCode, ParamImage& image);

// The drive the table is loaded for.
struct TableSelection {
  uint8_t productLine = 0;
  uint16_t modelCode = 0;
  uint16_t version = 0;
  uint16_t subVersion = 0;
  uint8_t language = 0;
};
TableSelection CurrentSelection();  // from the process-wide settings

enum class LoadStatus {
  Loaded,        // image, codes and count replaced
  NoTable,       // the model has no parameter table: image cleared, count 0
  GetterFailed,  // message shown; image, codes and count unchanged
};

struct LoadResult {
  LoadStatus status;
  QString getter;  // the getter called (empty for NoTable)
  int records = 0;
  std::vector<ImageIssue> issues;
};

// Loads the parameter table of `sel` and fills the value image with its
// defaults. A getter that fails shows "读取功能码信息失败!" / "Read function
// code information failed!" and changes nothing. The new image is built
// aside and committed whole.
LoadResult LoadParameterTable(CDbInterface& db, const TableSelection& sel);
LoadResult LoadParameterTable(CDbInterface& db);  // for the open project

}  // namespace paramimage
