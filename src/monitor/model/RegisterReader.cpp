/*
 * Splits a register address into its high and low byte and forwards the read to the operation its
 * kind names.
 */
#include "monitor/model/RegisterReader.h"

namespace monitor {

namespace {

comm::OpResult ReadWith(comm::RegisterOps& ops, ReadKind kind, uint16_t address, int count) {
  // Address 0x0746 becomes 0x07 and 0x46.
  const int hi = address >> 8;
  const int lo = address & 0xFF;
  switch (kind) {
    case ReadKind::Checked: return ops.ReadRegisters(hi, lo, count);
    case ReadKind::Plain: return ops.ReadRegistersPlain(hi, lo, count);
    case ReadKind::Quiet: return ops.ReadRegistersQuiet(hi, lo, count);
  }
  return {};
}

}  // namespace

comm::OpResult OpsRegisterReader::Read(ReadKind kind, uint16_t address, int count) {
  return ReadWith(ops_, kind, address, count);
}

// The active link is looked up on every read, so a changed link applies from the next one.
comm::OpResult ActiveRegisterReader::Read(ReadKind kind, uint16_t address, int count) {
  comm::RegisterOps ops(comm::ActiveRegisterLink());
  return ReadWith(ops, kind, address, count);
}

}  // namespace monitor
