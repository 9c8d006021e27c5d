/*
 * Copies frames into and out of the shared send and receive buffers, with one mutex around each
 * copy.
 */
#include "comm/LegacyBuffers.h"

#include "comm/CommSettings.h"
#include "comm/core/ModbusFrame.h"

#include <algorithm>
#include <cstring>

namespace comm {

// The mutex is not recursive: a caller that holds it must not call the store or snapshot
// functions.
std::mutex& LegacyBufferMutex() {
  static std::mutex m;
  return m;
}

namespace {
void Store(uint8_t* buffer, std::span<const uint8_t> bytes) {
  std::lock_guard<std::mutex> lock(LegacyBufferMutex());
  // Zeroing first keeps the tail of a longer earlier frame from showing behind a shorter one.
  // `bytes` must therefore not point into the buffer itself.
  std::memset(buffer, 0, kFrameBufferSize);
  const std::size_t n = std::min(bytes.size(), kFrameBufferSize);
  if (n) std::memcpy(buffer, bytes.data(), n);
}

std::vector<uint8_t> Snapshot(const uint8_t* buffer, std::size_t count) {
  std::lock_guard<std::mutex> lock(LegacyBufferMutex());
  count = std::min(count, kFrameBufferSize);
  return std::vector<uint8_t>(buffer, buffer + count);
}
}  // namespace

void StoreRxBuffer(uint8_t protocol, std::span<const uint8_t> bytes) { Store(ActiveRxBuffer(protocol), bytes); }
void StoreTxBuffer(uint8_t protocol, std::span<const uint8_t> bytes) { Store(ActiveTxBuffer(protocol), bytes); }
std::vector<uint8_t> RxBufferSnapshot(uint8_t protocol, std::size_t count) { return Snapshot(ActiveRxBuffer(protocol), count); }
std::vector<uint8_t> TxBufferSnapshot(uint8_t protocol, std::size_t count) { return Snapshot(ActiveTxBuffer(protocol), count); }

}  // namespace comm
