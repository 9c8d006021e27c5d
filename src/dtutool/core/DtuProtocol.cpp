/*
 * Turns requests into checked byte frames and decides from raw bytes whether a reply is whole and
 * correct and what it holds. The completeness tests can be called again and again on a growing
 * buffer, so too few bytes count as an ordinary failure. Decoding repeats the check before it uses
 * fixed offsets. The functions keep no state; the tables at the end give the waits per kind of
 * request and baud rate.
 */
#include "dtutool/core/DtuProtocol.h"

#include "comm/core/ModbusFrame.h"

#include <algorithm>

namespace dtu {

namespace {

constexpr std::size_t kCheckBytes = 2;
constexpr std::size_t kReadFixedContent = 38;  // bytes 0-37
constexpr std::size_t kCommandContent = 3;

bool StartsWith(std::span<const uint8_t> bytes, std::span<const uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

}  // namespace

std::vector<uint8_t> BuildFrame(std::span<const uint8_t> content) {
  std::vector<uint8_t> frame(content.begin(), content.end());
  const uint16_t crc = ModbusCrc16(static_cast<uint16_t>(content.size()), content.data());
  // High byte first is the order in which the CRC over content and check together comes out as 0,
  // which FrameChecks relies on.
  frame.push_back(static_cast<uint8_t>(crc >> 8));
  frame.push_back(static_cast<uint8_t>(crc & 0xFF));
  return frame;
}

bool FrameChecks(std::span<const uint8_t> frame) {
  // A size above 0xFFFF would be cut by the cast below: 65537 bytes would be checked as 1.
  if (frame.size() <= kCheckBytes || frame.size() > 0xFFFF) return false;
  return ModbusCrc16(static_cast<uint16_t>(frame.size()), frame.data()) == 0;
}

std::vector<uint8_t> HandshakeFrame() {
  const uint8_t content[] = {0xAA, 0x55};
  return BuildFrame(content);
}

std::vector<uint8_t> ReadParametersFrame(uint8_t model) {
  const uint8_t content[] = {0x55, 0xBB, model};
  return BuildFrame(content);
}

std::vector<uint8_t> RebootFrame() {
  const uint8_t content[] = {0x55, 0xDD, 0x01};
  return BuildFrame(content);
}

std::optional<std::vector<uint8_t>> SetPasswordFrame(std::span<const uint8_t> password) {
  if (password.size() != kPasswordLength) return std::nullopt;
  std::vector<uint8_t> content = {0x55, 0xEE, 0x01};
  content.insert(content.end(), password.begin(), password.end());
  return BuildFrame(content);
}

std::optional<std::vector<uint8_t>> WriteParametersFrame(uint8_t model, std::span<const uint8_t> payload) {
  if (payload.size() < kPayloadFixed || payload.size() > kPayloadArea) return std::nullopt;
  std::vector<uint8_t> content = {0x55, 0xAA, model};
  content.insert(content.end(), payload.begin(), payload.end());
  return BuildFrame(content);
}

// The third byte is 02 where the request has 01, so a line that merely echoes the reboot frame
// gives kWrongEcho.
std::array<uint8_t, 3> RebootEcho() { return {0x55, 0xDD, 0x02}; }
std::array<uint8_t, 3> SetPasswordEcho() { return {0x55, 0xEE, 0x01}; }
std::array<uint8_t, 3> WriteParametersEcho(uint8_t model) { return {0x55, 0xAA, model}; }

// --- Handshake -------------------------------------------------------------

std::span<const uint8_t> StripRequestEcho(std::span<const uint8_t> reply, std::span<const uint8_t> request) {
  if (!request.empty() && StartsWith(reply, request)) return reply.subspan(request.size());
  return reply;
}

bool IsHandshakeComplete(std::span<const uint8_t> reply, std::span<const uint8_t> request) {
  return CheckHandshakeReply(reply, request) == kOk;
}

int CheckHandshakeReply(std::span<const uint8_t> reply, std::span<const uint8_t> request) {
  // With the 4-byte request echoed, 4 + 5 = 9 bytes are needed. An echo alone leaves nothing after
  // stripping and fails, so reading goes on.
  const auto r = StripRequestEcho(reply, request);
  // The model code is byte 2, so a reply has at least three content bytes.
  if (r.size() < 3 + kCheckBytes || !FrameChecks(r)) return kSendFailed;
  return kOk;
}

uint8_t HandshakeModel(std::span<const uint8_t> reply, std::span<const uint8_t> request) {
  const auto r = StripRequestEcho(reply, request);
  return r.size() > 2 ? r[2] : 0;
}

// --- Read reply ------------------------------------------------------------

std::optional<std::size_t> ReadReplyContentLength(std::span<const uint8_t> reply) {
  if (reply.size() < 3) return std::nullopt;
  if (reply[2] != kModelWifi) return kReadFixedContent;
  // Byte 38 is the account length n, byte 39 + n the password length k.
  if (reply.size() <= kReadFixedContent) return std::nullopt;
  const std::size_t n = reply[kReadFixedContent];
  // Example with n = 5: k sits at 38 + 1 + 5 = 44, so 45 bytes must be there to read it. With k =
  // 8 the content is 44 + 1 + 8 = 53 bytes, 55 with the check.
  const std::size_t kAt = kReadFixedContent + 1 + n;
  if (reply.size() <= kAt) return std::nullopt;
  const std::size_t k = reply[kAt];
  return kAt + 1 + k;
}

bool IsReadReplyComplete(std::span<const uint8_t> reply) { return CheckReadReply(reply) == kOk; }

int CheckReadReply(std::span<const uint8_t> reply) {
  const auto len = ReadReplyContentLength(reply);
  // An unknown length means more bytes are needed and fails like a wrong check. The check covers
  // everything received, not just the required length, which lets other models send more content
  // before it.
  if (!len || reply.size() < *len + kCheckBytes || !FrameChecks(reply)) return kBadCheck;
  return kOk;
}

std::optional<DtuReadout> DecodeReadReply(std::span<const uint8_t> reply) {
  // Guards the offsets below: a reply that passes has at least 40 bytes, and for model 1 both
  // texts lie inside it.
  if (CheckReadReply(reply) != kOk) return std::nullopt;
  DtuReadout r;
  r.model = reply[2];
  r.versionWhole = reply[3];
  r.versionHundredths = reply[4];
  r.workMode = reply[5];
  r.ipMode = reply[6];
  std::copy_n(reply.begin() + 7, 4, r.ip.begin());
  std::copy_n(reply.begin() + 11, 4, r.mask.begin());
  std::copy_n(reply.begin() + 15, 4, r.gateway.begin());
  std::copy_n(reply.begin() + 19, 8, r.id.begin());
  std::copy_n(reply.begin() + 27, 6, r.password.begin());
  r.baudIndex = reply[33];
  r.stopBits = reply[34];
  r.parity = reply[35];
  r.transferMode = reply[36];
  r.dataBits = reply[37];
  if (r.model == kModelWifi) {
    r.hasWifi = true;
    const std::size_t n = reply[38];
    r.wifiAccount.assign(reply.begin() + 39, reply.begin() + 39 + n);
    const std::size_t k = reply[39 + n];
    r.wifiPassword.assign(reply.begin() + 40 + n, reply.begin() + 40 + n + k);
  }
  return r;
}

// --- Write payload -----------------------------------------------------------

std::optional<std::vector<uint8_t>> BuildWritePayload(uint8_t model, const DtuWriteFields& f) {
  std::vector<uint8_t> p;
  p.reserve(kPayloadArea);
  // Fields are known by position alone, so the order matters: 2 + 12 + 5 = 19 bytes,
  // kPayloadFixed. It follows the read reply from byte 5 on, without the id and password that
  // stand there between gateway and baud index.
  p.push_back(f.workMode);
  p.push_back(f.ipMode);
  p.insert(p.end(), f.ip.begin(), f.ip.end());
  p.insert(p.end(), f.mask.begin(), f.mask.end());
  p.insert(p.end(), f.gateway.begin(), f.gateway.end());
  p.push_back(f.baudIndex);
  p.push_back(f.stopBits);
  p.push_back(f.parity);
  p.push_back(f.transferMode);
  p.push_back(f.dataBits);
  if (model == kModelWifi) {
    // Tested before the casts: with at most 39 bytes together each length fits its byte, and 21 +
    // 39 = 60 just fills the area WriteParametersFrame accepts.
    if (f.wifiAccount.size() + f.wifiPassword.size() > kWifiTextRoom) return std::nullopt;
    p.push_back(static_cast<uint8_t>(f.wifiAccount.size()));
    p.insert(p.end(), f.wifiAccount.begin(), f.wifiAccount.end());
    p.push_back(static_cast<uint8_t>(f.wifiPassword.size()));
    p.insert(p.end(), f.wifiPassword.begin(), f.wifiPassword.end());
  }
  return p;
}

// --- Command reply -------------------------------------------------------------

bool IsCommandReplyComplete(std::span<const uint8_t> reply) {
  return reply.size() >= kCommandContent + kCheckBytes && FrameChecks(reply);
}

int CheckCommandReply(std::span<const uint8_t> reply, const std::array<uint8_t, 3>& echo) {
  // Check before echo, so that garbled bytes give kBadCheck and kWrongEcho means a checked frame
  // with another start.
  if (!IsCommandReplyComplete(reply)) return kBadCheck;
  if (!StartsWith(reply, echo)) return kWrongEcho;
  return kOk;
}

// --- Timing --------------------------------------------------------------------

uint32_t BaudOfIndex(uint8_t index) { return index < kBaudRates.size() ? kBaudRates[index] : 9600; }

int IndexOfBaud(uint32_t baud) {
  for (std::size_t i = 0; i < kBaudRates.size(); ++i)
    if (kBaudRates[i] == baud) return static_cast<int>(i);
  // The fallback keeps the result within 0-6, so TimingFor can use it as an index untested. A new
  // baud rate needs a new column in all six tables there.
  return 3;
}

Timing TimingFor(Transaction t, uint32_t baud) {
  // Columns: 1200, 2400, 4800, 9600, 19200, 38400, 57600.
  static constexpr int kHandshakeWait[] = {600, 350, 250, 200, 200, 100, 100};
  static constexpr int kHandshakeSettle[] = {800, 400, 250, 200, 200, 100, 100};
  static constexpr int kReadWait[] = {4000, 700, 600, 200, 300, 300, 200};
  static constexpr int kReadSettle[] = {800, 500, 300, 150, 100, 100, 66};
  static constexpr int kCommandWait[] = {900, 525, 300, 300, 150, 150, 150};
  static constexpr int kCommandSettle[] = {800, 400, 250, 200, 100, 66, 100};
  const int i = IndexOfBaud(baud);
  switch (t) {
    case Transaction::Handshake: return {kHandshakeWait[i], kHandshakeSettle[i]};
    case Transaction::ReadParameters: return {kReadWait[i], kReadSettle[i]};
    case Transaction::SendCommand: return {kCommandWait[i], kCommandSettle[i]};
  }
  return {200, 200};
}

}  // namespace dtu
