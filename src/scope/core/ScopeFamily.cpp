/*
 * Maps a drive's model code to a family and answers the fixed questions about that family from
 * switches and tables. The family selects the object count, units, default scales, capture time
 * unit and closing write. The unit and scale tables are indexed by object number behind an
 * IsObjectOf check, so the counts in ObjectCount must match the table sizes. Nothing here changes
 * at run time, and None gets an empty, zero or false answer.
 */
#include "scope/core/ScopeFamily.h"

#include <algorithm>

namespace scope {

namespace {

// Entries are indexes into kScaleTable by object: servo object 3 has 12, which is 1000 rpm per
// division.
constexpr std::array<uint8_t, 13> kDefaultScaleServo = {7, 7, 7, 12, 12, 9, 8, 8, 4, 4, 13, 13, 13};
constexpr std::array<uint8_t, 23> kDefaultScale100 = {9,  11, 10, 9,  11, 11, 11, 7,  7,  7,  10, 11,
                                                      7,  7,  7,  7,  11, 11, 11, 11, 11, 11, 11};
constexpr std::array<uint8_t, 23> kDefaultScale106 = {8, 9, 8, 8, 11, 11, 11, 7, 7, 7, 7, 12,
                                                      7, 7, 7, 11, 8, 8, 8, 8, 8, 8, 8};
constexpr std::array<uint8_t, 7> kDefaultScale200 = {10, 10, 8, 8, 9, 10, 6};

}  // namespace

const std::array<const char*, 13> g_ScopeUnitsServo = {"A", "A", "A", "rpm", "rpm", "V", "%",
                                                       "%", "V", "V", "CU",  "CU",  "CU"};
const std::array<const char*, 23> g_ScopeUnitsInv100 = {"Hz", "A", "V",   "V",    "N/A", "N/A", "N/A", "%",
                                                        "%",  "%", "kW",  "rpm",  "°C",  "%",   "%",   "%",
                                                        "A",  "A", "A",   "N/A",  "N/A", "N/A", "N/A"};
const std::array<const char*, 23> g_ScopeUnitsInv106 = {"Hz", "A",   "V",   "V",    "N/A", "N/A", "N/A", "%",
                                                        "%",  "%",   "kW",  "rpm",  "°C",  "°C",  "km/h", "N/A",
                                                        "A",  "A",   "A",   "A",    "A",   "A",   "A"};
const std::array<const char*, 7> g_ScopeUnits200 = {"RPM", "RPM", "Bar", "Bar", "V", "RPM", "A"};

const char* UnitOf(Family f, int object) {
  if (!IsObjectOf(f, object)) return "";
  const auto i = static_cast<std::size_t>(object);
  switch (f) {
    case Family::Servo: return g_ScopeUnitsServo[i];
    case Family::Inverter100: return g_ScopeUnitsInv100[i];
    case Family::Inverter106: return g_ScopeUnitsInv106[i];
    case Family::Drive200: return g_ScopeUnits200[i];
    case Family::None: break;
  }
  return "";
}

Family FamilyOfModel(int modelCode) {
  switch (modelCode) {
    case 0:
    case 1:
    case 2: return Family::Servo;
    case 100: return Family::Inverter100;
    case 106: return Family::Inverter106;
    case 200: return Family::Drive200;
    // An unknown code is no error: None has no objects, no capture and no closing write.
    default: return Family::None;
  }
}

// A count above its table's size would let IsObjectOf pass an index beyond the end of the table.
int ObjectCount(Family f) {
  switch (f) {
    case Family::Servo: return 13;
    case Family::Inverter100:
    case Family::Inverter106: return 23;
    case Family::Drive200: return 7;
    case Family::None: break;
  }
  return 0;
}

bool HasCapture(Family f) { return f == Family::Servo || f == Family::Inverter100; }

std::optional<PageCloseWrite> PageCloseWriteOf(Family f) {
  switch (f) {
    case Family::Servo: return PageCloseWrite{0x005E, 1, true};
    case Family::Inverter100:
    case Family::Inverter106: return PageCloseWrite{0x2101, 6, false};
    default: return std::nullopt;
  }
}

int CaptureTimeUnitUs(Family f) {
  switch (f) {
    case Family::Servo: return 100;
    case Family::Inverter100: return 10;
    default: return 0;
  }
}

int DefaultScaleIndex(Family f, int object) {
  // The fallback 0 is itself a valid index (0.1 per division), so the result can go straight into
  // kScaleTable.
  if (!IsObjectOf(f, object)) return 0;
  const auto i = static_cast<std::size_t>(object);
  switch (f) {
    case Family::Servo: return kDefaultScaleServo[i];
    case Family::Inverter100: return kDefaultScale100[i];
    case Family::Inverter106: return kDefaultScale106[i];
    case Family::Drive200: return kDefaultScale200[i];
    case Family::None: break;
  }
  return 0;
}

int SamplesPerSweep(int timeGainIndex, bool captureMode) {
  const int g = static_cast<int>(kTimeGainTable[static_cast<std::size_t>(std::clamp(timeGainIndex, 0, kTimeGainCount - 1))]);
  // Position 3 gives 1000 samples in capture mode and 200 in real time. The smallest gain, 100,
  // still leaves 20, so SweepLayout never divides by 0 on this result.
  return captureMode ? g : g / 5;
}

}  // namespace scope
