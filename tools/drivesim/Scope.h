#pragma once
// The oscilloscope of a simulated drive over its registers: the stream (a
// new sample of the four channel objects on each read of the stream
// registers; model 200 moves the words of its own frame) and the triggered
// capture (armed and stopped through the scope registers, sampled on the
// drive's clock by a CaptureEngine, written to the capture memory when
// complete).

#include "drivesim/Capture.h"
#include "drivesim/Drive.h"
#include "drivesim/Waves.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace drivesim::detail {

class RegisterSpace;

class DriveScope final : private CaptureSignals {
 public:
  DriveScope(RegisterSpace& regs, WaveClock& clock) : regs_(regs), clock_(clock) {}
  // The drive's clock the scope follows.
  const WaveClock& clock() const { return clock_; }

  // Servos and inverters 100 and 106 capture; the others only stream.
  bool HasCapture() const;

  // Channel 1..4 streams `wave` (nullopt: its object's wave again).
  void SetStreamWave(unsigned channel, std::optional<WaveSpec> wave);

  // A register was written (already stored): arming and stopping.
  void OnWrite(uint16_t address, uint16_t value);
  // Holding registers [first, first + count) are about to be answered: a
  // read of the stream registers takes the next sample.
  void OnRead(uint16_t first, uint16_t count);
  // The word a stream register shows while the stream runs; nullopt for
  // another register or when it does not run.
  std::optional<uint16_t> StreamRegister(uint16_t address) const;

  // Takes the capture's samples due on the clock; a completed capture goes
  // to the capture memory and raises the ready value.
  void Update();
  // Ends a running capture (a stop write, an alarm).
  void Stop() { capture_.Stop(); }
  void SetSpeed(unsigned factor);
  CaptureStatus Status();

  // The capture request a request payload is, if any.
  std::optional<CaptureRequest> RequestOf(const uint8_t* p, std::size_t n) const;

 private:
  void Arm();
  bool ServoStreaming() const;
  bool InverterStreaming() const;
  uint16_t StreamWord(unsigned ch, unsigned object, double t, bool servoObjects) const;
  uint16_t ObjectWord(const WaveSpec& wave, unsigned object, double t, bool servoObjects) const;
  void NextStreamSample(uint16_t objectBase, bool servoObjects);
  void NextDrive200Sample(bool longFrame);

  // CaptureSignals
  uint16_t Channel(unsigned ch, double tMs) const override;
  int16_t Trigger(double tMs) const override;

  RegisterSpace& regs_;
  WaveClock& clock_;
  CaptureEngine capture_;
  std::array<unsigned, 4> captureObjects_{};  // the armed capture's channel objects
  unsigned captureTrigger_ = 0;               // and its trigger object
  uint16_t stream_[4] = {};
  std::array<std::optional<WaveSpec>, 4> waves_;
};

}  // namespace drivesim::detail
