// One-register read round trip over a pseudo-terminal against a libmodbus
// RTU server: our serial port with our framing (purge, write, read until the
// reply is complete, check) against libmodbus's own master
// (modbus_read_registers) on the same device in the same run.

#include <benchmark/benchmark.h>
#include <modbus/modbus.h>

#include <cstdio>
#include <vector>

#include "BenchRatio.h"
#include "comm/FrameCodec.h"
#include "comm/core/ModbusFrame.h"
#include "platform/SerialPort.h"
#include "support/ModbusRtuServer.h"
#include "support/PtyPair.h"

namespace {

constexpr int kStation = 1;
constexpr uint16_t kRegister = 0x1005;

struct Peer {
  testsupport::PtyPair pty;
  // Declared after pty because its initializer takes the master descriptor from it; destruction
  // runs in reverse, so the server goes before the descriptor's owner.
  testsupport::ModbusRtuServer server{pty.masterFd(), kStation, 0x1000, 16};
  Peer() {
    // Set before the server starts, so the first request already finds the value that both
    // benchmarks check for.
    server.SetRegister(kRegister, 0x1234);
    server.Start();
  }
};

// Built on the first call and kept until the program exits, so both benchmarks and all their
// repetitions talk to one device.
Peer& SharedPeer() {
  static Peer peer;
  return peer;
}

void BM_OurLink(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_OurLink");
  auto& peer = SharedPeer();
  platform::SerialPort port;
  const bool open = port.Open(peer.pty.slavePath(), {115200, 8, platform::Parity::None, 1});
  if (!failures.Ready(state, open ? "" : "cannot open the line: " + port.LastError().toStdString())) return;
  // Built once outside the loop, so encoding the request is not part of the measured round trip.
  const auto frame = BuildRtuFrame(MakeRequestPayload(kStation, kFnReadHolding, kRegister, 1));
  std::vector<uint8_t> reply;
  reply.reserve(kFrameBufferSize);
  for (auto _ : state) {
    // Bytes left from an earlier exchange would otherwise be taken for the start of this reply.
    port.Purge(true, true);
    if (!port.Write(frame.data(), frame.size(), 1500)) {
      failures.Fail(state, "write failed");
      break;
    }
    const auto status = port.ReadUntil(reply, kFrameBufferSize, 500, 50, testsupport::RtuReplyComplete);
    // The order matters: only a complete reply has its CRC checked, and only then is the CRC cut
    // off (7 bytes become 5) for the comparison with the request.
    if (status != platform::ReadStatus::Complete || !RtuFrameChecks(reply.data(), reply.size()) ||
        comm::CheckAnswer(std::span<const uint8_t>(reply.data(), reply.size() - 2),
                          MakeRequestPayload(kStation, kFnReadHolding, kRegister, 1)) != comm::AnswerFault::None ||
        ReplyValue(reply.data(), 0) != 0x1234) {
      failures.Fail(state, "bad reply");
      break;
    }
  }
}
// Wall time is what counts, since a round trip is largely waiting, which CPU time would miss.
BENCHMARK(BM_OurLink)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(7);

void BM_LibmodbusMaster(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_LibmodbusMaster");
  if (!failures.Ready(state)) return;
  auto& peer = SharedPeer();
  modbus_t* ctx = modbus_new_rtu(peer.pty.slavePath().c_str(), 115200, 'N', 8, 1);
  // A null context stops the chain before it is used. The port is opened only by modbus_connect,
  // so a failure here needs the context freed but nothing closed.
  if (!ctx || modbus_set_slave(ctx, kStation) != 0 || modbus_connect(ctx) != 0) {
    failures.Ready(state, "libmodbus cannot open the pseudo-terminal");
    if (ctx) modbus_free(ctx);
    return;
  }
  uint16_t value = 0;
  for (auto _ : state) {
    if (modbus_read_registers(ctx, kRegister, 1, &value) != 1 || value != 0x1234) {
      failures.Fail(state, modbus_strerror(errno));
      break;
    }
  }
  // modbus_free does not close the port, so the close comes first.
  modbus_close(ctx);
  modbus_free(ctx);
}
BENCHMARK(BM_LibmodbusMaster)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
  // The names must match the registered functions; ours comes first, the baseline second.
  return benchratio::RunAndCompare(argc, argv, "BM_OurLink", "BM_LibmodbusMaster",
                                   "one-register read round trip");
}
