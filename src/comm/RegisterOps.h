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
// Report rules: every exchange, here and in the other drive commands, turns
// the link's status into the result code (ResultCodeOf) and the message its
// ExchangeReports name, in one place (ReportReply).
//
// Reply rules: a reply counts as success only when its function code and
// length are the expected ones. Exception replies fail: with the code their
// operation's table maps them to, and with 2 where the table has none.

#include "comm/CommMessages.h"
#include "comm/RegisterLink.h"
#include "core/DriveSequence.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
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
  // A manual frame's text for its log line: the ASCII request as sent;
  // through TCP, once answered, the server's text (serverMsg) is the line.
  QString frameText;
  bool serverLine = false;
  // The request passed the guards and the gate (core/DriveSequence.h), and
  // its link did not say that nothing was sent: it may have reached the
  // drive.
  bool sent = false;

  bool ok() const { return code == 0; }
  // The drive refused the request: its exception reply came.
  bool RefusedByDrive() const { return payloadLen >= 2 && (Byte(1) & 0x80) != 0; }
  // A failed write that may still have reached the drive: it was sent and
  // the drive did not refuse it (its reply was lost, never came, or failed
  // its check). What it would have set counts as set.
  bool InDoubt() const { return !ok() && sent && !RefusedByDrive(); }
  // The checked reply without an RTU CRC: what the reply rules look at.
  std::span<const uint8_t> payload() const {
    return std::span<const uint8_t>(reply.data(), payloadLen < reply.size() ? payloadLen : reply.size());
  }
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

// What a caller asks of the operations beyond the request itself.
struct OpOptions {
  // The parameter being written: the write result messages start with it
  // (a parameter transfer names the row it writes). Empty: the message
  // stands alone.
  QString paramCode;
  // An ASCII reply goes to the receive buffer with the values of its two
  // LRC digits after the decoded bytes (the manual frame log shows them).
  bool keepAsciiLrc = false;
};

// Which failures of an exchange an operation reports, and with what text.
// The result code is the link status's (ResultCodeOf) whatever is shown.
struct ExchangeReports {
  // Refuse (2, "当前工程与驱动器类型不匹配！") when the project does not
  // match the drive; RegisterOps::Exchange runs it before the exchange.
  bool typeGuard = true;
  bool noTarget = true;                 // no DTU: noTargetText
  bool unreachable = true;              // "无法建立HTTP链接！"
  bool pauseBeforeUnreachable = false;  // wait 1500 ms (PauseMs) before an unreachable result, shown or not
  bool unreadable = true;               // "服务器数据解析错误！"
  bool refused = true;                  // "result" false: refusedText + the server's msg; a serial failure:
                                        // the table's entry, else linkFailureText (refusedText when unset)
  bool check = true;                    // a failed frame check: "校验出错！"
  bool checkShowsServerMsg = true;      //   followed by the server's msg
  msg::Bilingual noTargetText = commtext::NoDtu();
  msg::Bilingual refusedText = commtext::CommFailed();
  std::optional<msg::Bilingual> linkFailureText;
  // The write result table for the serial failures (1, 5, 6, 11-13).
  commtext::TableEntry (*table)(int) = nullptr;

  // Every failure shown, `refused` with its text.
  static ExchangeReports Loud(const msg::Bilingual& refusedText);
  // Only the guards and the no-target text shown.
  static ExchangeReports Quiet();
  // Quiet, but an unreachable server is shown after the 1500 ms pause.
  static ExchangeReports QuietWithUnreachable();
};

// Whether a request that ended with `status` may have left for the drive:
// every status but those of a request never sent (no DTU, no server, a
// serial send that failed or a closed port).
bool MayHaveLeft(LinkStatus status);

// Applies the report rules to the reply of `request`: a checked reply (or
// one that failed its check) goes to the receive buffer of the request's
// protocol and into `out` (reply, payloadLen); out.serverMsg and
// out.request follow the reply; out.code is the status's result code and
// the failure's message is shown by `reports`. True when a checked reply is
// there for the operation's rule (out.code 0); otherwise out.code is final.
bool ReportReply(LinkReply reply, const LinkRequest& request, const ExchangeReports& reports,
                 const OpOptions& options, OpResult& out);

// The result of inverter exception `e` (model 200 has its own column); 2
// where the table names none.
int InverterExceptionResult(uint8_t e, bool model200);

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
  explicit RegisterOps(IRegisterLink& link, OpOptions options = {}) : link_(link), options_(options) {}

  // The type guard (when `reports` asks for it), one exchange over the link
  // and ReportReply: the path of every operation below.
  bool Exchange(const LinkRequest& request, const ExchangeReports& reports, OpResult& out);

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
  OpResult WriteMotionRegister(int regHi, int regLo, int valueHi, int valueLo);
  OpResult WriteIoForceRegister(int value);

  // Block write: mode 10 (setting pages), 9 (long transfers), any other
  // mode only runs the type guard.
  int WriteRegisterBlock(std::span<const uint8_t> bytes, int startRegister, int mode);

  // Manual frames of the manual frame dialog (no type guard); the result
  // carries the frame's text for the dialog's log.
  OpResult SendManualReadFrame(int regHi, int regLo, int countHi, int countLo, int station);
  OpResult SendManualWriteFrame(int regHi, int regLo, int valueHi, int valueLo, int station);

  // Identification reads (no type guard).
  OpResult ReadIdRegister0296();
  OpResult ReadIdRegister0627();
  OpResult ReadIdRegister0627Mapped();

  IRegisterLink& link() { return link_; }
  const OpOptions& options() const { return options_; }
  // Names the parameter the following operations handle (OpOptions::paramCode).
  void SetParamCode(const QString& code) { options_.paramCode = code; }

 private:
  // The program's gate and line before each request (core/DriveSequence.h):
  // empty when the request is abandoned unsent; held until its reply came.
  drive::Turn PassGate(drive::Access access) const;
  // What an abandoned request comes to: the failure of a request that got
  // no answer on this link.
  LinkReply Abandoned() const;

  IRegisterLink& link_;
  OpOptions options_;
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
comm::OpResult WriteRegister(int regHi, int regLo, int valueHi, int valueLo, const comm::OpOptions& options = {});
comm::OpResult WriteRegisterQuiet(int regHi, int regLo, int valueHi, int valueLo);
comm::OpResult WriteServoRegister(int regHi, int regLo, int valueHi, int valueLo,
                                  const comm::OpOptions& options = {});
comm::OpResult WriteServoRegisterQuiet(int regHi, int regLo, int valueHi, int valueLo);
comm::OpResult WriteServoOnCommand();
comm::OpResult WriteServoOffCommand();
comm::OpResult WriteMotionRegister(int regHi, int regLo, int valueHi, int valueLo);
comm::OpResult WriteIoForceRegister(int value);
int WriteRegisterBlock(int byteCount, const uint8_t* bytes, int startRegister, int mode);
int WriteRegisterBlock(std::span<const uint8_t> bytes, int startRegister, int mode);
comm::OpResult SendManualReadFrame(int regHi, int regLo, int countHi, int countLo, int station,
                                   const comm::OpOptions& options = {});
comm::OpResult SendManualWriteFrame(int regHi, int regLo, int valueHi, int valueLo, int station,
                                    const comm::OpOptions& options = {});
comm::OpResult ReadIdRegister0296();
comm::OpResult ReadIdRegister0627();
comm::OpResult ReadIdRegister0627Mapped();
