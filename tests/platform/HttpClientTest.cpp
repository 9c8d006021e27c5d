/*
 * Tests the HTTP client from URL and form encoding up to time-outs, dropped connections and
 * threads, over real loopback sockets. Well-formed traffic goes to a cpp-httplib server that
 * records what arrived, so a test can compare what it passed in with what a separate parser got
 * out. Broken, cut or silent answers come from a scripted TCP server, and two further helpers make
 * a connect fail or hang. These four bind in their constructors to a port the kernel picks and
 * report a failed setup only through a query method, so a test asserts that method before it uses
 * the URL.
 */
#include "platform/HttpClient.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace platform {
// Readable names in test failure messages.
void PrintTo(HttpError e, std::ostream* os) { *os << HttpErrorName(e); }
}  // namespace platform

namespace {

using platform::BuildQuery;
using platform::EncodeFields;
using platform::HttpClient;
using platform::HttpError;
using platform::HttpFields;
using platform::HttpOptions;
using platform::HttpResult;
using platform::PercentEncode;
using Clock = std::chrono::steady_clock;

// The bound of a wait that only a fault runs into: requests that must
// succeed get it, so a loaded machine cannot make them fail.
constexpr long kLongMs = 30000;

// Stalling handlers wait here; the server opens it when it stops, so no
// handler outlives the test.
class Gate {
 public:
  // The flag is set under the lock, so a waiter that has just tested it cannot miss the wake-up.
  // The gate is never closed again: a Wait that comes later returns at once.
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  void Wait(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate absorbs spurious wake-ups. The result is dropped on purpose of the design:
    // whether the gate opened or the limit passed, the caller goes on and answers.
    cv_.wait_for(lock, limit, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

// One request as the server saw it. The raw target and body are kept next to the decoded params,
// so a test can check the exact bytes sent as well as their meaning. remotePort is the client's
// end of the connection and so tells connections apart.
struct Seen {
  std::string method;
  std::string target;  // the raw request target, as sent
  std::string body;
  httplib::Params params;  // decoded by the server from the query or the form body
  httplib::Headers headers;
  int remotePort = -1;
};

// A cpp-httplib server on 127.0.0.1, on a port chosen at run time.
//   /echo            records the request, answers "ok"
//   /bigecho         the same for form bodies of any size (POST)
//   /status/N        answers status N with body "status N"
//   /stall           answers only when the test ends (or after 2 min)
//   /bytes/N         N bytes with a Content-Length
//   /chunked/N       N bytes in chunks, no Content-Length
class TestServer {
 public:
  TestServer() {
    // One connection must carry all 40 requests of the threads test. If the server closed it after
    // fewer, the client would reconnect and the counts of remote ports would be wrong.
    server_.set_keep_alive_max_count(1000);
    // Answers go out at once (the server writes head and body separately).
    server_.set_socket_options([](socket_t sock) {
      // This callback takes the place of the library's default one, so address reuse has to be set
      // here again. TCP_NODELAY set on the listening socket is inherited by accepted connections
      // on Linux.
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    });
    // Handlers run on the server's worker threads while the test thread reads the list, hence the
    // mutex around seen_. The record is stored before the handler returns, so a client that holds
    // the answer can rely on finding its request in Requests().
    auto echo = [this](const httplib::Request& req, httplib::Response& res) {
      Seen s;
      s.method = req.method;
      s.target = req.target;
      s.body = req.body;
      s.params = req.params;
      s.headers = req.headers;
      s.remotePort = req.remote_port;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(std::move(s));
      }
      res.set_content("ok", "text/plain");
    };
    server_.Get("/echo", echo);
    server_.Post("/echo", echo);
    // The server refuses form bodies over 8 KiB on its ordinary routes; this
    // one streams the body and decodes it itself.
    server_.Post("/bigecho", [this](const httplib::Request& req, httplib::Response& res,
                                    const httplib::ContentReader& reader) {
      Seen s;
      s.method = req.method;
      s.target = req.target;
      s.headers = req.headers;
      s.remotePort = req.remote_port;
      // The body comes in pieces of arbitrary size; returning true asks for the next one. The call
      // returns when the body has ended, so s.body must not be decoded before that.
      reader([&](const char* data, size_t n) {
        s.body.append(data, n);
        return true;
      });
      // Splits at '&' and '=' and decodes as for a query string, which leaves params in the same
      // form as on the /echo route.
      httplib::detail::parse_query_text(s.body, s.params);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(std::move(s));
      }
      res.set_content("ok", "text/plain");
    });
    server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content("status " + std::string(req.matches[1]), "text/plain");
    });
    server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      // The limit is four times kLongMs, the bound the time-out tests put on elapsed time, so a
      // late answer from here cannot pass for the client's own time-out.
      gate_.Wait(std::chrono::minutes(2));
      res.set_content("late", "text/plain");
    });
    server_.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "application/octet-stream");
    });
    server_.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      const size_t total = std::stoul(req.matches[1]);
      // Called again and again with the count of body bytes written so far. For 5000 bytes it
      // writes four pieces of 1024, then one of 904, and at offset 5000 ends the body with done().
      // total is captured by value because the provider runs after the handler has returned.
      res.set_chunked_content_provider("application/octet-stream", [total](size_t offset, httplib::DataSink& sink) {
        if (offset >= total) {
          sink.done();
          return true;
        }
        const std::string piece(std::min<size_t>(1024, total - offset), 'y');
        return sink.write(piece.data(), piece.size());
      });
    });
    // Binding happens before the thread starts, so port_ is fixed before Url() can be called and
    // needs no lock. A failed bind leaves it non-positive, which Listening() reports.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only acts on a running server: wait until the accept loop runs.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kLongMs);
    while (!server_.is_running() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~TestServer() {
    // The gate must open before the join: the listening thread ends only after its workers do, and
    // a handler still stalled would hold the destructor up for as long as two minutes.
    gate_.Open();
    server_.stop();
    thread_.join();
  }
  bool Listening() const { return port_ > 0 && server_.is_running(); }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Returns a copy taken under the lock, so the caller can walk it while handlers go on recording.
  std::vector<Seen> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }
  // Open connections from one address have different client ports, so the size of the set counts
  // the connections that brought recorded requests. Routes that record nothing, such as /status,
  // do not show up. The lock is left to Requests(), as the mutex is not recursive.
  std::set<int> RemotePorts() {
    std::set<int> ports;
    for (const auto& s : Requests()) ports.insert(s.remotePort);
    return ports;
  }

 private:
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
  Gate gate_;
  std::mutex mutex_;
  std::vector<Seen> seen_;
};

// A bare TCP server for answers no HTTP library sends: per connection it reads
// the request head, writes the scripted bytes, then ends its side of the
// connection or holds it open until the test ends (at most 10 s). The Keep
// kinds answer every request of a kept connection with the scripted bytes,
// except that the first connection is dropped when its second request has
// come, unanswered, with a FIN or a reset: a server that closes an idle
// connection just as the client sends on it.
class RawServer {
 public:
  enum class After { Close, Hold, KeepThenFin, KeepThenReset };

  // Port 0 lets the kernel choose, and getsockname reads the choice back. port_ is set and the
  // thread started only when every call has succeeded; otherwise Listening() stays false and the
  // destructor merely closes what was opened.
  RawServer(std::string reply, After after) : reply_(std::move(reply)), after_(after) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(listenFd_, 8) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || pipe2(wake_, O_CLOEXEC) != 0)
      return;
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~RawServer() {
    if (thread_.joinable()) {
      // The byte is never read from the pipe, so it stays visible to every later poll. One write
      // therefore ends whichever wait the thread is in and then each enclosing loop in turn.
      const char c = 'x';
      (void)!write(wake_[1], &c, 1);
      thread_.join();
    }
    // Closed only after the join, since the thread polls these descriptors until it ends.
    for (int fd : {listenFd_, wake_[0], wake_[1]})
      if (fd >= 0) close(fd);
  }
  bool Listening() const { return port_ > 0; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int Connections() const { return connections_; }
  // The request heads received so far, as bytes.
  std::vector<std::string> Heads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return heads_;
  }

 private:
  // Waits until fd is readable or the test ends; false when it ends or the wait runs out.
  bool WaitReadable(int fd, int timeoutMs) {
    // The second entry is the wake pipe, and it wins when both are ready, so shutdown is not put
    // off by a busy client. A hang-up or error on fd counts as readable, because the following
    // recv or accept is what reports it.
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const int n = poll(fds, 2, timeoutMs);
    return n > 0 && !(fds[1].revents & POLLIN) && (fds[0].revents & (POLLIN | POLLHUP | POLLERR));
  }

  // Serves one connection at a time on a single thread; a further client waits in the listen queue
  // until the current connection is finished. A timeout of -1 makes the outer wait end only on a
  // connection or on the wake byte.
  void Run() {
    while (WaitReadable(listenFd_, -1)) {
      const int conn = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (conn < 0) continue;
      // Counts from 1, so the Keep kinds can single out the first connection; later ones are
      // served until the client leaves.
      const int number = ++connections_;
      char buf[4096];
      if (after_ == After::KeepThenFin || after_ == After::KeepThenReset) {
        // ReadHead comes first in the condition, so the request that gets dropped is still
        // recorded. On connection 1, request 1 is read and answered; request 2 is read, then 2 < 2
        // fails and the loop ends without a reply. On later connections number > 1 holds, and only
        // a ReadHead that gets nothing ends the loop.
        for (int request = 1; ReadHead(conn) && (number > 1 || request < 2); ++request) SendReply(conn);
        if (number == 1 && after_ == After::KeepThenReset) {
          // Lingering for zero seconds makes close() send a reset instead of a FIN. Without it the
          // two Keep kinds would behave alike.
          const linger reset{1, 0};
          setsockopt(conn, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
        close(conn);
        continue;
      }
      // The result is not needed here: a client that connects and leaves without a request just
      // makes the reply go nowhere, and the loop moves on to the next connection.
      ReadHead(conn);
      SendReply(conn);
      // Ends only the sending direction. The client sees the end of the answer right after the
      // last scripted byte, while this side can still read; a full close with unread input could
      // turn into a reset and lose the reply.
      if (after_ == After::Close) shutdown(conn, SHUT_WR);
      // Hold: until the client gives up or the test ends. Close: until the
      // client has closed too, so the end arrives as a clean FIN.
      while (WaitReadable(conn, 10000) && recv(conn, buf, sizeof buf, 0) > 0) {
      }
      close(conn);
    }
  }

  // Reads and records one request head; false when none came.
  bool ReadHead(int conn) {
    // Collects input until the blank line that ends a head, 64 KiB, the end of the connection or a
    // wait that runs out. A head cut short is recorded as well; only a connection that gave no
    // byte returns false. Bytes after the blank line stay in this entry and are not carried over
    // to the next request.
    std::string head;
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && WaitReadable(conn, kLongMs)) {
      const ssize_t n = recv(conn, buf, sizeof buf, 0);
      if (n <= 0) break;
      head.append(buf, static_cast<size_t>(n));
    }
    if (head.empty()) return false;
    // The lock is taken only for the append, so Heads() never waits for the network.
    std::lock_guard<std::mutex> lock(mutex_);
    heads_.push_back(head);
    return true;
  }
  void SendReply(int conn) {
    size_t sent = 0;
    while (sent < reply_.size()) {
      // send may take only part of the reply, so the loop goes on from the count sent.
      // MSG_NOSIGNAL turns a client that has already gone, as after a refused oversized answer,
      // into an error return instead of a SIGPIPE that would kill the test program.
      const ssize_t n = send(conn, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
  }

  std::string reply_;
  After after_;
  int listenFd_ = -1;
  // Read end first, write end second. The destructor writes, the server thread polls.
  int wake_[2] = {-1, -1};
  int port_ = -1;
  // Atomic because the test thread reads it while the server thread counts.
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::vector<std::string> heads_;
  std::thread thread_;
};

// A loopback port that is bound but not listening: connections to it are
// refused for as long as the object lives.
class RefusingPort {
 public:
  // No listen follows the bind, so the kernel rejects each connect itself. Holding the bound
  // socket keeps the port from being given to another program, which might accept.
  RefusingPort() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      port_ = ntohs(addr.sin_port);
  }
  ~RefusingPort() {
    if (fd_ >= 0) close(fd_);
  }
  bool Bound() const { return port_ > 0; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = -1;
};

// A loopback listener whose accept queue is full and never drained: the
// kernel drops further connection requests, so a connect attempt to it hangs
// until the caller's own time-out.
class Blackhole {
 public:
  // Backlog 0 keeps the queue as short as the kernel allows, so few connections fill it. port_ is
  // set only once a connect has been seen to hang; if all 64 get a result, Ready() stays false.
  Blackhole() {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(listenFd_, 0) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      return;
    for (int i = 0; i < 64; ++i) {
      // Non-blocking, so connect returns at once and the poll below bounds the wait to one second.
      // A blocking connect to the full queue would hang the constructor itself.
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (fd < 0) return;
      // Stored before the connect, so the destructor closes it whichever way the constructor ends.
      // The fillers stay open as long as the object.
      fillers_.push_back(fd);
      connect(fd, reinterpret_cast<sockaddr*>(&addr), len);
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 1000) == 0) {  // this one hangs: the queue is full
        port_ = ntohs(addr.sin_port);
        return;
      }
    }
  }
  ~Blackhole() {
    for (int fd : fillers_) close(fd);
    if (listenFd_ >= 0) close(listenFd_);
  }
  bool Ready() const { return port_ > 0; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int listenFd_ = -1;
  int port_ = -1;
  std::vector<int> fillers_;
};

// Options of a request: generous time-outs unless a short total time-out is
// what the test is about.
HttpOptions Quick(long totalMs = 2 * kLongMs) {
  // The default total is 60000 ms, twice the connect time-out, so the total does not cut a slow
  // connect short. Quick(300) leaves the connect limit at 30000 ms, and the total is the one that
  // strikes.
  HttpOptions o;
  o.connectTimeoutMs = kLongMs;
  o.totalTimeoutMs = totalMs;
  return o;
}

std::string Describe(const HttpResult& r) {
  return std::string(platform::HttpErrorName(r.error)) + " status " + std::to_string(r.status) + " [" + r.errorText +
         "]";
}

// Names in the order the raw target carries them.
std::vector<std::string> NamesInOrder(const std::string& target) {
  // The order has to come from the raw text because httplib::Params is a multimap sorted by name.
  // From "/echo?dtuId=x&portId=7&a=x" this gives dtuId, portId, a; a target without '?' gives an
  // empty list.
  std::vector<std::string> names;
  const size_t q = target.find('?');
  if (q == std::string::npos) return names;
  size_t pos = q + 1;
  // Equality is let through so that an empty last pair counts: "?a=1&" gives "a" and then an empty
  // name, and a stray '&' in a target makes the comparison fail instead of going unnoticed.
  while (pos <= target.size()) {
    size_t amp = target.find('&', pos);
    if (amp == std::string::npos) amp = target.size();
    const std::string pair = target.substr(pos, amp - pos);
    names.push_back(pair.substr(0, pair.find('=')));
    pos = amp + 1;
  }
  return names;
}

// --- encoding ---------------------------------------------------------------

TEST(HttpEncoding, PercentEncodeKeepsOnlyUnreservedBytes) {
  // A space becomes %20, not '+', and non-ASCII text is encoded byte by byte in upper-case hex.
  // The entry with the zero byte is built with an explicit length, as a plain literal would end
  // there; its 0xFF byte would expose a conversion that sign-extends char.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"&=+%?#/,:;", "%26%3D%2B%25%3F%23%2F%2C%3A%3B"},
      {"中", "%E4%B8%AD"},
      {std::string("\0\x7F\xFF", 3), "%00%7F%FF"},
      {"0100,0005,0001", "0100%2C0005%2C0001"},
  };
  for (const auto& c : cases) EXPECT_EQ(PercentEncode(c.in), c.out) << c.in;
}

TEST(HttpEncoding, QueryKeepsNamesAndOrderAndPlainValuesVerbatim) {
  // Plain values give exactly the request text the cloud server has always seen.
  EXPECT_EQ(BuildQuery("orvan/scanPort", {{"dtuId", "D1"},
                                          {"portId", "1"},
                                          {"isRead", "true"},
                                          {"dataType", "10"},
                                          {"isRtu", "tcp"},
                                          {"address", "105"},
                                          {"length", "3"}}),
            "orvan/scanPort?dtuId=D1&portId=1&isRead=true&dataType=10&isRtu=tcp&address=105&length=3");
  // No fields means no '?' either.
  EXPECT_EQ(BuildQuery("p", {}), "p");
  // A path that already has a query goes on with '&' instead of a second '?'. An empty value keeps
  // its '=', and b stays before a, so nothing sorts the names.
  EXPECT_EQ(BuildQuery("p?x=1", {{"b", ""}, {"a", "&"}}), "p?x=1&b=&a=%26");
  EXPECT_EQ(EncodeFields({{"name", "a b"}, {"csv", "1=2"}}), "name=a%20b&csv=1%3D2");
}

TEST(HttpEncoding, UrlForJoinsWithExactlyOneSlash) {
  // However many slashes end the base, they are dropped once in the constructor, and one leading
  // slash of the path is absorbed. An empty path gives the root, not the bare host.
  for (const char* base : {"http://h:1", "http://h:1/", "http://h:1//"}) {
    HttpClient c(base);
    EXPECT_EQ(c.BaseUrl(), "http://h:1");
    EXPECT_EQ(c.UrlFor("orvan/x?a=1"), "http://h:1/orvan/x?a=1");
    EXPECT_EQ(c.UrlFor("/orvan/x"), "http://h:1/orvan/x");
    EXPECT_EQ(c.UrlFor(""), "http://h:1/");
  }
}

// --- requests against a real server -----------------------------------------

const std::vector<std::string> kAwkwardValues = {
    "plain", "a&b=c", "1+1", "two words", "100%", "%41", "中文名称", "0100,0005,0001", "", "#frag", "a/b?c"};

TEST(HttpClient, GetQueryValuesArriveExactlyAndInOrder) {
  TestServer server;
  ASSERT_TRUE(server.Listening());
  HttpClient client(server.Url());
  for (const auto& v : kAwkwardValues) {
    // The awkward value stands both before and after a plain one. If its '&' or '#' went out raw,
    // portId and the last field would be damaged too. Unencoded, "%41" would arrive as "A" and
    // "1+1" as "1 1".
    const HttpResult r = client.Get(BuildQuery("echo", {{"dtuId", v}, {"portId", "7"}, {"a", v}}), Quick());
    ASSERT_EQ(r.error, HttpError::None) << Describe(r);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "ok");
  }
  const auto seen = server.Requests();
  // The requests went out one after another, so entry i belongs to value i once the counts agree;
  // the loop below relies on that.
  ASSERT_EQ(seen.size(), kAwkwardValues.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(kAwkwardValues[i]);
    EXPECT_EQ(seen[i].method, "GET");
    EXPECT_EQ(NamesInOrder(seen[i].target), (std::vector<std::string>{"dtuId", "portId", "a"}));
    // Must hold before the find calls below are dereferenced. A raw "a&b=c" would already show
    // here, as its "b=c" would count as a further parameter.
    ASSERT_EQ(seen[i].params.size(), 3u);
    EXPECT_EQ(seen[i].params.find("dtuId")->second, kAwkwardValues[i]);
    EXPECT_EQ(seen[i].params.find("a")->second, kAwkwardValues[i]);
    EXPECT_EQ(seen[i].params.find("portId")->second, "7");
    EXPECT_FALSE(seen[i].headers.count("Accept-Encoding")) << "no compressed answers may be asked for";
  }
}

TEST(HttpClient, PostFormFieldsArriveExactly) {
  TestServer server;
  ASSERT_TRUE(server.Listening());
  HttpClient client(server.Url());
  HttpFields fields;
  // Names are f0 to f10, one per value, so a lost or swapped value can be told by its field.
  for (size_t i = 0; i < kAwkwardValues.size(); ++i) fields.emplace_back("f" + std::to_string(i), kAwkwardValues[i]);
  const HttpResult r = client.PostForm("/echo", fields, Quick());
  ASSERT_EQ(r.error, HttpError::None) << Describe(r);
  EXPECT_EQ(r.body, "ok");

  const auto seen = server.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/echo");
  auto ct = seen[0].headers.find("Content-Type");
  ASSERT_NE(ct, seen[0].headers.end());
  EXPECT_EQ(ct->second, "application/x-www-form-urlencoded");
  EXPECT_FALSE(seen[0].headers.count("Accept-Encoding"));
  // The raw body is compared with the client's own encoder, which proves only that the two agree.
  // The loop below compares the server's decoded values with the originals and so checks the
  // encoding itself.
  EXPECT_EQ(seen[0].body, EncodeFields(fields));
  ASSERT_EQ(seen[0].params.size(), fields.size());
  for (const auto& [name, value] : fields) {
    auto it = seen[0].params.find(name);
    ASSERT_NE(it, seen[0].params.end()) << name;
    EXPECT_EQ(it->second, value) << name;
  }
}

TEST(HttpClient, PostFormWithLargeBodyNeedsNoContinueRoundTrip) {
  TestServer server;
  ASSERT_TRUE(server.Listening());
  HttpClient client(server.Url());
  // 1572864 bytes, well over the 1048576 at which the header would appear. With it curl holds the
  // body back until the server replies or a wait has passed, so each large upload would be slower.
  const std::string big(1536 * 1024, 'c');  // curl asks "Expect: 100-continue" from 1 MiB on
  const HttpResult r = client.PostForm("bigecho", {{"csv", big}, {"name", "a b"}}, Quick());
  ASSERT_EQ(r.error, HttpError::None) << Describe(r);
  const auto seen = server.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(seen[0].headers.count("Expect"));
  ASSERT_EQ(seen[0].params.size(), 2u);
  EXPECT_EQ(seen[0].params.find("csv")->second, big);
  EXPECT_EQ(seen[0].params.find("name")->second, "a b");
}

TEST(HttpClient, ExtraHeadersAreSentAndLineBreaksRefused) {
  TestServer server;
  ASSERT_TRUE(server.Listening());
  HttpClient client(server.Url());
  HttpOptions o = Quick();
  o.headers = {{"Accept-Language", "zh-CN,zh;q=0.9"}};
  ASSERT_EQ(client.Get("echo", o).error, HttpError::None);  // "X-Empty:" on the wire: see the raw test
  // Each pair would break the header block: a line break in the value or the name starts a new
  // line, an empty name leaves a bare colon, and "X:C" would be read as a header X. Every one must
  // fail as Other, and the count of one request after the loop shows that it failed before
  // sending.
  for (const auto& bad : std::vector<std::pair<std::string, std::string>>{
           {"X-A", "1\r\nX-Injected: 1"}, {"X-B\n", "1"}, {"", "1"}, {"X:C", "1"}}) {
    HttpOptions b = Quick();
    b.headers = {bad};
    EXPECT_EQ(client.Get("echo", b).error, HttpError::Other) << bad.first;
  }
  const auto seen = server.Requests();
  ASSERT_EQ(seen.size(), 1u) << "a refused request sends nothing";
  EXPECT_EQ(seen[0].headers.find("Accept-Language")->second, "zh-CN,zh;q=0.9");
}

TEST(HttpClient, PlainRequestGoesOnTheWireAsWritten) {
  // The reply does not announce that the connection will close, so the client learns it only from
  // the FIN and must not count on the connection for its next request.
  RawServer raw("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", RawServer::After::Close);
  ASSERT_TRUE(raw.Listening());
  HttpClient client(raw.Url());
  HttpOptions o = Quick();
  o.headers = {{"X-Empty", ""}};
  const HttpResult r = client.Get(BuildQuery("orvan/scanPort", {{"dtuId", "D1"},
                                                                 {"portId", "1"},
                                                                 {"isRead", "true"},
                                                                 {"dataType", "10"},
                                                                 {"isRtu", "true"},
                                                                 {"address", "105"},
                                                                 {"length", "3"}}),
                                  o);
  ASSERT_EQ(r.error, HttpError::None) << Describe(r);
  EXPECT_EQ(r.body, "ok");
  // The server ended that connection: the next request opens a new one.
  ASSERT_EQ(client.Get("again", Quick()).error, HttpError::None);
  EXPECT_EQ(raw.Connections(), 2);

  const auto heads = raw.Heads();
  ASSERT_EQ(heads.size(), 2u);
  // rfind with position 0 can match only at the very start, so this is a prefix test. It pins the
  // request line byte for byte, which the decoded view of the other server cannot do.
  EXPECT_EQ(heads[0].rfind("GET /orvan/scanPort?dtuId=D1&portId=1&isRead=true&dataType=10&isRtu=true&address=105"
                           "&length=3 HTTP/1.1\r\n",
                           0),
            0u)
      << heads[0];
  // Stops at the colon: the header must be present although its value is empty, and curl drops a
  // header given as a name and colon with nothing after it.
  EXPECT_NE(heads[0].find("\r\nX-Empty:"), std::string::npos) << heads[0];
  EXPECT_EQ(heads[0].find("Accept-Encoding"), std::string::npos) << heads[0];
  EXPECT_EQ(heads[1].rfind("GET /again HTTP/1.1\r\n", 0), 0u) << heads[1];
}

// Sets an environment variable for one scope and restores it after.
class ScopedEnv {
 public:
  // The old value is copied into a string because the pointer from getenv may not survive the
  // setenv that follows.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old, hadOld_ = true;
    setenv(name, value.c_str(), 1);
  }
  // This form removes the variable for the scope, which differs from setting it to an empty value.
  explicit ScopedEnv(const char* name) : name_(name) {
    if (const char* old = getenv(name)) old_ = old, hadOld_ = true;
    unsetenv(name);
  }
  ~ScopedEnv() {
    // hadOld_ keeps a variable that was empty apart from one that was not set, so each gets its
    // former state back.
    if (hadOld_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::string old_;
  bool hadOld_ = false;
};

TEST(HttpClient, EnvironmentProxyOnlyWhenAskedFor) {
  TestServer server;
  RawServer proxy("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nproxy", RawServer::After::Close);
  ASSERT_TRUE(server.Listening() && proxy.Listening());
  ScopedEnv httpProxy("http_proxy", proxy.Url());
  ScopedEnv noProxy("no_proxy"), noProxyUpper("NO_PROXY");

  HttpClient client(server.Url());
  const HttpResult direct = client.Get("echo", Quick());
  EXPECT_EQ(direct.body, "ok") << Describe(direct);
  EXPECT_TRUE(client.Reachable(kLongMs));
  // Covers both the request and the reachability check above; neither may touch the proxy.
  EXPECT_EQ(proxy.Connections(), 0);
  EXPECT_EQ(server.Requests().size(), 1u);

  HttpOptions o = Quick();
  o.useEnvironmentProxy = true;
  // The same client still has its direct connection to the server, and must not reuse it once the
  // proxy is asked for.
  const HttpResult viaProxy = client.Get("echo", o);
  EXPECT_EQ(viaProxy.body, "proxy") << Describe(viaProxy);
  ASSERT_EQ(proxy.Heads().size(), 1u);
  // A request to a proxy carries the whole URL in its first line, not just the path, which proves
  // that the client treated this peer as a proxy and did not merely connect to it.
  EXPECT_EQ(proxy.Heads()[0].rfind("GET " + server.Url() + "/echo HTTP/1.1\r\n", 0), 0u) << proxy.Heads()[0];
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(HttpClient, UnencodedPathIsRefusedAndNothingSent) {
  TestServer server;
  ASSERT_TRUE(server.Listening());
  HttpClient client(server.Url());
  // A space, a line break, a non-ASCII character, a zero byte and DEL. The length 6 keeps the zero
  // byte inside the string; a client that handed the path on as a C string would fetch "echo" and
  // succeed.
  for (const std::string& path : std::vector<std::string>{"echo?a=x y", "echo?a=1\r\nX-Injected: 1", "echo?a=中", std::string("echo\0x", 6),
                                 std::string("echo?a=\x7F")}) {
    const HttpResult get = client.Get(path, Quick());
    EXPECT_EQ(get.error, HttpError::Other);
    EXPECT_FALSE(get.sent);
    EXPECT_EQ(client.PostForm(path, {{"a", "1"}}, Quick()).error, HttpError::Other);
  }
  EXPECT_TRUE(server.Requests().empty());
}

TEST(HttpClient, KeepsOneConnectionForSuccessiveRequests) {
  TestServer server;
  ASSERT_TRUE(server.Listening());
  HttpClient client(server.Url());
  ASSERT_EQ(client.Get("echo?a=1", Quick()).error, HttpError::None);
  ASSERT_EQ(client.PostForm("echo", {{"b", "2"}}, Quick()).error, HttpError::None);
  ASSERT_EQ(client.Get("status/404", Quick()).error, HttpError::Http);  // an error answer keeps it too
  const HttpResult last = client.Get("echo?c=3", Quick());
  ASSERT_EQ(last.error, HttpError::None);
  EXPECT_TRUE(last.sent) << "a request on the kept connection went out";
  // Four requests went out, but /status does not record, so three are seen. The connection of the
  // 404 still matters: had the client dropped it, the last request would show a second port.
  ASSERT_EQ(server.Requests().size(), 3u);
  EXPECT_EQ(server.RemotePorts().size(), 1u) << "every request should reuse the first connection";

  // The first client is still alive and holds its port, so the new connection cannot be given the
  // same one.
  HttpClient other(server.Url());
  ASSERT_EQ(other.Get("echo?d=4", Quick()).error, HttpError::None);
  EXPECT_EQ(server.RemotePorts().size(), 2u) << "a second client has a connection of its own";
}

TEST(HttpClient, CallsFromSeveralThreadsAreSerialisedOnOneConnection) {
  TestServer server;
  ASSERT_TRUE(server.Listening());
  HttpClient client(server.Url());
  constexpr int kThreads = 4, kEach = 10;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value, as the loop changes it while threads run; the rest is shared by
    // reference and outlives the joins below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const std::string v = std::to_string(t) + "-" + std::to_string(i);
        // Odd rounds post and even ones get, so both kinds meet on the shared connection. Values
        // such as "2-7" are unique across threads, which lets the set below detect a request sent
        // twice or mixed up: 40 requests must give 40 values.
        const HttpResult r = (i % 2) ? client.PostForm("echo", {{"v", v}}, Quick()) : client.Get("echo?v=" + v, Quick());
        if (r.error != HttpError::None || r.body != "ok") ++failures;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  const auto seen = server.Requests();
  ASSERT_EQ(seen.size(), static_cast<size_t>(kThreads * kEach));
  std::set<std::string> values;
  for (const auto& s : seen) values.insert(s.params.find("v")->second);
  EXPECT_EQ(values.size(), seen.size()) << "every request arrived once, none mixed with another";
  EXPECT_EQ(server.RemotePorts().size(), 1u);
}

TEST(HttpClient, StatusCodesMapToErrorsAndKeepTheBody) {
  TestServer server;
  ASSERT_TRUE(server.Listening());
  HttpClient client(server.Url());
  // 399 and 400 mark the edge between success and Http. A redirect status is handed back as it is
  // and counts as no error. The body is kept in the error cases too, and errorText is empty
  // exactly when error is None.
  struct Case {
    int status;
    HttpError error;
  } cases[] = {
      {200, HttpError::None}, {302, HttpError::None}, {399, HttpError::None},
      {400, HttpError::Http}, {404, HttpError::Http}, {500, HttpError::Http},
  };
  for (const auto& c : cases) {
    const HttpResult r = client.Get("status/" + std::to_string(c.status), Quick());
    EXPECT_EQ(r.error, c.error) << c.status << ": " << Describe(r);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, "status " + std::to_string(c.status));
    EXPECT_EQ(r.errorText.empty(), c.error == HttpError::None);
  }
}

TEST(HttpClient, BodyBoundIsExactForAnnouncedAndChunkedAnswers) {
  TestServer server;
  ASSERT_TRUE(server.Listening());
  HttpClient client(server.Url());
  // Each bound is tried at the exact size and just below it. An announced length can be judged
  // from the head, a chunked answer only while it arrives: with bound 4999 the first 4096 bytes
  // fit and the last piece of 904 goes over, with bound 1000 the first piece of 1024 already does.
  // A refused answer leaves the body empty, and bound 0 still accepts an empty one.
  struct Case {
    const char* path;
    size_t bound;
    HttpError error;
    size_t bodySize;
  } cases[] = {
      {"bytes/1000", 1000, HttpError::None, 1000},     {"bytes/1000", 999, HttpError::TooLarge, 0},
      {"chunked/5000", 5000, HttpError::None, 5000},   {"chunked/5000", 4999, HttpError::TooLarge, 0},
      {"chunked/5000", 1000, HttpError::TooLarge, 0},  {"bytes/0", 0, HttpError::None, 0},
      {"bytes/1", 0, HttpError::TooLarge, 0},
  };
  for (const auto& c : cases) {
    HttpOptions o = Quick();
    o.maxBodyBytes = c.bound;
    const HttpResult r = client.Get(c.path, o);
    EXPECT_EQ(r.error, c.error) << c.path << " bound " << c.bound << ": " << Describe(r);
    EXPECT_EQ(r.body.size(), c.bodySize) << c.path << " bound " << c.bound;
  }
  // The client still works after an aborted answer.
  EXPECT_EQ(client.Get("bytes/10", Quick()).body, std::string(10, 'x'));
}

TEST(HttpClient, DefaultBoundReadsALargeAnswerWhole) {
  TestServer server;
  ASSERT_TRUE(server.Listening());
  HttpClient client(server.Url());
  // Several socket reads' worth: the whole answer is gathered, not one read.
  const HttpResult r = client.Get("chunked/3000000", Quick());
  ASSERT_EQ(r.error, HttpError::None) << Describe(r);
  // 3000000 bytes come as 2929 pieces of 1024 and one of 704. Comparing the whole string catches a
  // lost or repeated piece, not just a wrong length.
  EXPECT_EQ(r.body, std::string(3000000, 'y'));
}

TEST(HttpClient, StalledServerRunsIntoTheTotalTimeOut) {
  TestServer server;
  ASSERT_TRUE(server.Listening());
  // Ten of the announced 100 bytes come and the connection stays open, so the result has to be
  // Timeout; the same reply followed by a close is Truncated in a later test.
  RawServer halfBody("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789", RawServer::After::Hold);
  RawServer halfHead("HTTP/1.1 200 OK\r\nContent-Le", RawServer::After::Hold);
  ASSERT_TRUE(halfBody.Listening() && halfHead.Listening());
  struct Case {
    const char* name;
    std::string url;
    long totalMs;
  } cases[] = {
      {"no answer", server.Url(), 300},
      {"time-out 0 is not unbounded", server.Url(), 0},
      {"body stops half-way", halfBody.Url(), 300},
      {"head stops half-way", halfHead.Url(), 300},
  };
  for (const auto& c : cases) {
    // A new client per case, so none starts on a connection left by the one before. The raw
    // servers send their script whatever the path, and "stall" has a meaning only for the first
    // server.
    HttpClient client(c.url);
    const auto start = Clock::now();
    const HttpResult r = client.Get("stall", Quick(c.totalMs));
    const auto elapsed = Clock::now() - start;
    EXPECT_EQ(r.error, HttpError::Timeout) << c.name << ": " << Describe(r);
    // Also holds for the half-sent body: the ten bytes that did arrive are not handed out.
    EXPECT_TRUE(r.body.empty()) << c.name;
    // The connection was made and the request went out, however short the time-out.
    if (c.totalMs >= 300) {
      EXPECT_TRUE(r.sent) << c.name;
    }
    // The stalls last until the test ends: an answer came from our time-out.
    EXPECT_LT(elapsed, std::chrono::milliseconds(kLongMs)) << c.name;
  }
}

// A request that may be abandoned ends, unanswered, once its rule says so
// (the program is being left), long before its own time-out; Interrupt
// leaves a request that may not be abandoned alone; the client then goes on.
TEST(HttpClient, AnAbandonedRequestEndsAtOnceAndTheClientGoesOn) {
  TestServer server;
  ASSERT_TRUE(server.Listening());
  HttpClient client(server.Url());
  ASSERT_EQ(client.Get("echo?warm=1", Quick()).error, HttpError::None);  // a kept connection

  std::atomic<bool> leave{false};
  HttpOptions mayGo = Quick(kLongMs);
  // The rule refers to a local flag, so leave must stay alive until the thread is joined. It is
  // atomic because the rule may be asked on another thread than the one that sets it.
  mayGo.abandon = [&leave] { return leave.load(); };
  std::atomic<bool> done{false};
  HttpResult abandoned;
  const auto start = Clock::now();
  std::thread reader([&] {
    abandoned = client.Get("stall", mayGo);
    done = true;
  });
  // Set straight after the thread starts, so the request may be abandoned before it goes out or
  // while it stalls. The test accepts either, as the outcome must be the same.
  leave = true;
  // Interrupt is repeated because a single call could come before the request has begun to wait.
  // The thread writes its result before it sets done, and the result is read only after the join.
  while (!done) {
    client.Interrupt();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  reader.join();
  const auto elapsed = Clock::now() - start;
  EXPECT_EQ(abandoned.error, HttpError::Other) << Describe(abandoned);
  EXPECT_EQ(abandoned.errorText, "abandoned");
  EXPECT_TRUE(abandoned.body.empty());
  // 15 s is half of the request's own time-out of 30 s, so an end within it must come from the
  // rule.
  EXPECT_LT(elapsed, std::chrono::milliseconds(kLongMs / 2));
  // Already abandoned: nothing goes out.
  EXPECT_EQ(client.Get("echo?again=1", mayGo).errorText, "abandoned");

  // A request without the rule: Interrupt does not end it; its own time-out does.
  done = false;
  HttpResult kept;
  std::thread writer([&] {
    // Quick sets no abandon rule. Interrupt is called about every 10 ms through the 300 ms, and
    // the error must still be Timeout, not the Other of an abandoned request.
    kept = client.Get("stall", Quick(300));
    done = true;
  });
  while (!done) {
    client.Interrupt();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  writer.join();
  EXPECT_EQ(kept.error, HttpError::Timeout) << Describe(kept);

  const HttpResult r = client.Get("echo?after=1", Quick());
  EXPECT_EQ(r.error, HttpError::None) << Describe(r);
  EXPECT_EQ(r.body, "ok");
}

// A server may close a kept connection while it is idle (its keep-alive
// time-out); when that close crosses the client's next request, the request
// goes out on a connection that is already gone and no byte of an answer
// comes. The request is sent again once, on a new connection.
TEST(HttpClient, ARequestOnAKeptConnectionTheServerDroppedGoesOutAgain) {
  struct Case {
    const char* name;
    RawServer::After drop;
  };
  // The same steps run for an orderly close and for a reset, which reach the client as different
  // socket errors but must be handled alike.
  for (const Case& c : {Case{"closed", RawServer::After::KeepThenFin}, Case{"reset", RawServer::After::KeepThenReset}}) {
    RawServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", c.drop);
    ASSERT_TRUE(server.Listening());
    HttpClient client(server.Url());
    // Answered, so the client keeps the connection; the drop is meant for the request after it.
    ASSERT_EQ(client.Get("echo?first=1", Quick()).error, HttpError::None) << c.name;
    const HttpResult r = client.Get("echo?second=1", Quick());
    EXPECT_EQ(r.error, HttpError::None) << c.name << ": " << Describe(r);
    EXPECT_EQ(r.body, "ok") << c.name;
    EXPECT_EQ(server.Connections(), 2) << c.name;
    const std::vector<std::string> heads = server.Heads();
    // Three heads for two calls: the first request, the second one read on connection 1 and left
    // unanswered, and the second again on connection 2, where it gets its "ok".
    ASSERT_EQ(heads.size(), 3u) << c.name;
    EXPECT_NE(heads[1].find("second=1"), std::string::npos) << c.name << ": the dropped request";
    EXPECT_NE(heads[2].find("second=1"), std::string::npos) << c.name << ": sent again";
  }
}

TEST(HttpClient, RecoversAfterATimeOut) {
  TestServer server;
  ASSERT_TRUE(server.Listening());
  HttpClient client(server.Url());
  ASSERT_EQ(client.Get("stall", Quick(300)).error, HttpError::Timeout);
  const HttpResult r = client.Get("echo?after=1", Quick());
  EXPECT_EQ(r.error, HttpError::None) << Describe(r);
  // The stalled handler may still answer "late" on the old connection. Getting "ok" shows that
  // this request was not paired with that answer.
  EXPECT_EQ(r.body, "ok");
}

TEST(HttpClient, MalformedAndCutAnswersAreReportedNotTakenAsData) {
  // A cut body outranks the status, so the 500 gives Truncated and not Http. The chunk size is
  // hexadecimal: "10" promises 16 bytes and three come. A length of 1001 against a bound of 1000
  // is TooLarge although no body follows, so size is judged before completeness; 16777217 is 16
  // MiB plus one byte.
  struct Case {
    const char* name;
    std::string reply;
    HttpError error;
    size_t maxBody;
  } cases[] = {
      {"whole answer, then close", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", HttpError::None, 1000},
      {"close without a byte", "", HttpError::Truncated, 1000},
      {"body shorter than Content-Length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789",
       HttpError::Truncated, 1000},
      {"500 with a cut body", "HTTP/1.1 500 Oops\r\nContent-Length: 100\r\n\r\n0123", HttpError::Truncated, 1000},
      {"chunked body without its last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n",
       HttpError::Truncated, 1000},
      {"chunk cut inside", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nhel", HttpError::Truncated,
       1000},
      {"announced size over the bound", "HTTP/1.1 200 OK\r\nContent-Length: 1001\r\n\r\n", HttpError::TooLarge,
       1000},
      {"announced size over the default bound", "HTTP/1.1 200 OK\r\nContent-Length: 16777217\r\n\r\n",
       HttpError::TooLarge, HttpOptions{}.maxBodyBytes},
      {"not HTTP at all", "hello there\r\n\r\n", HttpError::Other, 1000},
  };
  for (const auto& c : cases) {
    RawServer raw(c.reply, RawServer::After::Close);
    ASSERT_TRUE(raw.Listening());
    HttpClient client(raw.Url());
    HttpOptions o = Quick();
    o.maxBodyBytes = c.maxBody;
    const HttpResult r = client.Get("x", o);
    EXPECT_EQ(r.error, c.error) << c.name << ": " << Describe(r);
    if (c.error == HttpError::None) {
      EXPECT_EQ(r.body, "hello");
    } else {
      EXPECT_TRUE(r.body.empty()) << c.name << ": a failed answer gives no partial data";
      EXPECT_FALSE(r.errorText.empty()) << c.name;
    }
  }
}

TEST(HttpClient, RefusedConnectionAndReachability) {
  TestServer server;
  RefusingPort refusing;
  // Its reply is empty, so it can count as reachable only if a completed TCP connect is enough.
  RawServer raw("", RawServer::After::Close);
  ASSERT_TRUE(server.Listening() && refusing.Bound() && raw.Listening());

  HttpClient refused(refusing.Url());
  const HttpResult r = refused.Get("echo", Quick());
  EXPECT_EQ(r.error, HttpError::ConnectFailed) << Describe(r);
  EXPECT_EQ(r.status, 0);
  // sent stays false when no connection was made, so a caller can tell that the server cannot have
  // acted on the request.
  EXPECT_FALSE(r.sent);
  EXPECT_EQ(refused.PostForm("echo", {{"a", "1"}}, Quick()).error, HttpError::ConnectFailed);

  // Port 99999 is above the highest possible, 65535, so the last URL cannot even be tried and must
  // give false like a refused connect.
  struct Case {
    const char* name;
    std::string url;
    bool reachable;
  } cases[] = {
      {"HTTP server", server.Url(), true},
      {"HTTP server, URL with a slash", server.Url() + "/", true},
      {"bare listener", raw.Url(), true},
      {"nothing listening", refusing.Url(), false},
      {"malformed URL", "http://127.0.0.1:99999", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HttpClient(c.url).Reachable(kLongMs), c.reachable) << c.name;
  EXPECT_TRUE(server.Requests().empty()) << "the check sends no request";
}

TEST(HttpClient, ConnectTimeOutBoundsAnUnansweredConnect) {
  Blackhole hole;
  ASSERT_TRUE(hole.Ready());
  HttpClient client(hole.Url());
  // The first two cases swap the limits, 300 ms against 60 s, so each limit is shown to end the
  // connect on its own. Both give Timeout, not ConnectFailed. To libcurl a 0 means its default or
  // no limit, so the client must not hand it on unchanged.
  struct Case {
    const char* name;
    long connectMs;
    long totalMs;
  } cases[] = {
      {"connect time-out", 300, 2 * kLongMs},
      {"total time-out covers the connect", 2 * kLongMs, 300},
      {"zero is the shortest, not unbounded", 0, 0},
  };
  for (const auto& c : cases) {
    HttpOptions o;
    o.connectTimeoutMs = c.connectMs;
    o.totalTimeoutMs = c.totalMs;
    const auto start = Clock::now();
    const HttpResult r = client.Get("echo", o);
    EXPECT_EQ(r.error, HttpError::Timeout) << c.name << ": " << Describe(r);
    EXPECT_FALSE(r.sent) << c.name << ": no connection, nothing sent";
    // Left alone, the kernel keeps retrying the connect for minutes.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kLongMs)) << c.name;
  }
  // The reachability check takes its own limit and follows the same rule: 0 ends at once and gives
  // false.
  for (long ms : {300L, 0L}) {
    const auto start = Clock::now();
    EXPECT_FALSE(client.Reachable(ms)) << ms;
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kLongMs)) << ms;
  }
}

TEST(HttpClient, OnlyHttpUrlsAreFetched) {
  for (const std::string base : {"file:///etc", "ftp://127.0.0.1:1", "gopher://127.0.0.1:1", ""}) {
    HttpClient client(base);
    const HttpResult r = client.Get("passwd", Quick());
    EXPECT_EQ(r.error, HttpError::Other) << base << ": " << Describe(r);
    EXPECT_TRUE(r.body.empty());
  }
}

}  // namespace
