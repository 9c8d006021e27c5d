#pragma once
// An independent Modbus RTU peer for tests and benchmarks: a libmodbus server
// that answers on a file descriptor (the master side of a pseudo-terminal,
// whose slave path our serial port opens) from a map of holding registers,
// in a thread that Stop() or the destructor ends. Header-only, so that the
// benchmarks, which build without the test support library, can use it.

#include <fcntl.h>
#include <modbus/modbus.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <span>
#include <stdexcept>
#include <thread>

namespace testsupport {

class ModbusRtuServer {
 public:
  // Serves `count` holding registers from `firstRegister` as station
  // `station` on `fd` (not owned; it must outlive the server). Registers
  // outside the map are answered with exception 2.
  ModbusRtuServer(int fd, int station, uint16_t firstRegister, uint16_t count) : fd_(fd), first_(firstRegister) {
    // The path is never opened: the server reads and writes `fd`.
    ctx_ = modbus_new_rtu("/dev/null", 115200, 'N', 8, 1);
    map_ = modbus_mapping_new_start_address(0, 0, 0, 0, firstRegister, count, 0, 0);
    if (!ctx_ || !map_ || pipe2(stop_, O_CLOEXEC) != 0) {
      Release();
      throw std::runtime_error("cannot set up the libmodbus server");
    }
    modbus_set_slave(ctx_, station);
    modbus_set_socket(ctx_, fd_);
  }
  ~ModbusRtuServer() {
    Stop();
    Release();
  }
  ModbusRtuServer(const ModbusRtuServer&) = delete;
  ModbusRtuServer& operator=(const ModbusRtuServer&) = delete;

  void Start() {
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  void Stop() {
    if (!thread_.joinable()) return;
    const char c = 1;
    (void)!write(stop_[1], &c, 1);
    thread_.join();
  }

  void SetRegister(uint16_t address, uint16_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    map_->tab_registers[Index(address)] = value;
  }
  uint16_t Register(uint16_t address) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return map_->tab_registers[Index(address)];
  }
  // Requests for this station answered so far (normal and exception replies).
  int Replies() const { return replies_.load(); }

 private:
  int Index(uint16_t address) const {
    const int i = address - first_;
    if (i < 0 || i >= map_->nb_registers) throw std::out_of_range("register outside the server's map");
    return i;
  }

  void Run() {
    uint8_t request[MODBUS_RTU_MAX_ADU_LENGTH];
    for (;;) {
      pollfd p[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(p, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (p[1].revents) return;
      if (!(p[0].revents & POLLIN)) return;  // the far end is gone
      // Reads one whole request (libmodbus waits for the rest of a frame
      // itself); 0 is a request for another station, -1 a broken frame.
      const int length = modbus_receive(ctx_, request);
      if (length <= 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      ++replies_;  // before the reply goes out, so that whoever got it sees the count
      modbus_reply(ctx_, request, length, map_);
    }
  }

  void Release() {
    if (ctx_) {
      modbus_set_socket(ctx_, -1);  // the descriptor is not ours to close
      modbus_free(ctx_);
      ctx_ = nullptr;
    }
    if (map_) modbus_mapping_free(map_);
    map_ = nullptr;
    for (int& fd : stop_) {
      if (fd >= 0) close(fd);
      fd = -1;
    }
  }

  int fd_;
  uint16_t first_;
  modbus_t* ctx_ = nullptr;
  modbus_mapping_t* map_ = nullptr;
  int stop_[2] = {-1, -1};
  mutable std::mutex mutex_;
  std::atomic<int> replies_{0};
  std::thread thread_;
};

// Whether the bytes received so far hold a whole RTU reply, judged from its
// function code and byte count: an exception (5 bytes), a function-3 or -4
// reply (3 + byte count + CRC) or an echo of functions 5, 6, 15, 16 (8 bytes).
inline bool RtuReplyComplete(std::span<const uint8_t> r) {
  if (r.size() < 2) return false;
  const uint8_t function = r[1];
  if (function & 0x80) return r.size() >= 5;
  switch (function) {
    case 3:
    case 4: return r.size() >= 3 && r.size() >= 5u + r[2];
    case 5:
    case 6:
    case 15:
    case 16: return r.size() >= 8;
    default: return false;
  }
}

}  // namespace testsupport
