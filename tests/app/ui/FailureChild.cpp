// A small program built as the program is (the application object, the
// start-up, the main window, the end), in which an exception comes out of
// one of its threads while a close-time write is under way on the stop
// line; FailureEndingTest.cpp runs it and reads how it ended.
//
//   app_failure_child CASE APPDIR PROFILE
//
// CASE is where the exception comes from:
//   worker-with-frame    a worker's job, the main window up
//   worker-before-frame  a worker's job during start-up, before the window
//   worker-after-frame   a worker's job while the window goes at the end
//   ui-thread            a call posted to the UI thread, the window up
//   pool-thread          a stack named on Qt's pool, the window up
// The write is held at the drive's gate until the failure was dealt with:
// when the window's close begins (the leaving sequence, which also ends the
// failing worker as a page's close ends its own), or once the failing
// worker's end was handed to the UI thread (no window to leave).
// What reaches the drive is printed on standard output as it reaches it.
#include "app/ui/App.h"
#include "app/ui/MainFrame.h"
#include "core/StopPath.h"
#include "platform/CallingStack.h"
#include "platform/MessageService.h"
#include "platform/WorkerFailure.h"
#include "platform/WorkerRunner.h"
#include "support/FakeDriveLink.h"
#include "support/HeldLink.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Runs `closing` when the window's close begins.
class AtClose : public QObject {
 public:
  explicit AtClose(std::function<void()> closing) : closing_(std::move(closing)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) closing_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> closing_;
};

// Runs `gone` when destroyed: a part of the main window, going with it.
class WhenGone : public QObject {
 public:
  WhenGone(QObject* parent, std::function<void()> gone) : QObject(parent), gone_(std::move(gone)) {}
  ~WhenGone() override { gone_(); }
  WhenGone(const WhenGone&) = delete;
  WhenGone& operator=(const WhenGone&) = delete;

 private:
  std::function<void()> gone_;
};

}  // namespace

int main(int argc, char** argv) {
  platform::CatchingApplication<QApplication> app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: app_failure_child CASE APPDIR PROFILE\n");
    return 2;
  }
  const std::string which = argv[1];
  comm::FakeDriveLink drive;
  testsupport::HeldLink gate(drive);
  msg::MessageRecorder boxes;
  boxes.SetDefaultAnswer(msg::kIdNo);
  platform::WorkerRunner failing;

  // A close-time write (it cuts nothing) on the stop line, held at the gate.
  const auto writeUnderWay = [&gate, &drive] {
    drive::StopOrder order;
    order.what = "close-time write";
    order.stopPress = false;
    order.exchange = [&gate, &drive] {
      gate.WriteBlock(0x0063, {2});
      std::printf("the drive got: %s\n", comm::requests::Describe(drive.Requests()).c_str());
      std::fflush(stdout);
      return drive::StopDelivery{};
    };
    drive::TakeBack(std::move(order));
    if (!gate.WaitArrived()) {
      std::fprintf(stderr, "the write never reached the gate\n");
      std::_Exit(3);
    }
  };
  // A worker that throws; its end opens the gate.
  const auto failWorker = [&failing, &gate] {
    failing.Start([] { throw std::runtime_error("thrown on purpose by a worker"); }, [&gate] { gate.Open(); });
  };

  ui::StartOptions options;
  options.appDir = QString::fromLocal8Bit(argv[2]);
  options.profilePath = QString::fromLocal8Bit(argv[3]);
  options.showMaximized = false;
  if (which == "worker-before-frame") {
    // During start-up, while a dialog of its runs in place.
    options.beforeMainFrame = [&](CDbInterface*, const QString&) {
      writeUnderWay();
      failWorker();
      QEventLoop dialog;
      dialog.exec();
    };
  }
  ui::CZamrelApp theApp(options);
  if (!theApp.InitInstance()) {
    theApp.ExitInstance();
    return platform::ExitStatus(0);
  }
  // The close opens the gate and ends the failing worker, as a page that
  // closes ends its own.
  AtClose atClose([&gate, &failing] {
    gate.Open();
    failing.Abandon();
  });
  theApp.mainFrame()->installEventFilter(&atClose);
  if (which == "worker-with-frame") {
    writeUnderWay();
    failWorker();
  } else if (which == "ui-thread") {
    writeUnderWay();
    QTimer::singleShot(0, [] { throw std::runtime_error("thrown on purpose on the UI thread"); });
  } else if (which == "pool-thread") {
    writeUnderWay();
    platform::NameStackAside(platform::CaptureStack(), [](const std::string&) {
      throw std::runtime_error("thrown on purpose on a pool thread");
    });
  } else if (which == "worker-after-frame") {
    // The window ends as the program's own end makes it end (no leaving
    // sequence); a part of it sends its close-time write as it goes.
    new WhenGone(theApp.mainFrame(), [&] {
      writeUnderWay();
      failWorker();
    });
    QTimer::singleShot(0, [] { QApplication::exit(0); });
  } else {
    std::fprintf(stderr, "unknown case %s\n", which.c_str());
    return 2;
  }
  const int rc = QApplication::exec();
  theApp.ExitInstance();
  return platform::ExitStatus(rc);
}
