#pragma once
// A TCP proxy on 127.0.0.1 in front of a server on the same machine that
// gives the link a fixed round trip: every byte is handed on half the round
// trip after it arrived, in each direction, in the order it came. It counts
// the connections it accepted, so a client can be seen to keep one.
//
// A connection's set-up is counted, not delayed: on loopback the kernel
// completes a handshake before the proxy hears of it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace cloudsim {

class LatencyProxy {
 public:
  LatencyProxy(int upstreamPort, std::chrono::microseconds roundTrip);
  ~LatencyProxy();  // stops
  LatencyProxy(const LatencyProxy&) = delete;
  LatencyProxy& operator=(const LatencyProxy&) = delete;

  // Listens on 127.0.0.1 on a free port; false with `error` when it cannot.
  bool Start(std::string* error);
  // Closes every connection and joins the threads.
  void Stop();
  int port() const { return port_; }
  std::string url() const;  // "http://127.0.0.1:PORT"
  // Connections accepted since the start.
  int connections() const { return connections_.load(); }

 private:
  struct Connection;
  void AcceptLoop();

  const int upstreamPort_;
  const std::chrono::microseconds oneWay_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<int> connections_{0};
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex mutex_;  // guards open_
  std::list<std::unique_ptr<Connection>> open_;
};

}  // namespace cloudsim
