#include "platform/UiWait.h"

#include "platform/CallingStack.h"
#include "platform/HeldBackInput.h"
#include "platform/WorkerRunner.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr const char* kStopMark = "velmoraStopsTheDrive";

std::atomic<DroppedInputReporter> g_droppedInputReporter{nullptr};
std::atomic<bool> g_windowSystemGone{false};
std::atomic<bool (*)()> g_windowSystemBroken{nullptr};
std::atomic<void (*)()> g_windowSystemGoneEnding{nullptr};

void ToErrorOutput(const std::string& report) {
  std::fputs(report.c_str(), stderr);
  std::fflush(stderr);
}

// Names the wait's stack on a thread of the pool, which then hands the
// report over: naming may take a good part of a second, which the UI
// thread does not wait.
void ReportDropped(std::string head, RawStack stack) {
  DroppedInputReporter reporter = g_droppedInputReporter.load();
  if (!reporter) reporter = &ToErrorOutput;
  NameStackAside(std::move(stack),
                 [reporter, head = std::move(head)](const std::string& names) { reporter(head + names + "\n"); });
}

// The wait cursor over the program's windows: shown from a wait's start
// while its events are served, where input is dropped; not while a window
// opened during the wait runs its own event loop (a message box a worker
// asked for), which takes its input.
class WaitCursor {
 public:
  void Show(bool show) {
    if (show == shown_ || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (show)
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QGuiApplication::restoreOverrideCursor();
    shown_ = show;
  }

 private:
  bool shown_ = false;
};

// Installed on the application while a wait runs. Each wait remembers the
// event loop level it began in; input is dropped only at that level, so a
// modal box opened during the wait (one level deeper) takes its input.
class InputDropper : public QObject {
 public:
  std::vector<int> levels;
  bool said = false;

  // The cursor as the level the UI thread serves now asks.
  void ShowCursor() { cursor_.Show(AtTheWaitsLevel()); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    ShowCursor();
    if (!AtTheWaitsLevel() || !HoldsBackInput(watched, e)) return QObject::eventFilter(watched, e);
    if (!said) {
      // Once a wait: a click that did nothing is then explained on the
      // program's error output, with the wait that took it. Only its stack
      // is taken here.
      said = true;
      ReportDropped(QStringLiteral("input dropped during a wait on the UI thread (event %1 to %2 \"%3\"); the wait:\n")
                        .arg(QString::number(static_cast<int>(e->type())),
                             QString::fromUtf8(watched->metaObject()->className()), watched->objectName())
                        .toStdString(),
                    CaptureStack(1));
    }
    return true;
  }

 private:
  bool AtTheWaitsLevel() const { return !levels.empty() && QThread::currentThread()->loopLevel() == levels.back(); }

  WaitCursor cursor_;
};

// Made once, on the UI thread; on the application only while a wait runs.
InputDropper& Dropper() {
  static auto* dropper = new InputDropper;
  return *dropper;
}

}  // namespace

void MarkAsStop(QObject* control) {
  if (control) control->setProperty(kStopMark, true);
}

bool MarkedAsStop(const QObject* control) { return control && control->property(kStopMark).toBool(); }

bool Serving() { return !Dropper().levels.empty(); }

void NoteWindowSystemGone() { g_windowSystemGone = true; }

bool WindowSystemGone() { return g_windowSystemGone.load(); }

void SetWindowSystemBrokenCheck(bool (*broken)()) { g_windowSystemBroken = broken; }

void SetWindowSystemGoneEnding(void (*ending)()) { g_windowSystemGoneEnding = ending; }

DroppedInputReporter SetDroppedInputReporter(DroppedInputReporter reporter) {
  return g_droppedInputReporter.exchange(reporter);
}

void WhenNotServing(QObject* context, std::function<void()> call, std::function<bool()> regardless) {
  // Again a little later while a wait runs: it ends within its bound.
  QTimer::singleShot(Serving() ? 10 : 0, context,
                     [context, call = std::move(call), regardless = std::move(regardless)]() mutable {
                       if (Serving() && !(regardless && regardless()))
                         WhenNotServing(context, std::move(call), std::move(regardless));
                       else
                         call();
                     });
}

void ServeUntil(const std::function<bool()>& done) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || done()) return;
  if (QThread::currentThread() != app->thread()) {
    // Another thread's events: no user input among them.
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return;
  }
  InputDropper& dropper = Dropper();
  if (dropper.levels.empty()) {
    app->installEventFilter(&dropper);
    dropper.said = false;
  }
  dropper.levels.push_back(QThread::currentThread()->loopLevel());
  dropper.ShowCursor();
  struct Pop {
    QCoreApplication* app;
    InputDropper& dropper;
    ~Pop() {
      dropper.levels.pop_back();
      dropper.ShowCursor();
      if (dropper.levels.empty()) app->removeEventFilter(&dropper);
    }
  } pop{app, dropper};
  while (!done()) {
    bool (*broken)() = g_windowSystemBroken.load();
    if (broken && !WindowSystemGone() && broken()) {
      NoteWindowSystemGone();
      if (void (*ending)() = g_windowSystemGoneEnding.load()) ending();
    }
    if (!WindowSystemGone()) {
      if (!broken) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        continue;
      }
      // Not blocked inside the event loop: a connection that breaks
      // meanwhile is seen above first.
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    // Only what the program's threads hand over to this one: the event
    // loop would look at the window system's events, and the windows' own
    // posted work (layouts, painting) needs the window system.
    DeliverPostedHandOvers();
    if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace platform
