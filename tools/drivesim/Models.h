#pragma once
// Register maps of the simulated drive models, as data: which addresses each
// model answers and how (ranges), the values it starts with, and the
// identification, rating and version registers that tell its model apart.

#include <cstdint>
#include <span>

namespace drivesim::detail {

enum class Family : uint8_t { Servo, Inverter, Inverter200, PlcOrvan, PlcDelta };

// How an address behaves.
enum class Kind : uint8_t {
  None = 0,  // not mapped: exception 2
  Param,     // read and write
  ReadOnly,  // identification, rating, version: a write gets the family's "not modifiable" code
  Monitor,   // live value, read only: a write gets exception 2
  Command,   // read and write, a write makes the drive act
  Memory,    // capture memory, read only: a write gets exception 2
};

// The three Modbus data spaces. Coils and discrete inputs share one bit
// space, the way the PLC areas address them (written as coils, read as
// discrete inputs).
enum class Space : uint8_t { Holding, Bits, Input };

struct RangeSpec {
  Space space;
  uint16_t first;
  uint16_t last;
  Kind kind;
  uint8_t lowMax = 0xFF;  // inverter parameter groups: low byte 0..99 only
};

struct RegValue {
  uint16_t address;
  uint16_t value;
};

// Address ranges whose writes are refused while the drive runs (inverter)
// or is enabled (servo).
struct StopRange {
  uint16_t first;
  uint16_t last;
  uint8_t lowMax = 0xFF;
};

// Exception codes by which a family refuses a write.
struct ExceptionCodes {
  uint8_t readOnly;    // parameter that may not be modified
  uint8_t outOfRange;  // value outside the parameter's range
  uint8_t running;     // stop (disable) the drive first
  uint8_t fault;       // drive in fault
};

enum Feature : uint32_t {
  kInverterScope = 1u << 0,  // 0x2100-0x210A, stream at 0x1300, capture memory, function 0x47
  kH0Group = 1u << 1,        // H0 parameters at 0x4300-0x4363
  kPlcInputRegisters = 1u << 2,
};

struct ModelSpec {
  int code;
  const char* name;
  Family family;
  uint32_t features;
  std::span<const RegValue> identity;  // read-only registers that identify the model
  std::span<const RegValue> presets;   // model-specific parameter values
  std::span<const RangeSpec> extraRanges;
};

struct FamilySpec {
  std::span<const RangeSpec> ranges;  // later entries override earlier ones
  std::span<const RegValue> defaults;
  std::span<const StopRange> stopToChange;
  ExceptionCodes codes;
  // Readings of the drive's terminals, set after the defaults table (whose
  // rows give the read-only monitor parameters a default of 0).
  std::span<const RegValue> samples = {};
};

const ModelSpec* FindModel(int code);
const FamilySpec& FamilyOf(Family family);
std::span<const ModelSpec> AllModels();

// Ranges of the optional features.
std::span<const RangeSpec> FeatureRanges(Feature feature);

}  // namespace drivesim::detail
