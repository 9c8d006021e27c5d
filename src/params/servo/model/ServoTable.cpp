/*
 * Supplies the list engine with servo parameter records and keeps each parameter's 32-bit value
 * spread over the four byte arrays of the image. A stored value leaves through SlotValue and is
 * formatted by Show; typed text comes in through Read and goes back to the image through
 * StoreValue. The model code given at construction takes part in choosing each record's type, so
 * formatting, parsing, storing width and defaults all depend on it. An absent value is an empty
 * optional outside the image and kNoValue inside it.
 */
#include "params/servo/model/ServoTable.h"

#include "params/core/ParamTableLoad.h"

namespace params::servo {

ServoTable::ServoTable(std::vector<SPARA> records, uint16_t modelCode)
    : RecordTable(std::move(records)), model_(modelCode) {}

int ServoTable::EditorKind(int record) const {
  // The form of the minimum text alone decides the editor; the two-parameter test comes first and
  // wins if both would match.
  const QString& min = Record(record).minimum;
  if (IsTwoParamMinimum(min)) return 2;
  if (IsFourParamMinimum(min)) return 3;
  return 1;
}

QString ServoTable::Text(int record, int column, const list::ValueContext&) const {
  const SPARA& r = Record(record);
  // Columns 0 and 3 have no text here and give an empty string; the value's text comes from Show.
  switch (column) {
    case 1: return r.code;
    case 2: return r.name;
    case 4: return r.unit;
    case 5: return r.ctrlMode;
    case 6: return r.minimum;
    case 7: return r.maximum;
    case 8: return r.def;
    case 9: return r.mode;
    default: return {};
  }
}

std::optional<uint32_t> ServoTable::SlotValue(const paramimage::ParamImage& image, int slot) const {
  if (slot < 0 || slot >= kParamSlotCount) return std::nullopt;
  const auto s = static_cast<std::size_t>(slot);
  // Bytes 3 to 0 holding 12, 34, 56, 78 (hex) give 0x12345678. Each high byte is widened before
  // its shift, so a top byte of 0x80 or more does not run into the sign bit of an int.
  const uint32_t v = uint32_t{image.byte3[s]} << 24 | uint32_t{image.byte2[s]} << 16 |
                     uint32_t{image.byte1[s]} << 8 | image.byte0[s];
  if (v == kNoValue) return std::nullopt;
  return v;
}

void ServoTable::StoreValue(paramimage::ParamImage& image, int record, std::optional<uint32_t> value) const {
  if (!ValidSlot(record)) return;
  const auto s = static_cast<std::size_t>(Slot(record));
  const uint32_t v = value.value_or(kNoValue);
  const Kind kind = TypeOfRecord(record).kind;
  // A slot that held the no-value mark holds a value now: the mark goes,
  // or a 16-bit 0 would read back as no value.
  const bool wide = !value || kind == Kind::Value32 || !SlotValue(image, Slot(record));
  // Storing a 16-bit 5 over 0x80000000 writes all four bytes and gives 0x00000005; storing 7 after
  // that writes bytes 1 and 0 only and leaves the upper two as they are.
  if (wide) {
    image.byte3[s] = static_cast<uint8_t>(v >> 24);
    image.byte2[s] = static_cast<uint8_t>(v >> 16);
  }
  image.byte1[s] = static_cast<uint8_t>(v >> 8);
  image.byte0[s] = static_cast<uint8_t>(v);
}

void ServoTable::FillDefaults(paramimage::ParamImage& image) const {
  paramimage::FillImage(records(), model_, image);
}

list::RowValue ServoTable::Show(int record, std::optional<uint32_t> value, const list::ValueContext& ctx) const {
  list::RowValue out;
  // An absent value shows as a dash and returns before hasValue is set, so the dash is not taken
  // for a number.
  if (!value) {
    out.text = QStringLiteral("\u2014");
    return out;
  }
  const RowValue shown = servo::Show(*value, TypeOfRecord(record), ctx.language);
  out.text = shown.text;
  out.value = *value;
  out.hasValue = true;
  return out;
}

list::ReadResult ServoTable::Read(int record, const QString& text, int) const {
  const Parsed p = Parse(text, TypeOfRecord(record));
  switch (p.status) {
    case ParseStatus::Ok: return {list::ReadStatus::Ok, p.value};
    case ParseStatus::NoValue: return {list::ReadStatus::NoValue, 0};
    default: return {list::ReadStatus::Invalid, 0};
  }
}

int ServoTable::TextFormat(int, const QString&, const list::RowValue&, const list::ValueContext&) const { return 0; }

}  // namespace params::servo
