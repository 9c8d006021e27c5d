#pragma once
// The waveform file (.vog): the scope settings of a recording and its
// samples, written with the platform archive (little-endian, no header or
// version) in this order:
//
//    1  N, the highest sample index             int32
//    2  real-time period (ms)                   uint16
//    3  capture sample time                     uint16
//    4  trigger object                          uint8
//    5  trigger value                           int32
//    6  trigger mode                            uint8
//    7-10  drawn flags of channels 1..4         4 x int32
//   11-14  channel objects                      4 x uint32
//   15-18  scale indexes                        4 x int32
//   19-24  start year, month, day, hour, minute, second   6 x uint16
//   25  start time text                         wide text (FF FE FF, length, UTF-16LE)
//   26  time gain index                         int32
//   27-30  zero rows of channels 1..4           4 x float
//   31  capture mode (1 capture, 0 real time)   int32
//   32  N + 1 records of 8 floats: x and value of channels 1..4 at index i
//
// The loader checks the whole file before it changes anything: N within
// 0..999,999, the channel objects in the drive's family, scale and time gain
// indexes in their tables, a mode the family offers, every number finite,
// and the length exactly that of N + 1 records. A refused file leaves the
// settings and the store as they were.

#include "platform/MessageService.h"
#include "scope/core/SampleStore.h"
#include "scope/core/ScopeFamily.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace scope {

struct WaveformSettings {
  uint16_t pollPeriodMs = 30;
  uint16_t triggerSampleTime = 10;
  uint8_t triggerObject = 0;
  int32_t triggerValue = 0;
  uint8_t triggerMode = 0;
  std::array<int32_t, kChannels> everDrawn{};
  std::array<uint32_t, kChannels> objects = {0, 1, 2, 3};
  std::array<int32_t, kChannels> scaleIndex{};
  std::array<uint16_t, 6> start{};  // year, month, day, hour, minute, second
  QString startText;
  int32_t timeGainIndex = kDefaultTimeGainIndex;
  std::array<float, kChannels> zeroY = {214.0f, 224.0f, 244.0f, 254.0f};
  int32_t captureMode = 0;

  friend bool operator==(const WaveformSettings&, const WaveformSettings&) = default;
};

// The file's bytes: the settings and the store's entries 0 .. Count().
std::vector<uint8_t> WaveformBytes(const WaveformSettings& s, const SampleStore& store);

enum class SaveStatus { Ok, PathNotFound, Failed };
// Writes the file atomically: on failure an existing file stays as it was.
SaveStatus SaveWaveformFile(const QString& path, const WaveformSettings& s, const SampleStore& store,
                            QString* error = nullptr);
// "示波器文件路径错误！" or "生成示波器文件失败！" and their English texts.
msg::Bilingual SaveFailureText(SaveStatus status);
msg::Bilingual SaveSuccessText();

enum class LoadStatus {
  Ok,
  NoFile,           // no file at the path
  Unreadable,       // the file exists but cannot be read
  NoFamily,         // the project's model has no oscilloscope
  Truncated,        // ends before its fields or records
  TrailingBytes,    // longer than its N + 1 records
  CountOutOfRange,  // N below 0 or above 999,999
  ObjectNotInFamily,
  BadScaleIndex,
  BadTimeGain,
  BadMode,          // capture mode other than 0 and 1
  ModeNotOffered,   // a capture recording for a family that only streams
  BadNumber,        // a zero row or sample that is not a finite number
};

// Checks `bytes` as a waveform file for family `f`; on Ok the settings and
// the store hold the file (x positions as saved), otherwise neither changed.
LoadStatus LoadWaveform(std::span<const uint8_t> bytes, Family f, WaveformSettings& settings, SampleStore& store);
LoadStatus LoadWaveformFile(const QString& path, Family f, WaveformSettings& settings, SampleStore& store);

// The message of a refused load (none for Ok and NoFile, whose dialog was
// cancelled or whose file vanished: empty texts).
msg::Bilingual LoadFailureText(LoadStatus status);
msg::Bilingual LoadSuccessText();

}  // namespace scope
