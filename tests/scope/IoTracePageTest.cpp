// The IO trace page's model: Start and its refusals, polls through an
// injected reader on the worker, the failure rule, Stop with its scroll
// range, the period edit, save and import, the auto-save timers and a
// reading that comes back after Stop.
#include "scope/model/IoTracePage.h"
#include "scope/support/IoTraceStart.h"

#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "comm/RegisterLink.h"
#include "platform/MessageService.h"
#include "project/ProjectNames.h"
#include "support/BoxHook.h"
#include "support/FakeDriveLink.h"
#include "support/HeldLink.h"
#include "support/ManualClock.h"
#include "support/ServeUntil.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace scope;

// Readings handed out in order; an empty script reads as a failure.
struct ScriptedReader {
  std::mutex mutex;
  std::deque<IoReading> script;
  int calls = 0;
  IoReading operator()() {
    std::lock_guard<std::mutex> lock(mutex);
    ++calls;
    if (script.empty()) return {};
    IoReading r = script.front();
    script.pop_front();
    return r;
  }
};

IoReading Good(uint8_t inputs, uint8_t outputs) { return {true, inputs, outputs}; }

using testsupport::BoxHook;

class IoTracePageTest : public ::testing::Test {
 protected:
  msg::MessageRecorder messages;
  testsupport::TempDir dir;
  std::shared_ptr<ScriptedReader> reader = std::make_shared<ScriptedReader>();
  int idChecks = 0;
  bool idOk = true;
  int64_t clock = 1700000000;

  void SetUp() override {
    g_LanguageType = 0;
    g_ProtocolMode = 1;
    Page()->SetAutoSaveInterval(1);  // the interval outlives pages: every test starts from the first
    TheIoTraceStore().Reset();
  }

  std::unique_ptr<IoTracePage> Page(uint16_t model = 100) {
    auto r = reader;
    return std::make_unique<IoTracePage>(
        model, [r] { return (*r)(); },
        [this] {
          ++idChecks;
          return idOk;
        },
        [this] { return clock; }, false);
  }

  // One poll, waited for.
  static void Poll(IoTracePage& page) {
    page.PollTick();
    page.WaitForPoll();
  }
};

// Only RLY checked: the flags say so, every sample keeps all eleven
// states, and a saved run of three samples is 217 bytes with the flags
// 0 ... 0, 1.
TEST_F(IoTracePageTest, StartWithOneChannelStoresEveryState) {
  auto page = Page();
  for (int c = 0; c < kIoChannels - 1; ++c) page->SetChannelChecked(c, false);
  ASSERT_TRUE(scopetest::StartRun(*page));
  EXPECT_EQ(idChecks, 1);
  EXPECT_EQ(g_IoTraceRunning.load(), 1);
  EXPECT_TRUE(page->polling());
  EXPECT_FALSE(page->settingsEnabled());
  EXPECT_FALSE(page->fileButtonsEnabled());
  reader->script = {Good(0x81, 0x04), Good(0x01, 0x00), Good(0x00, 0x03)};
  for (int i = 0; i < 3; ++i) Poll(*page);
  const IoTraceStore& s = page->store();
  ASSERT_EQ(s.Count(), 3u);
  EXPECT_EQ(s.Bits(0), IoBits(0x81 | 1 << 10)) << "OP1, OP8 and the relay";
  EXPECT_EQ(s.Bits(1), IoBits(0x01));
  EXPECT_EQ(s.Bits(2), IoBits(1 << 8 | 1 << 9)) << "DO1 and DO2";
  EXPECT_EQ(s.Time(0), clock);
  EXPECT_EQ(g_IoTraceSampleCount.load(), 3);
  page->Stop();
  EXPECT_TRUE(page->saveEnabled());

  const QString path = QDir(QString::fromStdString(dir.path())).filePath(QStringLiteral("run.iovog"));
  ASSERT_TRUE(page->Save(path));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  ASSERT_EQ(bytes.size(), 217);
  for (int c = 0; c < kIoChannels; ++c) {
    int32_t flag = 0;
    std::memcpy(&flag, bytes.constData() + 4 + 4 * c, 4);
    EXPECT_EQ(flag, c == kIoChannels - 1 ? 1 : 0) << c;
  }
  // Sample 0's DO1..RLY states: 0.0, 0.0, 1.0.
  float relay = 0;
  std::memcpy(&relay, bytes.constData() + 49 + 4 * 10, 4);
  EXPECT_EQ(relay, 1.0f);
}

// Model 200 keeps its relay in bit 0 of 0x100C.
TEST_F(IoTracePageTest, Model200RelayBit) {
  auto page = Page(200);
  ASSERT_TRUE(scopetest::StartRun(*page));
  reader->script = {Good(0x00, 0x01)};
  Poll(*page);
  ASSERT_EQ(page->store().Count(), 1u);
  EXPECT_EQ(page->store().Bits(0), IoBits(1 << 10));
}

// The refusals of Start, in their order: TCP first (no identification
// read), then the identification read, then the channels.
TEST_F(IoTracePageTest, StartRefusals) {
  {
    g_ProtocolMode = 2;
    auto page = Page();
    EXPECT_FALSE(scopetest::StartRun(*page));
    EXPECT_EQ(idChecks, 0);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, IoTcpRefusedText().zh);
    g_ProtocolMode = 1;
  }
  messages.Clear();
  {
    idOk = false;
    auto page = Page();
    EXPECT_FALSE(scopetest::StartRun(*page));
    EXPECT_EQ(messages.count(), 0u) << "the identification read says its own";
    EXPECT_FALSE(page->running());
    idOk = true;
  }
  {
    auto page = Page();
    for (int c = 0; c < kIoChannels; ++c) page->SetChannelChecked(c, false);
    EXPECT_FALSE(scopetest::StartRun(*page));
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, QStringLiteral("请选择通道!"));
    EXPECT_FALSE(page->running());
    EXPECT_EQ(g_IoTraceRunning.load(), 0);
    EXPECT_EQ(page->store().Count(), 0u);
  }
}

// Two failures and a good poll reset the count; the third failure in a row
// shows the time-out once and ends polling with the page still running.
TEST_F(IoTracePageTest, ThirdFailureInARowEndsPolling) {
  auto page = Page();
  ASSERT_TRUE(scopetest::StartRun(*page));
  reader->script = {IoReading{}, IoReading{}, Good(1, 0), IoReading{}, IoReading{}, IoReading{}};
  for (int i = 0; i < 5; ++i) Poll(*page);
  EXPECT_EQ(messages.count(), 0u);
  EXPECT_EQ(page->failCount(), 2);
  Poll(*page);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, QStringLiteral("通讯超时，请检查"));
  EXPECT_FALSE(page->polling());
  EXPECT_TRUE(page->running());
  EXPECT_EQ(g_IoTraceRunning.load(), 1);
  EXPECT_EQ(page->store().Count(), 1u);
  // Further ticks read nothing.
  Poll(*page);
  EXPECT_EQ(reader->calls, 6);
}

// Polling on the clock: the third failed poll in a row is the last one
// sent, even while the page has not counted it yet (its "Communication
// timeout!" box not up yet); the box then comes once and no poll follows.
TEST_F(IoTracePageTest, NoPollGoesAfterTheThirdFailureOnTheClock) {
  testsupport::ManualClock pollClock;
  auto r = reader;
  IoTracePage page(
      100, [r] { return (*r)(); }, [] { return true; }, [this] { return clock; }, true, pollClock);
  ASSERT_TRUE(scopetest::StartRun(page));
  const auto readsMade = [&] {
    std::lock_guard<std::mutex> lock(reader->mutex);
    return reader->calls;
  };
  // The worker's n-th wait on the clock (one per tick due, run or
  // skipped) begun, the clock moved past it.
  std::size_t waits = 0;
  const auto tick = [&] {
    ASSERT_TRUE(pollClock.AwaitSleep(++waits).has_value());
    pollClock.Advance(std::chrono::milliseconds(page.period()));
  };
  for (int k = 1; k <= 2; ++k) {
    tick();
    ASSERT_TRUE(ServeUntil([&] { return page.failCount() == k; }));
  }
  // The third failure: read, not yet counted (no event is served).
  tick();
  ASSERT_TRUE(pollClock.AwaitSleep(waits + 1).has_value());
  ASSERT_EQ(readsMade(), 3);
  // The tick after it comes while it is still uncounted.
  tick();
  ASSERT_TRUE(pollClock.AwaitSleep(waits + 1).has_value()) << "the worker stopped ticking";
  EXPECT_EQ(readsMade(), 3) << "a poll went after the third failure";
  page.WaitForPoll();
  ASSERT_TRUE(ServeUntil([&] { return messages.count() > 0; }));
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("通讯超时，请检查")});
  EXPECT_FALSE(page.polling());
  EXPECT_EQ(readsMade(), 3);
}

// Stop's scroll range: pages of 100 samples, enabled when there is one.
TEST_F(IoTracePageTest, StopScrollRange) {
  struct Case {
    int polls;
    int maximum;
    bool enabled;
  };
  for (const Case& c : {Case{250, 2, true}, Case{99, 0, false}, Case{100, 1, true}}) {
    auto page = Page();
    ASSERT_TRUE(scopetest::StartRun(*page));
    for (int i = 0; i < c.polls; ++i) reader->script.push_back(Good(static_cast<uint8_t>(i), 0));
    for (int i = 0; i < c.polls; ++i) Poll(*page);
    page->Stop();
    EXPECT_EQ(page->scrollRange().maximum, c.maximum) << c.polls;
    EXPECT_EQ(page->scrollRange().enabled, c.enabled) << c.polls;
    EXPECT_EQ(page->scrollPage(), c.maximum) << c.polls;
    EXPECT_FALSE(page->staticView()) << "the live view stays until the bar moves";
    if (c.enabled) {
      page->SetScrollPage(0);
      EXPECT_TRUE(page->staticView());
    }
  }
}

// The period edit: clamped with the range message, a non-number keeps the
// period with its own message.
TEST_F(IoTracePageTest, PeriodEdit) {
  struct Case {
    const char* text;
    uint32_t period;
    const char* message;  // nullptr: none
  };
  const Case cases[] = {{"20", 50, "请输入一个 50 至 1000 之间的整数。"},
                        {"5000", 1000, "请输入一个 50 至 1000 之间的整数。"},
                        {"250", 250, nullptr},
                        {"abc", 250, "请输入一个正整数。"},
                        {"", 250, "请输入一个正整数。"}};
  auto page = Page();
  for (const Case& c : cases) {
    messages.Clear();
    EXPECT_EQ(page->CommitPeriod(QString::fromLatin1(c.text)), c.message == nullptr) << c.text;
    EXPECT_EQ(page->period(), c.period) << c.text;
    if (c.message) {
      ASSERT_EQ(messages.count(), 1u) << c.text;
      EXPECT_EQ(messages.last().text, QString::fromUtf8(c.message));
    } else {
      EXPECT_EQ(messages.count(), 0u) << c.text;
    }
  }
}

// A reading that comes back after Stop (and a new Start) is not stored.
TEST_F(IoTracePageTest, ReadingAfterStopIsDropped) {
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  auto page = std::make_unique<IoTracePage>(
      100,
      [&] {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return release; });
        return Good(0xFF, 0x07);
      },
      [] { return true; }, [this] { return clock; }, false);
  ASSERT_TRUE(scopetest::StartRun(*page));
  page->PollTick();
  page->Stop();
  ASSERT_TRUE(scopetest::StartRun(*page));
  {
    std::lock_guard<std::mutex> lock(m);
    release = true;
  }
  cv.notify_all();
  page->WaitForPoll();
  EXPECT_EQ(page->store().Count(), 0u);
  // The next tick reads again and is taken.
  Poll(*page);
  EXPECT_EQ(page->store().Count(), 1u);
}

// A full store ends polling with its message; nothing past the limit.
TEST_F(IoTracePageTest, FullStoreEndsPolling) {
  auto page = Page();
  ASSERT_TRUE(scopetest::StartRun(*page));
  std::vector<IoBits> bits(kIoTraceCapacity - 1, 0);
  std::vector<int64_t> times(kIoTraceCapacity - 1, clock);
  page->store().Assign(std::move(bits), std::move(times));
  reader->script = {Good(1, 0), Good(2, 0)};
  Poll(*page);
  EXPECT_EQ(page->store().Count(), kIoTraceCapacity);
  EXPECT_EQ(messages.count(), 0u);
  Poll(*page);
  EXPECT_EQ(page->store().Count(), kIoTraceCapacity);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, IoStoreFullText().zh);
  EXPECT_FALSE(page->polling());
}

// The page goes away while the box that ended its polling is open (the
// time-out, a full store): the box comes once polling stopped, and nothing
// of the page is touched after it was answered.
TEST_F(IoTracePageTest, PageClosedWhileItsEndMessageIsOpen) {
  for (const bool full : {false, true}) {
    auto page = Page();
    ASSERT_TRUE(scopetest::StartRun(*page));
    if (full) {
      page->store().Assign(std::vector<IoBits>(kIoTraceCapacity, 0), std::vector<int64_t>(kIoTraceCapacity, clock));
      reader->script = {Good(1, 0)};
    } else {
      reader->script.clear();
      Poll(*page);
      Poll(*page);
    }
    BoxHook boxes;
    bool pollingAtBox = true;
    boxes.onBox = [&] {
      pollingAtBox = page->polling();
      page.reset();
    };
    page->PollTick();
    ASSERT_TRUE(ServeUntil([&] { return page == nullptr; })) << full;
    ASSERT_EQ(boxes.count(), 1u) << full;
    EXPECT_EQ(boxes.last().text, full ? IoStoreFullText().zh : IoTimeoutText().zh);
    EXPECT_FALSE(pollingAtBox) << full;
    EXPECT_EQ(g_IoTraceRunning.load(), 0) << full;
  }
}

// Import: count, flags, interval and the start time back; the bar pages
// the trace; an empty file changes nothing but says so.
TEST_F(IoTracePageTest, SaveAndImport) {
  const QString path = QDir(QString::fromStdString(dir.path())).filePath(QStringLiteral("t.iovog"));
  {
    auto page = Page();
    page->SetChannelChecked(3, false);
    ASSERT_TRUE(scopetest::StartRun(*page));
    for (int i = 0; i < 150; ++i) reader->script.push_back(Good(static_cast<uint8_t>(i), 0));
    for (int i = 0; i < 150; ++i) {
      Poll(*page);
      ++clock;
    }
    page->Stop();
    page->SetAutoSaveInterval(3);
    ASSERT_TRUE(page->Save(path));
  }
  TheIoTraceStore().Reset();
  auto page = Page();
  page->SetAutoSaveInterval(1);
  ASSERT_TRUE(page->Import(path));
  EXPECT_EQ(page->store().Count(), 150u);
  EXPECT_EQ(g_IoTraceSampleCount.load(), 150);
  EXPECT_EQ(page->store().channelOn[3], 0);
  EXPECT_EQ(page->store().channelOn[4], 1);
  EXPECT_EQ(page->AutoSaveInterval(), 3);
  EXPECT_EQ(page->startTimeText(), IoTimeText(1700000000));
  EXPECT_TRUE(page->staticView());
  EXPECT_TRUE(page->scrollRange().enabled);
  EXPECT_EQ(page->scrollRange().maximum, 1);
  EXPECT_EQ(page->store().Bits(149), IoBits(149));

  const QString empty = QDir(QString::fromStdString(dir.path())).filePath(QStringLiteral("e.iovog"));
  QFile e(empty);
  ASSERT_TRUE(e.open(QIODevice::WriteOnly));
  e.close();
  messages.Clear();
  EXPECT_FALSE(page->Import(empty));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, QStringLiteral("文件为空"));
  EXPECT_EQ(page->store().Count(), 150u);
}

// Auto-save: arming twice leaves both timers; a tick writes the chosen
// file; Start shows "Saving..." in English, Stop disarms every timer.
TEST_F(IoTracePageTest, AutoSave) {
  g_LanguageType = 1;
  auto page = Page();
  page->SetAutoSaveInterval(1);
  page->ArmAutoSave();
  page->SetAutoSaveInterval(3);
  page->ArmAutoSave();
  EXPECT_TRUE(page->autoSaveTimerActive(29));
  EXPECT_TRUE(page->autoSaveTimerActive(31));
  EXPECT_FALSE(page->autoSaveTimerActive(30));
  EXPECT_EQ(page->autoSaveButtonText(), QStringLiteral("Auto Save"));
  ASSERT_TRUE(scopetest::StartRun(*page));
  EXPECT_EQ(page->autoSaveButtonText(), QStringLiteral("Saving..."));
  reader->script = {Good(1, 1), Good(2, 2)};
  Poll(*page);
  Poll(*page);

  IoTraceAutoSavePath() = QDir(QString::fromStdString(dir.path())).filePath(QStringLiteral("auto.iovog"));
  ASSERT_TRUE(page->AutoSaveTick());
  EXPECT_EQ(QFileInfo(IoTraceAutoSavePath()).size(), 49 + 2 * 56);
  page->Stop();
  EXPECT_FALSE(page->autoSaveArmed());
  EXPECT_FALSE(page->autoSaveTimerActive(29));
  EXPECT_FALSE(page->autoSaveTimerActive(31));
  EXPECT_EQ(page->autoSaveButtonText(), QStringLiteral("Auto Save"));

  // A path in a missing folder: the message, the timer stays for the next tick.
  page->ArmAutoSave();
  IoTraceAutoSavePath() = QDir(QString::fromStdString(dir.path())).filePath(QStringLiteral("no/such/a.iovog"));
  messages.Clear();
  EXPECT_FALSE(page->AutoSaveTick());
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, QStringLiteral("The path of the real time picture file is error!"));
  EXPECT_TRUE(page->autoSaveTimerActive(31));
  messages.Clear();
  page->DisarmAutoSave();
  EXPECT_EQ(messages.last().text, QStringLiteral("Turn Off AutoSave!"));
  EXPECT_FALSE(page->autoSaveTimerActive(31));
  IoTraceAutoSavePath().clear();
}

// The auto-save's minute: 60000 ms in the program; a shorter one (as the
// whole-program tests set) scales every interval of pages made afterwards,
// and an armed timer then rewrites the emptied file by itself with the
// trace.
TEST_F(IoTracePageTest, AutoSaveTimersFollowTheMinute) {
  struct Restore {
    ~Restore() { SetIoAutoSaveMinuteMs(60000); }
  } restore;
  struct Case {
    int minuteMs;
    std::array<int, 4> intervals;  // timers 29..32
  } cases[] = {
      {60000, {600000, 1200000, 2400000, 3600000}},
      {100, {1000, 2000, 4000, 6000}},
      {0, {1000, 2000, 4000, 6000}},  // ignored: the minute stays
      {-5, {1000, 2000, 4000, 6000}},
      {std::numeric_limits<int>::max(), {std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                                         std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}},
  };
  for (const Case& c : cases) {
    SetIoAutoSaveMinuteMs(c.minuteMs);
    auto page = Page();
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(page->autoSaveTimerInterval(29 + k), c.intervals[static_cast<std::size_t>(k)])
          << "minute " << c.minuteMs << ", timer " << 29 + k;
    EXPECT_EQ(page->autoSaveTimerInterval(33), 0);
  }

  SetIoAutoSaveMinuteMs(2);  // 20 ms for "10 minutes"
  auto page = Page();
  ASSERT_TRUE(scopetest::StartRun(*page));
  reader->script = {Good(0x81, 0x04), Good(0x02, 0x01)};
  Poll(*page);
  Poll(*page);
  page->Stop();
  const QString path = QDir(QString::fromStdString(dir.path())).filePath(QStringLiteral("auto.iovog"));
  ASSERT_EQ(TestCreateIoTraceFile(path), IoSaveStatus::Ok);
  IoTraceAutoSavePath() = path;
  page->SetAutoSaveInterval(1);
  page->ArmAutoSave();
  const std::vector<uint8_t> expected = IoTraceBytes(page->store(), 1);
  QDeadlineTimer bound(60000);
  QByteArray written;
  while (!bound.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) written = f.readAll();
    if (!written.isEmpty()) break;
  }
  IoTraceAutoSavePath().clear();
  EXPECT_EQ(written, QByteArray(reinterpret_cast<const char*>(expected.data()), static_cast<qsizetype>(expected.size())))
      << "the armed timer wrote the trace";
}

// The interval a user chose outlives the page: a page opened again shows
// it, arms its timer and writes it with saved and auto-saved traces, until
// the project reset gives the first interval again.
TEST_F(IoTracePageTest, TheIntervalOutlivesThePageUntilTheProjectReset) {
  Page()->SetAutoSaveInterval(3);
  const QDir folder(QString::fromStdString(dir.path()));
  {
    auto page = Page();
    EXPECT_EQ(page->AutoSaveInterval(), 3);
    page->ArmAutoSave();
    EXPECT_TRUE(page->autoSaveTimerActive(31));
    EXPECT_FALSE(page->autoSaveTimerActive(29));
    IoTraceAutoSavePath() = folder.filePath(QStringLiteral("auto.iovog"));
    ASSERT_TRUE(page->AutoSaveTick());
    IoTraceAutoSavePath().clear();
    ASSERT_TRUE(page->Save(folder.filePath(QStringLiteral("saved.iovog"))));
  }
  for (const char* name : {"auto.iovog", "saved.iovog"}) {
    IoTraceFileData d;
    ASSERT_EQ(LoadIoTraceFile(folder.filePath(QString::fromLatin1(name)), d), IoLoadStatus::Ok) << name;
    EXPECT_EQ(d.autoSaveInterval, 3) << name;
  }

  runtime::ResetRuntimeState();
  auto page = Page();
  EXPECT_EQ(page->AutoSaveInterval(), 1);
  page->ArmAutoSave();
  EXPECT_TRUE(page->autoSaveTimerActive(29));
  EXPECT_FALSE(page->autoSaveTimerActive(31));
}

// Closing the page while it polls lets the other pages go on.
TEST_F(IoTracePageTest, CloseWhilePolling) {
  auto page = Page();
  ASSERT_TRUE(scopetest::StartRun(*page));
  EXPECT_EQ(g_IoTraceRunning.load(), 1);
  page.reset();
  EXPECT_EQ(g_IoTraceRunning.load(), 0);
}

// Start's identification read waits for the drive on a worker: the event
// loop runs meanwhile, nothing of the run has begun, and once the drive
// answered the run starts in order (the store emptied, the trace redrawn,
// the controls' states, then polling).
TEST_F(IoTracePageTest, StartReadsTheIdentificationOffTheUiThread) {
  comm::FakeDriveLink drive;
  drive.SetRegister(0x0627, 2500);
  testsupport::HeldLink held(drive);
  comm::ScopedRegisterLink use(held);
  auto page = std::make_unique<IoTracePage>(100, [r = reader] { return (*r)(); }, nullptr,
                                            [this] { return clock; }, false);
  TheIoTraceStore().Append(IoBits(1), clock);  // a run before: emptied only once the drive answered
  std::vector<std::string> steps;
  page->traceChanged = [&] { steps.push_back("trace " + std::to_string(page->store().Count())); };
  page->stateChanged = [&] { steps.push_back(page->polling() ? "state polling" : "state"); };
  bool servedWhileWaiting = false;
  QObject during;  // the timer goes with the test
  QTimer::singleShot(0, &during, [&] {
    ASSERT_TRUE(held.WaitArrived());
    servedWhileWaiting = true;
    EXPECT_FALSE(page->running());
    EXPECT_EQ(g_IoTraceRunning.load(), 0);
    EXPECT_EQ(page->store().Count(), 1u);
    EXPECT_EQ(steps, std::vector<std::string>{"state"});
    EXPECT_FALSE(page->startStopEnabled(false)) << "no second start while the first one asks the drive";
    EXPECT_FALSE(page->settingsEnabled());
    held.Open();
  });
  ASSERT_TRUE(scopetest::StartRun(*page));
  EXPECT_FALSE(held.madeOnUiThread());
  EXPECT_TRUE(servedWhileWaiting) << "the window was not served while the drive was asked";
  EXPECT_EQ(drive.Requests(), std::vector<comm::FakeDriveLink::Request>{comm::requests::Read(0x0627)});
  EXPECT_TRUE(page->running());
  EXPECT_TRUE(page->polling());
  EXPECT_EQ(g_IoTraceRunning.load(), 1);
  EXPECT_EQ(steps, (std::vector<std::string>{"state", "trace 0", "state polling"}));
  EXPECT_TRUE(page->startStopEnabled(true)) << "the trace's Stop is never greyed";
  EXPECT_EQ(messages.count(), 0u);
}

}  // namespace
