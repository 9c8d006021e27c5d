#pragma once
// The process-wide send and receive buffers (comm/core/ModbusFrame.h) kept
// as the record of the last request and reply of any link. Writers hold one
// lock, so the buffers always hold one whole frame; callers take their reply
// from the operation's result, never from here.

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace comm {

std::mutex& LegacyBufferMutex();

// Clears the receive buffer of `protocol` (ASCII for 0, RTU otherwise) and
// writes `bytes` from its start (at most the buffer size).
void StoreRxBuffer(uint8_t protocol, std::span<const uint8_t> bytes);
// The same for the send buffer.
void StoreTxBuffer(uint8_t protocol, std::span<const uint8_t> bytes);
// The first `count` bytes of the receive buffer of `protocol`.
std::vector<uint8_t> RxBufferSnapshot(uint8_t protocol, std::size_t count);
std::vector<uint8_t> TxBufferSnapshot(uint8_t protocol, std::size_t count);

}  // namespace comm
