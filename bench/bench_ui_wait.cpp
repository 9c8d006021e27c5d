// The UI thread's waits in place (platform::ServeUntil), on the offscreen
// platform.
//
// A wait for a worker whose read waits on a silent drive: a simulated drive
// (model 100) on a pseudo-terminal at 9600 baud that never answers, the
// program's serial link with its own reply wait; the worker's job reads one
// register and is blocked in that read when the wait begins. Ours ends the
// wait with WorkerRunner::Abandon (the read gives up), the baseline with
// Join (the read is served out to its time-out: the wait for the reply's
// first byte, 218 ms at 9600 baud). Measured: the wait alone, from the call
// to its return. Abandon is held to half a second.
//
// The UI thread's answer during a dropped click: in a wait for a job that
// waits for the test, a posted call sends the window a click, which the
// wait drops and reports (only the stack is taken on the UI thread; it is
// named and the report handed over on another thread), and posts the next
// call. Measured: from the click to the next call served, against the same
// wait without the click. Each report is waited for before the next
// iteration (untimed); the time from the click to the report, the naming
// that the UI thread no longer does, is the counter report_ms. The answer
// is held to a frame at 60 Hz.

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchRatio.h"
#include "PacedLineSettings.h"
#include "comm/RegisterOps.h"
#include "comm/SerialLink.h"
#include "drivesim/Drive.h"
#include "drivesim/PtyServer.h"
#include "platform/UiWait.h"
#include "platform/WorkerRunner.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

constexpr int kModel = 100;
constexpr uint32_t kBaud = 9600;
constexpr uint16_t kRegister = 0x1005;  // inverter run state

// The silent drive on its line, and the program's link opened on it.
struct SilentLine {
  std::unique_ptr<drivesim::Drive> drive = drivesim::MakeDrive(kModel, 1);
  std::unique_ptr<drivesim::PtyServer> server;
  comm::CDriveLink link;
  std::string error;

  SilentLine() {
    drivesim::Fault silent;
    silent.mode = drivesim::FaultMode::NoAnswer;
    drive->SetFault(silent);
    drivesim::LineSettings s;
    s.framing = drivesim::Framing::Rtu;
    s.baud = static_cast<int>(kBaud);
    server = std::make_unique<drivesim::PtyServer>(*drive, s);
    if (!server->Open(&error)) return;
    server->Start();
    pacedline::PointSettingsAt(server->slavePath(), kModel, 1, kBaud);
    g_LanguageType = 2;  // a failure shows no message
    if (!link.Open()) error = "cannot open the line: " + link.LastError().toStdString();
  }
  ~SilentLine() {
    link.Close();
    server->Stop();
  }
};

SilentLine& Line() {
  static SilentLine line;
  return line;
}

// Starts a job that reads one register, waits until the drive got the
// request (the job is then in its read), and times `end`, the wait.
void WaitForASilentRead(benchmark::State& state, const char* name, void (platform::WorkerRunner::*end)()) {
  benchratio::Failures& failures = benchratio::FailuresOf(name);
  SilentLine& line = Line();
  if (!failures.Ready(state, line.error)) return;
  platform::WorkerRunner runner;
  int answeredReads = 0;
  for (auto _ : state) {
    const uint64_t before = line.drive->RequestCount();
    std::atomic<int> code{-1};
    if (!runner.Start([&] {
          code = comm::RegisterOps(line.link).ReadRegistersQuiet(kRegister >> 8, kRegister & 0xFF, 1).code;
        })) {
      failures.Fail(state, "the job did not start");
      break;
    }
    // The line may first wait out the reply the last iteration's read still
    // owes; bounded by far more than that.
    const Clock::time_point bound = Clock::now() + std::chrono::seconds(20);
    while (line.drive->RequestCount() == before && Clock::now() < bound)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (line.drive->RequestCount() == before) {
      runner.Abandon();
      failures.Fail(state, "the read never reached the drive");
      break;
    }
    const Clock::time_point start = Clock::now();
    (runner.*end)();
    state.SetIterationTime(Seconds(Clock::now() - start));
    answeredReads += code.load() == 0 ? 1 : 0;
  }
  if (answeredReads) failures.Fail(state, "the silent drive answered");
}

// Ours: the wait abandons the job, whose read gives up.
void BM_AbandonSilentRead(benchmark::State& state) {
  WaitForASilentRead(state, "BM_AbandonSilentRead", &platform::WorkerRunner::Abandon);
}
// Baseline: the wait serves the read out to its time-out.
void BM_JoinSilentRead(benchmark::State& state) {
  WaitForASilentRead(state, "BM_JoinSilentRead", &platform::WorkerRunner::Join);
}
BENCHMARK(BM_AbandonSilentRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_JoinSilentRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

// The reports of dropped clicks: how many came, and when the last did.
struct Reports {
  std::mutex mutex;
  std::condition_variable came;
  int count = 0;
  Clock::time_point last;
};

Reports& DropReports() {
  static Reports reports;
  return reports;
}

void CountReport(const std::string&) {
  Reports& r = DropReports();
  std::lock_guard lock(r.mutex);
  ++r.count;
  r.last = Clock::now();
  r.came.notify_all();
}

QWidget& Window() {
  static QWidget* window = [] {
    auto* w = new QWidget;
    w->resize(200, 100);
    w->show();
    return w;
  }();
  return *window;
}

void SendClick(QWidget& window) {
  const QPointF at(10, 10);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, at, window.mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
    QApplication::sendEvent(&window, &e);
  }
}

// In a wait for a job held until the next call after the click ran: times
// from the click (or, without one, the same moment) to that call.
void AnswerInAWait(benchmark::State& state, const char* name, bool click) {
  benchratio::Failures& failures = benchratio::FailuresOf(name);
  if (!failures.Ready(state)) return;
  QWidget& window = Window();
  Reports& reports = DropReports();
  const platform::DroppedInputReporter before = platform::SetDroppedInputReporter(&CountReport);
  platform::WorkerRunner runner;
  std::vector<double> reportMs;
  for (auto _ : state) {
    std::mutex m;
    std::condition_variable releasedCv;
    bool released = false;
    if (!runner.Start([&] {
          std::unique_lock lock(m);
          releasedCv.wait(lock, [&] { return released; });
        })) {
      failures.Fail(state, "the job did not start");
      break;
    }
    int reportsBefore = 0;
    {
      std::lock_guard lock(reports.mutex);
      reportsBefore = reports.count;
    }
    Clock::time_point start, next;
    QTimer::singleShot(0, [&] {
      start = Clock::now();
      if (click) SendClick(window);
      QTimer::singleShot(0, [&] {
        next = Clock::now();
        std::lock_guard lock(m);
        released = true;
        releasedCv.notify_all();
      });
    });
    runner.Join();
    state.SetIterationTime(Seconds(next - start));
    if (!click) continue;
    std::unique_lock lock(reports.mutex);
    if (!reports.came.wait_for(lock, std::chrono::seconds(30), [&] { return reports.count > reportsBefore; })) {
      failures.Fail(state, "the dropped click was never reported");
      break;
    }
    reportMs.push_back(std::chrono::duration<double, std::milli>(reports.last - start).count());
  }
  platform::SetDroppedInputReporter(before);
  if (click) state.counters["report_ms"] = benchratio::Reporter::MedianOf(reportMs);
}

// Ours: a click dropped and reported in the wait.
void BM_AnswerAfterDroppedClick(benchmark::State& state) { AnswerInAWait(state, "BM_AnswerAfterDroppedClick", true); }
// Baseline: the same wait without a click.
void BM_AnswerInAWait(benchmark::State& state) { AnswerInAWait(state, "BM_AnswerInAWait", false); }
BENCHMARK(BM_AnswerAfterDroppedClick)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50)->Repetitions(5);
BENCHMARK(BM_AnswerInAWait)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  drivesim::UseBuiltInDefaults();
  return benchratio::RunPairs(
      argc, argv,
      {{"BM_AbandonSilentRead", "BM_JoinSilentRead",
        "wait for a job blocked in a read of a silent drive at 9600 baud: Abandon vs Join (its time-out)"},
       {"BM_AnswerAfterDroppedClick", "BM_AnswerInAWait",
        "UI thread's answer in a wait: from a dropped click to the next call vs the same wait without a click"}},
      {{"BM_AbandonSilentRead", 0.5, "a wait that abandons a read of a silent drive"},
       {"BM_AnswerAfterDroppedClick", 1.0 / 60, "the UI thread's answer after a dropped click (a frame at 60 Hz)"}});
}
