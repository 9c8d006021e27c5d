#pragma once
// The register reads the monitor pages make, behind one small interface so
// a page model (or its scan worker) can run a read plan over any register
// link: the process-wide operations in the program, a fake drive in tests.

#include "comm/RegisterOps.h"

#include <cstdint>

namespace monitor {

// Which of the register operations a read goes through; each keeps its own
// messages and reply rules.
enum class ReadKind {
  Checked,  // ReadRegisters: boxes for every failure, exceptions mapped
  Plain,    // ReadRegistersPlain: boxes, function code 3 only
  Quiet,    // ReadRegistersQuiet: only the guard boxes
};

class IRegisterReader {
 public:
  virtual ~IRegisterReader() = default;
  // Reads `count` registers from `address`.
  virtual comm::OpResult Read(ReadKind kind, uint16_t address, int count) = 0;
};

// Reads through the register operations over one link.
class OpsRegisterReader : public IRegisterReader {
 public:
  explicit OpsRegisterReader(comm::RegisterOps& ops) : ops_(ops) {}
  comm::OpResult Read(ReadKind kind, uint16_t address, int count) override;

 private:
  comm::RegisterOps& ops_;
};

// Reads through the register operations over the active link.
class ActiveRegisterReader : public IRegisterReader {
 public:
  comm::OpResult Read(ReadKind kind, uint16_t address, int count) override;
};

}  // namespace monitor
