#pragma once
// The DTU's serial frame protocol, free of any port: frames and their check,
// the requests, the rules by which a reply counts as complete and correct,
// the read reply's fields and the write payload, the result codes and the
// baud-dependent wait times.
//
// A frame is its content followed by the two check bytes of ModbusCrc16 over
// the content (the routine's high byte first). Frames carry no length field:
// how long a reply is follows from the request and, for the read reply of the
// WiFi model, from the two length bytes inside it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace dtu {

// Result codes of the link and its transactions.
enum Result : int {
  kOk = 0,
  kNoAnswer = 1,     // no byte arrived within the attempt's wait
  kWrongEcho = 3,    // reply bytes 0-2 are not the expected echo
  kSendFailed = 5,   // writing the request failed; for the handshake any failure of the reply
  kReadFailed = 6,   // reading the reply failed
  kBadCheck = 7,     // the reply's check is wrong, it is incomplete or its length does not fit
  kOpenFailed = 8,   // opening the port failed
  kLineError = 11,   // the driver flagged a parity, framing or mode error
  kOverflow = 12,    // more than kMaxReply bytes arrived
  kPortClosed = 13,  // the port is closed
};

// Model codes.
inline constexpr uint8_t kModelWifi = 1;
inline constexpr uint8_t kModelGprs = 2;
inline constexpr uint8_t kModel4g = 3;

// DtuSendCommand selectors.
inline constexpr int kCmdReboot = 6;
inline constexpr int kCmdSetPassword = 7;
inline constexpr int kCmdWriteParameters = 10;

inline constexpr std::size_t kMaxReply = 4096;
inline constexpr std::size_t kPasswordLength = 6;
// The write payload is assembled in a 60-byte area: 21 fixed bytes for the
// WiFi model leave 39 for the account and the password together.
inline constexpr std::size_t kPayloadArea = 60;
inline constexpr std::size_t kPayloadFixed = 19;       // models other than 1
inline constexpr std::size_t kPayloadFixedWifi = 21;   // model 1, without the two texts
inline constexpr std::size_t kWifiTextRoom = kPayloadArea - kPayloadFixedWifi;  // 39

// Content followed by its check.
std::vector<uint8_t> BuildFrame(std::span<const uint8_t> content);
// True when ModbusCrc16 over the whole frame, check included, is 0 (a frame
// of fewer than 3 bytes never checks).
bool FrameChecks(std::span<const uint8_t> frame);

std::vector<uint8_t> HandshakeFrame();                     // AA 55 + check
std::vector<uint8_t> ReadParametersFrame(uint8_t model);   // 55 BB m + check
std::vector<uint8_t> RebootFrame();                        // 55 DD 01 + check
// 55 EE 01, the six password bytes, check. nullopt unless exactly 6 bytes.
std::optional<std::vector<uint8_t>> SetPasswordFrame(std::span<const uint8_t> password);
// 55 AA m, the payload, check. nullopt when the payload does not fit its
// area (more than kPayloadArea bytes) or is shorter than kPayloadFixed.
std::optional<std::vector<uint8_t>> WriteParametersFrame(uint8_t model, std::span<const uint8_t> payload);

// The three bytes a command's reply must start with.
std::array<uint8_t, 3> RebootEcho();                 // 55 DD 02
std::array<uint8_t, 3> SetPasswordEcho();            // 55 EE 01
std::array<uint8_t, 3> WriteParametersEcho(uint8_t model);  // 55 AA m

// --- Replies -------------------------------------------------------------
// Each Is...Complete says whether the bytes received so far are a whole,
// checked reply of that request; the link stops reading as soon as one
// holds. Each Check... gives the result code for what was received in full.

// Handshake reply: at least model byte and check (5 bytes). A leading copy of
// the request (a line that echoes what it sends) is not part of the reply.
std::span<const uint8_t> StripRequestEcho(std::span<const uint8_t> reply, std::span<const uint8_t> request);
bool IsHandshakeComplete(std::span<const uint8_t> reply, std::span<const uint8_t> request);
// kOk or kSendFailed (any failure of a handshake reply).
int CheckHandshakeReply(std::span<const uint8_t> reply, std::span<const uint8_t> request);
// Model code of a handshake reply that checked (byte 2 after any echo).
uint8_t HandshakeModel(std::span<const uint8_t> reply, std::span<const uint8_t> request);

// Read reply: 38 content bytes, for model 1 also the two texts with their
// length bytes (40 + n + k), then the check. Bytes beyond that may follow
// before the check for other models (nothing after byte 37 is examined).
// The number of bytes the reply needs before its check, or nullopt while the
// bytes received do not yet say (a model-1 reply shorter than its length
// bytes).
std::optional<std::size_t> ReadReplyContentLength(std::span<const uint8_t> reply);
bool IsReadReplyComplete(std::span<const uint8_t> reply);
// kOk or kBadCheck.
int CheckReadReply(std::span<const uint8_t> reply);

// Command reply: at least three bytes and check; kOk, kWrongEcho or kBadCheck.
bool IsCommandReplyComplete(std::span<const uint8_t> reply);
int CheckCommandReply(std::span<const uint8_t> reply, const std::array<uint8_t, 3>& echo);

// Fields of a read reply.
struct DtuReadout {
  uint8_t model = 0;
  uint8_t versionWhole = 0, versionHundredths = 0;
  uint8_t workMode = 0;  // 1 the model's own link kind, 2 RJ45
  uint8_t ipMode = 0;    // 1 static, 2 dynamic
  std::array<uint8_t, 4> ip{}, mask{}, gateway{};
  std::array<uint8_t, 8> id{};
  std::array<uint8_t, 6> password{};
  uint8_t baudIndex = 0;
  uint8_t stopBits = 0;
  uint8_t parity = 0;
  uint8_t transferMode = 0;  // 1 ASCII, 2 RTU, 3 TCP
  uint8_t dataBits = 0;
  bool hasWifi = false;      // model 1
  std::vector<uint8_t> wifiAccount, wifiPassword;
};
// Decodes a reply that CheckReadReply accepts; nullopt for any other.
std::optional<DtuReadout> DecodeReadReply(std::span<const uint8_t> reply);

// Fields of a write request.
struct DtuWriteFields {
  uint8_t workMode = 1;
  uint8_t ipMode = 1;
  std::array<uint8_t, 4> ip{}, mask{}, gateway{};
  uint8_t baudIndex = 3;
  uint8_t stopBits = 1;
  uint8_t parity = 0;
  uint8_t transferMode = 2;
  uint8_t dataBits = 8;
  std::vector<uint8_t> wifiAccount, wifiPassword;  // sent for model 1 only
};
// The payload for `model`: 19 bytes, or 21 + n + k for model 1. nullopt
// when the account and password together exceed kWifiTextRoom.
std::optional<std::vector<uint8_t>> BuildWritePayload(uint8_t model, const DtuWriteFields& fields);

// --- Baud rates and timing -----------------------------------------------
inline constexpr std::array<uint32_t, 7> kBaudRates = {1200, 2400, 4800, 9600, 19200, 38400, 57600};
// Baud rate of an index 0-6; any other index is 9600.
uint32_t BaudOfIndex(uint8_t index);
// Index of a baud rate; any rate not in the table is index 3 (9600).
int IndexOfBaud(uint32_t baud);

enum class Transaction { Handshake, ReadParameters, SendCommand };
struct Timing {
  int waitMs;    // for the first byte of the reply
  int settleMs;  // for the rest of it
};
// By the DTU's own baud rate; a rate not in the table takes the 9600 column.
Timing TimingFor(Transaction t, uint32_t baud);

}  // namespace dtu
