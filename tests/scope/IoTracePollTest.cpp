// The IO trace page's own polls on a hand-moved clock: the first a period
// after Start (the period clamped to 50..1000 ms), one each period after
// it, none while stopped, and a restart with a new period counted from the
// restart while a read of the stopped run is still out.
#include "scope/model/IoTracePage.h"
#include "scope/support/IoTraceStart.h"

#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "project/ProjectNames.h"
#include "support/ManualClock.h"
#include "support/ServeUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

using namespace scope;
using namespace std::chrono_literals;

// Good readings of a counter; the first read waits at a gate when asked to.
struct IoPollReader {
  std::mutex mutex;
  std::condition_variable cv;
  bool holdFirst = false;
  bool entered = false;
  bool open = false;
  int calls = 0;

  IoReading Read() {
    std::unique_lock lock(mutex);
    const int n = ++calls;
    if (n == 1 && holdFirst) {
      entered = true;
      cv.notify_all();
      cv.wait(lock, [this] { return open; });
    }
    return {true, static_cast<uint8_t>(n), 0};
  }
  bool AwaitEntered() {
    std::unique_lock lock(mutex);
    return cv.wait_for(lock, 60s, [this] { return entered; });
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    cv.notify_all();
  }
};

class IoTracePollTest : public ::testing::Test {
 protected:
  msg::MessageRecorder messages;
  testsupport::ManualClock clock;
  std::shared_ptr<IoPollReader> reader = std::make_shared<IoPollReader>();

  void SetUp() override {
    g_LanguageType = 0;
    g_ProtocolMode = 1;
    TheIoTraceStore().Reset();
  }

  std::unique_ptr<IoTracePage> Page() {
    auto r = reader;
    return std::make_unique<IoTracePage>(
        100, [r] { return r->Read(); }, [] { return true; }, [] { return int64_t{1700000000}; }, true, clock);
  }
};

TEST_F(IoTracePollTest, PollsEachPeriodFromOnePeriodAfterStart) {
  struct Case {
    const char* text;
    std::chrono::milliseconds period;
  };
  const Case cases[] = {{"100", 100ms}, {"50", 50ms}, {"1000", 1000ms}, {"20", 50ms}, {"2000", 1000ms}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testsupport::ManualClock own;
    auto r = std::make_shared<IoPollReader>();
    TheIoTraceStore().Reset();
    IoTracePage page(
        100, [r] { return r->Read(); }, [] { return true; }, [] { return int64_t{1700000000}; }, true, own);
    page.CommitPeriod(QString::fromLatin1(c.text));
    ASSERT_TRUE(scopetest::StartRun(page));
    EXPECT_EQ(page.pollInterval(), c.period.count());
    ASSERT_EQ(own.AwaitSleep(1), own.start() + c.period);
    EXPECT_EQ(page.store().Count(), 0u);
    for (int k = 1; k <= 3; ++k) {
      own.Advance(c.period);
      ASSERT_EQ(own.AwaitSleep(static_cast<std::size_t>(k) + 1), own.start() + (k + 1) * c.period);
      ASSERT_TRUE(ServeUntil([&] { return page.store().Count() == static_cast<std::size_t>(k); }));
    }
    page.Stop();
    // Time passing brings no poll while stopped.
    own.Advance(10 * c.period);
    page.WaitForPoll();
    EXPECT_EQ(r->calls, 3);
    page.Close();
  }
}

TEST_F(IoTracePollTest, ARestartCountsItsPeriodFromTheRestartAndDropsTheOldRead) {
  reader->holdFirst = true;
  auto page = Page();
  ASSERT_TRUE(scopetest::StartRun(*page));
  ASSERT_EQ(clock.AwaitSleep(1), clock.start() + 100ms);
  clock.Advance(100ms);
  ASSERT_TRUE(reader->AwaitEntered());
  // Stop does not wait for the read that is out.
  page->Stop();
  clock.Advance(50ms);
  page->CommitPeriod(QStringLiteral("200"));
  ASSERT_TRUE(scopetest::StartRun(*page));
  reader->Open();
  // The first poll of the new run comes 200 ms after the restart.
  EXPECT_EQ(clock.AwaitSleep(2), clock.start() + 350ms);
  page->WaitForPoll();
  EXPECT_EQ(page->store().Count(), 0u) << "the stopped run's reading";
  // Waiting for the poll woke the worker; it sleeps on for the same poll.
  EXPECT_EQ(clock.AwaitSleep(3), clock.start() + 350ms);
  clock.Advance(200ms);
  EXPECT_EQ(clock.AwaitSleep(4), clock.start() + 550ms);
  ASSERT_TRUE(ServeUntil([&] { return page->store().Count() == 1u; }));
  EXPECT_EQ(page->lastBits(), IoBits(2)) << "the second read's inputs";
  EXPECT_EQ(messages.count(), 0u);
}

}  // namespace
