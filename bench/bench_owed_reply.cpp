// What waiting out an owed reply costs a drive that does not answer in
// time, on a pseudo-terminal at 9600 and 115200 baud. The IO trace's reads
// (the inputs 0x100B, then the outputs 0x100C, each up to three tries; a
// poll whose first read failed reads no further): against a silent drive,
// until three polls in a row failed (where the page reports the drive
// silent), and against a drive that answers every request 150 ms late,
// three polls. And Detect's walk over every setting of a model-100
// project on a silent line, with the product's probe waits, to its end
// unfound. Ours (a reply owed until the owed-reply horizon after its try)
// against today's link in the same run: the same link given the late wait
// it kept before, each try's own total wait, through its wait adjustment.
// Each run also counts the polls that read both registers ("polls_read"):
// what the late drive still gives.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchRatio.h"
#include "PacedLineSettings.h"
#include "comm/CommSettings.h"
#include "comm/RegisterLink.h"
#include "comm/SerialLink.h"
#include "comm/SerialTransactions.h"
#include "comm/core/ModbusFrame.h"
#include "comm/model/ComSetView.h"
#include "comm/model/Detection.h"
#include "core/AppGlobals.h"
#include "support/PtyPair.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every register's own value.
uint16_t ValueAt(uint16_t address) { return static_cast<uint16_t>(address * 7u + 0x1234u); }

// A drive on a pseudo-terminal that answers every one-register read after
// `lateMs` (counted from reading the request; a negative delay: never).
class LateDrive {
 public:
  explicit LateDrive(int lateMs) : lateMs_(lateMs) { thread_ = std::thread([this] { Run(); }); }
  ~LateDrive() {
    stop_ = true;
    thread_.join();
  }
  const std::string& path() const { return pty_.slavePath(); }

 private:
  struct Due {
    Clock::time_point at;
    std::vector<uint8_t> reply;
  };
  void Run() {
    std::vector<uint8_t> in;
    std::vector<Due> due;
    while (!stop_) {
      const auto now = Clock::now();
      while (!due.empty() && due.front().at <= now) {
        pty_.WriteMaster(due.front().reply);
        due.erase(due.begin());
      }
      int timeout = 5;
      if (!due.empty())
        timeout = static_cast<int>(std::clamp<long long>(
            std::chrono::ceil<std::chrono::milliseconds>(due.front().at - now).count(), 0, 5));
      pollfd p{pty_.masterFd(), POLLIN, 0};
      if (poll(&p, 1, timeout) <= 0) continue;
      uint8_t buf[256];
      const ssize_t n = read(pty_.masterFd(), buf, sizeof buf);
      if (n <= 0) continue;
      in.insert(in.end(), buf, buf + n);
      while (in.size() >= 8) {
        if (ModbusCrc16(8, in.data()) != 0) {
          in.erase(in.begin());
          continue;
        }
        if (lateMs_ >= 0 && in[1] == kFnReadHolding) {
          const uint16_t value = ValueAt(FrameWord(&in[2]));
          const uint8_t payload[] = {in[0], in[1], 2, static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
          due.push_back({Clock::now() + std::chrono::milliseconds(lateMs_), AppendRtuCrc(payload, sizeof payload)});
        }
        in.erase(in.begin(), in.begin() + 8);
      }
    }
  }

  testsupport::PtyPair pty_;
  int lateMs_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The project's line (station 1, RTU, 8N1 at `baud`) and the link opened on
// the drive's pseudo-terminal; `today`: with the late wait the link kept
// before the owed-reply horizon.
bool OpenLine(comm::CDriveLink& link, const LateDrive& drive, uint32_t baud, bool today) {
  pacedline::PointSettingsAt(drive.path(), 100, 1, baud);
  g_LanguageType = 2;  // no message box
  if (today) {
    link.SetReplyWaitAdjust([](comm::ReplyWait w) {
      w.lateMs = std::max(w.totalMs, 0);
      return w;
    });
  }
  return link.Open();
}

// IO trace polls until `failedInARow` polls in a row failed, or `polls`
// polls.
void IoTracePolls(benchmark::State& state, uint32_t baud, int lateMs, bool today, int failedInARow, int polls) {
  const std::string name = std::string(today ? "today " : "ours ") + std::to_string(lateMs) + " " + std::to_string(baud);
  benchratio::Failures& failures = benchratio::FailuresOf(name);
  LateDrive drive(lateMs);
  comm::CDriveLink link;
  if (!failures.Ready(state, OpenLine(link, drive, baud, today) ? "" : "the link did not open")) return;
  double done = 0;
  for (auto _ : state) {
    int inARow = 0;
    for (int p = 0; p < polls && inARow < failedInARow; ++p) {
      comm::SerialTransactions t(link);
      const comm::OpResult in = t.SerialReadMonitorRegister(0x0B);
      const comm::OpResult out = in.ok() ? t.SerialReadMonitorRegister(0x0C) : in;
      if (!in.ok() || !out.ok()) {
        ++inARow;
        continue;
      }
      inARow = 0;
      ++done;
    }
    // The next iteration begins on a line with nothing owed.
    state.PauseTiming();
    link.Close();
    if (!link.Open()) failures.Fail(state, "the link did not open again");
    state.ResumeTiming();
  }
  state.counters["polls_read"] = done;
}

void BM_SilentOurs9600(benchmark::State& state) { IoTracePolls(state, 9600, -1, false, 3, 3); }
void BM_SilentToday9600(benchmark::State& state) { IoTracePolls(state, 9600, -1, true, 3, 3); }
void BM_SilentOurs115200(benchmark::State& state) { IoTracePolls(state, 115200, -1, false, 3, 3); }
void BM_SilentToday115200(benchmark::State& state) { IoTracePolls(state, 115200, -1, true, 3, 3); }
void BM_LateOurs9600(benchmark::State& state) { IoTracePolls(state, 9600, 150, false, 1000, 3); }
void BM_LateToday9600(benchmark::State& state) { IoTracePolls(state, 9600, 150, true, 1000, 3); }
void BM_LateOurs115200(benchmark::State& state) { IoTracePolls(state, 115200, 150, false, 1000, 3); }
void BM_LateToday115200(benchmark::State& state) { IoTracePolls(state, 115200, 150, true, 1000, 3); }

// Detect's view, which the walk tells nothing the run needs.
class QuietView : public comm::IComSetView {
 public:
  void SetStatus(const QString&) override {}
  void EnableControls(bool) override {}
  void FillSettingLists() override {}
  void StartTimer(int, int) override {}
  void KillTimer(int) override {}
  void CloseDialog() override {}
};

// No cloud in the project's detection.
class NoLink : public comm::IRegisterLink {
 public:
  comm::LinkReply Exchange(const comm::LinkRequest&) override { return {}; }
  comm::BlockReply WriteBlock(uint16_t, const std::vector<uint16_t>&) override { return {}; }
};

void DetectWalk(benchmark::State& state, bool today) {
  const std::string name = today ? "detect today" : "detect ours";
  benchratio::Failures& failures = benchratio::FailuresOf(name);
  LateDrive silent(-1);
  comm::CDriveLink link;
  if (!failures.Ready(state, OpenLine(link, silent, 9600, today) ? "" : "the link did not open")) return;
  QuietView view;
  NoLink none;
  for (auto _ : state) {
    link.Close();
    if (!link.OpenRaw()) {
      failures.Fail(state, "the port did not open");
      break;
    }
    comm::ComSetFlags flags;
    flags.detecting = 1;
    comm::Detection d(view, flags, link, none, {QString::fromStdString(silent.path())}, comm::ComSetSituation::Project);
    if (d.DetectProject() != comm::DetectEnd::NotFound) {
      failures.Fail(state, "a silent line was detected");
      break;
    }
    state.counters["attempts"] = d.attempts();
  }
}

void BM_SilentDetectOurs(benchmark::State& state) { DetectWalk(state, false); }
void BM_SilentDetectToday(benchmark::State& state) { DetectWalk(state, true); }

}  // namespace

// One run of polls or one walk an iteration: seconds each.
#define VELMORA_OWED_BENCH(f, n) BENCHMARK(f)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(n)
VELMORA_OWED_BENCH(BM_SilentOurs9600, 3);
VELMORA_OWED_BENCH(BM_SilentToday9600, 3);
VELMORA_OWED_BENCH(BM_SilentOurs115200, 3);
VELMORA_OWED_BENCH(BM_SilentToday115200, 3);
VELMORA_OWED_BENCH(BM_LateOurs9600, 3);
VELMORA_OWED_BENCH(BM_LateToday9600, 3);
VELMORA_OWED_BENCH(BM_LateOurs115200, 3);
VELMORA_OWED_BENCH(BM_LateToday115200, 3);
VELMORA_OWED_BENCH(BM_SilentDetectOurs, 1);
VELMORA_OWED_BENCH(BM_SilentDetectToday, 1);

int main(int argc, char** argv) {
  return benchratio::RunPairs(
      argc, argv,
      {{"BM_SilentOurs9600", "BM_SilentToday9600", "a silent drive at 9600: three IO trace polls failed, ours vs today"},
       {"BM_SilentOurs115200", "BM_SilentToday115200",
        "a silent drive at 115200: three IO trace polls failed, ours vs today"},
       {"BM_LateOurs9600", "BM_LateToday9600", "a drive 150 ms late at 9600: three IO trace polls, ours vs today"},
       {"BM_LateOurs115200", "BM_LateToday115200", "a drive 150 ms late at 115200: three IO trace polls, ours vs today"},
       {"BM_SilentDetectOurs", "BM_SilentDetectToday",
        "Detect over every setting of a model-100 project on a silent line, ours vs today"}});
}
