// The real-time run on the fake drive: the exact configuration, poll and
// stop requests of each family, the samples decoded into the store, the
// stop asked for at any moment, the run's own ends (failed polls, a closed
// port, a full store) with their messages, and the measured sample period
// on an injected clock.
#include "scope/model/StreamRun.h"

#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "project/ProjectNames.h"
#include "support/FakeDriveLink.h"
#include "support/scoperun/JumpClock.h"
#include "support/scoperun/ScopeRunFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using comm::FakeDriveLink;
using comm::LinkStatus;
using Request = FakeDriveLink::Request;
using namespace scope;
using comm::requests::Block;
using comm::requests::Describe;
using comm::requests::Read;
using comm::requests::Write;

using scopetest::JumpClock;

// The fake drive behind a hook that sees each request before the drive does
// (its number from 1, and whether it is a poll of the stream registers).
class HookedLink : public comm::IRegisterLink {
 public:
  explicit HookedLink(FakeDriveLink& drive) : drive_(drive) {}
  std::function<void(int n, const comm::LinkRequest&)> before;
  std::vector<int> scopeRunningSeen;  // g_ScopeRunning at each request

  comm::LinkReply Exchange(const comm::LinkRequest& q) override {
    scopeRunningSeen.push_back(g_ScopeRunning.load());
    if (before) before(++n_, q);
    return drive_.Exchange(q);
  }
  comm::BlockReply WriteBlock(uint16_t start, const std::vector<uint16_t>& v) override {
    scopeRunningSeen.push_back(g_ScopeRunning.load());
    if (before) {
      comm::LinkRequest q;
      q.function = 16;
      q.address = start;
      before(++n_, q);
    }
    return drive_.WriteBlock(start, v);
  }

 private:
  FakeDriveLink& drive_;
  int n_ = 0;
};

// The oscilloscope streams over RTU (the fixture's protocol).
class StreamRunTest : public scopetest::ScopeRunFixture {
 protected:
  FakeDriveLink drive;
  HookedLink link{drive};
  JumpClock clock;
  SampleStore store{1000};

  RunPlan Plan(Family f, std::array<uint32_t, 4> objects, std::array<bool, 4> shown, int periodMs = 30) {
    RunPlan p;
    p.settings.family = f;
    p.settings.productLine = f == Family::Servo ? 0 : 1;
    p.settings.objects = objects;
    p.settings.shown = shown;
    p.settings.periodMs = static_cast<uint16_t>(periodMs);
    std::array<int, 4> o{};
    for (int k = 0; k < 4; ++k) o[k] = static_cast<int>(objects[k]);
    p.timing = PollTimingOf(f, periodMs, o, shown, true);
    p.station = 1;
    p.layout = SweepLayout{10, 62.0f, 814.0f};
    return p;
  }

  // Runs a plan to its end with `polls` good polls before the stop request
  // (the stop comes at the wait before poll polls + 1).
  RunEnd RunFor(StreamRun& run, const RunPlan& plan, int polls) {
    RunEnd end = RunEnd::Stopped;
    bool ended = false;
    int seen = 0;
    link.before = [&, prev = link.before](int n, const comm::LinkRequest& q) {
      if (prev) prev(n, q);
      if (q.function == 3 && q.address == plan.timing.poll.address && ++seen == polls)
        run.RequestStop(StreamStop::Button);
    };
    EXPECT_TRUE(run.Start(plan, link, link, [&](RunEnd e) {
      end = e;
      ended = true;
    }));
    run.Join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(g_ScopeRunning.load(), 0);
    return end;
  }
};

TEST_F(StreamRunTest, ServoRunWritesPollsAndStops) {
  Model(0);
  drive.SetRegisters(0x2AF8, {0, 0, 0, 0});
  // Each poll the drive holds the next row of words.
  const std::vector<std::array<uint16_t, 4>> rows = {{10, 32000, 32001, 65535}, {20, 1000, 5, 7}, {30, 0, 6, 8}};
  int poll = 0;
  link.before = [&](int, const comm::LinkRequest& q) {
    if (q.function == 3 && q.address == 0x2AF8 && poll < 3) {
      const auto& r = rows[poll++];
      drive.SetRegisters(0x2AF8, {r[0], r[1], r[2], r[3]});
    }
  };
  RunPlan plan = Plan(Family::Servo, {3, 1, 5, 9}, {true, true, true, false}, 30);
  plan.settings.speedUnit = 1;
  plan.decode.speedUnit = 1;
  StreamRun run(store, &clock);
  store.Reset({}, 62.0f);
  EXPECT_EQ(RunFor(run, plan, 3), RunEnd::Stopped);

  const std::vector<Request> expected = {Write(0x0051, 4), Write(0x0052, 2), Write(0x0053, 6),
                                         Write(0x005E, 3), Write(0x005A, 1), Read(0x2AF8, 4),
                                         Read(0x2AF8, 4),  Read(0x2AF8, 4),  Write(0x005E, 0)};
  EXPECT_EQ(drive.Requests(), expected) << Describe(drive.Requests());
  // g_ScopeRunning is 1 from the first configuration write to the last stop write.
  for (int seen : link.scopeRunningSeen) EXPECT_EQ(seen, 1);

  // Object 3 in 1 rpm, object 1 in 0.1 A, object 5 raw; channel 4 hidden.
  ASSERT_EQ(store.Count(), 3);
  EXPECT_FLOAT_EQ(store.Values(0)[1], 10.0f);
  EXPECT_FLOAT_EQ(store.Values(1)[1], 3200.0f);
  EXPECT_FLOAT_EQ(store.Values(2)[1], -33535.0f);  // 32001 reads as negative
  EXPECT_FLOAT_EQ(store.Values(3)[1], 0.0f);
  EXPECT_FLOAT_EQ(store.Values(1)[2], 100.0f);
  EXPECT_FLOAT_EQ(store.Values(0)[3], 30.0f);
  EXPECT_FLOAT_EQ(store.Values(0)[0], 10.0f) << "the start slot holds the first sample";
  EXPECT_FLOAT_EQ(store.Xs(0)[0], 62.0f);
  EXPECT_FLOAT_EQ(store.Xs(0)[1], 62.0f + 75.2f);
  EXPECT_FLOAT_EQ(store.Xs(2)[3], 62.0f + 3 * 75.2f);
  // The ticks came every 30 ms on the run's clock.
  EXPECT_DOUBLE_EQ(run.MeasuredMsPerSample(), 30.0);
  EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(' ').toStdString();
}

// The configuration, the polls and the stop of each family, request by
// request.
TEST_F(StreamRunTest, FamiliesConfigurePollAndStop) {
  struct Case {
    const char* what;
    uint16_t model;
    Family family;
    std::array<uint32_t, 4> objects;
    std::array<bool, 4> shown;
    int period;
    std::vector<Request> expected;
  } cases[] = {
      {"servo, channel 1 on object 3",
       0,
       Family::Servo,
       {3, 0, 1, 2},
       {true, false, false, false},
       30,
       {Write(0x0051, 4), Write(0x005E, 3), Write(0x005A, 0), Read(0x2AF8, 4), Read(0x2AF8, 4), Write(0x005E, 0)}},
      {"servo without speed objects",
       2,
       Family::Servo,
       {0, 1, 2, 5},
       {true, true, false, true},
       50,
       {Write(0x0051, 1), Write(0x0052, 2), Write(0x0054, 6), Write(0x005E, 3), Read(0x2AF8, 4), Read(0x2AF8, 4),
        Write(0x005E, 0)}},
      {"model 100 with an object above 15 reads F803",
       100,
       Family::Inverter100,
       {0, 17, 2, 3},
       {true, true, true, true},
       40,
       {Read(0x0803, 1), Write(0x2100, 2), Block(0x2102, {40, 0, 17, 2, 3, 7, 0, 0}), Write(0x2101, 1), Read(0x1300, 4),
        Read(0x1300, 4), Write(0x2100, 0)}},
      {"model 106",
       106,
       Family::Inverter106,
       {4, 5, 6, 7},
       {true, true, true, true},
       100,
       {Block(0x2100, {2, 1, 100, 4, 5, 6, 7, 7, 0, 0}), Write(0x2101, 1), Read(0x1300, 4), Read(0x1300, 4),
        Write(0x2100, 0)}},
      {"model 200, short frame",
       200,
       Family::Drive200,
       {0, 1, 2, 3},
       {true, true, true, true},
       20,
       {Read(0x1020, 4), Read(0x1020, 4)}},
      {"model 200, object 6 on a shown channel: long frame",
       200,
       Family::Drive200,
       {0, 6, 2, 3},
       {true, true, false, true},
       35,
       {Read(0x1000, 36), Read(0x1000, 36)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model(c.model);
    drive.ClearRequests();
    drive.SetUnknownReadsAsZero(true);
    drive.SetRegister(0x0803, 125);
    link.before = nullptr;
    RunPlan plan = Plan(c.family, c.objects, c.shown, c.period);
    plan.settings.triggerObject = 7;
    StreamRun run(store, &clock);
    store.Reset({}, 62.0f);
    EXPECT_EQ(RunFor(run, plan, 2), RunEnd::Stopped);
    EXPECT_EQ(drive.Requests(), c.expected) << Describe(drive.Requests());
    EXPECT_EQ(store.Count(), 2);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(' ').toStdString();
  }
}

// Model 100: F803 = 125 makes the rated current 12.5 A, and a raw 4096 on
// object 17 decodes to 12.5 A; the rated current also reaches the project.
TEST_F(StreamRunTest, RatedCurrentScalesTheCurrentObjects) {
  Model(100);
  drive.SetUnknownReadsAsZero(true);
  drive.SetRegister(0x0803, 125);
  drive.SetRegisters(0x1300, {1234, 4096, 0, 0});
  g_MotorRatedCurrentF803 = 1.0;
  StreamRun run(store, &clock);
  store.Reset({}, 62.0f);
  EXPECT_EQ(RunFor(run, Plan(Family::Inverter100, {0, 17, 2, 3}, {true, true, true, true}), 1), RunEnd::Stopped);
  ASSERT_EQ(store.Count(), 1);
  EXPECT_FLOAT_EQ(store.Values(0)[1], 12.34f);
  EXPECT_FLOAT_EQ(store.Values(1)[1], 12.5f);
  EXPECT_DOUBLE_EQ(static_cast<double>(g_MotorRatedCurrentF803), 12.5);
}

// A failing configuration write ends the start with the page's message
// after the operation's own; nothing is polled and nothing undone.
TEST_F(StreamRunTest, FailedConfigurationEndsTheStart) {
  struct Case {
    const char* what;
    uint16_t model;
    Family family;
    uint16_t refused;  // register whose writes the drive refuses
    QStringList texts;
    std::vector<Request> expected;
  } cases[] = {
      {"servo 0x005E refused",
       0,
       Family::Servo,
       0x005E,
       {QStringLiteral("通讯失败,请重新连接!")},
       {Write(0x0051, 1), Write(0x0052, 2), Write(0x0053, 3), Write(0x0054, 4), Write(0x005E, 3)}},
      {"model 106 block refused",
       106,
       Family::Inverter106,
       0x2105,
       {QStringLiteral("通讯失败！"), QStringLiteral("通讯错误！")},
       {Block(0x2100, {2, 1, 30, 0, 1, 2, 3, 0, 0, 0})}},
      {"model 106 0x2101: three quiet tries and one that reports",
       106,
       Family::Inverter106,
       0x2101,
       {},
       {Block(0x2100, {2, 1, 30, 0, 1, 2, 3, 0, 0, 0}), Write(0x2101, 1), Write(0x2101, 1), Write(0x2101, 1),
        Write(0x2101, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model(c.model);
    drive.ClearRequests();
    drive.SetUnknownReadsAsZero(true);
    // The drive refuses the register from the first request that writes it
    // (0x2101: from its own write, after the block that covers it).
    link.before = [&](int, const comm::LinkRequest& q) {
      const bool block = q.function == 16 && q.address <= c.refused && c.refused < q.address + 10;
      if ((q.function == 6 && q.address == c.refused) || (block && c.refused != 0x2101))
        drive.RefuseWrites(c.refused, 4);
    };
    messages.Clear();
    StreamRun run(store, &clock);
    store.Reset({}, 62.0f);
    RunEnd end = RunEnd::Stopped;
    ASSERT_TRUE(
        run.Start(Plan(c.family, {0, 1, 2, 3}, {true, true, true, true}), link, link, [&](RunEnd e) { end = e; }));
    run.Join();
    drive.RefuseWrites(c.refused, 0);
    EXPECT_EQ(end, RunEnd::NotStarted);
    EXPECT_EQ(g_ScopeRunning.load(), 0);
    EXPECT_EQ(drive.Requests(), c.expected) << Describe(drive.Requests());
    EXPECT_EQ(store.Count(), 0);
    if (!c.texts.isEmpty()) {
      EXPECT_EQ(messages.texts(), c.texts);
    } else {
      // The reporting write's own message, nothing of the page.
      EXPECT_EQ(messages.count(), 1u) << messages.texts().join(' ').toStdString();
    }
  }
}

// A stop asked for while the drive is configured ends the start after the
// step that runs, with the stop writes; nothing is polled.
TEST_F(StreamRunTest, StopDuringConfiguration) {
  Model(0);
  StreamRun run(store, &clock);
  link.before = [&](int n, const comm::LinkRequest&) {
    if (n == 2) run.RequestStop(StreamStop::Button);
  };
  store.Reset({}, 62.0f);
  RunEnd end = RunEnd::NotStarted;
  ASSERT_TRUE(
      run.Start(Plan(Family::Servo, {0, 1, 2, 3}, {true, true, true, true}), link, link, [&](RunEnd e) { end = e; }));
  run.Join();
  EXPECT_EQ(end, RunEnd::Stopped);
  EXPECT_EQ(drive.Requests(), (std::vector<Request>{Write(0x0051, 1), Write(0x0052, 2), Write(0x005E, 0)}))
      << Describe(drive.Requests());
  EXPECT_FALSE(run.Streaming());
}

// The end told to the owner may start the next run at once: the run that
// ended lets its worker go, the new one configures, polls and stops as any
// other, and its own end is told.
TEST_F(StreamRunTest, AnEndMayStartTheNextRun) {
  Model(0);
  drive.SetUnknownReadsAsZero(true);
  StreamRun run(store, &clock);
  const RunPlan plan = Plan(Family::Servo, {0, 1, 2, 3}, {true, false, false, false});
  int polls = 0;
  link.before = [&](int, const comm::LinkRequest& q) {
    // Each run is stopped at its first poll.
    if (q.function == 3 && q.address == plan.timing.poll.address) {
      ++polls;
      run.RequestStop(StreamStop::Button);
    }
  };
  std::vector<RunEnd> ends;
  bool restarted = false;
  bool runningAfterRestart = false;
  std::function<void(RunEnd)> second = [&](RunEnd e) { ends.push_back(e); };
  store.Reset({}, 62.0f);
  ASSERT_TRUE(run.Start(plan, link, link, [&](RunEnd e) {
    ends.push_back(e);
    store.Reset({}, 62.0f);
    restarted = run.Start(plan, link, link, second);
    // Read through this callback's own captures after the start.
    runningAfterRestart = run.Running();
  }));
  run.Join();
  EXPECT_TRUE(restarted);
  EXPECT_TRUE(runningAfterRestart);
  EXPECT_EQ(ends, (std::vector<RunEnd>{RunEnd::Stopped, RunEnd::Stopped}));
  EXPECT_EQ(polls, 2);
  EXPECT_EQ(g_ScopeRunning.load(), 0);
  // Channel 1 only: its object, the start, one poll, the stop.
  const std::vector<Request> oneRun = {Write(0x0051, 1), Write(0x005E, 3), Write(0x005A, 0), Read(0x2AF8, 4),
                                       Write(0x005E, 0)};
  std::vector<Request> expected = oneRun;
  expected.insert(expected.end(), oneRun.begin(), oneRun.end());
  EXPECT_EQ(drive.Requests(), expected) << Describe(drive.Requests());
  EXPECT_FALSE(run.Running());
}

// The writes at a page close: model 100 tells the drive 0x2101 := 0, up to
// six times until one is taken; a servo 0x005E := 0 once.
TEST_F(StreamRunTest, PageCloseStopsTheStream) {
  struct Case {
    uint16_t model;
    Family family;
    std::vector<Request> tail;
  } cases[] = {
      {100, Family::Inverter100, std::vector<Request>(6, Write(0x2101, 0))},
      {0, Family::Servo, {Write(0x005E, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    Model(c.model);
    drive.ClearRequests();
    drive.SetUnknownReadsAsZero(true);
    StreamRun run(store, &clock);
    const RunPlan plan = Plan(c.family, {0, 1, 2, 3}, {true, false, false, false});
    link.before = [&](int, const comm::LinkRequest& q) {
      if (q.function == 3 && q.address == plan.timing.poll.address) {
        run.RequestStop(StreamStop::PageClose);
        drive.RefuseWrites(0x2101, 4);
        drive.RefuseWrites(0x005E, 4);
      }
    };
    store.Reset({}, 62.0f);
    ASSERT_TRUE(run.Start(plan, link, link, {}));
    run.Join();
    drive.RefuseWrites(0x2101, 0);
    drive.RefuseWrites(0x005E, 0);
    const std::vector<Request> r = drive.Requests();
    ASSERT_GE(r.size(), c.tail.size());
    EXPECT_EQ(std::vector<Request>(r.end() - static_cast<long>(c.tail.size()), r.end()), c.tail) << Describe(r);
    EXPECT_TRUE(messages.texts().isEmpty());
  }
}

// More than 200 failed polls in a row (100 on Modbus ASCII) end the run
// with the time-out message; 200 (100) do not. The stop writes follow.
TEST_F(StreamRunTest, FailedPollsEndTheRun) {
  Model(0);
  drive.SetUnknownReadsAsZero(true);
  struct Case {
    LinkStatus status;
    bool exception;  // the drive answers with an exception instead
    uint8_t protocol;
    int limit;
  } cases[] = {{LinkStatus::NoReply, false, 1, 200},
               {LinkStatus::CheckFailed, false, 1, 200},
               {LinkStatus::Ok, true, 1, 200},
               {LinkStatus::NoReply, false, 0, 100},
               {LinkStatus::CheckFailed, false, 0, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.status) << " protocol " << int{c.protocol});
    drive.ClearRequests();
    messages.Clear();
    StreamRun run(store, &clock);
    int polls = 0;
    // Polls 2..limit + 1 fail (limit in a row), poll limit + 2 succeeds,
    // then limit + 3..2 limit + 3 fail.
    link.before = [&](int, const comm::LinkRequest& q) {
      if (q.function != 3) return;
      ++polls;
      const bool fail = (polls >= 2 && polls <= c.limit + 1) || polls >= c.limit + 3;
      if (!fail) return;
      if (c.exception)
        drive.ExceptionNext(2);
      else
        drive.FailNext(c.status);
    };
    store.Reset({}, 62.0f);
    RunEnd end = RunEnd::Stopped;
    RunPlan plan = Plan(Family::Servo, {0, 1, 2, 3}, {true, true, true, true});
    plan.protocol = c.protocol;
    ASSERT_TRUE(run.Start(plan, link, link, [&](RunEnd e) { end = e; }));
    run.Join();
    EXPECT_EQ(end, RunEnd::Timeout);
    EXPECT_EQ(polls, 2 * c.limit + 3);
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("通讯超时！请检查！")});
    EXPECT_EQ(drive.Requests().back(), Write(0x005E, 0));
  }
}

TEST_F(StreamRunTest, ClosedPortEndsTheRun) {
  Model(0);
  drive.SetUnknownReadsAsZero(true);
  StreamRun run(store, &clock);
  int polls = 0;
  link.before = [&](int, const comm::LinkRequest& q) {
    if (q.function == 3 && ++polls == 3) drive.FailNext(LinkStatus::PortClosed);
  };
  g_LanguageType = 1;
  store.Reset({}, 62.0f);
  RunEnd end = RunEnd::Stopped;
  ASSERT_TRUE(
      run.Start(Plan(Family::Servo, {0, 1, 2, 3}, {true, true, true, true}), link, link, [&](RunEnd e) { end = e; }));
  run.Join();
  EXPECT_EQ(end, RunEnd::PortClosed);
  EXPECT_EQ(store.Count(), 2);
  EXPECT_EQ(g_DriveConnected.load(), 0);
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Serial closed! Please check it!")});
}

// A full store ends the run with its message; the samples stay.
TEST_F(StreamRunTest, FullStoreEndsTheRun) {
  Model(0);
  drive.SetUnknownReadsAsZero(true);
  SampleStore small(6);  // room for samples 1..5
  StreamRun run(small, &clock);
  small.Reset({}, 62.0f);
  RunEnd end = RunEnd::Stopped;
  ASSERT_TRUE(
      run.Start(Plan(Family::Servo, {0, 1, 2, 3}, {true, true, true, true}), link, link, [&](RunEnd e) { end = e; }));
  run.Join();
  EXPECT_EQ(end, RunEnd::StoreFull);
  EXPECT_EQ(small.Count(), 5);
  EXPECT_EQ(run.PollCount(), 5);
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("示波器存储已满（1000000点），采样已停止！")});
  EXPECT_EQ(drive.Requests().back(), Write(0x005E, 0));
}

// The poll period: servo P, inverter timer from P, family 200 at RTU 57600.
TEST(StreamTiming, TickPeriods) {
  const std::array<int, 4> objects = {0, 1, 2, 3};
  const std::array<bool, 4> all = {true, true, true, true};
  struct Case {
    Family f;
    int period;
    bool rtu57600;
    int tick;
    int periodAfter;
  } cases[] = {{Family::Servo, 35, true, 35, 35},          {Family::Inverter100, 20, true, 35, 20},
               {Family::Inverter100, 30, true, 35, 30},    {Family::Inverter106, 31, true, 46, 31},
               {Family::Inverter106, 50, true, 65, 50},    {Family::Inverter100, 150, true, 175, 150},
               {Family::Inverter100, 200, true, 225, 200}, {Family::Inverter100, 300, true, 330, 300},
               {Family::Drive200, 100, true, 20, 20},      {Family::Drive200, 100, false, 100, 100}};
  for (const Case& c : cases) {
    const PollTiming t = PollTimingOf(c.f, c.period, objects, all, c.rtu57600);
    EXPECT_EQ(t.tickMs, c.tick) << c.period;
    EXPECT_EQ(t.periodMs, c.periodAfter) << c.period;
  }
  const PollTiming longFrame = PollTimingOf(Family::Drive200, 100, {0, 5, 1, 2}, all, true);
  EXPECT_FALSE(longFrame.shortFrame);
  EXPECT_EQ(longFrame.tickMs, 35);
  EXPECT_EQ(longFrame.poll.address, 0x1000);
  EXPECT_EQ(longFrame.poll.count, 36);
  // A hidden channel on a long-frame object keeps the short frame.
  EXPECT_TRUE(PollTimingOf(Family::Drive200, 100, {0, 5, 1, 2}, {true, false, true, true}, true).shortFrame);
  EXPECT_EQ(PollTimingOf(Family::None, 30, objects, all, true).tickMs, 0);
}

// The refusals of the run button, each alone, in their order.
TEST(StreamRules, RunButtonRefusalsInOrder) {
  struct Case {
    std::function<void(RunButtonState&)> set;
    const char* zh;
  } cases[] = {
      {[](RunButtonState& s) {
         s.statusMonitor = true;
         s.ioMonitor = true;
       },
       "请先停止系统状态监控扫描！"},
      {[](RunButtonState& s) {
         s.ioMonitor = true;
         s.ioForce = true;
       },
       "请先停止监控扫描！"},
      {[](RunButtonState& s) {
         s.ioForce = true;
         s.driveConnected = false;
       },
       "请先退出IO强制模式！"},
      {[](RunButtonState& s) {
         s.driveConnected = false;
         s.driveFault = true;
       },
       "请连接驱动器！"},
      {[](RunButtonState& s) {
         s.driveFault = true;
         s.jogOrHoming = true;
       },
       "驱动器故障！"},
      {[](RunButtonState& s) {
         s.jogOrHoming = true;
         s.baud = 9600;
       },
       "请先停止其他操作！"},
      {[](RunButtonState& s) {
         s.baud = 38400;
         s.anyChannelShown = false;
       },
       "当前通讯设置无法满足示波器采样要求，请调到RTU模式、波特率57600！"},
      {[](RunButtonState& s) { s.protocol = 0; }, "当前通讯设置无法满足示波器采样要求，请调到RTU模式、波特率57600！"},
      {[](RunButtonState& s) {
         s.anyChannelShown = false;
         s.periodText = "600";
       },
       "请设置各通道的通道对象！"},
      {[](RunButtonState& s) { s.periodText = "600"; }, "采样时间范围为20～500!"},
      {[](RunButtonState& s) { s.periodText = "abc"; }, "采样时间范围为20～500!"},
      {[](RunButtonState& s) { s.periodText = "19"; }, "采样时间范围为20～500!"},
      {[](RunButtonState& s) { s.family = Family::None; }, "当前驱动器没有示波器！"},
  };
  for (const Case& c : cases) {
    RunButtonState s;
    c.set(s);
    const auto r = RunStartRefusal(s);
    ASSERT_TRUE(r.has_value()) << c.zh;
    EXPECT_EQ(r->zh, QString::fromUtf8(c.zh));
  }
  RunButtonState fine;
  fine.baud = 115200;
  fine.periodText = QStringLiteral("0020");
  EXPECT_FALSE(RunStartRefusal(fine).has_value());
  // A stop checks only the first three.
  RunButtonState stop;
  stop.driveConnected = false;
  EXPECT_FALSE(RunStopRefusal(stop).has_value());
  stop.ioForce = true;
  ASSERT_TRUE(RunStopRefusal(stop).has_value());
  EXPECT_EQ(RunStopRefusal(stop)->en, QStringLiteral("Please exit the IO enforcement mode!"));
}

}  // namespace
