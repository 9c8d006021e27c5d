#include "drivesim/Models.h"

#include <array>

namespace drivesim::detail {

namespace {

using S = Space;
using K = Kind;

// --- Servo drives (models 0, 1, 2) ---------------------------------------
//
// 0-599 Po, 600-799 Ho, 800-899 So, 900-999 live status area, 1000-1199 PL,
// 1200-2999 cam data, 3000-4999 built-in PLC program, 5500-9999 factory
// values (marker at 5500), 11000-14999 capture memory; the capture readout
// of channel 4 in RTU reads up to 15044, so the memory answers to 15099.
constexpr std::array kServoRanges{
    RangeSpec{S::Holding, 0, 899, K::Param},
    RangeSpec{S::Holding, 900, 999, K::Monitor},
    RangeSpec{S::Holding, 1000, 4999, K::Param},
    RangeSpec{S::Holding, 5500, 9999, K::Param},
    RangeSpec{S::Holding, 11000, 15099, K::Memory},
    RangeSpec{S::Holding, 0x2778, 0x278A, K::Command},  // IO forcing
    // Registers inside the parameter ranges that act or report.
    RangeSpec{S::Holding, 0x005D, 0x005E, K::Command},  // capture arm/status, stream/capture enable
    RangeSpec{S::Holding, 0x0063, 0x0064, K::Command},  // servo command, Po100 enable/status
    RangeSpec{S::Holding, 0x007D, 0x007D, K::Command},  // Po125: 3 starts homing
    RangeSpec{S::Holding, 0x0156, 0x0156, K::Command},  // Po342: multi-step start
    RangeSpec{S::Holding, 0x0229, 0x0229, K::Monitor},  // test-mode state (jog / tuning)
    RangeSpec{S::Holding, 0x0349, 0x0349, K::Command},  // So-41 mechanical origin
    RangeSpec{S::Holding, 0x0350, 0x0350, K::Command},  // So-48 write enable / unlock
    RangeSpec{S::Holding, 0x0495, 0x0496, K::Command},  // PL173 program word count, PL174 program loaded (program download)
    RangeSpec{S::Holding, 0x0452, 0x0455, K::Monitor},  // high-speed counter, capture
    RangeSpec{S::Holding, 0x045C, 0x045F, K::Monitor},
};

constexpr std::array kServoDefaults{
    RegValue{0x0004, 0},     // Po004
    RegValue{0x0008, 0},     // Po008 inertia identification type
    RegValue{0x000A, 10},    // Po010 rigidity
    RegValue{0x000D, 100},   // Po013 inertia ratio %
    RegValue{0x0064, 0},     // Po100 not enabled
    RegValue{0x007D, 0},     // Po125 homing start mode
    RegValue{0x01F9, 0},     // Po505
    RegValue{0x032D, 1000},  // jog speed, 0.1 r/min
    RegValue{0x0339, 0},     // So-25 angle identification
    RegValue{0x03B0, 0x0001},  // status word: servo ready
    RegValue{0x005D, 1},     // no capture armed
};

// DI1-DI8 and DO1-DO5 assignments (high byte logic, low byte function).
constexpr std::array kServoIoPresets02{
    RegValue{0x0197, 0x0100}, RegValue{0x0198, 0x010C}, RegValue{0x0199, 0x000E}, RegValue{0x019A, 0x000D},
    RegValue{0x019B, 0x0101}, RegValue{0x019C, 0x0106}, RegValue{0x019D, 0x0104}, RegValue{0x019E, 0x0105},
    RegValue{0x01A5, 0x0100}, RegValue{0x01A6, 0x0102}, RegValue{0x01A7, 0x0107}, RegValue{0x01A8, 0x0109},
    RegValue{0x01A9, 0x0106},
    RegValue{0x0268, 0x0000}, RegValue{0x0269, 0x0002},  // encoder resolution 131072, low word first
};
constexpr std::array kServoIoPresets2{
    RegValue{0x0197, 0x0100}, RegValue{0x0198, 0x010C}, RegValue{0x0199, 0x000E}, RegValue{0x019A, 0x000D},
    RegValue{0x019B, 0x0101}, RegValue{0x019C, 0x0106}, RegValue{0x019D, 0x0104}, RegValue{0x019E, 0x0105},
    RegValue{0x01A5, 0x0100}, RegValue{0x01A6, 0x0102}, RegValue{0x01A7, 0x0107}, RegValue{0x01A8, 0x0109},
    RegValue{0x01A9, 0x0106},
    RegValue{0x0268, 10000}, RegValue{0x0269, 0},  // 16-bit resolution on this model
};
constexpr std::array kServoIoPresets1{
    RegValue{0x0197, 0x0116}, RegValue{0x0198, 0x010C}, RegValue{0x0199, 0x000E}, RegValue{0x019A, 0x000D},
    RegValue{0x019B, 0x0101}, RegValue{0x019C, 0x0108}, RegValue{0x019D, 0x0122}, RegValue{0x019E, 0x0123},
    RegValue{0x01A5, 0x0100}, RegValue{0x01A6, 0x0102}, RegValue{0x01A7, 0x0103}, RegValue{0x01A8, 0x0105},
    RegValue{0x01A9, 0x0006},
    RegValue{0x0268, 0x0000}, RegValue{0x0269, 0x0002},
};

// Motor parameters (Ho) are not changed while the servo is enabled.
constexpr std::array kServoStop{StopRange{600, 799}};

// Model register 0x0296 (ranges: 11000-11029 or 11500-11599 model 0,
// 11030-11149 model 1, 21001-22999 model 2), drive model 0x0297 / 0x0317,
// encoder type 0x0317 / 0x0319, software version 0x0320 (So-00), C28 and
// FPGA versions 0x034D / 0x034E, third firmware 0x035C (model 1).
constexpr std::array kIdent0{
    RegValue{0x0296, 11000}, RegValue{0x0297, 2401}, RegValue{0x0317, 0},
    RegValue{0x0320, 111}, RegValue{0x034D, 101}, RegValue{0x034E, 100},
};
constexpr std::array kIdent1{
    RegValue{0x0296, 11040}, RegValue{0x0297, 2401}, RegValue{0x0317, 0},
    RegValue{0x0320, 104}, RegValue{0x034D, 101}, RegValue{0x034E, 100}, RegValue{0x035C, 102},
};
constexpr std::array kIdent2{
    RegValue{0x0296, 22000}, RegValue{0x0317, 1}, RegValue{0x0319, 0},
    RegValue{0x0320, 110}, RegValue{0x034D, 101}, RegValue{0x034E, 100},
};

// --- Inverters (models 100-107 and 200) ----------------------------------
//
// Parameters F000-FF99: high byte = group 0-15, low byte 0-99. Status block
// 0x1000-0x101F (model 200 to 0x1023), motor monitor 0x1310-0x1313, control
// registers 0x2000-0x2007.
constexpr std::array kInverterRanges{
    RangeSpec{S::Holding, 0x0000, 0x0F63, K::Param, 99},
    RangeSpec{S::Holding, 0x1000, 0x101F, K::Monitor},
    RangeSpec{S::Holding, 0x1310, 0x1313, K::Monitor},
    RangeSpec{S::Holding, 0x2000, 0x2007, K::Command},
    RangeSpec{S::Holding, 0x0800, 0x0800, K::Command},  // F800: identification method
};

constexpr std::array kInverterDefaults{
    RegValue{0x010B, 5000},  // F111 upper frequency, 0.01 Hz
    RegValue{0x010C, 0},     // F112 lower frequency
    RegValue{0x010D, 5000},  // F113 target frequency
    RegValue{0x0135, 800},   // F153
    RegValue{0x0200, 3},     // F200: run commands allowed
    RegValue{0x0201, 3},     // F201: stop commands allowed
    RegValue{0x0202, 2},     // F202: both directions
    RegValue{0x021D, 0},     // F229
    RegValue{0x0310, 1}, RegValue{0x0311, 2}, RegValue{0x0312, 3}, RegValue{0x0313, 4},
    RegValue{0x0314, 5}, RegValue{0x0315, 6}, RegValue{0x0316, 7}, RegValue{0x0317, 8},
    RegValue{0x0800, 0},     // F800: no identification
    RegValue{0x0803, 125},   // F803 motor rated current 12.5 A
    RegValue{0x0902, 2},     // F902 stop bits
    RegValue{0x1004, 540},   // DC bus voltage
    RegValue{0x1007, 35},    // drive temperature
    RegValue{0x100D, 2048}, RegValue{0x100E, 1024}, RegValue{0x100F, 0},  // AI1-AI3 raw
    RegValue{0x1310, 40},    // motor temperature
};

// What the terminals read: analog-input monitors F331-F333 and the input
// terminal states (DI1 and DI3 active).
constexpr std::array kInverterSamples{
    RegValue{0x031F, 512}, RegValue{0x0320, 256}, RegValue{0x0321, 128}, RegValue{0x100B, 0x05},
};

// Motor parameters and the identification results are not changed while
// the inverter runs.
constexpr std::array kInverterStop{StopRange{0x0801, 0x0963, 99}};

// Model register 0x0627 (F639), rating 0x0103, voltage class 0x0104,
// software version 0x0105, second version 0x0746 (F770).
constexpr std::array kIdent100{RegValue{0x0627, 2500}, RegValue{0x0103, 150}, RegValue{0x0104, 10},
                               RegValue{0x0105, 532}, RegValue{0x0746, 5328}};
constexpr std::array kIdent101{RegValue{0x0627, 300}, RegValue{0x0103, 150}, RegValue{0x0104, 10},
                               RegValue{0x0105, 300}, RegValue{0x0746, 3000}};
constexpr std::array kIdent102{RegValue{0x0627, 700}, RegValue{0x0103, 150}, RegValue{0x0104, 10},
                               RegValue{0x0105, 520}, RegValue{0x0746, 5200}};
constexpr std::array kIdent103{RegValue{0x0627, 3200}, RegValue{0x0103, 150}, RegValue{0x0104, 10},
                               RegValue{0x0105, 120}, RegValue{0x0746, 1200}};
constexpr std::array kIdent104{RegValue{0x0627, 3700}, RegValue{0x0103, 150}, RegValue{0x0104, 10},
                               RegValue{0x0105, 120}, RegValue{0x0746, 1200}};
constexpr std::array kIdent105{RegValue{0x0627, 4500}, RegValue{0x0103, 150}, RegValue{0x0104, 10},
                               RegValue{0x0105, 110}, RegValue{0x0746, 1100}};
// No value of 0x0627 alone names this model: the project connection takes it
// from a voltage class of 24 or more.
constexpr std::array kIdent106{RegValue{0x0627, 2500}, RegValue{0x0103, 150}, RegValue{0x0104, 24},
                               RegValue{0x0105, 100}, RegValue{0x0746, 1000}};
constexpr std::array kIdent107{RegValue{0x0627, 5650}, RegValue{0x0103, 150}, RegValue{0x0104, 10},
                               RegValue{0x0105, 100}, RegValue{0x0746, 1000}};
constexpr std::array kIdent200{RegValue{0x0627, 8000}, RegValue{0x0103, 150}, RegValue{0x0104, 10},
                               RegValue{0x0105, 134}, RegValue{0x0746, 1340}};

constexpr std::array kPresets200{RegValue{0x0902, 1}};

// Model 200 streams 36 registers from 0x1000.
constexpr std::array kRanges200{RangeSpec{S::Holding, 0x1020, 0x1023, K::Monitor}};

constexpr std::array kInverterScopeRanges{
    RangeSpec{S::Holding, 0x1300, 0x130F, K::Monitor},  // stream / second alarm block
    RangeSpec{S::Holding, 0x2100, 0x210A, K::Command},  // scope and capture control
    RangeSpec{S::Holding, 11000, 14999, K::Memory},
};
constexpr std::array kH0Ranges{RangeSpec{S::Holding, 0x4300, 0x4363, K::Param}};

// --- PLCs -----------------------------------------------------------------
//
// Models 300-302: V 0-3071 at 100+, M words at 0x140+, bits to 0x0E00;
// model 303: V 0-5119, AI as input registers 0-31. 0x0E00 answers Device
// Connect, 0x0296 the detection.
constexpr std::array kPlcSmallRanges{
    RangeSpec{S::Holding, 0x0000, 0x0E00, K::Param},
    RangeSpec{S::Bits, 0x0000, 0x0E00, K::Param},
};
constexpr std::array kPlc303Ranges{
    RangeSpec{S::Holding, 0x0000, 0x147F, K::Param},
    RangeSpec{S::Bits, 0x0000, 0x147F, K::Param},
    RangeSpec{S::Input, 0x0000, 0x001F, K::Monitor},
};

// The other vendor's PLC: bits S/X/Y/T/M/C to 0x0EFF and M1536-M4095 at
// 0xB000; words T/C and others to 0x0FFF, D0-D4095 at 0x1000, D4096-D11999
// at 0xA000.
constexpr std::array kDeltaRanges{
    RangeSpec{S::Bits, 0x0000, 0x0EFF, K::Param},
    RangeSpec{S::Bits, 0xB000, 0xB9FF, K::Param},
    RangeSpec{S::Holding, 0x0000, 0x0FFF, K::Param},
    RangeSpec{S::Holding, 0x1000, 0x1FFF, K::Param},
    RangeSpec{S::Holding, 0xA000, 0xBEDF, K::Param},
};

constexpr std::array<RegValue, 0> kNone{};
constexpr std::array<RangeSpec, 0> kNoRanges{};
constexpr std::array<StopRange, 0> kNoStop{};

const std::array kModels{
    ModelSpec{0, "VT31-G", Family::Servo, 0, kIdent0, kServoIoPresets02, kNoRanges},
    ModelSpec{1, "VT31-E", Family::Servo, 0, kIdent1, kServoIoPresets1, kNoRanges},
    ModelSpec{2, "VN26", Family::Servo, 0, kIdent2, kServoIoPresets2, kNoRanges},
    ModelSpec{100, "QX71", Family::Inverter, kInverterScope, kIdent100, kNone, kNoRanges},
    ModelSpec{101, "QB4L", Family::Inverter, 0, kIdent101, kNone, kNoRanges},
    ModelSpec{102, "QB4H", Family::Inverter, 0, kIdent102, kNone, kNoRanges},
    ModelSpec{103, "RW18", Family::Inverter, 0, kIdent103, kNone, kNoRanges},
    ModelSpec{104, "RM44", Family::Inverter, kH0Group, kIdent104, kNone, kNoRanges},
    ModelSpec{105, "QX71-P", Family::Inverter, 0, kIdent105, kNone, kNoRanges},
    ModelSpec{106, "RV90", Family::Inverter, kInverterScope, kIdent106, kNone, kNoRanges},
    ModelSpec{107, "QA2", Family::Inverter, 0, kIdent107, kNone, kNoRanges},
    ModelSpec{200, "VT17-Z", Family::Inverter200, 0, kIdent200, kPresets200, kRanges200},
    ModelSpec{300, "PK21", Family::PlcOrvan, 0, kNone, kNone, kPlcSmallRanges},
    ModelSpec{301, "PK23", Family::PlcOrvan, 0, kNone, kNone, kPlcSmallRanges},
    ModelSpec{302, "PK25", Family::PlcOrvan, 0, kNone, kNone, kPlcSmallRanges},
    ModelSpec{303, "PK40", Family::PlcOrvan, kPlcInputRegisters, kNone, kNone, kPlc303Ranges},
    ModelSpec{500, "DVP", Family::PlcDelta, 0, kNone, kNone, kNoRanges},
};

const FamilySpec kServoFamily{kServoRanges, kServoDefaults, kServoStop, {1, 2, 3, 4}, {}};
const FamilySpec kInverterFamily{kInverterRanges, kInverterDefaults, kInverterStop, {5, 3, 6, 4}, kInverterSamples};
const FamilySpec kInverter200Family{kInverterRanges, kInverterDefaults, kInverterStop, {3, 3, 5, 4}, kInverterSamples};
const FamilySpec kPlcOrvanFamily{kNoRanges, kNone, kNoStop, {2, 3, 0, 0}, {}};
const FamilySpec kPlcDeltaFamily{kDeltaRanges, kNone, kNoStop, {2, 3, 0, 0}, {}};

}  // namespace

const ModelSpec* FindModel(int code) {
  for (const auto& m : kModels)
    if (m.code == code) return &m;
  return nullptr;
}

const FamilySpec& FamilyOf(Family family) {
  switch (family) {
    case Family::Servo: return kServoFamily;
    case Family::Inverter: return kInverterFamily;
    case Family::Inverter200: return kInverter200Family;
    case Family::PlcOrvan: return kPlcOrvanFamily;
    case Family::PlcDelta: return kPlcDeltaFamily;
  }
  return kServoFamily;
}

std::span<const ModelSpec> AllModels() { return kModels; }

std::span<const RangeSpec> FeatureRanges(Feature feature) {
  switch (feature) {
    case kInverterScope: return kInverterScopeRanges;
    case kH0Group: return kH0Ranges;
    case kPlcInputRegisters: return {};
  }
  return {};
}

}  // namespace drivesim::detail
