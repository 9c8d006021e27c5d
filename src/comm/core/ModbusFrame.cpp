/*
 * Builds and checks Modbus frames in binary RTU and hex-text ASCII form, and holds the
 * process-wide frame buffers. A six-byte payload from MakeRequestPayload goes to BuildRtuFrame,
 * which adds a CRC, or to BuildAsciiFrame, which adds a colon, LRC and line end. Replies go the
 * other way through RtuFrameChecks or DecodeAsciiFrame. The framing functions work on their
 * arguments alone and don't touch the shared buffers; callers pick one of those by protocol mode.
 */
#include "comm/core/ModbusFrame.h"

#include <cstring>

uint8_t g_RtuTxBuffer[kFrameBufferSize];
uint8_t g_RtuRxBuffer[kFrameBufferSize];
uint8_t g_AsciiTxBuffer[kFrameBufferSize];
uint8_t g_AsciiRxBuffer[kFrameBufferSize];

void ClearFrameBuffers() {
  std::memset(g_RtuTxBuffer, 0, kFrameBufferSize);
  std::memset(g_RtuRxBuffer, 0, kFrameBufferSize);
  std::memset(g_AsciiTxBuffer, 0, kFrameBufferSize);
  std::memset(g_AsciiRxBuffer, 0, kFrameBufferSize);
}

uint8_t* ActiveRxBuffer(uint8_t protocolMode) {
  return protocolMode == kProtocolAscii ? g_AsciiRxBuffer : g_RtuRxBuffer;
}

uint8_t* ActiveTxBuffer(uint8_t protocolMode) {
  return protocolMode == kProtocolAscii ? g_AsciiTxBuffer : g_RtuTxBuffer;
}

namespace {

// The two byte tables of the Modbus reference CRC routine: for index i, the
// reflected CRC-16 (polynomial 0xA001) of the byte i, split into the byte
// that ends up first on the wire (kCrcHi) and the other one (kCrcLo).
struct CrcTables {
  uint8_t hi[256];
  uint8_t lo[256];
};

constexpr CrcTables MakeCrcTables() {
  CrcTables t{};
  for (int i = 0; i < 256; ++i) {
    uint16_t crc = static_cast<uint16_t>(i);
    // The CRC is reflected, so the bit shifted out at the low end decides whether the polynomial
    // is applied.
    for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    t.hi[i] = static_cast<uint8_t>(crc & 0xFF);
    t.lo[i] = static_cast<uint8_t>(crc >> 8);
  }
  return t;
}

// Built at compile time, which lets the assertions below check two entries and makes the tables
// ready before any code runs.
constexpr CrcTables kCrc = MakeCrcTables();
static_assert(kCrc.hi[1] == 0xC1 && kCrc.lo[1] == 0xC0, "Modbus CRC table");
static_assert(kCrc.hi[255] == 0x40 && kCrc.lo[255] == 0x40, "Modbus CRC table");

constexpr char kHexUpper[] = "0123456789ABCDEF";

}  // namespace

// Keeps the CRC with its bytes swapped: hi is the low byte of the reflected value, the one that
// meets the next data byte. A single byte 0x00 gives index 0xFF, then hi = 0xFF ^ 0x40 = 0xBF and
// lo = 0x40, so the result is 0xBF40. With no data the result is the start value 0xFFFF.
uint16_t ModbusCrc16(uint16_t len, const uint8_t* data) {
  uint8_t hi = 0xFF;
  uint8_t lo = 0xFF;
  for (uint16_t n = 0; n < len; ++n) {
    const uint8_t i = hi ^ data[n];
    hi = lo ^ kCrc.hi[i];
    lo = kCrc.lo[i];
  }
  return static_cast<uint16_t>((hi << 8) | lo);
}

std::optional<uint8_t> HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  return std::nullopt;
}

namespace {
// Frame digits are upper case, as senders write them; a lower-case digit is
// not a valid frame character.
std::optional<uint8_t> FrameDigit(char c) {
  // HexDigit takes both cases, so lower case has to be refused before it is asked.
  if (c >= 'a' && c <= 'f') return std::nullopt;
  return HexDigit(c);
}
}  // namespace

uint8_t ModbusAsciiLrc(uint16_t len, const char* text) {
  if (len < 2) return 0;
  // Rounds up over the digits after the colon: length 13 gives 6 pairs, and length 14 gives 7, the
  // last with a single digit.
  const int pairs = ((len - 2) / 2) + 1;
  uint8_t sum = 0;
  for (int p = 0; p < pairs; ++p) {
    // A pair reads like a base-16 conversion of two characters: it stops at
    // the first character that is not a digit (and at the end of the text).
    uint8_t value = 0;
    for (int c = 0; c < 2; ++c) {
      const int idx = 1 + 2 * p + c;
      if (idx >= len) break;
      auto d = HexDigit(text[idx]);
      if (!d) break;
      value = static_cast<uint8_t>(value * 16 + *d);
    }
    sum = static_cast<uint8_t>(sum + value);
  }
  // The two's complement of the sum, so data and LRC add up to 0 modulo 256. The mask turns 0x100
  // into 0 when the sum is 0.
  return static_cast<uint8_t>((0x100 - sum) & 0xFF);
}

// Words go high byte first: station 1, function 3, address 0x1005 and count 1 give 01 03 10 05 00
// 01.
RequestPayload MakeRequestPayload(uint8_t station, uint8_t function, uint16_t address, uint16_t countOrValue) {
  return {station, function, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF),
          static_cast<uint8_t>(countOrValue >> 8), static_cast<uint8_t>(countOrValue & 0xFF)};
}

std::array<uint8_t, 8> BuildRtuFrame(const RequestPayload& payload) {
  std::array<uint8_t, 8> f{};
  std::memcpy(f.data(), payload.data(), 6);
  const uint16_t crc = ModbusCrc16(6, payload.data());
  // High byte first, the order in which ModbusCrc16 over the whole frame comes to 0, as
  // RtuFrameChecks expects.
  f[6] = static_cast<uint8_t>(crc >> 8);
  f[7] = static_cast<uint8_t>(crc & 0xFF);
  return f;
}

void PutHexByte(char* out, uint8_t value) {
  out[0] = kHexUpper[value >> 4];
  out[1] = kHexUpper[value & 0x0F];
}

std::array<char, 17> BuildAsciiFrame(const RequestPayload& payload) {
  std::array<char, 17> f{};
  f[0] = ':';
  for (int i = 0; i < 6; ++i) PutHexByte(&f[1 + 2 * i], payload[i]);
  // The LRC is computed from the text, so the colon and the 12 digits must already be in place.
  // The payload 01 03 10 05 00 01 sums to 0x1A and gives "E6".
  PutHexByte(&f[13], ModbusAsciiLrc(13, f.data()));
  f[15] = '\r';
  f[16] = '\n';
  return f;
}

std::vector<uint8_t> AppendRtuCrc(const uint8_t* data, std::size_t len) {
  std::vector<uint8_t> f(data, data + len);
  const uint16_t crc = ModbusCrc16(static_cast<uint16_t>(len), data);
  f.push_back(static_cast<uint8_t>(crc >> 8));
  f.push_back(static_cast<uint8_t>(crc & 0xFF));
  return f;
}

std::vector<char> EncodeAsciiFrame(const uint8_t* data, std::size_t len) {
  // One colon, two digits per byte, two LRC digits, CR and LF; there is no terminating zero.
  std::vector<char> f(1 + 2 * len + 4);
  f[0] = ':';
  uint8_t sum = 0;
  for (std::size_t i = 0; i < len; ++i) {
    PutHexByte(&f[1 + 2 * i], data[i]);
    sum = static_cast<uint8_t>(sum + data[i]);
  }
  PutHexByte(&f[1 + 2 * len], static_cast<uint8_t>((0x100 - sum) & 0xFF));
  f[3 + 2 * len] = '\r';
  f[4 + 2 * len] = '\n';
  return f;
}

bool RtuFrameChecks(const uint8_t* frame, std::size_t len) {
  // The length is tested first because ModbusCrc16 takes only 16 bits of it.
  return len >= 4 && len <= 0xFFFF && ModbusCrc16(static_cast<uint16_t>(len), frame) == 0;
}

// The checks run from the cheapest to the LRC, and out is assigned only on Ok, so a failed decode
// leaves the caller's bytes as they were.
AsciiDecode DecodeAsciiFrame(const char* text, std::size_t len, std::vector<uint8_t>& out) {
  // Shortest frame: ':' + one byte + LRC + CR LF.
  if (len < 7) return AsciiDecode::TooShort;
  if (text[0] != ':') return AsciiDecode::NoColon;
  if (text[len - 2] != '\r' || text[len - 1] != '\n') return AsciiDecode::NoCrLf;
  const std::size_t digits = len - 3;  // data digits + LRC digits
  if (digits % 2 != 0) return AsciiDecode::OddDigits;
  std::vector<uint8_t> bytes;
  bytes.reserve(digits / 2);
  // Stops before CR LF: with 17 characters the last pair is at 13 and 14.
  for (std::size_t i = 1; i + 1 < len - 2; i += 2) {
    auto h = FrameDigit(text[i]);
    auto l = FrameDigit(text[i + 1]);
    if (!h || !l) return AsciiDecode::NotHex;
    bytes.push_back(static_cast<uint8_t>(*h << 4 | *l));
  }
  // The length and parity checks guarantee at least four digits, so there is a data byte besides
  // the LRC.
  const uint8_t lrc = bytes.back();
  bytes.pop_back();
  uint8_t sum = 0;
  for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
  if (static_cast<uint8_t>((0x100 - sum) & 0xFF) != lrc) return AsciiDecode::BadLrc;
  out = std::move(bytes);
  return AsciiDecode::Ok;
}

// Counts the station and function bytes but not the CRC or LRC: two registers give 7. Other
// functions, exception replies included, give 0.
std::size_t ExpectedReplyPayload(uint8_t function, uint16_t count) {
  if (function == kFnReadHolding) return 3u + 2u * count;
  if (function == kFnWriteSingle) return 6u;
  return 0;
}
