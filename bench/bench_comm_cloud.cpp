// Register reads through the cloud tunnel against the cloud stand-in on
// loopback with its simulated drive: one kept-alive connection reused by
// every read, against a new connection (and reachability check) per read.

#include <benchmark/benchmark.h>

#include "CommBenchMain.h"
#include "core/AppGlobals.h"
#include "cloudsim/CloudServer.h"
#include "comm/CloudTunnel.h"
#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"

namespace {

// Each run gets a server of its own, so that what one run leaves behind
// (connections still closing) does not slow the next.
void Reads(benchmark::State& state, bool keepAlive) {
  benchratio::Failures& failures =
      benchratio::FailuresOf(std::string("cloud reads") + (keepAlive ? " keep-alive" : " new connection"));
  cloudsim::ServerOptions options;
  options.demo = true;
  cloudsim::CloudServer server(options);
  std::string error;
  if (!failures.Ready(state, server.Start(0, &error) ? "" : error.empty() ? "the server did not start" : error)) return;
  g_DtuId.set(QStringLiteral("20240001"));
  g_DtuPortId.set(QStringLiteral("1"));
  g_ProtocolMode = 1;
  g_ProductLine = 1;
  g_DeviceModelCode = 100;
  g_ConnectedModelCode = 100;
  g_LanguageType = 2;
  comm::CloudTunnel tunnel(QString::fromStdString(server.url()));
  tunnel.SetKeepAlive(keepAlive);
  comm::RegisterOps ops(tunnel);
  for (auto _ : state) {
    const comm::OpResult r = ops.ReadRegistersQuiet(0x06, 0x27, 1);
    if (r.code != 0 || r.Value(0) != 2500) {
      failures.Fail(state, "bad reply");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  server.Stop();
}

void BM_CloudReadKeepAlive(benchmark::State& s) { Reads(s, true); }
void BM_CloudReadNewConnection(benchmark::State& s) { Reads(s, false); }
BENCHMARK(BM_CloudReadKeepAlive)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(5);
BENCHMARK(BM_CloudReadNewConnection)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  return commbench::RunPairs(
      argc, argv, {{"BM_CloudReadKeepAlive", "BM_CloudReadNewConnection", "cloud register read, reuse vs new connection"}});
}
