// Request frames, reply frames and exception replies, byte by byte.
#include "DriveTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace dstest;
using drivesim::Framing;

// Sends the text as one ASCII frame and returns the reply bytes as a string, so tests can compare
// readable frames. A frame the drive leaves unanswered comes back as "".
std::string AnswerText(drivesim::Drive& d, const std::string& frame) {
  auto r = d.Answer(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), Framing::Ascii);
  return {r.begin(), r.end()};
}

// The last two bytes of each RTU frame are its CRC, low byte first. The replies carry one register
// each: 09 C4 is 2500 and 2A F8 is 11000.
TEST(Protocol, RtuReadAndWriteRepliesAreByteExact) {
  auto d = Make(100);
  const auto read = Bytes({0x01, 0x03, 0x06, 0x27, 0x00, 0x01, 0x34, 0x89});
  EXPECT_EQ(Hex(d->Answer(read.data(), read.size(), Framing::Rtu)), "01 03 02 09 C4 BF 87");
  const auto write = Bytes({0x01, 0x06, 0x20, 0x00, 0x00, 0x01, 0x43, 0xCA});
  // A single-register write is confirmed by echoing the request, so the reply must equal it down
  // to the CRC.
  EXPECT_EQ(d->Answer(write.data(), write.size(), Framing::Rtu), write);
  // The echo alone doesn't prove that anything happened. The low byte of 0x1005 follows the
  // command written to 0x2000, here 1.
  EXPECT_EQ(d->Register(0x1005) & 0xFF, 1) << "the write was carried out";
  auto servo = Make(0);
  const auto read296 = Bytes({0x01, 0x03, 0x02, 0x96, 0x00, 0x01, 0x65, 0x9E});
  EXPECT_EQ(Hex(servo->Answer(read296.data(), read296.size(), Framing::Rtu)), "01 03 02 2A F8 A6 A6");
}

// The LRC is the two's complement of the byte sum. For the read, 01+03+06+27+00+01 = 0x32, which
// gives CE; for the reply, 01+03+02+09+C4 = 0xD3, which gives 2D.
TEST(Protocol, AsciiReplyIsByteExactAndAcceptsLowerCaseDigits) {
  auto d = Make(100);
  EXPECT_EQ(AnswerText(*d, ":010306270001CE\r\n"), ":01030209C42D\r\n");
  EXPECT_EQ(AnswerText(*d, ":010306270001ce\r\n"), ":01030209C42D\r\n");
  EXPECT_EQ(AnswerText(*d, ":01062000000ID8\r\n"), "") << "not hexadecimal";
  EXPECT_EQ(AnswerText(*d, ":010306270001CF\r\n"), "") << "wrong LRC";
  EXPECT_EQ(AnswerText(*d, ":010306270001CE"), "") << "no CR LF";
  EXPECT_EQ(AnswerText(*d, "010306270001CE\r\n"), "") << "no colon";
  EXPECT_EQ(AnswerText(*d, ":010620000001D8\r\n"), ":010620000001D8\r\n");
}

TEST(Protocol, BrokenRtuFramesAndOtherStationsGetNoAnswer) {
  auto d = Make(100, 7);
  auto frame = Rtu(Bytes({7, 3, 0x06, 0x27, 0, 1}));
  // The intact frame must be answered first; otherwise the silence after the flipped bit would
  // prove nothing.
  ASSERT_FALSE(d->Answer(frame.data(), frame.size(), Framing::Rtu).empty());
  // Turns register 0x0627 into 0x0626 and leaves the old CRC in place, so the request is still
  // well formed apart from its check.
  frame[3] ^= 0x01;
  EXPECT_TRUE(d->Answer(frame.data(), frame.size(), Framing::Rtu).empty()) << "bad CRC";
  // The CRC is right for these bytes, which leaves the station number as the only reason for
  // silence.
  const auto other = Rtu(Bytes({8, 6, 0x20, 0x00, 0, 1}));
  EXPECT_TRUE(d->Answer(other.data(), other.size(), Framing::Rtu).empty()) << "station 8";
  EXPECT_EQ(d->Register(0x1005) & 0xFF, 0) << "another station's write is not carried out";
  const auto tiny = Bytes({7, 3});
  EXPECT_TRUE(d->Answer(tiny.data(), tiny.size(), Framing::Rtu).empty());
  EXPECT_TRUE(d->Answer(nullptr, 0, Framing::Rtu).empty());
}

// Station 0 addresses every drive on the line, whatever its own number (3 here). No reply is sent,
// so each write has to be confirmed by reading registers back.
TEST(Protocol, BroadcastWritesAreCarriedOutSilently) {
  auto d = Make(100, 3);
  const auto run = Rtu(Bytes({0, 6, 0x20, 0x00, 0, 2}));
  EXPECT_TRUE(d->Answer(run.data(), run.size(), Framing::Rtu).empty());
  EXPECT_EQ(Read(*d, 0x1005) & 0xFF, 2);
  // Start 0x2005, two registers, four data bytes, then the value 1 twice.
  const auto block = Rtu(Bytes({0, 0x10, 0x20, 0x05, 0, 2, 4, 0, 1, 0, 1}));
  EXPECT_TRUE(d->Answer(block.data(), block.size(), Framing::Rtu).empty());
  EXPECT_EQ(ReadMany(*d, 0x2005, 2), (std::vector<uint16_t>{1, 1}));
  const auto read = Rtu(Bytes({0, 3, 0x06, 0x27, 0, 1}));
  EXPECT_TRUE(d->Answer(read.data(), read.size(), Framing::Rtu).empty()) << "a broadcast read is not answered";
  // Even a drive set to reply with exceptions must stay silent on a broadcast.
  d->SetFault({drivesim::FaultMode::Exception, 0, 4, -1});
  const auto stop = Rtu(Bytes({0, 6, 0x20, 0x00, 0, 3}));
  EXPECT_TRUE(d->Answer(stop.data(), stop.size(), Framing::Rtu).empty());
}

// An exception reply is the station, the function with its top bit set (0x2B becomes AB, 0x10
// becomes 90) and the code: 1 for the function, 2 for the address, 3 for the value. AnswerPayload
// works without the CRC on either side.
TEST(Protocol, ExceptionRepliesByRequest) {
  struct Case {
    const char* what;
    int model;
    std::vector<uint8_t> request;
    std::string reply;
  };
  // Several rows sit just past a limit. Low byte 0x64 is 100, four registers from 0x101E end at
  // 0x1021, and a read may ask for at most 125 registers. The block write announces two registers
  // but only three data bytes instead of four.
  const Case cases[] = {
      {"unknown function", 100, Bytes({1, 0x2B, 0, 0, 0, 1}), "01 AB 01"},
      {"servo has no function 0x47", 0, Bytes({1, 0x47, 0x25, 0x10, 0, 1}), "01 C7 01"},
      {"inverter without capture", 101, Bytes({1, 0x47, 0x25, 0x10, 0, 1}), "01 C7 01"},
      {"drives have no coils", 100, Bytes({1, 0x01, 0, 0, 0, 1}), "01 81 01"},
      {"unmapped register", 100, Bytes({1, 3, 0x70, 0x00, 0, 1}), "01 83 02"},
      {"parameter low byte above 99", 100, Bytes({1, 3, 0x01, 0x64, 0, 1}), "01 83 02"},
      {"block runs past the status block", 100, Bytes({1, 3, 0x10, 0x1E, 0, 4}), "01 83 02"},
      {"servo gap before capture memory", 0, Bytes({1, 3, 0x29, 0x04, 0, 1}), "01 83 02"},
      {"count 0", 100, Bytes({1, 3, 0x06, 0x27, 0, 0}), "01 83 03"},
      {"count 126", 100, Bytes({1, 3, 0x00, 0x00, 0, 126}), "01 83 03"},
      {"request too long", 100, Bytes({1, 3, 0x06, 0x27, 0, 1, 0}), "01 83 03"},
      {"write to a monitor", 100, Bytes({1, 6, 0x10, 0x00, 0, 1}), "01 86 02"},
      {"write to capture memory", 0, Bytes({1, 6, 0x2A, 0xF8, 0, 1}), "01 86 02"},
      {"unused control command 7", 100, Bytes({1, 6, 0x20, 0x00, 0, 7}), "01 86 03"},
      {"unknown servo command", 0, Bytes({1, 6, 0x00, 0x63, 0, 5}), "01 86 02"},
      {"block byte count", 100, Bytes({1, 0x10, 0x20, 0x05, 0, 2, 3, 0, 1, 0}), "01 90 03"},
      {"scope block constant", 100, Bytes({1, 0x47, 0x25, 0x11, 0, 1}), "01 C7 03"},
      {"scope block 41", 100, Bytes({1, 0x47, 0x25, 0x10, 0, 41}), "01 C7 02"},
      {"model 200 repeats the code in byte 3", 200, Bytes({1, 3, 0x70, 0x00, 0, 1}), "01 83 02 02"},
      {"coil value", 301, Bytes({1, 5, 0, 7, 0x12, 0x34}), "01 85 03"},
      {"no input registers", 300, Bytes({1, 4, 0, 0, 0, 1}), "01 84 02"},
      {"PLC bit beyond the map", 500, Bytes({1, 2, 0x0F, 0x00, 0, 1}), "01 82 02"},
  };
  for (const auto& c : cases) {
    // A new drive for each row keeps one request's effects out of the next; c.what names the row
    // that fails.
    auto d = Make(c.model);
    EXPECT_EQ(Hex(d->AnswerPayload(c.request)), c.reply) << c.what;
  }
}

TEST(Protocol, ExceptionFramesCarryTheirCheck) {
  auto d = Make(100);
  const auto req = Rtu(Bytes({1, 3, 0x70, 0x00, 0, 1}));
  EXPECT_EQ(Hex(d->Answer(req.data(), req.size(), Framing::Rtu)), "01 83 02 C0 F1");
  auto d200 = Make(200);
  // The repeated code is part of the frame, so the CRC covers four bytes here instead of three.
  EXPECT_EQ(Hex(d200->Answer(req.data(), req.size(), Framing::Rtu)), "01 83 02 02 70 91");
}

TEST(Protocol, OnDemandExceptionsCoverTheirRegisters) {
  auto d = Make(100);
  d->SetRegisterException(0x0627, 0x0627, 6);
  EXPECT_EQ(Hex(d->AnswerPayload(Bytes({1, 3, 0x06, 0x27, 0, 1}))), "01 83 06");
  // Ten registers from 0x0620 reach 0x0629 and so include 0x0627; one covered register is enough
  // to refuse the whole block.
  EXPECT_EQ(Hex(d->AnswerPayload(Bytes({1, 3, 0x06, 0x20, 0, 10}))), "01 83 06") << "a block over it";
  // A function byte of 3, not 0x83, marks a normal reply.
  EXPECT_EQ(d->AnswerPayload(Bytes({1, 3, 0x06, 0x28, 0, 2}))[1], 3) << "a block beside it";
  using Kind = drivesim::Drive::RequestKind;
  d->SetRegisterException(0x010D, 0x010D, 3, Kind::Write);
  // Write returns the exception code, or 0 when the drive accepts the value.
  EXPECT_EQ(Write(*d, 0x010D, 4000), 3);
  EXPECT_EQ(Read(*d, 0x010D), 5000) << "refused write changes nothing; reads pass";
  d->SetRegisterException(0x010E, 0x010E, 4, Kind::Read);
  EXPECT_EQ(Hex(d->AnswerPayload(Bytes({1, 3, 0x01, 0x0E, 0, 1}))), "01 83 04");
  EXPECT_EQ(Write(*d, 0x010E, 1), 0) << "a read rule lets writes pass";
  // Code 0 lifts the rule for that register, and it reads 2500 again.
  d->SetRegisterException(0x0627, 0x0627, 0);
  EXPECT_EQ(Read(*d, 0x0627), 2500);
  d->ClearRegisterExceptions();
  EXPECT_EQ(Write(*d, 0x010D, 4000), 0);
}

// Only the last of the three registers refuses writes. A drive that stored values as it checked
// them would leave 1 and 2 in the first two.
TEST(Protocol, BlockWriteChecksEveryValueBeforeWritingAny) {
  auto d = Make(100);
  EXPECT_EQ(WriteBlock(*d, 0x010B, {4000, 100, 4500}), 0);
  EXPECT_EQ(ReadMany(*d, 0x010B, 3), (std::vector<uint16_t>{4000, 100, 4500}));
  d->SetRegisterException(0x010D, 0x010D, 3, drivesim::Drive::RequestKind::Write);
  EXPECT_EQ(WriteBlock(*d, 0x010B, {1, 2, 3}), 3);
  EXPECT_EQ(ReadMany(*d, 0x010B, 3), (std::vector<uint16_t>{4000, 100, 4500}));
}

TEST(Protocol, WritesRefusedWhileRunningUseTheFamilysCode) {
  // Inverter: exception 6 ("stop first"); model 200: 5, repeated in byte 3;
  // servo: 3 ("disable before download").
  auto inv = Make(100);
  ASSERT_EQ(Write(*inv, 0x2000, 1), 0);
  EXPECT_EQ(Hex(inv->AnswerPayload(Bytes({1, 6, 0x08, 0x01, 0, 40}))), "01 86 06");
  EXPECT_EQ(Write(*inv, 0x010D, 3000), 0) << "an ordinary parameter may change while running";
  ASSERT_EQ(Write(*inv, 0x2000, 3), 0);
  // The same write that was refused above passes after the stop command, so the refusal depended
  // on the running state, not on the value.
  EXPECT_EQ(Write(*inv, 0x0801, 40), 0);

  auto z = Make(200);
  ASSERT_EQ(Write(*z, 0x2000, 2), 0);
  EXPECT_EQ(Hex(z->AnswerPayload(Bytes({1, 6, 0x08, 0x01, 0, 40}))), "01 86 05 05");

  auto servo = Make(1);
  ASSERT_EQ(Write(*servo, 0x0064, 1), 0);
  EXPECT_EQ(Write(*servo, 0x0259, 5), 3) << "motor parameters while enabled";
  ASSERT_EQ(Write(*servo, 0x0064, 0), 0);
  EXPECT_EQ(Write(*servo, 0x0259, 5), 0);
}

TEST(Protocol, Model200TakesItsSpeedLoopWhileRunning) {
  drivesim::UseBuiltInDefaults();
  auto z = Make(200);
  ASSERT_EQ(Write(*z, 0x2000, 1), 0);
  // F809-F814 change while running (F810 among them); the stop-to-change
  // parameters around them do not.
  struct Case {
    uint16_t address;
    uint8_t code;
  } cases[] = {{0x0808, 5}, {0x0809, 0}, {0x080A, 0}, {0x080B, 0}, {0x080C, 0}, {0x080D, 0}, {0x080E, 0}, {0x080F, 5}};
  for (const Case& c : cases) EXPECT_EQ(Write(*z, c.address, 30), c.code) << std::hex << c.address;
  EXPECT_EQ(Read(*z, 0x080D), 30);
  auto inv = Make(100);
  ASSERT_EQ(Write(*inv, 0x2000, 1), 0);
  EXPECT_EQ(Write(*inv, 0x080D, 30), 6) << "other inverters keep F813 stop-to-change";
}

TEST(Protocol, FaultedDrivesRefuseWhatTheyCannotDo) {
  auto servo = Make(0);
  servo->SetAlarm(12);
  EXPECT_EQ(Write(*servo, 0x0063, 9), 4) << "servo on with the drive in fault";
  EXPECT_EQ(Write(*servo, 0x0063, 1), 0) << "reset";
  // The same command that drew code 4 is accepted once the reset has cleared the alarm.
  EXPECT_EQ(Write(*servo, 0x0063, 9), 0);

  auto z = Make(200);
  z->SetAlarm(5);
  // The value 0x1388 is 5000, the same one accepted after the fault reset, so only the alarm can
  // cause the refusal.
  EXPECT_EQ(Hex(z->AnswerPayload(Bytes({1, 6, 0x01, 0x0D, 0x13, 0x88}))), "01 86 04 04") << "equipment failure";
  EXPECT_EQ(Write(*z, 0x2000, 9), 0) << "fault reset is taken";
  EXPECT_EQ(Write(*z, 0x010D, 5000), 0);
}

// The frame for station 2 gets counted although this drive is station 1, while the one with a
// damaged CRC does not: three frames, count 2.
TEST(Protocol, RequestCountCountsIntactFramesOfAnyStation) {
  auto d = Make(100);
  const auto mine = Rtu(Bytes({1, 3, 0x06, 0x27, 0, 1}));
  const auto other = Rtu(Bytes({2, 3, 0x06, 0x27, 0, 1}));
  auto bad = mine;
  bad.back() ^= 1;
  d->Answer(mine.data(), mine.size(), Framing::Rtu);
  d->Answer(other.data(), other.size(), Framing::Rtu);
  d->Answer(bad.data(), bad.size(), Framing::Rtu);
  EXPECT_EQ(d->RequestCount(), 2u);
}

}  // namespace
