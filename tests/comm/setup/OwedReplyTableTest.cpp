// One table of what a drive that answers late, leaves requests unanswered or
// sends a reply twice does to each reader of the serial line: the IO trace's
// monitor reads, the triggered capture's readout (a model-100 inverter's
// vendor blocks, a servo's register blocks), Detect, and the oscilloscope's
// stream polls; at 9600 and 115200 baud (Detect at 9600 and 57600, the
// fastest rate it tries). The drive is a peer on a pseudo-terminal that
// keeps a line's times (no answer comes before its request and itself could
// have crossed the line) and whose every value names what it answers: each
// register holds a value of its own, each vendor block words of its own,
// each stream poll its number. Each case: every reply the link hands up
// holds the values of its own request, the stream's samples come in the
// order of their polls, a reply sent twice is taken once, and where every
// try of an operation runs out of time, the operation fails as its reader
// counts a failure (Detect: it ends unfound, saying so).
#include "support/CommDlgTestSupport.h"
#include "RecordingComSetView.h"

#include "comm/SerialLink.h"
#include "comm/SerialTransactions.h"
#include "comm/core/ModbusFrame.h"
#include "comm/model/ComSettings.h"
#include "comm/model/Detection.h"
#include "core/AppGlobals.h"
#include "support/FakeDriveLink.h"
#include "support/ScriptedPeer.h"
#include "support/TestSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using comm::CDriveLink;
using comm::LinkStatus;
using comm::OpResult;
using comm::SerialTransactions;
using testsupport::Framed;
using testsupport::ScriptedPeer;
using testsupport::Send;
using Clock = std::chrono::steady_clock;

constexpr uint8_t kStation = 1;
constexpr uint16_t kStreamAddress = 0x3100;
constexpr uint16_t kStreamCount = 4;
// Detect reads the model register, then the drive's stop bits (F902): the
// model register's low byte is a stop-bit count too, so that its reply
// taken for F902's would show in the settings found.
constexpr uint16_t kModelValue = 0x0001;
constexpr uint16_t kStopBitsValue = 0x0002;

// Every register's own value.
uint16_t ValueAt(uint32_t address) {
  if (address == 0x0627) return kModelValue;
  if (address == 0x0902) return kStopBitsValue;
  return testsupport::NamingValue(address);
}
// Word i of vendor block n.
uint16_t BlockWord(uint16_t block, int i) { return testsupport::NamingBlockWord(block, i); }

// The reply payload to `q`; a stream poll's first register holds the
// number of the poll (`poll`).
std::vector<uint8_t> AnswerOf(const RequestPayload& q, int poll) {
  return testsupport::AnswerPayload(
      q, [poll](uint16_t address) { return address == kStreamAddress ? static_cast<uint16_t>(poll) : ValueAt(address); },
      BlockWord);
}

// Whether `reply` (as the link hands it up) holds the values of its own
// request `q`: a read's registers, a vendor block's words, a write's echo.
// A stream poll's number is checked for order, not here.
bool OwnValues(const RequestPayload& q, const std::vector<uint8_t>& reply) {
  const uint16_t address = FrameWord(&q[2]);
  const uint16_t word = FrameWord(&q[4]);
  if (q[1] == kFnReadHolding) {
    if (reply.size() < 3u + 2u * word) return false;
    for (uint16_t i = 0; i < word; ++i)
      if (!(address == kStreamAddress && i == 0) && ReplyValue(reply.data(), i) != ValueAt(address + i)) return false;
    return true;
  }
  if (q[1] == kFnScope) {
    if (reply.size() < 5u + 200u) return false;
    for (int i = 0; i < 100; ++i)
      if (FrameWord(&reply[5 + 2 * static_cast<std::size_t>(i)]) != BlockWord(word, i)) return false;
    return true;
  }
  return reply.size() >= 6 && std::equal(q.begin() + 2, q.end(), reply.begin() + 2);
}

enum class Peer { OnTime, Late150, LateRandom, SomeUnanswered, OneRepeated };
enum class Reader { IoTrace, InverterBlocks, ServoBlocks, Detect, Stream };

const char* PeerName(Peer p) {
  switch (p) {
    case Peer::OnTime: return "OnTime";
    case Peer::Late150: return "Late150ms";
    case Peer::LateRandom: return "LateUpTo300ms";
    case Peer::SomeUnanswered: return "SomeUnanswered";
    case Peer::OneRepeated: return "OneReplyRepeated";
  }
  return "";
}
const char* ReaderName(Reader r) {
  switch (r) {
    case Reader::IoTrace: return "IoTrace";
    case Reader::InverterBlocks: return "InverterCapture";
    case Reader::ServoBlocks: return "ServoCapture";
    case Reader::Detect: return "Detect";
    case Reader::Stream: return "Stream";
  }
  return "";
}

// The time `chars` characters take on the line as it is set, in whole ms.
int LineMs(std::size_t chars) {
  const uint32_t bits = 1u + g_DataBits.load() + (g_ParityIndex.load() == 0 ? 0u : 1u) + g_StopBits.load();
  const uint32_t baud = g_BaudRate.load();
  return static_cast<int>((chars * bits * 1000u + baud - 1) / baud);
}

// The link's clock, which the test may hold: from Hold to Release it
// stands still (then runs on from where it stood). A reply that comes while
// it stands came, on the link's clock, at the moment its request went out.
// It never stands longer than `kMostHeldMs` of the machine's time.
class HoldableClock {
 public:
  static constexpr int kMostHeldMs = 5000;
  Clock::time_point operator()() {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto now = Clock::now();
    if (held_ && now - heldAt_ > std::chrono::milliseconds(kMostHeldMs)) ReleaseLocked(now);
    return (held_ ? heldAt_ : now) - behind_;
  }
  void Hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!held_) {
      held_ = true;
      heldAt_ = Clock::now();
    }
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    ReleaseLocked(Clock::now());
  }

 private:
  void ReleaseLocked(Clock::time_point now) {
    if (!held_) return;
    behind_ += now - heldAt_;
    held_ = false;
  }
  std::mutex mutex_;
  bool held_ = false;
  Clock::time_point heldAt_{};
  Clock::duration behind_{};
};

struct Row {
  Reader reader;
  Peer peer;
  uint32_t baud;
};

std::string RowName(const ::testing::TestParamInfo<Row>& info) {
  return std::string(ReaderName(info.param.reader)) + "_" + PeerName(info.param.peer) + "_" +
         std::to_string(info.param.baud);
}

class OwedReplyTable : public commdlgtest::CommDlgTest, public ::testing::WithParamInterface<Row> {
 protected:
  void SetUp() override {
    CommDlgTest::SetUp();
    const Row& row = GetParam();
    g_BaudRate = row.baud;
    g_ParityIndex = 0;
    g_DataBits = 8;
    g_StopBits = 1;
    g_ProtocolMode = kProtocolRtu;
    g_StationAddress = kStation;
    const bool servo = row.reader == Reader::ServoBlocks;
    g_ProductLine = servo ? 0 : 1;
    g_DeviceModelCode = servo ? 0 : 100;
    g_ConnectedModelCode = g_DeviceModelCode.load();
    seed_ = testsupport::TestSeed();
    random_.seed(7u + static_cast<uint32_t>(row.reader) * 131u + static_cast<uint32_t>(row.peer) * 17u + row.baud +
                 seed_);
  }
  void TearDown() override {
    clock_.Release();
    link_.SetTryObserver(nullptr);
    link_.SetClock(nullptr);
    link_.SetReplyWaitAdjust(nullptr);
    link_.Close();
    CommDlgTest::TearDown();
  }

  // What the peer does for the request it reads; `answered` counts the
  // requests it heard at its rate (Detect's probes at other rates go
  // unheard, as a drive on a line at another rate hears only noise).
  std::vector<Send> Script(const RequestPayload& q) {
    const Row& row = GetParam();
    ScriptedPeer& peer = *peerOnItsThread_.load();
    if (peer.LineBaud() != row.baud) return {};
    const int j = heard_++;
    const int poll = q[1] == kFnReadHolding && FrameWord(&q[2]) == kStreamAddress ? polls_++ : 0;
    const std::vector<uint8_t> reply = Framed(AnswerOf(q, poll), kProtocolRtu);
    // On time, as a drive on a line answers: the request has crossed the
    // line, then the reply does, its last byte a line time after its first.
    const int request = LineMs(8) + 1;
    const int onTime = request + LineMs(reply.size());
    // (From when `when` holds, where it is given: asked for the first part
    // only, which opens the gate for both, so that the last byte never goes
    // ahead of the rest when `when` turns true between their two asks.)
    const auto onTimeAnswer = [&](std::vector<Send>& out, std::function<bool()> when = {}) {
      std::function<bool()> last;
      if (when) {
        auto opened = std::make_shared<std::atomic<bool>>(false);
        when = [when, opened] {
          if (!opened->load() && when()) *opened = true;
          return opened->load();
        };
        last = [opened] { return opened->load(); };
      }
      out.push_back({std::vector<uint8_t>(reply.begin(), reply.end() - 1), request, {}, when});
      out.push_back({std::vector<uint8_t>(reply.end() - 1, reply.end()), onTime, {}, last});
    };
    std::vector<Send> out;
    switch (row.peer) {
      case Peer::OnTime: onTimeAnswer(out); break;
      case Peer::Late150: out.push_back({reply, 150}); break;
      case Peer::LateRandom: {
        std::lock_guard<std::mutex> lock(randomMutex_);
        out.push_back({reply, static_cast<int>(random_() % 301)});
        break;
      }
      case Peer::SomeUnanswered:
        if (j % 3 != 0) onTimeAnswer(out);
        break;
      case Peer::OneRepeated:
        if (j == RepeatedRequest() + 1) {
          // The copy of the last reply the moment this request is read;
          // this one's own answer once the link has read the copy.
          const int copyFrame = peer.Written() + 1;
          out.push_back({repeated_, 0});
          onTimeAnswer(out, [this, copyFrame] {
            if (!peerOnItsThread_.load()->ReadByLink(copyFrame)) return false;
            clock_.Release();
            return true;
          });
        } else {
          onTimeAnswer(out);
        }
        if (j == RepeatedRequest()) {
          repeated_ = reply;
          holdAfter_ = q;
          holdArmed_ = true;
        }
        break;
    }
    return out;
  }
  // The request (by the peer's count at its rate) whose reply comes twice:
  // Detect's first model probe, whose copy meets the stop-bit probe; for
  // the others a read in the middle of their run, whose copy meets the next.
  int RepeatedRequest() const { return GetParam().reader == Reader::Detect ? 0 : 2; }

  void OpenLine() {
    peer_ = std::make_unique<ScriptedPeer>(kProtocolRtu, [this](int, const RequestPayload& q) { return Script(q); });
    peerOnItsThread_ = peer_.get();
    g_ComPortName.set(QString::fromStdString(peer_->path()));
    ASSERT_TRUE(link_.Open()) << link_.LastError().toStdString();
    link_.SetPseudoTerminalKeepsLineTimes(true);
    link_.SetClock([this] { return clock_(); });
    link_.SetTryObserver([this](const comm::TryRecord& r) {
      std::lock_guard<std::mutex> lock(triesMutex_);
      if (r.status == LinkStatus::Ok) {
        ++taken_;
        if (!OwnValues(r.payload, r.reply)) wrong_.push_back(r.payload);
        // The reply that is to come again was taken: the clock stands
        // until the link has read its copy.
        if (holdArmed_.load() && r.payload == holdAfter_) {
          holdArmed_ = false;
          clock_.Hold();
        }
      }
    });
    // Detect's probes at rates the peer does not listen at get no reply at
    // all (nothing owed on a line at another rate): their replies are not
    // awaited for the horizon, which would only make the walk to the
    // peer's rate long.
    link_.SetReplyWaitAdjust([baud = GetParam().baud](comm::ReplyWait w) {
      if (g_BaudRate.load() != baud) w.lateMs = 1;
      return w;
    });
  }

  // The values the link handed up that were not their own request's.
  std::string Wrong() {
    std::lock_guard<std::mutex> lock(triesMutex_);
    std::string out;
    for (const RequestPayload& q : wrong_) {
      char text[48];
      std::snprintf(text, sizeof text, "function %u at 0x%04X; ", q[1], FrameWord(&q[2]));
      out += text;
    }
    return out;
  }
  int Taken() {
    std::lock_guard<std::mutex> lock(triesMutex_);
    return taken_;
  }
  // Whether a reply of this reader's form can come in time at all when the
  // drive answers 150 ms late: its first byte's wait, as the reader's
  // transaction gives it.
  bool InTimeAt150(std::size_t replyChars, comm::SerialTransaction t) const {
    const uint32_t baud = GetParam().baud;
    const comm::ReplyWait w =
        comm::ReplyWaitFor(comm::WaitsFor(t, baud, kProtocolRtu), baud, g_ProductLine.load(), replyChars);
    return w.firstByteMs > 150;
  }

  CDriveLink link_;
  HoldableClock clock_;
  std::unique_ptr<ScriptedPeer> peer_;
  // The peer as its own thread (the script's) reaches it.
  std::atomic<ScriptedPeer*> peerOnItsThread_{nullptr};
  std::atomic<int> heard_{0};
  std::atomic<int> polls_{0};
  uint32_t seed_ = 0;
  std::mutex randomMutex_;
  std::mt19937 random_;
  std::vector<uint8_t> repeated_;
  RequestPayload holdAfter_{};
  std::atomic<bool> holdArmed_{false};
  std::mutex triesMutex_;
  int taken_ = 0;
  std::vector<RequestPayload> wrong_;
};

// The IO trace: each poll reads the inputs (0x100B), then the outputs
// (0x100C), each in up to three tries; a poll whose read failed reads no
// further.
TEST_P(OwedReplyTable, EveryValueIsItsOwnRequests) {
  const Row& row = GetParam();
  SCOPED_TRACE(testsupport::SeedTrace(seed_));
  ASSERT_NO_FATAL_FAILURE(OpenLine());
  SerialTransactions t(link_);
  int failed = 0, done = 0;
  switch (row.reader) {
    case Reader::IoTrace: {
      const bool inTime = InTimeAt150(7, comm::SerialTransaction::MonitorRegister);
      for (int poll = 0; poll < 8; ++poll) {
        const OpResult in = t.SerialReadMonitorRegister(0x0B);
        const OpResult out = in.ok() ? t.SerialReadMonitorRegister(0x0C) : in;
        if (!in.ok() || !out.ok()) {
          ++failed;
          if (row.peer == Peer::Late150 && !inTime) {
            EXPECT_EQ(in.code, 1) << "every try ran out of time: no reply";
          }
          continue;
        }
        ++done;
        EXPECT_EQ(in.Value(0), ValueAt(0x100B)) << "poll " << poll;
        EXPECT_EQ(out.Value(0), ValueAt(0x100C)) << "poll " << poll;
      }
      if (row.peer == Peer::Late150 && !inTime) {
        EXPECT_EQ(done, 0) << "a reply later than every try's wait is taken by no try";
      }
      break;
    }
    case Reader::InverterBlocks:
    case Reader::ServoBlocks: {
      const bool vendor = row.reader == Reader::InverterBlocks;
      const bool inTime = InTimeAt150(vendor ? 207 : 195, comm::SerialTransaction::ScopeBlock);
      for (int b = 1; b <= 8; ++b) {
        const uint16_t address = static_cast<uint16_t>(11000 + 95 * (b - 1));
        const OpResult r = vendor ? t.SerialRequestScopeBlock(b) : t.SerialReadScopeBlock(HighByte(address), LowByte(address));
        if (!r.ok()) {
          ++failed;
          if (row.peer == Peer::Late150 && !inTime) {
            EXPECT_EQ(r.code, 1) << "every try ran out of time: no reply";
          }
          continue;
        }
        ++done;
        for (int i = 0; i < (vendor ? 100 : 95); ++i) {
          const uint16_t v = vendor ? FrameWord(&r.reply[5 + 2 * static_cast<std::size_t>(i)]) : r.Value(static_cast<std::size_t>(i));
          ASSERT_EQ(v, vendor ? BlockWord(static_cast<uint16_t>(b), i) : ValueAt(address + static_cast<uint32_t>(i)))
              << "block " << b << ", word " << i;
        }
      }
      if (row.peer == Peer::Late150 && !inTime) {
        EXPECT_EQ(done, 0) << "a reply later than every try's wait is taken by no try";
      }
      break;
    }
    case Reader::Detect: {
      RecordingComSetView view;
      comm::ComSetFlags flags;
      comm::FakeDriveLink idLink;
      link_.Close();
      ASSERT_TRUE(link_.OpenRaw());
      flags.detecting = 1;
      comm::Detection d(view, flags, link_, idLink, {QString::fromStdString(peer_->path())}, comm::ComSetSituation::Project);
      // The product's wait at the peer's rate, a short one where nothing
      // is heard.
      d.SetProbeWait([&](const comm::SerialSettings& s) { return s.baud == row.baud ? 300 : 25; });
      const comm::DetectEnd end = d.DetectProject();
      ASSERT_EQ(end, comm::DetectEnd::Found) << view.lastStatus().toStdString();
      EXPECT_EQ(g_BaudRate.load(), row.baud);
      EXPECT_EQ(g_ProtocolMode.load(), kProtocolRtu);
      // F902's own value where its probe is answered in time; the model
      // register's (1) only as the stop bits of the setting tried, where
      // F902's probe got no reply.
      if (row.peer == Peer::OnTime || row.peer == Peer::Late150 || row.peer == Peer::OneRepeated ||
          row.peer == Peer::SomeUnanswered) {
        EXPECT_EQ(g_StopBits.load(), kStopBitsValue) << "the stop bits are F902's";
      }
      done = 1;
      break;
    }
    case Reader::Stream: {
      comm::LinkRequest q;
      q.function = kFnReadHolding;
      q.address = kStreamAddress;
      q.countOrValue = kStreamCount;
      q.protocol = kProtocolRtu;
      int last = -1;
      for (int tick = 0; tick < 400 && done < 8; ++tick) {
        const comm::LinkReply r = link_.StreamPoll(q, 20);
        if (r.status != LinkStatus::Ok) {
          ++failed;
          continue;
        }
        ++done;
        const int poll = ReplyValue(r.frame.bytes.data(), 0);
        EXPECT_GT(poll, last) << "a sample after the sample of a later poll, or the same poll twice";
        last = poll;
      }
      EXPECT_EQ(done, 8) << "the stream got its samples";
      break;
    }
  }
  EXPECT_EQ(Wrong(), "") << "replies taken for another request";
  if (row.peer == Peer::OnTime || row.peer == Peer::OneRepeated) {
    EXPECT_GT(done, 0) << "a drive on time is read";
  }
  if (row.peer == Peer::OneRepeated) {
    EXPECT_TRUE(peer_->WaitIdle(peer_->Requests()));
    EXPECT_GE(link_.DroppedBytes(), repeated_.size()) << "the copy was dropped";
  }
  std::printf("%s: %d done, %d failed, %d replies taken, %d requests\n", RowName({GetParam(), 0}).c_str(), done,
              failed, Taken(), peer_->Requests());
}

std::vector<Row> Rows() {
  std::vector<Row> rows;
  for (Reader r : {Reader::IoTrace, Reader::InverterBlocks, Reader::ServoBlocks, Reader::Detect, Reader::Stream})
    for (Peer p : {Peer::OnTime, Peer::Late150, Peer::LateRandom, Peer::SomeUnanswered, Peer::OneRepeated})
      for (uint32_t baud : {9600u, r == Reader::Detect ? 57600u : 115200u}) rows.push_back({r, p, baud});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Readers, OwedReplyTable, ::testing::ValuesIn(Rows()), RowName);

}  // namespace
