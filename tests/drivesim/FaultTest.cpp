// Fault modes, on RTU and ASCII frames and on unframed payloads.
#include "DriveTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace dstest;
using drivesim::Fault;
using drivesim::FaultMode;
using drivesim::Framing;

// Station 1, function 3, one register at 0x0627. The same request follows in the form CheckAnswer
// takes.
const std::vector<uint8_t> kRead = Bytes({1, 3, 0x06, 0x27, 0, 1});
const RequestPayload kReadPayload = MakeRequestPayload(1, 3, 0x0627, 1);
// 0x0FA0 is 4000, which differs from the built-in 5000, so a later read tells whether the write
// was carried out.
const std::vector<uint8_t> kWrite = Bytes({1, 6, 0x01, 0x0D, 0x0F, 0xA0});  // F113 := 4000

std::vector<uint8_t> Frame(const std::vector<uint8_t>& payload, Framing f) {
  return f == Framing::Rtu ? Rtu(payload) : Ascii(payload);
}

// The reply's payload when it is an intact frame of its framing.
std::optional<std::vector<uint8_t>> Decode(const std::vector<uint8_t>& reply, Framing f) {
  if (f == Framing::Rtu) {
    if (!RtuFrameChecks(reply.data(), reply.size())) return std::nullopt;
    // Cuts off the two CRC bytes, which is done only after the frame passed its check.
    return std::vector<uint8_t>(reply.begin(), reply.end() - 2);
  }
  std::vector<uint8_t> out;
  if (DecodeAsciiFrame(reinterpret_cast<const char*>(reply.data()), reply.size(), out) != AsciiDecode::Ok)
    return std::nullopt;
  return out;
}

class FaultOnBothFramings : public ::testing::TestWithParam<Framing> {};

// One drive goes through the modes in turn, each SetFault replacing the one before. The good reply
// is taken first, as the reference for the modes that must still deliver it.
TEST_P(FaultOnBothFramings, EachModeShowsOnTheReply) {
  const Framing f = GetParam();
  const auto req = Frame(kRead, f);
  auto answer = [&](drivesim::Drive& d) { return d.Answer(req.data(), req.size(), f); };

  auto d = Make(100);
  auto good = Decode(answer(*d), f);
  ASSERT_TRUE(good);
  EXPECT_EQ(comm::CheckAnswer(*good, kReadPayload), comm::AnswerFault::None);

  d->SetFault({FaultMode::NoAnswer});
  EXPECT_TRUE(answer(*d).empty());

  d->SetFault({FaultMode::BadCheck});
  auto bad = answer(*d);
  // The reply payload 01 03 02 09 C4 is five bytes. RTU adds two CRC bytes for 7; ASCII sends a
  // colon, ten digits, two LRC digits and CR LF for 15.
  EXPECT_EQ(bad.size(), f == Framing::Rtu ? 7u : 15u);
  EXPECT_FALSE(Decode(bad, f));
  if (f == Framing::Ascii) {
    std::vector<uint8_t> out;
    EXPECT_EQ(DecodeAsciiFrame(reinterpret_cast<const char*>(bad.data()), bad.size(), out), AsciiDecode::BadLrc);
  }

  d->SetFault({FaultMode::ShortFrame});
  auto shortened = Decode(answer(*d), f);
  ASSERT_TRUE(shortened) << "a short frame keeps a valid check";
  // The check is valid for the shortened payload, so only the comparison with the request finds
  // the missing byte.
  EXPECT_EQ(comm::CheckAnswer(*shortened, kReadPayload), comm::AnswerFault::Length);

  d->SetFault({FaultMode::Truncated});
  auto cut = answer(*d);
  EXPECT_FALSE(cut.empty());
  // Unlike a short frame, this one is cut after framing, so it is no longer intact.
  EXPECT_LT(cut.size(), Frame(*good, f).size());
  EXPECT_FALSE(Decode(cut, f));

  d->SetFault({FaultMode::WrongFunction});
  auto wrong = Decode(answer(*d), f);
  ASSERT_TRUE(wrong);
  EXPECT_EQ(comm::CheckAnswer(*wrong, kReadPayload), comm::AnswerFault::Function);
  // With the exception bit set, the reply would count as a refusal and not as an answer to another
  // function.
  EXPECT_EQ((*wrong)[1] & kExceptionFlag, 0);

  d->SetFault({FaultMode::Garbage});
  auto noisy = answer(*d);
  EXPECT_FALSE(Decode(noisy, f));
  // Needed before the next line steps three bytes into the reply, the length of the noise.
  ASSERT_GT(noisy.size(), 3u);
  EXPECT_EQ(Decode(std::vector<uint8_t>(noisy.begin() + 3, noisy.end()), f), good) << "noise, then the reply";

  // The second field is the time in milliseconds, here the gap between the parts. Respond shows
  // how the reply would be delivered, and the split must fall strictly inside it so that neither
  // part is empty.
  d->SetFault({FaultMode::SplitDelivery, 40});
  const auto split = d->Respond(req.data(), req.size(), f);
  EXPECT_GT(split.splitAt, 0u);
  EXPECT_LT(split.splitAt, split.bytes.size());
  EXPECT_EQ(split.splitGapMs, 40);
  EXPECT_EQ(Decode(split.bytes, f), good) << "the parts join to the whole reply";
  EXPECT_EQ(Decode(answer(*d), f), good) << "in-process the reply comes whole";

  // The third field is the exception code; 0x83 in the reply is function 3 with the exception bit.
  d->SetFault({FaultMode::Exception, 0, 4});
  auto ex = Decode(answer(*d), f);
  ASSERT_TRUE(ex);
  EXPECT_EQ(Hex(*ex), "01 83 04");
}

INSTANTIATE_TEST_SUITE_P(Framings, FaultOnBothFramings, ::testing::Values(Framing::Rtu, Framing::Ascii));

TEST(Faults, DelayHoldsTheAnswer) {
  auto d = Make(0);
  d->SetFault({FaultMode::Delay, 60});
  const auto req = Rtu(Bytes({1, 3, 0x02, 0x96, 0, 1}));
  EXPECT_EQ(d->Respond(req.data(), req.size(), Framing::Rtu).delayMs, 60);
  // Started after Respond, so only the wait inside Answer is timed. There is no upper limit, so a
  // slow machine does not fail the test.
  const auto t0 = std::chrono::steady_clock::now();
  auto r = d->Answer(req.data(), req.size(), Framing::Rtu);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(60));
  EXPECT_TRUE(RtuFrameChecks(r.data(), r.size()));
}

TEST(Faults, SilentAndExceptionFaultsDoNotCarryOutTheRequest) {
  auto d = Make(100);
  d->SetFault({FaultMode::NoAnswer});
  EXPECT_TRUE(d->AnswerPayload(kWrite).empty());
  d->SetFault({FaultMode::Exception, 0, 3});
  EXPECT_EQ(Hex(d->AnswerPayload(kWrite)), "01 86 03");
  d->SetFault({});
  // Still the built-in 5000: neither the silent nor the refused write reached the register.
  EXPECT_EQ(Read(*d, 0x010D), 5000);
  // A reply spoiled on its way back is a request the drive did carry out.
  d->SetFault({FaultMode::BadCheck});
  const auto frame = Rtu(kWrite);
  // The echo of a single write is 8 bytes, six of payload and two of CRC. The temporary reply
  // lives until the end of the full expression, so its pointer stays valid during the check.
  EXPECT_FALSE(RtuFrameChecks(d->Answer(frame.data(), frame.size(), Framing::Rtu).data(), 8));
  d->SetFault({});
  EXPECT_EQ(Read(*d, 0x010D), 4000);
}

TEST(Faults, CountedFaultClearsItself) {
  auto d = Make(100);
  // The fourth field limits the fault to two requests; faults set without it last until they are
  // replaced.
  d->SetFault({FaultMode::NoAnswer, 0, 3, 2});
  EXPECT_TRUE(d->AnswerPayload(kRead).empty());
  EXPECT_EQ(d->CurrentFault().count, 1);
  // Frames for another station do not use the fault up.
  EXPECT_TRUE(d->AnswerPayload(Bytes({2, 3, 0x06, 0x27, 0, 1})).empty());
  // The second request for this station uses up the count, which resets the mode to None, and the
  // next read gets 09 C4, or 2500.
  EXPECT_TRUE(d->AnswerPayload(kRead).empty());
  EXPECT_EQ(d->CurrentFault().mode, FaultMode::None);
  EXPECT_EQ(Hex(d->AnswerPayload(kRead)), "01 03 02 09 C4");
}

TEST(Faults, PayloadAnswersTakeOnlyPayloadFaults) {
  auto d = Make(100);
  d->SetFault({FaultMode::ShortFrame});
  // The last payload byte, C4, is missing.
  EXPECT_EQ(Hex(d->AnswerPayload(kRead)), "01 03 02 09");
  d->SetFault({FaultMode::WrongFunction});
  EXPECT_EQ(Hex(d->AnswerPayload(kRead)), "01 04 02 09 C4");
  // These modes act on the check or on the delivery of a frame. A bare payload has neither, so the
  // reply comes back whole.
  for (FaultMode m : {FaultMode::BadCheck, FaultMode::Truncated, FaultMode::Garbage, FaultMode::SplitDelivery}) {
    d->SetFault({m});
    EXPECT_EQ(Hex(d->AnswerPayload(kRead)), "01 03 02 09 C4") << drivesim::FaultModeName(m);
  }
}

TEST(Faults, ModeNamesParseBack) {
  for (FaultMode m : {FaultMode::None, FaultMode::NoAnswer, FaultMode::Delay, FaultMode::BadCheck, FaultMode::ShortFrame,
                      FaultMode::Truncated, FaultMode::WrongFunction, FaultMode::SplitDelivery, FaultMode::Garbage,
                      FaultMode::Exception})
    EXPECT_EQ(drivesim::ParseFaultMode(drivesim::FaultModeName(m)), m);
  // An unknown name gives no mode, not a default one.
  EXPECT_FALSE(drivesim::ParseFaultMode("slow"));
}

}  // namespace
