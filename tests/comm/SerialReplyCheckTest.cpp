// The serial link's line discipline against a drive on a pseudo-terminal
// whose every answer the test scripts: a reply that comes after the wait for
// its first byte, a request answered twice, a reply meant for another
// request, a capture block whose late reply would shift into the next one,
// a wrong byte count, in Modbus RTU and ASCII; and a soak of 10,000 requests
// with random late and double answers in which no value from a wrong reply
// may be taken, unless the drive wrote it outside the link's waits.
#include "CommTestSupport.h"

#include "comm/RegisterOps.h"
#include "comm/SerialLink.h"
#include "comm/SerialTransactions.h"
#include "comm/core/ModbusFrame.h"
#include "core/DriveSequence.h"
#include "support/PtyPair.h"
#include "support/ScriptedPeer.h"
#include "support/TestSeed.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <numeric>
#include <optional>
#include <random>
#include <thread>

namespace serialreplycheck {
namespace {

using comm::CDriveLink;
using comm::LinkStatus;
using comm::OpResult;
using comm::RegisterOps;
using comm::SerialTransactions;
using Clock = std::chrono::steady_clock;
using testsupport::Framed;
using testsupport::ScriptedPeer;
using testsupport::Send;

constexpr int kLongMs = testsupport::kPeerLongMs;
constexpr uint8_t kStation = 1;
// A late reply comes this long after the try it answers ended (the peer
// waits for that end, so that no load can bring it in time).
constexpr int kLateMs = 500;
// How long a try whose reply answers another request waits on once that
// reply is in (the right one may still come; HeldClock).
constexpr int kWrongTryMs = 300;

// The peer's registers: every address holds its own value, so a value
// taken from the reply to another address shows.
uint16_t ValueAt(uint32_t address) { return static_cast<uint16_t>((address * 7u + 0x1234u) & 0xFFFF); }
// Word i of vendor block n.
uint16_t BlockWord(uint16_t block, int i) { return ValueAt(0x30000u + 100u * block + static_cast<uint32_t>(i)); }

// The reply payload a drive gives `request` (station, function, data).
std::vector<uint8_t> AnswerOf(const RequestPayload& q) {
  return testsupport::AnswerPayload(q, [](uint16_t address) { return ValueAt(address); }, BlockWord);
}

// The normal answer to `q`, framed.
std::vector<uint8_t> Normal(const RequestPayload& q, uint8_t protocol) { return Framed(AnswerOf(q), protocol); }

class SerialReplyCheck : public commtest::CommTest, public ::testing::WithParamInterface<uint8_t> {
 protected:
  void SetUp() override {
    CommTest::SetUp();
    g_BaudRate = 115200;
    g_StationAddress = kStation;
    g_ProtocolMode = GetParam();
    g_ProductLine = 0;  // a servo project: the serial transactions wait for the first byte
    g_DeviceModelCode = 0;
    g_ConnectedModelCode = 0;
  }
  void TearDown() override {
    // A test's clock and observer end with the test.
    link_.SetClock(nullptr);
    link_.SetTryObserver(nullptr);
    link_.Close();
    CommTest::TearDown();
  }
  uint8_t protocol() const { return GetParam(); }
  void OpenOn(const ScriptedPeer& peer) {
    g_ComPortName.set(QString::fromStdString(peer.path()));
    ASSERT_TRUE(link_.Open()) << link_.LastError().toStdString();
    {
      std::lock_guard<std::mutex> lock(triesMutex_);
      tryStatuses_.clear();
    }
    triesEnded_ = 0;
    link_.SetTryObserver([this](const comm::TryRecord& r) {
      {
        std::lock_guard<std::mutex> lock(triesMutex_);
        tryStatuses_.push_back(r.status);
      }
      ++triesEnded_;
    });
  }
  // How each try that sent its request ended, in order.
  std::vector<LinkStatus> TryStatuses() {
    std::lock_guard<std::mutex> lock(triesMutex_);
    return tryStatuses_;
  }
  // A Send's event: the link has ended `n` tries that sent their request
  // (their waits over, the replies they took read).
  std::function<bool()> AfterTries(int n) {
    return [this, n] { return triesEnded_.load() >= n; };
  }
  // The first `shortTries` tries wait 30 ms for their first byte (a reply
  // after that is late); every later one waits long, so that a busy
  // machine cannot turn it into a time-out. With `lateComes` a late reply is
  // awaited long before another request goes out (the peer always sends
  // it); otherwise as long as the operation's own wait.
  // A reply that does not answer its try does not end the wait either:
  // tries that get one are given `shortMs` (their first byte comes within
  // it, however busy the machine).
  void Waits(int shortTries, bool lateComes = true, int shortMs = 30) {
    tries_ = 0;
    link_.SetReplyWaitAdjust([this, shortTries, lateComes, shortMs](comm::ReplyWait w) {
      if (tries_++ < shortTries) {
        w.firstByteMs = shortMs;
        w.totalMs = 2 * shortMs;
      } else {
        w.firstByteMs = kLongMs;
        w.totalMs = 2 * kLongMs;
      }
      w.gapMs = kLongMs;
      if (lateComes) w.lateMs = kLongMs;
      return w;
    });
  }
  std::size_t FrameBytes(std::size_t payloadLen) const {
    return protocol() == kProtocolAscii ? 1 + 2 * (payloadLen + 1) + 2 : payloadLen + 2;
  }

  CDriveLink link_;
  RegisterOps ops_{link_};
  std::atomic<int> tries_{0};
  std::atomic<int> triesEnded_{0};
  std::mutex triesMutex_;
  std::vector<LinkStatus> tryStatuses_;
};

// A reply whose first byte comes after the wait: the read fails with 1 and
// the late reply is read and dropped before the next request goes out, so
// the next read (of as many registers, elsewhere) gets its own values.
TEST_P(SerialReplyCheck, LateReplyIsDroppedBeforeTheNextRequest) {
  const uint8_t p = protocol();
  ScriptedPeer peer(p, [this, p](int k, const RequestPayload& q) {
    return std::vector<Send>{k == 0 ? Send{Normal(q, p), kLateMs, {}, AfterTries(1)} : Send{Normal(q, p)}};
  });
  OpenOn(peer);
  Waits(1);
  const OpResult late = ops_.ReadRegistersQuiet(0x01, 0x00, 1);
  EXPECT_EQ(late.code, 1);
  EXPECT_EQ(late.Value(0), 0);
  const OpResult next = ops_.ReadRegistersQuiet(0x02, 0x00, 1);
  ASSERT_EQ(next.code, 0);
  EXPECT_EQ(next.Value(0), ValueAt(0x0200)) << "not the late value " << ValueAt(0x0100);
  EXPECT_EQ(peer.Requests(), 2);
  EXPECT_EQ(link_.DroppedBytes(), FrameBytes(5));
}

// The drive answers the first try after its wait: the late reply is awaited
// and dropped before the retry goes out, so that the retry's reply is the
// only one on the line; the next request gets its own value.
TEST_P(SerialReplyCheck, LateReplyIsDroppedBeforeTheRetry) {
  const uint8_t p = protocol();
  ScriptedPeer peer(p, [this, p](int k, const RequestPayload& q) {
    return std::vector<Send>{k == 0 ? Send{Normal(q, p), kLateMs, {}, AfterTries(1)} : Send{Normal(q, p)}};
  });
  OpenOn(peer);
  Waits(1);
  SerialTransactions t(link_);
  const OpResult first = t.SerialReadMonitorRegister(0x05);
  ASSERT_EQ(first.code, 0);
  EXPECT_EQ(first.Value(0), ValueAt(0x1005));
  EXPECT_EQ(peer.Requests(), 2);
  EXPECT_EQ(link_.DroppedBytes(), FrameBytes(5));
  const OpResult second = t.SerialReadMonitorRegister(0x06);
  ASSERT_EQ(second.code, 0);
  EXPECT_EQ(second.Value(0), ValueAt(0x1006));
  EXPECT_EQ(peer.Requests(), 3);
  EXPECT_EQ(link_.DroppedBytes(), FrameBytes(5));
}

// A request answered twice: in one burst, or the second a moment later but
// before the next request. The first answer is taken; the second is dropped.
TEST_P(SerialReplyCheck, ASecondAnswerIsDropped) {
  const uint8_t p = protocol();
  for (int gapMs : {0, 50}) {
    SCOPED_TRACE(gapMs);
    ScriptedPeer peer(p, [p, gapMs](int k, const RequestPayload& q) {
      std::vector<uint8_t> once = Normal(q, p);
      if (k != 0) return std::vector<Send>{{once, 0}};
      if (gapMs == 0) {
        std::vector<uint8_t> twice = once;
        twice.insert(twice.end(), once.begin(), once.end());
        return std::vector<Send>{{twice, 0}};
      }
      return std::vector<Send>{{once, 0}, {once, gapMs}};
    });
    OpenOn(peer);
    Waits(0);
    const uint64_t droppedBefore = link_.DroppedBytes();
    const OpResult a = ops_.ReadRegistersQuiet(0x01, 0x00, 2);
    ASSERT_EQ(a.code, 0);
    EXPECT_EQ(a.Value(1), ValueAt(0x0101));
    ASSERT_TRUE(peer.WaitWritten(gapMs == 0 ? 1 : 2));
    const OpResult b = ops_.ReadRegistersQuiet(0x02, 0x00, 2);
    ASSERT_EQ(b.code, 0);
    EXPECT_EQ(b.Value(0), ValueAt(0x0200));
    EXPECT_EQ(b.Value(1), ValueAt(0x0201));
    EXPECT_EQ(link_.DroppedBytes() - droppedBefore, FrameBytes(7));
    link_.Close();
  }
}

// The link's clock for tries whose first bytes do not end their waits (a
// reply that answers another request, a stray byte), which the test wants
// short once those bytes are in, however long a loaded machine held the
// peer up before it put them on the line. It stands still until the
// peer's first frame is in (on the line whole and read by the link to its
// last byte), then runs as the steady clock does; as each of the peer's
// first `frames` frames is in, it skips `skipMs` ahead. A try whose total
// wait is long on both clocks so ends `totalMs - skipMs` after the first
// frame was in, and a later one at most that long after its own frame,
// never before it. (The link reads the clock after each read of the line.)
class HeldClock {
 public:
  HeldClock(const ScriptedPeer& peer, int skipMs, int frames = 1)
      : peer_(peer), skip_(std::chrono::milliseconds(skipMs)), frames_(frames) {}
  Clock::time_point operator()() {
    std::lock_guard lock(mutex_);
    const auto real = Clock::now();
    if (in_ > 0) value_ += real - lastReal_;
    lastReal_ = real;
    while (in_ < frames_ && peer_.ReadByLink(in_ + 1)) {
      ++in_;
      value_ += skip_;
    }
    return value_;
  }

 private:
  const ScriptedPeer& peer_;
  const Clock::duration skip_;
  const int frames_;
  std::mutex mutex_;
  int in_ = 0;  // frames in
  Clock::time_point value_ = Clock::now();
  Clock::time_point lastReal_ = value_;
};

// Replies meant for another request: each is a failed try, never data.
// The serial transactions try again and take the right reply; the register
// operations (one try) fail with 2.
TEST_P(SerialReplyCheck, ReplyMeantForAnotherRequestIsAFailedTry) {
  const uint8_t p = protocol();
  struct Case {
    const char* name;
    std::vector<uint8_t> wrong;  // payload of the wrong reply
    std::function<OpResult(CDriveLink&)> op;
    int code;
    int requests;
  } cases[] = {
      {"echo of another register to the scope command", {kStation, 6, 0x00, 0x5E, 0x00, 0x03},
       [](CDriveLink& l) { return SerialTransactions(l).SerialWriteScopeCommand(); }, 0, 2},
      {"echo of another value to a write", {kStation, 6, 0x01, 0x0D, 0x0B, 0xB8},
       [](CDriveLink& l) { return RegisterOps(l).WriteRegisterQuiet(0x01, 0x0D, 0x0F, 0xA0); }, 2, 1},
      {"another station's reply to a read", {2, 3, 2, 0x12, 0x34},
       [](CDriveLink& l) { return RegisterOps(l).ReadRegistersQuiet(0x01, 0x00, 1); }, 2, 1},
      {"a write's echo to a monitor read", {kStation, 6, 0x10, 0x05, 0x00, 0x01},
       [](CDriveLink& l) { return SerialTransactions(l).SerialReadMonitorRegister(0x05); }, 0, 2},
      {"another station's vendor block to a block request", [] {
         auto r = AnswerOf(MakeRequestPayload(kStation, kFnScope, 0x2510, 3));
         r[0] = 2;
         return r;
       }(),
       [](CDriveLink& l) { return SerialTransactions(l).SerialRequestScopeBlock(3); }, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPeer peer(p, [&c, p](int k, const RequestPayload& q) {
      return std::vector<Send>{{k == 0 ? Framed(c.wrong, p) : Normal(q, p), 0}};
    });
    OpenOn(peer);
    // Every try waits long for its reply; the first, which gets the wrong
    // one, ends kWrongTryMs after it was read (the right reply may still
    // come until then).
    link_.SetReplyWaitAdjust([](comm::ReplyWait w) {
      w.firstByteMs = w.totalMs = kLongMs;
      w.gapMs = kLongMs;
      return w;
    });
    HeldClock clock(peer, kLongMs - kWrongTryMs);
    link_.SetClock([&clock] { return clock(); });
    const OpResult r = c.op(link_);
    link_.SetClock(nullptr);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(peer.Requests(), c.requests);
    if (c.code == 0) {
      EXPECT_NE(r.Byte(1), 0) << "the right reply was taken";
      if (r.Byte(1) == kFnReadHolding) {
        EXPECT_EQ(r.Value(0), ValueAt(0x1005));
      }
      if (r.Byte(1) == kFnWriteSingle) {
        EXPECT_EQ(r.Byte(3), 0x5D);
      }
      if (r.Byte(1) == kFnScope) {
        EXPECT_EQ(r.Byte(3), 3);
        EXPECT_EQ(FrameWord(&r.reply[5]), BlockWord(3, 0));
      }
    } else {
      EXPECT_EQ(r.payload().size(), 0u) << "nothing of the wrong reply is data";
    }
    EXPECT_EQ(Shown(), 0u);
    link_.Close();
  }
}

// A capture readout whose first block is answered late, and again on the
// retry: block 2 gets its own words, not block 1's (a function-3 reply
// carries no address, so only the line's discipline keeps the blocks from
// shifting).
TEST_P(SerialReplyCheck, CaptureBlocksDoNotShift) {
  const uint8_t p = protocol();
  ScriptedPeer peer(p, [this, p](int k, const RequestPayload& q) {
    return std::vector<Send>{k == 0 ? Send{Normal(q, p), kLateMs, {}, AfterTries(1)} : Send{Normal(q, p)}};
  });
  OpenOn(peer);
  Waits(1);
  SerialTransactions t(link_);
  const int count = p == kProtocolAscii ? 40 : 95;
  const uint16_t first = 11000, second = static_cast<uint16_t>(11000 + count);
  const OpResult a = t.SerialReadScopeBlock(HighByte(first), LowByte(first));
  ASSERT_EQ(a.code, 0);
  const OpResult b = t.SerialReadScopeBlock(HighByte(second), LowByte(second));
  ASSERT_EQ(b.code, 0);
  for (int i = 0; i < count; ++i) {
    ASSERT_EQ(a.Value(static_cast<std::size_t>(i)), ValueAt(first + static_cast<uint32_t>(i))) << i;
    ASSERT_EQ(b.Value(static_cast<std::size_t>(i)), ValueAt(second + static_cast<uint32_t>(i))) << i;
  }
  EXPECT_EQ(peer.Requests(), 3);
  EXPECT_EQ(link_.DroppedBytes(), FrameBytes(3 + 2 * static_cast<std::size_t>(count)));
}

// A stray byte on the line, then the reply after the wait for its first
// byte: the byte is no frame, so the try ends with its reply still owed,
// and that reply is awaited and dropped before the retry goes out, as a
// lost one is. The next request, whose reply is slow to come, gets its own
// data, never the late reply of the one before (neither a vendor block
// reply, which names no block, nor a one-register read says whose it is).
TEST_P(SerialReplyCheck, AStrayByteLeavesTheReplyOwed) {
  const uint8_t p = protocol();
  // The first try waits this long once the stray byte is in (HeldClock),
  // far more than the line's silence: the byte ends neither its wait nor
  // the line. The late reply comes kLate after the first try ended; the
  // second operation's reply kSlow after its request, so that a late reply
  // left unawaited would come first.
  constexpr int kStrayTryMs = 30, kLate = 200, kSlow = 3 * kLate;
  struct Case {
    const char* name;
    uint32_t baud;
    uint8_t stray;
    std::function<OpResult(SerialTransactions&, int)> op;   // the operation's nth run (0, 1)
    std::function<bool(const OpResult&, int)> own;  // the nth run's own data
  } cases[] = {
      {"capture blocks 1 and 2 at 57600", 57600, 0x00,
       [](SerialTransactions& t, int n) { return t.SerialRequestScopeBlock(1 + n); },
       [](const OpResult& r, int n) {
         return r.payloadLen == 205u && FrameWord(&r.reply[5]) == BlockWord(static_cast<uint16_t>(1 + n), 0) &&
                FrameWord(&r.reply[5 + 2 * 99]) == BlockWord(static_cast<uint16_t>(1 + n), 99);
       }},
      {"monitor registers 0x100B and 0x100C at 9600", 9600, 0xFF,
       [](SerialTransactions& t, int n) { return t.SerialReadMonitorRegister(0x0B + n); },
       [](const OpResult& r, int n) { return r.Value(0) == ValueAt(0x100Bu + static_cast<uint32_t>(n)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_BaudRate = c.baud;
    ScriptedPeer peer(p, [this, &c, p](int k, const RequestPayload& q) {
      std::vector<uint8_t> r = AnswerOf(q);
      if (q[1] == kFnScope) {
        r[2] = 0x25;  // the request's constant bytes: the reply names no block
        r[3] = 0x10;
      }
      if (k == 0) return std::vector<Send>{{{c.stray}, 0}, {Framed(r, p), kLate, {}, AfterTries(1)}};
      return std::vector<Send>{{Framed(r, p), k == 1 ? 0 : kSlow}};
    });
    OpenOn(peer);
    // Every wait is long; the first try's ends kStrayTryMs after the stray
    // byte is in, however late the peer put it on the line.
    Waits(0);
    HeldClock clock(peer, 2 * kLongMs - kStrayTryMs);
    link_.SetClock([&clock] { return clock(); });
    SerialTransactions t(link_);
    for (int n = 0; n < 2; ++n) {
      const OpResult r = c.op(t, n);
      ASSERT_EQ(r.code, 0) << n;
      EXPECT_TRUE(c.own(r, n)) << "run " << n << " took the data of another request";
    }
    link_.SetClock(nullptr);
    EXPECT_EQ(peer.Requests(), 3);
    const std::vector<LinkStatus> tries = TryStatuses();
    ASSERT_EQ(tries.size(), 3u);
    EXPECT_EQ(tries[0], LinkStatus::CheckFailed) << "the first try ended with the stray byte and no frame";
    link_.Close();
  }
}

// The silence between frames, by the line's rate: 3.5 characters of 11 bits
// up to 19200 baud, 1.75 ms above, to the microsecond (not rounded up to a
// whole millisecond, and not 2 ms above 19200).
TEST(FrameSilence, ByTheRate) {
  const struct {
    uint32_t baud;
    long long micros;
  } cases[] = {{1200, 32084}, {2400, 16042}, {4800, 8021},  {9600, 4011},   {19200, 2006},
               {38400, 1750}, {57600, 1750}, {115200, 1750}, {0, 4011}};
  for (const auto& c : cases) EXPECT_EQ(comm::FrameSilence(c.baud).count(), c.micros) << c.baud;
}

// The silence before each request, as the drive sees it: from its reply,
// or from a stray byte after its reply, to the next request is never
// shorter than the silence at the line's rate (counted from the last byte
// received, and at either side of 19200 baud).
TEST_P(SerialReplyCheck, TheSilenceBeforeARequestIsKept) {
  const uint8_t p = protocol();
  const struct {
    uint32_t baud;
    int strayAfterMs;  // a stray byte this long after each reply; -1 none
  } cases[] = {{1200, 5}, {9600, -1}, {19200, -1}, {38400, -1}, {115200, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.baud);
    g_BaudRate = c.baud;
    const auto silence = comm::FrameSilence(c.baud);
    ScriptedPeer peer(p, [&c, p](int, const RequestPayload& q) {
      std::vector<Send> out{{Normal(q, p), 0}};
      if (c.strayAfterMs >= 0) out.push_back({{0x00}, c.strayAfterMs});
      return out;
    });
    OpenOn(peer);
    Waits(0, false);
    constexpr int kReads = 10;
    for (int k = 0; k < kReads; ++k) {
      const OpResult r = ops_.ReadRegistersQuiet(0x01, static_cast<uint8_t>(k), 1);
      ASSERT_EQ(r.code, 0) << k;
      EXPECT_EQ(r.Value(0), ValueAt(0x0100u + static_cast<uint32_t>(k)));
    }
    const std::vector<Clock::time_point> requests = peer.RequestTimes();
    const auto writes = peer.WriteTimes();
    ASSERT_EQ(requests.size(), static_cast<std::size_t>(kReads));
    std::vector<double> gaps;
    int strays = 0;  // gaps counted from a stray byte
    for (std::size_t k = 1; k < requests.size(); ++k) {
      // The peer's last byte before the request, as early as it can have
      // been on the line (the write's beginning; the link cannot read a
      // byte before): its reply, or the stray byte if that was written
      // whole before the link could have sent (the reply and the silence;
      // a later one, written late by a loaded peer, may have crossed the
      // request).
      Clock::time_point reply{}, last{};
      for (const auto& w : writes) {
        if (w.begun < requests[k - 1] || w.begun >= requests[k]) continue;
        if (reply == Clock::time_point{}) reply = last = w.begun;
        else if (w.ended < reply + silence) {
          last = w.begun;
          ++strays;
        }
      }
      ASSERT_NE(reply, Clock::time_point{}) << "request " << k << " went out before the reply to the one before";
      EXPECT_GE(requests[k] - last, silence) << "request " << k;
      gaps.push_back(std::chrono::duration<double, std::milli>(requests[k] - last).count());
    }
    if (c.strayAfterMs >= 0) {
      EXPECT_GT(strays, 0) << "the stray byte was there to be counted from";
    }
    std::sort(gaps.begin(), gaps.end());
    std::printf("%s at %u baud: silence %.3f ms, gaps from the last byte to the next request %.3f ms (least), "
                "%.3f ms (median)\n",
                p == kProtocolAscii ? "ASCII" : "RTU", c.baud, std::chrono::duration<double, std::milli>(silence).count(),
                gaps.front(), gaps[gaps.size() / 2]);
    link_.Close();
  }
}

// A reply whose byte count is not twice the registers asked (with as many
// data bytes as it says, and a good check): every try fails, 2, no data.
// The vendor block with fewer than its 200 data bytes fails the same way.
TEST_P(SerialReplyCheck, WrongByteCountIsNeverData) {
  const uint8_t p = protocol();
  ScriptedPeer peer(p, [p](int, const RequestPayload& q) {
    std::vector<uint8_t> r = AnswerOf(q);
    if (q[1] == kFnReadHolding) {
      r[2] = static_cast<uint8_t>(r[2] - 2);
      r.resize(r.size() - 2);
    } else {
      r[4] = 198;
      r.resize(r.size() - 2);
    }
    return std::vector<Send>{{Framed(r, p), 0}};
  });
  OpenOn(peer);
  // Every try waits long for its reply, and ends kWrongTryMs after the
  // wrong one is in (at most that long for the tries after the first).
  link_.SetReplyWaitAdjust([](comm::ReplyWait w) {
    w.firstByteMs = w.totalMs = kLongMs;
    w.gapMs = kLongMs;
    return w;
  });
  HeldClock clock(peer, kLongMs - kWrongTryMs, 7);
  link_.SetClock([&clock] { return clock(); });
  SerialTransactions t(link_);
  const OpResult block = t.SerialReadScopeBlock(HighByte(11000), LowByte(11000));
  EXPECT_EQ(block.code, 2);
  EXPECT_EQ(block.payload().size(), 0u);
  EXPECT_EQ(block.Value(0), 0);
  EXPECT_EQ(peer.Requests(), 3);
  const OpResult vendor = t.SerialRequestScopeBlock(1);
  EXPECT_EQ(vendor.code, 2);
  EXPECT_EQ(vendor.payload().size(), 0u);
  EXPECT_EQ(peer.Requests(), 6);
  EXPECT_EQ(ops_.ReadRegistersQuiet(0x01, 0x00, 3).code, 2);
  EXPECT_EQ(peer.Requests(), 7);
  link_.SetClock(nullptr);
}

// A stream poll whose line takes long to settle (the reply to the read
// before it is late): the poll's own late reply is awaited for the late
// wait counted from when the poll went out, not from when the call began,
// so the next read of as many registers gets its own values, never the
// poll's.
TEST_P(SerialReplyCheck, APollsLateWaitCountsFromItsRequest) {
  const uint8_t p = protocol();
  // The read's reply comes this long after it, well within its late wait;
  // the poll's reply this long after the poll, later than the late wait
  // counted from the call (which began as the read's try ended) but well
  // within the one counted from the poll's request.
  constexpr int kLate = 3000, kReadReply = 1500, kPollReply = 1800, kNextReply = 500;
  ScriptedPeer peer(p, [p](int k, const RequestPayload& q) {
    return std::vector<Send>{{Normal(q, p), k == 0 ? kReadReply : k == 1 ? kPollReply : kNextReply}};
  });
  OpenOn(peer);
  // The read and the poll wait briefly for their replies; the next read long.
  tries_ = 0;
  link_.SetReplyWaitAdjust([this](comm::ReplyWait w) {
    w.firstByteMs = tries_++ < 3 ? 30 : kLongMs;
    w.totalMs = 2 * w.firstByteMs;
    w.gapMs = kLongMs;
    w.lateMs = kLate;
    return w;
  });
  EXPECT_EQ(ops_.ReadRegistersQuiet(0x01, 0x00, 4).code, 1);
  comm::LinkRequest stream;
  stream.function = kFnReadHolding;
  stream.address = 0x2AF8;
  stream.countOrValue = 4;
  stream.protocol = p;
  EXPECT_EQ(link_.StreamPoll(stream, 30).status, LinkStatus::NoReply);
  const OpResult next = ops_.ReadRegistersQuiet(0x02, 0x00, 4);
  ASSERT_EQ(next.code, 0);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(next.Value(i), ValueAt(0x0200u + static_cast<uint32_t>(i))) << "not the poll's " << ValueAt(0x2AF8u + i);
  EXPECT_EQ(peer.Requests(), 3);
}

// Whose a value taken from the reply to another request is. The link's,
// unless the peer wrote that reply after the link's late wait for it had
// ended, or as a second answer to a request whose first (or a frame of its
// form) the link could take, more than the line's silence after it: Modbus
// replies carry no request number, so such a reply is taken by the next
// request of the same form, as the link's discipline allows.
enum class Whose { Link, LateReply, SecondAnswer };

const char* WhoseName(Whose w) {
  switch (w) {
    case Whose::Link: return "the link's: the peer answered within the waits the link keeps";
    case Whose::LateReply: return "the peer's: it wrote the reply after the link's late wait for it had ended";
    case Whose::SecondAnswer:
      return "the peer's: a second answer, written more than the silence after a frame the link could take for "
             "the request";
  }
  return "";
}

void PrintTo(Whose w, std::ostream* os) { *os << WhoseName(w); }

// Whether the reply to `a` passes the link's check as the reply to `b`: the
// same station and function, as many registers read, the same write.
bool SameForm(const RequestPayload& a, const RequestPayload& b) {
  if (a[0] != b[0] || a[1] != b[1]) return false;
  return a[1] == kFnReadHolding ? FrameWord(&a[4]) == FrameWord(&b[4]) : a == b;
}

// `reply`, the peer's write of the reply to the request `owner` sent, was
// taken by the request `taker` sent. `nextClearAt`: when the line was clear
// for the first request the link sent after the owner's (the time point's
// maximum: none). `writes`: all the peer wrote, each with the request it
// answers (`requests`, by the peer's count).
Whose Judge(const ScriptedPeer::Write& reply, const comm::TryRecord& owner, Clock::time_point nextClearAt,
            const comm::TryRecord& taker, const std::vector<ScriptedPeer::Write>& writes,
            const std::vector<RequestPayload>& requests, Clock::duration silence) {
  // On the line before the link last read it ahead of the taker: it was
  // there to be dropped.
  if (reply.ended < taker.clearAt) return Whose::Link;
  // Not certainly within the late wait.
  if (owner.owedUntil != Clock::time_point{} && reply.ended > owner.owedUntil) return Whose::LateReply;
  // A frame the link could take as the owner's reply: of its form, on the
  // line after the owner's request and before the next one's.
  for (const auto& w : writes) {
    if (w.request < 0 || static_cast<std::size_t>(w.request) >= requests.size() || &w == &reply) continue;
    if (SameForm(requests[static_cast<std::size_t>(w.request)], owner.payload) && w.begun >= owner.sentAt &&
        w.ended < nextClearAt && w.ended + silence <= reply.begun)
      return Whose::SecondAnswer;
  }
  return Whose::Link;
}

std::string Describe(const RequestPayload& q) {
  char text[64];
  if (q[1] == kFnReadHolding)
    std::snprintf(text, sizeof text, "a read of %u register%s at 0x%04X", FrameWord(&q[4]),
                  FrameWord(&q[4]) == 1 ? "" : "s", FrameWord(&q[2]));
  else std::snprintf(text, sizeof text, "a write of 0x%04X to 0x%04X", FrameWord(&q[4]), FrameWord(&q[2]));
  return text;
}

// The judgement by its rules: a reply on the line before the taker was
// clear is the link's whatever its time; one past the late wait the peer's;
// a second answer past the silence after a frame the link could take for
// the request the peer's, one within it (or after a frame of another form,
// or one that came before or after the request's time) the link's.
TEST(SoakJudgement, WhoseAWrongValueIs) {
  const auto t = Clock::time_point{} + std::chrono::hours(1);
  const auto at = [t](double ms) { return t + std::chrono::microseconds(static_cast<long long>(ms * 1000)); };
  const auto silence = std::chrono::microseconds(1750);
  const RequestPayload read2 = MakeRequestPayload(kStation, kFnReadHolding, 0x0100, 2);
  const RequestPayload read2b = MakeRequestPayload(kStation, kFnReadHolding, 0x0200, 2);
  const RequestPayload read3 = MakeRequestPayload(kStation, kFnReadHolding, 0x0100, 3);
  comm::TryRecord owner;
  owner.payload = read2;
  owner.sent = true;
  owner.sentAt = at(0);
  owner.ended = at(3);
  owner.owedUntil = at(2003);
  comm::TryRecord taker;
  taker.payload = read2b;
  taker.sent = true;
  const struct {
    const char* name;
    double clear;                       // the taker found the line clear
    double begun, ended;                // the reply taken (to request 0)
    double earlierBegun, earlierEnded;  // an earlier write; -1: none
    int earlierRequest;                 // the request it answers
    Whose whose;
  } cases[] = {
      {"written after the late wait", 2100, 2200, 2200.1, -1, -1, 0, Whose::LateReply},
      {"its write crossing the end of the late wait", 2003, 2002.9, 2003.1, -1, -1, 0, Whose::LateReply},
      {"written within the late wait", 2001, 2002, 2002.5, -1, -1, 0, Whose::Link},
      {"late, but on the line before the taker was clear", 2100, 2050, 2099, -1, -1, 0, Whose::Link},
      {"a second answer past the silence", 40, 50, 52, 10, 10.1, 0, Whose::SecondAnswer},
      {"a second answer after a frame of the same form", 40, 50, 52, 10, 10.1, 2, Whose::SecondAnswer},
      {"a second answer within the silence", 11, 11.5, 12, 10, 10.1, 0, Whose::Link},
      {"after a frame of another form", 40, 50, 52, 10, 10.1, 1, Whose::Link},
      {"after a frame written before the request went out", 40, 50, 52, -0.5, -0.1, 0, Whose::Link},
      {"after a frame written after the next request's line was clear", 40, 50, 52, 25, 25.1, 0, Whose::Link},
  };
  const auto nextClear = at(20);
  const std::vector<RequestPayload> requests{read2, read3, read2b};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    taker.clearAt = at(c.clear);
    taker.sentAt = at(c.clear + 0.1);
    std::vector<ScriptedPeer::Write> writes;
    if (c.earlierBegun != -1) writes.push_back({at(c.earlierBegun), at(c.earlierEnded), c.earlierRequest});
    writes.push_back({at(c.begun), at(c.ended), 0});
    EXPECT_EQ(Judge(writes.back(), owner, nextClear, taker, writes, requests, silence), c.whose);
  }
}

// 5,000 requests in each framing (reads of 1-4 registers, writes, monitor
// reads with their three tries, stream polls), the drive answering some of
// them after the first-byte wait and some twice. Whatever fails, no value
// taken ever comes from a reply to another request, unless the peer wrote
// that reply outside the waits the link keeps (a loaded machine may hold
// it up that long): each such value tells its story, and whose it is.
TEST_P(SerialReplyCheck, SoakOfLateAndDoubleAnswers) {
  const uint8_t p = protocol();
  constexpr int kRequests = 5000;
  constexpr int kFirstByteMs = 3;
  constexpr int kLateWaitMs = 2000;
  std::atomic<int> late{0}, doubled{0};
  const uint32_t seed = testsupport::TestSeed();
  SCOPED_TRACE(testsupport::SeedTrace(seed));
  std::mt19937 peerRandom(1234u + p + seed);
  std::mutex peerMutex;
  // A read's first register holds the number of the request (as the peer
  // counts them), so that a value taken names the request whose reply it
  // is; the others hold their own values.
  ScriptedPeer peer(p, [&](int k, const RequestPayload& q) {
    std::lock_guard<std::mutex> lock(peerMutex);
    const int roll = static_cast<int>(peerRandom() % 100);
    std::vector<uint8_t> answer = AnswerOf(q);
    if (q[1] == kFnReadHolding) {
      answer[3] = static_cast<uint8_t>(HighByte(k));
      answer[4] = static_cast<uint8_t>(LowByte(k));
    }
    std::vector<uint8_t> once = Framed(answer, p);
    if (roll < 6) {
      ++late;
      return std::vector<Send>{{once, kFirstByteMs + 1 + static_cast<int>(peerRandom() % 3)}};
    }
    if (roll < 16) {
      ++doubled;
      std::vector<uint8_t> twice = once;
      twice.insert(twice.end(), once.begin(), once.end());
      return std::vector<Send>{{twice, 0}};
    }
    return std::vector<Send>{{once, 0}};
  });
  OpenOn(peer);
  // Short waits for the first byte (late replies are the subject); a reply
  // under way is read whole; a late one comes a few milliseconds after the
  // wait and is awaited for up to 2 s.
  link_.SetReplyWaitAdjust([](comm::ReplyWait w) {
    w.firstByteMs = kFirstByteMs;
    w.totalMs = 2 * kFirstByteMs;
    w.gapMs = kLongMs;
    w.lateMs = kLateWaitMs;
    return w;
  });
  // The link's tries, and the request each sent by the peer's count.
  std::vector<comm::TryRecord> tries;
  std::vector<int> requestOf;  // by try; -1: it only listened
  std::vector<std::size_t> tryOf;  // by request
  link_.SetTryObserver([&](const comm::TryRecord& r) {
    requestOf.push_back(r.sent ? static_cast<int>(tryOf.size()) : -1);
    if (r.sent) tryOf.push_back(tries.size());
    tries.push_back(r);
  });
  SerialTransactions t(link_);
  std::mt19937 random(99u + p + seed);
  int taken = 0, failed = 0, shortWaits = 0;
  struct Wrong {
    int op;
    RequestPayload asked;
    std::size_t taker;  // the try that took the reply
    int answers;        // the request whose reply it is (the peer's count); -1: none found
  };
  std::vector<Wrong> wrongs;
  std::vector<std::pair<std::size_t, std::size_t>> opTries;  // by operation
  comm::LinkRequest stream;
  stream.function = kFnReadHolding;
  stream.address = 0x2AF8;
  stream.countOrValue = 4;
  stream.protocol = p;
  const RequestPayload streamPayload = MakeRequestPayload(kStation, kFnReadHolding, stream.address, 4);
  // Whether request `k` (a number a reply gave) went out in this operation.
  const auto sentHere = [&](int k, std::size_t firstTry) {
    return k >= 0 && static_cast<std::size_t>(k) < tryOf.size() && tryOf[static_cast<std::size_t>(k)] >= firstTry;
  };
  for (int n = 0; n < kRequests; ++n) {
    const int kind = static_cast<int>(random() % 4);
    const uint16_t address = static_cast<uint16_t>(0x0100 + random() % 0x300);
    const std::size_t firstTry = tries.size();
    bool ok = false, right = true;
    RequestPayload asked{};
    int answers = -1;
    if (kind == 0) {
      const int count = 1 + static_cast<int>(random() % 4);
      asked = MakeRequestPayload(kStation, kFnReadHolding, address, static_cast<uint16_t>(count));
      const OpResult r = ops_.ReadRegistersQuiet(HighByte(address), LowByte(address), count);
      ok = r.code == 0;
      answers = r.Value(0);
      right = sentHere(answers, firstTry) && r.Byte(2) == 2 * count;
      for (int i = 1; ok && i < count; ++i)
        right = right && r.Value(static_cast<std::size_t>(i)) == ValueAt(address + static_cast<uint32_t>(i));
    } else if (kind == 1) {
      const uint16_t value = static_cast<uint16_t>(random());
      asked = MakeRequestPayload(kStation, kFnWriteSingle, address, value);
      const OpResult r = ops_.WriteRegisterQuiet(HighByte(address), LowByte(address), HighByte(value), LowByte(value));
      ok = r.code == 0;
      right = !ok || (FrameWord(&r.reply[2]) == address && FrameWord(&r.reply[4]) == value);
      if (ok && !right) {
        // An echo names no request: the last one it echoes.
        const RequestPayload echoed =
            MakeRequestPayload(kStation, kFnWriteSingle, FrameWord(&r.reply[2]), FrameWord(&r.reply[4]));
        for (std::size_t k = 0; k < tryOf.size(); ++k)
          if (tries[tryOf[k]].payload == echoed) answers = static_cast<int>(k);
      }
    } else if (kind == 2) {
      const int lo = static_cast<int>(random() % 256);
      asked = MakeRequestPayload(kStation, kFnReadHolding, static_cast<uint16_t>(0x1000 | lo), 1);
      const OpResult r = t.SerialReadMonitorRegister(lo);
      ok = r.code == 0;
      answers = r.Value(0);
      right = sentHere(answers, firstTry);
    } else {
      asked = streamPayload;
      const comm::LinkReply r = link_.StreamPoll(stream, kFirstByteMs);
      ok = r.status == LinkStatus::Ok;
      // A poll may take the reply to an earlier poll: the same registers.
      if (ok) answers = ReplyValue(r.frame.bytes.data(), 0);
      right = answers >= 0 && static_cast<std::size_t>(answers) < tryOf.size() &&
              tries[tryOf[static_cast<std::size_t>(answers)]].payload == streamPayload;
      for (std::size_t i = 1; ok && i < 4; ++i)
        right = right && ReplyValue(r.frame.bytes.data(), i) == ValueAt(0x2AF8 + i);
    }
    opTries.emplace_back(firstTry, tries.size());
    if (ok) ++taken;
    else ++failed;
    if (ok && !right) wrongs.push_back({n, asked, tries.size() - 1, answers});
  }
  link_.SetTryObserver(nullptr);
  // The link keeps the late wait it was given for each reply that did not
  // come (the judgement below counts on it): from the end of the try, and
  // for a poll at least from when it went out, however long the line took
  // to settle before it.
  for (const auto& r : tries)
    if (r.owedUntil != Clock::time_point{} &&
        r.owedUntil < (r.payload == streamPayload ? r.sentAt : r.ended) + std::chrono::milliseconds(kLateWaitMs))
      ++shortWaits;
  EXPECT_EQ(shortWaits, 0) << "tries whose late wait was cut short";

  // How far the load held the peer up: the longest from a request going
  // out to the peer reading it, and to the peer beginning its reply (a late
  // one is meant to come a few milliseconds after the first-byte wait; the
  // link awaits it for 2 s).
  EXPECT_TRUE(peer.WaitIdle(static_cast<int>(tryOf.size())));
  const auto writes = peer.WriteTimes();
  const auto read = peer.RequestTimes();
  double longestRead = 0, longestReply = 0;
  for (std::size_t k = 0; k < read.size() && k < tryOf.size(); ++k)
    longestRead =
        std::max(longestRead, std::chrono::duration<double, std::milli>(read[k] - tries[tryOf[k]].sentAt).count());
  for (const auto& w : writes)
    if (w.request >= 0 && static_cast<std::size_t>(w.request) < tryOf.size())
      longestReply = std::max(longestReply, std::chrono::duration<double, std::milli>(
                                                 w.begun - tries[tryOf[static_cast<std::size_t>(w.request)]].sentAt)
                                                 .count());

  // Each wrong value's story, on the time of the soak's first request.
  int linkWrong = 0, lateWrong = 0, secondWrong = 0;
  std::string stories;
  if (!wrongs.empty()) {
    const auto requests = peer.RequestsRead();
    const auto t0 = tries.front().clearAt;
    const auto ms = [t0](Clock::time_point at) {
      char text[32];
      if (at == Clock::time_point{}) return std::string("none");
      std::snprintf(text, sizeof text, "%.3f", std::chrono::duration<double, std::milli>(at - t0).count());
      return std::string(text);
    };
    const auto opOf = [&opTries](std::size_t tryIndex) {
      for (std::size_t o = 0; o < opTries.size(); ++o)
        if (tryIndex >= opTries[o].first && tryIndex < opTries[o].second) return static_cast<int>(o);
      return -1;
    };
    for (const Wrong& w : wrongs) {
      // The taker's request: its own, or the poll it listened for.
      int takerRequest = -1;
      for (std::size_t i = w.taker + 1; i-- > 0 && takerRequest < 0;) takerRequest = requestOf[i];
      // A poll that only listened took it for the poll it listened for.
      const comm::TryRecord& taker =
          tries[tries[w.taker].sent || takerRequest < 0 ? w.taker : tryOf[static_cast<std::size_t>(takerRequest)]];
      char line[768];
      std::snprintf(line, sizeof line,
                    "wrong value %zu: operation %d, %s; request #%d (line clear %s ms, sent %s, its wait ended %s) "
                    "took ",
                    static_cast<std::size_t>(&w - wrongs.data()) + 1, w.op, Describe(w.asked).c_str(), takerRequest,
                    ms(taker.clearAt).c_str(), ms(taker.sentAt).c_str(), ms(tries[w.taker].ended).c_str());
      std::string story = line;
      const std::size_t k = static_cast<std::size_t>(w.answers);
      if (w.answers < 0 || k >= tryOf.size() || k >= requests.size()) {
        std::snprintf(line, sizeof line, "a reply naming request #%d, which the link never sent", w.answers);
        story += line;
        ++linkWrong;
        stories += story + "; judged the link's\n";
        continue;
      }
      const comm::TryRecord& owner = tries[tryOf[k]];
      // The peer's write of that reply: the first on the line after the
      // taker was clear (those before it were there to be dropped).
      const ScriptedPeer::Write* reply = nullptr;
      for (const auto& x : writes)
        if (x.request == w.answers && (!reply || reply->ended < taker.clearAt)) reply = &x;
      std::snprintf(line, sizeof line,
                    "the reply to request #%d, %s (operation %d; sent %s, its wait ended %s, late wait until %s). "
                    "The peer read #%d at %s",
                    w.answers, Describe(owner.payload).c_str(), opOf(tryOf[k]), ms(owner.sentAt).c_str(),
                    ms(owner.ended).c_str(), ms(owner.owedUntil).c_str(), w.answers, ms(read[k]).c_str());
      story += line;
      if (requests[k] != owner.payload) story += " (not the request the link sent as it)";
      if (!reply) {
        story += " and never wrote its reply";
        ++linkWrong;
        stories += story + "; judged the link's\n";
        continue;
      }
      char lateBy[48] = "no late wait: the link took a reply for it";
      if (owner.owedUntil != Clock::time_point{})
        std::snprintf(lateBy, sizeof lateBy, "%+.3f ms against the late wait's end",
                      std::chrono::duration<double, std::milli>(reply->begun - owner.owedUntil).count());
      std::snprintf(line, sizeof line, " and wrote the reply %s-%s ms (%.3f ms after reading the request; %s)",
                    ms(reply->begun).c_str(), ms(reply->ended).c_str(),
                    std::chrono::duration<double, std::milli>(reply->begun - read[k]).count(), lateBy);
      story += line;
      if (takerRequest >= 0 && static_cast<std::size_t>(takerRequest) < read.size()) {
        story += "; it read #" + std::to_string(takerRequest) + " at " +
                 ms(read[static_cast<std::size_t>(takerRequest)]);
        // The taker's own reply, which the one taken stood in for.
        for (const auto& x : writes)
          if (x.request == takerRequest) {
            std::snprintf(line, sizeof line, " and wrote its reply %s-%s ms (%+.3f ms against its wait's end)",
                          ms(x.begun).c_str(), ms(x.ended).c_str(),
                          std::chrono::duration<double, std::milli>(x.begun - tries[w.taker].ended).count());
            story += line;
            break;
          }
      }
      const Clock::time_point nextClearAt =
          k + 1 < tryOf.size() ? tries[tryOf[k + 1]].clearAt : Clock::time_point::max();
      const Whose whose =
          Judge(*reply, owner, nextClearAt, taker, writes, requests, comm::FrameSilence(g_BaudRate.load()));
      if (whose == Whose::Link) ++linkWrong;
      else if (whose == Whose::LateReply) ++lateWrong;
      else ++secondWrong;
      stories += story + "; judged " + WhoseName(whose) + "\n";
    }
    std::printf("%s", stories.c_str());
  }
  std::printf("soak %s: %d requests, %d taken, %d failed, %d answered late, %d answered twice, %llu bytes dropped, "
              "%zu wrong values taken (%d the link's, %d written after its late wait, %d second answers past the "
              "silence); the peer read a request up to %.1f ms after it went out, began a reply up to %.1f ms after\n",
              p == kProtocolAscii ? "ASCII" : "RTU", kRequests, taken, failed, late.load(), doubled.load(),
              static_cast<unsigned long long>(link_.DroppedBytes()), wrongs.size(), linkWrong, lateWrong, secondWrong,
              longestRead, longestReply);
  EXPECT_EQ(linkWrong, 0) << "the stories above tell whose each wrong value is";
  // The faults were there to be mishandled.
  EXPECT_GT(late.load(), 0);
  EXPECT_GT(doubled.load(), 0);
  EXPECT_GT(link_.DroppedBytes(), 0u);
  EXPECT_GT(taken, kRequests / 2);
}

// Requests sent back to back before the drive has read any: clearing the
// line before a request drops what came in, never what is still going out,
// so a broadcast followed at once by the next request reaches the drive whole.
TEST_P(SerialReplyCheck, RequestsSentBackToBackAllReachTheDrive) {
  testsupport::PtyPair pty;
  g_ComPortName.set(QString::fromStdString(pty.slavePath()));
  ASSERT_TRUE(link_.Open()) << link_.LastError().toStdString();
  const RequestPayload broadcast = MakeRequestPayload(0, kFnWriteSingle, 0x2000, 6);
  const RequestPayload next = MakeRequestPayload(0, kFnWriteSingle, 0x2000, 7);
  ASSERT_TRUE(link_.SendOnly(broadcast, protocol()));
  ASSERT_TRUE(link_.SendOnly(next, protocol()));
  std::vector<uint8_t> expected;
  for (const RequestPayload& q : {broadcast, next}) {
    const std::vector<uint8_t> framed = Framed(std::vector<uint8_t>(q.begin(), q.end()), protocol());
    expected.insert(expected.end(), framed.begin(), framed.end());
  }
  EXPECT_EQ(pty.ReadMaster(expected.size(), kLongMs), expected);
}

// The answer to read request number `k` of one register: the value k, so
// that a reply taken for a later request shows.
std::vector<uint8_t> Numbered(const RequestPayload& q, int k, uint8_t protocol) {
  return Framed({q[0], q[1], 2, static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k & 0xFF)}, protocol);
}

std::vector<uint8_t> Chars(const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text)); }

// Noise before the reply, the reply a moment later: the noise is no reply
// and does not end the wait. The noise begins like a reply of ours (station,
// function code, the start of a frame) and fails its check once the reply's
// first bytes would complete it; the reply after it is found and taken, and
// each read gets the value of its own request.
TEST_P(SerialReplyCheck, NoiseBeforeTheReplyDoesNotEndTheWait) {
  const uint8_t p = protocol();
  ScriptedPeer peer(p, [p](int k, const RequestPayload& q) {
    const std::vector<uint8_t> noise =
        p == kProtocolAscii ? Chars(":01030") : std::vector<uint8_t>{kStation, 3, 2, 0x55, 0xAA, 0x00};
    return std::vector<Send>{{noise, 0}, {Numbered(q, k, p), 2}};
  });
  OpenOn(peer);
  Waits(0, false);
  for (int k = 0; k < 3; ++k) {
    const OpResult r = ops_.ReadRegistersQuiet(0x01, 0x00, 1);
    ASSERT_EQ(r.code, 0) << k;
    EXPECT_EQ(r.Value(0), k);
  }
  EXPECT_EQ(peer.Requests(), 3);
  EXPECT_EQ(Shown(), 0u);
}

// A second answer that comes inside the line's silence between frames (here
// 1 ms after the first, at 1200 baud where the silence is 32 ms) is dropped
// before the next request goes out: the next read of the same register
// gets the value of its own request, never the duplicate. (The drive
// answers 3 ms after each request, so that a request sent at once after a
// reply would meet the duplicate before its own reply.) Where a loaded
// machine held the duplicate up past the silence, it came after every wait
// and may be taken: then only the reads' success is checked.
TEST_P(SerialReplyCheck, ADuplicateInsideTheSilenceIsDropped) {
  const uint8_t p = protocol();
  g_BaudRate = 1200;
  ScriptedPeer peer(p, [p](int k, const RequestPayload& q) {
    return std::vector<Send>{{Numbered(q, k, p), 3}, {Numbered(q, k, p), 4}};
  });
  OpenOn(peer);
  Waits(0, false);
  int wrong = 0;
  for (int k = 0; k < 8; ++k) {
    const OpResult r = ops_.ReadRegistersQuiet(0x01, 0x00, 1);
    ASSERT_EQ(r.code, 0) << k;
    if (r.Value(0) != k) ++wrong;
  }
  EXPECT_EQ(peer.Requests(), 8);
  ASSERT_TRUE(peer.WaitWritten(16));
  // Each request's two answers, in order: the duplicate was inside the
  // silence when its write ended before the first began and the silence.
  const auto writes = peer.WriteTimes();
  bool inside = true;
  for (std::size_t k = 0; k + 1 < writes.size(); k += 2)
    inside = inside && writes[k + 1].ended < writes[k].begun + comm::FrameSilence(1200);
  if (inside) {
    EXPECT_EQ(wrong, 0);
  }
}

// A line that never falls silent (a zero every millisecond, far more often
// than the line's silence between frames, 32 ms at 1200 baud) after a
// request that got no reply: the owed reply is awaited until its own time
// only, the next request is not sent, and the read fails with the
// communication message. The link's bounds: the owed reply's late wait and
// the silence's (the try's own wait); the call ends within their sum,
// however many bytes keep coming. Where the machine held the noise up for
// as long as the silence, the line did fall silent and a request may go
// out: then only the failure and the bounds hold.
TEST_P(SerialReplyCheck, ALineThatNeverFallsSilentFailsWithinTheBound) {
  const uint8_t p = protocol();
  g_BaudRate = 1200;
  const auto silence = std::chrono::microseconds(3500 * 11 * 1000 / 1200);
  ScriptedPeer peer(p, [](int, const RequestPayload&) { return std::vector<Send>{}; });
  OpenOn(peer);
  link_.SetReplyWaitAdjust([](comm::ReplyWait w) {
    w.firstByteMs = w.totalMs = 100;
    w.lateMs = 300;
    return w;
  });
  EXPECT_EQ(ops_.ReadRegistersQuiet(0x01, 0x00, 1).code, 1);
  ASSERT_TRUE(peer.WaitRequests(1));
  ASSERT_EQ(peer.Requests(), 1);
  peer.StartNoise(0x00, 1);
  const auto start = Clock::now();
  const OpResult r = ops_.ReadRegisters(0x02, 0x00, 1);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  peer.StopNoise();
  ASSERT_TRUE(peer.WaitSettled());  // a request that did go out is counted
  EXPECT_NE(r.code, 0);
  EXPECT_EQ(r.payload().size(), 0u);
  EXPECT_EQ(Texts().size(), 1) << "the failure is reported";
  if (peer.LongestNoiseGap() < silence) {
    EXPECT_EQ(peer.Requests(), 1) << "nothing is sent onto a line that does not fall silent";
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("通讯异常，请重试！")});
  }
  // The owed reply's late wait, 300 ms from the end of its try, then the
  // silence, at most the try's own 100 ms. Without the bounds the wait runs
  // until 4096 bytes of noise have come (over 4 s).
  const int ownBound = 300 + 100;
  EXPECT_LT(took, 2 * ownBound + 1500) << "the bound is " << ownBound << " ms";
  // The monitor read (the IO trace's): each of its three tries fails after
  // its own wait, unsent, with the line error.
  const int sent = peer.Requests();
  peer.StartNoise(0x00, 1);
  SerialTransactions t(link_);
  const auto monitorStart = Clock::now();
  const OpResult monitor = t.SerialReadMonitorRegister(0x05);
  const auto monitorTook =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - monitorStart).count();
  peer.StopNoise();
  ASSERT_TRUE(peer.WaitSettled());
  EXPECT_NE(monitor.code, 0);
  if (peer.LongestNoiseGap() < silence) {
    EXPECT_EQ(monitor.code, 11);
    EXPECT_EQ(peer.Requests(), sent);
  }
  EXPECT_LT(monitorTook, 3 * 100 + 1500) << "three tries of 100 ms";
}

// A drive whose vendor block reply does not name the block in bytes 2-3
// (only the station, 0x47, the 200 data bytes from byte 5 and the check
// are the reply's): the block is taken on the first try.
TEST_P(SerialReplyCheck, AVendorBlockReplyWithoutTheBlockNumberIsTaken) {
  const uint8_t p = protocol();
  ScriptedPeer peer(p, [p](int, const RequestPayload& q) {
    std::vector<uint8_t> r = AnswerOf(q);
    r[2] = 0x25;  // the request's constant bytes, not the block number
    r[3] = 0x10;
    return std::vector<Send>{{Framed(r, p), 0}};
  });
  OpenOn(peer);
  Waits(0, false);
  SerialTransactions t(link_);
  const OpResult block = t.SerialRequestScopeBlock(3);
  ASSERT_EQ(block.code, 0);
  EXPECT_EQ(block.payloadLen, 205u);
  EXPECT_EQ(FrameWord(&block.reply[5]), BlockWord(3, 0));
  EXPECT_EQ(FrameWord(&block.reply[5 + 2 * 99]), BlockWord(3, 99));
  EXPECT_EQ(peer.Requests(), 1);
}

// A reply owed when the line settings change (detection walks the rates
// on one port) is still awaited: a pseudo-terminal carries it whatever the
// settings, and a line set back reads it. The late reply comes after the
// change and before the reply to the next request would: that request goes
// out once the late reply came, and takes its own.
TEST_P(SerialReplyCheck, ALateReplyIsAwaitedAcrossASettingsChange) {
  const uint8_t p = protocol();
  ScriptedPeer peer(p, [this, p](int k, const RequestPayload& q) {
    return std::vector<Send>{k == 0 ? Send{Numbered(q, k, p), kLateMs, {}, AfterTries(1)}
                                    : Send{Numbered(q, k, p), 2 * kLateMs}};
  });
  OpenOn(peer);
  Waits(1);
  EXPECT_EQ(ops_.ReadRegistersQuiet(0x01, 0x00, 1).code, 1);
  g_BaudRate = 57600;
  ASSERT_TRUE(link_.ApplyPortSettings());
  const OpResult r = ops_.ReadRegistersQuiet(0x02, 0x00, 1);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.Value(0), 1) << "not the late reply to the request before the change";
  EXPECT_EQ(peer.Requests(), 2);
  EXPECT_TRUE(peer.RequestTimes().back() >= peer.WriteTimes().front().ended)
      << "the next request went out before the late reply came";
}

// The oscilloscope's stream polls when one reply is lost: the polls listen
// for it until it is no longer owed (its due time and the horizon after
// it), then send again, and from the next answered poll on every poll sends
// its request and takes its reply at once (the lost reply's time does not
// carry over to the polls after it). The link's clock is the test's: it
// stands still but for a step past the lost reply's due time and one past
// its horizon.
TEST_P(SerialReplyCheck, AStreamIsBackAtItsPeriodAfterALostReply) {
  const uint8_t p = protocol();
  ScriptedPeer peer(p, [p](int k, const RequestPayload& q) {
    return k == 1 ? std::vector<Send>{} : std::vector<Send>{{Numbered(q, k, p), 0}};
  });
  OpenOn(peer);
  std::atomic<long long> nowMs{0};
  link_.SetClock([&] { return Clock::time_point{} + std::chrono::milliseconds(nowMs.load()); });
  // The reply is due for 200 ms and owed for 200 more; the polls' own
  // waits are as given.
  link_.SetReplyWaitAdjust([](comm::ReplyWait w) {
    if (w.lateMs > 0) w.totalMs = w.lateMs = 200;
    return w;
  });
  comm::LinkRequest q;
  q.function = kFnReadHolding;
  q.address = 0x2AF8;
  q.countOrValue = 1;
  q.protocol = p;
  comm::LinkReply r = link_.StreamPoll(q, kLongMs);
  ASSERT_EQ(r.status, LinkStatus::Ok);
  // The lost reply: the poll and the next one only listen. (The peer may
  // read the lost one's request after its poll ended.)
  EXPECT_EQ(link_.StreamPoll(q, 20).status, LinkStatus::NoReply);
  EXPECT_EQ(link_.StreamPoll(q, 20).status, LinkStatus::NoReply);
  ASSERT_TRUE(peer.WaitSettled());
  EXPECT_EQ(peer.Requests(), 2);
  // Past the due time, inside the horizon: the reply may still come, and
  // the polls still only listen for it.
  nowMs = 250;
  EXPECT_EQ(link_.StreamPoll(q, 20).status, LinkStatus::NoReply);
  ASSERT_TRUE(peer.WaitSettled());
  EXPECT_EQ(peer.Requests(), 2);
  nowMs = 450;  // past the horizon
  for (int k = 2; k < 12; ++k) {
    r = link_.StreamPoll(q, kLongMs);
    ASSERT_EQ(r.status, LinkStatus::Ok) << k;
    EXPECT_EQ(ReplyValue(r.frame.bytes.data(), 0), k);
    EXPECT_EQ(peer.Requests(), k + 1) << "each poll sends its own request";
  }
  link_.SetClock(nullptr);
}

// Calls the program's leaving off when the test ends, however it ends.
struct StayAtEnd {
  ~StayAtEnd() { drive::DriveSequence::Instance().Stay(); }
};

// A stop behind a read that the drive answers late, after the stop's echo:
// the stop's write goes out without awaiting that reply (it could not pass
// for the echo), and the owner's next read, of another register of the
// same form, awaits the cut read's reply and drops it before its own
// request goes out, so it takes its own value. The owners whose next read
// goes (a poll's, a read of no sequence).
TEST_P(SerialReplyCheck, TheReadAfterAStopDoesNotTakeTheCutReadsReply) {
  const uint8_t p = protocol();
  for (const commtest::StopBehindReadCase& c : commtest::StopBehindReadCases()) {
    if (c.owner == commtest::StopBehindReadCase::Owner::Sequence || !c.stopPress || c.language != 1) continue;
    SCOPED_TRACE(c.name);
    std::atomic<ScriptedPeer*> self{nullptr};
    // The cut read's reply comes once the peer has read the stop's write;
    // the next read's well after that.
    ScriptedPeer peer(p, [&self, p](int k, const RequestPayload& q) {
      if (k == 0) return std::vector<Send>{{Normal(q, p), 20, {}, [&self] { return self.load()->Requests() >= 2; }}};
      return std::vector<Send>{{Normal(q, p), k == 1 ? 0 : 2 * kLateMs}};
    });
    self = &peer;
    OpenOn(peer);
    Waits(0);
    int reads = 0;
    OpResult next;
    commtest::StopBehindRead s;
    s.read = [&] {
      const int n = reads++;
      const OpResult r = ops_.ReadRegisters(n == 0 ? 0x01 : 0x02, 0x00, 1);
      if (n == 1) next = r;
      return r;
    };
    s.readArrived = [&] { return peer.Requests() >= 1; };
    s.stop = [this] { RegisterOps(link_).WriteRegister(0x01, 0x0D, 0x0F, 0xA0); };
    s.stopArrived = [&] { return peer.Requests() >= 2; };
    const commtest::StopBehindReadOutcome o = commtest::RunStopBehindRead(c, s, kLongMs / 2, [] {});
    commtest::ExpectTheStopWentFirst(c, o);
    ASSERT_EQ(next.code, 0);
    EXPECT_EQ(next.Value(0), ValueAt(0x0200)) << "not the cut read's value " << ValueAt(0x0100);
    EXPECT_EQ(peer.Requests(), 3);
    link_.Close();
  }
}

// Leaving while a read of a capture block at 1200 baud waits for a drive
// that answers only after a while (the first byte awaited long): the read
// ends at once, without that answer, and no other request goes out. Once
// the user stayed, the next read of the same form awaits and drops the
// abandoned reply before its own request goes out, and takes its own reply
// (which the drive sends later than the abandoned one came). Leaving again
// between exchanges then cuts nothing.
TEST_P(SerialReplyCheck, LeavingCutsAReadAndItsLateReplyIsNotTaken) {
  const uint8_t p = protocol();
  g_BaudRate = 1200;
  // The abandoned answer comes long after the request, so that the thread
  // that leaves has time to do so however crowded the machine is.
  constexpr int kAbandonedAnsweredMs = 3000, kNextAnsweredMs = 1000;
  ScriptedPeer peer(p, [p](int k, const RequestPayload& q) {
    return std::vector<Send>{{Normal(q, p), k == 0 ? kAbandonedAnsweredMs : k == 1 ? kNextAnsweredMs : 0}};
  });
  OpenOn(peer);
  StayAtEnd stay;
  // Only a cut or a wrong reply can end a read before its reply comes.
  link_.SetReplyWaitAdjust([](comm::ReplyWait w) {
    w.firstByteMs = kLongMs;
    w.totalMs = 2 * kLongMs;
    return w;
  });
  SerialTransactions t(link_);
  std::atomic<Clock::rep> leftAt{0};
  std::thread leaver([&] {
    ASSERT_TRUE(peer.WaitRequests(1));
    leftAt = Clock::now().time_since_epoch().count();
    drive::DriveSequence::Instance().Leave();
  });
  const OpResult cut = t.SerialReadScopeBlock(0x01, 0x00);
  const auto returned = Clock::now();
  leaver.join();
  const double ms = std::chrono::duration<double, std::milli>(returned - Clock::time_point(Clock::duration(leftAt.load()))).count();
  std::printf("leaving cut the %s read %.2f ms after Leave (its first byte awaited %d ms)\n",
              p == kProtocolAscii ? "ASCII" : "RTU", ms, kLongMs);
  EXPECT_EQ(cut.code, 1);
  EXPECT_EQ(cut.Value(0), 0);
  EXPECT_LT(ms, kLongMs) << "the read ran to its wait";
  ASSERT_TRUE(peer.WaitSettled());
  EXPECT_EQ(peer.Requests(), 1) << "a request went out after leaving";

  drive::DriveSequence::Instance().Stay();
  const OpResult next = t.SerialReadScopeBlock(0x02, 0x00);
  ASSERT_EQ(next.code, 0);
  EXPECT_EQ(next.Value(0), ValueAt(0x0200)) << "not the abandoned read's value " << ValueAt(0x0100);
  EXPECT_EQ(peer.Requests(), 2);
  EXPECT_TRUE(peer.RequestTimes().back() >= peer.WriteTimes().front().ended)
      << "the next request went out before the abandoned reply came";
  EXPECT_EQ(link_.DroppedBytes(), FrameBytes(p == kProtocolAscii ? 3 + 2 * 0x28 : 3 + 2 * 0x5F));

  drive::DriveSequence::Instance().Leave();
  drive::DriveSequence::Instance().Stay();
  const OpResult after = t.SerialReadScopeBlock(0x03, 0x00);
  ASSERT_EQ(after.code, 0);
  EXPECT_EQ(after.Value(0), ValueAt(0x0300));
  EXPECT_EQ(peer.Requests(), 3);
}

// Leaving while a write waits for its reply cuts nothing: the write ends
// with the drive's answer, which comes well after the call to leave.
TEST_P(SerialReplyCheck, LeavingLetsAWriteFinish) {
  const uint8_t p = protocol();
  ScriptedPeer peer(p, [p](int, const RequestPayload& q) { return std::vector<Send>{{Normal(q, p), kLateMs}}; });
  OpenOn(peer);
  Waits(0);
  StayAtEnd stay;
  std::atomic<bool> left{false};
  std::thread leaver([&] {
    ASSERT_TRUE(peer.WaitRequests(1));
    drive::DriveSequence::Instance().Leave();
    left = true;
  });
  const OpResult w = ops_.WriteRegisterQuiet(0x01, 0x20, 0x12, 0x34);
  leaver.join();
  ASSERT_TRUE(left.load());
  EXPECT_EQ(w.code, 0);
  EXPECT_EQ(FrameWord(&w.reply[2]), 0x0120);
  EXPECT_EQ(FrameWord(&w.reply[4]), 0x1234);
  // The peer counts a frame once its write returned, which may be after the
  // link has read it.
  ASSERT_TRUE(peer.WaitWritten(1));
  EXPECT_EQ(peer.Written(), 1);
}

// Past the gate when leaving began: a read (of registers, of a capture
// block, a stream poll) is cut before its request goes out; a write still
// goes and is answered. Once the user stayed, reads go out again.
TEST_P(SerialReplyCheck, AReadBegunWhileLeavingSendsNothing) {
  const uint8_t p = protocol();
  ScriptedPeer peer(p, [p](int, const RequestPayload& q) { return std::vector<Send>{{Normal(q, p), 0}}; });
  OpenOn(peer);
  Waits(0);
  StayAtEnd stay;
  const auto request = [p](uint8_t function, uint16_t countOrValue) {
    comm::LinkRequest q;
    q.function = function;
    q.address = 0x0100;
    q.countOrValue = countOrValue;
    q.protocol = p;
    return q;
  };
  const comm::LinkRequest read = request(kFnReadHolding, 2);
  const comm::LinkRequest write = request(kFnWriteSingle, 0x4321);
  drive::DriveSequence::Instance().Leave();
  const std::pair<const char*, std::function<comm::LinkReply()>> reads[] = {
      {"registers", [&] { return link_.Exchange(read); }},
      {"capture block", [&] { return link_.Transact(MakeRequestPayload(kStation, kFnScope, 0x2510, 1), p, {}); }},
      {"stream poll", [&] { return link_.StreamPoll(read, kLongMs); }},
  };
  for (const auto& [name, call] : reads) {
    SCOPED_TRACE(name);
    const comm::LinkReply r = call();
    EXPECT_EQ(r.status, LinkStatus::NoReply);
    EXPECT_TRUE(r.interrupted);
  }
  const comm::LinkReply written = link_.Exchange(write);
  EXPECT_EQ(written.status, LinkStatus::Ok);
  EXPECT_FALSE(written.interrupted);
  ASSERT_TRUE(peer.WaitSettled());
  EXPECT_EQ(peer.Requests(), 1) << "only the write went out";

  drive::DriveSequence::Instance().Stay();
  const comm::LinkReply r = link_.Exchange(read);
  ASSERT_EQ(r.status, LinkStatus::Ok);
  EXPECT_EQ(FrameWord(&r.frame.bytes[3]), ValueAt(0x0100));
  EXPECT_EQ(peer.Requests(), 2);
}

// A soak of calls on a faulty line: reads of 1-4 registers and writes (one
// try each) and monitor reads (three tries), the drive answering each
// request as it comes, normally or with noise before the reply, a second
// answer inside the line's silence, a reply late but inside the wait, a
// stray byte or two and the reply after the wait for its first byte (late,
// but inside the late wait), no reply, or a reply from another station, of
// another function, another count or echo, or with a wrong CRC or LRC. Every value a request is
// answered with is its own (its number mixed into it), so that a value
// taken from the reply to another request shows. Counted: wrong values
// taken (goal 0), calls that failed although a good reply to one of their
// tries was whole on the line inside that try's wait for its first byte
// (goal 0; counted from when the link began the try, so that a peer the
// machine held up does not count), and the longest call against its
// bound. VELMORA_SERIAL_SOAK_CALLS sets the number of calls in each framing
// (default 300).
TEST_P(SerialReplyCheck, SoakOfAFaultyLine) {
  const uint8_t p = protocol();
  const char* env = std::getenv("VELMORA_SERIAL_SOAK_CALLS");
  const int calls = env && std::atoi(env) > 0 ? std::atoi(env) : 300;
  constexpr uint32_t kBaud = 4800;  // the silence between frames: 9 ms
  // The waits are far longer than the peer's delays (at most 20 ms past the
  // wait it means a reply to come in or after), so that a reply comes in
  // time, or late but inside the late wait, as the peer means it to on a
  // loaded machine.
  constexpr int kFirstMs = 200, kTotalMs = 220, kLateWaitMs = 150;
  g_BaudRate = kBaud;
  enum Kind { Good, Noise, Duplicate, Late, StrayThenLate, Lost, Station, Function, Count, Check, kKinds };
  static const char* const kNames[] = {"normal",   "noise before", "duplicate", "late in the wait",
                                       "stray byte, late", "lost", "station",   "function",
                                       "count",    "check"};
  struct Sent {
    RequestPayload q;
    bool good;  // meant to be answered with a good reply inside the wait
    Clock::time_point goodEnded = Clock::time_point::max();  // when that reply was all on the line
  };
  std::mutex peerMutex;
  std::vector<Sent> sent;
  std::array<int, kKinds> kinds{};
  const uint32_t seed = testsupport::TestSeed();
  SCOPED_TRACE(testsupport::SeedTrace(seed));
  std::mt19937 peerRandom(4321u + p + seed);
  // Every fault comes at least once, whatever the seed: the first requests
  // take the kinds in an order of the seed's, the later ones draw theirs.
  std::array<int, kKinds> firstKinds{};
  std::iota(firstKinds.begin(), firstKinds.end(), 0);
  std::shuffle(firstKinds.begin(), firstKinds.end(), peerRandom);
  const auto mix = [](int k, uint32_t address) {
    return static_cast<uint16_t>((static_cast<uint32_t>(k) * 40503u + address * 7u + 0x1234u) & 0xFFFF);
  };
  ScriptedPeer peer(p, [&](int k, const RequestPayload& q) {
    std::lock_guard<std::mutex> lock(peerMutex);
    std::vector<uint8_t> a{q[0], q[1]};
    if (q[1] == kFnReadHolding) {
      const uint16_t count = FrameWord(&q[4]);
      a.push_back(static_cast<uint8_t>(2 * count));
      for (uint16_t i = 0; i < count; ++i) {
        const uint16_t v = mix(k, FrameWord(&q[2]) + i);
        a.push_back(static_cast<uint8_t>(v >> 8));
        a.push_back(static_cast<uint8_t>(v & 0xFF));
      }
    } else {
      a.insert(a.end(), q.begin() + 2, q.end());
    }
    const int roll = static_cast<int>(peerRandom() % 100);
    const Kind kind = k < kKinds ? static_cast<Kind>(firstKinds[static_cast<std::size_t>(k)])
                    : roll < 40 ? Good : roll < 52 ? Noise : roll < 64 ? Duplicate : roll < 76 ? Late
                    : roll < 80 ? Lost : roll < 83 ? Station : roll < 86 ? Function : roll < 89 ? Count
                    : roll < 92 ? Check : roll < 96 ? StrayThenLate : Good;
    ++kinds[kind];
    const std::size_t index = sent.size();
    sent.push_back({q, kind <= Late});
    // Notes when the good reply is all on the line.
    const auto noted = [&sent, &peerMutex, index](Clock::time_point ended) {
      std::lock_guard<std::mutex> lock(peerMutex);
      sent[index].goodEnded = ended;
    };
    std::vector<Send> out;
    const auto noise = [&](std::size_t n) {
      std::vector<uint8_t> bytes(n);
      static const char kAsciiNoise[] = "0123456789ABCDEF:";
      for (uint8_t& b : bytes)
        b = p == kProtocolAscii ? static_cast<uint8_t>(kAsciiNoise[peerRandom() % 17]) : static_cast<uint8_t>(peerRandom());
      return bytes;
    };
    switch (kind) {
      case Good: out.push_back({Framed(a, p), 0, noted}); break;
      case Noise:
        out.push_back({noise(3 + peerRandom() % 6), 0});
        out.push_back({Framed(a, p), 1 + static_cast<int>(peerRandom() % 3), noted});
        break;
      case StrayThenLate:
        // The reply comes after the wait for its first byte (that the stray
        // bytes do not end) and well inside the late wait after it.
        out.push_back({noise(1 + peerRandom() % 2), static_cast<int>(peerRandom() % 20)});
        out.push_back({Framed(a, p), kFirstMs + 5 + static_cast<int>(peerRandom() % 16)});
        break;
      case Duplicate:
        out.push_back({Framed(a, p), 0, noted});
        out.push_back({Framed(a, p), static_cast<int>(peerRandom() % 2)});
        break;
      case Late: out.push_back({Framed(a, p), 3 + static_cast<int>(peerRandom() % 18), noted}); break;
      case Lost: break;
      case Station: a[0] = static_cast<uint8_t>(a[0] + 1); out.push_back({Framed(a, p), 0}); break;
      case Function: a[1] = q[1] == kFnReadHolding ? 4 : 5; out.push_back({Framed(a, p), 0}); break;
      case Count:
        if (q[1] == kFnReadHolding) {
          a[2] = static_cast<uint8_t>(a[2] + 2);
          a.push_back(0x12);
          a.push_back(0x34);
        } else {
          a[5] = static_cast<uint8_t>(a[5] ^ 1);
        }
        out.push_back({Framed(a, p), 0});
        break;
      case Check: {
        std::vector<uint8_t> f = Framed(a, p);
        if (p == kProtocolAscii) f[f.size() - 3] = f[f.size() - 3] == '0' ? '1' : '0';
        else f.back() = static_cast<uint8_t>(f.back() ^ 0x5A);
        out.push_back({f, 0});
        break;
      }
      case kKinds: break;
    }
    return out;
  });
  OpenOn(peer);
  // The link asks for a try's waits before it sends the try's request: the
  // time it asks is the earliest its wait can begin.
  std::vector<Clock::time_point> tryBegun;
  link_.SetReplyWaitAdjust([&tryBegun](comm::ReplyWait w) {
    tryBegun.push_back(Clock::now());
    w.firstByteMs = kFirstMs;
    w.totalMs = kTotalMs;
    w.lateMs = kLateWaitMs;
    return w;
  });
  // A try's bound: the late wait for the reply owed before it, the silence
  // (a line that does not fall silent within the try's wait fails), the
  // wait and the overrun of a reply under way.
  const int overrun = 2 * comm::FrameTimeMs(p == kProtocolAscii ? 513 : 256, kBaud);
  const double tryBoundMs = kLateWaitMs + kTotalMs + kTotalMs + overrun;
  SerialTransactions t(link_);
  std::mt19937 random(77u + p + seed);
  // The requests the link sent (a try that found the line busy sent none).
  int requestsSent = 0;
  link_.SetTryObserver([&requestsSent](const comm::TryRecord& r) { requestsSent += r.sent ? 1 : 0; });
  int wrong = 0, refused = 0, taken = 0, failed = 0, unjudged = 0, answerableCalls = 0;
  double longest = 0;  // the longest call against its bound
  for (int n = 0; n < calls; ++n) {
    const std::size_t triesBefore = tryBegun.size();
    std::size_t before;
    {
      std::lock_guard<std::mutex> lock(peerMutex);
      before = sent.size();
    }
    const int op = static_cast<int>(random() % 3);
    const uint16_t address = static_cast<uint16_t>(0x0100 + random() % 0x300);
    const int count = 1 + static_cast<int>(random() % 4);
    const uint16_t value = static_cast<uint16_t>(random());
    const int lo = static_cast<int>(random() % 256);
    const auto start = Clock::now();
    OpResult r;
    int tries = 1;
    if (op == 0) r = ops_.ReadRegistersQuiet(HighByte(address), LowByte(address), count);
    else if (op == 1) r = ops_.WriteRegisterQuiet(HighByte(address), LowByte(address), HighByte(value), LowByte(value));
    else {
      r = t.SerialReadMonitorRegister(lo);
      tries = 3;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    longest = std::max(longest, ms / (tries * tryBoundMs));
    // The peer's answers to this call are all on the line before the next
    // call: one the machine held up past the call's end (the drive meant it
    // to come inside the wait) would otherwise meet the next request's wait,
    // where a read's reply of the same count cannot be told from its own.
    ASSERT_TRUE(peer.WaitIdle(requestsSent)) << "call " << n;
    // So the peer has read every request the call sent, as `sent` holds.
    std::lock_guard<std::mutex> lock(peerMutex);
    bool matches = false, answerable = false;
    // The peer's requests of the call are the call's tries in order, unless
    // a try sent nothing (a line that never fell silent): then whether a
    // reply came inside its try's wait is not judged.
    const bool paired = sent.size() - before == tryBegun.size() - triesBefore;
    if (!paired) ++unjudged;
    for (std::size_t k = before; k < sent.size(); ++k) {
      if (paired && sent[k].good) {
        const Clock::time_point begun = tryBegun[triesBefore + (k - before)];
        answerable = answerable || sent[k].goodEnded <= begun + std::chrono::milliseconds(kFirstMs);
      }
      if (r.code != 0) continue;
      bool same = true;
      if (op == 0) {
        for (int i = 0; i < count; ++i)
          same = same && r.Value(static_cast<std::size_t>(i)) == mix(static_cast<int>(k), address + static_cast<uint32_t>(i));
        same = same && r.Byte(2) == 2 * count;
      } else if (op == 1) {
        same = FrameWord(&r.reply[2]) == address && FrameWord(&r.reply[4]) == value;
      } else {
        same = r.Value(0) == mix(static_cast<int>(k), 0x1000u + static_cast<uint32_t>(lo));
      }
      matches = matches || same;
    }
    if (r.code == 0) ++taken;
    else ++failed;
    if (r.code == 0 && !matches) ++wrong;
    if (r.code != 0 && answerable) ++refused;
    if (answerable) ++answerableCalls;
  }
  link_.SetTryObserver(nullptr);
  std::string faults;
  for (int k = 0; k < kKinds; ++k) faults += std::string(k ? ", " : "") + kNames[k] + " " + std::to_string(kinds[k]);
  std::printf("faulty-line soak %s: %d calls (%s), %d taken, %d failed, %d wrong values taken, %d correct replies "
              "refused of %d calls answered in time (%d calls not judged), longest call %.3f of its bound (%.0f ms a try), %llu bytes dropped\n",
              p == kProtocolAscii ? "ASCII" : "RTU", calls, faults.c_str(), taken, failed, wrong, refused, answerableCalls,
              unjudged, longest, tryBoundMs, static_cast<unsigned long long>(link_.DroppedBytes()));
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(refused, 0);
  EXPECT_GT(answerableCalls, 0) << "no call had a good reply in time: the refusals were not checked";
  EXPECT_LE(longest, 1.0);
  for (int k = 0; k < kKinds; ++k) EXPECT_GT(kinds[k], 0) << kNames[k] << ": the fault was there to be mishandled";
}

INSTANTIATE_TEST_SUITE_P(Framings, SerialReplyCheck, ::testing::Values(uint8_t{0}, uint8_t{1}),
                         [](const auto& info) { return info.param == 0 ? std::string("Ascii") : std::string("Rtu"); });

}  // namespace
}  // namespace serialreplycheck
