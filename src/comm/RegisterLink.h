#pragma once
// The register-operation interface: one Modbus request to the drive and its
// reply, or a block of register writes, over some link. The cloud tunnel
// (CloudTunnel) and the local serial link (CDriveLink) implement it, and so
// does the in-memory fake drive for tests (FakeDriveLink). The register
// operations (RegisterOps.h) run their guards, messages and reply rules on
// top of whichever link is active.
//
// Every implementation serialises its own exchanges: one lock per link held
// for the whole request and reply, so two threads never mix frames. Replies
// are returned by value.

#include "comm/FrameCodec.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace comm {

enum class LinkStatus {
  Ok,           // a reply arrived and passed its frame check (or, raw TCP, the answer came)
  NoTarget,     // cloud: no DTU chosen; nothing was sent
  Unreachable,  // the cloud server cannot be reached; nothing was sent
  Unreadable,   // the answer could not be read, or is not a JSON object with a usable "result"
  Refused,      // the server answered "result" false
  CheckFailed,  // the drive's frame failed its CRC or LRC (or is not a frame at all)
  WrongReply,   // serial: a frame that passed its check answers another request (station,
                // function, length or echo differ): a failed try, never data
  NoReply,      // serial: nothing arrived in time
  SendFailed,   // serial: the request could not be written, or there is no serial frame for the protocol
  ReadFailed,   // serial: the read failed
  LineError,    // serial: parity, framing or mode error
  Overflow,     // serial: more than 4096 bytes arrived
  PortClosed,   // serial: the port is not open
};

const char* LinkStatusName(LinkStatus s);

// The result code a link status gives where the operation has no rule of
// its own (0 for Ok).
int ResultCodeOf(LinkStatus s);

struct LinkRequest {
  uint8_t function = 3;       // 3 read holding registers, 6 write one register (0x47 serial only)
  uint16_t address = 0;
  uint16_t countOrValue = 0;  // count of a read, value of a write
  uint8_t protocol = 1;       // 0 ASCII, 1 RTU, 2 TCP through the DTU (cloud: RTU frames)
  // The station to address instead of the link's own (the DTU port, or the
  // serial station address): the manual frames.
  std::optional<uint8_t> station;
  // Cloud: the "isRtu" text to send instead of the protocol's (Device
  // Connect sends the DTU port's text).
  QString isRtuText;
  // Cloud, protocol 2: hand the answer back without decoding a frame.
  bool rawTcp = false;
  // The drive sends 4-byte exception replies (model 200).
  bool longException = false;
};

struct LinkReply {
  LinkStatus status = LinkStatus::Unreadable;
  // The drive's frame: checked (Ok) or as it arrived (CheckFailed). Empty
  // for the other statuses and for a raw TCP answer.
  CheckedFrame frame;
  bool decoded = false;       // `frame` holds a checked reply
  QString serverMsg;          // cloud: the answer's "msg"
  std::vector<uint8_t> request;  // the framed request (RTU bytes or ASCII characters)
  // The read was abandoned on the line (leaving, a stop that needed the
  // line, a wait in place; core/DriveSequence.h): nothing more is to be
  // tried, and nothing of it said (a serial link: NoReply, the tunnel:
  // Unreadable, as a request the gate refused).
  bool interrupted = false;
};

struct BlockReply {
  LinkStatus status = LinkStatus::Unreadable;
  QString serverMsg;
};

class IRegisterLink {
 public:
  virtual ~IRegisterLink() = default;
  // One request and its reply.
  virtual LinkReply Exchange(const LinkRequest& request) = 0;
  // Writes `values` to consecutive registers from `start`.
  virtual BlockReply WriteBlock(uint16_t start, const std::vector<uint16_t>& values) = 0;
  // One poll of a stream (the oscilloscope's real-time run), paced by the
  // caller: its reply is awaited at most `waitMs` (one already arriving then
  // is read to its end), and one that comes later is still the reply of
  // this poll, never of the next. A link with a line
  // of its own (the serial link) sends no new request while an earlier one
  // may still be answered, and then only listens for that answer; NoReply
  // says that nothing arrived in time. Other links run one exchange.
  virtual LinkReply StreamPoll(const LinkRequest& request, int waitMs) {
    (void)waitMs;
    return Exchange(request);
  }
};

// The link the process-wide register operations use: the one the program
// installed at start-up (or a test, or the detection probe). With none
// installed every request fails with NoTarget and nothing is sent.
IRegisterLink& ActiveRegisterLink();
// Installs `link` (not owned; nullptr: none).
void SetActiveRegisterLink(IRegisterLink* link);

// Installs a link for the life of the object (tests, the detection probe).
class ScopedRegisterLink {
 public:
  explicit ScopedRegisterLink(IRegisterLink& link);
  ~ScopedRegisterLink();
  ScopedRegisterLink(const ScopedRegisterLink&) = delete;
  ScopedRegisterLink& operator=(const ScopedRegisterLink&) = delete;

 private:
  IRegisterLink* previous_;
};

// "false" for protocol 0, "tcp" for 2, "true" for every other value.
QString IsRtuText(uint8_t protocol);
// Protocol of a DTU port's text: "false" 0, "true" 1, "tcp" 2, anything else 1.
uint8_t ProtocolOfPortText(const QString& text);

}  // namespace comm
