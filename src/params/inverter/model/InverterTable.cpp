#include "params/inverter/model/InverterTable.h"

#include "params/core/InverterCodec.h"
#include "params/core/ParamTableLoad.h"

namespace params::inverter {

namespace {

DecimalsContext DecimalsOf(const list::ValueContext& ctx) {
  DecimalsContext d;
  d.modelCode = ctx.modelCode;
  d.ratedPower = ctx.ratedPower;
  d.pressureUnit = ctx.pressureUnit;
  return d;
}

}  // namespace

int PressureUnitOf(std::optional<uint32_t> fa34Word) {
  if (!fa34Word) return kNoPressureUnit;
  return static_cast<int>(*fa34Word & 0xFFFFu);
}

InverterTable::InverterTable(std::vector<IPARA> records) : RecordTable(std::move(records)) {}

QString InverterTable::Text(int record, int column, const list::ValueContext& ctx) const {
  const IPARA& r = Record(record);
  switch (column) {
    case 1: return r.code;
    case 2: return r.name;
    case 7: return r.mode;
    default: break;
  }
  const bool pressure = ctx.modelCode == 104 && ctx.pressureUnit && IsPressureCode(r.code);
  const bool knownUnit = pressure && PressureUnitDecimals(*ctx.pressureUnit).has_value();
  switch (column) {
    case 4:
    case 5: {
      const QString& limit = column == 4 ? r.minimum : r.maximum;
      if (!pressure) return limit;
      if (!knownUnit) return {};
      return IsPressureLimitCode(r.code) ? PressureLimitText(limit, *ctx.pressureUnit) : limit;
    }
    case 6:
      if (!pressure) return r.unit;
      return knownUnit ? PressureUnitText(*ctx.pressureUnit) : QString();
    default: return {};
  }
}

std::optional<uint32_t> InverterTable::SlotValue(const paramimage::ParamImage& image, int slot) const {
  if (slot < 0 || slot >= kParamSlotCount) return std::nullopt;
  const auto s = static_cast<std::size_t>(slot);
  if (paramimage::IsInverterNoValue(image.byte3[s], image.byte1[s], image.byte0[s])) return std::nullopt;
  return uint32_t{image.byte1[s]} << 8 | image.byte0[s];
}

void InverterTable::StoreValue(paramimage::ParamImage& image, int record, std::optional<uint32_t> value) const {
  if (!ValidSlot(record)) return;
  const auto s = static_cast<std::size_t>(Slot(record));
  if (!value) {
    image.byte3[s] = image.byte1[s] = image.byte0[s] = 0xFF;
    return;
  }
  // A slot that held the no-value mark holds a value now: its mark goes,
  // or a word of 0xFFFF would read back as no value.
  if (image.byte3[s] == 0xFF) image.byte3[s] = 0;
  image.byte1[s] = static_cast<uint8_t>(*value >> 8);
  image.byte0[s] = static_cast<uint8_t>(*value);
}

void InverterTable::FillDefaults(paramimage::ParamImage& image) const { paramimage::FillImage(records(), image); }

list::RowValue InverterTable::Show(int record, std::optional<uint32_t> value, const list::ValueContext& ctx) const {
  const IPARA& r = Record(record);
  std::optional<uint16_t> word;
  if (value) word = static_cast<uint16_t>(*value);
  const ValueText v = ShowValue(word, r.code, r.decimals, DecimalsOf(ctx));
  list::RowValue out;
  out.text = v.text;
  out.value = word.value_or(0);
  out.hasValue = v.hasValue;
  out.format = v.decimals;
  return out;
}

list::ReadResult InverterTable::Read(int, const QString& text, int format) const {
  // Texts from outside are cut after their decimals, as the list has always
  // read them back.
  const ParsedWord p = ParseText(text, format, true);
  switch (p.status) {
    case ParseStatus::Ok: return {list::ReadStatus::Ok, p.word};
    case ParseStatus::NoValue: return {list::ReadStatus::NoValue, 0};
    default: return {list::ReadStatus::Invalid, 0};
  }
}

int InverterTable::TextFormat(int record, const QString& text, const list::RowValue& current,
                              const list::ValueContext& ctx) const {
  const IPARA& r = Record(record);
  if (r.code == u"F105") {
    // F105's decimals follow its value: a text with three decimals is read with three.
    const qsizetype point = text.indexOf(u'.');
    return point >= 0 && text.size() - point - 1 == 3 ? 3 : 2;
  }
  // The decimals the row's text was made with; a row without value takes
  // those the rule gives now.
  if (current.hasValue) return current.format;
  return DecimalsFor(r.code, r.decimals, 0, DecimalsOf(ctx));
}

}  // namespace params::inverter
