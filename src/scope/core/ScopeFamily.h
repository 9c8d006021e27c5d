#pragma once
// The drive families the oscilloscope knows, their channel objects and
// their fixed tables: default scale per object, the per-division scales and
// the time gains.

#include <array>
#include <cstdint>
#include <optional>

namespace scope {

inline constexpr int kChannels = 4;

enum class Family : uint8_t {
  None,      // a model without oscilloscope
  Servo,     // models 0, 1, 2
  Inverter100,
  Inverter106,
  Drive200,
};

Family FamilyOfModel(int modelCode);

// Number of channel objects of the family (13, 23, 23, 7; 0 for None).
int ObjectCount(Family f);
inline bool IsObjectOf(Family f, int64_t object) { return object >= 0 && object < ObjectCount(f); }

// Whether the family offers the triggered capture besides real time.
bool HasCapture(Family f);

// The write the oscilloscope page owes the drive when it closes during a
// run, a real-time run or a capture alike (the drive connected): a servo
// 0x005E := 0 once, models 100 and 106 0x2101 := 0 up to six tries until
// one is taken, each a quiet write of the family's kind (a servo's own
// for a servo); none for family 200.
struct PageCloseWrite {
  uint16_t address = 0;
  int tries = 1;
  bool servo = false;  // a servo register write
};
std::optional<PageCloseWrite> PageCloseWriteOf(Family f);

// Length in microseconds of one unit of the capture sample time: 100 for a
// servo, 10 for an inverter, 0 for families without capture.
int CaptureTimeUnitUs(Family f);

// Index into kScaleTable of the object's default scale; 0 for an object
// outside the family.
int DefaultScaleIndex(Family f, int object);

// The unit texts of the channel objects, by family.
extern const std::array<const char*, 13> g_ScopeUnitsServo;
extern const std::array<const char*, 23> g_ScopeUnitsInv100;
extern const std::array<const char*, 23> g_ScopeUnitsInv106;
extern const std::array<const char*, 7> g_ScopeUnits200;
// The unit of an object ("A", "rpm", "°C" ...); empty for an object outside
// the family.
const char* UnitOf(Family f, int object);

// Value of one vertical division, by scale index.
inline constexpr int kScaleCount = 14;
inline constexpr std::array<float, kScaleCount> kScaleTable = {0.1f, 0.2f, 0.5f, 1.0f,   2.0f,   5.0f,    10.0f,
                                                               20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f};

// Time gains by slider position; a sweep spans gain samples in capture
// mode and gain / 5 in real time.
inline constexpr int kTimeGainCount = 7;
inline constexpr std::array<float, kTimeGainCount> kTimeGainTable = {100.0f,  250.0f,  500.0f,  1000.0f,
                                                                     2500.0f, 5000.0f, 10000.0f};
inline constexpr int kDefaultTimeGainIndex = 3;

inline bool IsScaleIndex(int64_t i) { return i >= 0 && i < kScaleCount; }
inline bool IsTimeGainIndex(int64_t i) { return i >= 0 && i < kTimeGainCount; }

// Samples per sweep at a time gain position (clamped to 0..6).
int SamplesPerSweep(int timeGainIndex, bool captureMode);

}  // namespace scope
