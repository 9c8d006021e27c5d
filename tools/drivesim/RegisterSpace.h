#pragma once
// The register space of one simulated drive: the holding registers with how
// each address behaves (its kind), its access flags and range, and for the
// PLCs the bit space and the input registers. Built from the model's map,
// the family's and model's values, the defaults table, the terminal
// readings and the identification registers, in that order. Not locked:
// the drive that owns it serialises access.

#include "drivesim/Models.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace drivesim::detail {

struct DefaultsTable;

inline constexpr std::size_t kSpace = 0x10000;

class RegisterSpace {
 public:
  RegisterSpace(const ModelSpec& spec, const DefaultsTable* defaults);

  const ModelSpec& spec() const { return spec_; }
  const FamilySpec& family() const { return family_; }
  int model() const { return spec_.code; }
  bool IsServo() const { return spec_.family == Family::Servo; }
  bool IsInverter() const { return spec_.family == Family::Inverter || spec_.family == Family::Inverter200; }
  bool Is200() const { return spec_.family == Family::Inverter200; }
  bool IsPlc() const { return spec_.family == Family::PlcOrvan || spec_.family == Family::PlcDelta; }
  bool HasInverterScope() const { return (spec_.features & kInverterScope) != 0; }

  // The stored words, as written (live readings that replace a word on
  // the line are the behaviours' business).
  uint16_t& operator[](uint16_t address) { return hold_[address]; }
  uint16_t operator[](uint16_t address) const { return hold_[address]; }
  std::vector<uint16_t>& words() { return hold_; }

  Kind KindOf(uint16_t address) const { return static_cast<Kind>(kind_[address]); }
  uint8_t Flags(uint16_t address) const { return flags_[address]; }  // DefaultFlag bits
  // Kinds of the PLC spaces; empty for a drive without them.
  const std::vector<uint8_t>& BitKinds() const { return bitKind_; }
  const std::vector<uint8_t>& InputKinds() const { return inputKind_; }
  const std::vector<uint8_t>& HoldingKinds() const { return kind_; }

  // PLC bit space and input registers (PLCs only; false / 0 for others).
  bool Bit(uint16_t address) const { return !bits_.empty() && bits_[address] != 0; }
  void SetBit(uint16_t address, bool value) {
    if (!bits_.empty()) bits_[address] = value ? 1 : 0;
  }
  uint16_t Input(uint16_t address) const { return input_.empty() ? 0 : input_[address]; }
  void SetInput(uint16_t address, uint16_t value) {
    if (!input_.empty()) input_[address] = value;
  }

  // The family's "out of range" code when `value` lies outside the range a
  // defaults-table row gave the address (signed when its minimum is below
  // zero); 0 otherwise.
  uint8_t CheckRange(uint16_t address, uint16_t value) const;

  // 32-bit live-status pairs: low word first, high word first on model 2.
  int32_t Get32(uint16_t address) const;
  void Put32(uint16_t address, int32_t value);

  // Registers of the parameter list, ascending.
  std::vector<uint16_t> ParameterList() const;

 private:
  struct Limits {
    bool hasMin = false, hasMax = false;
    int32_t min = 0, max = 0;
  };

  void ApplyRanges(std::span<const RangeSpec> ranges);
  void SetDefault(uint16_t address, uint16_t value);
  void ApplyDefaults(const DefaultsTable& table);

  const ModelSpec& spec_;
  const FamilySpec& family_;
  std::vector<uint16_t> hold_;
  std::vector<uint8_t> kind_;
  std::vector<uint8_t> flags_;
  std::unordered_map<uint16_t, Limits> limits_;
  std::vector<uint8_t> bits_, bitKind_;
  std::vector<uint16_t> input_;
  std::vector<uint8_t> inputKind_;
};

}  // namespace drivesim::detail
