/*
 * Maps device model names to numeric codes, codes to drive families, and families to the registers
 * a backup reads and a restore may write. A port's name and type go through ModelCodeOfPort to a
 * code, FamilyOf turns that into a family, and the functions after it work from the family. The
 * tables are constant, so the functions share no changing state and can be called in any order.
 */
#include "cloudsim/Models.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace cloudsim {

namespace {
struct NamedModel {
  std::string_view name;
  int code;
};
// Names match whole and case-sensitively. VT31 and VT31-G share code 0, so nothing after the
// lookup tells them apart. A new code also needs its place in FamilyOf, or its family is Unknown.
constexpr std::array<NamedModel, 18> kModels = {{
    {"VT31", 0},   {"VT31-G", 0}, {"VT31-E", 1}, {"VN26", 2},   {"QX71", 100}, {"QB4L", 101},
    {"QB4H", 102}, {"RW18", 103}, {"RM44", 104}, {"QX71-P", 105}, {"RV90", 106}, {"QA2", 107},
    {"VT17-Z", 200}, {"PK21", 300}, {"PK23", 301}, {"PK25", 302}, {"PK40", 303}, {"DVP", 500},
}};

constexpr std::array<uint16_t, 5> kInverterExcluded = {0x0103, 0x0104, 0x0105, 0x0627, 0x0746};
// 0x0495, 0x0496, 0x04AF: the built-in PLC program's load registers; the
// last eight: the high-speed counters' live count and capture values.
constexpr std::array<uint16_t, 19> kServoExcluded = {0x0004, 0x0063, 0x0064, 0x0229, 0x0296, 0x0320, 0x0349,
                                                     0x0350, 0x0495, 0x0496, 0x04AF, 0x0452, 0x0453, 0x0454,
                                                     0x0455, 0x045C, 0x045D, 0x045E, 0x045F};
constexpr std::array<uint16_t, 6> kAlwaysProtected = {0x1005, 0x2000, 0x2778, 0x2779, 0x277A, 0x278A};

template <std::size_t N>
bool Contains(const std::array<uint16_t, N>& list, uint16_t v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}
}  // namespace

std::optional<int> ModelCodeOfName(std::string_view name) {
  for (const auto& m : kModels)
    if (m.name == name) return m.code;
  return std::nullopt;
}

std::optional<int> ModelCodeOfPort(std::string_view name, std::string_view type) {
  // A name that holds more than the model finds no entry: "伺服 VT31" falls through to its type
  // "VT31" and gives 0.
  if (const auto byName = ModelCodeOfName(name)) return byName;
  return ModelCodeOfName(type);
}

DriveFamily FamilyOf(int code) {
  if (code >= 0 && code <= 2) return DriveFamily::Servo;
  if ((code >= 100 && code <= 107) || code == 200) return DriveFamily::Inverter;
  if ((code >= 300 && code <= 303) || code == 500) return DriveFamily::Plc;
  return DriveFamily::Unknown;
}

uint16_t ModelRegister(DriveFamily family) {
  switch (family) {
    case DriveFamily::Servo: return 0x0296;
    case DriveFamily::Inverter: return 0x0627;
    default: return 0x0E00;
  }
}

std::vector<std::pair<uint16_t, uint16_t>> BackupRanges(DriveFamily family) {
  std::vector<std::pair<uint16_t, uint16_t>> ranges;
  switch (family) {
    case DriveFamily::Inverter:
      // F0xx-FFxx: group in the high byte, 00-99 in the low byte; then H0xx.
      for (uint16_t g = 0; g < 16; ++g) ranges.emplace_back(static_cast<uint16_t>(g << 8), static_cast<uint16_t>(g << 8 | 99));
      // Same shape as an F group: 0x63 is 99, so this covers 100 registers.
      ranges.emplace_back(0x4300, 0x4363);
      break;
    case DriveFamily::Servo:
      // Po, Ho and So parameters (0-899), PL parameters (1000-1199), the cam
      // table and the built-in PLC program.
      ranges.emplace_back(0, 899);
      // Runs on through the cam table from 1200 and the PLC program from 3000; addresses 900-999
      // lie in neither range.
      ranges.emplace_back(1000, kServoPlcLast);
      break;
    default: break;
  }
  return ranges;
}

bool IsSparseBackupArea(DriveFamily family, uint16_t address) {
  return family == DriveFamily::Servo && address >= kServoCamFirst && address <= kServoPlcLast;
}

bool IsServoPlcProgram(DriveFamily family, uint16_t address) {
  return family == DriveFamily::Servo && address >= kServoPlcFirst && address <= kServoPlcLast;
}

bool IsExcludedFromBackup(DriveFamily family, uint16_t address) {
  switch (family) {
    case DriveFamily::Inverter: return Contains(kInverterExcluded, address);
    case DriveFamily::Servo: return Contains(kServoExcluded, address);
    default: return false;
  }
}

bool IsProtectedFromRestore(DriveFamily family, uint16_t address) {
  // The fixed list holds for any family, so 0x2000 is protected even on a PLC, for which
  // IsExcludedFromBackup gives false.
  return Contains(kAlwaysProtected, address) || IsExcludedFromBackup(family, address);
}

}  // namespace cloudsim
