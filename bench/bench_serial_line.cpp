// One-register reads on a pseudo-terminal paced as a real RTU line (8N1),
// at 115200 and at 9600 baud: the drive takes a request only once its eight
// characters would have crossed the wire, answers after a fixed
// turnaround, and puts each character of its reply on the line when the
// wire would have carried it. Our link's read (the line's silence kept
// before each request, the reply checked) against libmodbus's master with
// the same silence kept before each of its requests, in the same run; and
// against the line's limit, within 5 %: both frames' wire time, the
// turnaround and the silence before the next request.
//
// The limit is what the simulated line really did, not what it was told
// to do: the drive is a thread on a loaded machine, and it wakes late for
// its reply's characters (tens of microseconds as a rule, milliseconds now
// and then), which no master can make up for. So the drive notes, for each
// request, the time from the moment it had read the request's bytes to the
// moment it began to write its reply's last character; a repetition's
// limit is the mean of these over its reads, plus the silence. That covers
// both frames' wire time, the turnaround, and the drive's own lateness.
// The drive's delay in waking for the request, the pseudo-terminal's in
// handing over each direction's bytes, and the machine's in waking a
// thread after a timed wait cost any master on this line the same, and no
// master can make them up. Right after each repetition's reads (outside
// their timing) the run measures them on a pseudo-terminal of its own: the
// median round trip of one byte between two threads waiting in poll, and
// the median overshoot of a wait as long as the silence. The limit held to
// is the line's plus these ("line_limit"); the line's alone is shown
// beside it ("line_kept"). Nothing of our code's timing enters either: the
// drive measures from its own clock readings, the machine's costs are
// measured without our code, and every repetition of ours is set against
// the limit of the same repetition.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <modbus/modbus.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchRatio.h"
#include "PacedLineSettings.h"
#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"
#include "comm/SerialLink.h"
#include "comm/core/ModbusFrame.h"
#include "core/AppGlobals.h"
#include "support/PtyPair.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint16_t kRegister = 0x1005;
constexpr uint16_t kValue = 0x1234;
constexpr std::size_t kRequestChars = 8, kReplyChars = 7;  // a one-register read and its reply

std::chrono::nanoseconds CharTime(uint32_t baud) { return std::chrono::nanoseconds(10'000'000'000LL / baud); }

// The drive's turnaround, from the request's last character on the wire to
// the first character of its reply: the silence that tells an RTU drive
// the request has ended, and a quarter of a millisecond to answer.
std::chrono::microseconds Turnaround(uint32_t baud) {
  return comm::FrameSilence(baud) + std::chrono::microseconds(250);
}

// The line's limit of one read after another as the line was told to
// keep it: the request and the reply on the wire, the turnaround, and the
// silence before the next request.
double NominalLimitSeconds(uint32_t baud) {
  const auto t = CharTime(baud) * static_cast<long long>(kRequestChars + kReplyChars) + Turnaround(baud) +
                 comm::FrameSilence(baud);
  return std::chrono::duration<double>(t).count();
}

// What the drive did so far: the requests it answered, and the sum of the
// times from having read a request to beginning to write the last
// character of its reply.
struct LineTally {
  long long answered = 0;
  long long lineNs = 0;
};

// A drive on a pseudo-terminal, paced as the line at `baud` would carry its
// frames. It answers function-3 reads of station 1 with kValue in every
// register, and keeps a tally of how long its line took.
class PacedDrive {
 public:
  explicit PacedDrive(uint32_t baud) : charTime_(CharTime(baud)), turnaround_(Turnaround(baud)) {
    if (pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
    thread_ = std::thread([this] { Run(); });
  }
  ~PacedDrive() {
    const char c = 1;
    (void)!write(stop_[1], &c, 1);
    thread_.join();
    close(stop_[0]);
    close(stop_[1]);
  }
  const std::string& path() const { return pty_.slavePath(); }
  LineTally Tally() const {
    std::lock_guard<std::mutex> lock(tallyMutex_);
    return tally_;
  }

 private:
  void Run() {
    // The drive's own waits are kept to the microsecond.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    std::vector<uint8_t> in;
    Clock::time_point began{};
    for (;;) {
      pollfd fds[2] = {{pty_.masterFd(), POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
      if (fds[1].revents) return;
      if (!(fds[0].revents & POLLIN)) continue;
      uint8_t buf[256];
      const ssize_t n = read(pty_.masterFd(), buf, sizeof buf);
      if (n <= 0) continue;
      if (in.empty()) began = Clock::now();
      in.insert(in.end(), buf, buf + n);
      while (in.size() >= kRequestChars) {
        if (ModbusCrc16(kRequestChars, in.data()) != 0) {
          in.erase(in.begin());  // no request begins here
          continue;
        }
        Answer(in, began);
        in.erase(in.begin(), in.begin() + kRequestChars);
        began = Clock::now();
      }
    }
  }

  // The request's characters left the other end from `began` on.
  void Answer(const std::vector<uint8_t>& q, Clock::time_point began) {
    if (q[0] != 1 || q[1] != kFnReadHolding) return;
    const uint16_t count = FrameWord(&q[4]);
    std::vector<uint8_t> payload{q[0], q[1], static_cast<uint8_t>(2 * count)};
    for (uint16_t i = 0; i < count; ++i) {
      payload.push_back(static_cast<uint8_t>(kValue >> 8));
      payload.push_back(static_cast<uint8_t>(kValue & 0xFF));
    }
    const std::vector<uint8_t> reply = AppendRtuCrc(payload.data(), payload.size());
    const auto start = began + charTime_ * static_cast<long long>(kRequestChars) + turnaround_;
    for (std::size_t i = 0; i < reply.size(); ++i) {
      std::this_thread::sleep_until(start + charTime_ * static_cast<long long>(i + 1));
      if (i + 1 == reply.size()) {
        // The clock is read before the write: the write's own time, and a
        // delay of the drive within it, count against the master.
        const auto last = Clock::now();
        std::lock_guard<std::mutex> lock(tallyMutex_);
        ++tally_.answered;
        tally_.lineNs += std::chrono::duration_cast<std::chrono::nanoseconds>(last - began).count();
      }
      if (write(pty_.masterFd(), &reply[i], 1) != 1) return;
    }
  }

  testsupport::PtyPair pty_;
  std::chrono::nanoseconds charTime_;
  std::chrono::microseconds turnaround_;
  int stop_[2] = {-1, -1};
  mutable std::mutex tallyMutex_;
  LineTally tally_;
  std::thread thread_;
};

PacedDrive& DriveAt(uint32_t baud) {
  static PacedDrive at115200(115200), at9600(9600);
  return baud == 9600 ? at9600 : at115200;
}

double Seconds(std::chrono::nanoseconds t) { return std::chrono::duration<double>(t).count(); }

double MedianSeconds(std::vector<std::chrono::nanoseconds> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return Seconds(v[v.size() / 2]);
}

// What the machine costs any master on a pseudo-terminal, in seconds per
// read: the median round trip of one byte written to one end, read by a
// thread waiting in poll there and written back to the first thread,
// waiting in poll at the other end (both hand-overs and both wake-ups of
// a read); plus the median time a wait as long as the silence overruns,
// kept with a timer slack of 1 us, as the link keeps it. The round trips
// are a read's period apart, as the reads are: a thread woken after an
// idle while is woken later than one that just slept.
double MachineSeconds(std::chrono::nanoseconds silence, std::chrono::nanoseconds period) {
  const int kRoundTrips = static_cast<int>(std::clamp<long long>(std::chrono::milliseconds(200) / period, 20, 100));
  constexpr int kWaits = 30;
  testsupport::PtyPair pty;
  std::thread echo([&pty, kRoundTrips] {
    for (int i = 0; i < kRoundTrips; ++i) {
      pollfd p{pty.masterFd(), POLLIN, 0};
      uint8_t c = 0;
      if (poll(&p, 1, 5000) <= 0 || read(pty.masterFd(), &c, 1) != 1 || write(pty.masterFd(), &c, 1) != 1) return;
    }
  });
  std::vector<std::chrono::nanoseconds> trips, overruns;
  for (int i = 0; i < kRoundTrips; ++i) {
    std::this_thread::sleep_for(period);
    const uint8_t out = static_cast<uint8_t>(i);
    uint8_t in = 0;
    const auto t0 = Clock::now();
    pollfd p{pty.slaveFd(), POLLIN, 0};
    if (write(pty.slaveFd(), &out, 1) != 1 || poll(&p, 1, 5000) <= 0 || read(pty.slaveFd(), &in, 1) != 1) break;
    trips.push_back(Clock::now() - t0);
  }
  echo.join();
  const unsigned long slack = static_cast<unsigned long>(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0));
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  for (int i = 0; i < kWaits; ++i) {
    const auto due = Clock::now() + silence;
    std::this_thread::sleep_until(due);
    overruns.push_back(Clock::now() - due);
  }
  prctl(PR_SET_TIMERSLACK, slack, 0, 0, 0);
  return MedianSeconds(trips) + MedianSeconds(overruns);
}

// The line's limit of the reads a repetition made, as the drive at `baud`
// kept it since `before` (see the top of the file), in seconds per read:
// as the counter "line_kept", and with what the machine costs any master
// added as "line_limit".
void CountLineLimit(benchmark::State& state, uint32_t baud, const LineTally& before) {
  const LineTally after = DriveAt(baud).Tally();
  const long long answered = after.answered - before.answered;
  if (answered <= 0) return;
  const double lineSeconds = static_cast<double>(after.lineNs - before.lineNs) * 1e-9 / static_cast<double>(answered);
  const double kept = lineSeconds + Seconds(comm::FrameSilence(baud));
  const double machine = MachineSeconds(
      comm::FrameSilence(baud),
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(NominalLimitSeconds(baud))));
  state.counters["line_kept"] = kept;
  state.counters["machine"] = machine;
  state.counters["line_limit"] = kept + machine;
}

void OurRead(benchmark::State& state, uint32_t baud) {
  benchratio::Failures& failures = benchratio::FailuresOf("our read at " + std::to_string(baud));
  pacedline::PointSettingsAt(DriveAt(baud).path(), 100, 1, baud);
  g_LanguageType = 2;  // a failure shows no message
  comm::CDriveLink link;
  if (!failures.Ready(state, link.Open() ? "" : "cannot open the line")) return;
  // A reply is awaited long, so that a machine held up for a moment does
  // not turn a read into a time-out (a read ends as soon as its reply is
  // whole, so the wait's bound costs nothing).
  link.SetReplyWaitAdjust([](comm::ReplyWait w) {
    w.firstByteMs = w.totalMs = 5000;
    return w;
  });
  comm::RegisterOps ops(link);
  const LineTally before = DriveAt(baud).Tally();
  for (auto _ : state) {
    const comm::OpResult r = ops.ReadRegistersQuiet(kRegister >> 8, kRegister & 0xFF, 1);
    if (r.code != 0 || r.Value(0) != kValue) {
      failures.Fail(state, "bad reply (" + std::to_string(r.code) + ")");
      break;
    }
  }
  CountLineLimit(state, baud, before);
}

// libmodbus's master, keeping the silence after each reply before it sends
// the next request (it keeps none of its own).
void PausedLibmodbusRead(benchmark::State& state, uint32_t baud) {
  benchratio::Failures& failures = benchratio::FailuresOf("libmodbus read at " + std::to_string(baud));
  if (!failures.Ready(state)) return;
  modbus_t* ctx = modbus_new_rtu(DriveAt(baud).path().c_str(), static_cast<int>(baud), 'N', 8, 1);
  if (!ctx || modbus_set_slave(ctx, 1) != 0 || modbus_set_response_timeout(ctx, 5, 0) != 0 ||
      modbus_connect(ctx) != 0) {
    failures.Ready(state, "libmodbus cannot open the line");
    if (ctx) modbus_free(ctx);
    return;
  }
  const auto silence = comm::FrameSilence(baud);
  uint16_t value = 0;
  const LineTally before = DriveAt(baud).Tally();
  for (auto _ : state) {
    if (modbus_read_registers(ctx, kRegister, 1, &value) != 1 || value != kValue) {
      failures.Fail(state, modbus_strerror(errno));
      break;
    }
    std::this_thread::sleep_until(Clock::now() + silence);
  }
  CountLineLimit(state, baud, before);
  modbus_close(ctx);
  modbus_free(ctx);
}

void BM_OurRead115200(benchmark::State& s) { OurRead(s, 115200); }
void BM_PausedLibmodbus115200(benchmark::State& s) { PausedLibmodbusRead(s, 115200); }
void BM_OurRead9600(benchmark::State& s) { OurRead(s, 9600); }
void BM_PausedLibmodbus9600(benchmark::State& s) { PausedLibmodbusRead(s, 9600); }
BENCHMARK(BM_OurRead115200)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(7);
BENCHMARK(BM_PausedLibmodbus115200)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(7);
BENCHMARK(BM_OurRead9600)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_PausedLibmodbus9600)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  // The line's limit is no baseline: it says how close to the wire the
  // reads come. Ours may exceed it by 5 %. libmodbus's distance from the
  // same limit is shown beside it, and ours from the line's limit without
  // the machine's costs.
  const auto limitWhat = [](const char* who, uint32_t baud, bool machine) {
    return std::string("one-register read at ") + std::to_string(baud) + ", " + who +
           ", vs 1.05 x the line's limit as the line kept it" +
           (machine ? " with what the machine costs any master" : ", the machine's costs left in ours") +
           " (as the line was told to: " + std::to_string(NominalLimitSeconds(baud) * 1e3) + " ms)";
  };
  static const std::string limit115200 = limitWhat("our link", 115200, true),
                           limit9600 = limitWhat("our link", 9600, true),
                           lib115200 = limitWhat("libmodbus", 115200, true),
                           lib9600 = limitWhat("libmodbus", 9600, true),
                           kept115200 = limitWhat("our link", 115200, false),
                           kept9600 = limitWhat("our link", 9600, false);
  return benchratio::RunPairs(
      argc, argv,
      {{"BM_OurRead115200", "BM_PausedLibmodbus115200",
        "one-register read at 115200, our link vs libmodbus keeping the same silence"},
       {"BM_OurRead9600", "BM_PausedLibmodbus9600",
        "one-register read at 9600, our link vs libmodbus keeping the same silence"}},
      {},
      {{"BM_OurRead115200", "line_limit", 1.05, limit115200.c_str()},
       {"BM_PausedLibmodbus115200", "line_limit", 1.05, lib115200.c_str(), false},
       {"BM_OurRead115200", "line_kept", 1.05, kept115200.c_str(), false},
       {"BM_OurRead9600", "line_limit", 1.05, limit9600.c_str()},
       {"BM_PausedLibmodbus9600", "line_limit", 1.05, lib9600.c_str(), false},
       {"BM_OurRead9600", "line_kept", 1.05, kept9600.c_str(), false}});
}
