// The drive's frame inside a cloud answer, serial frame checks, and the
// classification of decoded replies.
#include "comm/FrameCodec.h"
#include "comm/core/ModbusFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using comm::CheckedFrame;
using comm::FrameStatus;
using comm::ReplyShape;

std::vector<uint8_t> B(std::initializer_list<int> v) { return std::vector<uint8_t>(v.begin(), v.end()); }

std::vector<uint8_t> Chars(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

struct RecvCase {
  const char* name;
  const char* msg;
  uint8_t protocol;
  FrameStatus status;
  std::vector<uint8_t> bytes;  // expected on success
  std::size_t payloadLen;
};

class RecvDecode : public ::testing::TestWithParam<RecvCase> {};

TEST_P(RecvDecode, Case) {
  const RecvCase& c = GetParam();
  const CheckedFrame f = comm::DecodeRecvFrame(QString::fromUtf8(c.msg), c.protocol);
  EXPECT_EQ(f.status, c.status);
  if (c.status == FrameStatus::Ok) {
    EXPECT_EQ(f.bytes, c.bytes);
    EXPECT_EQ(f.payloadLen, c.payloadLen);
  }
}

// ":010302006496" CR LF, as the server sends its characters.
constexpr const char* kAsciiReply = "Send> x Recv> 3A3031303330323030363439360D0A";

INSTANTIATE_TEST_SUITE_P(
    Cases, RecvDecode,
    ::testing::Values(
        RecvCase{"RtuRead", "Send> 010306270001 Recv> 0103020064B9AF", 1, FrameStatus::Ok, B({1, 3, 2, 0, 0x64, 0xB9, 0xAF}), 5},
        RecvCase{"TcpIsRtu", "Recv> 0103020064B9AF", 2, FrameStatus::Ok, B({1, 3, 2, 0, 0x64, 0xB9, 0xAF}), 5},
        RecvCase{"LowerCaseDigits", "Recv> 0103020064b9af", 1, FrameStatus::Ok, B({1, 3, 2, 0, 0x64, 0xB9, 0xAF}), 5},
        RecvCase{"TrailingLineEnd", "Recv> 0103020064B9AF\r\n", 1, FrameStatus::Ok, B({1, 3, 2, 0, 0x64, 0xB9, 0xAF}), 5},
        RecvCase{"FirstMarkerCounts", "Recv> 0103020064B9AF Recv> 00", 1, FrameStatus::BadText, {}, 0},
        RecvCase{"WrongLastDigit", "Recv> 0103020064B9AE", 1, FrameStatus::BadCheck, {}, 0},
        RecvCase{"NoMarker", "Send> 0103020064B9AF", 1, FrameStatus::NoMarker, {}, 0},
        RecvCase{"OddDigits", "Recv> 0103020064B9A", 1, FrameStatus::BadText, {}, 0},
        RecvCase{"NotHex", "Recv> 01030200G4B9AF", 1, FrameStatus::BadText, {}, 0},
        RecvCase{"Wide", "Recv> 0103020064B9A中", 1, FrameStatus::BadText, {}, 0},
        RecvCase{"NothingAfterMarker", "Recv>", 1, FrameStatus::TooShort, {}, 0},
        RecvCase{"MarkerAndBlank", "Recv> ", 1, FrameStatus::TooShort, {}, 0},
        RecvCase{"OneByte", "Recv> 01", 1, FrameStatus::TooShort, {}, 0},
        RecvCase{"Ascii", kAsciiReply, 0, FrameStatus::Ok, B({1, 3, 2, 0, 0x64}), 5},
        RecvCase{"AsciiAsRtu", kAsciiReply, 1, FrameStatus::BadCheck, {}, 0},
        RecvCase{"RtuAsAscii", "Recv> 0103020064B9AF", 0, FrameStatus::BadFrame, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecvDecode, OverlongFramesAreRefusedBeforeDecoding) {
  const QString rtu = QStringLiteral("Recv> ") + QString(2 * 257, u'0');
  EXPECT_EQ(comm::DecodeRecvFrame(rtu, 1).status, FrameStatus::TooLong);
  const QString ascii = QStringLiteral("Recv> ") + QString(2 * 514, u'3');
  EXPECT_EQ(comm::DecodeRecvFrame(ascii, 0).status, FrameStatus::TooLong);
  // A whole answer far beyond any frame fails the same way.
  EXPECT_EQ(comm::DecodeRecvFrame(QStringLiteral("Recv> ") + QString(1 << 20, u'A'), 1).status, FrameStatus::TooLong);
}

TEST(CheckFrame, AsciiNeedsUpperCaseDigitsColonAndLineEnd) {
  struct C {
    std::string text;
    FrameStatus status;
  } cases[] = {
      {":010302000AF0\r\n", FrameStatus::Ok},
      {":010302000Af0\r\n", FrameStatus::BadFrame},  // lower-case LRC digit
      {":010302000aF0\r\n", FrameStatus::BadFrame},  // lower-case data digit
      {":010302000AF1\r\n", FrameStatus::BadCheck},
      {"010302000AF0\r\n\r", FrameStatus::BadFrame},
      {":010302000AF0\n\r", FrameStatus::BadFrame},
      {":010302000AF\r\n", FrameStatus::BadFrame},  // odd digit count
      {":01F\r\n", FrameStatus::TooShort},
      {"XX:010302000AF0\r\n", FrameStatus::BadFrame},  // noise before the colon
  };
  for (const auto& c : cases) {
    const CheckedFrame f = comm::CheckFrame(Chars(c.text), 0);
    EXPECT_EQ(f.status, c.status) << c.text;
    if (c.status == FrameStatus::Ok) {
      EXPECT_EQ(f.bytes, B({1, 3, 2, 0, 0x0A}));
      EXPECT_EQ(f.lrcHigh, 0xF);
      EXPECT_EQ(f.lrcLow, 0x0);
    } else {
      EXPECT_EQ(f.bytes, Chars(c.text)) << "a failed frame is kept as it came";
    }
  }
}

TEST(CheckFrame, RtuNeedsACrcOverTheWholeFrame) {
  EXPECT_TRUE(comm::CheckFrame(B({1, 3, 0, 0, 0, 1, 0x84, 0x0A}), 1).ok());
  EXPECT_EQ(comm::CheckFrame(B({1, 3, 0, 0, 0, 1, 0x84, 0x0B}), 1).status, FrameStatus::BadCheck);
  EXPECT_EQ(comm::CheckFrame(B({1, 3, 0}), 1).status, FrameStatus::TooShort);
  EXPECT_EQ(comm::CheckFrame({}, 1).status, FrameStatus::TooShort);
  // A good frame followed by one more byte no longer checks.
  EXPECT_EQ(comm::CheckFrame(B({1, 3, 0, 0, 0, 1, 0x84, 0x0A, 0x55}), 1).status, FrameStatus::BadCheck);
}

struct InspectCase {
  const char* name;
  std::vector<uint8_t> payload;
  uint8_t function;
  uint16_t count;
  bool codeInByte3;
  ReplyShape shape;
  uint8_t exception;
};

class Inspect : public ::testing::TestWithParam<InspectCase> {};

TEST_P(Inspect, Case) {
  const auto& c = GetParam();
  const auto r = comm::InspectReply(c.payload, c.function, c.count, c.codeInByte3);
  EXPECT_EQ(r.shape, c.shape);
  if (c.shape == ReplyShape::Exception) {
    EXPECT_EQ(r.exceptionCode, c.exception);
  }
}

std::vector<uint8_t> ScopeBlockReply(std::size_t dataBytes) {
  std::vector<uint8_t> p{1, 0x47, 0, 1, 200};
  p.resize(5 + dataBytes, 0x11);
  return p;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Inspect,
    ::testing::Values(InspectCase{"ReadOne", B({1, 3, 2, 0, 0x64}), 3, 1, false, ReplyShape::Normal, 0},
                      InspectCase{"ReadThree", B({1, 3, 6, 0, 1, 0, 2, 0, 3}), 3, 3, false, ReplyShape::Normal, 0},
                      InspectCase{"FewerValues", B({1, 3, 2, 0, 1}), 3, 3, false, ReplyShape::Malformed, 0},
                      InspectCase{"CountDisagrees", B({1, 3, 4, 0, 1}), 3, 1, false, ReplyShape::Malformed, 0},
                      InspectCase{"CutRead", B({1, 3, 2, 0}), 3, 1, false, ReplyShape::Malformed, 0},
                      InspectCase{"Exception", B({1, 0x83, 2}), 3, 1, false, ReplyShape::Exception, 2},
                      InspectCase{"Model200Exception", B({1, 0x83, 9, 4}), 3, 1, true, ReplyShape::Exception, 4},
                      InspectCase{"Model200ShortException", B({1, 0x83, 4}), 3, 1, true, ReplyShape::Malformed, 0},
                      InspectCase{"LongExceptionByte2", B({1, 0x83, 5, 5}), 3, 1, false, ReplyShape::Exception, 5},
                      InspectCase{"ExceptionOfOtherFunction", B({1, 0x86, 2}), 3, 1, false, ReplyShape::Malformed, 0},
                      InspectCase{"WriteEcho", B({1, 6, 0x20, 0, 0, 1}), 6, 0, false, ReplyShape::Normal, 0},
                      InspectCase{"WriteCut", B({1, 6, 0x20, 0, 0}), 6, 0, false, ReplyShape::Malformed, 0},
                      InspectCase{"WriteException", B({1, 0x86, 4}), 6, 0, false, ReplyShape::Exception, 4},
                      InspectCase{"WrongFunction", B({1, 6, 0x20, 0, 0, 1}), 3, 1, false, ReplyShape::Malformed, 0},
                      InspectCase{"ScopeBlock", ScopeBlockReply(200), 0x47, 0, false, ReplyShape::Normal, 0},
                      InspectCase{"ScopeBlockCut", ScopeBlockReply(199), 0x47, 0, false, ReplyShape::Malformed, 0},
                      InspectCase{"Empty", {}, 3, 1, false, ReplyShape::Malformed, 0},
                      InspectCase{"StationOnly", B({1}), 3, 1, false, ReplyShape::Malformed, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExpectedRtuReplyLength, FromFunctionAndByteCount) {
  EXPECT_EQ(comm::ExpectedRtuReplyLength(B({1}), false), 0u);
  EXPECT_EQ(comm::ExpectedRtuReplyLength(B({1, 3}), false), 0u);
  EXPECT_EQ(comm::ExpectedRtuReplyLength(B({1, 3, 4}), false), 9u);
  EXPECT_EQ(comm::ExpectedRtuReplyLength(B({1, 6}), false), 8u);
  EXPECT_EQ(comm::ExpectedRtuReplyLength(B({1, 0x83}), false), 5u);
  EXPECT_EQ(comm::ExpectedRtuReplyLength(B({1, 0x83}), true), 6u);
  EXPECT_EQ(comm::ExpectedRtuReplyLength(B({1, 0x47, 0, 1, 200}), false), 207u);
  EXPECT_EQ(comm::ExpectedRtuReplyLength(B({1, 0x42, 0, 0}), false), 0u);
}

}  // namespace
