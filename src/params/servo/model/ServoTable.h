#pragma once
// The servo parameter list's table for the list engine: the SPARA records
// of the project's model, shown and read through the servo value codec
// (params/core/ServoCodec.h). A slot holds a 32-bit value in its four bytes;
// 0x80000000 marks no value. A 16-bit kind keeps its value in bytes 1 and 0.
//
// Columns: 0 row number, 1 code, 2 name, 3 value, 4 unit, 5 control mode,
// 6 minimum, 7 maximum, 8 default, 9 effective mode.

#include "nobra/Records.h"
#include "params/core/ServoCodec.h"
#include "params/list/model/ListTable.h"

#include <vector>

namespace params::servo {

class ServoTable : public list::RecordTable<SPARA> {
 public:
  ServoTable(std::vector<SPARA> records, uint16_t modelCode);

  uint16_t modelCode() const { return model_; }
  Type TypeOfRecord(int record) const { return TypeOf(Record(record), model_); }

  // The editor a record opens: 2 two-parameter (CSParaSet2), 3
  // four-parameter (CSParaSet3), otherwise 1 (CSParaSet1).
  int EditorKind(int record) const override;

  int ColumnCount() const override { return 10; }
  int ValueColumn() const override { return 3; }
  QString Text(int record, int column, const list::ValueContext& ctx) const override;

  std::optional<uint32_t> SlotValue(const paramimage::ParamImage& image, int slot) const override;
  void StoreValue(paramimage::ParamImage& image, int record, std::optional<uint32_t> value) const override;
  void FillDefaults(paramimage::ParamImage& image) const override;

  list::RowValue Show(int record, std::optional<uint32_t> value, const list::ValueContext& ctx) const override;
  list::ReadResult Read(int record, const QString& text, int format) const override;
  int TextFormat(int record, const QString& text, const list::RowValue& current,
                 const list::ValueContext& ctx) const override;

 private:
  uint16_t model_;
};

}  // namespace params::servo
