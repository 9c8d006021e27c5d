#pragma once
// The serial link: the one object through which the program owns a local
// COM port (g_DriveLink). It opens the port with the project's settings,
// sends one Modbus RTU or ASCII request and receives its reply, and serves
// as a register link (the oscilloscope's real-time run polls through it).
//
// Every exchange holds the link's mutex from the settling of the line to
// the checked reply, so threads never mix frames; a caller that needs several exchanges
// in a row without another thread between them takes Mutex() around them
// (it is recursive). Receives return as soon as a whole frame has arrived;
// their waits are upper bounds.
//
// Line discipline. A reply is taken only when it is a whole frame that
// passes its CRC or LRC and answers its own request (CheckAnswer: station,
// function code or its exception form, length and byte count, the echo of
// a write), wherever it begins among the bytes that came: noise before it,
// a spoilt frame or the answer to another request does not end the wait
// while the reply is still due. A frame that answers another request and
// nothing better is a failed try (WrongReply), never data.
//
// A drive may answer after the wait for its first byte ran out, and then
// answers the retry too. Modbus frames carry no transaction number: a read
// reply names no register, so a late reply would pass every check as the
// answer to the next request of its form (a read of as many registers). So
// a request whose try got no reply of its own is owed: the link keeps, for
// each request sent and not answered, until when its reply may still come,
// a time of that request's own which later requests do not move: the
// owed-reply horizon (kOwedReplyHorizonMs) after its try ended (for a
// stream poll, after its reply was due). Only a whole frame that answers
// the request pays its reply: after bytes that make no such frame (a stray
// byte, a spoilt or cut reply) the reply is owed as a lost one is. Before
// another request goes out, the owed replies that could pass for its answer
// (of its station and function code, its exception form included: a read's
// for a read, a write's for a write) are awaited until they came (and were
// dropped) or until their horizon; a reply that could not (a read's, before
// a write such as a stop's) holds nothing up and stays owed to the requests
// after it. Then whatever arrives is dropped until the line has been silent
// since its last byte for the silence Modbus puts between frames
// (FrameSilence): a reply under way, a second answer or the rest of a
// spoilt frame within it is never taken for the next reply. A line that
// does not fall silent within the request's own total wait fails the
// request unsent (LineError). So a late reply is never taken for another
// request: a late drive costs tries and time, never a wrong value. The
// stream polls listen for their own owed reply instead of sending (see
// StreamPoll). Owed replies outlive a change of the line settings (a
// pseudo-terminal carries bytes whatever its settings, and a line may be
// set back before the reply comes); opening or closing the port ends them.
//
// A drive that sends one reply twice: a copy that comes within the
// silence after the first is dropped with it. A later copy cannot be told
// from the next request's answer by its form, only by its time: a frame
// whose last byte came before the next request and its answer could have
// crossed the line at its rate (the request's characters and the frame's,
// at the bits a character takes, less a twentieth) is not that answer, and
// is dropped. A copy that comes later than that is taken as the answer to
// a request of its form (at 115200 baud and 10 bits a character a
// one-register reply is told within 1.2 ms of its request, a 207-byte
// block within 17.7 ms; at 9600 within 14.8 and 213 ms). A
// pseudo-terminal carries bytes at once whatever its rate: its frames are
// not timed unless the other end is known to keep a line's times
// (SetPseudoTerminalKeepsLineTimes).
//
// Every wait ends within its bound however many bytes keep coming: a try
// takes at most the owed replies' time (the horizon after the try before
// it), its total wait for the silence, its total wait for the reply and
// the overrun of a reply under way (ReplyWait).
//
// Leaving the program (drive::DriveSequence::Leave, a hook of the link's),
// and a stop that waits for the line, cut the waits of a read under way (a
// read of registers or of a capture block), before its request went out or
// while its reply is awaited: the
// read ends at once as one that got no answer, marked `interrupted`, and is
// not tried again. Its reply is still owed, until the horizon after the
// time its try would have ended, so that the next request (once the user
// stayed) first awaits and drops it as any late reply. A read that begins
// while leaving is under way is cut as it begins. A write is never cut: it
// ends within its own bound. Only the read under way when Leave runs is
// cut; the one after it runs in full. A stop's write does not await the
// reply of the read it cut, which could not pass for its echo: once the
// line has been silent for the silence between frames (a reply under way
// read to its end) it goes out; the read after it awaits that reply.

#include "comm/RegisterLink.h"
#include "core/DriveSequence.h"
#include "comm/core/ModbusFrame.h"
#include "platform/SerialPort.h"
#include "platform/TimedMutex.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace comm {

// How long a receive may wait: for the first byte that may begin the reply
// (bytes that cannot, noise, end this wait only by its time), and for the
// whole reply counted from the start of the receive. The reply is taken as
// soon as it is complete. A reply whose bytes are still coming when the
// total wait ends is read on to its end (each byte within the gap), for at
// most twice the line time of the longest frame: the drive is still
// sending, and a request put on the line now would meet the rest.
struct ReplyWait {
  int firstByteMs = 500;
  int totalMs = 1000;
  // The silence after which a reply that stopped before it was complete is
  // given up; 0: the line's read interval, at least 50 ms.
  int gapMs = 0;
  // After a try that got no reply of its own: how long a late one is still
  // awaited (and dropped) before another request goes out, counted from
  // the end of the try. Callers leave it 0, the link's owed-reply horizon;
  // tests change it through the wait adjustment.
  int lateMs = 0;
};

// How long after its try a reply that did not come is still awaited before
// another request goes out: longer than any drive is expected to take
// beyond the waits the callers give (a drive that has not begun its reply
// half a second after the reply was due has not got the request); the
// stream polls listen that long for a reply they lost.
inline constexpr int kOwedReplyHorizonMs = 500;

struct SerialReply {
  // 0, or 1 nothing arrived, 6 read failed, 7 no frame checked out, 11 the
  // line kept sending without a frame, 13 port closed
  int code = 1;
  CheckedFrame frame;  // the checked frame, or what arrived
  // With code 0: the frame checks out but answers another request.
  bool answersOther = false;
  // A reply still arriving was cut, past the total wait and its overrun.
  bool cut = false;
  // Leaving the program cut the wait (code 1).
  bool interrupted = false;
};

// One try of an exchange as the link saw it (SetTryObserver). Times on the
// steady clock, but `owedUntil`, which is on the link's clock (SetClock).
struct TryRecord {
  RequestPayload payload{};
  uint8_t protocol = kProtocolRtu;
  // The request went out (a stream poll whose reply is still due only
  // listens).
  bool sent = false;
  // The line was last read before the request went out: whatever the drive
  // had put on it before then was read (and dropped), not left for the reply.
  std::chrono::steady_clock::time_point clearAt{};
  std::chrono::steady_clock::time_point sentAt{};  // the request's write began
  std::chrono::steady_clock::time_point ended{};   // the wait for its reply ended
  // Its reply, unanswered, is awaited (and dropped) before another request
  // until then; the epoch when no reply is owed.
  std::chrono::steady_clock::time_point owedUntil{};
  LinkStatus status = LinkStatus::NoReply;
  // With Ok: the reply taken, as the receive buffer holds it.
  std::vector<uint8_t> reply;
};

// A serial line as the requests on it see it: the device and how its
// characters are set (rate, parity letter, data and stop bits). The station
// and the framing go with each request, not with the line.
struct SerialLine {
  std::string path;
  uint32_t baud = 0;
  char parity = 'N';
  uint8_t dataBits = 0;
  uint8_t stopBits = 0;
  bool operator==(const SerialLine&) const = default;
};
// Whether `a` and `b` are one line: the same settings on the same device,
// named by one path or by two names of one device file (a link such as
// /dev/serial/by-id's).
bool SameLine(const SerialLine& a, const SerialLine& b);

// Time to carry `bytes` characters at `baud` (10 bits each), in ms, rounded up.
int FrameTimeMs(std::size_t bytes, uint32_t baud);
// The silence Modbus puts between frames at `baud` (0: 9600): 3.5 characters
// of 11 bits up to 19200 baud, 1.75 ms above; rounded up to the microsecond.
std::chrono::microseconds FrameSilence(uint32_t baud);

class CDriveLink : public IRegisterLink {
 public:
  CDriveLink();
  ~CDriveLink() override;
  CDriveLink(const CDriveLink&) = delete;
  CDriveLink& operator=(const CDriveLink&) = delete;

  // Opens the port named by g_ComPortName ("/dev/..." as given, any other
  // name under /dev) and applies the settings. A held port is closed first.
  bool Open();
  // Opens the port and leaves the line settings as the driver has them.
  bool OpenRaw();
  // Applies g_BaudRate, the parity of g_ParityIndex (an index above 4 keeps
  // the previous letter), g_DataBits and g_StopBits to the open port.
  bool ApplyPortSettings();
  // Open; on failure the bilingual message by the kind of failure,
  // g_DriveConnected := 0, and 8.
  int OpenAndReport();
  // The line the project's settings name: the port of g_ComPortName with
  // g_BaudRate, the parity of g_ParityIndex (above 4: the letter last
  // applied), g_DataBits and g_StopBits.
  SerialLine ProjectLine() const;
  // The line held open with the settings last asked of it; nullopt while
  // the port is closed, or open without settings (OpenRaw) until some are
  // applied. A pseudo-terminal that carries 8 bits whatever it is told
  // still holds the settings asked.
  std::optional<SerialLine> HeldLine() const;
  // Every serial user calls this before its requests, so that none goes to
  // a line the project does not name (a line opened for another project,
  // or before the settings changed): the line held open is kept when it is
  // the project's; a closed port, or another line (another device, other
  // settings), is closed and the project's line opened with its settings.
  // rc::kOk on the project's line; otherwise OpenAndReport's failure (its
  // message said, 8), the port closed.
  int UseProjectLine();
  void Close();
  bool IsOpen() const;
  QString LastError() const;
  std::string PortPath() const;

  char ParityLetter() const;  // 'N', 'O', 'E', 'M' or 'S' of the last settings applied
  // The silence that ends a reply: 240 ms at 1200 baud, 120 at 2400, 50 at
  // 4800, 20 at 9600, 10 above.
  int ReadIntervalMs() const;

  // Writes the request frame of `protocol` (8 RTU bytes, or the 17
  // characters of ASCII). False when the port is closed or the write does
  // not finish within 1500 ms.
  bool SendRtu(const RequestPayload& payload);
  bool SendAscii(const RequestPayload& payload);
  // Discards received bytes not read yet (a request still on its way out
  // is left to go). False when the port is closed.
  bool DropReceived();
  // Bytes read and dropped since the port was opened: late replies and
  // stray bytes before a request, and bytes after a whole reply.
  uint64_t DroppedBytes() const;
  // Receives one frame that checks out (whatever request it answers) and
  // returns as soon as it is whole: an RTU frame by the length its function
  // code and byte count give, an ASCII frame at its CR LF.
  SerialReply ReceiveRtu(const ReplyWait& wait);
  SerialReply ReceiveAscii(const ReplyWait& wait);

  // One request and its reply under the lock: the line settled (see the
  // line discipline above; it is read empty up to the request), send,
  // receive, and the reply checked against the request. The status is Ok
  // with the checked frame, or the failure (WrongReply: a frame that
  // answers another request).
  LinkReply Transact(const RequestPayload& payload, uint8_t protocol, const ReplyWait& wait);
  // Changes the wait of every transaction (tests give a reply that must
  // come a long wait, so that a busy machine cannot turn it into a
  // time-out); nullptr keeps the waits as the callers give them.
  void SetReplyWaitAdjust(std::function<ReplyWait(ReplyWait)> adjust);
  // The clock of the receives' total waits, of the owed replies' times and
  // of when a frame came after its request (tests set one of their own);
  // nullptr: the steady clock. The waits for bytes are the line's own.
  void SetClock(std::function<std::chrono::steady_clock::time_point()> now);
  // The other end of a pseudo-terminal carries bytes no faster than a line
  // at the rate set (a test's peer that keeps a line's times): its frames
  // are timed as a serial line's are (see the line discipline above).
  // Off: a pseudo-terminal's frames are not timed.
  void SetPseudoTerminalKeepsLineTimes(bool keeps);
  // Told of every try of Transact and StreamPoll as it ends (under the
  // link's mutex, on the calling thread): tests follow the line with the
  // link's own times. nullptr: nobody is told.
  void SetTryObserver(std::function<void(const TryRecord&)> observe);
  // The line settled and send only (broadcasts).
  bool SendOnly(const RequestPayload& payload, uint8_t protocol);

  // Register link: the request goes to g_StationAddress (or the request's
  // station) in the request's protocol; TCP has no serial frame (SendFailed).
  LinkReply Exchange(const LinkRequest& request) override;
  // Writes the values one by one with function 6; the first failure ends it.
  BlockReply WriteBlock(uint16_t start, const std::vector<uint16_t>& values) override;
  // A stream poll: the line settled and send, then receive for at most `waitMs` (as
  // the wait adjustment has it). A request that got no whole reply in that
  // time stays owed for the wait an exchange would give its reply and the
  // owed-reply horizon after it; until then the next polls send nothing
  // and only listen, so a late reply is taken for the poll it answers, in
  // the order of the polls. Once the last poll is answered, or its reply is
  // no longer owed, the next poll sends again: a lost reply holds the
  // stream up once, for its own time. A reply under way when the wait ends
  // is read to its end (see ReplyWait); one cut after that keeps the
  // request owed. Another request first awaits and drops the reply still
  // owed; an open or a close ends the claim.
  LinkReply StreamPoll(const LinkRequest& request, int waitMs) override;

  // The link's mutex (taken by every exchange; recursive).
  platform::RecursiveTimedMutex& Mutex() { return mutex_; }

 private:
  // Marks the exchange of a read for its life: leaving cuts its waits.
  class ReadUnderWay;
  // How the line settled before a request.
  enum class Settled {
    Quiet,  // silent: the request may go out
    Busy,   // the line kept sending within the bound
    Cut,    // leaving cut the wait: nothing may go out
  };
  // The leave hook: cuts the wait of a read under way (any thread).
  void CutRead();
  static bool IsRead(uint8_t function);

  // A reply owed to a request sent: until when it may still come.
  struct OwedReply {
    uint64_t id = 0;
    RequestPayload payload{};
    uint8_t protocol = kProtocolRtu;
    std::chrono::steady_clock::time_point sentAt{};  // on the link's clock
    std::chrono::steady_clock::time_point until{};
  };

  bool OpenPort(bool applySettings);
  // The parity letter g_ParityIndex asks for (above 4: the one last applied).
  char AskedParity() const;
  // The bilingual message for an open that failed with `err`,
  // g_DriveConnected := 0; 8.
  static int ReportOpenFailure(int err);
  // Receives the answer to `request` (nullptr: any frame that checks out).
  // `cut` (may be nullptr): set when a reply still arriving was cut, past
  // the total wait and its overrun. `sentAt` (may be nullptr): when the
  // request went out, on the link's clock: a frame that came before the
  // request and its answer could have crossed the line is not its answer
  // (the line discipline above).
  SerialReply Receive(uint8_t protocol, const ReplyWait& wait, const RequestPayload* request, bool* cut = nullptr,
                      const std::chrono::steady_clock::time_point* sentAt = nullptr);
  // Before `next` goes out in `protocol`: awaits and drops the owed
  // replies that could pass for its answer (until they came or their
  // time), then drops what arrives until the line is silent, to the
  // microsecond; the line is then read empty. Busy when it does not fall
  // silent within `quietBoundMs` (at least twice the silence); Cut when
  // leaving cut it (the owed replies not yet come stay owed).
  Settled Settle(const RequestPayload& next, uint8_t protocol, int quietBoundMs);
  // Whether the reply owed to `owed` could pass for the answer to `next`
  // (the same station and function code: its exception form included).
  static bool MayAnswer(const OwedReply& owed, const RequestPayload& next, uint8_t protocol);
  // Sends (after Settle, which leaves nothing received).
  bool SendRequest(const RequestPayload& payload, uint8_t protocol);
  // `payload` went out at `sentAt`: one more reply is owed to it, until
  // `until`; the id of the claim.
  uint64_t Owe(const RequestPayload& payload, uint8_t protocol, std::chrono::steady_clock::time_point sentAt,
               std::chrono::steady_clock::time_point until);
  // The claim of `id` (nullptr once paid or past its time).
  OwedReply* OwedOf(uint64_t id);
  // The reply of claim `id` came.
  void Pay(uint64_t id);
  // Owed replies past their time are no longer awaited.
  void ExpireOwed();
  // Tells the try observer of `record`, concluded as `out` says (its
  // status and reply); `id` the try's claim.
  void Observe(TryRecord& record, const LinkReply& out, uint64_t id);
  // What the receive of claim `id`'s try comes to: the owed replies among
  // what it dropped counted off, its own paid by its reply, the status.
  LinkStatus Conclude(const SerialReply& r, uint64_t id);
  void ForgetOwed();
  // Counts the answers among `bytes` from `from` off the owed replies (the
  // oldest owed to a request first; claim `except` is left owed);
  // returns where a later count may start.
  std::size_t CountOwedAmong(std::span<const uint8_t> bytes, std::size_t from, uint64_t except = 0);
  // How long `chars` characters take on the line at the rate and
  // character of the settings applied; nullopt when the line's times are
  // not known (a pseudo-terminal, a port opened raw).
  std::optional<std::chrono::nanoseconds> LineTime(std::size_t chars) const;
  // A read of the line that notes when the last byte came.
  std::ptrdiff_t ReadLine(uint8_t* buffer, std::size_t max, int timeoutMs);
  std::ptrdiff_t ReadLine(uint8_t* buffer, std::size_t max, std::chrono::steady_clock::time_point deadline);
  // The silence between frames at the line's rate.
  std::chrono::microseconds Silence() const;
  // How long a reply under way is read on past its wait: the longest frame
  // of the framing on the line, twice over.
  int OverrunMs(uint8_t protocol) const;
  // How long the line may keep sending before a request that waits for no
  // reply (a broadcast) fails: the longest frame twice over and the silence.
  // A request that waits for its reply is given its own total wait.
  int QuietBoundMs(uint8_t protocol) const;
  // The frame and reply wait of a register-link request.
  RequestPayload PayloadOf(const LinkRequest& request) const;
  static ReplyWait ExchangeWait(const LinkRequest& request);
  std::chrono::steady_clock::time_point Now() const;

  mutable platform::RecursiveTimedMutex mutex_;
  platform::SerialPort port_;
  char parity_ = 'N';
  int readIntervalMs_ = 20;
  std::vector<uint8_t> rx_;  // reused receive buffer
  std::function<ReplyWait(ReplyWait)> adjust_;
  std::function<std::chrono::steady_clock::time_point()> now_;
  std::function<void(const TryRecord&)> observe_;
  // When Settle last read the line before it found it clear.
  std::chrono::steady_clock::time_point clearAt_{};
  // The replies owed, oldest first.
  std::vector<OwedReply> owed_;
  uint64_t nextOwedId_ = 1;
  // The claim of the last stream poll sent while it is owed (the polls only
  // listen); 0: none.
  uint64_t streamOwed_ = 0;
  bool ptyKeepsLineTimes_ = false;
  // When the last byte came (the line's own clock).
  std::chrono::steady_clock::time_point lastByte_{};
  platform::SerialSettings applied_{};
  // The settings last asked of the open port (HeldLine).
  std::optional<SerialLine> held_;
  uint64_t dropped_ = 0;
  std::vector<uint8_t> leading_;   // what came before the last reply (or without one), dropped
  std::vector<uint8_t> trailing_;  // what came after the last reply, dropped
  std::vector<uint8_t> scratch_;   // what Settle drops
  // Reads under way (their waits may be cut); the leave hook and the
  // exchange meet under leaveMutex_, never under the link's mutex, which
  // the waiting exchange holds.
  std::mutex leaveMutex_;
  int readsUnderWay_ = 0;
  drive::ReadOwner readWork_;  // whose read it is
  int leaveHook_ = 0;
};

// The process-wide link.
extern CDriveLink g_DriveLink;

}  // namespace comm
