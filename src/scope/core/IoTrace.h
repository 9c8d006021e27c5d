#pragma once
// The IO trace: eleven digital terminals of a drive polled over time. Its
// own store (eleven bits and a time stamp per sample, up to a million
// samples), the decoding of the two terminal registers, the poll failure
// rule, the period edit, the scroll range, and the names and timers of the
// trace files.
//
// Channels 0..10 are OP1..OP8, DO1, DO2, RLY.

#include "platform/MessageService.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace scope {

inline constexpr int kIoChannels = 11;
inline constexpr std::size_t kIoTraceCapacity = 1000000;
inline constexpr int kIoSamplesPerPage = 100;

// The channel names as the display labels them.
extern const std::array<const char*, kIoChannels> kIoChannelNames;
// The channel colours (R, G, B) before the user picks others.
extern const std::array<std::array<uint8_t, 3>, kIoChannels> kIoDefaultColours;

// Bits of one sample: bit c is channel c.
using IoBits = uint16_t;

// The terminal registers: 0x100B (bit c of its low byte is OP c+1) and
// 0x100C (DO1 bit 0, DO2 bit 1, relay bit 2; on model 200 the relay is bit
// 0, DO1 bit 1, DO2 bit 2).
inline constexpr uint16_t kIoInputRegister = 0x100B;
inline constexpr uint16_t kIoOutputRegister = 0x100C;
IoBits DecodeIoTerminals(uint8_t inputsLow, uint8_t outputsLow, uint16_t model);
inline bool IoBit(IoBits bits, int channel) { return (bits >> channel & 1u) != 0; }

class IoTraceStore {
 public:
  IoTraceStore();

  void Reset();
  // Appends a sample; false (and nothing stored) once the store is full.
  bool Append(IoBits bits, int64_t time);
  std::size_t Count() const { return bits_.size(); }
  bool Full() const { return bits_.size() >= kIoTraceCapacity; }
  IoBits Bits(std::size_t i) const { return bits_[i]; }
  int64_t Time(std::size_t i) const { return times_[i]; }
  // Replaces the content (a loaded file).
  void Assign(std::vector<IoBits> bits, std::vector<int64_t> times);

  std::array<int32_t, kIoChannels> channelOn{};  // 1 = shown

 private:
  std::vector<IoBits> bits_;
  std::vector<int64_t> times_;
};

// Consecutive failed polls: the third in a row ends the polling.
class IoPollFailures {
 public:
  enum class Outcome { Sample, Retry, Timeout };
  Outcome OnPoll(bool ok);
  int count() const { return count_; }
  void Reset() { count_ = 0; }

 private:
  int count_ = 0;
};
msg::Bilingual IoTimeoutText();       // "通讯超时，请检查"
msg::Bilingual IoStoreFullText();     // the store is full; polling stopped
msg::Bilingual IoNoChannelText();     // "请选择通道!"
msg::Bilingual IoTcpRefusedText();    // the trace needs the local serial link

// The poll period edit, checked when it loses the focus and at Start: digits
// only; a number outside 50..1000 is clamped and reported with the range
// message, a text that is no number keeps `current` and gets the integer
// message. `refused` is false when the text was accepted as it is.
inline constexpr uint32_t kIoMinPeriodMs = 50;
inline constexpr uint32_t kIoMaxPeriodMs = 1000;
struct IoPeriodCheck {
  uint32_t period = 100;
  bool refused = false;  // `message` is to be shown
  msg::Bilingual message;  // "请输入一个正整数。" or "请输入一个 50 至 1000 之间的整数。"
};
IoPeriodCheck CheckIoPeriod(const QString& text, uint32_t current);
// A period from elsewhere (a stored value) used as the timer interval.
uint32_t ClampIoPeriod(int64_t period);

// The scroll bar of a stopped or imported trace: pages 0 .. count / 100.
struct IoScrollRange {
  int maximum = 0;
  bool enabled = false;
};
IoScrollRange IoScrollRangeOf(std::size_t count);

// File names offered by Save ("IO示波器图片N.iovog" / "IO tracepictureN.iovog")
// and the auto-save dialog ("IO示波器图片文件N.iovog" / "IO TracefileN.iovog"):
// the first N from 1 whose file `exists` denies.
QString IoTraceSaveName(uint8_t language, const std::function<bool(const QString&)>& exists);
QString IoTraceAutoSaveName(uint8_t language, const std::function<bool(const QString&)>& exists);

// Auto-save: interval 1..4 (10, 20, 40, 60 minutes) arms timer 29..32.
struct AutoSaveTimer {
  int id = 0;
  int intervalMs = 0;
};
std::optional<AutoSaveTimer> AutoSaveTimerOf(uint8_t interval);
// The radio the dialog checks for a stored interval (1192..1195; any value
// but 2, 3, 4 checks 1192) and the interval a radio stands for.
int AutoSaveRadioOf(uint8_t interval);
uint8_t AutoSaveIntervalOfRadio(int radio);

// A time stamp as local "%H:%M:%S".
QString IoTimeText(int64_t secondsSinceEpoch);

}  // namespace scope
