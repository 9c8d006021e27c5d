#pragma once
// The inverter parameter list's table for the list engine: the IPARA
// records of the project's model, shown and read through the inverter value
// codec and its one decimals rule (params/core/InverterCodec.h). A slot holds
// a 16-bit word in bytes 1 and 0; bytes 3, 1 and 0 at 0xFF mark no value.
//
// Columns: 0 row number, 1 code, 2 name, 3 value, 4 minimum, 5 maximum,
// 6 unit, 7 effective mode. On model 104 the sixteen pressure parameters
// show the unit of the pressure unit (FA34) and eight of them their limits
// in that unit's decimals; with FA34 holding no valid unit these three
// columns are empty.

#include "nobra/Records.h"
#include "params/list/model/ListTable.h"

#include <vector>

namespace params::inverter {

// The pressure unit a context carries for an FA34 slot without a value.
inline constexpr int kNoPressureUnit = -1;

class InverterTable : public list::RecordTable<IPARA> {
 public:
  explicit InverterTable(std::vector<IPARA> records = {});

  int EditorKind(int record) const override { return Record(record).editor; }

  int ColumnCount() const override { return 8; }
  int ValueColumn() const override { return 3; }
  QString Text(int record, int column, const list::ValueContext& ctx) const override;

  std::optional<uint32_t> SlotValue(const paramimage::ParamImage& image, int slot) const override;
  void StoreValue(paramimage::ParamImage& image, int record, std::optional<uint32_t> value) const override;
  void FillDefaults(paramimage::ParamImage& image) const override;

  list::RowValue Show(int record, std::optional<uint32_t> value, const list::ValueContext& ctx) const override;
  list::ReadResult Read(int record, const QString& text, int format) const override;
  int TextFormat(int record, const QString& text, const list::RowValue& current,
                 const list::ValueContext& ctx) const override;

};

// The pressure unit of a context from the FA34 word (nullopt: no value).
int PressureUnitOf(std::optional<uint32_t> fa34Word);

}  // namespace params::inverter
