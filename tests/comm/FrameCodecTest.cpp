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

// Takes ints so that a list can mix 3 and 0xB9 without casts; each is narrowed to a byte, so a
// value above 255 would wrap. The call's parentheses also keep the commas of a braced list inside
// one macro argument.
std::vector<uint8_t> B(std::initializer_list<int> v) { return std::vector<uint8_t>(v.begin(), v.end()); }

std::vector<uint8_t> Chars(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// One cloud answer and what decoding it must give. The bytes and the payload length are compared
// only in rows that expect Ok, so failing rows leave them empty and 0.
struct RecvCase {
  const char* name;
  const char* msg;
  // 0 decodes the bytes as an ASCII frame, 1 as RTU; 2 takes the RTU path as well, as the TcpIsRtu
  // row shows.
  uint8_t protocol;
  FrameStatus status;
  std::vector<uint8_t> bytes;  // expected on success
  // Leaves out the check: the RTU rows hold 7 bytes with a payload of 5, the last two being the
  // CRC, while a decoded ASCII frame has lost its LRC already and counts 5 of 5.
  std::size_t payloadLen;
};

// The instantiation below puts "Cases/" before this name, so the plain TEST that also uses
// RecvDecode runs in a suite of its own.
class RecvDecode : public ::testing::TestWithParam<RecvCase> {};

TEST_P(RecvDecode, Case) {
  const RecvCase& c = GetParam();
  // Reading the text as UTF-8 matters for the row Wide: its last character becomes one non-hex
  // character, which makes 14 after the marker. The count is even, so only the check of each digit
  // can refuse it.
  const CheckedFrame f = comm::DecodeRecvFrame(QString::fromUtf8(c.msg), c.protocol);
  EXPECT_EQ(f.status, c.status);
  if (c.status == FrameStatus::Ok) {
    EXPECT_EQ(f.bytes, c.bytes);
    EXPECT_EQ(f.payloadLen, c.payloadLen);
  }
}

// ":010302006496" CR LF, as the server sends its characters.
constexpr const char* kAsciiReply = "Send> x Recv> 3A3031303330323030363439360D0A";

// The rows differ in the step that stops them. FirstMarkerCounts fails as text, because everything
// after the first marker is read as digits, the second marker included. AsciiAsRtu is good hex and
// gives 15 bytes, but they carry no valid CRC. RtuAsAscii starts with 0x01 instead of a colon, so
// it fails on its form before any checksum counts. Hex digits of the answer may be in either case,
// which the characters inside an ASCII frame may not.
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
  // 514 digits stand for 257 bytes, one more than the 256 a Modbus RTU frame may have. The zeros
  // are valid hex, so the length alone is at fault.
  const QString rtu = QStringLiteral("Recv> ") + QString(2 * 257, u'0');
  EXPECT_EQ(comm::DecodeRecvFrame(rtu, 1).status, FrameStatus::TooLong);
  // 1028 digits stand for 514 bytes, one more than the 513 characters of the longest Modbus ASCII
  // frame. The bytes hold no colon either, so TooLong also shows that the length is judged before
  // the form.
  const QString ascii = QStringLiteral("Recv> ") + QString(2 * 514, u'3');
  EXPECT_EQ(comm::DecodeRecvFrame(ascii, 0).status, FrameStatus::TooLong);
  // A whole answer far beyond any frame fails the same way.
  EXPECT_EQ(comm::DecodeRecvFrame(QStringLiteral("Recv> ") + QString(1 << 20, u'A'), 1).status, FrameStatus::TooLong);
}

// The good frame's LRC is the two's complement of the byte sum: 1 + 3 + 2 + 0 + 0x0A = 0x10, which
// gives 0xF0. The row without a colon has 15 characters like the good one, so its length cannot
// give it away. ":01F" also has an odd digit count, yet TooShort is reported, so the length test
// comes first.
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
    // Success replaces the characters by the decoded payload, without colon, LRC and line end. The
    // two LRC digits are handed over apart, as values and not as characters: F0 gives 0xF and 0x0.
    if (c.status == FrameStatus::Ok) {
      EXPECT_EQ(f.bytes, B({1, 3, 2, 0, 0x0A}));
      EXPECT_EQ(f.lrcHigh, 0xF);
      EXPECT_EQ(f.lrcLow, 0x0);
    } else {
      EXPECT_EQ(f.bytes, Chars(c.text)) << "a failed frame is kept as it came";
    }
  }
}

// RTU has no start or end mark, so the CRC over all the bytes given is what tells a whole frame
// from a damaged or overlong one. It travels low byte first, here 0x84 and then 0x0A. Input too
// small for a frame, down to none at all, must give TooShort and not a failed check.
TEST(CheckFrame, RtuNeedsACrcOverTheWholeFrame) {
  EXPECT_TRUE(comm::CheckFrame(B({1, 3, 0, 0, 0, 1, 0x84, 0x0A}), 1).ok());
  EXPECT_EQ(comm::CheckFrame(B({1, 3, 0, 0, 0, 1, 0x84, 0x0B}), 1).status, FrameStatus::BadCheck);
  EXPECT_EQ(comm::CheckFrame(B({1, 3, 0}), 1).status, FrameStatus::TooShort);
  EXPECT_EQ(comm::CheckFrame({}, 1).status, FrameStatus::TooShort);
  // A good frame followed by one more byte no longer checks.
  EXPECT_EQ(comm::CheckFrame(B({1, 3, 0, 0, 0, 1, 0x84, 0x0A, 0x55}), 1).status, FrameStatus::BadCheck);
}

// A payload without its check bytes, the request's function and count it is judged by, and the
// shape it must be given.
struct InspectCase {
  const char* name;
  std::vector<uint8_t> payload;
  uint8_t function;
  // Registers asked for, which fixes a read's byte count at twice this number. Writes and the
  // vendor block pass 0.
  uint16_t count;
  // Set for model 200, whose exception replies carry the code in byte 3 instead of byte 2.
  bool codeInByte3;
  ReplyShape shape;
  // Compared only when the shape is Exception; the other rows leave it 0.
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

// Builds the vendor block's reply: station, function 0x47, a zero, the block number, the count
// byte, then the data. The count byte stays 200 whatever dataBytes says, so 199 gives a reply that
// is one byte short of its own count.
std::vector<uint8_t> ScopeBlockReply(std::size_t dataBytes, uint8_t block = 1) {
  std::vector<uint8_t> p{1, 0x47, 0, block, 200};
  p.resize(5 + dataBytes, 0x11);
  return p;
}

// An exception must carry the request's own function with the top bit set: 0x83 answers a read,
// 0x86 a write, and 0x86 to a read is Malformed. With codeInByte3, {1, 0x83, 9, 4} gives code 4
// and three bytes are too few, since byte 3 is missing. Without it a four-byte exception is still
// accepted. CountDisagrees announces 4 data bytes but brings 2.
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

// The lengths include the CRC: a read counting 4 bytes is 3 + 4 + 2 = 9, a write echo 8, an
// exception 5 or, with the code in byte 3, 6, and the vendor block 5 + 200 + 2 = 207. A result of
// 0 means that the bytes at hand settle no length, so a caller must not take it for an empty
// frame.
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


// A reply is checked against its own request before anything is taken from
// it: the station, the function code or its exception form, the byte count
// (twice the registers asked, and that many bytes), a write's echo, and the
// vendor block's 200 data bytes.
TEST(CheckAnswer, AgainstItsOwnRequest) {
  using comm::AnswerFault;
  const RequestPayload read3 = MakeRequestPayload(1, 3, 0x2AF8, 3);
  const RequestPayload write = MakeRequestPayload(1, 6, 0x005D, 0);
  const RequestPayload block = MakeRequestPayload(1, 0x47, 0x2510, 7);
  // The reply is checked as a payload, without CRC. Both exception lengths pass here without a
  // model flag, and a wrong station is reported even when the reply is an exception.
  struct C {
    const char* name;
    RequestPayload request;
    std::vector<uint8_t> reply;
    AnswerFault fault;
  } cases[] = {
      {"read", read3, B({1, 3, 6, 0, 1, 0, 2, 0, 3}), AnswerFault::None},
      {"read from another station", read3, B({2, 3, 6, 0, 1, 0, 2, 0, 3}), AnswerFault::Station},
      {"read answered as a write", read3, B({1, 6, 0x2A, 0xF8, 0, 3}), AnswerFault::Function},
      {"read with the byte count of two registers", read3, B({1, 3, 4, 0, 1, 0, 2}), AnswerFault::Length},
      {"read with a byte count its data lacks", read3, B({1, 3, 6, 0, 1, 0, 2}), AnswerFault::Length},
      {"read exception", read3, B({1, 0x83, 2}), AnswerFault::None},
      {"read exception of model 200", read3, B({1, 0x83, 2, 2}), AnswerFault::None},
      {"exception of a write to a read", read3, B({1, 0x86, 2}), AnswerFault::Function},
      {"exception from another station", read3, B({9, 0x83, 2}), AnswerFault::Station},
      {"write echo", write, B({1, 6, 0, 0x5D, 0, 0}), AnswerFault::None},
      {"echo of another register", write, B({1, 6, 0, 0x5E, 0, 0}), AnswerFault::Echo},
      {"echo of another value", write, B({1, 6, 0, 0x5D, 0, 3}), AnswerFault::Echo},
      {"write echo cut", write, B({1, 6, 0, 0x5D, 0}), AnswerFault::Length},
      {"write exception", write, B({1, 0x86, 4}), AnswerFault::None},
      {"vendor block", block, ScopeBlockReply(200, 7), AnswerFault::None},
      // Bytes 2-4 before the data are the drive's own: a drive that does
      // not echo the block number answers all the same.
      {"vendor block naming another block", block, ScopeBlockReply(200, 6), AnswerFault::None},
      {"vendor block without the number", block, [] {
         // Puts 0x2510, the address the request named, where the zero and the block number stood.
         auto p = ScopeBlockReply(200, 7);
         p[2] = 0x25;
         p[3] = 0x10;
         return p;
       }(), AnswerFault::None},
      {"vendor block of another station", block, [] {
         auto p = ScopeBlockReply(200, 7);
         p[0] = 2;
         return p;
       }(), AnswerFault::Station},
      {"vendor block short", block, [] {
         // The count byte is lowered with the data, so the reply agrees with itself; what refuses
         // it is the fixed size of 200.
         auto p = ScopeBlockReply(198, 7);
         p[4] = 198;
         return p;
       }(), AnswerFault::Length},
      {"station only", read3, B({1}), AnswerFault::Length},
  };
  // Comparing the names makes a failure print the fault as a word instead of a bare enum value.
  for (const C& c : cases)
    EXPECT_EQ(comm::AnswerFaultName(comm::CheckAnswer(c.reply, c.request)), std::string(comm::AnswerFaultName(c.fault)))
        << c.name;
}

// The check tells the normal reply from the exception, and the exception's
// code, so that no caller reads the reply on its own.
TEST(CheckAnswer, TellsTheNormalReplyFromTheException) {
  using comm::AnswerFault;
  using comm::ReplyShape;
  // Shape and code are checked next to the fault: each faulty reply must come out Malformed with
  // code 0. "read of two counting one" does bring the four bytes asked for, and fails because its
  // count byte says 2.
  struct C {
    const char* name;
    RequestPayload request;
    std::vector<uint8_t> reply;
    AnswerFault fault;
    ReplyShape shape;
    uint8_t code;
  } cases[] = {
      {"read of two", MakeRequestPayload(1, 3, 0x1000, 2), B({1, 3, 4, 0x12, 0x34, 0xAB, 0xCD}), AnswerFault::None,
       ReplyShape::Normal, 0},
      {"read of two, a byte short", MakeRequestPayload(1, 3, 0x1000, 2), B({1, 3, 4, 0x12, 0x34, 0xAB}),
       AnswerFault::Length, ReplyShape::Malformed, 0},
      {"read of two counting one", MakeRequestPayload(1, 3, 0x1000, 2), B({1, 3, 2, 0x12, 0x34, 0xAB, 0xCD}),
       AnswerFault::Length, ReplyShape::Malformed, 0},
      {"read refused", MakeRequestPayload(1, 3, 0x1000, 1), B({1, 0x83, 2}), AnswerFault::None, ReplyShape::Exception, 2},
      {"write refused", MakeRequestPayload(1, 6, 0x2000, 1), B({1, 0x86, 3}), AnswerFault::None, ReplyShape::Exception, 3},
      {"write echo", MakeRequestPayload(1, 6, 0x2000, 1), B({1, 6, 0x20, 0, 0, 1}), AnswerFault::None,
       ReplyShape::Normal, 0},
      {"write echo to a read", MakeRequestPayload(1, 3, 0x2000, 1), B({1, 6, 0x20, 0, 0, 1}), AnswerFault::Function,
       ReplyShape::Malformed, 0},
      {"station and function only", MakeRequestPayload(1, 3, 0x2000, 1), B({1, 3}), AnswerFault::Length,
       ReplyShape::Malformed, 0},
  };
  for (const C& c : cases) {
    comm::ReplyInfo info;
    // Starting from Normal exposes a check that returns a fault but leaves the caller's info
    // untouched.
    info.shape = ReplyShape::Normal;  // overwritten
    EXPECT_EQ(comm::AnswerFaultName(comm::CheckAnswer(c.reply, c.request, &info)), std::string(comm::AnswerFaultName(c.fault)))
        << c.name;
    EXPECT_EQ(info.shape, c.shape) << c.name;
    EXPECT_EQ(info.exceptionCode, c.code) << c.name;
  }
}

// Where the first whole reply ends: bytes after it (a second answer in the
// same read) are not part of it.
TEST(ReplyFrameEnd, FirstWholeFrame) {
  const auto rtu = BuildRtuFrame(MakeRequestPayload(1, 6, 0x005D, 0));  // a write echo is the request
  // Two equal 8-byte frames back to back: the end must be 8, not 16. Seven bytes of the first one
  // give 0, which means no whole reply yet.
  std::vector<uint8_t> twice(rtu.begin(), rtu.end());
  twice.insert(twice.end(), rtu.begin(), rtu.end());
  EXPECT_EQ(comm::ReplyFrameEnd(twice, 1), 8u);
  EXPECT_EQ(comm::ReplyFrameEnd(std::span<const uint8_t>(twice).first(7), 1), 0u);
  // The temporary vector lives until the end of the full expression, so its pointer is valid
  // during the call but must not be kept. Two CRC bytes make 5 here and 6 for the long form below,
  // and ReplyFrameEnd has to tell the two apart without a model flag.
  auto exception = AppendRtuCrc(B({1, 0x83, 2}).data(), 3);
  EXPECT_EQ(comm::ReplyFrameEnd(exception, 1), 5u);
  auto longException = AppendRtuCrc(B({1, 0x83, 2, 2}).data(), 4);
  EXPECT_EQ(comm::ReplyFrameEnd(longException, 1), 6u);
  const auto ascii = Chars(":010302000AF0\r\n:0103");
  // Colon, 12 digits, CR and LF make 15; the start of the next frame is left out. Without the LF
  // the frame is not complete and the result is 0.
  EXPECT_EQ(comm::ReplyFrameEnd(ascii, 0), 15u);
  EXPECT_EQ(comm::ReplyFrameEnd(Chars(":010302000AF0\r"), 0), 0u);
}

}  // namespace
