/*
 * Carries out Modbus register reads and writes on a link and turns the outcome into a result code,
 * a kept reply and a message. An operation builds a LinkRequest from the current global protocol
 * and model, and RegisterOps::Exchange checks the project type, waits for its turn in the drive
 * sequence and calls the link. ReportReply then settles everything that went wrong on the way.
 * Only when it returns true does a reply rule look into the frame for an exception from the drive.
 * The free functions at the end run the same operations on the active link.
 */
#include "comm/RegisterOps.h"

#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "comm/CloudTunnel.h"
#include "comm/CommMessages.h"
#include "comm/CommSettings.h"
#include "comm/LegacyBuffers.h"
#include "comm/ResultCodes.h"
#include "comm/core/ModbusFrame.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace comm {

namespace {

// Guards g_pause, which one thread may replace while another is about to pause.
std::mutex g_pauseMutex;
std::function<void(int)> g_pause;

// The function is copied under the lock and called after it is released, so a long pause does not
// hold up SetPauseFunction, and a replacement may call SetPauseFunction itself without a deadlock.
void Pause(int ms) {
  std::function<void(int)> f;
  {
    std::lock_guard<std::mutex> lock(g_pauseMutex);
    f = g_pause;
  }
  if (f) f(ms);
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

constexpr int kQuietUnreachablePauseMs = 1500;

// Each part is cut to eight bits before joining: Word(0x01, 0x03) is 0x0103, and a low part of
// 0x1FF counts as 0xFF instead of spilling into the high byte.
uint16_t Word(int hi, int lo) { return static_cast<uint16_t>((hi & 0xFF) << 8 | (lo & 0xFF)); }

// Protocol and model are read when the request is built, so a later change of the globals does not
// alter how this request is framed.
LinkRequest Request(uint8_t function, uint16_t address, uint16_t countOrValue) {
  LinkRequest q;
  q.function = function;
  q.address = address;
  q.countOrValue = countOrValue;
  q.protocol = g_ProtocolMode.load();
  q.longException = g_DeviceModelCode.load() == 200;
  return q;
}

// The table message of a write result, after the parameter code the caller named.
void SayTableEntry(commtext::TableEntry (*table)(int), int code, const OpOptions& options) {
  commtext::SayEntry(table(code), options.paramCode);
}

// The two LRC values are added only to a checked ASCII frame, and only on request; a frame that
// failed its check is stored just as it arrived.
void KeepReply(uint8_t protocol, const CheckedFrame& frame, const OpOptions& options) {
  if (frame.ok() && protocol == kProtocolAscii && options.keepAsciiLrc) {
    std::vector<uint8_t> b = frame.bytes;
    b.push_back(frame.lrcHigh);
    b.push_back(frame.lrcLow);
    StoreRxBuffer(protocol, b);
  } else {
    StoreRxBuffer(protocol, frame.bytes);
  }
}

}  // namespace

ExchangeReports ExchangeReports::Loud(const msg::Bilingual& refusedText) {
  ExchangeReports r;
  r.refusedText = refusedText;
  return r;
}

// Turns off four switches and leaves the others, such as noTarget and typeGuard, as the struct
// sets them. Clearing refused also silences the serial failures, since ReportReply tests that
// switch for them.
ExchangeReports ExchangeReports::Quiet() {
  ExchangeReports r;
  r.unreachable = false;
  r.unreadable = false;
  r.refused = false;
  r.check = false;
  return r;
}

// The wait comes before the message, so a caller that polls while the server is down is slowed by
// 1500 ms on each try.
ExchangeReports ExchangeReports::QuietWithUnreachable() {
  ExchangeReports r = Quiet();
  r.unreachable = true;
  r.pauseBeforeUnreachable = true;
  return r;
}

// Returns true only for status Ok, which means that a reply arrived, not that the drive agreed:
// the caller must still apply a reply rule. The reply is taken by value so that its bytes can be
// moved into the result.
bool ReportReply(LinkReply r, const LinkRequest& request, const ExchangeReports& reports, const OpOptions& options,
                 OpResult& out) {
  out.serverMsg = r.serverMsg;
  // A request already placed in the result, as ManualFrame does, survives when the link reports
  // none of its own.
  if (!r.request.empty()) out.request = r.request;
  if (r.status == LinkStatus::Ok || r.status == LinkStatus::CheckFailed) {
    // A raw TCP answer is Ok but not decoded. It has no frame, so the receive buffer is left as it
    // was. The buffer must be filled before the bytes are moved out below.
    if (r.decoded || r.status == LinkStatus::CheckFailed) KeepReply(request.protocol, r.frame, options);
    out.payloadLen = r.frame.ok() ? r.frame.payloadLen : 0;
    out.reply = std::move(r.frame.bytes);
  }
  // Set ahead of the early return below, so that an abandoned read also carries a result code.
  out.code = ResultCodeOf(r.status);
  // A read abandoned on the line ends as an unanswered one, unsaid: the
  // stop (or the leaving) that cut it says what is to be said.
  if (r.interrupted && r.status != LinkStatus::Ok) return false;
  switch (r.status) {
    case LinkStatus::Ok:
      return true;
    case LinkStatus::NoTarget:
      if (reports.noTarget) commtext::Say(reports.noTargetText);
      return false;
    case LinkStatus::Unreachable:
      // The pause does not depend on the message switch: it also runs when the message itself is
      // turned off.
      if (reports.pauseBeforeUnreachable) Pause(kQuietUnreachablePauseMs);
      if (reports.unreachable) commtext::Say(commtext::Unreachable());
      return false;
    case LinkStatus::Unreadable:
      if (reports.unreadable) commtext::Say(commtext::Unreadable());
      return false;
    case LinkStatus::Refused:
    case LinkStatus::WrongReply:  // as a reply of the wrong form: the operation's failure text
      if (reports.refused) commtext::Say(reports.refusedText, out.serverMsg);
      return false;
    case LinkStatus::CheckFailed:
      if (reports.check) commtext::Say(commtext::CheckError(), reports.checkShowsServerMsg ? out.serverMsg : QString());
      return false;
    case LinkStatus::NoReply:
    case LinkStatus::SendFailed:
    case LinkStatus::ReadFailed:
    case LinkStatus::LineError:
    case LinkStatus::Overflow:
    case LinkStatus::PortClosed:
      // With a table, the text is chosen by result code; otherwise linkFailureText is used if set,
      // and refusedText if not.
      if (reports.refused) {
        if (reports.table) SayTableEntry(reports.table, out.code, options);
        else commtext::Say(reports.linkFailureText.value_or(reports.refusedText));
      }
      return false;
  }
  return false;
}

// On false, out.code is final and whatever the reports allow has been said. On true, out holds a
// reply whose content has not been judged yet.
bool RegisterOps::Exchange(const LinkRequest& request, const ExchangeReports& reports, OpResult& out) {
  // This message does not depend on the report switches, so quiet operations say it too. Nothing
  // is sent, and the drive sequence is not entered.
  if (reports.typeGuard && !ProjectMatchesDrive()) {
    commtext::Say(commtext::TypeMismatch());
    out.code = rc::kFailed;
    return false;
  }
  LinkReply reply;
  {
    // The request holds the line until its reply came; its messages are
    // said after that.
    const drive::Turn turn = PassGate(request.function == kFnReadHolding || request.function == kFnScope ? drive::Access::Read : drive::Access::Write);
    reply = turn ? link_.Exchange(request) : Abandoned();
    // The turn has to be tested as well: a request the gate refused on the tunnel gets status
    // Unreadable, which MayHaveLeft alone would count as sent.
    out.sent = turn && MayHaveLeft(reply.status);
  }
  // A poll a stop cut goes no further: not even its reply is kept.
  drive::DriveSequence::EndPollIfCut();
  return ReportReply(std::move(reply), request, reports, options_, out);
}

// Leans towards true: after a timeout or a damaged reply the drive may still have received the
// request, so only statuses that show it was not sent give false.
bool MayHaveLeft(LinkStatus status) {
  switch (status) {
    case LinkStatus::NoTarget:
    case LinkStatus::Unreachable:
    case LinkStatus::SendFailed:
    case LinkStatus::PortClosed: return false;
    default: return true;
  }
}

drive::Turn RegisterOps::PassGate(drive::Access access) const { return drive::DriveSequence::Instance().Enter(access); }

LinkReply RegisterOps::Abandoned() const {
  // Unsent: the sequence was cut short. It fails as a request that got no
  // answer fails on this link.
  LinkReply r;
  // The kind of link is found by its type, so every link that is not a CloudTunnel is treated like
  // a serial one here.
  r.status = dynamic_cast<const CloudTunnel*>(&link_) != nullptr ? LinkStatus::Unreadable : LinkStatus::NoReply;
  return r;
}

namespace {

// --- reply rules -----------------------------------------------------------

// Exception code -> result of the inverter rule (model 200 has its own
// column); 0 where the table names no result.
int InverterException(uint8_t e, bool model200) {
  switch (e) {
    case 1: return model200 ? rc::kIllegalFunction : 0;
    case 2: return rc::kFailed;
    case 3: return rc::kIllegalData;
    case 4: return model200 ? rc::kEquipmentFailure : rc::kSystemLock;
    case 5: return model200 ? rc::kStopFirst : rc::kException5;
    // The codes differ by model: "stop first" is exception 5 on model 200 but 6 on the others,
    // where 5 has a result of its own.
    case 6: return model200 ? 0 : rc::kStopFirst;
    case 7: return rc::kPasswordWrong;
    default: return 0;
  }
}

// servoOn changes only exception 4, which means a servo fault after the servo-on command. In other
// cases it gives 0, which ExceptionRule turns into kFailed.
int ServoException(uint8_t e, bool servoOn) {
  switch (e) {
    case 0: return rc::kCheckError;
    case 1: return rc::kNoPermission;
    case 2: return rc::kIllegalData;
    case 3: return rc::kStopFirst;
    case 4: return servoOn ? rc::kServoFault : 0;
    default: return 0;
  }
}

// The verdict of a rule: the code, and whether the reply was malformed
// (neither the expected reply nor an exception).
struct Verdict {
  // Starts as a failure, so a verdict that no rule fills in cannot pass for success.
  int code = rc::kFailed;
  bool malformed = false;
};

// An exception without a mapping becomes kFailed with malformed false. The flag matters to the
// callers: a malformed reply is reported with the refusal text, an exception through the table.
// The map is a plain function pointer, so the lambdas passed in cannot capture and must fix the
// model or servo flag as a constant.
Verdict ExceptionRule(const ReplyInfo& info, int (*map)(uint8_t)) {
  if (info.shape == ReplyShape::Normal) return {rc::kOk, false};
  if (info.shape == ReplyShape::Malformed) return {rc::kFailed, true};
  const int mapped = map(info.exceptionCode);
  return {mapped != 0 ? mapped : rc::kFailed, false};
}

Verdict InverterRule(const ReplyInfo& info) {
  if (g_DeviceModelCode.load() == 200) return ExceptionRule(info, [](uint8_t e) { return InverterException(e, true); });
  return ExceptionRule(info, [](uint8_t e) { return InverterException(e, false); });
}

// Does not tell an exception from a malformed reply: both give kFailed with malformed false, so
// Write treats either as a refusal by the drive.
Verdict FunctionRule(const ReplyInfo& info) {
  return info.shape == ReplyShape::Normal ? Verdict{rc::kOk, false} : Verdict{rc::kFailed, false};
}

ReplyInfo Inspect(const LinkRequest& q, const OpResult& r, bool codeInByte3) {
  return InspectReply(r.payload(), q.function, q.countOrValue, codeInByte3);
}

// --- shared procedures -------------------------------------------------------

OpResult InverterRead(RegisterOps& ops, const LinkRequest& q, const ExchangeReports& reports) {
  // Says something only for a malformed reply. An exception from the drive is left to the caller,
  // who finds it in the code.
  OpResult r;
  if (!ops.Exchange(q, reports, r)) return r;
  const Verdict v = InverterRule(Inspect(q, r, g_DeviceModelCode.load() == 200));
  r.code = v.code;
  if (v.malformed && reports.refused) commtext::Say(reports.refusedText, r.serverMsg);
  return r;
}

// Stays silent about a reply that is not the expected one; the reports cover only failures up to
// the arrival of the frame.
OpResult PlainRead(RegisterOps& ops, const LinkRequest& q, const ExchangeReports& reports) {
  OpResult r;
  if (!ops.Exchange(q, reports, r)) return r;
  r.code = FunctionRule(Inspect(q, r, false)).code;
  return r;
}

enum class WriteRule { Inverter, Servo, ServoOn, Function6 };

// Link failures end in Exchange. After that there are three outcomes: success is noted for the
// drive sequence, a malformed reply gets the refusal text, and an exception gets the table entry,
// else refusedMessage, else nothing. For example, exception 6 to WriteRegister on a model other
// than 200 becomes kStopFirst and is looked up in the table.
OpResult Write(RegisterOps& ops, uint16_t address, uint16_t value, WriteRule rule, const ExchangeReports& reports,
               commtext::TableEntry (*table)(int), const msg::Bilingual* refusedMessage) {
  OpResult r;
  const LinkRequest q = Request(kFnWriteSingle, address, value);
  if (!ops.Exchange(q, reports, r)) return r;
  const bool model200 = g_DeviceModelCode.load() == 200;
  // Only the inverter rule looks for the exception code in byte 3, and only on model 200; the
  // servo and function rules use the usual position on every model.
  const ReplyInfo info = Inspect(q, r, rule == WriteRule::Inverter && model200);
  Verdict v;
  switch (rule) {
    case WriteRule::Inverter: v = InverterRule(info); break;
    case WriteRule::Servo: v = ExceptionRule(info, [](uint8_t e) { return ServoException(e, false); }); break;
    case WriteRule::ServoOn: v = ExceptionRule(info, [](uint8_t e) { return ServoException(e, true); }); break;
    case WriteRule::Function6: v = FunctionRule(info); break;
  }
  r.code = v.code;
  if (v.code == rc::kOk) {
    // The drive took it: a stop's write that reached the drive.
    drive::DriveSequence::NoteWriteTaken();
    return r;
  }
  if (v.malformed) {
    if (reports.refused) commtext::Say(reports.refusedText, r.serverMsg);
    return r;
  }
  if (table) {
    SayTableEntry(table, v.code, ops.options());
    // Raised only where a table is given, so the quiet writes do not touch this flag. The code
    // comes from exception 4 on model 200.
    if (v.code == rc::kEquipmentFailure && rule == WriteRule::Inverter) g_DriveFault = 1;
  } else if (refusedMessage) {
    commtext::Say(*refusedMessage);
  }
  return r;
}

// The table given here serves link failures in ReportReply. Write takes its own table for
// exceptions from the drive, which is why loud callers name the same one twice.
ExchangeReports LoudWrite(commtext::TableEntry (*table)(int) = nullptr) {
  ExchangeReports r = ExchangeReports::Loud(commtext::CommFailed());
  r.table = table;
  return r;
}

}  // namespace

// Never passes on the 0 of an unmapped exception, because 0 is also the code for success.
int InverterExceptionResult(uint8_t e, bool model200) {
  const int mapped = InverterException(e, model200);
  return mapped != 0 ? mapped : rc::kFailed;
}

// An empty function brings back the real sleep. A pause already running keeps the function it
// copied.
void SetPauseFunction(std::function<void(int ms)> pause) {
  std::lock_guard<std::mutex> lock(g_pauseMutex);
  g_pause = std::move(pause);
}

void PauseMs(int ms) { Pause(ms); }

bool ProjectMatchesDrive() {
  return g_ProductLine.load() == 2 || g_ConnectedModelCode.load() == g_DeviceModelCode.load();
}

// --- reads -------------------------------------------------------------------

OpResult RegisterOps::ReadRegisters(int regHi, int regLo, int count) {
  // Only the low eight bits of the count are used, so 256 would ask for 0 registers and 300 for
  // 44.
  return InverterRead(*this, Request(kFnReadHolding, Word(regHi, regLo), static_cast<uint16_t>(count & 0xFF)),
                      ExchangeReports::Loud(commtext::ReadRefused()));
}

OpResult RegisterOps::ReadRegistersPlain(int regHi, int regLo, int count) {
  return PlainRead(*this, Request(kFnReadHolding, Word(regHi, regLo), static_cast<uint16_t>(count & 0xFF)),
                   ExchangeReports::Loud(commtext::CommFailed()));
}

OpResult RegisterOps::ReadLowRegister(int regLo) {
  return PlainRead(*this, Request(kFnReadHolding, Word(0, regLo), 1), ExchangeReports::Loud(commtext::CommFailed()));
}

// Covers the three registers 0x0103 to 0x0105.
OpResult RegisterOps::ReadDriveRatingRegisters() {
  return PlainRead(*this, Request(kFnReadHolding, 0x0103, 3), ExchangeReports::Loud(commtext::CommFailed()));
}

OpResult RegisterOps::ReadRegistersQuiet(int regHi, int regLo, int count) {
  return InverterRead(*this, Request(kFnReadHolding, Word(regHi, regLo), static_cast<uint16_t>(count & 0xFF)),
                      ExchangeReports::Quiet());
}

// Unlike ReadRegistersQuiet, this reports an unreachable server, after the pause, and an
// unreadable answer.
OpResult RegisterOps::ReadRegisterQuiet(int regHi, int regLo) {
  ExchangeReports reports = ExchangeReports::QuietWithUnreachable();
  reports.unreadable = true;
  return InverterRead(*this, Request(kFnReadHolding, Word(regHi, regLo), 1), reports);
}

// The only one of the general reads that skips the type guard, so it also works while the
// connected model differs from the project's.
OpResult RegisterOps::ReadRegisterNoTypeCheck(int regHi, int regLo) {
  ExchangeReports reports = ExchangeReports::QuietWithUnreachable();
  reports.typeGuard = false;
  return PlainRead(*this, Request(kFnReadHolding, Word(regHi, regLo), 1), reports);
}

// --- writes ------------------------------------------------------------------

OpResult RegisterOps::WriteRegister(int regHi, int regLo, int valueHi, int valueLo) {
  return Write(*this, Word(regHi, regLo), Word(valueHi, valueLo), WriteRule::Inverter,
               LoudWrite(commtext::WriteResultMessage), commtext::WriteResultMessage, nullptr);
}

OpResult RegisterOps::WriteRegisterQuiet(int regHi, int regLo, int valueHi, int valueLo) {
  return Write(*this, Word(regHi, regLo), Word(valueHi, valueLo), WriteRule::Inverter,
               ExchangeReports::QuietWithUnreachable(), nullptr, nullptr);
}

OpResult RegisterOps::WriteServoRegister(int regHi, int regLo, int valueHi, int valueLo) {
  return Write(*this, Word(regHi, regLo), Word(valueHi, valueLo), WriteRule::Servo,
               LoudWrite(commtext::ServoWriteResultMessage), commtext::ServoWriteResultMessage, nullptr);
}

OpResult RegisterOps::WriteServoRegisterQuiet(int regHi, int regLo, int valueHi, int valueLo) {
  return Write(*this, Word(regHi, regLo), Word(valueHi, valueLo), WriteRule::Servo,
               ExchangeReports::QuietWithUnreachable(), nullptr, nullptr);
}

// No table is given, so an exception is not put into words: the caller must look at the code,
// where exception 4 appears as kServoFault.
OpResult RegisterOps::WriteServoOnCommand() {
  return Write(*this, 0x0063, 9, WriteRule::ServoOn, LoudWrite(), nullptr, nullptr);
}

// Any reply other than the expected one gives kFailed and this text. The message is static because
// Write takes it by pointer; it is built on the first call.
OpResult RegisterOps::WriteServoOffCommand() {
  static const msg::Bilingual refused = commtext::CommError();
  return Write(*this, 0x0063, 2, WriteRule::Function6, LoudWrite(), nullptr, &refused);
}

// With neither table nor message, a refusal by the drive shows only in the result code.
OpResult RegisterOps::WriteMotionRegister(int regHi, int regLo, int valueHi, int valueLo) {
  return Write(*this, Word(regHi, regLo), Word(valueHi, valueLo), WriteRule::Function6, LoudWrite(), nullptr, nullptr);
}

// Only the low byte of the value is sent: 0x1FF goes out as 0x00FF.
OpResult RegisterOps::WriteIoForceRegister(int value) {
  static const msg::Bilingual refused = commtext::CommError();
  return Write(*this, 0x2778, static_cast<uint16_t>(value & 0xFF), WriteRule::Function6, LoudWrite(), nullptr,
               &refused);
}

// --- block write -------------------------------------------------------------

int RegisterOps::WriteRegisterBlock(std::span<const uint8_t> bytes, int startRegister, int mode) {
  if (!ProjectMatchesDrive()) {
    commtext::Say(commtext::TypeMismatch());
    return rc::kFailed;
  }
  // Any other mode sends nothing and still returns kOk.
  if (mode != 9 && mode != 10) return rc::kOk;
  std::vector<uint16_t> values;
  values.reserve(bytes.size() / 2);
  // Bytes are paired high byte first: 0x01 0x2C becomes 300. Five bytes give two values and the
  // last byte is dropped. Testing k + 1 rather than size() - 1 keeps an empty span from wrapping
  // around.
  for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) values.push_back(static_cast<uint16_t>(bytes[k] << 8 | bytes[k + 1]));
  BlockReply r;
  // The turn lives to the end of this if/else, so the whole block goes out under one turn and the
  // messages below are said after it is released.
  if (const drive::Turn turn = PassGate(drive::Access::Write)) r = link_.WriteBlock(static_cast<uint16_t>(startRegister & 0xFFFF), values);
  else r.status = Abandoned().status;
  // The mode affects nothing but this text; both modes write the block in the same way.
  const msg::Bilingual refused = mode == 9 ? commtext::BlockRefusedTransfer() : commtext::CommFailed();
  switch (r.status) {
    case LinkStatus::Ok: drive::DriveSequence::NoteWriteTaken(); return rc::kOk;
    case LinkStatus::NoTarget: commtext::Say(commtext::NoDtu()); return rc::kFailed;
    case LinkStatus::Unreachable: commtext::Say(commtext::Unreachable()); return rc::kUnreachable;
    case LinkStatus::Unreadable: commtext::Say(commtext::Unreadable()); return rc::kFailed;
    case LinkStatus::Refused: commtext::Say(refused, r.serverMsg); return rc::kFailed;
    default:
      // A serial link writing register by register: its failure.
      commtext::Say(refused);
      return ResultCodeOf(r.status);
  }
}

// --- manual frames -----------------------------------------------------------

namespace {

// Builds the request of a manual frame: the log text (ASCII) or the RTU
// frame in the send buffer.
std::vector<uint8_t> FrameManualRequest(uint8_t protocol, const RequestPayload& payload, QString& logText) {
  // The log text is a colon, two hex digits for each payload byte, the LRC and the line end
  // written out as visible characters. Reading one register at 0x0063 from station 1 gives
  // ":010300630001", then LRC "98", since the bytes add up to 0x68 and 0x100 - 0x68 is 0x98.
  if (protocol == kProtocolAscii) {
    QString text = QStringLiteral(":");
    char pair[2];
    for (uint8_t b : payload) {
      PutHexByte(pair, b);
      text += QLatin1Char(pair[0]);
      text += QLatin1Char(pair[1]);
    }
    const auto frame = BuildAsciiFrame(payload);
    // 13 characters are the colon and the 12 hex digits of the six payload bytes.
    PutHexByte(pair, ModbusAsciiLrc(13, frame.data()));
    text += QLatin1Char(pair[0]);
    text += QLatin1Char(pair[1]);
    text += QStringLiteral("/x0D/x0A");
    logText = text;
    // The send buffer gets the frame without LRC and line end, while the returned request holds
    // all of it.
    const std::vector<uint8_t> head(frame.begin(), frame.begin() + 13);
    StoreTxBuffer(protocol, head);
    return std::vector<uint8_t>(frame.begin(), frame.end());
  }
  if (protocol == kProtocolRtu || protocol == kProtocolTcp) {
    const auto frame = BuildRtuFrame(payload);
    StoreTxBuffer(protocol, frame);
    return std::vector<uint8_t>(frame.begin(), frame.end());
  }
  // For an unknown protocol the request and log text stay empty and the send buffer keeps its old
  // content.
  return {};
}

OpResult ManualFrame(RegisterOps& ops, uint8_t function, uint16_t address, uint16_t countOrValue, uint8_t station) {
  OpResult r;
  // Read once and copied into the request below, because Request reads the global again and the
  // log text, the frame and the handling of the reply must agree on one protocol.
  const uint8_t protocol = g_ProtocolMode.load();
  r.request = FrameManualRequest(protocol, MakeRequestPayload(station, function, address, countOrValue), r.frameText);
  LinkRequest q = Request(function, address, countOrValue);
  q.protocol = protocol;
  q.station = station;
  q.rawTcp = true;
  ExchangeReports reports = ExchangeReports::Quiet();
  reports.typeGuard = false;
  reports.unreachable = true;
  // An unreadable answer is reported for reads only; after a write it shows just in the code.
  reports.unreadable = function == kFnReadHolding;
  if (!ops.Exchange(q, reports, r)) return r;
  // A raw TCP answer carries no decoded frame, so it must leave here before Inspect. kOk then
  // means only that the server answered.
  if (protocol != kProtocolAscii && protocol != kProtocolRtu) {
    // Through TCP the log line shows the server's text.
    r.serverLine = true;
    r.code = rc::kOk;
    return r;
  }
  const ReplyInfo info = Inspect(q, r, false);
  // A read gives kOk or kFailed, whereas a write maps the exception by the servo rule, without the
  // servo-on case.
  if (function == kFnReadHolding) r.code = FunctionRule(info).code;
  else r.code = ExceptionRule(info, [](uint8_t e) { return ServoException(e, false); }).code;
  return r;
}

}  // namespace

// The station is cut to eight bits, so 257 would address station 1.
OpResult RegisterOps::SendManualReadFrame(int regHi, int regLo, int countHi, int countLo, int station) {
  return ManualFrame(*this, kFnReadHolding, Word(regHi, regLo), Word(countHi, countLo), static_cast<uint8_t>(station));
}

OpResult RegisterOps::SendManualWriteFrame(int regHi, int regLo, int valueHi, int valueLo, int station) {
  return ManualFrame(*this, kFnWriteSingle, Word(regHi, regLo), Word(valueHi, valueLo), static_cast<uint8_t>(station));
}

// --- identification reads ----------------------------------------------------

namespace {
// Failures are reported, but the type guard is off, so these reads also run when the connected
// model does not match the project.
ExchangeReports IdentificationReports() {
  ExchangeReports r = ExchangeReports::Loud(commtext::CommFailed());
  r.typeGuard = false;
  return r;
}

// One table for every model, as the model may not be settled yet; exceptions 1 and 7 have no entry
// and end as kFailed.
int IdentificationException(uint8_t e) {
  switch (e) {
    case 2: return rc::kFailed;
    case 3: return rc::kIllegalData;
    case 4: return rc::kSystemLock;
    case 5: return rc::kException5;
    case 6: return rc::kStopFirst;
    default: return 0;
  }
}
}  // namespace

OpResult RegisterOps::ReadIdRegister0296() {
  return PlainRead(*this, Request(kFnReadHolding, 0x0296, 1), IdentificationReports());
}

OpResult RegisterOps::ReadIdRegister0627() {
  return PlainRead(*this, Request(kFnReadHolding, 0x0627, 1), IdentificationReports());
}

// Reads the same register as ReadIdRegister0627 but keeps the exceptions apart and says a message
// for every reply that is not the expected one. Link failures were already reported by Exchange
// and return before that.
OpResult RegisterOps::ReadIdRegister0627Mapped() {
  OpResult r;
  const LinkRequest q = Request(kFnReadHolding, 0x0627, 1);
  if (!Exchange(q, IdentificationReports(), r)) return r;
  const Verdict v = ExceptionRule(Inspect(q, r, false), IdentificationException);
  r.code = v.code;
  if (r.code != rc::kOk) commtext::SayEntry(commtext::IdentificationMessage(r.code), QString());
  return r;
}

}  // namespace comm

// --- the operations on the active link ------------------------------------------

namespace {
// The link is looked up anew for each call, so a newly installed link takes effect with the next
// operation, while one already running stays on its own.
comm::RegisterOps Active(const comm::OpOptions& options = {}) {
  return comm::RegisterOps(comm::ActiveRegisterLink(), options);
}
}  // namespace

comm::OpResult ReadRegisters(int regHi, int regLo, int count) { return Active().ReadRegisters(regHi, regLo, count); }
comm::OpResult ReadRegistersPlain(int regHi, int regLo, int count) { return Active().ReadRegistersPlain(regHi, regLo, count); }
comm::OpResult ReadLowRegister(int regLo) { return Active().ReadLowRegister(regLo); }
comm::OpResult ReadDriveRatingRegisters() { return Active().ReadDriveRatingRegisters(); }
comm::OpResult ReadRegistersQuiet(int regHi, int regLo, int count) { return Active().ReadRegistersQuiet(regHi, regLo, count); }
comm::OpResult ReadRegisterQuiet(int regHi, int regLo) { return Active().ReadRegisterQuiet(regHi, regLo); }
comm::OpResult ReadRegisterNoTypeCheck(int regHi, int regLo) { return Active().ReadRegisterNoTypeCheck(regHi, regLo); }
comm::OpResult WriteRegister(int regHi, int regLo, int valueHi, int valueLo, const comm::OpOptions& options) {
  return Active(options).WriteRegister(regHi, regLo, valueHi, valueLo);
}
comm::OpResult WriteRegisterQuiet(int regHi, int regLo, int valueHi, int valueLo) {
  return Active().WriteRegisterQuiet(regHi, regLo, valueHi, valueLo);
}
comm::OpResult WriteServoRegister(int regHi, int regLo, int valueHi, int valueLo, const comm::OpOptions& options) {
  return Active(options).WriteServoRegister(regHi, regLo, valueHi, valueLo);
}
comm::OpResult WriteServoRegisterQuiet(int regHi, int regLo, int valueHi, int valueLo) {
  return Active().WriteServoRegisterQuiet(regHi, regLo, valueHi, valueLo);
}
comm::OpResult WriteServoOnCommand() { return Active().WriteServoOnCommand(); }
comm::OpResult WriteServoOffCommand() { return Active().WriteServoOffCommand(); }
comm::OpResult WriteMotionRegister(int regHi, int regLo, int valueHi, int valueLo) {
  return Active().WriteMotionRegister(regHi, regLo, valueHi, valueLo);
}
comm::OpResult WriteIoForceRegister(int value) { return Active().WriteIoForceRegister(value); }
int WriteRegisterBlock(int byteCount, const uint8_t* bytes, int startRegister, int mode) {
  // A null pointer or a count of zero or less becomes an empty block, so the span never covers
  // memory the caller did not name.
  const std::size_t n = byteCount > 0 && bytes ? static_cast<std::size_t>(byteCount) : 0;
  return Active().WriteRegisterBlock(std::span<const uint8_t>(bytes, n), startRegister, mode);
}
int WriteRegisterBlock(std::span<const uint8_t> bytes, int startRegister, int mode) {
  return Active().WriteRegisterBlock(bytes, startRegister, mode);
}
comm::OpResult SendManualReadFrame(int regHi, int regLo, int countHi, int countLo, int station,
                                   const comm::OpOptions& options) {
  return Active(options).SendManualReadFrame(regHi, regLo, countHi, countLo, station);
}
comm::OpResult SendManualWriteFrame(int regHi, int regLo, int valueHi, int valueLo, int station,
                                    const comm::OpOptions& options) {
  return Active(options).SendManualWriteFrame(regHi, regLo, valueHi, valueLo, station);
}
comm::OpResult ReadIdRegister0296() { return Active().ReadIdRegister0296(); }
comm::OpResult ReadIdRegister0627() { return Active().ReadIdRegister0627(); }
comm::OpResult ReadIdRegister0627Mapped() { return Active().ReadIdRegister0627Mapped(); }
