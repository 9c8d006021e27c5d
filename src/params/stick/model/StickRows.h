#pragma once
// The copy stick's parameter set as the page and the dialog hold it: the
// stick image (ten header words and the register address and value of each
// parameter) and the list rows the user sees and edits (code text and
// value text of each parameter), with the conversions between the two.
//
// Header word 0 is the size word, word 1 the drive-type word (the drive's
// model register); the words travel with the rows unchanged.

#include "params/core/StickTexts.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace stick {

inline constexpr std::size_t kHeaderWords = 10;

struct StickImage {
  std::vector<uint16_t> header;     // exactly ten after an upload
  std::vector<uint16_t> addresses;  // addresses[i] belongs to values[i]
  std::vector<uint16_t> values;
  int byteCount = 0;  // 4 x pairs, set by a download
};

struct StickRow {
  QString code;   // list column 1
  QString value;  // list column 2
  // The word the value text was made from, while the row shows it; a lossy
  // text keeps its word this way.
  std::optional<params::stick::StickValue> kept;

  bool operator==(const StickRow& o) const { return code == o.code && value == o.value; }
};

// How the texts of a project are made.
struct TextRules {
  bool servo = true;  // product line other than 1
  uint16_t modelCode = 0;
  uint8_t language = 0;         // "未识别" / "Unidentified"
  bool upperCaseGroup = false;  // "FA34" (the dialog) rather than "Fa34" (the page)
  params::stick::ValueTable table;
};

// Removes the servo pairs at addresses 900-999 and from 5000 up (the list
// shows no parameter there), keeping the others in order and aligned.
void DropServoGaps(std::vector<uint16_t>& addresses, std::vector<uint16_t>& values);

// The rows of an image, one per pair in order; inverter codes use the row
// position (models 103 and 104 name rows from 900 on by their decimal
// address).
std::vector<StickRow> RowsOfImage(const std::vector<uint16_t>& addresses, const std::vector<uint16_t>& values,
                                  const TextRules& rules);

// The pairs of the rows, read whole before anything is used.
struct RowsToPairs {
  enum class Status { Ok, BadCode, BadValue } status = Status::Ok;
  int row = -1;  // the first refused row (0-based)
  QString code;  // its code text
  std::vector<uint16_t> addresses, values;
  bool ok() const { return status == Status::Ok; }
};
// A code text that names no register (empty, "未识别", any text that is not
// the code text of an address) refuses the row; so does a value text that
// is not a number of its kind or lies outside -32768..65535.
RowsToPairs PairsOfRows(const std::vector<StickRow>& rows, const TextRules& rules);

// The model code of a drive-type word (header word 1).
uint16_t ModelOfDriveType(uint16_t word);

// 100 numbered empty rows, the list of a fresh page or dialog.
std::vector<StickRow> EmptyRows(int count = 100);

}  // namespace stick
