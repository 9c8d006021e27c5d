// Our RTU framing and serial port against an independent peer: a libmodbus
// RTU server on the far end of a pseudo-terminal answers the requests we
// build and send, and our checks decode its replies.

#include <gtest/gtest.h>

#include <memory>

#include "comm/FrameCodec.h"
#include "comm/core/ModbusFrame.h"
#include "platform/SerialPort.h"
#include "support/ModbusRtuServer.h"
#include "support/PtyPair.h"

namespace {

using platform::Parity;
using platform::ReadStatus;
using platform::SerialPort;
using testsupport::ModbusRtuServer;
using testsupport::RtuReplyComplete;

constexpr uint8_t kStation = 1;
constexpr uint16_t kFirst = 0x1000;

// The link's check of an RTU reply (its CRC left off) against the request
// it answers: the fault, and the normal reply or exception it is.
struct Checked {
  comm::AnswerFault fault = comm::AnswerFault::Length;
  comm::ReplyInfo info;
  bool normal() const { return fault == comm::AnswerFault::None && info.shape == comm::ReplyShape::Normal; }
};
Checked CheckOf(const std::vector<uint8_t>& reply, uint8_t station, uint8_t function, uint16_t address,
                uint16_t countOrValue) {
  Checked c;
  c.fault = comm::CheckAnswer(std::span<const uint8_t>(reply.data(), reply.size() >= 2 ? reply.size() - 2 : 0),
                              MakeRequestPayload(station, function, address, countOrValue), &c.info);
  return c;
}
constexpr uint16_t kCount = 64;

// The bound of a wait that only a fault runs into: transactions that must
// succeed get it, so a loaded machine cannot make them fail.
constexpr int kLong = 30000;

uint16_t Initial(uint16_t address) { return static_cast<uint16_t>((address * 0x0101u) ^ 0xA55Au); }

class ModbusRtuInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<ModbusRtuServer>(pty_.masterFd(), kStation, kFirst, kCount);
    for (uint16_t a = kFirst; a < kFirst + kCount; ++a) server_->SetRegister(a, Initial(a));
    server_->Start();
    ASSERT_TRUE(port_.Open(pty_.slavePath(), {115200, 8, Parity::None, 1})) << port_.LastError().toStdString();
  }
  void TearDown() override { server_->Stop(); }

  // One transaction as the link makes it: purge, send the frame, read the
  // reply until it is complete.
  // libmodbus delays its answer to a malformed request by its response
  // time-out (0.5 s), so the first byte may take that long.
  ReadStatus Transact(const std::vector<uint8_t>& frame, std::vector<uint8_t>& reply, int firstByteMs = kLong) {
    EXPECT_TRUE(port_.Purge(true, true));
    EXPECT_TRUE(port_.Write(frame, kLong)) << port_.LastError().toStdString();
    return port_.ReadUntil(reply, kFrameBufferSize, firstByteMs, kLong, RtuReplyComplete);
  }
  ReadStatus Transact(uint8_t station, uint8_t function, uint16_t address, uint16_t countOrValue,
                      std::vector<uint8_t>& reply, int firstByteMs = kLong) {
    const auto frame = BuildRtuFrame(MakeRequestPayload(station, function, address, countOrValue));
    return Transact(std::vector<uint8_t>(frame.begin(), frame.end()), reply, firstByteMs);
  }

  testsupport::PtyPair pty_;
  std::unique_ptr<ModbusRtuServer> server_;
  SerialPort port_;
};

TEST_F(ModbusRtuInterop, ReadsHoldingRegisters) {
  struct Case {
    uint16_t address;
    uint16_t count;
  } cases[] = {{kFirst, 1}, {kFirst + 5, 2}, {kFirst + 3, 10}, {kFirst + kCount - 1, 1}, {kFirst, kCount}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.address << " x" << std::dec << c.count);
    std::vector<uint8_t> reply;
    ASSERT_EQ(Transact(kStation, kFnReadHolding, c.address, c.count, reply), ReadStatus::Complete);
    ASSERT_EQ(reply.size(), 5u + 2u * c.count);
    EXPECT_TRUE(RtuFrameChecks(reply.data(), reply.size()));
    EXPECT_TRUE(CheckOf(reply, kStation, kFnReadHolding, c.address, c.count).normal());
    for (uint16_t k = 0; k < c.count; ++k)
      EXPECT_EQ(ReplyValue(reply.data(), k), Initial(static_cast<uint16_t>(c.address + k))) << k;
  }
}

TEST_F(ModbusRtuInterop, WritesOneRegister) {
  const auto frame = BuildRtuFrame(MakeRequestPayload(kStation, kFnWriteSingle, kFirst + 7, 0xBEEF));
  const std::vector<uint8_t> request(frame.begin(), frame.end());
  std::vector<uint8_t> reply;
  ASSERT_EQ(Transact(request, reply), ReadStatus::Complete);
  EXPECT_EQ(reply, request);  // the echo
  EXPECT_TRUE(CheckOf(reply, kStation, kFnWriteSingle, kFirst + 7, 0xBEEF).normal());
  EXPECT_EQ(server_->Register(kFirst + 7), 0xBEEF);
  EXPECT_EQ(server_->Register(kFirst + 6), Initial(kFirst + 6));
  EXPECT_EQ(server_->Register(kFirst + 8), Initial(kFirst + 8));

  ASSERT_EQ(Transact(kStation, kFnReadHolding, kFirst + 6, 3, reply), ReadStatus::Complete);
  ASSERT_TRUE(CheckOf(reply, kStation, kFnReadHolding, kFirst + 6, 3).normal());
  EXPECT_EQ(ReplyValue(reply.data(), 0), Initial(kFirst + 6));
  EXPECT_EQ(ReplyValue(reply.data(), 1), 0xBEEF);
  EXPECT_EQ(ReplyValue(reply.data(), 2), Initial(kFirst + 8));
}

TEST_F(ModbusRtuInterop, ExceptionRepliesCarryTheirCode) {
  struct Case {
    uint8_t function;
    uint16_t address;
    uint16_t countOrValue;
    uint8_t code;
  } cases[] = {
      {kFnReadHolding, 0x0000, 1, 2},               // illegal data address
      {kFnReadHolding, kFirst + kCount - 1, 2, 2},  // runs past the map
      {kFnWriteSingle, kFirst + kCount, 0x1234, 2},
      {kFnReadHolding, kFirst, 0, 3},    // illegal data value: no registers
      {kFnReadHolding, kFirst, 126, 3},  // more than a reply can carry
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.function) << " " << std::hex << c.address << " " << c.countOrValue);
    std::vector<uint8_t> reply;
    ASSERT_EQ(Transact(kStation, c.function, c.address, c.countOrValue, reply), ReadStatus::Complete);
    ASSERT_EQ(reply.size(), 5u);
    EXPECT_TRUE(RtuFrameChecks(reply.data(), reply.size()));
    EXPECT_EQ(reply[1], c.function | kExceptionFlag);
    const Checked check = CheckOf(reply, kStation, c.function, c.address, c.countOrValue);
    EXPECT_EQ(check.fault, comm::AnswerFault::None);
    EXPECT_EQ(check.info.shape, comm::ReplyShape::Exception);
    EXPECT_EQ(check.info.exceptionCode, c.code);
  }
  EXPECT_EQ(server_->Register(kFirst + kCount - 1), Initial(kFirst + kCount - 1));
}

TEST_F(ModbusRtuInterop, AnotherStationsRequestGetsNoReply) {
  // (libmodbus then takes the next frame on the line for that station's
  // answer, as on a shared bus; so this test ends here.)
  std::vector<uint8_t> reply{1, 2, 3};
  EXPECT_EQ(Transact(2, kFnReadHolding, kFirst, 1, reply, 300), ReadStatus::TimedOut);
  EXPECT_TRUE(reply.empty());
  EXPECT_EQ(server_->Replies(), 0);
}

TEST_F(ModbusRtuInterop, BrokenFrameGetsNoReplyAndTheNextOneDoes) {
  auto frame = BuildRtuFrame(MakeRequestPayload(kStation, kFnReadHolding, kFirst, 1));
  frame[7] ^= 0x01;
  std::vector<uint8_t> reply;
  EXPECT_EQ(Transact(std::vector<uint8_t>(frame.begin(), frame.end()), reply, 300), ReadStatus::TimedOut);
  EXPECT_EQ(server_->Replies(), 0);
  ASSERT_EQ(Transact(kStation, kFnReadHolding, kFirst + 1, 1, reply), ReadStatus::Complete);
  EXPECT_TRUE(CheckOf(reply, kStation, kFnReadHolding, kFirst + 1, 1).normal());
  EXPECT_EQ(ReplyValue(reply.data(), 0), Initial(kFirst + 1));
  EXPECT_EQ(server_->Replies(), 1);
}

TEST_F(ModbusRtuInterop, ManyTransactionsInARow) {
  for (int i = 0; i < 200; ++i) {
    const uint16_t address = static_cast<uint16_t>(kFirst + (i % kCount));
    std::vector<uint8_t> reply;
    if (i % 3 == 0) {
      ASSERT_EQ(Transact(kStation, kFnWriteSingle, address, static_cast<uint16_t>(i), reply), ReadStatus::Complete) << i;
      ASSERT_TRUE(CheckOf(reply, kStation, kFnWriteSingle, address, static_cast<uint16_t>(i)).normal()) << i;
    } else {
      ASSERT_EQ(Transact(kStation, kFnReadHolding, address, 1, reply), ReadStatus::Complete) << i;
      ASSERT_TRUE(CheckOf(reply, kStation, kFnReadHolding, address, 1).normal()) << i;
      EXPECT_EQ(ReplyValue(reply.data(), 0), server_->Register(address)) << i;
    }
  }
}

}  // namespace
