// One table of what a drive that answers late, leaves requests unanswered,
// sends a reply twice or sends one later than the link's owed-reply horizon
// does to each reader of the serial line: the IO trace's monitor reads, the
// triggered capture's readout (a model-100 inverter's vendor blocks, a
// servo's register blocks), Detect, and the oscilloscope's stream polls; at
// 9600 and 115200 baud (Detect at 9600 and 57600, the fastest rate it
// tries). The drive is a peer on a pseudo-terminal whose every value names
// what it answers: each register holds a value of its own, each vendor
// block words of its own, each stream poll its number. It keeps a line's
// times (no answer comes before its request and itself could have crossed
// the line), or, for the replies sent twice and those beyond the horizon,
// answers at once as a pseudo-terminal or a serial-over-network bridge
// does. Such a reply comes at a point of the link's requests, never at a
// moment of the machine's scheduling: right after the peer read the next
// request, before its answer (the link's clock stands until that answer is
// on the line, so that no load ends the link's wait first), or with that
// answer, both on the line before the link reads (the link held between
// its request and its read, as a busy machine holds it); and a reply sent
// twice also before the next answer with the link starved after the
// request it answers (its clock past that request's window before it read
// the reply, as a busy machine reads late). Each case: every
// reply the link hands up holds the values of its own request, the
// readers' confirmations find nothing in doubt where the line tells the
// replies apart, the stream's samples come in the order of their polls, a
// reply sent twice is taken once, and where every try of an operation runs
// out of time, the operation fails as its reader counts a failure (Detect:
// it ends unfound, saying so).
#include "support/CommDlgTestSupport.h"
#include "RecordingComSetView.h"

#include "comm/SerialLink.h"
#include "comm/SerialTransactions.h"
#include "comm/core/ModbusFrame.h"
#include "comm/model/ComSettings.h"
#include "comm/model/Detection.h"
#include "core/AppGlobals.h"
#include "support/FakeDriveLink.h"
#include "support/LinkClock.h"
#include "support/ScriptedPeer.h"
#include "support/TestSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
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
// Detect's wait for a probe's first byte at the peer's rate (the product's),
// and the stream's poll period.
constexpr int kProbeWaitMs = 300;
constexpr int kStreamWaitMs = 20;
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

enum class Peer {
  OnTime,
  Late150,
  LateRandom,
  SomeUnanswered,
  // One reply sent again right after the peer read the next request, before
  // that request's answer; or with it, the link held until both are on the
  // line.
  RepeatedBefore,
  RepeatedWith,
  // The same before the answer, the link starved after the request whose
  // reply comes again (its clock past the request's window before it read
  // the reply, as a busy machine reads it).
  RepeatedReadLate,
  // The replies to the three tries of one operation, and to the first try
  // of the next, never come in time; the first of them comes once the peer
  // read the request after those (after the horizon: the link awaits the
  // owed replies until then), before its answer or with it.
  BeyondHorizonBefore,
  BeyondHorizonWith,
};
// How the peer's answers cross the line: with a line's times, or at once.
enum class Line { Timed, Untimed };
enum class Reader { IoTrace, InverterBlocks, ServoBlocks, Detect, Stream };

const char* PeerName(Peer p) {
  switch (p) {
    case Peer::OnTime: return "OnTime";
    case Peer::Late150: return "Late150ms";
    case Peer::LateRandom: return "LateUpTo300ms";
    case Peer::SomeUnanswered: return "SomeUnanswered";
    case Peer::RepeatedBefore: return "RepeatedBeforeTheNextAnswer";
    case Peer::RepeatedWith: return "RepeatedWithTheNextAnswer";
    case Peer::RepeatedReadLate: return "RepeatedBeforeTheNextAnswerReadLate";
    case Peer::BeyondHorizonBefore: return "BeyondHorizonBeforeTheNextAnswer";
    case Peer::BeyondHorizonWith: return "BeyondHorizonWithTheNextAnswer";
  }
  return "";
}
bool Repeated(Peer p) { return p == Peer::RepeatedBefore || p == Peer::RepeatedWith || p == Peer::RepeatedReadLate; }
bool BeyondHorizon(Peer p) { return p == Peer::BeyondHorizonBefore || p == Peer::BeyondHorizonWith; }
// The reply that comes again, or late, comes before the next answer (else
// with it).
bool Before(Peer p) {
  return p == Peer::RepeatedBefore || p == Peer::RepeatedReadLate || p == Peer::BeyondHorizonBefore;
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

struct Row {
  Reader reader;
  Peer peer;
  uint32_t baud;
  Line line = Line::Timed;
};

std::string RowName(const ::testing::TestParamInfo<Row>& info) {
  return std::string(ReaderName(info.param.reader)) + "_" + PeerName(info.param.peer) + "_" +
         std::to_string(info.param.baud) + (info.param.line == Line::Untimed ? "_AtOnce" : "");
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
    link_.SetSentHook(nullptr);
    link_.SetClock(nullptr);
    link_.SetReplyWaitAdjust(nullptr);
    link_.Close();
    CommDlgTest::TearDown();
  }

  // What the peer does for request `k` (its count of all it read); `heard_`
  // counts the requests it heard at its rate (Detect's probes at other
  // rates go unheard, as a drive on a line at another rate hears only
  // noise).
  std::vector<Send> Script(int k, const RequestPayload& q) {
    const Row& row = GetParam();
    ScriptedPeer& peer = *peerOnItsThread_.load();
    if (peer.LineBaud() != row.baud) return {};
    const int j = heard_++;
    const int poll = q[1] == kFnReadHolding && FrameWord(&q[2]) == kStreamAddress ? polls_++ : 0;
    const std::vector<uint8_t> reply = Framed(AnswerOf(q, poll), kProtocolRtu);
    // As a drive answers, one frame after the other: what it writes for a
    // request waits until all it wrote for the requests before is on the
    // line.
    const auto inTurn = [this](std::function<bool()> when = {}) {
      const int ahead = scheduled_;
      return [this, ahead, when] { return peerOnItsThread_.load()->Written() >= ahead && (!when || when()); };
    };
    // On time, as a drive on a line answers: the request has crossed the
    // line, then the reply does, its last byte a line time after its first;
    // or at once, all of it. `when`: from when it holds (asked for the
    // first part only, which opens the gate for both, so that the last
    // byte never goes ahead of the rest). `onLast`: told once all of it is
    // on the line.
    const auto answer = [&](std::vector<Send>& out, std::function<bool()> when = {},
                            std::function<void(Clock::time_point)> onLast = {}) {
      when = inTurn(std::move(when));
      if (row.line == Line::Untimed) {
        out.push_back({reply, 0, onLast, when});
        ++scheduled_;
        return;
      }
      const int request = LineMs(8) + 1;
      const int onTime = request + LineMs(reply.size());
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
      out.push_back({std::vector<uint8_t>(reply.end() - 1, reply.end()), onTime, onLast, last});
      scheduled_ += 2;
    };
    // The frame that comes again or late (`extra`), then this request's
    // answer: once the link has read the extra frame, the link's clock
    // standing until the answer is on the line; or the answer at once, the
    // link held after its request until both are on the line.
    const auto extraThenAnswer = [&](std::vector<Send>& out, const std::vector<uint8_t>& extra) {
      out.push_back({extra, 0, {}, inTurn()});
      const int extraFrame = ++scheduled_;
      if (Before(row.peer)) {
        answer(
            out, [this, extraFrame] { return peerOnItsThread_.load()->ReadByLink(extraFrame); },
            [this](Clock::time_point) { clock_.Release(); });
        Starve(k, {extraFrame, true, 0});
      } else {
        answer(out);
        Starve(k, {scheduled_, false, 0});
      }
    };
    std::vector<Send> out;
    switch (row.peer) {
      case Peer::OnTime: answer(out); break;
      case Peer::Late150:
        if (LateBeyondTheWait()) {
          // Never within the link's try, however long the machine held the
          // link up before it read.
          const int ended = triesEnded_.load();
          const auto due = Clock::now() + std::chrono::milliseconds(150);
          out.push_back({reply, 0, {}, [this, ended, due] { return triesEnded_.load() > ended && Clock::now() >= due; }});
        } else {
          out.push_back({reply, 150});
        }
        break;
      case Peer::LateRandom: {
        std::lock_guard<std::mutex> lock(randomMutex_);
        out.push_back({reply, static_cast<int>(random_() % 301)});
        break;
      }
      case Peer::SomeUnanswered:
        if (j % 3 != 0) answer(out);
        break;
      case Peer::RepeatedBefore:
      case Peer::RepeatedWith:
      case Peer::RepeatedReadLate:
        if (j == SpecialRequest() + 1) extraThenAnswer(out, extra_);
        else answer(out);
        if (j == SpecialRequest()) {
          extra_ = reply;
          if (row.peer == Peer::RepeatedReadLate) Starve(k, {scheduled_, false, WindowMs() + 1});
          // The next request follows this one's reply at once, as on a
          // quiet machine: the link's clock stands from here until the next
          // request's frames are on the line, so that no load between the
          // two closes this window.
          if (row.peer != Peer::RepeatedReadLate) Starve(k, {0, true, 0});
        }
        break;
      case Peer::BeyondHorizonBefore:
      case Peer::BeyondHorizonWith:
        // The three tries of an operation and the first of the next: the
        // first one's reply is kept back, the others are lost.
        if (j == SpecialRequest()) extra_ = reply;
        if (j >= SpecialRequest() && j < SpecialRequest() + 4) break;
        if (j == SpecialRequest() + 4) extraThenAnswer(out, extra_);
        else answer(out);
        break;
    }
    return out;
  }
  // The request (by the peer's count at its rate) whose reply comes again:
  // Detect's first model probe, whose copy meets the stop-bit probe; for
  // the others a read in the middle of their run, whose copy meets the
  // next. Beyond the horizon, the first of the lost tries: the IO trace's
  // outputs of its second poll (its late reply meets the second try of the
  // next poll's inputs), the capture's third block (met by the fourth's
  // second try), Detect's first model probe (met by a later setting's), the
  // stream's third poll.
  int SpecialRequest() const {
    const Row& row = GetParam();
    if (row.reader == Reader::Detect) return 0;
    if (BeyondHorizon(row.peer) && row.reader == Reader::IoTrace) return 3;
    return 2;
  }
  // After the link's request `k` went out: it waits until the first
  // `frames` frames of the peer are on the line (the request meets a frame
  // that comes again or late), with `hold` its clock stands from then on
  // (the answer releases it), and it moves on by `advanceMs`.
  struct Starving {
    int frames = 0;
    bool hold = false;
    int advanceMs = 0;
  };
  void Starve(int k, Starving s) {
    std::lock_guard<std::mutex> lock(starveMutex_);
    starve_[k] = s;
  }
  // The reply window of the reader's request, as the link gives it.
  int WindowMs() const {
    const Row& row = GetParam();
    switch (row.reader) {
      case Reader::IoTrace:
        return comm::ReplyWaitFor(comm::WaitsFor(comm::SerialTransaction::MonitorRegister, row.baud, kProtocolRtu),
                                  row.baud, g_ProductLine.load(), 7)
            .totalMs;
      case Reader::InverterBlocks:
      case Reader::ServoBlocks:
        return comm::ReplyWaitFor(comm::WaitsFor(comm::SerialTransaction::ScopeBlock, row.baud, kProtocolRtu), row.baud,
                                  g_ProductLine.load(), row.reader == Reader::InverterBlocks ? 207 : 195)
            .totalMs;
      case Reader::Detect:
        return kProbeWaitMs + comm::FrameTimeMs(8, row.baud) + comm::FrameTimeMs(7, row.baud) + 50;
      case Reader::Stream: return kStreamWaitMs;
    }
    return 0;
  }

  void OpenLine() {
    peer_ = std::make_unique<ScriptedPeer>(kProtocolRtu, [this](int k, const RequestPayload& q) { return Script(k, q); });
    peerOnItsThread_ = peer_.get();
    g_ComPortName.set(QString::fromStdString(peer_->path()));
    ASSERT_TRUE(link_.Open()) << link_.LastError().toStdString();
    link_.SetClock([this] { return clock_(); });
    link_.SetTryObserver([this](const comm::TryRecord& r) {
      ++triesEnded_;
      std::lock_guard<std::mutex> lock(triesMutex_);
      if (r.status == LinkStatus::Ok) {
        ++taken_;
        if (!OwnValues(r.payload, r.reply)) wrong_.push_back(r.payload);
      }
    });
    // Each request the link sends in the peer's framing is the peer's next
    // one (an ASCII probe of Detect's is noise to it): once the peer has
    // read it (and so scripted its answer), the request that meets a frame
    // sent again or late holds the link until that frame (and, with it,
    // the answer) is on the line. Where a frame comes before the answer,
    // the link's clock stands from the request on while the peer reads it
    // and writes that frame, so that the request's window is still open
    // however long the machine holds the peer up.
    const bool before = Before(GetParam().peer);
    link_.SetSentHook([this, before](const RequestPayload&, uint8_t protocol) {
      if (protocol != kProtocolRtu) return;
      const int k = sent_++;
      ScriptedPeer& peer = *peer_;
      if (before) clock_.Hold();
      Starving s;
      bool starved = false;
      if (peer.WaitScripted(k + 1)) {
        std::lock_guard<std::mutex> lock(starveMutex_);
        const auto it = starve_.find(k);
        starved = it != starve_.end();
        if (starved) s = it->second;
      }
      if (s.hold) clock_.Hold();
      if (starved) {
        ++starved_;
        EXPECT_TRUE(peer.WaitWritten(s.frames)) << "the peer's frames for request " << k;
      }
      // A held clock runs on, but where it is to stand on (the answer, or
      // the next request's frames, releases it).
      if (!s.hold) clock_.Release();
      clock_.Advance(std::chrono::milliseconds(s.advanceMs));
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
  // Whether the reader's reply answered 150 ms late comes after its wait
  // for the first byte (its try is over by then).
  bool LateBeyondTheWait() const {
    switch (GetParam().reader) {
      case Reader::IoTrace: return !InTimeAt150(7, comm::SerialTransaction::MonitorRegister);
      case Reader::InverterBlocks: return !InTimeAt150(207, comm::SerialTransaction::ScopeBlock);
      case Reader::ServoBlocks: return !InTimeAt150(195, comm::SerialTransaction::ScopeBlock);
      case Reader::Detect: return kProbeWaitMs <= 150;
      case Reader::Stream: return kStreamWaitMs <= 150;
    }
    return false;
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
  testsupport::LinkClock clock_;
  std::unique_ptr<ScriptedPeer> peer_;
  // The peer as its own thread (the script's) reaches it.
  std::atomic<ScriptedPeer*> peerOnItsThread_{nullptr};
  std::atomic<int> heard_{0};
  std::atomic<int> triesEnded_{0};  // the link's tries, as they end
  std::atomic<int> polls_{0};
  uint32_t seed_ = 0;
  std::mutex randomMutex_;
  std::mt19937 random_;
  std::vector<uint8_t> extra_;  // the peer's
  int scheduled_ = 0;           // the peer's: frames it means to write, in their order
  // The link's requests sent (its thread's), and those held for a frame.
  int sent_ = 0;
  int starved_ = 0;
  std::mutex starveMutex_;
  std::map<int, Starving> starve_;
  std::mutex triesMutex_;
  int taken_ = 0;
  std::vector<RequestPayload> wrong_;
};

// The IO trace: each poll reads the inputs (0x100B), then the outputs
// (0x100C), each in up to three tries, and shows them once the line has
// nothing against them; a poll whose read failed reads no further.
TEST_P(OwedReplyTable, EveryValueIsItsOwnRequests) {
  const Row& row = GetParam();
  SCOPED_TRACE(testsupport::SeedTrace(seed_));
  ASSERT_NO_FATAL_FAILURE(OpenLine());
  SerialTransactions t(link_);
  int failed = 0, done = 0, doubted = 0;
  // Faults the line tells apart leave nothing in doubt.
  const bool toldApart = row.peer == Peer::OnTime || Repeated(row.peer) || BeyondHorizon(row.peer);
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
        const uint64_t takes[] = {in.take, out.take};
        if (t.Confirm(takes) != comm::TakeVerdict::Confirmed) {
          ++doubted;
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
      std::vector<uint64_t> takes;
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
        takes.push_back(r.take);
        for (int i = 0; i < (vendor ? 100 : 95); ++i) {
          const uint16_t v = vendor ? FrameWord(&r.reply[5 + 2 * static_cast<std::size_t>(i)]) : r.Value(static_cast<std::size_t>(i));
          ASSERT_EQ(v, vendor ? BlockWord(static_cast<uint16_t>(b), i) : ValueAt(address + static_cast<uint32_t>(i)))
              << "block " << b << ", word " << i;
        }
      }
      // The readout, as drawn.
      if (t.Confirm(takes) != comm::TakeVerdict::Confirmed) ++doubted;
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
      d.SetProbeWait([&](const comm::SerialSettings& s) { return s.baud == row.baud ? kProbeWaitMs : 25; });
      const comm::DetectEnd end = d.DetectProject();
      ASSERT_EQ(end, comm::DetectEnd::Found) << view.lastStatus().toStdString();
      EXPECT_EQ(g_BaudRate.load(), row.baud);
      EXPECT_EQ(g_ProtocolMode.load(), kProtocolRtu);
      // F902's own value where its probe is answered in time; the model
      // register's (1) only as the stop bits of the setting tried, where
      // F902's probe got no reply.
      if (row.peer != Peer::LateRandom) {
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
        const comm::LinkReply r = link_.StreamPoll(q, kStreamWaitMs);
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
  if (toldApart) {
    EXPECT_EQ(doubted, 0) << "readouts or polls the line put in doubt although it told the replies apart";
  }
  if (row.peer == Peer::OnTime || Repeated(row.peer)) {
    EXPECT_GT(done, 0) << "a drive on time is read";
  }
  if (Repeated(row.peer) || BeyondHorizon(row.peer)) {
    EXPECT_TRUE(peer_->WaitIdle(peer_->Requests()));
    EXPECT_EQ(starved_, Repeated(row.peer) ? 2 : 1)
        << "the frame sent again or late met a request of the link";
    // A late reply of the registers its request reads again (Detect's
    // model probe, the stream's poll) may stand for that request's own.
    const bool sameRegisters = BeyondHorizon(row.peer) && (row.reader == Reader::Detect || row.reader == Reader::Stream);
    if (!sameRegisters) {
      EXPECT_GE(link_.DroppedBytes(), extra_.size()) << "the frame sent again or late was dropped";
    }
  }
  std::printf("%s: %d done, %d failed, %d in doubt, %d replies taken, %d requests\n", RowName({GetParam(), 0}).c_str(),
              done, failed, doubted, Taken(), peer_->Requests());
}

std::vector<Row> Rows() {
  std::vector<Row> rows;
  for (Reader r : {Reader::IoTrace, Reader::InverterBlocks, Reader::ServoBlocks, Reader::Detect, Reader::Stream})
    for (uint32_t baud : {9600u, r == Reader::Detect ? 57600u : 115200u}) {
      for (Peer p : {Peer::OnTime, Peer::Late150, Peer::LateRandom, Peer::SomeUnanswered}) rows.push_back({r, p, baud});
      for (Peer p : {Peer::RepeatedBefore, Peer::RepeatedWith, Peer::RepeatedReadLate, Peer::BeyondHorizonBefore,
                     Peer::BeyondHorizonWith})
        for (Line line : {Line::Timed, Line::Untimed}) rows.push_back({r, p, baud, line});
    }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Readers, OwedReplyTable, ::testing::ValuesIn(Rows()), RowName);

}  // namespace
