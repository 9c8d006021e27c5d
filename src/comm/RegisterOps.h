#pragma once
// The register operations every page and dialog calls: reads, writes, the
// block write, the manual frames and the drive identification reads. Each
// runs its guards (project/drive type, DTU), one exchange over a register
// link, the answer handling and its reply rule, shows its bilingual messages
// (loud forms) or only the guard messages (quiet forms), and returns a
// result code (comm/ResultCodes.h) together with the drive's reply.
//
// The free functions under the operations' names use the active link
// (comm::ActiveRegisterLink(), installed by the program at start-up);
// RegisterOps runs the same operations over any link.
//
// Reply rules: a reply counts as success only when its function code and
// length are the expected ones. Exception replies fail: with the code their
// operation's table maps them to, and with 2 where the table has none.

#include "comm/RegisterLink.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace comm {

struct OpResult {
  int code = 2;
  // The drive's reply as the receive buffer of the protocol holds it: RTU
  // bytes with their CRC, or the decoded bytes of an ASCII frame. Set when a
  // reply arrived (also when its rule refused it); after a failed frame
  // check it holds the frame as it came.
  std::vector<uint8_t> reply;
  std::size_t payloadLen = 0;    // length of the reply without an RTU CRC
  QString serverMsg;             // the cloud answer's "msg"
  std::vector<uint8_t> request;  // the framed request, where the operation built one

  bool ok() const { return code == 0; }
  // Byte i of the reply (station, function, data; not the CRC); 0 beyond it.
  uint8_t Byte(std::size_t i) const { return i < payloadLen && i < reply.size() ? reply[i] : 0; }
  // Value k of a function-3 reply: bytes 3 + 2k (high) and 4 + 2k; 0 beyond
  // the reply's data.
  uint16_t Value(std::size_t k) const {
    return static_cast<uint16_t>(Byte(3 + 2 * k) << 8 | Byte(4 + 2 * k));
  }
  // The low byte of value k (byte 4 + 2k).
  uint8_t LowByte(std::size_t k = 0) const { return Byte(4 + 2 * k); }
};

// How the quiet operations wait before their unreachable message (1500 ms);
// tests replace it. nullptr restores the real sleep.
void SetPauseFunction(std::function<void(int ms)> pause);
// Waits `ms` through the installed pause function (the real sleep by default).
void PauseMs(int ms);

// The type guard: true for PLC projects and when the connected model is the
// project's model.
bool ProjectMatchesDrive();

class RegisterOps {
 public:
  explicit RegisterOps(IRegisterLink& link) : link_(link) {}

  // Reads (function 3).
  OpResult ReadRegisters(int regHi, int regLo, int count);
  OpResult ReadRegistersPlain(int regHi, int regLo, int count);
  OpResult ReadLowRegister(int regLo);
  OpResult ReadDriveRatingRegisters();
  OpResult ReadRegistersQuiet(int regHi, int regLo, int count);
  OpResult ReadRegisterQuiet(int regHi, int regLo);
  OpResult ReadRegisterNoTypeCheck(int regHi, int regLo);

  // Single-register writes (function 6).
  OpResult WriteRegister(int regHi, int regLo, int valueHi, int valueLo);
  OpResult WriteRegisterQuiet(int regHi, int regLo, int valueHi, int valueLo);
  OpResult WriteServoRegister(int regHi, int regLo, int valueHi, int valueLo);
  OpResult WriteServoRegisterQuiet(int regHi, int regLo, int valueHi, int valueLo);
  OpResult WriteServoOnCommand();
  OpResult WriteServoOffCommand();
  OpResult WriteMotionRegister(int valueHi, int valueLo, int regHi, int regLo);
  OpResult WriteIoForceRegister(int value);

  // Block write: mode 10 (setting pages), 9 (long transfers), any other
  // mode only runs the type guard.
  int WriteRegisterBlock(std::span<const uint8_t> bytes, int startRegister, int mode);

  // Manual frames of the manual frame dialog (no type guard); they extend
  // g_ManualFrameText.
  OpResult SendManualReadFrame(int regHi, int regLo, int countHi, int countLo, int station);
  OpResult SendManualWriteFrame(int regHi, int regLo, int valueHi, int valueLo, int station);

  // Identification reads (no type guard).
  OpResult ReadIdRegister0296();
  OpResult ReadIdRegister0627();
  OpResult ReadIdRegister0627Mapped();

  IRegisterLink& link() { return link_; }

 private:
  IRegisterLink& link_;
};

}  // namespace comm

// The operations on the active link.
comm::OpResult ReadRegisters(int regHi, int regLo, int count);
comm::OpResult ReadRegistersPlain(int regHi, int regLo, int count);
comm::OpResult ReadLowRegister(int regLo);
comm::OpResult ReadDriveRatingRegisters();
comm::OpResult ReadRegistersQuiet(int regHi, int regLo, int count);
comm::OpResult ReadRegisterQuiet(int regHi, int regLo);
comm::OpResult ReadRegisterNoTypeCheck(int regHi, int regLo);
comm::OpResult WriteRegister(int regHi, int regLo, int valueHi, int valueLo);
comm::OpResult WriteRegisterQuiet(int regHi, int regLo, int valueHi, int valueLo);
comm::OpResult WriteServoRegister(int regHi, int regLo, int valueHi, int valueLo);
comm::OpResult WriteServoRegisterQuiet(int regHi, int regLo, int valueHi, int valueLo);
comm::OpResult WriteServoOnCommand();
comm::OpResult WriteServoOffCommand();
comm::OpResult WriteMotionRegister(int valueHi, int valueLo, int regHi, int regLo);
comm::OpResult WriteIoForceRegister(int value);
int WriteRegisterBlock(int byteCount, const uint8_t* bytes, int startRegister, int mode);
int WriteRegisterBlock(std::span<const uint8_t> bytes, int startRegister, int mode);
comm::OpResult SendManualReadFrame(int regHi, int regLo, int countHi, int countLo, int station);
comm::OpResult SendManualWriteFrame(int regHi, int regLo, int valueHi, int valueLo, int station);
comm::OpResult ReadIdRegister0296();
comm::OpResult ReadIdRegister0627();
comm::OpResult ReadIdRegister0627Mapped();
