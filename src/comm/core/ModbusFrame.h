#pragma once
// Modbus RTU and ASCII framing: the process-wide request and reply buffers,
// the CRC-16 and LRC checks, frame building and decoding, and the rule by
// which callers take register values out of a reply.

#include "comm/core/CodeRegisters.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

inline constexpr std::size_t kFrameBufferSize = 4096;

// Request and reply buffers shared by the serial link and the cloud tunnel.
extern uint8_t g_RtuTxBuffer[kFrameBufferSize];
extern uint8_t g_RtuRxBuffer[kFrameBufferSize];
extern uint8_t g_AsciiTxBuffer[kFrameBufferSize];
extern uint8_t g_AsciiRxBuffer[kFrameBufferSize];

// Clears the four buffers (start-up).
void ClearFrameBuffers();

// g_ProtocolMode values.
enum ProtocolMode : uint8_t { kProtocolAscii = 0, kProtocolRtu = 1, kProtocolTcp = 2 };

// Receive buffer of the active protocol: ASCII for mode 0, RTU otherwise.
uint8_t* ActiveRxBuffer(uint8_t protocolMode);
uint8_t* ActiveTxBuffer(uint8_t protocolMode);

// Modbus function codes used by the program.
inline constexpr uint8_t kFnReadHolding = 0x03;
inline constexpr uint8_t kFnWriteSingle = 0x06;
inline constexpr uint8_t kFnScope = 0x47;  // the maker's oscilloscope function
inline constexpr uint8_t kExceptionFlag = 0x80;

// Fixed registers used by several pages.
inline constexpr uint16_t kRegRunState = 0x1005;
inline constexpr uint16_t kRegControlWord = 0x2000;

// CRC-16/MODBUS over `len` bytes. The high byte of the result is the CRC byte
// sent first; over a frame including its two CRC bytes the result is 0.
uint16_t ModbusCrc16(uint16_t len, const uint8_t* data);

// LRC of a Modbus ASCII text that starts with ':'; `len` counts the colon.
// Reads pairs of hex digits from text[1]; never reads past text[len - 1].
uint8_t ModbusAsciiLrc(uint16_t len, const char* text);

using RequestPayload = std::array<uint8_t, 6>;

RequestPayload MakeRequestPayload(uint8_t station, uint8_t function, uint16_t address, uint16_t countOrValue);

// RTU request: the payload and the CRC (8 bytes).
std::array<uint8_t, 8> BuildRtuFrame(const RequestPayload& payload);
// ASCII request: ':' + 12 upper-case digits + LRC (2 digits) + CR LF.
std::array<char, 17> BuildAsciiFrame(const RequestPayload& payload);

// Generic framers for any byte string (replies, manual frames).
std::vector<uint8_t> AppendRtuCrc(const uint8_t* data, std::size_t len);
std::vector<char> EncodeAsciiFrame(const uint8_t* data, std::size_t len);

// Writes `value` as two upper-case hex digits.
void PutHexByte(char* out, uint8_t value);
// Value of one hex digit (either case); nullopt for any other character.
std::optional<uint8_t> HexDigit(char c);

// True when `len` bytes form an RTU frame whose CRC checks (at least 4 bytes).
bool RtuFrameChecks(const uint8_t* frame, std::size_t len);

// Decodes an ASCII frame (':' hex pairs, LRC, CR LF) into its bytes without
// the LRC. Fails on a missing colon or CR LF, an odd digit count, a
// character that is not an upper-case hex digit (senders write upper case;
// a lower-case digit makes the frame invalid rather than decoding to
// another value), or an LRC that does not match.
enum class AsciiDecode { Ok, TooShort, NoColon, NoCrLf, OddDigits, NotHex, BadLrc };
AsciiDecode DecodeAsciiFrame(const char* text, std::size_t len, std::vector<uint8_t>& out);

// Payload length of a normal reply: 3 + 2*count for function 3, 6 for function 6.
std::size_t ExpectedReplyPayload(uint8_t function, uint16_t count);

// The high and low byte of a register word.
inline constexpr int HighByte(int word) { return (word >> 8) & 0xFF; }
inline constexpr int LowByte(int word) { return word & 0xFF; }
// A big-endian word of a frame.
inline uint16_t FrameWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Value k of a function-3 reply: (buf[3 + 2k] << 8) | buf[4 + 2k].
inline uint16_t ReplyValue(const uint8_t* buffer, std::size_t k) {
  return static_cast<uint16_t>((buffer[3 + 2 * k] << 8) | buffer[4 + 2 * k]);
}

// The inverter code rule (comm::InverterCodeRegister) under its older names:
// any inverter code, and the "F" codes alone.
inline std::optional<uint16_t> InverterRegisterAddress(const QString& code) {
  return comm::InverterCodeRegister(QStringView(code));
}
inline std::optional<uint16_t> FunctionCodeAddress(std::u16string_view code) {
  if (code.empty() || code[0] != u'F') return std::nullopt;
  return comm::InverterCodeRegister(code);
}
