/*
 * Builds a drive's register image from layered tables, then serves range checks, 32-bit access and
 * the parameter list from it. Value, kind and flags of a holding register lie in parallel arrays
 * indexed by address, while limits are kept in a map for just the registers that have them. The
 * constructor lays down the kinds first and the values after them, and a later layer overwrites an
 * earlier one.
 */
#include "drivesim/RegisterSpace.h"

#include "drivesim/Defaults.h"

namespace drivesim::detail {

namespace {

constexpr uint8_t kFlagListed = 1u << 2;  // in the parameter list (beside the DefaultFlag bits)

}  // namespace

RegisterSpace::RegisterSpace(const ModelSpec& spec, const DefaultsTable* defaults)
    : spec_(spec), family_(FamilyOf(spec.family)) {
  hold_.assign(kSpace, 0);
  kind_.assign(kSpace, static_cast<uint8_t>(Kind::None));
  flags_.assign(kSpace, 0);
  if (IsPlc()) {
    bits_.assign(kSpace, 0);
    bitKind_.assign(kSpace, static_cast<uint8_t>(Kind::None));
    input_.assign(kSpace, 0);
    inputKind_.assign(kSpace, static_cast<uint8_t>(Kind::None));
  }
  // Kinds must be in place before any default: SetDefault lists only registers of kind Param, and
  // ApplyDefaults skips rows by kind.
  ApplyRanges(family_.ranges);
  for (Feature f : {kInverterScope, kH0Group, kPlcInputRegisters})
    if (spec_.features & f) ApplyRanges(FeatureRanges(f));
  ApplyRanges(spec_.extraRanges);
  for (const auto& s : family_.stopToChange)
    for (uint32_t a = s.first; a <= s.last; ++a)
      if ((a & 0xFF) <= s.lowMax) flags_[a] |= kDefaultStop;
  for (const auto& v : family_.defaults) SetDefault(v.address, v.value);
  for (const auto& v : spec_.presets) SetDefault(v.address, v.value);
  if (defaults) ApplyDefaults(*defaults);
  for (const auto& v : family_.samples) hold_[v.address] = v.value;
  // Identity comes last so that no other table overrides it. The change to ReadOnly also takes the
  // register out of ParameterList, even if a default had listed it.
  for (const auto& v : spec_.identity) {
    hold_[v.address] = v.value;
    kind_[v.address] = static_cast<uint8_t>(Kind::ReadOnly);
  }
}

void RegisterSpace::ApplyRanges(std::span<const RangeSpec> ranges) {
  for (const auto& r : ranges) {
    std::vector<uint8_t>* kinds = &kind_;
    if (r.space == Space::Bits) kinds = &bitKind_;
    if (r.space == Space::Input) kinds = &inputKind_;
    // The bit and input arrays are sized for a PLC alone; for other families such ranges are
    // skipped.
    if (kinds->empty()) continue;
    // lowMax limits the low address byte on every page: 0x0100 to 0x02FF with lowMax 0x1F covers
    // 0x0100-0x011F and 0x0200-0x021F. The 32-bit counter lets a range end at 0xFFFF without
    // wrapping.
    for (uint32_t a = r.first; a <= r.last; ++a)
      if ((a & 0xFF) <= r.lowMax) (*kinds)[a] = static_cast<uint8_t>(r.kind);
  }
}

void RegisterSpace::SetDefault(uint16_t address, uint16_t value) {
  hold_[address] = value;
  if (kind_[address] == static_cast<uint8_t>(Kind::Param)) flags_[address] |= kFlagListed;
}

void RegisterSpace::ApplyDefaults(const DefaultsTable& table) {
  for (const auto& row : table.rows) {
    if (row.model != -1 && row.model != spec_.code) continue;
    const auto k = static_cast<Kind>(kind_[row.address]);
    if (k != Kind::Param && k != Kind::Command && k != Kind::ReadOnly) continue;
    bool identity = false;
    for (const auto& v : spec_.identity) identity = identity || v.address == row.address;
    if (identity) continue;  // the model table names the model
    SetDefault(row.address, row.value);
    // A register the drive's protocols write (a command) stays writable
    // whatever the parameter list says about editing it.
    const uint8_t rowFlags = k == Kind::Command ? static_cast<uint8_t>(row.flags & ~kDefaultReadOnly) : row.flags;
    // The row replaces the read-only and stop bits set before, while the listed bit from
    // SetDefault survives the mask.
    flags_[row.address] = static_cast<uint8_t>((flags_[row.address] & ~(kDefaultReadOnly | kDefaultStop)) | rowFlags);
    // A row without limits removes those of an earlier row for the same address, so the last
    // matching row decides.
    if (row.hasMin || row.hasMax) limits_[row.address] = Limits{row.hasMin, row.hasMax, row.min, row.max};
    else limits_.erase(row.address);
  }
}

uint8_t RegisterSpace::CheckRange(uint16_t address, uint16_t value) const {
  auto it = limits_.find(address);
  if (it == limits_.end()) return 0;
  const Limits& l = it->second;
  // A negative minimum makes the register signed: with a minimum of -100, 0xFFF6 is compared as
  // -10; otherwise it is 65526.
  const bool isSigned = l.hasMin && l.min < 0;
  const int32_t v = isSigned ? static_cast<int16_t>(value) : static_cast<int32_t>(value);
  if ((l.hasMin && v < l.min) || (l.hasMax && v > l.max)) return family_.codes.outOfRange;
  return 0;
}

int32_t RegisterSpace::Get32(uint16_t address) const {
  // The word order must mirror Put32: 70000 is 0x00011170, kept as 0x1170, 0x0001, or the other
  // way round on model 2.
  const uint32_t a = hold_[address], b = hold_[static_cast<uint16_t>(address + 1)];
  return static_cast<int32_t>(spec_.code == 2 ? (a << 16 | b) : (b << 16 | a));
}

void RegisterSpace::Put32(uint16_t address, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  const auto lo = static_cast<uint16_t>(u & 0xFFFF);
  const auto hi = static_cast<uint16_t>(u >> 16);
  const auto next = static_cast<uint16_t>(address + 1);
  // Model 2 keeps the high word first in its live status pairs.
  if (spec_.code == 2) {
    hold_[address] = hi;
    hold_[next] = lo;
  } else {
    hold_[address] = lo;
    hold_[next] = hi;
  }
}

std::vector<uint16_t> RegisterSpace::ParameterList() const {
  std::vector<uint16_t> out;
  for (uint32_t a = 0; a < kSpace; ++a)
    if ((flags_[a] & kFlagListed) && kind_[a] == static_cast<uint8_t>(Kind::Param)) out.push_back(static_cast<uint16_t>(a));
  return out;
}

}  // namespace drivesim::detail
