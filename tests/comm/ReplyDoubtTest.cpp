// What the serial link's Confirm tells a reader of the replies it took,
// against a peer on a pseudo-terminal that sends one reply again where the
// link cannot tell it from an answer as it comes (its copy of an earlier
// reply comes for a request sent after that reply's window closed): the
// request's own answer behind it is a surplus that puts the reply taken,
// and every reply taken while its window was open, in doubt, however late
// the reader comes to confirm them; the replies before and after stand.
// And a reader that leaves while the link listens is cut as a read is.
#include "CommTestSupport.h"

#include "comm/SerialLink.h"
#include "comm/core/ModbusFrame.h"
#include "core/DriveSequence.h"
#include "support/LinkClock.h"
#include "support/ScriptedPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

using comm::CDriveLink;
using comm::LinkStatus;
using comm::TakeVerdict;
using testsupport::Framed;
using testsupport::ScriptedPeer;
using testsupport::Send;

constexpr uint8_t kStation = 1;
// Every wait is long, so that no load ends one early: the windows close
// when the test moves the link's clock past them.
constexpr int kWindowMs = testsupport::kPeerLongMs;
constexpr auto kPastWindow = std::chrono::milliseconds(kWindowMs + 1000);

RequestPayload Read(uint16_t address) { return MakeRequestPayload(kStation, kFnReadHolding, address, 1); }
// Each register's own value.
uint16_t ValueAt(uint16_t address) { return testsupport::NamingValue(address); }

class ReplyDoubt : public commtest::CommTest, public ::testing::WithParamInterface<uint8_t> {
 protected:
  void SetUp() override {
    CommTest::SetUp();
    g_BaudRate = 115200;
    g_StationAddress = kStation;
    g_ProtocolMode = GetParam();
  }
  void TearDown() override {
    link_.SetClock(nullptr);
    link_.Close();
    CommTest::TearDown();
  }
  uint8_t protocol() const { return GetParam(); }
  std::vector<uint8_t> Answer(const RequestPayload& q) const {
    return Framed(testsupport::AnswerPayload(q, ValueAt, testsupport::NamingBlockWord), protocol());
  }
  // The peer answers request k as `script` says (nullptr: at once).
  void Open(std::function<std::vector<Send>(int, const RequestPayload&)> script) {
    peer_ = std::make_unique<ScriptedPeer>(protocol(), [this, script](int k, const RequestPayload& q) {
      if (auto out = script(k, q); !out.empty()) return out;
      return std::vector<Send>{{Answer(q), 0}};
    });
    peerOnItsThread_ = peer_.get();
    g_ComPortName.set(QString::fromStdString(peer_->path()));
    ASSERT_TRUE(link_.Open()) << link_.LastError().toStdString();
    link_.SetClock([this] { return clock_(); });
  }
  comm::LinkReply Take(uint16_t address) {
    comm::ReplyWait wait;
    wait.firstByteMs = wait.totalMs = kWindowMs;
    return link_.Transact(Read(address), protocol(), wait);
  }
  TakeVerdict Confirm(uint64_t take) {
    const uint64_t takes[] = {take};
    return link_.Confirm(takes);
  }
  // Whether the peer has read its request `k` and the link its frame `n`.
  std::function<bool()> AfterRequest(int k) {
    return [this, k] { return peerOnItsThread_.load()->Requests() > k; };
  }
  std::function<bool()> AfterRead(int n) {
    return [this, n] { return peerOnItsThread_.load()->ReadByLink(n); };
  }

  CDriveLink link_;
  testsupport::LinkClock clock_;
  std::unique_ptr<ScriptedPeer> peer_;
  std::atomic<ScriptedPeer*> peerOnItsThread_{nullptr};
};

// 0x0200 is read, then A reads 0x0100. Their windows over, B (0x0200
// again) meets a copy of A's reply before its own answer: nothing tells
// them apart as they come, and B takes the copy. Its answer, after it, is
// a surplus, though its bytes are those of the first read of 0x0200: the
// reader that confirms B once the window is long over learns that B is in
// doubt; A, and C after it, are confirmed.
TEST_P(ReplyDoubt, ACopyTakenAfterItsWindowIsDoubtedByTheAnswerBehindIt) {
  std::vector<uint8_t> a;
  Open([&](int k, const RequestPayload& q) -> std::vector<Send> {
    if (k == 1) a = Answer(q);
    if (k != 2) return {};
    return {{a, 0}, {Answer(q), 0, {}, AfterRead(3)}};
  });
  ASSERT_EQ(Take(0x0200).status, LinkStatus::Ok);
  const comm::LinkReply ra = Take(0x0100);
  ASSERT_EQ(ra.status, LinkStatus::Ok);
  clock_.Advance(kPastWindow);
  const comm::LinkReply rb = Take(0x0200);
  ASSERT_EQ(rb.status, LinkStatus::Ok);
  EXPECT_EQ(FrameWord(&rb.frame.bytes[3]), ValueAt(0x0100)) << "the copy, as the line showed it, was taken";
  // The reader confirms once B's answer is on the line and B's window over.
  ASSERT_TRUE(peer_->WaitWritten(4));
  clock_.Advance(kPastWindow);
  EXPECT_EQ(Confirm(rb.take), TakeVerdict::Doubted);
  EXPECT_EQ(Confirm(ra.take), TakeVerdict::Confirmed);
  const comm::LinkReply rc = Take(0x0300);
  ASSERT_EQ(rc.status, LinkStatus::Ok);
  EXPECT_EQ(FrameWord(&rc.frame.bytes[3]), ValueAt(0x0300));
  clock_.Advance(kPastWindow);
  EXPECT_EQ(Confirm(rc.take), TakeVerdict::Confirmed);
}

// The same copy starts a chain: C goes out before B's answer comes, and
// takes it; C's own answer comes after. Both B and C are in doubt (C was
// taken while B's window was open); a reply taken after the chain's
// windows closed is not.
TEST_P(ReplyDoubt, EveryReplyOfAChainIsInDoubt) {
  std::vector<uint8_t> a;
  Open([&](int k, const RequestPayload& q) -> std::vector<Send> {
    if (k == 0) a = Answer(q);
    if (k == 1) return {{a, 0}, {Answer(q), 0, {}, AfterRequest(2)}};
    if (k == 2) return {{Answer(q), 0, {}, AfterRead(3)}};
    return {};
  });
  const comm::LinkReply ra = Take(0x0100);
  ASSERT_EQ(ra.status, LinkStatus::Ok);
  clock_.Advance(kPastWindow);
  const comm::LinkReply rb = Take(0x0200);
  const comm::LinkReply rc = Take(0x0300);
  ASSERT_EQ(rb.status, LinkStatus::Ok);
  ASSERT_EQ(rc.status, LinkStatus::Ok);
  EXPECT_EQ(FrameWord(&rc.frame.bytes[3]), ValueAt(0x0200)) << "B's answer, as the line showed it, was taken by C";
  ASSERT_TRUE(peer_->WaitWritten(4));
  clock_.Advance(kPastWindow);
  EXPECT_EQ(Confirm(rc.take), TakeVerdict::Doubted);
  EXPECT_EQ(Confirm(rb.take), TakeVerdict::Doubted);
  const comm::LinkReply rd = Take(0x0400);
  ASSERT_EQ(rd.status, LinkStatus::Ok);
  clock_.Advance(kPastWindow);
  EXPECT_EQ(Confirm(rd.take), TakeVerdict::Confirmed);
}

// Leaving the program cuts the listening of a confirmation as it cuts a
// read: at once, though the window is long, with nothing told of the
// replies; once the user stayed, the window is listened out.
TEST_P(ReplyDoubt, LeavingCutsTheListening) {
  Open([](int, const RequestPayload&) { return std::vector<Send>{}; });
  const comm::LinkReply r = Take(0x0100);
  ASSERT_EQ(r.status, LinkStatus::Ok);
  drive::DriveSequence::Instance().Leave();
  const auto start = std::chrono::steady_clock::now();
  const TakeVerdict cut = Confirm(r.take);
  const auto took = std::chrono::steady_clock::now() - start;
  drive::DriveSequence::Instance().Stay();
  EXPECT_EQ(cut, TakeVerdict::Cut);
  EXPECT_LT(took, std::chrono::milliseconds(kWindowMs / 2)) << "the listening was not cut";
  clock_.Advance(kPastWindow);
  EXPECT_EQ(Confirm(r.take), TakeVerdict::Confirmed);
}

INSTANTIATE_TEST_SUITE_P(Framings, ReplyDoubt, ::testing::Values(uint8_t{0}, uint8_t{1}),
                         [](const auto& info) { return info.param == 0 ? std::string("Ascii") : std::string("Rtu"); });

}  // namespace
