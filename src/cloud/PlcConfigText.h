#pragma once
// The configuration text under which the cloud server keeps a PLC project's
// data points (the ConfigInfo of an upload, the "msg" of a download):
//
//   count ","  then one line per point:
//   index "," the eleven fields "," address "," area code "," width code "\n"
//
// The address is the point's register or coil address in upper-case
// hexadecimal without leading zeros, the area code the Modbus function that
// reads it (1 coils, 2 inputs, 3 holding registers, 4 input registers), the
// width code the number of registers (1 or 2); all three are those of the
// point's read request. There is no line break after the count.
//
// A field that holds a comma, a line break or starts with a double quote is
// written CSV-style: in double quotes, each quote doubled. Every other text
// is written as it is.

#include "core/PlcItems.h"
#include "platform/MessageService.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace cloud {

// A field as the configuration text carries it.
QString QuoteConfigField(const QString& field);

struct PlcConfigBuild {
  bool ok = false;
  QString text;
  bool notPlcModel = false;  // the model is none of 300-303, 500
  int badRow = -1;           // else the point whose address is beyond 0xFFFF (0-based)

  // "请打开或新建PLC工程！", or the address message naming the 1-based row.
  msg::Bilingual Message() const;
};

// The text of `points` for a project of `model`. Fails, naming the first
// such point, when a point has no read request in that model (not a PLC
// model, or an address beyond 0xFFFF).
PlcConfigBuild BuildPlcConfigText(const std::vector<_Struct_PLCARRAY>& points, uint16_t model);

enum class PlcConfigStatus {
  Ok,
  Empty,         // an empty text or a count of 0: "下载数据为空！"
  BadCount,      // the text before the first "," is no count
  TooMany,       // a count above kMaxPlcPoints
  MissingLines,  // fewer lines than the count
  ShortLine,     // a line with fewer than twelve items
  BadQuote,      // a quoted field without its closing quote, or text after it
};

struct PlcConfigParse {
  PlcConfigStatus status = PlcConfigStatus::Empty;
  std::vector<_Struct_PLCARRAY> points;
  int line = 0;  // the 1-based line of a ShortLine or BadQuote

  bool ok() const { return status == PlcConfigStatus::Ok; }
  msg::Bilingual Message() const;
};

// Reads a whole configuration text: the count, then that many lines, each
// split at commas outside quotes; the first item (the index) is skipped, the
// next eleven become fields 0-10 of a point, later items are ignored. A line
// may end in "\r\n". Text after the counted lines is ignored. Nothing is
// returned unless every line was read.
PlcConfigParse ParsePlcConfigText(const QString& text);

}  // namespace cloud
