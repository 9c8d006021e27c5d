// The Modbus functions of the simulated drives carried out on the register
// space: word and bit reads, single and multiple register and coil writes,
// the maker's capture block request (0x47); every write checked whole
// before anything is stored.
#include "drivesim/ModbusServer.h"

#include "comm/core/ModbusFrame.h"
#include "drivesim/Behaviour.h"
#include "drivesim/Defaults.h"
#include "drivesim/RegisterNames.h"
#include "drivesim/RegisterSpace.h"
#include "drivesim/Scope.h"

namespace drivesim::detail {

namespace {

// Codes for refusals decided in this layer. Those from exception rules, the behaviour or the model
// family are passed on as they come.
constexpr uint8_t kExIllegalFunction = 1;
constexpr uint8_t kExIllegalAddress = 2;
constexpr uint8_t kExIllegalValue = 3;

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v & 0xFF));
}

}  // namespace

// Takes the unframed request: station in p[0], function in p[1], so p must hold at least two
// bytes. Each handler checks its own length, with n counting those two bytes as well. The outcome
// carries either a reply payload or an exception code.
ModbusServer::Outcome ModbusServer::Execute(const uint8_t* p, std::size_t n, bool broadcast) {
  const uint8_t fn = p[1];
  const bool isWrite = fn == kFnWriteCoil || fn == kFnWriteSingle || fn == kFnWriteCoils || fn == kFnWriteMultiple;
  // A broadcast read ends before any handler runs, so it neither answers nor advances a process.
  if (broadcast && !isWrite) return {};
  // Asked before the length is looked at, so an unsupported function gets code 1 even when the
  // rest of the request is malformed.
  if (!behaviour_.Supports(fn)) return {{}, kExIllegalFunction};
  switch (fn) {
    case kFnReadHolding:
    case kFnReadInput:
      return ReadWords(p, n, fn);
    case kFnReadCoils:
    case kFnReadDiscrete:
      return ReadBits(p, n, fn);
    case kFnWriteSingle:
      return WriteSingle(p, n);
    case kFnWriteMultiple:
      return WriteMultiple(p, n);
    case kFnWriteCoil:
      return WriteCoil(p, n);
    case kFnWriteCoils:
      return WriteCoils(p, n);
    case kFnScope:
      return ScopeBlock(p, n);
    default:
      return {{}, kExIllegalFunction};
  }
}

ModbusServer::Outcome ModbusServer::ReadWords(const uint8_t* p, std::size_t n, uint8_t fn) {
  if (n != 6) return {{}, kExIllegalValue};
  const uint16_t first = FrameWord(p + 2);
  const uint16_t count = FrameWord(p + 4);
  // 125 words make 250 data bytes, which still fit the single byte count of the reply.
  if (count < 1 || count > 125) return {{}, kExIllegalValue};
  const std::vector<uint8_t>& kinds = fn == kFnReadInput ? regs_.InputKinds() : regs_.HoldingKinds();
  // An empty kind table means there is no such register space to read. The sum is taken in 32
  // bits: first 0xFFFF with count 2 gives 65537, where 16 bits would wrap to 1 and pass.
  if (kinds.empty() || first + static_cast<uint32_t>(count) > kSpace) return {{}, kExIllegalAddress};
  for (uint32_t a = first; a < first + static_cast<uint32_t>(count); ++a)
    if (kinds[a] == static_cast<uint8_t>(Kind::None)) return {{}, kExIllegalAddress};
  // Tested before OnRead, so a read refused by a rule does not count as a poll.
  if (uint8_t code = RuleFor(first, count, Drive::RequestKind::Read)) return {{}, code};
  // Polls advance the processes they watch, stream reads take the next
  // sample, live values move.
  behaviour_.OnRead(fn, first, count);
  // Both read hooks run before the words are fetched, so the reply shows the state after this
  // poll. An inverter read that completes the parameter identification already returns the stopped
  // run state if that register is in its range.
  if (fn == kFnReadHolding) scope_.OnRead(first, count);
  Outcome o;
  o.payload = {station_, fn, static_cast<uint8_t>(2 * count)};
  for (uint32_t a = first; a < first + static_cast<uint32_t>(count); ++a) {
    const auto address = static_cast<uint16_t>(a);
    Put16(o.payload, fn == kFnReadInput ? regs_.Input(address) : Word(address));
  }
  return o;
}

ModbusServer::Outcome ModbusServer::ReadBits(const uint8_t* p, std::size_t n, uint8_t fn) {
  if (n != 6) return {{}, kExIllegalValue};
  const uint16_t first = FrameWord(p + 2);
  const uint16_t count = FrameWord(p + 4);
  if (count < 1 || count > 2000) return {{}, kExIllegalValue};
  if (first + static_cast<uint32_t>(count) > kSpace) return {{}, kExIllegalAddress};
  for (uint32_t a = first; a < first + static_cast<uint32_t>(count); ++a)
    if (regs_.BitKinds()[a] == static_cast<uint8_t>(Kind::None)) return {{}, kExIllegalAddress};
  if (uint8_t code = RuleFor(first, count, Drive::RequestKind::Read)) return {{}, code};
  behaviour_.OnRead(fn, first, count);
  Outcome o;
  // Rounded up to whole bytes: 10 bits take (10 + 7) / 8 = 2 bytes, and the limit of 2000 bits
  // takes 250.
  const std::size_t bytes = (count + 7u) / 8u;
  o.payload = {station_, fn, static_cast<uint8_t>(bytes)};
  // Zero filling matters because the loop only sets bits; the unused high bits of the last byte
  // stay 0.
  o.payload.resize(3 + bytes, 0);
  for (uint32_t i = 0; i < count; ++i)
    if (regs_.Bit(static_cast<uint16_t>(first + i))) o.payload[3 + i / 8] |= static_cast<uint8_t>(1u << (i % 8));
  return o;
}

ModbusServer::Outcome ModbusServer::WriteSingle(const uint8_t* p, std::size_t n) {
  if (n != 6) return {{}, kExIllegalValue};
  const uint16_t address = FrameWord(p + 2);
  const uint16_t value = FrameWord(p + 4);
  if (uint8_t code = CheckWrite(address, value)) return {{}, code};
  // The behaviour sees the raw value bytes, high byte first, once the ordinary checks have passed.
  // A nonzero code refuses the write before the register changes.
  if (uint8_t code = behaviour_.TakeWrite(address, p + 4, 1)) return {{}, code};
  ApplyWrite(address, value);
  return {std::vector<uint8_t>(p, p + 6), 0};
}

ModbusServer::Outcome ModbusServer::WriteMultiple(const uint8_t* p, std::size_t n) {
  if (n < 7) return {{}, kExIllegalValue};
  const uint16_t first = FrameWord(p + 2);
  const uint16_t count = FrameWord(p + 4);
  const uint8_t byteCount = p[6];
  // Count, byte count and frame length must agree: 2 registers need byteCount 4 and n 11. The
  // largest count, 123, gives 246 bytes.
  if (count < 1 || count > 123 || byteCount != 2 * count || n != 7u + byteCount) return {{}, kExIllegalValue};
  if (first + static_cast<uint32_t>(count) > kSpace) return {{}, kExIllegalAddress};
  // Every value is checked before any is written.
  for (uint32_t i = 0; i < count; ++i)
    if (uint8_t code = CheckWrite(static_cast<uint16_t>(first + i), FrameWord(p + 7 + 2 * i))) return {{}, code};
  // The behaviour gets the whole block in one call, not register by register, and can still refuse
  // it with nothing stored.
  if (uint8_t code = behaviour_.TakeWrite(first, p + 7, count)) return {{}, code};
  // Values are stored in ascending order, each followed by its hooks, so a hook sees the old
  // contents of registers later in the block. The checks above all ran against the state before
  // the write: a block that starts an inverter is not refused for a later register locked while
  // running.
  for (uint32_t i = 0; i < count; ++i) ApplyWrite(static_cast<uint16_t>(first + i), FrameWord(p + 7 + 2 * i));
  return {std::vector<uint8_t>(p, p + 6), 0};
}

// The range is held in 32 bits so that its end cannot wrap. A single bit that is not of kind Param
// refuses the whole request; 0 means it may be written.
uint8_t ModbusServer::CheckBitWrite(uint32_t first, uint32_t count) const {
  if (first + count > kSpace) return kExIllegalAddress;
  for (uint32_t a = first; a < first + count; ++a)
    if (regs_.BitKinds()[a] != static_cast<uint8_t>(Kind::Param)) return kExIllegalAddress;
  return RuleFor(first, count, Drive::RequestKind::Write);
}

ModbusServer::Outcome ModbusServer::WriteCoil(const uint8_t* p, std::size_t n) {
  if (n != 6) return {{}, kExIllegalValue};
  const uint16_t address = FrameWord(p + 2);
  const uint16_t value = FrameWord(p + 4);
  // A coil is written as 0xFF00 for on or 0x0000 for off; a plain 1 is refused.
  if (value != 0xFF00 && value != 0x0000) return {{}, kExIllegalValue};
  if (uint8_t code = CheckBitWrite(address, 1)) return {{}, code};
  ApplyBit(address, value == 0xFF00);
  return {std::vector<uint8_t>(p, p + 6), 0};
}

ModbusServer::Outcome ModbusServer::WriteCoils(const uint8_t* p, std::size_t n) {
  if (n < 7) return {{}, kExIllegalValue};
  const uint16_t first = FrameWord(p + 2);
  const uint16_t count = FrameWord(p + 4);
  const uint8_t byteCount = p[6];
  // 10 coils need byteCount 2 and n 9; the limit of 1968 coils fills 246 bytes.
  if (count < 1 || count > 1968 || byteCount != (count + 7) / 8 || n != 7u + byteCount) return {{}, kExIllegalValue};
  if (uint8_t code = CheckBitWrite(first, count)) return {{}, code};
  // Coils are packed from the low bit up: coil 9 of the request is bit 1 of p[8].
  for (uint32_t i = 0; i < count; ++i) ApplyBit(static_cast<uint16_t>(first + i), (p[7 + i / 8] >> (i % 8)) & 1);
  return {std::vector<uint8_t>(p, p + 6), 0};
}

// The maker's oscilloscope block request: station, 0x47, 0x25, 0x10,
// block n (1-40). Reply: station, 0x47, n high, n low, 200, then the 100
// points of the block, high byte first.
ModbusServer::Outcome ModbusServer::ScopeBlock(const uint8_t* p, std::size_t n) {
  if (n != 6 || p[2] != 0x25 || p[3] != 0x10) return {{}, kExIllegalValue};
  const uint16_t block = FrameWord(p + 4);
  if (block < 1 || block > 40) return {{}, kExIllegalAddress};
  const unsigned channel = (block - 1u) / 10u;
  // Ten blocks of 100 points make up one channel's 1000. Block 23 gives channel 2 (counted from 0)
  // and block index 2 within it, so it starts at kCaptureMemory + 2200.
  const unsigned first = kCaptureMemory + 1000u * channel + 100u * ((block - 1u) % 10u);
  // The block counts as a read of the registers it covers, so a read rule on any of these
  // addresses refuses it too.
  if (uint8_t code = RuleFor(first, 100, Drive::RequestKind::Read)) return {{}, code};
  Outcome o;
  o.payload = {station_, kFnScope, p[4], p[5], 200};
  for (unsigned i = 0; i < 100; ++i) Put16(o.payload, regs_[static_cast<uint16_t>(first + i)]);
  return o;
}

// The register space's refusals (unmapped or read-only addresses, rules,
// read-only flags), then the family's, then the range.
uint8_t ModbusServer::CheckWrite(uint16_t address, uint16_t value) const {
  const Kind k = regs_.KindOf(address);
  // Monitors and capture memory are refused as if unmapped, whereas a read-only parameter gets the
  // family's own code below.
  if (k == Kind::None || k == Kind::Monitor || k == Kind::Memory) return kExIllegalAddress;
  if (uint8_t code = RuleFor(address, 1, Drive::RequestKind::Write)) return code;
  if (k == Kind::ReadOnly || (regs_.Flags(address) & kDefaultReadOnly)) return regs_.family().codes.readOnly;
  if (uint8_t code = behaviour_.CheckWrite(address, value)) return code;
  return regs_.CheckRange(address, value);
}

void ModbusServer::ApplyWrite(uint16_t address, uint16_t value) {
  // Stored before the hooks run, so they find the new value in place and whatever they write to
  // the registers stands.
  regs_[address] = value;
  behaviour_.OnWrite(address, value);
  scope_.OnWrite(address, value);
}

void ModbusServer::ApplyBit(uint16_t address, bool value) {
  regs_.SetBit(address, value);
  behaviour_.OnBitWrite(address, value);
}

}  // namespace drivesim::detail
