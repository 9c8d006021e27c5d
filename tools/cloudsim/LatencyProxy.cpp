#include "cloudsim/LatencyProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

namespace cloudsim {

namespace {

using Clock = std::chrono::steady_clock;

// Turns off Nagle's algorithm, which could hold small writes back and add delay beyond the one
// set.
void NoDelay(int fd) {
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

int ConnectLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  NoDelay(fd);
  return fd;
}

bool WriteAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error return instead of a SIGPIPE that would end the process.
    const ssize_t w = send(fd, data, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Hands what arrives on `from` to `to`, each piece `oneWay` after it came;
// at the end of `from` (or a failed write) it ends `to`'s sending side.
void Carry(int from, int to, std::chrono::microseconds oneWay) {
  struct Piece {
    Clock::time_point due;
    std::string bytes;
  };
  // The delay is the same for each piece, so the queue is in due order and the front is next. With
  // 5 ms one way, pieces read at 0 and 2 ms leave at 5 and 7 ms.
  std::deque<Piece> held;
  bool ended = false;
  char buf[16384];
  for (;;) {
    // The end of input alone does not stop the loop: pieces still held are delivered first.
    if (ended && held.empty()) break;
    timespec wait{};
    timespec* limit = nullptr;
    if (!held.empty()) {
      // Clamped at zero because ppoll rejects a negative timeout; an overdue piece makes it return
      // at once.
      const auto left = std::max(Clock::duration::zero(), held.front().due - Clock::now());
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      wait.tv_sec = static_cast<time_t>(ns / 1000000000);
      wait.tv_nsec = static_cast<long>(ns % 1000000000);
      limit = &wait;
    }
    pollfd p{from, POLLIN, 0};
    // After the end of input no descriptor is polled: the socket would stay readable and the loop
    // would spin. ppoll is then a plain sleep until the front piece is due, and held is not empty
    // here, so it has a limit.
    const int n = ppoll(&p, ended ? 0 : 1, limit, nullptr);
    if (n < 0 && errno != EINTR) break;
    if (n > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t r = recv(from, buf, sizeof buf, 0);
      if (r > 0) held.push_back({Clock::now() + oneWay, std::string(buf, static_cast<std::size_t>(r))});
      else if (r == 0 || errno != EINTR) ended = true;
    }
    const auto now = Clock::now();
    bool failed = false;
    while (!held.empty() && held.front().due <= now) {
      if (!WriteAll(to, held.front().bytes.data(), held.front().bytes.size())) failed = true;
      held.pop_front();
    }
    if (failed) break;
  }
  // Closes one direction only, so the opposite Carry can still bring the answer back.
  shutdown(to, SHUT_WR);
}

}  // namespace

// One client's connection and its own to the server, carried both ways.
struct LatencyProxy::Connection {
  int client;
  int server;
  std::thread up, down;
  Connection(int c, int s, std::chrono::microseconds oneWay)
      : client(c),
        server(s),
        up([c, s, oneWay] { Carry(c, s, oneWay); }),
        down([c, s, oneWay] { Carry(s, c, oneWay); }) {}
  // Wakes both Carry threads without closing the descriptors they still use.
  void Stop() {
    shutdown(client, SHUT_RDWR);
    shutdown(server, SHUT_RDWR);
  }
  // Joins before closing, so a descriptor number cannot be reused while a thread works on it.
  // Without a Stop first, this waits until both directions end by themselves.
  ~Connection() {
    if (up.joinable()) up.join();
    if (down.joinable()) down.join();
    close(client);
    close(server);
  }
};

LatencyProxy::LatencyProxy(int upstreamPort, std::chrono::microseconds roundTrip)
    : upstreamPort_(upstreamPort), oneWay_(roundTrip / 2) {}

LatencyProxy::~LatencyProxy() { Stop(); }

std::string LatencyProxy::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

bool LatencyProxy::Start(std::string* error) {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port stays 0 from the initialiser, so the system picks a free one, and getsockname writes
  // it back into a.
  socklen_t len = sizeof a;
  if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      listen(listenFd_, 64) != 0 || getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    // The text is made before close, which may change errno.
    if (error) *error = std::string("latency proxy: ") + std::strerror(errno);
    if (listenFd_ >= 0) close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  port_ = ntohs(a.sin_port);
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void LatencyProxy::AcceptLoop() {
  for (;;) {
    const int c = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    // Checked before the result of accept, as a shutdown listener and a late client both end up
    // here.
    if (stopping_.load()) {
      if (c >= 0) close(c);
      return;
    }
    if (c < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    ++connections_;
    NoDelay(c);
    const int s = ConnectLoopback(upstreamPort_);
    if (s < 0) {
      close(c);  // the server is gone: so is the link
      continue;
    }
    std::lock_guard lock(mutex_);
    open_.push_back(std::make_unique<Connection>(c, s, oneWay_));
  }
}

void LatencyProxy::Stop() {
  if (listenFd_ < 0) return;
  // Set before the shutdown, so the woken acceptor sees it. After the join nothing adds to open_,
  // and the swap below gets every connection.
  stopping_ = true;
  shutdown(listenFd_, SHUT_RDWR);  // ends the accept
  if (acceptor_.joinable()) acceptor_.join();
  close(listenFd_);
  listenFd_ = -1;
  std::list<std::unique_ptr<Connection>> open;
  {
    std::lock_guard lock(mutex_);
    open.swap(open_);
  }
  // All are shut down before the first join, so their threads wind down side by side.
  for (auto& c : open) c->Stop();
  open.clear();  // joins
}

}  // namespace cloudsim
