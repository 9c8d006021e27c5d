/*
 * Runs register exchanges on the serial line in one pattern: the protocol and baud rate are read
 * from shared globals, per-rate tables turn them into waits, and those become the receive bounds
 * for the request. Requests that expect a reply meet in Try3, which enters the drive sequence anew
 * for each try, selects the project's line on the first, and sorts the answer into a result code.
 * The broadcast has its own loop, as there is no reply to judge. The free functions at the end run
 * the same calls on g_DriveLink.
 */
#include "comm/SerialTransactions.h"

#include "core/DriveSequence.h"

#include "core/AppGlobals.h"
#include "comm/CommSettings.h"
#include "comm/LegacyBuffers.h"
#include "comm/ResultCodes.h"

#include <chrono>
#include <thread>

namespace comm {

namespace {

// One rate's waits in ms: `a` is the wait for data, `b` the pause after it, or kPoll where a
// character count takes the pause's place.
struct Row {
  uint32_t baud;
  int a, b;
};

// Looks up `baud` in a table whose last row (baud 0) stands for any other rate.
template <std::size_t N>
const Row& Lookup(const Row (&rows)[N], uint32_t baud) {
  for (const Row& r : rows)
    if (r.baud == baud) return r;
  // Reached for unlisted rates such as 14400, so each table must keep its baud 0 row last.
  return rows[N - 1];
}

// Negative so that it cannot be confused with a pause of 0, which kMonitor uses for "none".
constexpr int kPoll = -1;

// Scope command, RTU: wait for data / pause.
constexpr Row kCommandRtu[] = {{1200, 600, 800}, {2400, 350, 400}, {4800, 200, 250}, {9600, 150, 150},
                               {19200, 100, 100}, {38400, 100, 66}, {57600, 100, 50}, {0, 100, 100}};
// Scope command, ASCII: wait for data, then the 17 characters.
constexpr Row kCommandAscii[] = {{1200, 200, kPoll}, {2400, 1000, kPoll}, {4800, 800, kPoll}, {9600, 400, kPoll},
                                 {19200, 200, kPoll}, {38400, 200, kPoll}, {57600, 200, kPoll}, {0, 200, kPoll}};
// Scope block (both operations).
constexpr Row kBlockRtu[] = {{1200, 400, 1700}, {2400, 300, 900}, {4800, 175, 450}, {9600, 100, 250},
                             {19200, 100, 150}, {38400, 75, 75}, {57600, 75, 66}, {0, 75, 100}};
constexpr Row kBlockAscii[] = {{1200, 450, 1700}, {2400, 350, 800}, {4800, 300, 400}, {9600, 300, 200},
                               {19200, 150, kPoll}, {38400, 100, kPoll}, {57600, 75, kPoll}, {0, 100, kPoll}};
// Monitor register: pause only (0: none).
constexpr Row kMonitor[] = {{1200, 0, 300}, {2400, 0, 200}, {4800, 0, 100}, {9600, 0, 70},
                            {19200, 0, 60}, {38400, 0, 50}, {57600, 0, 50}, {0, 0, 0}};

// Sets either `pause` or `pollChars` and leaves the other at 0; ReplyWaitFor tells the two cases
// apart by that zero.
SerialWaits FromRow(const Row& r, int pollChars) {
  SerialWaits w;
  w.waitForData = r.a;
  if (r.b == kPoll) w.pollChars = pollChars;
  else w.pause = r.b;
  return w;
}

// Turns the exception code of a monitor reply into a result code. Codes without a case of their
// own, 1 among them, end as kFailed.
int MonitorException(uint8_t e) {
  switch (e) {
    case 2: return rc::kFailed;
    case 3: return rc::kIllegalData;
    case 4: return rc::kSystemLock;
    case 5: return rc::kException5;
    case 6: return rc::kStopFirst;
    default: return rc::kFailed;
  }
}

}  // namespace

// Anything but ASCII takes the RTU tables, so callers rule out non-serial protocols first.
SerialWaits WaitsFor(SerialTransaction t, uint32_t baud, uint8_t protocol) {
  const bool ascii = protocol == kProtocolAscii;
  switch (t) {
    case SerialTransaction::ScopeCommand:
      return ascii ? FromRow(Lookup(kCommandAscii, baud), 17) : FromRow(Lookup(kCommandRtu, baud), 0);
    case SerialTransaction::ScopeBlock: {
      if (!ascii) return FromRow(Lookup(kBlockRtu, baud), 0);
      // At 7200 the fallback row gives a poll for 171 characters, which is replaced below by a 100
      // ms pause; at 14400 the poll stays.
      SerialWaits w = FromRow(Lookup(kBlockAscii, baud), 171);
      // Any other rate: the poll only above 9600, else a pause of 100 ms.
      if (w.pollChars && baud <= 9600 && Lookup(kBlockAscii, baud).baud == 0) {
        w.pollChars = 0;
        w.pause = 100;
      }
      return w;
    }
    case SerialTransaction::MonitorRegister: {
      SerialWaits w = FromRow(Lookup(kMonitor, baud), 0);
      // The table holds 0 for this wait because it depends on the protocol and not on the rate.
      w.waitForData = ascii ? 2 : 10;
      return w;
    }
  }
  return {};
}

ReplyWait ReplyWaitFor(const SerialWaits& waits, uint32_t baud, uint8_t productLine, std::size_t replyChars) {
  // What the reply may take once it has begun: the pause, or for a poll (and
  // where there is no pause) twice its time on the line and some slack.
  const int lineTime = 2 * FrameTimeMs(replyChars, baud) + 20;
  // `replyChars` counts only when there is neither poll nor pause, as for the monitor register at
  // an unlisted rate; a poll is timed by its own character count.
  const int after = waits.pollChars ? 2 * FrameTimeMs(waits.pollChars, baud) + 50 : (waits.pause ? waits.pause : lineTime);
  ReplyWait w;
  if (productLine == 0) {
    // The first byte comes within the wait, counted from when the request
    // is on the line.
    w.firstByteMs = waits.waitForData + FrameTimeMs(17 + 1, baud);
    // The total runs from the same start as the first-byte bound, so it includes it. An RTU scope
    // block at 19200 gets 100 ms plus the request's line time for the first byte, and 150 ms more
    // in total.
    w.totalMs = w.firstByteMs + after;
  } else {
    // `waitForData` is left out here, so the first byte may use up the whole bound.
    w.firstByteMs = after;
    w.totalMs = after;
  }
  return w;
}

// Sends the payload until a normal reply arrives, at most three times. Link errors, mismatched
// answers and exception replies lead to another try, each overwriting `out.code`, so the last one
// is returned. A refused turn, a line that fails to open or an interrupted read ends the loop at
// once.
OpResult SerialTransactions::Try3(const RequestPayload& payload, const ReplyWait& wait, Rule rule) {
  OpResult out;
  const uint8_t protocol = g_ProtocolMode.load();
  for (int attempt = 0; attempt < 3; ++attempt) {
    LinkReply r;
    {
      // The turn lives only in this block, so it is not held while the reply is judged or between
      // tries. Function codes other than the two reads enter as writes.
      const drive::Turn turn = drive::DriveSequence::Instance().Enter(
          payload[1] == kFnReadHolding || payload[1] == kFnScope ? drive::Access::Read : drive::Access::Write);
      if (!turn) {
        out.code = rc::kNoReply;  // abandoned unsent, as a try that got no answer
        return out;
      }
      // On its turn: a stop waiting for the line cuts the read on it, which
      // holds the link.
      if (const int open = attempt == 0 ? link_.UseProjectLine() : rc::kOk; open != rc::kOk) {
        out.code = open;
        return out;
      }
      r = link_.Transact(payload, protocol, wait);
    }
    out.request = r.request;
    if (r.interrupted) {
      out.code = rc::kNoReply;  // leaving cut the read: no further try
      return out;
    }
    out.reply = r.frame.bytes;
    // Only a reply that answers this request is data.
    out.payloadLen = r.status == LinkStatus::Ok ? r.frame.payloadLen : 0;
    // A frame that failed its check is stored too; other link errors leave the buffer as it was.
    if (r.status == LinkStatus::Ok || r.status == LinkStatus::CheckFailed) StoreRxBuffer(protocol, r.frame.bytes);
    if (r.status != LinkStatus::Ok) {
      out.code = ResultCodeOf(r.status);
      continue;
    }
    ReplyInfo info;
    if (CheckAnswer(std::span<const uint8_t>(r.frame.bytes.data(), r.frame.payloadLen), payload, &info) !=
        AnswerFault::None) {
      out.code = rc::kFailed;
      continue;
    }
    if (info.shape == ReplyShape::Normal) {
      out.code = rc::kOk;
      return out;
    }
    // An exception does not end the loop: a monitor read answered with exception 4 three times
    // returns kSystemLock, while under Rule::Function the same replies give kFailed.
    out.code = rule == Rule::Monitor && info.shape == ReplyShape::Exception ? MonitorException(info.exceptionCode)
                                                                             : rc::kFailed;
  }
  return out;
}

namespace {
bool SerialProtocol(uint8_t p) { return p == kProtocolAscii || p == kProtocolRtu; }
}  // namespace

OpResult SerialTransactions::SerialWriteScopeCommand() {
  const uint8_t protocol = g_ProtocolMode.load();
  if (!SerialProtocol(protocol)) return OpResult{};
  const uint32_t baud = g_BaudRate.load();
  const auto wait =
      ReplyWaitFor(WaitsFor(SerialTransaction::ScopeCommand, baud, protocol), baud, g_ProductLine.load(), 17);
  return Try3(MakeRequestPayload(g_StationAddress.load(), kFnWriteSingle, 0x005D, 0), wait, Rule::Function);
}

// The block number travels as the request's 16-bit value, so only its low 16 bits are sent.
OpResult SerialTransactions::SerialRequestScopeBlock(int block) {
  const uint8_t protocol = g_ProtocolMode.load();
  if (!SerialProtocol(protocol)) return OpResult{};
  const uint32_t baud = g_BaudRate.load();
  const std::size_t chars = protocol == kProtocolAscii ? 1 + 2 * 206 + 2 : 207;
  const auto wait =
      ReplyWaitFor(WaitsFor(SerialTransaction::ScopeBlock, baud, protocol), baud, g_ProductLine.load(), chars);
  return Try3(MakeRequestPayload(g_StationAddress.load(), kFnScope, 0x2510, static_cast<uint16_t>(block)), wait,
              Rule::Function);
}

OpResult SerialTransactions::SerialReadScopeBlock(int regHi, int regLo) {
  const uint8_t protocol = g_ProtocolMode.load();
  if (!SerialProtocol(protocol)) return OpResult{};
  // A block is 40 registers in ASCII but 95 in RTU, so a caller reading consecutive blocks must
  // step the address by the protocol's own count.
  const uint16_t count = protocol == kProtocolAscii ? 0x28 : 0x5F;
  const uint32_t baud = g_BaudRate.load();
  // ASCII: start character, two characters for each of 84 bytes (3 header, 80 data, 1 check), and
  // two end characters make 171. RTU: 5 + 2 * 95 = 195 bytes.
  const std::size_t chars = protocol == kProtocolAscii ? 171 : 5u + 2u * count;
  const auto wait =
      ReplyWaitFor(WaitsFor(SerialTransaction::ScopeBlock, baud, protocol), baud, g_ProductLine.load(), chars);
  // Only the low byte of each part is used: 0x25 and 0x10 give 0x2510.
  const uint16_t address = static_cast<uint16_t>((regHi & 0xFF) << 8 | (regLo & 0xFF));
  return Try3(MakeRequestPayload(g_StationAddress.load(), kFnReadHolding, address, count), wait, Rule::Function);
}

OpResult SerialTransactions::SerialReadMonitorRegister(int regLo) {
  const uint8_t protocol = g_ProtocolMode.load();
  if (!SerialProtocol(protocol)) return OpResult{};
  const uint32_t baud = g_BaudRate.load();
  const std::size_t chars = protocol == kProtocolAscii ? 15 : 7;
  const auto wait =
      ReplyWaitFor(WaitsFor(SerialTransaction::MonitorRegister, baud, protocol), baud, g_ProductLine.load(), chars);
  // The high byte is fixed at 0x10, so `regLo` 0x2A reads register 0x102A.
  const uint16_t address = static_cast<uint16_t>(0x1000 | (regLo & 0xFF));
  return Try3(MakeRequestPayload(g_StationAddress.load(), kFnReadHolding, address, 1), wait, Rule::Monitor);
}

// Writes one register to station 0, the broadcast address. Only a failed send is repeated; the
// first one that goes out ends the loop, so the write is not sent twice.
int SerialTransactions::SerialBroadcastWrite(int regHi, int regLo, int valueHi, int valueLo) {
  const uint8_t protocol = g_ProtocolMode.load();
  if (!SerialProtocol(protocol)) return rc::kFailed;
  const RequestPayload payload{0, kFnWriteSingle, static_cast<uint8_t>(regHi), static_cast<uint8_t>(regLo),
                               static_cast<uint8_t>(valueHi), static_cast<uint8_t>(valueLo)};
  for (int attempt = 0; attempt < 3; ++attempt) {
    const drive::Turn turn = drive::DriveSequence::Instance().Enter(drive::Access::Write);
    if (!turn) return rc::kNoReply;
    // On its turn, as a request's own try: a stop cuts the read on the line.
    if (const int open = attempt == 0 ? link_.UseProjectLine() : rc::kOk; open != rc::kOk) return open;
    if (link_.SendOnly(payload, protocol)) {
      // A broadcast has no answer: once sent, it is all the drive gets.
      if (attempt == 0) drive::DriveSequence::NoteWriteTaken();
      // The turn is still in scope during this pause and is given up only afterwards.
      std::this_thread::sleep_for(std::chrono::milliseconds(broadcastPauseMs_));
      return attempt == 0 ? rc::kOk : rc::kNoReply;
    }
  }
  return rc::kNoReply;
}

}  // namespace comm

comm::OpResult SerialWriteScopeCommand() { return comm::SerialTransactions(comm::g_DriveLink).SerialWriteScopeCommand(); }
comm::OpResult SerialRequestScopeBlock(int block) {
  return comm::SerialTransactions(comm::g_DriveLink).SerialRequestScopeBlock(block);
}
comm::OpResult SerialReadScopeBlock(int regHi, int regLo) {
  return comm::SerialTransactions(comm::g_DriveLink).SerialReadScopeBlock(regHi, regLo);
}
comm::OpResult SerialReadMonitorRegister(int regLo) {
  return comm::SerialTransactions(comm::g_DriveLink).SerialReadMonitorRegister(regLo);
}
// Each call builds a new object, so the broadcast pause here is the default 100 ms, whatever was
// set on another instance.
int SerialBroadcastWrite(int regHi, int regLo, int valueHi, int valueLo) {
  return comm::SerialTransactions(comm::g_DriveLink).SerialBroadcastWrite(regHi, regLo, valueHi, valueLo);
}
