// A stop behind a read that the cloud server holds (the cloud stand-in on
// loopback with its simulated drive, the program's tunnel, its connection
// kept alive): a worker's read is held at the server far longer than any
// iteration; a stop is pressed (its sequence taken, its write sent on a
// thread of its own, as the stop line sends it). Measured: from the press
// to the stop's request at the server, against the link's own time for a
// write from its call to its request at the server with nothing in front
// of it (the baseline). The read on the line is cut (its connection shut)
// so that the stop goes within one round trip: held to half a second.

#include <benchmark/benchmark.h>

#include "BenchRatio.h"
#include "cloudsim/CloudServer.h"
#include "comm/CloudTunnel.h"
#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"
#include "core/AppGlobals.h"
#include "core/DriveSequence.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

constexpr int kHeldMs = 60000;

struct Cloud {
  std::unique_ptr<cloudsim::CloudServer> server;
  std::unique_ptr<comm::CloudTunnel> tunnel;
  std::string error;

  Cloud() {
    cloudsim::ServerOptions options;
    options.demo = true;
    server = std::make_unique<cloudsim::CloudServer>(options);
    if (!server->Start(0, &error)) {
      if (error.empty()) error = "the server did not start";
      return;
    }
    g_DtuId.set(QStringLiteral("20240001"));
    g_DtuPortId.set(QStringLiteral("1"));
    g_ProtocolMode = 1;
    g_ProductLine = 1;
    g_DeviceModelCode = 100;
    g_ConnectedModelCode = 100;
    g_LanguageType = 2;  // a failure shows no message
    tunnel = std::make_unique<comm::CloudTunnel>(QString::fromStdString(server->url()));
    tunnel->SetTimeouts(30000, 2 * kHeldMs);
  }
  ~Cloud() {
    if (server) server->Stop();
  }
  // Waits (bounded) until the server has `count` requests; false when not.
  bool WaitLines(std::size_t count) const {
    const Clock::time_point bound = Clock::now() + std::chrono::seconds(20);
    while (server->RequestLines().size() < count) {
      if (Clock::now() >= bound) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    return true;
  }
};

// Ours: a worker's read held at the server; from the press of a stop to its
// write at the server.
void BM_StopBehindHeldRead(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_StopBehindHeldRead");
  Cloud cloud;
  if (!failures.Ready(state, cloud.error)) return;
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  for (auto _ : state) {
    cloud.server->ClearRequestLines();
    cloudsim::Fault hold;
    hold.kind = cloudsim::FaultKind::Hang;
    hold.ms = kHeldMs;
    hold.path = "orvan/scanPort";
    hold.count = 1;
    cloud.server->AddFault(hold);
    drive::Sequence sequence = owner.TryAcquire("upload");
    std::atomic<int> readCode{-1};
    std::thread reader(sequence.Bind([&] { readCode = comm::RegisterOps(*cloud.tunnel).ReadRegistersQuiet(0x06, 0x27, 1).code; }));
    if (!cloud.WaitLines(1)) {
      cloud.server->ReleaseHeld();
      reader.join();
      failures.Fail(state, "the read never reached the server");
      break;
    }
    const Clock::time_point press = Clock::now();
    std::thread stopper([&] {
      drive::Sequence stop = owner.Stop("stop");
      stop.Bind([&] { comm::RegisterOps(*cloud.tunnel).WriteRegisterQuiet(0x20, 0x00, 0x00, 0x03); })();
    });
    const bool arrived = cloud.WaitLines(2);
    const Clock::time_point onTheWire = Clock::now();
    cloud.server->ReleaseHeld();
    stopper.join();
    reader.join();
    sequence.Release();
    if (!arrived) {
      failures.Fail(state, "the stop waited for the held read");
      break;
    }
    if (readCode.load() == 0) {
      failures.Fail(state, "the held read was answered");
      break;
    }
    state.SetIterationTime(Seconds(onTheWire - press));
  }
  owner.ResetForTests();
}

// Baseline: the link's own time for a write, from its call to its request
// at the server, nothing in front of it.
void BM_WriteOnTheWire(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_WriteOnTheWire");
  Cloud cloud;
  if (!failures.Ready(state, cloud.error)) return;
  comm::RegisterOps ops(*cloud.tunnel);
  ops.ReadRegistersQuiet(0x06, 0x27, 1);  // the connection kept, as the program has it
  for (auto _ : state) {
    cloud.server->ClearRequestLines();
    const Clock::time_point call = Clock::now();
    std::thread writer([&] { ops.WriteRegisterQuiet(0x20, 0x00, 0x00, 0x03); });
    const bool arrived = cloud.WaitLines(1);
    const Clock::time_point onTheWire = Clock::now();
    writer.join();
    if (!arrived) {
      failures.Fail(state, "the write never reached the server");
      break;
    }
    state.SetIterationTime(Seconds(onTheWire - call));
  }
}

BENCHMARK(BM_StopBehindHeldRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);
BENCHMARK(BM_WriteOnTheWire)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  return benchratio::RunPairs(
      argc, argv,
      {{"BM_StopBehindHeldRead", "BM_WriteOnTheWire",
        "cloud: a stop's write on the wire, from the press behind a held read vs from its call with nothing in front"}},
      {{"BM_StopBehindHeldRead", 0.5, "a stop behind a held read, from the press to its request at the server"}});
}
