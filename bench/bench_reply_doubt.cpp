// What telling a reply sent twice from the answer costs a healthy drive:
// the IO trace's polls (the inputs 0x100B, then the outputs 0x100C, then
// the confirmation that listens out the outputs' window before the sample
// is shown) against a simulated model-100 drive on a pseudo-terminal paced
// as a real line, at 9600 and 115200 baud; with the two registers holding
// different values, and with both 0 (two replies in a row of the same
// bytes: the outputs' reply is listened on to the end of its window as a
// possible copy). Ours against today's reader in the same run: the same
// two reads taken as they come and shown at once (the link's path before
// the confirmation, which does not depend on the values read). The time
// per poll; a poll that failed ends the run as a failure.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "BenchRatio.h"
#include "PacedLine.h"
#include "comm/SerialLink.h"
#include "comm/SerialTransactions.h"

namespace {

constexpr int kPolls = 20;

// The drive's terminals: different values, or both 0.
void Terminals(drivesim::Drive& drive, bool flat) {
  drive.SetRegister(0x100B, flat ? 0 : 0x00A5);
  drive.SetRegister(0x100C, flat ? 0 : 0x0002);
}

void IoPolls(benchmark::State& state, int baud, bool flat, bool confirm) {
  const std::string name = std::string(confirm ? "ours " : "today ") + (flat ? "flat " : "") + std::to_string(baud);
  benchratio::Failures& failures = benchratio::FailuresOf(name);
  auto drive = drivesim::MakeDrive(100, 1);
  Terminals(*drive, flat);
  auto server = pacedline::PacedRtuServer(*drive, baud);
  std::string error;
  if (!failures.Ready(state, server->Open(&error) ? "" : error)) return;
  server->Start();
  pacedline::PointSettingsAt(server->slavePath(), 100, 1, static_cast<uint32_t>(baud));
  g_LanguageType = 2;  // no message box
  comm::CDriveLink link;
  if (!failures.Ready(state, link.Open() ? "" : "the link did not open")) return;
  comm::SerialTransactions t(link);
  for (auto _ : state) {
    for (int p = 0; p < kPolls; ++p) {
      const comm::OpResult in = t.SerialReadMonitorRegister(0x0B);
      const comm::OpResult out = in.ok() ? t.SerialReadMonitorRegister(0x0C) : in;
      const uint64_t takes[] = {in.take, out.take};
      bool shown = in.ok() && out.ok();
      if (shown && confirm) shown = t.Confirm(takes) == comm::TakeVerdict::Confirmed;
      if (!shown) {
        failures.Fail(state, "a poll of a healthy drive failed");
        return;
      }
    }
  }
  state.counters["polls"] = kPolls;
}

void BM_IoPollOurs9600(benchmark::State& s) { IoPolls(s, 9600, false, true); }
void BM_IoPollToday9600(benchmark::State& s) { IoPolls(s, 9600, false, false); }
void BM_IoPollOursFlat9600(benchmark::State& s) { IoPolls(s, 9600, true, true); }
void BM_IoPollOurs115200(benchmark::State& s) { IoPolls(s, 115200, false, true); }
void BM_IoPollToday115200(benchmark::State& s) { IoPolls(s, 115200, false, false); }
void BM_IoPollOursFlat115200(benchmark::State& s) { IoPolls(s, 115200, true, true); }

}  // namespace

// One run of polls an iteration.
#define VELMORA_DOUBT_BENCH(f) \
  BENCHMARK(f)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)
VELMORA_DOUBT_BENCH(BM_IoPollOurs9600);
VELMORA_DOUBT_BENCH(BM_IoPollToday9600);
VELMORA_DOUBT_BENCH(BM_IoPollOursFlat9600);
VELMORA_DOUBT_BENCH(BM_IoPollOurs115200);
VELMORA_DOUBT_BENCH(BM_IoPollToday115200);
VELMORA_DOUBT_BENCH(BM_IoPollOursFlat115200);

int main(int argc, char** argv) {
  return benchratio::RunPairs(
      argc, argv,
      {{"BM_IoPollOurs9600", "BM_IoPollToday9600", "20 IO trace polls at 9600, confirmed vs shown as taken"},
       {"BM_IoPollOursFlat9600", "BM_IoPollToday9600",
        "20 IO trace polls at 9600, both registers 0, confirmed vs shown as taken"},
       {"BM_IoPollOurs115200", "BM_IoPollToday115200", "20 IO trace polls at 115200, confirmed vs shown as taken"},
       {"BM_IoPollOursFlat115200", "BM_IoPollToday115200",
        "20 IO trace polls at 115200, both registers 0, confirmed vs shown as taken"}});
}
