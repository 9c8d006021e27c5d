/*
 * Checks the Modbus framing helpers against known frames, an independent checksum and tables of
 * accepted and rejected input. RTU and ASCII requests are built from the same payload bytes, so
 * the two framings differ only in the wrapping and checksum. The decode test feeds an encoded
 * reply back through the decoder and then reads register values from it. The remaining tests cover
 * the choice of shared global buffers by protocol mode and the translation of inverter parameter
 * codes into register addresses.
 */
#include "comm/core/ModbusFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}

// Bit-by-bit CRC-16/MODBUS, the reference the table routine must agree with.
uint16_t BitwiseCrc(const uint8_t* d, size_t n) {
  // The register starts at all ones, so a zero-length input yields 0xFFFF, unchanged by the byte
  // swap on return.
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < n; ++i) {
    crc ^= d[i];
    // Bits are consumed lowest first, so the register shifts right and uses the reflected
    // polynomial 0xA001.
    for (int b = 0; b < 8; ++b) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  // The swap matches the routine under test: a register of 0x0A84 is returned as 0x840A, whose
  // high byte 0x84 is sent first.
  return static_cast<uint16_t>((crc & 0xFF) << 8 | crc >> 8);  // first wire byte high
}

TEST(ModbusCrc16, ReadRequestGoesOnTheWireWithLowByteFirst) {
  auto p = MakeRequestPayload(1, 3, 0x0000, 1);
  EXPECT_EQ(ModbusCrc16(6, p.data()), 0x840A);
  auto f = BuildRtuFrame(p);
  EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.end()), Bytes({0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}));
  // Running the CRC over a frame including its own CRC, low byte first, leaves zero.
  EXPECT_EQ(ModbusCrc16(8, f.data()), 0);
  EXPECT_TRUE(RtuFrameChecks(f.data(), f.size()));
  // Flipping a single bit in the low byte of the start address must be enough to make the check
  // fail.
  f[3] ^= 1;
  EXPECT_FALSE(RtuFrameChecks(f.data(), f.size()));
}

TEST(ModbusCrc16, AgreesWithBitwiseReferenceOnManyInputs) {
  std::vector<uint8_t> data(300);
  uint32_t x = 12345;
  for (size_t n = 0; n < data.size(); ++n) {
    x = x * 1103515245u + 12345u;
    // The byte comes from the middle of the generator state because the lowest bits of such a
    // generator repeat with short periods.
    data[n] = static_cast<uint8_t>(x >> 16);
    // Each pass checks the prefix ending at the new byte, so lengths 1 to 300 are covered,
    // including ones that do not fit in eight bits.
    ASSERT_EQ(ModbusCrc16(static_cast<uint16_t>(n + 1), data.data()), BitwiseCrc(data.data(), n + 1)) << n;
  }
  EXPECT_EQ(ModbusCrc16(0, data.data()), 0xFFFF);
}

// Seventeen is one colon, twelve payload digits, two LRC digits and CR LF. The LRC negates the
// byte sum modulo 256: 01 + 03 + 01 = 05, giving FB. The length 13 passed below counts the colon
// but stops before the LRC digits.
TEST(ModbusAsciiLrc, RequestFrameIsSeventeenCharacters) {
  auto f = BuildAsciiFrame(MakeRequestPayload(1, 3, 0, 1));
  EXPECT_EQ(std::string(f.begin(), f.end()), ":010300000001FB\r\n");
  EXPECT_EQ(ModbusAsciiLrc(13, f.data()), 0xFB);
}

TEST(ModbusAsciiLrc, Cases) {
  // The length includes the colon. For ":FFFF" the sum 0x1FE keeps only 0xFE, whose negation is
  // 0x02, so the carry is dropped.
  struct Case {
    const char* text;
    uint16_t len;
    uint8_t lrc;
  } cases[] = {
      {"", 0, 0},
      {":", 1, 0},
      {":0", 2, 0x00},          // one digit at the end: read alone, never past the text
      {":01", 3, 0xFF},
      {":0103", 5, 0xFC},
      {":ab", 3, 0x55},         // either letter case is read
      {":AB", 3, 0x55},
      {":FFFF", 5, 0x02},
      {":010300000001", 13, 0xFB},
  };
  for (const auto& c : cases) EXPECT_EQ(ModbusAsciiLrc(c.len, c.text), c.lrc) << c.text;
}

TEST(AsciiFrame, DecodeRoundTripAndFailures) {
  const uint8_t reply[] = {0x01, 0x03, 0x04, 0x12, 0x34, 0xAB, 0xCD};
  auto f = EncodeAsciiFrame(reply, sizeof reply);
  std::vector<uint8_t> out;
  ASSERT_EQ(DecodeAsciiFrame(f.data(), f.size(), out), AsciiDecode::Ok);
  EXPECT_EQ(out, std::vector<uint8_t>(reply, reply + sizeof reply));
  // Register values follow the address, function and byte count, high byte first: index 0 reads
  // bytes 3 and 4, index 1 reads bytes 5 and 6.
  EXPECT_EQ(ReplyValue(out.data(), 0), 0x1234);
  EXPECT_EQ(ReplyValue(out.data(), 1), 0xABCD);

  // Most rows alter the good frame ":0103FC" plus CR LF in one respect, so each failure code is
  // tied to one defect. Swapped line-end characters count as a missing CR LF, and FD fails because
  // 01 + 03 requires FC.
  struct Case {
    std::string text;
    AsciiDecode want;
  } cases[] = {
      {"", AsciiDecode::TooShort},
      {":01FF\r", AsciiDecode::TooShort},
      {"0103FC\r\n", AsciiDecode::NoColon},
      {":0103FC\n\r", AsciiDecode::NoCrLf},
      {":0103F\r\n", AsciiDecode::OddDigits},
      {":01G3FC\r\n", AsciiDecode::NotHex},
      {":0103FD\r\n", AsciiDecode::BadLrc},
      {":0103FC\r\n", AsciiDecode::Ok},
      {":0103fc\r\n", AsciiDecode::NotHex},  // frame digits are upper case
  };
  for (const auto& c : cases) {
    // The 9 is a marker: a decoder that cleared or partly filled the vector before failing would
    // lose it.
    std::vector<uint8_t> o = {9};
    EXPECT_EQ(DecodeAsciiFrame(c.text.data(), c.text.size(), o), c.want) << c.text;
    if (c.want != AsciiDecode::Ok) {
      EXPECT_EQ(o, std::vector<uint8_t>{9}) << "output untouched on failure";
    }
  }
}

TEST(Buffers, ActiveBufferFollowsProtocolMode) {
  EXPECT_EQ(ActiveRxBuffer(0), g_AsciiRxBuffer);
  EXPECT_EQ(ActiveRxBuffer(1), g_RtuRxBuffer);
  EXPECT_EQ(ActiveRxBuffer(2), g_RtuRxBuffer);  // TCP through the DTU uses the RTU buffers
  EXPECT_EQ(ActiveTxBuffer(0), g_AsciiTxBuffer);
  EXPECT_EQ(ActiveTxBuffer(2), g_RtuTxBuffer);
  // The buffers are globals shared by the whole test program, so a nonzero byte is planted first
  // to prove that the clear really wrote to it.
  g_RtuRxBuffer[5] = 7;
  ClearFrameBuffers();
  EXPECT_EQ(g_RtuRxBuffer[5], 0);
}

TEST(RegisterAddress, InverterCodes) {
  // For F codes the group digit is hexadecimal and becomes the high byte, while the last two
  // digits are decimal: FA34 gives 0x0A and 34 = 0x22. H codes add their number to 0x4300, so H012
  // gives 0x430C. Zero is a valid address (F000), hence -1 for rejection.
  struct Case {
    const char16_t* code;
    int want;  // -1: not a code
  } cases[] = {
      {u"F105", 0x0105}, {u"FA34", 0x0A22}, {u"F000", 0x0000}, {u"FF99", 0x0F63},
      {u"H012", 0x430C}, {u"H000", 0x4300}, {u"FG01", -1},     {u"Fa01", -1},
      {u"F10", -1},      {u"F1055", -1},    {u"H112", -1},     {u"X105", -1},
      {u"F1x5", -1},     {u"", -1},
  };
  for (const auto& c : cases) {
    auto a = InverterRegisterAddress(QString::fromUtf16(c.code));
    if (c.want < 0) {
      EXPECT_FALSE(a.has_value()) << QString::fromUtf16(c.code).toStdString();
    } else {
      // No row expects 0xFFFF, so an absent address shows up as a mismatch.
      EXPECT_EQ(a.value_or(0xFFFF), c.want) << QString::fromUtf16(c.code).toStdString();
    }
  }
}

TEST(InverterCodes, AddressOfEachForm) {
  struct Case {
    const char16_t* code;
    int address;  // -1: not a code of an inverter register
  };
  const Case cases[] = {
      {u"F105", 0x0105}, {u"F000", 0x0000}, {u"F999", 0x0963}, {u"FA34", 0x0A22}, {u"FF99", 0x0F63},
      {u"H005", 0x4305}, {u"H099", 0x4363},
      // Small letters, another group letter, wrong lengths and characters.
      {u"f105", -1}, {u"Fa34", -1}, {u"FG05", -1}, {u"F1G5", -1}, {u"F10", -1}, {u"F1050", -1}, {u"", -1},
      {u"H105", -1}, {u"h005", -1}, {u"F\uFF11\uFF10\uFF15", -1}, {u"F1\uFF105", -1},
  };
  for (const Case& c : cases) {
    const QString code = QString::fromUtf16(c.code);
    SCOPED_TRACE(code.toStdString());
    const std::optional<uint16_t> a = InverterRegisterAddress(code);
    EXPECT_EQ(a ? int{*a} : -1, c.address);
    // The "F" codes alone through the other entry.
    const std::optional<uint16_t> f = FunctionCodeAddress(std::u16string_view(c.code));
    // This entry must agree with the general one on anything starting with F, and must refuse H
    // codes even when they are valid there, such as H005.
    EXPECT_EQ(f ? int{*f} : -1, code.startsWith(u'F') ? c.address : -1);
  }
}

}  // namespace
