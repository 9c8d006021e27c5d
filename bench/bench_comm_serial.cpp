// One-register reads over a pseudo-terminal against a simulated drive
// (RTU): our serial link with the register operation against libmodbus's
// master on the same line in the same run, keeping the same silence between
// frames before each request (libmodbus keeps none of its own); the monitor
// register read against its budget, the fixed pause before the read that
// the early return replaces (70 ms at 9600 baud, and 50 ms at 57600), on a
// line paced at that rate; and, on a line paced at 57600 baud, the link's
// exchange (the line settled before the request, the reply checked against
// it) against the same read without those checks (purge, send, receive with
// its CRC check, then the silence between frames that any request keeps).

#include <benchmark/benchmark.h>
#include <modbus/modbus.h>

#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "CommBenchMain.h"
#include "PacedLine.h"
#include "core/AppGlobals.h"
#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"
#include "comm/SerialLink.h"
#include "comm/SerialTransactions.h"
#include "drivesim/Drive.h"
#include "drivesim/PtyServer.h"

namespace {

constexpr uint16_t kRegister = 0x1005;  // inverter run state

struct Line {
  std::unique_ptr<drivesim::Drive> drive = drivesim::MakeDrive(100, 1);
  std::unique_ptr<drivesim::PtyServer> server;
  Line() {
    drivesim::LineSettings s;
    s.framing = drivesim::Framing::Rtu;
    s.baud = 115200;
    server = std::make_unique<drivesim::PtyServer>(*drive, s);
    server->Open();
    server->Start();
  }
};

Line& SharedLine() {
  static Line line;
  return line;
}

bool OpenLink(comm::CDriveLink& link, uint32_t baud) {
  pacedline::PointSettingsAt(SharedLine().server->slavePath(), 100, 1, baud);
  g_LanguageType = 2;  // a failure shows no message
  return link.Open();
}

void BM_OurRead(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_OurRead");
  comm::CDriveLink link;
  if (!failures.Ready(state, OpenLink(link, 115200) ? "" : "cannot open the line")) return;
  comm::RegisterOps ops(link);
  const uint16_t want = SharedLine().drive->Register(kRegister);
  for (auto _ : state) {
    const comm::OpResult r = ops.ReadRegistersQuiet(kRegister >> 8, kRegister & 0xFF, 1);
    if (r.code != 0 || r.Value(0) != want) {
      failures.Fail(state, "bad reply");
      break;
    }
  }
}
BENCHMARK(BM_OurRead)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(9);

void BM_LibmodbusRead(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_LibmodbusRead");
  if (!failures.Ready(state)) return;
  modbus_t* ctx = modbus_new_rtu(SharedLine().server->slavePath().c_str(), 115200, 'N', 8, 1);
  if (!ctx || modbus_set_slave(ctx, 1) != 0 || modbus_connect(ctx) != 0) {
    failures.Ready(state, "libmodbus cannot open the line");
    if (ctx) modbus_free(ctx);
    return;
  }
  const uint16_t want = SharedLine().drive->Register(kRegister);
  const auto silence = comm::FrameSilence(115200);
  uint16_t value = 0;
  for (auto _ : state) {
    if (modbus_read_registers(ctx, kRegister, 1, &value) != 1 || value != want) {
      failures.Fail(state, modbus_strerror(errno));
      break;
    }
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + silence);
  }
  modbus_close(ctx);
  modbus_free(ctx);
}
BENCHMARK(BM_LibmodbusRead)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(9);

// A drive whose replies come at `baud`, for the monitor reads: the reply
// takes its time on the line as on a real one at that rate.
struct MonitorLine {
  std::unique_ptr<drivesim::Drive> drive = drivesim::MakeDrive(100, 1);
  std::unique_ptr<drivesim::PtyServer> server;
  explicit MonitorLine(int baud) : server(pacedline::PacedRtuServer(*drive, baud)) {
    server->Open();
    server->Start();
  }
};

bool OpenMonitorLine(comm::CDriveLink& link, uint32_t baud) {
  static std::map<uint32_t, std::unique_ptr<MonitorLine>> lines;
  std::unique_ptr<MonitorLine>& line = lines[baud];
  if (!line) line = std::make_unique<MonitorLine>(static_cast<int>(baud));
  pacedline::PointSettingsAt(line->server->slavePath(), 100, 1, baud);
  g_LanguageType = 2;  // a failure shows no message
  return link.Open();
}

// The monitor register transaction as it is: the reply is taken when
// complete, the table's pause is only the bound, and so its budget.
void MonitorRead(benchmark::State& state, uint32_t baud) {
  benchratio::Failures& failures = benchratio::FailuresOf("monitor read at " + std::to_string(baud));
  comm::CDriveLink link;
  if (!failures.Ready(state, OpenMonitorLine(link, baud) ? "" : "cannot open the line")) return;
  comm::SerialTransactions t(link);
  for (auto _ : state) {
    if (t.SerialReadMonitorRegister(0x05).code != 0) {
      failures.Fail(state, "bad reply");
      break;
    }
  }
}

double MonitorPauseSeconds(uint32_t baud) {
  return comm::WaitsFor(comm::SerialTransaction::MonitorRegister, baud, 1).pause / 1000.0;
}

void BM_Monitor9600(benchmark::State& s) { MonitorRead(s, 9600); }
void BM_Monitor57600(benchmark::State& s) { MonitorRead(s, 57600); }
BENCHMARK(BM_Monitor9600)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(3);
BENCHMARK(BM_Monitor57600)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(3);


// A drive whose replies come at 57600 baud.
struct PacedLine {
  std::unique_ptr<drivesim::Drive> drive = drivesim::MakeDrive(100, 1);
  std::unique_ptr<drivesim::PtyServer> server = pacedline::PacedRtuServer(*drive, 57600);
  PacedLine() {
    server->Open();
    server->Start();
  }
};

PacedLine& SharedPacedLine() {
  static PacedLine line;
  return line;
}

bool OpenPaced(comm::CDriveLink& link) {
  pacedline::PointSettingsAt(SharedPacedLine().server->slavePath(), 100, 1, 57600);
  return link.Open();
}

// The read as the register operations make it: the line settled, the reply
// checked against its request.
void BM_CheckedRead57600(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_CheckedRead57600");
  comm::CDriveLink link;
  if (!failures.Ready(state, OpenPaced(link) ? "" : "cannot open the line")) return;
  const uint16_t want = SharedPacedLine().drive->Register(kRegister);
  comm::LinkRequest q;
  q.function = kFnReadHolding;
  q.address = kRegister;
  q.countOrValue = 1;
  q.protocol = 1;
  for (auto _ : state) {
    const comm::LinkReply r = link.Exchange(q);
    if (r.status != comm::LinkStatus::Ok || ReplyValue(r.frame.bytes.data(), 0) != want) {
      failures.Fail(state, "bad reply");
      break;
    }
  }
}

// The same read without the line settled or the reply checked against the
// request: received bytes dropped, send, receive (CRC only), and the
// silence between frames kept after the reply.
void BM_UncheckedRead57600(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_UncheckedRead57600");
  comm::CDriveLink link;
  if (!failures.Ready(state, OpenPaced(link) ? "" : "cannot open the line")) return;
  const uint16_t want = SharedPacedLine().drive->Register(kRegister);
  const auto payload = MakeRequestPayload(1, kFnReadHolding, kRegister, 1);
  const auto silence = comm::FrameSilence(57600);
  for (auto _ : state) {
    link.DropReceived();
    link.SendRtu(payload);
    const comm::SerialReply r = link.ReceiveRtu(comm::ReplyWait{500, 1000});
    if (r.code != 0 || ReplyValue(r.frame.bytes.data(), 0) != want) {
      failures.Fail(state, "bad reply");
      break;
    }
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + silence);
  }
}
BENCHMARK(BM_CheckedRead57600)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(9);
BENCHMARK(BM_UncheckedRead57600)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(9);

}  // namespace


int main(int argc, char** argv) {
  return commbench::RunPairs(argc, argv,
                             {{"BM_OurRead", "BM_LibmodbusRead", "one-register read, our link vs libmodbus keeping the same silence"},
                              {"BM_CheckedRead57600", "BM_UncheckedRead57600",
                               "one-register read at 57600 on the paced line, checked vs unchecked"}},
                             {{"BM_Monitor9600", MonitorPauseSeconds(9600), "monitor read at 9600 vs the fixed pause"},
                              {"BM_Monitor57600", MonitorPauseSeconds(57600), "monitor read at 57600 vs the fixed pause"}});
}
