// The triggered capture run on the fake drive: the exact configuration,
// ready polls, readout transactions and end writes of each family and link,
// the dropped first capture of an inverter, stops while waiting and while
// reading, failed re-arms, polls and readouts, and the captures in the store
// as the drive's memory decoded, one sweep each.
#include "scope/model/CaptureRun.h"

#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/RuntimeFlags.h"
#include "platform/EndAsked.h"
#include "platform/MessageService.h"
#include "project/ProjectNames.h"
#include "scope/core/ScopeTexts.h"
#include "support/CaptureDrive.h"
#include "support/scoperun/ScopeRunFixture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace scope;
using namespace scopetest;

class CaptureRunTest : public ScopeRunFixture {
 protected:
  CaptureDrive drive;
  JumpClock clock;
  SampleStore store{3500};
  std::vector<CaptureStatus> statuses;

  void Model(uint16_t model) {
    ScopeRunFixture::Model(model);
    drive.inverter = model >= 100;
    drive.regs.SetRegister(0x005D, 0);
    drive.regs.SetRegister(0x210A, 1);
  }

  CaptureRunPlan Plan(uint16_t model, CaptureKind kind, std::array<bool, 4> shown = {true, true, true, false}) {
    CaptureRunPlan p;
    p.model = model;
    p.family = FamilyOfModel(model);
    p.productLine = model >= 100 ? 1 : 0;
    p.kind = kind;
    p.shown = shown;
    p.protocol = drive.protocol;
    p.trigger.sampleTime = 7;
    p.trigger.objects = {5, 6, 0, 1};
    p.trigger.triggerObject = 2;
    p.trigger.triggerValue = -3;
    p.trigger.triggerMode = 1;
    return p;
  }

  CaptureRunEnd Run(CaptureRun& run, const CaptureRunPlan& plan) {
    CaptureRunEnd end = CaptureRunEnd::NotStarted;
    bool ended = false;
    store.Reset({}, 62.0f);
    statuses.clear();
    EXPECT_TRUE(run.Start(plan, drive, drive, [this](CaptureStatus s) { statuses.push_back(s); },
                          [&](CaptureRunEnd e) {
                            end = e;
                            ended = true;
                          }));
    run.Join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(g_ScopeRunning.load(), 0);
    return end;
  }

  // The shown channels of capture `sequence` sit at indexes base .. base +
  // 999, the drive's words decoded; hidden channels hold 0.
  void ExpectCapture(const CaptureRunPlan& plan, int sweep, int sequence) {
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE("channel " + std::to_string(k + 1));
      const auto values = store.Values(k);
      const auto xs = store.Xs(k);
      for (int i : {0, 1, 19, 20, 500, 949, 950, 999}) {
        const auto at = static_cast<std::size_t>(1000 * sweep + i);
        ASSERT_LT(at, values.size());
        const float expected =
            plan.shown[static_cast<std::size_t>(k)]
                ? DecodeWord(plan.family, static_cast<int>(plan.trigger.objects[static_cast<std::size_t>(k)]),
                             CaptureDrive::Word(sequence, k + 1, i), plan.decode)
                : 0.0f;
        EXPECT_FLOAT_EQ(values[at], expected) << "point " << i;
        EXPECT_FLOAT_EQ(xs[at], 62.0f + static_cast<float>(i) * 0.752f) << "point " << i;
      }
    }
  }
};

std::vector<std::string> Reads(const char* what, int base, int step, int n, int count) {
  std::vector<std::string> out;
  for (int j = 0; j < n; ++j) out.push_back(Hex(what, static_cast<uint16_t>(base + step * j), count));
  return out;
}

TEST_F(CaptureRunTest, ServoSingleCaptureConfiguresReadsShownChannelsAndEnds) {
  Model(0);
  const CaptureRunPlan plan = Plan(0, CaptureKind::Single, {true, false, true, false});
  CaptureRun run(store, &clock);
  EXPECT_EQ(Run(run, plan), CaptureRunEnd::Finished);

  std::vector<std::string> expected = {"write 005E 1", "block 0051 9 [6 7 1 2 0 7 3 65533 1 ]", "write 005D 0",
                                       "read 005D 1", "read 005D 1"};
  for (const auto& r : Reads("serial read", 11000, 95, 11, 95)) expected.push_back(r);
  for (const auto& r : Reads("serial read", 13000, 95, 11, 95)) expected.push_back(r);
  expected.push_back("write 005D 1");
  expected.push_back("write 005E 0");
  EXPECT_EQ(drive.log, expected);
  // g_ScopeRunning is 1 from the first configuration write to the last end write.
  ASSERT_EQ(drive.scopeRunningSeen.size(), expected.size());
  for (int seen : drive.scopeRunningSeen) EXPECT_EQ(seen, 1);

  ASSERT_EQ(store.Count(), 999);
  ExpectCapture(plan, 0, 1);
  EXPECT_EQ(run.Captures(), 1);
  EXPECT_EQ(statuses, (std::vector<CaptureStatus>{CaptureStatus::Configuring, CaptureStatus::Triggered,
                                                  CaptureStatus::Drawing, CaptureStatus::Drawn}));
  EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(' ').toStdString();
}

// Channel 2 alone, per family and link: only its memory is read, in the
// link's transactions, and the other channels' words stay 0.
TEST_F(CaptureRunTest, ReadoutTakesOnlyTheShownChannelByLink) {
  struct Case {
    const char* what;
    uint16_t model;
    uint8_t protocol;
    std::vector<std::string> readout;  // of one capture
  } cases[] = {
      {"servo RTU: 11 reads of 95", 0, 1, Reads("serial read", 12000, 95, 11, 95)},
      {"servo ASCII: 25 reads of 40", 1, 0, Reads("serial read", 12000, 40, 25, 40)},
      {"inverter ASCII: 25 reads of 40", 100, 0, Reads("serial read", 12000, 40, 25, 40)},
      {"inverter RTU: blocks 11..20", 100, 1, {}},
  };
  for (int b = 11; b <= 20; ++b) cases[3].readout.push_back("serial block " + std::to_string(b));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    drive.log.clear();
    drive.sequence = 0;
    drive.protocol = c.protocol;
    Model(c.model);
    const CaptureRunPlan plan = Plan(c.model, CaptureKind::Single, {false, true, false, false});
    CaptureRun run(store, &clock);
    EXPECT_EQ(Run(run, plan), CaptureRunEnd::Finished);
    // An inverter reads its first capture and drops it: the readout comes
    // twice and the store shows the second capture.
    std::vector<std::string> serial = c.readout;
    const int shownSequence = c.model >= 100 ? 2 : 1;
    if (c.model >= 100) serial.insert(serial.end(), c.readout.begin(), c.readout.end());
    EXPECT_EQ(drive.Serial(), serial);
    ASSERT_EQ(store.Count(), 999);
    ExpectCapture(plan, 0, shownSequence);
    const auto& words = run.LastWords();
    EXPECT_EQ(words[1][999], CaptureDrive::Word(shownSequence, 2, 999));
    for (int k : {0, 2, 3})
      for (uint16_t w : words[static_cast<std::size_t>(k)]) ASSERT_EQ(w, 0);
  }
}

// A continuous inverter capture: F803 first (an object above 15), the
// block, the arm; the first capture read and dropped with a re-arm; then
// each capture read out, drawn as a sweep of its own and re-armed, until
// the stop, which writes 0x2100 := 0.
TEST_F(CaptureRunTest, InverterContinuousDropsTheFirstCaptureAndDrawsEachAsASweep) {
  Model(100);
  drive.readyAfter = 1;
  CaptureRunPlan plan = Plan(100, CaptureKind::Continuous, {true, false, false, false});
  plan.trigger.objects = {17, 1, 2, 3};
  CaptureRun run(store, &clock);
  int blocks = 0;
  drive.before = [&](const std::string& e) {
    if (e.rfind("serial block", 0) == 0 && ++blocks == 35) run.RequestStop();
  };
  // The stop comes during the third shown capture's readout (its fifth
  // block): no block after it, and nothing of that capture is drawn.
  EXPECT_EQ(Run(run, plan), CaptureRunEnd::Stopped);

  std::vector<std::string> blocks1;
  for (int b = 1; b <= 10; ++b) blocks1.push_back("serial block " + std::to_string(b));
  std::vector<std::string> expected = {"read 0803 1", "write 2100 2", "block 2102 8 [70 17 1 2 3 2 65533 1 ]",
                                       "write 210A 1", "read 210A 1"};
  auto capture = [&] {
    expected.insert(expected.end(), blocks1.begin(), blocks1.end());
    expected.push_back("write 210A 1");
    expected.push_back("read 210A 1");
  };
  capture();  // dropped
  capture();  // sweep 0
  capture();  // sweep 1
  expected.insert(expected.end(), blocks1.begin(), blocks1.begin() + 5);
  expected.push_back("write 2100 0");
  EXPECT_EQ(drive.log, expected);

  // F803 = 125: 12.5 A rated current for object 17.
  plan.decode.motorRatedCurrent = 12.5;
  ASSERT_EQ(store.Count(), 1999);
  ExpectCapture(plan, 0, 2);
  ExpectCapture(plan, 1, 3);
  EXPECT_EQ(run.Captures(), 2);
}

// A stop while the drive has not triggered: the polls end and the end
// writes of the run's kind follow (nothing for a single inverter capture).
TEST_F(CaptureRunTest, StopWhileWaitingWritesTheEndOfItsKind) {
  struct Case {
    const char* what;
    uint16_t model;
    CaptureKind kind;
    std::vector<std::string> end;
  } cases[] = {
      {"servo continuous", 0, CaptureKind::Continuous, {"write 005D 1", "write 005E 0"}},
      {"servo single", 2, CaptureKind::Single, {"write 005D 1", "write 005E 0"}},
      {"inverter continuous", 100, CaptureKind::Continuous, {"write 2100 0"}},
      {"inverter single", 100, CaptureKind::Single, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model(c.model);
    drive.log.clear();
    drive.readyAfter = 1000000;
    CaptureRun run(store, &clock);
    int polls = 0;
    const std::string poll = c.model >= 100 ? "read 210A 1" : "read 005D 1";
    drive.before = [&](const std::string& e) {
      if (e == poll && ++polls == 3) run.RequestStop();
    };
    EXPECT_EQ(Run(run, Plan(c.model, c.kind)), CaptureRunEnd::Stopped);
    drive.before = nullptr;
    ASSERT_GE(drive.log.size(), 3 + c.end.size());
    const std::vector<std::string> tail(drive.log.end() - static_cast<long>(3 + c.end.size()), drive.log.end());
    std::vector<std::string> expected = {poll, poll, poll};
    expected.insert(expected.end(), c.end.begin(), c.end.end());
    EXPECT_EQ(tail, expected);
    EXPECT_TRUE(drive.Serial().empty());
    EXPECT_EQ(store.Count(), 0);
    EXPECT_TRUE(messages.texts().isEmpty());
  }
}

// The page closes while the capture re-arms the drive: the re-arm's write
// on the line finishes, and next comes the page's own close write (a servo
// 0x005E := 0, models 100 and 106 0x2101 := 0), never the capture's stop
// writes, no poll between; a drive not connected gets none. A quit signal
// at the re-arm ends the run so too, at once, without waiting for the
// page's close (which the UI thread may reach only later).
TEST_F(CaptureRunTest, APageCloseAtTheRearmWritesThePagesCloseWriteNext) {
  struct Case {
    const char* what;
    uint16_t model;
    bool connected;
    bool signal;        // the program asked to end; else the page's close
    std::string rearm;  // the re-arm's entry in the log
    int rearmAt;        // the how-manyth such entry is the re-arm the close meets
    std::vector<std::string> tail;
  } cases[] = {
      {"model 100", 100, true, false, "write 210A 1", 2, {"write 210A 1", "write 2101 0"}},
      {"servo", 0, true, false, "serial arm", 1, {"serial arm", "write 005E 0"}},
      {"model 100, not connected", 100, false, false, "write 210A 1", 2, {"write 210A 1"}},
      {"model 100, a quit signal", 100, true, true, "write 210A 1", 2, {"write 210A 1", "write 2101 0"}},
      {"servo, a quit signal", 0, true, true, "serial arm", 1, {"serial arm", "write 005E 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model(c.model);
    drive.log.clear();
    drive.readyAfter = 1;
    CaptureRun run(store, &clock);
    int seen = 0;
    drive.before = [&](const std::string& e) {
      if (e != c.rearm || ++seen != c.rearmAt) return;
      g_DriveConnected = c.connected ? 1 : 0;
      if (c.signal) platform::NoteEndAsked();
      else run.RequestStop(CaptureStop::PageClose);
    };
    EXPECT_EQ(Run(run, Plan(c.model, CaptureKind::Continuous)), CaptureRunEnd::Stopped);
    drive.before = nullptr;
    g_DriveConnected = 1;
    platform::ForgetEndAsked();
    ASSERT_GE(drive.log.size(), c.tail.size());
    EXPECT_EQ(std::vector<std::string>(drive.log.end() - static_cast<long>(c.tail.size()), drive.log.end()), c.tail);
    EXPECT_TRUE(messages.texts().isEmpty());
  }
}

// A stop during the readout: no read after the current one, nothing drawn.
TEST_F(CaptureRunTest, StopWhileReadingEndsAfterTheCurrentRead) {
  Model(0);
  CaptureRun run(store, &clock);
  int reads = 0;
  drive.before = [&](const std::string& e) {
    if (e.rfind("serial read", 0) == 0 && ++reads == 3) run.RequestStop();
  };
  EXPECT_EQ(Run(run, Plan(0, CaptureKind::Continuous)), CaptureRunEnd::Stopped);
  EXPECT_EQ(drive.Serial(), Reads("serial read", 11000, 95, 3, 95));
  EXPECT_EQ(drive.log.back(), "write 005E 0");
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(run.Captures(), 0);
}

// Failures abandon the capture: the end writes, "数据采集失败！", the words
// read so far kept but nothing drawn.
TEST_F(CaptureRunTest, FailuresAbandonTheCapture) {
  struct Case {
    const char* what;
    uint16_t model;
    std::function<void(CaptureDrive&)> inject;
    int drawn;
    std::vector<std::string> tail;
  } cases[] = {
      {"servo: five failed serial re-arms", 0, [](CaptureDrive& d) { d.failSerialArms = 5; }, 1,
       {"serial arm", "serial arm", "serial arm", "serial arm", "serial arm", "write 005D 1", "write 005E 0"}},
      {"inverter: five refused re-arms", 100,
       [](CaptureDrive& d) {
         d.before = [&d, writes = 0](const std::string& e) mutable {
           // The first arm and the re-arm after the dropped capture go
           // through; then the drive refuses 0x210A.
           if (e == "write 210A 1" && ++writes == 3) d.regs.RefuseWrites(0x210A, 4);
         };
       },
       1,
       {"write 210A 1", "write 210A 1", "write 210A 1", "write 210A 1", "write 210A 1", "write 2100 0"}},
      {"inverter: five refused re-arms after the dropped capture", 100,
       [](CaptureDrive& d) {
         d.before = [&d, writes = 0](const std::string& e) mutable {
           if (e == "write 210A 1" && ++writes == 2) d.regs.RefuseWrites(0x210A, 4);
         };
       },
       0,
       {"write 210A 1", "write 210A 1", "write 210A 1", "write 210A 1", "write 210A 1", "write 2100 0"}},
      {"inverter: a vendor block of the dropped capture shorter than its 100 words", 100,
       [](CaptureDrive& d) { d.shortSerialReplyAt = 3; }, 0, {"serial block 3", "write 2100 0"}},
      {"servo: a failed read, 0x005D read once first", 0, [](CaptureDrive& d) { d.failSerialReadAt = 5; }, 0,
       {Hex("serial read", 11000 + 4 * 95, 95), "read 005D 1", "write 005D 1", "write 005E 0"}},
      // (after the 30 blocks of the dropped first capture)
      {"inverter: a vendor block shorter than its 100 words", 100, [](CaptureDrive& d) { d.shortSerialReplyAt = 30 + 3; },
       0, {"serial block 3", "write 2100 0"}},
      {"servo: a read shorter than its 95 registers", 0, [](CaptureDrive& d) { d.shortSerialReplyAt = 2; }, 0,
       {Hex("serial read", 11000 + 95, 95), "read 005D 1", "write 005D 1", "write 005E 0"}},
      {"servo: a failed poll", 0,
       [](CaptureDrive& d) {
         d.before = [&d](const std::string& e) {
           if (e == "read 005D 1") d.regs.FailNext(comm::LinkStatus::NoReply);
         };
       },
       0,
       {"write 005D 0", "read 005D 1", "write 005D 1", "write 005E 0"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model(c.model);
    drive.log.clear();
    drive.readyAfter = 1;
    drive.failSerialArms = 0;
    drive.failSerialReadAt = 0;
    drive.shortSerialReplyAt = 0;
    drive.serialReads = 0;
    drive.before = nullptr;
    messages.Clear();
    c.inject(drive);
    CaptureRun run(store, &clock);
    EXPECT_EQ(Run(run, Plan(c.model, CaptureKind::Continuous)), CaptureRunEnd::Failed);
    drive.regs.RefuseWrites(0x210A, 0);
    ASSERT_GE(drive.log.size(), c.tail.size());
    EXPECT_EQ(std::vector<std::string>(drive.log.end() - static_cast<long>(c.tail.size()), drive.log.end()), c.tail);
    EXPECT_EQ(run.Captures(), c.drawn);
    EXPECT_EQ(store.Count(), c.drawn ? 999 : 0);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("数据采集失败！")});
  }
}

// A failed configuration ends the start: nothing polled, nothing undone.
TEST_F(CaptureRunTest, FailedConfigurationEndsTheStart) {
  struct Case {
    const char* what;
    uint16_t model;
    uint16_t refused;
    std::vector<std::string> log;
    QString lastMessage;
  } cases[] = {
      {"servo 0x005E", 0, 0x005E, {"write 005E 1"}, {}},
      {"inverter block", 100, 0x2104, {"write 2100 2", "block 2102 8 [70 5 6 0 1 2 65533 1 ]"},
       QStringLiteral("通讯错误！")},
      {"inverter arm, five tries",
       100,
       0x210A,
       {"write 2100 2", "block 2102 8 [70 5 6 0 1 2 65533 1 ]", "write 210A 1", "write 210A 1", "write 210A 1",
        "write 210A 1", "write 210A 1"},
       QStringLiteral("通讯错误！")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model(c.model);
    drive.log.clear();
    messages.Clear();
    drive.before = nullptr;
    if (c.refused == 0x2104) {
      drive.before = [&](const std::string& e) {
        if (e.rfind("block", 0) == 0) drive.regs.FailNext(comm::LinkStatus::Refused);
      };
    } else {
      drive.regs.RefuseWrites(c.refused, 4);
    }
    CaptureRun run(store, &clock);
    EXPECT_EQ(Run(run, Plan(c.model, CaptureKind::Continuous)), CaptureRunEnd::NotStarted);
    drive.regs.RefuseWrites(c.refused, 0);
    EXPECT_EQ(drive.log, c.log);
    ASSERT_FALSE(messages.texts().isEmpty());
    if (!c.lastMessage.isEmpty()) {
      EXPECT_EQ(messages.texts().back(), c.lastMessage);
    }
    EXPECT_EQ(store.Count(), 0);
  }
}

// The ready flag is the low byte of the poll's reply; a value with only the
// high byte set is no trigger, and every ready reply is taken once: one
// readout per completed capture.
TEST_F(CaptureRunTest, ReadinessIsTheLowByteAndEachCaptureIsReadOnce) {
  Model(0);
  drive.readyAfter = 3;
  CaptureRun run(store, &clock);
  int polls = 0;
  drive.before = [&](const std::string& e) {
    if (e != "read 005D 1") return;
    ++polls;
    if (polls == 1) drive.regs.SetRegister(0x005D, 0x0100);
    if (polls == 2) drive.regs.SetRegister(0x005D, 0);
    if (run.Captures() == 2) run.RequestStop();
  };
  EXPECT_EQ(Run(run, Plan(0, CaptureKind::Continuous, {true, false, false, false})), CaptureRunEnd::Stopped);
  // Each capture: three polls, the readout, the serial re-arm.
  int readouts = 0, arms = 0;
  for (const auto& e : drive.log) {
    if (e == "serial read 2AF8 95") ++readouts;
    if (e == "serial arm") ++arms;
  }
  EXPECT_EQ(readouts, 2);
  EXPECT_EQ(arms, 2);
  EXPECT_EQ(polls, 7);
  ASSERT_EQ(store.Count(), 1999);
  ExpectCapture(Plan(0, CaptureKind::Continuous, {true, false, false, false}), 1, 2);
}

// A continuous run ends with the store's message when the next capture
// would not fit.
TEST_F(CaptureRunTest, FullStoreEndsTheRun) {
  Model(0);
  drive.readyAfter = 1;
  CaptureRun run(store, &clock);  // 3500 entries: captures at 0..999, 1000..1999, 2000..2999
  EXPECT_EQ(Run(run, Plan(0, CaptureKind::Continuous)), CaptureRunEnd::StoreFull);
  EXPECT_EQ(run.Captures(), 3);
  EXPECT_EQ(store.Count(), 2999);
  EXPECT_EQ(drive.log.back(), "write 005E 0");
  EXPECT_EQ(messages.texts(), QStringList{StoreFullText().zh});
}

}  // namespace
