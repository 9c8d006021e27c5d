#pragma once
// The register exchanges that go over the local COM port (g_DriveLink):
// the oscilloscope's triggered capture (arm, request a captured block, read
// a block of registers), the IO trace's monitor register, and the broadcast
// write of the control panels. Each tries up to three times; the last try
// decides. Waits follow the baud rate and are upper bounds: a reply is
// taken as soon as it is complete. TCP through the DTU has no serial frame:
// the transactions then send nothing and fail with 2. Each goes to the line
// the project names (CDriveLink::UseProjectLine): one that cannot be opened
// fails with 8, its message said.

#include "comm/RegisterOps.h"
#include "comm/SerialLink.h"

#include <cstdint>

namespace comm {

// The waits of one transaction at a baud rate (ms). `waitForData` is the
// wait for the first byte (servo projects only; inverter and PLC projects
// do not wait for it separately); `pause` the time the reply may take after
// it. `pollChars` > 0: the reply is awaited until that many characters
// arrived (no pause of its own).
struct SerialWaits {
  int waitForData = 0;
  int pause = 0;
  int pollChars = 0;
};
enum class SerialTransaction { ScopeCommand, ScopeBlock, MonitorRegister };
SerialWaits WaitsFor(SerialTransaction t, uint32_t baud, uint8_t protocol);
// The receive bounds that stand for those waits in `productLine`.
ReplyWait ReplyWaitFor(const SerialWaits& waits, uint32_t baud, uint8_t productLine, std::size_t replyChars);

class SerialTransactions {
 public:
  explicit SerialTransactions(CDriveLink& link) : link_(link) {}

  OpResult SerialWriteScopeCommand();
  OpResult SerialRequestScopeBlock(int block);
  OpResult SerialReadScopeBlock(int regHi, int regLo);
  OpResult SerialReadMonitorRegister(int regLo);
  // 0 when the first send went out, 1 when a send failed before one went
  // out or all three failed, 2 without a serial protocol, 8 when the
  // project's line could not be opened (its message said).
  int SerialBroadcastWrite(int regHi, int regLo, int valueHi, int valueLo);

  // The pause after a broadcast (100 ms); tests shorten it.
  void SetBroadcastPauseMs(int ms) { broadcastPauseMs_ = ms; }

 private:
  enum class Rule { Function, Monitor };
  OpResult Try3(const RequestPayload& payload, const ReplyWait& wait, Rule rule);

  CDriveLink& link_;
  int broadcastPauseMs_ = 100;
};

}  // namespace comm

// The transactions on g_DriveLink.
comm::OpResult SerialWriteScopeCommand();
comm::OpResult SerialRequestScopeBlock(int block);
comm::OpResult SerialReadScopeBlock(int regHi, int regLo);
comm::OpResult SerialReadMonitorRegister(int regLo);
int SerialBroadcastWrite(int regHi, int regLo, int valueHi, int valueLo);
