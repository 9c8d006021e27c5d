#pragma once
// The value image of the open project: 2048 slots of 32 bits kept as four
// byte planes, the function code held in each slot, and the number of
// records of the loaded parameter table. LoadParameterTable
// (params/core/ParamTableLoad.h) fills it with the defaults of the drive's
// parameter table.
//
// The image is shared by the parameter lists, their editors, the transfers,
// the copy stick and the project file. Code that touches it from more than
// one thread holds ParamImageMutex() while it reads or writes.

#include <QString>

#include <array>
#include <cstdint>
#include <mutex>

inline constexpr int kParamSlotCount = 2048;

extern std::array<uint8_t, kParamSlotCount> g_ParamImageByte0;  // bits 0-7
extern std::array<uint8_t, kParamSlotCount> g_ParamImageByte1;  // bits 8-15
extern std::array<uint8_t, kParamSlotCount> g_ParamImageByte2;  // bits 16-23
extern std::array<uint8_t, kParamSlotCount> g_ParamImageByte3;  // bits 24-31
extern std::array<QString, kParamSlotCount> g_SlotCodes;        // "F105", "Po001"; empty = no record
extern int g_ParamCount;                                          // records of the loaded table

std::recursive_mutex& ParamImageMutex();

namespace paramimage {

// No-value markers: an inverter slot has bytes 3, 1 and 0 = 0xFF (byte 2 is
// not part of it); a servo slot holds 0x80000000.
inline constexpr uint32_t kServoNoValue = 0x80000000u;
bool IsInverterNoValue(uint8_t byte3, uint8_t byte1, uint8_t byte0);

// A copy of the image, for staging a change and committing it whole.
struct ParamImage {
  std::array<uint8_t, kParamSlotCount> byte0{}, byte1{}, byte2{}, byte3{};
  std::array<QString, kParamSlotCount> codes;
  int count = 0;

  uint32_t Value(int slot) const;           // slot must be in 0..2047
  void SetValue(int slot, uint32_t value);  // all four bytes
};

ParamImage CaptureParamImage();            // copy of the globals
void CommitParamImage(const ParamImage&);  // replaces the globals

}  // namespace paramimage
