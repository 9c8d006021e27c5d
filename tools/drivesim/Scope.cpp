/*
 * Runs a drive's oscilloscope over its registers in two ways: a stream that moves on when it is
 * read, and a triggered capture that follows the clock. OnWrite turns register writes into Arm or
 * a stop; Update then lets the engine sample through Channel and Trigger, and copies a finished
 * capture into the holding registers. Both ways meet in StreamWord, so a captured channel shows
 * the same waves as a streamed one. Nothing here locks, so the owner must serialise the calls.
 */
#include "drivesim/Scope.h"

#include "comm/core/ModbusFrame.h"
#include "drivesim/RegisterNames.h"
#include "drivesim/RegisterSpace.h"

#include <algorithm>
#include <cmath>

namespace drivesim::detail {

namespace {


// Servo object words count from 1, so 5 selects object 4; 0 gives object 0, as 1 does, instead of
// wrapping.
unsigned ServoObject(uint16_t word) { return word > 0 ? word - 1u : 0u; }

}  // namespace

bool DriveScope::HasCapture() const { return regs_.IsServo() || regs_.HasInverterScope(); }

void DriveScope::SetStreamWave(unsigned channel, std::optional<WaveSpec> wave) {
  if (channel >= 1 && channel <= 4) waves_[channel - 1] = wave;
}

void DriveScope::OnWrite(uint16_t address, uint16_t value) {
  if (regs_.IsServo()) {
    // On a servo 0 arms and 1 means ready, so a stop puts 1 back whatever non-zero value was
    // written.
    if (address == kSrvCaptureState) {
      if (value == 0) {
        Arm();
      } else {
        capture_.Stop();
        regs_[kSrvCaptureState] = 1;
      }
    } else if (address == kSrvScopeEnable && value == 0) {
      capture_.Stop();
    }
  } else if (regs_.HasInverterScope()) {
    if (address == kInvScopeControl && value == 0) {
      // Stream and capture have separate registers, so switching the scope off clears both;
      // otherwise InverterStreaming would stay true.
      regs_[kInvStreamOn] = 0;
      regs_[kInvCaptureArm] = 0;
      capture_.Stop();
    } else if (address == kInvCaptureArm) {
      if (value == 1) Arm();
      else capture_.Stop();
    }
  }
}

void DriveScope::OnRead(uint16_t first, uint16_t count) {
  auto covers = [&](uint16_t r) { return r >= first && r < first + static_cast<uint32_t>(count); };
  // Only a read that includes the first stream register takes a sample; one that starts at the
  // second register sees the previous sample again.
  if (ServoStreaming() && covers(kSrvStreamBase)) NextStreamSample(kSrvScopeObjects, true);
  if (InverterStreaming() && covers(kInvStreamBase)) NextStreamSample(kInvScopeObjects, false);
  if (regs_.Is200() && (covers(0x1020) || covers(0x1023))) NextDrive200Sample(first == 0x1000 && count == 36);
}

std::optional<uint16_t> DriveScope::StreamRegister(uint16_t address) const {
  if (ServoStreaming() && address >= kSrvStreamBase && address < kSrvStreamBase + 4)
    return stream_[address - kSrvStreamBase];
  if (InverterStreaming() && address >= kInvStreamBase && address < kInvStreamBase + 4)
    return stream_[address - kInvStreamBase];
  return std::nullopt;
}

bool DriveScope::ServoStreaming() const { return regs_.IsServo() && regs_[kSrvScopeEnable] == 3; }
bool DriveScope::InverterStreaming() const { return regs_.HasInverterScope() && regs_[kInvStreamOn] == 1; }

// --- triggered capture ---

// Arms a capture with the configuration the registers hold now.
void DriveScope::Arm() {
  CaptureConfig c;
  if (regs_.IsServo()) {
    // The objects are copied, so writing the channel registers during a capture changes nothing
    // until the next Arm.
    for (unsigned ch = 0; ch < 4; ++ch) captureObjects_[ch] = ServoObject(regs_[static_cast<uint16_t>(kSrvScopeObjects + ch)]);
    // A stored 0 counts as 1, so the period is at least 100; a stored 5 gives 500.
    c.periodUs = 100u * std::max<uint16_t>(1, regs_[kSrvCaptureTime]);
    // The low byte names the trigger: 0x0105 gives 5, hence object 4. The level below is signed,
    // so 0xFFF6 reads as -10.
    captureTrigger_ = ServoObject(regs_[kSrvCaptureTime + 1] & 0xFF);
    c.triggerValue = static_cast<int16_t>(regs_[kSrvCaptureTime + 2]);
    c.mode = regs_[kSrvCaptureTime + 3] & 0xFF;
  } else {
    for (unsigned ch = 0; ch < 4; ++ch) captureObjects_[ch] = regs_[static_cast<uint16_t>(kInvScopeObjects + ch)];
    c.periodUs = regs_[kInvCaptureTime];
    captureTrigger_ = regs_[kInvCaptureTime + 5] & 0xFF;
    c.triggerValue = static_cast<int16_t>(regs_[kInvCaptureTime + 6]);
    c.mode = regs_[kInvCaptureTime + 7] & 0xFF;
  }
  capture_.Arm(c, clock_.NowMs());
}

void DriveScope::Update() {
  // In this order the clock is read only while a capture runs, and nothing is copied until Advance
  // reports completion.
  if (!HasCapture() || !capture_.running() || !capture_.Advance(clock_.NowMs(), *this)) return;
  const auto& points = capture_.points();
  // Channel ch starts kCapturePoints * ch words into the memory, so a channel with more points
  // than that would overwrite the next one.
  for (unsigned ch = 0; ch < 4; ++ch)
    std::copy(points[ch].begin(), points[ch].end(), regs_.words().begin() + kCaptureMemory + kCapturePoints * ch);
  // Ready is raised after the points are stored, and in opposite senses: 1 on a servo, 0 on an
  // inverter.
  if (regs_.IsServo()) regs_[kSrvCaptureState] = 1;
  else regs_[kInvCaptureArm] = 0;
}

void DriveScope::SetSpeed(unsigned factor) {
  // Samples already due are taken at the old speed before the new factor applies.
  Update();
  // The clock is read only while a capture runs: a test's clock may count
  // its readings.
  capture_.SetSpeed(factor, capture_.running() ? clock_.NowMs() : 0.0);
}

CaptureStatus DriveScope::Status() {
  Update();
  return {capture_.state(), capture_.completed()};
}

std::optional<CaptureRequest> DriveScope::RequestOf(const uint8_t* p, std::size_t n) const {
  if (!HasCapture() || n < 6) return std::nullopt;
  const bool servo = regs_.IsServo();
  const uint8_t fn = p[1];
  const uint32_t first = FrameWord(p + 2);
  const uint16_t ready = servo ? kSrvCaptureState : kInvCaptureArm;
  const uint16_t arm = servo ? 0 : 1;
  const uint32_t memoryEnd = servo ? 15099u : 14999u;
  if (fn == kFnScope && regs_.IsInverter()) return CaptureRequest::Block;
  if (fn == kFnReadHolding && n == 6) {
    const uint32_t count = FrameWord(p + 4);
    if (count == 0) return std::nullopt;
    const uint32_t last = first + count - 1;
    // Tested before the memory range, so a read that spans both the ready register and the memory
    // counts as Poll.
    if (first <= ready && ready <= last) return CaptureRequest::Poll;
    if (first <= memoryEnd && last >= kCaptureMemory) return CaptureRequest::Block;
  }
  if (fn == kFnWriteSingle && n == 6 && first == ready && FrameWord(p + 4) == arm) return CaptureRequest::Arm;
  if (fn == kFnWriteMultiple && n >= 7 && first <= ready) {
    // Register data starts at byte 7: with ready three registers after first, its word is at byte
    // 13 and n must be at least 15. The check first <= ready keeps the subtraction from wrapping.
    const std::size_t at = 7 + 2 * std::size_t{ready - first};
    if (ready - first < FrameWord(p + 4) && at + 2 <= n && FrameWord(p + at) == arm) return CaptureRequest::Arm;
  }
  return std::nullopt;
}

// CaptureSignals: a channel samples what it would stream; the trigger
// object is sampled as the first channel showing it, else as its own wave.
uint16_t DriveScope::Channel(unsigned ch, double tMs) const {
  return StreamWord(ch, captureObjects_[ch], tMs, regs_.IsServo());
}

int16_t DriveScope::Trigger(double tMs) const {
  for (unsigned ch = 0; ch < 4; ++ch)
    if (captureObjects_[ch] == captureTrigger_) return static_cast<int16_t>(Channel(ch, tMs));
  return static_cast<int16_t>(ObjectWord(ObjectWave(captureTrigger_, 0), captureTrigger_, tMs, regs_.IsServo()));
}

// --- stream ---

// The stream's word of channel `ch` (0..3) at `t`: its own generator, or
// the wave of its object; a servo's speed objects stream 0.1 rpm while
// 0x005A (the speed precision) is 0.
uint16_t DriveScope::StreamWord(unsigned ch, unsigned object, double t, bool servoObjects) const {
  // A generator's word goes out as it is, without the speed scaling of ObjectWord.
  if (waves_[ch]) return WaveWord(*waves_[ch], t);
  return ObjectWord(ObjectWave(object, ch), object, t, servoObjects);
}

uint16_t DriveScope::ObjectWord(const WaveSpec& wave, unsigned object, double t, bool servoObjects) const {
  int32_t v = WaveValue(wave, t);
  // Servo register words 4 and 5 arrive here as objects 3 and 4. A wave value of 3500 becomes
  // 35000 and is held at 32000, which fits a signed word.
  if (servoObjects && (object == 3 || object == 4) && regs_[kSrvSpeedPrecision] == 0)
    v = std::clamp(v * 10, -32000, 32000);
  return static_cast<uint16_t>(v & 0xFFFF);
}

void DriveScope::NextStreamSample(uint16_t objectBase, bool servoObjects) {
  // One clock reading serves the four channels, so they show the same instant.
  const double t = clock_.NextSampleMs();
  for (unsigned ch = 0; ch < 4; ++ch) {
    unsigned object = regs_[static_cast<uint16_t>(objectBase + ch)];
    if (servoObjects) object = object > 0 ? object - 1 : 0;
    stream_[ch] = StreamWord(ch, object, t, servoObjects);
  }
}

// Model 200's scope objects: pressures (0.1 bar, unsigned) and speeds at
// 0x1020-0x1023; the long frame's bus voltage (0x1004), pump speed
// (0x1017) and output current (0x101A-0x101B, 0.01 A, high word first)
// move too when the stream reads the long frame.
void DriveScope::NextDrive200Sample(bool longFrame) {
  const double t = clock_.NextSampleMs();
  const auto word = [&](unsigned k, const WaveSpec& w) { return waves_[k] ? WaveWord(*waves_[k], t) : WaveWord(w, t); };
  regs_[0x1020] = word(0, {WaveShape::Sine, 100, 500, 900});
  regs_[0x1021] = word(1, {WaveShape::Sine, 80, 450, 1300});
  regs_[0x1022] = word(2, {WaveShape::Sine, 1000, 0, 1100});
  regs_[0x1023] = word(3, {WaveShape::Square, 800, 200, 2000});
  if (!longFrame) return;
  regs_[0x1004] = WaveWord({WaveShape::Sine, 15, 540, 400}, t);
  regs_[0x1017] = WaveWord({WaveShape::Ramp, 1500, 0, 3000}, t);
  // Swings between 500 and 3500, that is 5 to 35 A; 3500 is 0x0DAC, so the high word stays 0.
  const int32_t current = static_cast<int32_t>(std::lround(2000 + 1500 * std::sin(t / 250.0)));
  regs_[0x101A] = static_cast<uint16_t>(static_cast<uint32_t>(current) >> 16);
  regs_[0x101B] = static_cast<uint16_t>(current & 0xFFFF);
}

}  // namespace drivesim::detail
