// CRC-16/MODBUS of 1 MiB: the table routine the framing uses against the
// bit-by-bit definition. The routine takes a 16-bit length, so both sides
// run over the same 4096-byte frames (the size of the frame buffers).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "BenchRatio.h"
#include "comm/core/ModbusFrame.h"

namespace {

constexpr std::size_t kTotal = 1024 * 1024;
constexpr std::size_t kFrame = kFrameBufferSize;

const std::vector<uint8_t>& Data() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d(kTotal);
    uint32_t x = 0x12345678;
    for (auto& b : d) {
      x = x * 1664525u + 1013904223u;
      b = static_cast<uint8_t>(x >> 24);
    }
    return d;
  }();
  return data;
}

// CRC-16/MODBUS bit by bit, returned like ModbusCrc16 (first wire byte high).
uint16_t BitwiseCrc16(const uint8_t* d, std::size_t n) {
  uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= d[i];
    for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
  }
  return static_cast<uint16_t>((crc & 0xFF) << 8 | crc >> 8);
}

void BM_ModbusCrc16(benchmark::State& state) {
  const auto& d = Data();
  for (auto _ : state) {
    uint32_t acc = 0;
    for (std::size_t off = 0; off < d.size(); off += kFrame) acc += ModbusCrc16(kFrame, d.data() + off);
    benchmark::DoNotOptimize(acc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTotal));
}
BENCHMARK(BM_ModbusCrc16)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_BitwiseCrc16(benchmark::State& state) {
  const auto& d = Data();
  for (auto _ : state) {
    uint32_t acc = 0;
    for (std::size_t off = 0; off < d.size(); off += kFrame) acc += BitwiseCrc16(d.data() + off, kFrame);
    benchmark::DoNotOptimize(acc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTotal));
}
BENCHMARK(BM_BitwiseCrc16)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  const auto& d = Data();
  for (std::size_t off = 0; off < d.size(); off += kFrame) {
    if (ModbusCrc16(kFrame, d.data() + off) != BitwiseCrc16(d.data() + off, kFrame)) {
      std::printf("ModbusCrc16 disagrees with the bitwise reference at offset %zu\n", off);
      return 1;
    }
  }
  return benchratio::RunAndCompare(argc, argv, "BM_ModbusCrc16", "BM_BitwiseCrc16", "CRC-16 of 1 MiB");
}
