// The worker runner on the offscreen platform: a join that serves the
// message box its worker waits for (shown by the real presenter and
// answered from the UI thread), results posted back in order, a runner
// destroyed while its job runs, calls of other threads run on the UI
// thread (waited for or queued), the user's presses during a wait dropped,
// never kept for after it, and the wait cursor shown meanwhile; a wait
// whose window system's connection broke serves only what the workers hand
// over.
#include "platform/MessageService.h"
#include "platform/UiWait.h"
#include "platform/WorkerRunner.h"
#include "platform/ui/QtMessagePresenter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::WorkerRunner;

// The shape of the cursor set over the whole application; -1: none.
int OverrideShape() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor ? static_cast<int>(cursor->shape()) : -1;
}

// Presses `button` in every message box as soon as it is shown, from the
// box's event loop, and remembers the boxes' texts and threads and the
// cursor over the application as the button is pressed.
class BoxAnswerer : public QObject {
 public:
  explicit BoxAnswerer(QMessageBox::StandardButton button) : button_(button) { qApp->installEventFilter(this); }
  ~BoxAnswerer() override { qApp->removeEventFilter(this); }
  QStringList texts;
  std::vector<QThread*> threads;
  std::vector<int> cursors;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* box = qobject_cast<QMessageBox*>(o);
    if (box && e->type() == QEvent::Show) {
      texts << box->text();
      threads.push_back(QThread::currentThread());
      const auto button = button_;
      QMetaObject::invokeMethod(
          box,
          [this, box, button] {
            cursors.push_back(OverrideShape());
            box->button(button)->click();
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  QMessageBox::StandardButton button_;
};

class WorkerRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override { msg::SetPresenter(&presenter_); }
  void TearDown() override { msg::SetPresenter(nullptr); }
  msg::QtMessagePresenter presenter_;
};

msg::Bilingual Question() {
  msg::Bilingual b{"继续?", "Continue?"};
  b.zhFlags = b.enFlags = msg::kYesNo | msg::kIconQuestion;
  return b;
}

// The worker waits in the presenter until the UI thread has shown the box
// and it was answered; a join that did not serve the UI thread would never
// return (the test would run into its time-out).
TEST_F(WorkerRunnerTest, JoinServesTheMessageBoxItsWorkerWaitsFor) {
  BoxAnswerer answerer(QMessageBox::No);
  WorkerRunner runner;
  std::atomic<int> answer{0};
  int finishedWith = 0;
  ASSERT_TRUE(runner.Start([&] { answer = msg::Say(1, Question()); }, [&] { finishedWith = answer.load(); }));
  EXPECT_TRUE(runner.Running());
  runner.Join();
  EXPECT_FALSE(runner.Running());
  EXPECT_EQ(answer.load(), msg::kIdNo);
  EXPECT_EQ(finishedWith, msg::kIdNo);
  EXPECT_EQ(answerer.texts, QStringList{QStringLiteral("Continue?")});
  ASSERT_EQ(answerer.threads.size(), 1u);
  EXPECT_EQ(answerer.threads[0], qApp->thread());
}

TEST_F(WorkerRunnerTest, RunServesTheMessageBoxToo) {
  BoxAnswerer answerer(QMessageBox::Yes);
  int answer = 0;
  QThread* ranOn = nullptr;
  bool waiting = false;
  WorkerRunner::Run([&] {
    ranOn = QThread::currentThread();
    waiting = WorkerRunner::Waiting();
    answer = msg::Say(0, Question());
  });
  EXPECT_EQ(answer, msg::kIdYes);
  EXPECT_NE(ranOn, qApp->thread());
  EXPECT_TRUE(waiting);
  EXPECT_FALSE(WorkerRunner::Waiting());
  EXPECT_EQ(answerer.texts, QStringList{QStringLiteral("继续?")});
}

// The wait cursor shows from the wait's start, where the windows take no
// input (a call the wait serves at once sees it), not over a message box
// the job asks for meanwhile, which takes its input, again once the box
// closed, and is gone after the wait.
TEST_F(WorkerRunnerTest, TheWaitCursorShowsFromTheStartButNotOverAMessageBox) {
  ASSERT_EQ(OverrideShape(), -1);
  BoxAnswerer answerer(QMessageBox::No);
  std::vector<int> seen;  // at the start, after the box
  std::promise<void> started;
  std::future<void> startedFuture = started.get_future();
  WorkerRunner runner;
  ASSERT_TRUE(runner.Start([&] {
    startedFuture.wait();
    msg::Say(1, Question());
    runner.Post([&] { seen.push_back(OverrideShape()); });
  }));
  QTimer::singleShot(0, [&] {
    seen.push_back(OverrideShape());
    started.set_value();
  });
  runner.Join();
  EXPECT_EQ(seen, (std::vector<int>{Qt::WaitCursor, Qt::WaitCursor}));
  EXPECT_EQ(answerer.cursors, std::vector<int>{-1}) << "over the box";
  EXPECT_EQ(OverrideShape(), -1) << "after the wait";
}

TEST_F(WorkerRunnerTest, RunRethrowsTheJobsException) {
  EXPECT_THROW(WorkerRunner::Run([] { throw std::runtime_error("lost link"); }), std::runtime_error);
  EXPECT_FALSE(WorkerRunner::Waiting());
  // Off the UI thread the job runs in place.
  std::thread::id ranOn;
  std::thread other([&] { WorkerRunner::Run([&] { ranOn = std::this_thread::get_id(); }); });
  const std::thread::id otherId = other.get_id();
  other.join();
  EXPECT_EQ(ranOn, otherId);
}

TEST_F(WorkerRunnerTest, PostedResultsArriveInOrderOnTheOwnerBeforeFinished) {
  WorkerRunner runner;
  std::vector<int> seen;
  bool allOnOwner = true;
  const int n = 500;
  ASSERT_TRUE(runner.Start(
      [&] {
        for (int i = 1; i <= n; ++i)
          runner.Post([&, i] {
            allOnOwner = allOnOwner && QThread::currentThread() == qApp->thread();
            seen.push_back(i);
          });
      },
      [&] { seen.push_back(-1); }));
  EXPECT_FALSE(runner.Start([] {}, [] {})) << "one job at a time";
  runner.Join();
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(n + 1));
  for (int i = 0; i < n; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)], i + 1);
  EXPECT_EQ(seen.back(), -1);
  EXPECT_TRUE(allOnOwner);
  // On the owner a call runs at once; a second job starts once the first ended.
  runner.Post([&] { seen.push_back(0); });
  EXPECT_EQ(seen.back(), 0);
  ASSERT_TRUE(runner.Start([] {}, [&] { seen.push_back(-2); }));
  runner.Join();
  EXPECT_EQ(seen.back(), -2);
}

// The job hands the UI thread a call and waits until that call ran: the
// destructor serves it, waits for the job and runs what the job posted and
// `finished` before it returns; nothing of the job runs after.
TEST_F(WorkerRunnerTest, DestroyedWhileItsJobRuns) {
  std::vector<QString> done;
  std::promise<void> served;
  std::future<void> servedFuture = served.get_future();
  std::atomic<bool> jobEnded{false};
  {
    WorkerRunner runner;
    ASSERT_TRUE(runner.Start(
        [&] {
          runner.Post([&] {
            done.push_back(QStringLiteral("call"));
            served.set_value();
          });
          servedFuture.wait();
          runner.Post([&] { done.push_back(QStringLiteral("after")); });
          jobEnded = true;
        },
        [&] { done.push_back(QStringLiteral("finished")); }));
  }
  EXPECT_TRUE(jobEnded.load());
  EXPECT_EQ(done, (std::vector<QString>{QStringLiteral("call"), QStringLiteral("after"), QStringLiteral("finished")}));
  QCoreApplication::processEvents();
  EXPECT_EQ(done.size(), 3u);
}

// Records the input events a widget gets.
class InputLog : public QWidget {
 public:
  std::vector<QEvent::Type> got;

 protected:
  bool event(QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Wheel:
        got.push_back(e->type());
        break;
      default:
        break;
    }
    return QWidget::event(e);
  }
};

// While a join waits, presses, double-clicks, keys and the wheel sent to
// the window, or posted to it, never arrive (not during the wait, not
// after it); releases do, so a hold can end. A message box the job asks
// for meanwhile takes a real click on its button.
TEST_F(WorkerRunnerTest, InputDuringAWaitIsDroppedButAMessageBoxTakesItsOwn) {
  InputLog window;
  window.resize(100, 100);
  window.show();
  struct Input {
    const char* name;
    std::function<void()> send;
    std::vector<QEvent::Type> arrives;
  };
  const QPoint at(10, 10);
  const std::vector<Input> inputs = {
      {"click", [&] { QTest::mouseClick(&window, Qt::LeftButton, {}, at); }, {QEvent::MouseButtonRelease}},
      // A press and the double-click, no release.
      {"double-click", [&] { QTest::mouseDClick(&window, Qt::LeftButton, {}, at); }, {}},
      {"key", [&] { QTest::keyClick(&window, Qt::Key_Space); }, {QEvent::KeyRelease}},
      {"wheel",
       [&] {
         QWheelEvent wheel(at, window.mapToGlobal(at), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
         QApplication::sendEvent(&window, &wheel);
       },
       {}},
      {"posted press",
       [&] {
         QCoreApplication::postEvent(&window, new QMouseEvent(QEvent::MouseButtonPress, at, window.mapToGlobal(at),
                                                              Qt::LeftButton, Qt::LeftButton, {}));
         QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, {}, QStringLiteral("a")));
       },
       {}},
  };
  // Sends the input while a join waits: served by the join's wait, the job
  // ends once the input went in.
  const auto sendDuringAJoin = [](const Input& input) {
    std::promise<void> sent;
    std::future<void> sentFuture = sent.get_future();
    WorkerRunner runner;
    ASSERT_TRUE(runner.Start([&] { sentFuture.wait(); }));
    QTimer::singleShot(0, [&] {
      input.send();
      QCoreApplication::sendPostedEvents();
      sent.set_value();
    });
    runner.Join();
    QCoreApplication::processEvents();
  };
  for (const Input& input : inputs) {
    window.got.clear();
    sendDuringAJoin(input);
    EXPECT_EQ(window.got, input.arrives) << input.name;
  }

  // A control that stops the drive takes its press and its key meanwhile:
  // a stop is never held back by a wait.
  auto* stop = new InputLog;
  stop->setParent(&window);
  stop->setGeometry(50, 50, 40, 40);
  stop->setFocusPolicy(Qt::StrongFocus);
  stop->show();
  platform::MarkAsStop(stop);
  const std::vector<Input> stops = {
      {"click on a stop", [&] { QTest::mouseClick(stop, Qt::LeftButton, {}, QPoint(5, 5)); },
       {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}},
      {"key on a stop",
       [&] {
         stop->setFocus();
         QTest::keyClick(stop, Qt::Key_Space);
       },
       {QEvent::KeyPress, QEvent::KeyRelease}},
  };
  for (const Input& input : stops) {
    stop->got.clear();
    window.got.clear();
    sendDuringAJoin(input);
    EXPECT_EQ(stop->got, input.arrives) << input.name;
    // What the stop leaves goes on to the window: releases only.
    for (QEvent::Type t : window.got) EXPECT_TRUE(t == QEvent::MouseButtonRelease || t == QEvent::KeyRelease) << input.name;
  }

  // The box opens in its own event loop inside the wait: a user's click on
  // its button answers it.
  class BoxClicker : public QObject {
   public:
    BoxClicker() { qApp->installEventFilter(this); }
    ~BoxClicker() override { qApp->removeEventFilter(this); }

   protected:
    bool eventFilter(QObject* o, QEvent* e) override {
      auto* box = qobject_cast<QMessageBox*>(o);
      if (box && e->type() == QEvent::Show)
        QTimer::singleShot(0, box, [box] { QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton); });
      return false;
    }
  } clicker;
  WorkerRunner runner;
  std::atomic<int> answer{0};
  ASSERT_TRUE(runner.Start([&] { answer = msg::Say(1, Question()); }));
  runner.Join();
  EXPECT_EQ(answer.load(), msg::kIdNo);
}

// What the dropped-input reporter of the test below was given, and where.
struct DropReports {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> texts;
  std::vector<std::thread::id> threads;
  bool waitEnded = false;    // the wait that dropped the input returned
  bool heldTheWait = false;  // a report held out until its bound
};

DropReports& Drops() {
  static DropReports reports;  // outlives the reports still under way
  return reports;
}

// Takes a report, then holds it until the wait that dropped the input has
// returned: a wait that waited for its report would return only at the
// bound, which a report handed over apart from the wait never reaches.
void HoldDropReport(const std::string& report) {
  DropReports& d = Drops();
  std::unique_lock lock(d.mutex);
  d.texts.push_back(report);
  d.threads.push_back(std::this_thread::get_id());
  d.changed.notify_all();
  if (!d.changed.wait_for(lock, std::chrono::seconds(30), [&] { return d.waitEnded; })) d.heldTheWait = true;
}

// A press dropped during a wait is reported with the event, its receiver
// and the wait's stack named, which is done and handed over on another
// thread: the wait does not wait for it.
TEST_F(WorkerRunnerTest, ADroppedPressIsReportedOffTheUiThread) {
  InputLog window;
  window.setObjectName(QStringLiteral("log"));
  window.resize(100, 100);
  window.show();
  DropReports& d = Drops();
  {
    std::lock_guard lock(d.mutex);
    d.texts.clear();
    d.threads.clear();
    d.waitEnded = d.heldTheWait = false;
  }
  struct Restore {
    platform::DroppedInputReporter before = platform::SetDroppedInputReporter(&HoldDropReport);
    ~Restore() {
      platform::SetDroppedInputReporter(before);
      DropReports& d = Drops();
      std::lock_guard lock(d.mutex);
      d.waitEnded = true;  // lets any report still held go
      d.changed.notify_all();
    }
  } restore;
  std::promise<void> sent;
  std::future<void> sentFuture = sent.get_future();
  WorkerRunner runner;
  ASSERT_TRUE(runner.Start([&] { sentFuture.wait(); }));
  QTimer::singleShot(0, [&] {
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(10, 10));
    sent.set_value();
  });
  runner.Join();
  std::unique_lock lock(d.mutex);
  d.waitEnded = true;
  d.changed.notify_all();
  ASSERT_TRUE(d.changed.wait_for(lock, std::chrono::seconds(60), [&] { return !d.texts.empty(); })) << "no report";
  EXPECT_FALSE(d.heldTheWait) << "the wait waited for its report";
  EXPECT_NE(d.threads[0], std::this_thread::get_id()) << "reported on the UI thread";
  const std::string& text = d.texts[0];
  const std::string head = "input dropped during a wait on the UI thread (event " +
                           std::to_string(QEvent::MouseButtonPress) + " to QWidget \"log\"); the wait:\n    ";
  EXPECT_EQ(text.substr(0, head.size()), head) << text;
  // The stack named: the click this test sent, the join that served it.
  EXPECT_NE(text.find("ADroppedPressIsReportedOffTheUiThread"), std::string::npos) << text;
  EXPECT_NE(text.find("platform::WorkerRunner::Join"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n") << text;
}

// Calls of several threads run on the UI thread, one at a time, each
// returning to its caller with what it left there.
TEST_F(WorkerRunnerTest, CallsOfOtherThreadsRunOnTheUiThread) {
  constexpr int kThreads = 4, kCalls = 50;
  std::vector<int> sums(kThreads, 0);
  int onUi = 0, elsewhere = 0;
  WorkerRunner runner;
  ASSERT_TRUE(runner.Start([&] {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        for (int i = 1; i <= kCalls; ++i) {
          int got = 0;
          platform::RunOnUiThread([&] {
            (QThread::currentThread() == qApp->thread() ? onUi : elsewhere)++;
            got = i;
          });
          sums[static_cast<std::size_t>(t)] += got;
        }
      });
    for (auto& th : threads) th.join();
  }));
  runner.Join();
  EXPECT_EQ(onUi, kThreads * kCalls);
  EXPECT_EQ(elsewhere, 0);
  for (int sum : sums) EXPECT_EQ(sum, kCalls * (kCalls + 1) / 2);
  // On the UI thread a call runs at once.
  int now = 0;
  platform::RunOnUiThread([&] { now = 1; });
  EXPECT_EQ(now, 1);
}

// Calls queued from other threads run later on the UI thread, each thread's
// in the order it queued them, interleaved with the runner's own results.
TEST_F(WorkerRunnerTest, CallsQueuedFromOtherThreadsRunLaterOnTheUiThreadInOrder) {
  constexpr int kThreads = 3, kCalls = 40;
  std::vector<std::vector<int>> seen(kThreads);
  int elsewhere = 0;
  WorkerRunner runner;
  ASSERT_TRUE(runner.Start([&] {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < kCalls; ++i)
          platform::PostToUiThread([&, t, i] {
            if (QThread::currentThread() != qApp->thread()) ++elsewhere;
            seen[static_cast<std::size_t>(t)].push_back(i);
          });
      });
    for (auto& th : threads) th.join();
  }));
  // The runner's end comes after every call queued before it.
  runner.Join();
  EXPECT_EQ(elsewhere, 0);
  for (const std::vector<int>& calls : seen) {
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(kCalls));
    for (int i = 0; i < kCalls; ++i) EXPECT_EQ(calls[static_cast<std::size_t>(i)], i);
  }
  // On the UI thread the call waits for the event loop too.
  int later = 0;
  platform::PostToUiThread([&] { later = 1; });
  EXPECT_EQ(later, 0);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(later, 1);
}

// The window system's connection breaks while the UI thread waits for a
// worker (its check, as the X11 program sets it, says so from then on): the
// wait notes the window system gone and serves only what the program's
// threads hand over, the worker's end and a call it queues, never the event
// loop (a timer that call arms and that falls due meanwhile does not fire):
// there Qt would end the process at once. The worker queues its call once
// the wait has seen the break, so no loop pass before it can run the timer.
// Noted once for the process: in a child, which says what it saw.
void WaitWhileTheWindowSystemBreaks() {
  static std::atomic<bool> broken{false};
  platform::SetWindowSystemBrokenCheck([] { return broken.load(); });
  bool timerFired = false;
  bool called = false;
  bool ended = false;
  WorkerRunner worker;
  worker.Start(
      [&called, &timerFired] {
        broken = true;
        while (!platform::WindowSystemGone()) std::this_thread::yield();
        platform::PostToUiThread([&called, &timerFired] {
          called = true;
          QTimer::singleShot(1, [&timerFired] { timerFired = true; });
        });
        // Past the timer's due time.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      },
      [&ended] { ended = true; });
  worker.Join();
  std::fprintf(stderr, "gone %d, called %d, ended %d, timer %d\n", platform::WindowSystemGone() ? 1 : 0,
               called ? 1 : 0, ended ? 1 : 0, timerFired ? 1 : 0);
  std::fflush(nullptr);
  std::_Exit(0);
}

TEST(WorkerRunnerDeathTest, AWaitWhoseWindowSystemBrokeServesOnlyTheHandOvers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(WaitWhileTheWindowSystemBreaks(), ::testing::ExitedWithCode(0), "gone 1, called 1, ended 1, timer 0");
}

}  // namespace
