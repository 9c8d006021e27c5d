// The port selection's decoding of the tunnelled model-register read, the
// value-to-model table and the port texts.

#include "cloud/PortProbe.h"
#include "comm/core/ModbusFrame.h"

#include <gtest/gtest.h>

namespace {

using namespace cloud;

QString Hex(const std::vector<uint8_t>& bytes) {
  QString s;
  for (uint8_t b : bytes) s += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
  return s;
}

// The part before the marker is the request, also in hexadecimal. A decoder that started there
// would read the bytes of the request instead of the reply.
QString Answer(const std::vector<uint8_t>& frame) {
  return QStringLiteral("Send> 0103062700017E74 Recv> ") + Hex(frame);
}

std::vector<uint8_t> Rtu(std::vector<uint8_t> payload) { return AppendRtuCrc(payload.data(), payload.size()); }

// An ASCII frame is already text, and Answer writes its characters in hexadecimal once more, so
// the colon at the front arrives as 3A.
std::vector<uint8_t> Ascii(std::vector<uint8_t> payload) {
  const std::vector<char> chars = EncodeAsciiFrame(payload.data(), payload.size());
  return std::vector<uint8_t>(chars.begin(), chars.end());
}

TEST(ModelCode, RegisterValueTable) {
  // Many rows sit in pairs on the two ends of a range. The ends are not uniform: 5000 still gives
  // 105 and 5001 falls back to 500, and 21000 still gives 200 where 21001 gives 2.
  const std::pair<uint32_t, uint16_t> cases[] = {
      {0, 500},     {1, 101},      {499, 101},    {500, 102},    {999, 102},    {1000, 500},   {1999, 500},
      {2000, 100},  {2999, 100},   {3000, 103},   {3499, 103},   {3500, 104},   {3999, 104},   {4000, 105},
      {5000, 105},  {5001, 500},   {5599, 500},   {5600, 107},   {5699, 107},   {5700, 500},   {6999, 500},
      {7000, 200},  {10999, 200},  {11000, 0},    {11029, 0},    {11030, 1},    {11149, 1},    {11150, 200},
      {11500, 0},   {11599, 0},    {21000, 200},  {21001, 2},    {22999, 2},    {23000, 200},  {65535, 200}};
  for (auto [value, code] : cases) EXPECT_EQ(ModelCodeFromRegisterValue(value), code) << value;
}

TEST(PortTexts, RegisterAndProtocol) {
  for (const char* m : {"QX71", "RM44", "RW18", "QA2", "QB4H", "QB4L"}) EXPECT_EQ(ModelRegisterTextFor(m), "627") << m;
  for (const char* m : {"VT31", "VT31-E", "VN26"}) EXPECT_EQ(ModelRegisterTextFor(m), "296") << m;
  for (const char* m : {"DVP", "JT5", "PK21", "PK23", "PK25", "PK40"}) EXPECT_EQ(ModelRegisterTextFor(m), "E00") << m;
  // Names are matched whole and with their case; an unknown one yields an empty text, not a
  // default register.
  for (const char* m : {"", "qx71", "VT31-G", "PK22"}) EXPECT_EQ(ModelRegisterTextFor(m), "") << m;
  EXPECT_EQ(ProtocolTextFor("ASCII"), "false");
  EXPECT_EQ(ProtocolTextFor("RTU"), "true");
  EXPECT_EQ(ProtocolTextFor("TCP"), "tcp");
  // Unlike an unknown model, an unknown protocol gets a default: the values of RTU.
  EXPECT_EQ(ProtocolTextFor(""), "true");
  EXPECT_EQ(ProtocolModeFor("ASCII"), 0);
  EXPECT_EQ(ProtocolModeFor("RTU"), 1);
  EXPECT_EQ(ProtocolModeFor("TCP"), 2);
  EXPECT_EQ(ProtocolModeFor("x"), 1);
}

TEST(FrameText, TakenAfterRecvMarker) {
  std::vector<uint8_t> out;
  // The space after the marker and the line end after the frame are not taken as digits and do not
  // cause a refusal.
  ASSERT_TRUE(FrameBytesOf(QStringLiteral("Send> 01 Recv> 0103020064B9AF\r\n"), out));
  EXPECT_EQ(out, (std::vector<uint8_t>{0x01, 0x03, 0x02, 0x00, 0x64, 0xB9, 0xAF}));
  // Without the marker the text starts at the sixth character.
  ASSERT_TRUE(FrameBytesOf(QStringLiteral("xxxxx0103"), out));
  EXPECT_EQ(out, (std::vector<uint8_t>{0x01, 0x03}));
  // An odd last digit is dropped; lower case digits are digits.
  ASSERT_TRUE(FrameBytesOf(QStringLiteral("Recv> 0a0"), out));
  EXPECT_EQ(out, (std::vector<uint8_t>{0x0A}));
  EXPECT_FALSE(FrameBytesOf(QStringLiteral("Recv> 01G3"), out));
  EXPECT_FALSE(FrameBytesOf(QStringLiteral("Recv> 01中3"), out));
  // These digits are all valid, but they would make 2000 bytes, which is refused for its length.
  EXPECT_FALSE(FrameBytesOf(QStringLiteral("Recv> ") + QString(4000, u'A'), out));
  ASSERT_TRUE(FrameBytesOf(QStringLiteral("Recv>"), out));
  EXPECT_TRUE(out.empty());
}

struct ProbeCase {
  const char* name;
  uint8_t mode;
  QString msg;
  ProbeStatus status;
  uint16_t value;
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class Probe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(Probe, DecodesOrRefuses) {
  const ProbeCase& c = GetParam();
  const ModelProbe p = DecodeModelReply(c.msg, c.mode);
  EXPECT_EQ(p.status, c.status);
  if (c.status == ProbeStatus::Ok) {
    EXPECT_EQ(p.value, c.value);
  }
}

std::vector<uint8_t> BadCrc() {
  auto f = Rtu({1, 3, 2, 0x09, 0xC4});
  // Inverting all bits of the last byte makes the CRC wrong whatever its value was.
  f.back() ^= 0xFF;
  return f;
}

std::vector<uint8_t> BadLrc() {
  auto f = Ascii({1, 3, 2, 0x09, 0xC4});
  // The frame ends in two LRC digits, a carriage return and a line feed, so size minus 3 is the
  // last LRC digit. Choosing between 0 and 1 makes sure that the digit really changes.
  f[f.size() - 3] = f[f.size() - 3] == '0' ? '1' : '0';
  return f;
}

std::vector<uint8_t> LowerCase() {
  auto f = Ascii({1, 3, 2, 0x09, 0xC4});
  // The data byte C4 guarantees a letter to change. The numbers stay the same, so only the lower
  // case can cause the refusal.
  for (auto& c : f)
    if (c >= 'A' && c <= 'F') c = static_cast<uint8_t>(c - 'A' + 'a');
  return f;
}

// The two failures are kept apart: an exception reply with a correct check sum gives CommFailed, a
// damaged frame gives CheckFailed, and so does a frame read in the other mode. A value needs
// function 3 and two data bytes, high byte first: 09 C4 is 2500 and 2A F8 is 11000.
INSTANTIATE_TEST_SUITE_P(
    Frames, Probe,
    ::testing::Values(
        ProbeCase{"rtu_value", 1, Answer(Rtu({1, 3, 2, 0x09, 0xC4})), ProbeStatus::Ok, 2500},
        ProbeCase{"rtu_exception", 1, Answer(Rtu({1, 0x83, 2})), ProbeStatus::CommFailed, 0},
        ProbeCase{"rtu_two_registers", 1, Answer(Rtu({1, 3, 4, 0, 1, 0, 2})), ProbeStatus::CommFailed, 0},
        ProbeCase{"rtu_write_echo", 1, Answer(Rtu({1, 6, 6, 0x27, 0, 1})), ProbeStatus::CommFailed, 0},
        ProbeCase{"rtu_bad_crc", 1, Answer(BadCrc()), ProbeStatus::CheckFailed, 0},
        ProbeCase{"rtu_short", 1, Answer({1, 3}), ProbeStatus::CheckFailed, 0},
        ProbeCase{"rtu_empty", 1, QStringLiteral("Recv> "), ProbeStatus::CheckFailed, 0},
        ProbeCase{"ascii_value", 0, Answer(Ascii({1, 3, 2, 0x2A, 0xF8})), ProbeStatus::Ok, 11000},
        // The function code is checked for ASCII as for RTU: an exception
        // reply or another function gives no value.
        ProbeCase{"ascii_exception", 0, Answer(Ascii({1, 0x83, 2})), ProbeStatus::CommFailed, 0},
        ProbeCase{"ascii_other_function", 0, Answer(Ascii({1, 4, 2, 0x09, 0xC4})), ProbeStatus::CommFailed, 0},
        ProbeCase{"ascii_bad_lrc", 0, Answer(BadLrc()), ProbeStatus::CheckFailed, 0},
        ProbeCase{"ascii_lower_case", 0, Answer(LowerCase()), ProbeStatus::CheckFailed, 0},
        ProbeCase{"ascii_rtu_frame", 0, Answer(Rtu({1, 3, 2, 0x09, 0xC4})), ProbeStatus::CheckFailed, 0},
        ProbeCase{"rtu_ascii_frame", 1, Answer(Ascii({1, 3, 2, 0x09, 0xC4})), ProbeStatus::CheckFailed, 0},
        ProbeCase{"not_hex", 1, QStringLiteral("Recv> zz"), ProbeStatus::CheckFailed, 0}));

}  // namespace
