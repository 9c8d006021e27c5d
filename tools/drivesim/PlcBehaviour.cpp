// PLCs: the bit functions besides the registers, V bits stored in their
// words on the maker's PLCs, and the demo memory of live values.
#include "drivesim/Behaviour.h"

#include "comm/core/ModbusFrame.h"
#include "drivesim/RegisterNames.h"
#include "drivesim/RegisterSpace.h"

#include <cmath>
#include <cstring>

namespace drivesim::detail {

namespace {

constexpr uint16_t kPlcVFirst = 100;  // V area of the maker's PLCs

// Demo memory of a PLC with live values: a word counting up by one per read,
// a single-precision float in two registers (low word first) swinging per
// read, and a bit toggling per read. Maker's PLCs (300-303): V200, V210-V211,
// M10 (bit 0x148); model 500: D200, D210-D211, M200.
struct PlcDemoAddresses {
  uint16_t counter, floatLow, bit;
};
constexpr PlcDemoAddresses kPlcDemoMaker = {kPlcVFirst + 200, kPlcVFirst + 210, 0x0148};
constexpr PlcDemoAddresses kPlcDemo500 = {0x1000 + 200, 0x1000 + 210, 0x0800 + 200};

class PlcBehaviour final : public Behaviour {
 public:
  explicit PlcBehaviour(RegisterSpace& regs) : Behaviour(regs) {}

  bool Supports(uint8_t fn) const override {
    return fn == kFnReadCoils || fn == kFnReadDiscrete || fn == kFnReadHolding || fn == kFnReadInput ||
           fn == kFnWriteCoil || fn == kFnWriteSingle || fn == kFnWriteCoils || fn == kFnWriteMultiple;
  }

  // A bit of the maker's PLC V area is read as the word at the same address
  // (bit 0 of its high byte), so a bit written there lands in the word too.
  void OnBitWrite(uint16_t address, bool value) override {
    if (regs_.spec().family == Family::PlcOrvan && address >= kPlcVFirst && regs_.KindOf(address) == Kind::Param)
      regs_[address] = value ? 0xFF00 : 0x0000;
  }

  void OnRead(uint8_t fn, uint16_t first, uint16_t count) override {
    if (live_) DemoRead(first, count, fn == kFnReadCoils || fn == kFnReadDiscrete);
  }

 private:
  const PlcDemoAddresses& Demo() const { return regs_.model() == 500 ? kPlcDemo500 : kPlcDemoMaker; }

  // A read of the demo memory: the counter counts, the float swings (a sine
  // of amplitude 100, 0.01 resolution), the bit toggles.
  void DemoRead(uint32_t first, uint32_t count, bool bits) {
    const PlcDemoAddresses& d = Demo();
    const auto covers = [&](uint32_t a) { return a >= first && a < first + count; };
    if (bits) {
      if (covers(d.bit)) regs_.SetBit(d.bit, !regs_.Bit(d.bit));
      return;
    }
    if (covers(d.counter)) ++regs_[d.counter];
    if (covers(d.floatLow) || covers(d.floatLow + 1u)) {
      ++floatStep_;
      const float v = static_cast<float>(std::round(10000.0 * std::sin(floatStep_ * 0.7)) / 100.0);
      uint32_t u = 0;
      std::memcpy(&u, &v, sizeof u);
      regs_[d.floatLow] = static_cast<uint16_t>(u & 0xFFFF);
      regs_[static_cast<uint16_t>(d.floatLow + 1u)] = static_cast<uint16_t>(u >> 16);
    }
  }

  uint32_t floatStep_ = 0;  // reads of the demo float
};

}  // namespace

std::unique_ptr<Behaviour> MakePlcBehaviour(RegisterSpace& regs) { return std::make_unique<PlcBehaviour>(regs); }

}  // namespace drivesim::detail
