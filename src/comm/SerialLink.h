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
// A reply is judged by what the line shows, in the order it shows it,
// never by when the link got to read it (a busy machine reads late; a
// pseudo-terminal or a serial-over-network bridge carries no line times).
// Every whole frame the link reads is accounted for: the reply it takes, a
// late reply paying its claim, a copy of a frame seen before, or a surplus.
//
// - Several whole frames that answer the request, read together: a copy
//   comes before the answer, so the last one that repeats no frame seen
//   before is taken (a copy of the answer after it is the same bytes).
// - A frame is suspect when it repeats, byte for byte, a frame of another
//   request (for a stream poll: of any poll) that the link read within a
//   reply window still open when this request went out (or that it read
//   only after that window closed, as a busy machine reads: then for the
//   request it sent next, whenever that went out), or when a reply owed to
//   a request of other registers of its form is remembered past its
//   horizon (the oldest few are: replies come in the order of their
//   requests, and one later still pays the first). A suspect reply is not
//   taken at once: the link listens on to the end of the request's own
//   window (see ReplyWait::totalMs), and an answer that comes after it
//   wins. So a copy starts no chain (a reply taken whose own answer is
//   left on the line for the next request of its form) as long as the
//   answer comes within its window, at the cost of that window where two
//   replies in a row carry the same bytes (no more than the transactions'
//   own pauses before a receive). Alone at the end of the window, the
//   suspect reply is taken: the horizon is the bound a late drive is
//   expected to keep.
// - A surplus is a whole frame of the form of a request already answered
//   that no claim accounts for (the answer behind a copy taken in its
//   place shows as one, at the end of the chain it started). It puts in
//   doubt every reply taken whose window it could have come within
//   (counted from the last time the link had read the line empty before
//   it, however late it was read), and every reply taken while such a
//   reply's window was still open; not a chain with a reply of the same
//   bytes among those, which it may be a copy of. A reader asks
//   Confirm before it shows, saves or uses what it read: the link listens
//   out the windows of those replies and says whether any is in doubt; a
//   doubted reply counts as a failed try.
//
// What the line cannot tell: a copy whose answer comes later than its
// window (the copy stands); a reply later than the horizon that comes
// alone into the window of the next request of its form, the request's own
// answer later still (a lost reply followed by a prompt answer shows the
// same); so a drive whose every reply comes later than the horizon can
// still have its values shifted by a request. Such a drive costs tries and
// time: a one-register read at 9600 baud waits 70 ms for its reply and is
// owed until 570 ms after it went out, the next request of its form held
// until then (at 115200, 22 and 522 ms).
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
  // Also the reply's window: how long after its request the answer may
  // come, and a copy of an earlier reply may stand for it (the line
  // discipline above); a wait adjustment that lengthens the wait leaves
  // the window as the caller gave it.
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
  // The clock of the receives' total waits, of the replies' windows and
  // of the owed replies' times (tests set one of their own); nullptr: the
  // steady clock. The waits for bytes are the line's own.
  void SetClock(std::function<std::chrono::steady_clock::time_point()> now);
  // Told of each request (its payload and framing) right after it went
  // out, before anything of its reply is read (under the link's mutex, on
  // the calling thread): a test holds the link there as a busy machine
  // would. nullptr: nobody is told.
  void SetSentHook(std::function<void(const RequestPayload&, uint8_t protocol)> hook);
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

  // Before a reader shows, saves or uses the replies it took (their
  // LinkReply::take): listens out their windows, and those of the replies
  // taken while their windows were open, accounting for what comes (see
  // the line discipline above), and says whether any of them is in doubt.
  // Leaving or a stop cuts the listening as it cuts a read (Cut). Takes of
  // 0 are none; a reply taken long ago whose window passed is confirmed
  // at once unless a surplus already put it in doubt.
  TakeVerdict Confirm(std::span<const uint64_t> takes);

  // The link's mutex (taken by every exchange; recursive).
  platform::RecursiveTimedMutex& Mutex() { return mutex_; }

 private:
  using TimePoint = std::chrono::steady_clock::time_point;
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

  // Bytes read from the line, each run of them with the time after which
  // it came: the last time before its read that the link had read the line
  // empty (on the link's clock).
  struct LineBytes {
    std::vector<uint8_t> bytes;
    std::vector<std::pair<std::size_t, TimePoint>> runs;  // (first byte, came after)
    void Clear();
    void Append(const uint8_t* data, std::size_t n, TimePoint cameAfter);
    void DropFront(std::size_t n);
    // When the byte before `end` came after.
    TimePoint CameAfter(std::size_t end) const;
  };

  // A reply owed to a request sent: until when it is awaited before another
  // request that it could pass for goes out. Past that it is remembered
  // (`expired`): a reply later than the horizon may still come, and pays
  // it in the order of the requests.
  struct OwedReply {
    uint64_t id = 0;
    RequestPayload payload{};
    uint8_t protocol = kProtocolRtu;
    TimePoint sentAt{};  // on the link's clock
    TimePoint until{};
    bool expired = false;
  };
  // A whole frame the link read, taken or not (for a request of
  // `payload`: the one that took it, or whose claim it paid): one identical
  // to it that comes for a request sent before `until`, or for request
  // number `next` (one read only after its window closed, as a busy
  // machine reads: the request the link sends next meets its copy), is
  // suspect.
  struct Seen {
    std::vector<uint8_t> bytes;
    std::optional<RequestPayload> payload;
    TimePoint until{};
    uint64_t next = 0;
  };
  // A reply taken, watched until its own answer could no longer come. Its
  // chain: the first of the replies taken each while the window of the one
  // before was open (a surplus puts the whole chain in doubt).
  struct Take {
    uint64_t id = 0;
    RequestPayload payload{};
    uint8_t protocol = kProtocolRtu;
    std::vector<uint8_t> bytes;
    TimePoint sentAt{}, watchEnd{};
    uint64_t chain = 0;
    bool doubted = false;
  };
  // How a receive judges the answers to its request (the line discipline
  // above): the request went out at `sentAt`, its window ends at
  // `windowEnd` (a suspect reply is listened on to then), and `claim` is
  // its own reply's claim.
  struct Judging {
    TimePoint sentAt{}, windowEnd{};
    uint64_t claim = 0;
    uint64_t request = 0;  // the number of the request (requests_)
    // A stream poll: a copy of an earlier poll's reply is suspect too.
    bool stream = false;
  };
  // What the receive found to take: listened on to the end of the window
  // while suspect.
  struct Candidate {
    std::size_t index = 0;
    bool suspect = false;
    // The reply remembered past its horizon it may be: paid with it.
    uint64_t remembered = 0;
  };
  struct Answer {
    std::size_t begin = 0, end = 0;
    CheckedFrame frame;
    TimePoint readAt{};  // on the link's clock
  };

  bool OpenPort(bool applySettings);
  // The parity letter g_ParityIndex asks for (above 4: the one last applied).
  char AskedParity() const;
  // The bilingual message for an open that failed with `err`,
  // g_DriveConnected := 0; 8.
  static int ReportOpenFailure(int err);
  // Receives the answer to `request` (nullptr: any frame that checks out).
  // `cut` (may be nullptr): set when a reply still arriving was cut, past
  // the total wait and its overrun. `judging` (may be nullptr: the first
  // answer is taken): see Judging; the answer taken lies from takenBegin_
  // to takenEnd_ in rx_.
  SerialReply Receive(uint8_t protocol, const ReplyWait& wait, const RequestPayload* request, bool* cut = nullptr,
                      const Judging* judging = nullptr);
  // Which of `answers` (whole frames that answer `request`, in the order
  // they came) the receive takes, and whether it is suspect.
  Candidate Choose(const std::vector<Answer>& answers, const RequestPayload& request, uint8_t protocol,
                   const Judging& judging) const;
  // Before `next` goes out in `protocol`: awaits and drops the owed
  // replies that could pass for its answer (until they came or their
  // time), then drops what arrives until the line is silent, to the
  // microsecond; the line is then read empty. Busy when it does not fall
  // silent within `quietBoundMs` (at least twice the silence); Cut when
  // leaving cut it (the owed replies not yet come stay owed). Frames
  // dropped are suspect for `windowMs` after they came (the window of
  // `next`).
  Settled Settle(const RequestPayload& next, uint8_t protocol, int quietBoundMs, int windowMs);
  // Whether the reply owed to `owed` could pass for the answer to `next`
  // (the same station and function code: its exception form included).
  static bool MayAnswer(const OwedReply& owed, const RequestPayload& next, uint8_t protocol);
  // Whether a reply to `a` could pass for the answer to `b`: the same
  // station and function, as many registers read, the same write.
  static bool SameForm(const RequestPayload& a, const RequestPayload& b);
  // Sends (after Settle, which leaves nothing received), then tells the
  // sent hook.
  bool SendRequest(const RequestPayload& payload, uint8_t protocol);
  // `payload` went out at `sentAt`: one more reply is owed to it, until
  // `until`; the id of the claim.
  uint64_t Owe(const RequestPayload& payload, uint8_t protocol, TimePoint sentAt, TimePoint until);
  // The claim of `id` while it is awaited (nullptr once paid or past its
  // time).
  OwedReply* OwedOf(uint64_t id);
  // The reply of claim `id` came.
  void Pay(uint64_t id);
  // Owed replies past their time are no longer awaited, only remembered
  // (the oldest few).
  void ExpireOwed();
  // Tells the try observer of `record`, concluded as `out` says (its
  // status and reply); `id` the try's claim.
  void Observe(TryRecord& record, const LinkReply& out, uint64_t id);
  // What the receive of a try of `payload` comes to: every frame it read
  // accounted for, the try's claim (judging.claim) paid by its reply, the
  // reply taken watched until `watchEnd` (its id in `take`), the status.
  LinkStatus Conclude(const SerialReply& r, const RequestPayload& payload, uint8_t protocol, const Judging& judging,
                      TimePoint watchEnd, uint64_t* take);
  void ForgetOwed();
  // Accounts for the whole frames among `line` from `from` that no try
  // takes: each pays the oldest claim it answers (claim `except` is left
  // owed), or is a surplus. Each is suspect for requests sent before
  // `until` and for request number `next` (Seen). Moves `from` to where a
  // later count may start.
  // `underWay` (may be nullptr): whether a frame of those forms has begun
  // after the last whole one. Only the bytes before `limit` count.
  void Account(const LineBytes& line, std::size_t& from, std::size_t limit, uint64_t except, TimePoint until,
               uint64_t next, bool* underWay = nullptr);
  // A surplus `frame` (answering a request of `protocol`) that came after
  // `cameAfter`: the replies taken whose windows it could have come
  // within, and their chains, are in doubt; but a chain with a reply of
  // the same bytes among those, which it may be a copy of, is not.
  void Surplus(const CheckedFrame& frame, uint8_t protocol, TimePoint cameAfter);
  // Whether `bytes` repeat a frame seen that is suspect for the request of
  // `judging`, other than one seen for a request of `payload` (nullptr:
  // any). A copy of a reply to the same registers stands for their own
  // value; a stream's polls, all of the same registers, pass nullptr: a
  // copy there is a poll drawn twice.
  bool Repeats(const std::vector<uint8_t>& bytes, const Judging& judging, const RequestPayload* payload) const;
  void NoteSeen(const std::vector<uint8_t>& bytes, std::optional<RequestPayload> payload, TimePoint until,
                uint64_t next);
  // Watches the reply taken by a request of `payload` sent at `sentAt`;
  // its id.
  uint64_t Watch(const RequestPayload& payload, uint8_t protocol, const std::vector<uint8_t>& bytes, TimePoint sentAt,
                 TimePoint watchEnd);
  // Replies taken whose windows can no longer be listened out (the port
  // closed or opened again) are in doubt.
  void DoubtOpenTakes();
  // A read of the line that notes when the last byte came and when the
  // line was last read empty; `cameAfter` (may be nullptr): when the bytes
  // read came after.
  std::ptrdiff_t ReadLine(uint8_t* buffer, std::size_t max, int timeoutMs, TimePoint* cameAfter = nullptr);
  std::ptrdiff_t ReadLine(uint8_t* buffer, std::size_t max, TimePoint deadline, TimePoint* cameAfter = nullptr);
  std::ptrdiff_t NoteRead(std::ptrdiff_t n, std::size_t max, TimePoint before, TimePoint* cameAfter);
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
  TimePoint Now() const;

  mutable platform::RecursiveTimedMutex mutex_;
  platform::SerialPort port_;
  char parity_ = 'N';
  int readIntervalMs_ = 20;
  LineBytes rx_;  // reused receive buffer
  std::function<ReplyWait(ReplyWait)> adjust_;
  std::function<TimePoint()> now_;
  std::function<void(const TryRecord&)> observe_;
  std::function<void(const RequestPayload&, uint8_t)> sentHook_;
  // When Settle last read the line before it found it clear.
  TimePoint clearAt_{};
  // The replies owed, oldest first (those remembered past their time among
  // them).
  std::vector<OwedReply> owed_;
  uint64_t nextOwedId_ = 1;
  // The claim of the last stream poll sent while it is owed (the polls only
  // listen); 0: none.
  uint64_t streamOwed_ = 0;
  // The last frames read, and the replies taken still of use to Confirm.
  std::vector<Seen> seen_;
  std::vector<Take> takes_;
  uint64_t nextTakeId_ = 1;
  // The answer the last receive took, within rx_, when it was read, and
  // how it was chosen.
  std::size_t takenBegin_ = 0, takenEnd_ = 0;
  TimePoint takenReadAt_{};
  Candidate chosen_;
  // Requests sent since the link was made (the last one's number).
  uint64_t requests_ = 0;
  // When the last byte came (the line's own clock), and when the link last
  // read the line empty (the link's clock).
  TimePoint lastByte_{};
  TimePoint drainedAt_{};
  // The settings last asked of the open port (HeldLine).
  std::optional<SerialLine> held_;
  uint64_t dropped_ = 0;
  LineBytes scratch_;  // what Settle and Confirm drop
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
