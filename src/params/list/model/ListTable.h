#pragma once
// What the parameter-list engine needs to know of one product line's table:
// its records (code, slot, group, editor kind, the fixed texts of the
// columns), how a slot of the value image holds a value, and the value
// codec that turns a slot's value into the text a row shows and a text
// back into a value. The inverter list and the servo list each give one
// implementation over the records the parameter database delivers; the
// engine (ParamList) holds rows, marks and the image write-back for both.

#include "core/ParamImage.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace params::list {

// What showing a value depends on besides its record. Each product line
// reads what it needs and ignores the rest.
struct ValueContext {
  uint16_t modelCode = 0;
  uint8_t language = 0;
  double ratedPower = 0.0;            // kW: the inverter's motor parameters
  std::optional<int> pressureUnit;    // model 104: the FA34 value
};

// A value as a row shows it, with the value the text was made from and the
// format (the inverter's decimals) it was made with. While the text is the
// one made here, the kept value is the row's value: nothing reads it back
// from the text. A text set from outside (a list file) is read with the
// format when it is needed; `readable` says whether that succeeds.
struct RowValue {
  QString text;
  uint32_t value = 0;
  bool hasValue = false;
  int format = 0;
  bool readable = true;

  bool operator==(const RowValue&) const = default;
};

enum class ReadStatus {
  Ok,
  NoValue,  // "-" or "—": the slot holds no value
  Invalid,  // not a value of the parameter's kind, or out of its width
};

struct ReadResult {
  ReadStatus status = ReadStatus::Invalid;
  uint32_t value = 0;
};

class ListTable {
 public:
  virtual ~ListTable() = default;

  virtual int RecordCount() const = 0;
  virtual const QString& Code(int record) const = 0;
  virtual int Slot(int record) const = 0;  // may lie outside 0..2047 in bad data
  virtual const QString& Group(int record) const = 0;
  virtual int EditorKind(int record) const = 0;

  // Columns of a row: column 0 is the row number and ValueColumn() the
  // value; Text gives every other column of a record.
  virtual int ColumnCount() const = 0;
  virtual int ValueColumn() const = 0;
  virtual QString Text(int record, int column, const ValueContext& ctx) const = 0;

  // The value a slot of an image holds; nullopt for the no-value mark.
  virtual std::optional<uint32_t> SlotValue(const paramimage::ParamImage& image, int slot) const = 0;
  // Stores a value of the record into its slot (nullopt: the no-value mark),
  // touching only the bytes the product line keeps a value in.
  virtual void StoreValue(paramimage::ParamImage& image, int record, std::optional<uint32_t> value) const = 0;
  // The image of the table's defaults (a project too old to be matched by
  // code takes them).
  virtual void FillDefaults(paramimage::ParamImage& image) const = 0;

  // The text of a value of the record (nullopt: no value).
  virtual RowValue Show(int record, std::optional<uint32_t> value, const ValueContext& ctx) const = 0;
  // A text read with a format (as RowValue::format gives it).
  virtual ReadResult Read(int record, const QString& text, int format) const = 0;
  // The format a text set from outside is read with, given the value the
  // row showed before (a row keeps the format its text was made with).
  virtual int TextFormat(int record, const QString& text, const RowValue& current, const ValueContext& ctx) const = 0;

  bool ValidSlot(int record) const {
    const int s = Slot(record);
    return s >= 0 && s < kParamSlotCount;
  }
};

// A table over one product line's records (IPARA, SPARA): the records in
// table order and what the engine reads of each straight from its fields.
template <class Rec>
class RecordTable : public ListTable {
 public:
  explicit RecordTable(std::vector<Rec> records) : records_(std::move(records)) {}

  const std::vector<Rec>& records() const { return records_; }
  const Rec& Record(int record) const { return records_.at(static_cast<std::size_t>(record)); }

  int RecordCount() const override { return static_cast<int>(records_.size()); }
  const QString& Code(int record) const override { return Record(record).code; }
  int Slot(int record) const override { return Record(record).slot; }
  const QString& Group(int record) const override { return Record(record).group; }

 private:
  std::vector<Rec> records_;
};

}  // namespace params::list
