// The real-time run against simulated drives on a pseudo-terminal paced at
// 57600 baud RTU, through the serial link: the configuration takes effect
// in the drive, every decoded sample equals what the drive sent (the
// drive's waves on a clock of the test), and the run ends when the drive
// stops answering or the port is released.
#include "scope/model/StreamRun.h"

#include "scope/core/ScopeView.h"

#include "comm/RegisterOps.h"
#include "platform/MessageService.h"
#include "project/ProjectStore.h"
#include "comm/core/ModbusFrame.h"
#include "support/PtyPair.h"
#include "support/scoperun/PacedDriveLine.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace scope;
using drivesim::WaveShape;
using drivesim::WaveSpec;

constexpr int kStreamSerialLongMs = 30000;

// Polls one after another: the waits return at once; `onTick` sees the
// number of each tick before its poll.
class StreamSerialJumpClock : public PollClock {
 public:
  std::function<void(int)> onTick;
  TimePoint Now() override { return now_; }
  void SleepUntil(TimePoint t) override {
    now_ = std::max(now_, t);
    if (onTick) onTick(++ticks_);
  }

 private:
  TimePoint now_{};
  int ticks_ = 0;
};

class StreamSerial : public ::testing::Test {
 protected:
  msg::MessageRecorder messages;
  testsupport::PacedDriveLine line;
  comm::CDriveLink& link = line.link;
  drivesim::Drive* drive = nullptr;
  StreamSerialJumpClock clock;
  std::atomic<int> samples{0};  // samples the drive generated

  void SetUp() override { comm::SetPauseFunction([](int) {}); }
  void TearDown() override {
    line.Close();
    comm::SetPauseFunction(nullptr);
  }

  void Line(int model) {
    const std::string error = line.Open(model, drivesim::Framing::Rtu, [this](drivesim::Drive& d) {
      // The drive's clock: 20 ms further at each sample it makes.
      d.SetWaveClock([this] { return 20.0 * ++samples; });
    });
    drive = line.drive.get();
    ASSERT_EQ(error, "");
    // A reply stalled by a busy machine is still waited for.
    line.LongReplyWaits(kStreamSerialLongMs);
  }

  RunPlan Plan(Family f, std::array<uint32_t, 4> objects, int period) {
    RunPlan p;
    p.settings.family = f;
    p.settings.productLine = f == Family::Servo ? 0 : 1;
    p.settings.objects = objects;
    p.settings.periodMs = static_cast<uint16_t>(period);
    std::array<int, 4> o{};
    for (int k = 0; k < 4; ++k) o[static_cast<std::size_t>(k)] = static_cast<int>(objects[static_cast<std::size_t>(k)]);
    p.timing = PollTimingOf(f, period, o, p.settings.shown, true);
    p.station = 1;
    p.layout = SweepLayout{200, kPlotLeft, kPlotRight};
    return p;
  }

  RunEnd Run(SampleStore& store, const RunPlan& plan, int polls) {
    StreamSerialJumpClock ticks;
    StreamRun run(store, &ticks);
    ticks.onTick = [&run, polls](int n) {
      if (n > polls) run.RequestStop(StreamStop::Button);
    };
    store.Reset({}, kPlotLeft);
    RunEnd end = RunEnd::NotStarted;
    EXPECT_TRUE(run.Start(plan, link, link, [&](RunEnd e) { end = e; }));
    run.Join();
    return end;
  }
};

// 150 polls (three seconds of the drive's clock at 20 ms): the drive streams
// what the page asked for, and every stored sample is the drive's word at
// its time decoded for its object.
TEST_F(StreamSerial, DecodedSamplesEqualWhatTheDriveSent) {
  struct Case {
    int model;
    Family family;
    std::array<uint32_t, 4> objects;
    int period;
  } cases[] = {
      {0, Family::Servo, {0, 3, 5, 12}, 20},
      {100, Family::Inverter100, {0, 1, 11, 17}, 20},
      {106, Family::Inverter106, {0, 2, 11, 20}, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    samples = 0;
    ASSERT_NO_FATAL_FAILURE(Line(c.model));
    SampleStore store(1000);
    const RunPlan plan = Plan(c.family, c.objects, c.period);
    ASSERT_EQ(Run(store, plan, 150), RunEnd::Stopped);
    ASSERT_EQ(store.Count(), 150);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(' ').toStdString();
    DecodeContext ctx;
    ctx.motorRatedCurrent = drive->Register(0x0803) * 0.1;
    for (int n = 1; n <= 150; ++n) {
      for (int k = 0; k < 4; ++k) {
        const unsigned object = c.objects[static_cast<std::size_t>(k)];
        int32_t raw = drivesim::WaveValue(drivesim::ObjectWave(object, static_cast<unsigned>(k)), 20.0 * n);
        if (c.family == Family::Servo && (object == 3 || object == 4)) raw *= 10;  // 0x005A = 0: 0.1 rpm
        const float want = DecodeWord(c.family, static_cast<int>(object), static_cast<uint16_t>(raw), ctx);
        ASSERT_FLOAT_EQ(store.Values(k)[static_cast<std::size_t>(n)], want) << "sample " << n << " channel " << k;
      }
    }
    // The run told the drive to stop streaming.
    if (c.family == Family::Servo) EXPECT_EQ(drive->Register(0x005E), 0);
    else EXPECT_EQ(drive->Register(0x2100), 0);
  }
}

// Model 200 streams without configuration: the short frame at 20 ms, the
// long frame with a channel on object 6 (a 32-bit current); the words come
// from generators set on the drive.
TEST_F(StreamSerial, Model200Frames) {
  Line(200);
  const std::array<WaveSpec, 4> waves = {WaveSpec{WaveShape::Sine, 100, 500, 900},
                                         WaveSpec{WaveShape::Ramp, 200, 300, 500},
                                         WaveSpec{WaveShape::Square, 3000, 0, 400},
                                         WaveSpec{WaveShape::Constant, 0, 65535, 100}};
  for (unsigned k = 0; k < 4; ++k) drive->SetStreamWave(k + 1, waves[k]);
  SampleStore store(1000);
  const RunPlan shortPlan = Plan(Family::Drive200, {2, 3, 0, 1}, 100);
  ASSERT_TRUE(shortPlan.timing.shortFrame);
  ASSERT_EQ(shortPlan.timing.tickMs, 20);
  ASSERT_EQ(Run(store, shortPlan, 60), RunEnd::Stopped);
  ASSERT_EQ(store.Count(), 60);
  for (int n = 1; n <= 60; ++n) {
    const double t = 20.0 * n;
    ASSERT_FLOAT_EQ(store.Values(0)[n], static_cast<float>(drivesim::WaveWord(waves[0], t) * 0.1)) << n;
    ASSERT_FLOAT_EQ(store.Values(1)[n], static_cast<float>(drivesim::WaveWord(waves[1], t) * 0.1)) << n;
    ASSERT_FLOAT_EQ(store.Values(2)[n], static_cast<float>(static_cast<int16_t>(drivesim::WaveWord(waves[2], t))));
    ASSERT_FLOAT_EQ(store.Values(3)[n], -1.0f) << "65535 is -1 in signed 16 bits";
  }
  const RunPlan longPlan = Plan(Family::Drive200, {6, 2, 4, 5}, 100);
  ASSERT_FALSE(longPlan.timing.shortFrame);
  ASSERT_EQ(Run(store, longPlan, 20), RunEnd::Stopped);
  ASSERT_EQ(store.Count(), 20);
  const uint32_t hi = drive->Register(0x101A), lo = drive->Register(0x101B);
  EXPECT_FLOAT_EQ(store.Values(0)[20], static_cast<float>(static_cast<int32_t>(hi << 16 | lo) * 0.01));
  EXPECT_FLOAT_EQ(store.Values(2)[20], static_cast<float>(static_cast<int16_t>(drive->Register(0x1004))));
  EXPECT_FLOAT_EQ(store.Values(3)[20], static_cast<float>(static_cast<int16_t>(drive->Register(0x1017))));
}

// The steady clock, keeping the moment of each tick.
class SteadyTicks : public PollClock {
 public:
  std::vector<TimePoint> at;  // read after the run ended
  TimePoint Now() override { return std::chrono::steady_clock::now(); }
  void SleepUntil(TimePoint t) override {
    std::this_thread::sleep_until(t);
    at.push_back(Now());
  }
};

// A peer on a pseudo-terminal that never answers, polled on the steady
// clock at 20 ms: every poll waits no longer than its period, so the
// time-out comes after more than 200 polls (100 on Modbus ASCII), within
// five periods for each of them, never sooner than the polls' own periods.
TEST(StreamSilentPeer, TimeoutComesAfterItsPollsAtThePollPeriod) {
  struct Case {
    drivesim::Framing framing;
    int polls;  // the failed polls that end the run
  } cases[] = {{drivesim::Framing::Rtu, 201}, {drivesim::Framing::Ascii, 101}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.polls);
    msg::MessageRecorder messages;
    testsupport::PtyPair peer;
    testsupport::SetSerialConnection(0, c.framing);
    g_ComPortName.set(QString::fromStdString(peer.slavePath()));
    comm::CDriveLink link;
    ASSERT_TRUE(link.Open()) << link.LastError().toStdString();
    constexpr int kPeriod = 20;
    // Model 200 streams without a configuration and is told nothing at the
    // stop: the polls are all the peer hears.
    RunPlan plan;
    plan.settings.family = Family::Drive200;
    plan.settings.productLine = 1;
    plan.settings.objects = {2, 3, 0, 1};
    plan.timing = PollTimingOf(Family::Drive200, kPeriod, {2, 3, 0, 1}, plan.settings.shown, false);
    plan.protocol = c.framing == drivesim::Framing::Rtu ? 1 : 0;
    plan.station = 1;
    plan.layout = SweepLayout{200, kPlotLeft, kPlotRight};
    ASSERT_EQ(plan.timing.tickMs, kPeriod);
    SampleStore store(1000);
    store.Reset({}, kPlotLeft);
    SteadyTicks ticks;
    StreamRun run(store, &ticks);
    RunEnd end = RunEnd::Stopped;
    ASSERT_TRUE(run.Start(plan, link, link, [&](RunEnd e) { end = e; }));
    run.Join();
    ASSERT_FALSE(ticks.at.empty());
    // From the first poll to the last one.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(ticks.at.back() - ticks.at.front()).count();
    EXPECT_EQ(end, RunEnd::Timeout);
    EXPECT_EQ(run.PollCount(), c.polls);
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(ticks.at.size(), static_cast<std::size_t>(c.polls));
    EXPECT_LE(ms, 5LL * kPeriod * c.polls);
    // A poll's stamp is taken a little after its wait began; each wait may
    // end within a millisecond of its period on that clock.
    EXPECT_GE(ms, (static_cast<long long>(kPeriod) - 1) * (c.polls - 1));
    EXPECT_EQ(messages.texts().value(0), QStringLiteral("通讯超时！请检查！"));
    link.Close();
  }
}

// A peer that answers each request 1.5 periods late (model 200's short
// frame, every word the reply's number): the late reply is the
// sample of the poll it answers. No new request goes out while a reply is
// due (the peer finds none waiting when it answers), and sample n holds the
// peer's n-th reply.
TEST(StreamSilentPeer, LateRepliesAreTakenForTheirOwnPoll) {
  msg::MessageRecorder messages;
  testsupport::PtyPair peer;
  testsupport::SetSerialConnection(0, drivesim::Framing::Rtu);
  g_ComPortName.set(QString::fromStdString(peer.slavePath()));
  comm::CDriveLink link;
  ASSERT_TRUE(link.Open()) << link.LastError().toStdString();
  constexpr int kPeriod = 30, kLate = 45, kReplies = 6;
  RunPlan plan;
  plan.settings.family = Family::Drive200;
  plan.settings.productLine = 1;
  plan.settings.objects = {2, 3, 0, 1};
  plan.timing = PollTimingOf(Family::Drive200, kPeriod, {2, 3, 0, 1}, plan.settings.shown, false);
  ASSERT_EQ(plan.timing.tickMs, kPeriod);
  plan.protocol = 1;
  plan.station = 1;
  plan.layout = SweepLayout{200, kPlotLeft, kPlotRight};
  SampleStore store(1000);
  store.Reset({}, kPlotLeft);
  StreamRun run(store);
  std::atomic<int> requestsWhileDue{0};
  std::atomic<int> answered{0};
  std::thread answerer([&] {
    for (int n = 1; n <= kReplies; ++n) {
      const std::vector<uint8_t> request = peer.ReadMaster(8, 30000);
      if (request.size() != 8) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(kLate));
      pollfd p{peer.masterFd(), POLLIN, 0};
      if (poll(&p, 1, 0) > 0) ++requestsWhileDue;
      std::vector<uint8_t> reply = {1, 3, 8};
      for (int k = 0; k < 4; ++k) {
        reply.push_back(0);
        reply.push_back(static_cast<uint8_t>(n));
      }
      const uint16_t crc = ModbusCrc16(static_cast<uint16_t>(reply.size()), reply.data());
      reply.push_back(static_cast<uint8_t>(crc >> 8));
      reply.push_back(static_cast<uint8_t>(crc & 0xFF));
      peer.WriteMaster(reply);
      ++answered;
    }
    // Let the last reply be heard before the stop. The run's own Running()
    // is the owner's; this thread reads the flag the run's body clears.
    while (g_ScopeRunning.load() != 0 && store.Count() < kReplies)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    run.RequestStop(StreamStop::Button);
  });
  ASSERT_TRUE(run.Start(plan, link, link, {}));
  run.Join();
  answerer.join();
  EXPECT_EQ(answered.load(), kReplies);
  EXPECT_EQ(requestsWhileDue.load(), 0);
  ASSERT_EQ(store.Count(), kReplies);
  for (int n = 1; n <= kReplies; ++n)
    EXPECT_FLOAT_EQ(store.Values(2)[static_cast<std::size_t>(n)], static_cast<float>(n)) << "sample " << n;
  EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(' ').toStdString();
  link.Close();
}

// A drive that stops answering: after more than 200 polls without a reply
// the run ends with the time-out message. The polls' own wait is the
// subject here, so it stays short.
TEST_F(StreamSerial, SilentDriveEndsTheRun) {
  Line(0);
  SampleStore store(1000);
  StreamRun run(store, &clock);
  // From the fourth poll on the drive is silent, and the polls wait briefly.
  clock.onTick = [this](int n) {
    if (n != 4) return;
    drive->SetFault({drivesim::FaultMode::NoAnswer});
    link.SetReplyWaitAdjust([](comm::ReplyWait w) {
      w.firstByteMs = 5;
      w.totalMs = 10;
      return w;
    });
  };
  store.Reset({}, kPlotLeft);
  RunEnd end = RunEnd::Stopped;
  ASSERT_TRUE(run.Start(Plan(Family::Servo, {0, 1, 2, 3}, 20), link, link, [&](RunEnd e) { end = e; }));
  run.Join();
  EXPECT_EQ(end, RunEnd::Timeout);
  EXPECT_EQ(run.PollCount(), 3 + 201);
  EXPECT_EQ(store.Count(), 3);
  EXPECT_EQ(messages.texts().last(), QStringLiteral("通讯超时！请检查！"));
}

// Replies that fail their check store nothing and count as failed polls;
// the next good reply goes on where the drive is. A spoilt reply leaves
// its poll's reply owed (the bytes may have been noise before it): the
// poll after it only listens, until the reply's horizon, then the polls
// send again.
TEST_F(StreamSerial, RepliesWithABadCheckAreNotStored) {
  Line(0);
  SampleStore store(1000);
  StreamRun run(store, &clock);
  int failedBeforeGood = -1;
  clock.onTick = [&](int n) {
    if (n == 3) {
      drive->SetFault({drivesim::FaultMode::BadCheck, 0, 3, 3});
      // A spoilt reply does not end a poll's wait for a good one: the
      // spoilt polls wait a second (their bytes come within it).
      link.SetReplyWaitAdjust([](comm::ReplyWait w) {
        w.firstByteMs = w.totalMs = 1000;
        return w;
      });
    }
    if (n == 8) {
      failedBeforeGood = run.FailedPolls();
      line.LongReplyWaits(kStreamSerialLongMs);
    }
    if (n == 11) run.RequestStop(StreamStop::Button);
  };
  store.Reset({}, kPlotLeft);
  ASSERT_TRUE(run.Start(Plan(Family::Servo, {0, 1, 2, 3}, 20), link, link, {}));
  run.Join();
  EXPECT_EQ(run.PollCount(), 10);
  // Polls 3, 5 and 7 got spoilt replies, 4, 6 and 8 listened for them.
  EXPECT_EQ(failedBeforeGood, 5);
  EXPECT_EQ(run.FailedPolls(), 0);
  EXPECT_EQ(store.Count(), 4);
  // The good samples are those of polls 1, 2, 9, 10: the 1st, 2nd, 6th and
  // 7th request the drive answered (its wave steps once a request).
  for (int i = 1; i <= 4; ++i) {
    const int poll = i <= 2 ? i : i + 3;
    EXPECT_FLOAT_EQ(store.Values(0)[i], static_cast<float>(drivesim::WaveValue(drivesim::ObjectWave(0, 0), 20.0 * poll) * 0.1))
        << i;
  }
  EXPECT_TRUE(messages.texts().isEmpty());
}

// The port released while streaming: the run ends at once with its message
// and the drive counts as disconnected.
TEST_F(StreamSerial, ReleasedPortEndsTheRun) {
  Line(0);
  SampleStore store(1000);
  StreamRun run(store, &clock);
  clock.onTick = [this](int n) {
    if (n == 6) link.Close();
  };
  store.Reset({}, kPlotLeft);
  RunEnd end = RunEnd::Stopped;
  ASSERT_TRUE(run.Start(Plan(Family::Servo, {0, 1, 2, 3}, 20), link, link, [&](RunEnd e) { end = e; }));
  run.Join();
  EXPECT_EQ(end, RunEnd::PortClosed);
  EXPECT_EQ(store.Count(), 5);
  EXPECT_EQ(run.PollCount(), 6);
  EXPECT_EQ(g_DriveConnected.load(), 0);
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("串口已关闭！请检查！")});
}

}  // namespace
