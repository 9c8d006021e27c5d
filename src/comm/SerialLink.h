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
// answers the retry too. The link keeps, for the last request it sent, each
// reply still owed and until when it may come: the late wait after its
// try ended (for a stream poll, after its reply was due), a time of that
// request's own which later requests do not move. Only a whole frame that
// answers the try pays its reply: after bytes that make no such frame (a
// stray byte, a spoilt or cut reply) the reply is owed as a lost one is.
// Before another request goes out, the owed replies are awaited until
// their time and dropped. Then whatever arrives is dropped until the line
// has been silent since its last byte for the silence Modbus puts between
// frames (FrameSilence): a second answer or the rest of a spoilt frame
// within it is never taken for the next reply. A line that does not fall
// silent within the request's own total wait fails the request unsent
// (LineError). So no more than one request is unanswered at a time. (The
// stream polls repeat one request: a poll does not wait for the reply owed
// to the poll before it, which is as good a sample.)
//
// Modbus frames carry no transaction number: a reply that comes later than
// every one of these waits, and after the silence, is taken by the next
// request whose reply has the same form (a read of as many registers).
//
// Every wait ends within its bound however many bytes keep coming: a try
// takes at most the owed replies' time (the late wait after the try before
// it), its total wait for the silence, its total wait for the reply and
// the overrun of a reply under way (ReplyWait).
//
// Leaving the program (drive::DriveSequence::Leave, a hook of the link's),
// and a stop that waits for the line, cut the waits of a read under way (a
// read of registers or of a capture block), before its request went out or
// while its reply is awaited: the
// read ends at once as one that got no answer, marked `interrupted`, and is
// not tried again. Its reply is still owed, until the late wait after the
// time its try would have ended, so that the next request (once the user
// stayed) first awaits and drops it as any late reply. A read that begins
// while leaving is under way is cut as it begins. A write is never cut: it
// ends within its own bound. Only the read under way when Leave runs is
// cut; the one after it runs in full. A stop's request does not await the
// replies owed: once the line has been silent for the silence between
// frames (a reply under way read to its end) it goes out; the replies stay
// owed to the requests after it.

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
  // the end of the try; 0: the total wait as the caller gave it.
  int lateMs = 0;
};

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
};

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
  // The clock of the receives' total waits and of the stream polls' due
  // replies (tests set one of their own); nullptr: the steady clock. The
  // waits for bytes are the line's own.
  void SetClock(std::function<std::chrono::steady_clock::time_point()> now);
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
  // time stays due for the wait an exchange would give its reply; until
  // then the next polls send nothing and only listen, so a late reply is
  // taken for the request it answers. Once the last poll is answered, or
  // its reply is no longer due, the next poll sends again: a lost reply
  // holds the stream up once, for its own due time. A reply under way when
  // the wait ends is read to its end (see ReplyWait); one cut after that
  // keeps the request due. Another request first awaits and drops the
  // reply still owed; an open, a close or new line settings end the claim.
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

  bool OpenPort(bool applySettings);
  // Receives the answer to `request` (nullptr: any frame that checks out).
  // `cut` (may be nullptr): set when a reply still arriving was cut, past
  // the total wait and its overrun.
  SerialReply Receive(uint8_t protocol, const ReplyWait& wait, const RequestPayload* request, bool* cut = nullptr);
  // Before `next` goes out: awaits and drops the owed replies (until their
  // time; with `sameAnswers` only those owed to another request), then
  // drops what arrives until the line is silent, to the microsecond; the
  // line is then read empty. Busy when it does not fall silent within
  // `quietBoundMs` (at least twice the silence); Cut when leaving cut it
  // (the owed replies not yet come stay owed).
  Settled Settle(const RequestPayload& next, bool sameAnswers, int quietBoundMs);
  // Sends (after Settle, which leaves nothing received).
  bool SendRequest(const RequestPayload& payload, uint8_t protocol);
  // `payload` went out: one more reply is owed to it, until `until`.
  void Owe(const RequestPayload& payload, uint8_t protocol, std::chrono::steady_clock::time_point until);
  // An owed reply came.
  void Answered();
  // Owed replies past their time are no longer awaited.
  void ExpireOwed();
  // Tells the try observer of `record`, concluded with `status`.
  void Observe(TryRecord& record, LinkStatus status);
  // What a receive comes to: the owed replies counted down, the status.
  LinkStatus Conclude(const SerialReply& r);
  void ForgetOwed();
  // Counts the answers to the owed request among `bytes` from `from` off
  // the owed replies; returns where a later count may start.
  std::size_t CountOwedAmong(std::span<const uint8_t> bytes, std::size_t from);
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
  // Replies owed to the last request sent (`owed_`, in `owedProtocol_`):
  // until when each may still come.
  RequestPayload owed_{};
  uint8_t owedProtocol_ = kProtocolRtu;
  std::vector<std::chrono::steady_clock::time_point> owedUntil_;
  // The last stream poll sent is not answered yet; until when it is due
  // (the polls only listen).
  bool streamPending_ = false;
  std::chrono::steady_clock::time_point streamDue_{};
  // When the last byte came (the line's own clock).
  std::chrono::steady_clock::time_point lastByte_{};
  platform::SerialSettings applied_{};
  uint64_t dropped_ = 0;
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
