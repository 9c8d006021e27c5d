// The link to the cloud server under latency: the program's HTTP client
// (the cloud tunnel) reaches the cloud stand-in through a local TCP proxy
// that gives every exchange a fixed 30 ms round trip, as a distant server
// would. Each transfer starts on a new tunnel, so it must make its
// connection, as after the server closed an idle one:
// - a list upload (40 parameters of the QX71, one read each, the inverter
//   batch job);
// - the multi-step page's upload (6 reads) and download (7 requests);
// - 100 reads of one register in a loop.
// Each reports its time per request against the round trip of the link:
// the baseline sends the same number of scanPort requests with a bare
// HTTP/1.1 client on one new connection through the same proxy (30 ms plus
// what the proxy and the stand-in take on this machine, the connection's
// set-up included; goal at most 1.05: no request waits for more than its
// own exchange, no exchange is added; a ratio over it fails the run), and
// the nominal 30 ms as a reference (shown, not held: the proxy and the
// stand-in add their own time to every exchange, the bare client's too);
// and the connections it opened (goal 1 for a whole transfer: the kept
// connection stands for the reachability test).

#include "CloudBench.h"
#include "PageBench.h"
#include "cloudsim/LatencyProxy.h"
#include "comm/CloudTunnel.h"
#include "comm/RegisterLink.h"
#include "comm/RegisterOps.h"
#include "core/AppGlobals.h"
#include "pages/catalogue/model/Catalogue.h"
#include "pages/engine/model/SettingPage.h"
#include "params/inverter/model/InverterBatch.h"
#include "params/list/model/BatchRun.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint16_t kModel = 100;  // the demo DTU's QX71
constexpr int kPort = 1;
constexpr std::chrono::milliseconds kRoundTrip{30};
constexpr int kListEntries = 40;
constexpr int kLoopReads = 100;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A tunnel, counting its requests (each one HTTP exchange); the tunnel can
// be changed between transfers.
class CountingLink : public comm::IRegisterLink {
 public:
  explicit CountingLink(comm::IRegisterLink& inner) : inner_(&inner) {}
  comm::LinkReply Exchange(const comm::LinkRequest& r) override {
    ++requests_;
    return inner_->Exchange(r);
  }
  comm::BlockReply WriteBlock(uint16_t start, const std::vector<uint16_t>& values) override {
    ++requests_;
    return inner_->WriteBlock(start, values);
  }
  // Further requests go to `inner`, counted from 0.
  void Use(comm::IRegisterLink& inner) {
    inner_ = &inner;
    requests_ = 0;
  }
  int requests() const { return requests_.load(); }

 private:
  comm::IRegisterLink* inner_;
  std::atomic<int> requests_{0};
};

// The seeded cloud stand-in behind the latency proxy, the project of the
// demo QX71 connected through it.
struct SlowLink {
  cloudbench::Cloud cloud{true, cloudbench::DemoOptions(), pagebench::SeedQx71};
  std::unique_ptr<cloudsim::LatencyProxy> proxy;
  std::string error;

  SlowLink() {
    if (!cloud.tunnel) {
      error = cloud.error;
      return;
    }
    proxy = std::make_unique<cloudsim::LatencyProxy>(cloud.server->port(), kRoundTrip);
    if (!proxy->Start(&error)) proxy.reset();
    cloudbench::NewProject(1, kModel, true, kPort);
    cloudbench::UseDemoDrive(kModel, kPort);
  }
  // Whether the proxy runs and no earlier repetition failed; when not, the
  // repetition fails (see benchratio::Failures).
  bool Ready(benchmark::State& state, benchratio::Failures& failures) const {
    return failures.Ready(state, proxy ? std::string() : error.empty() ? "the proxy did not start" : error);
  }
  // A new tunnel through the proxy, as the program's: kept connection,
  // generous time-outs.
  std::unique_ptr<comm::CloudTunnel> NewTunnel() const {
    auto t = std::make_unique<comm::CloudTunnel>(QString::fromStdString(proxy->url()));
    t->SetTimeouts(30000, 60000);
    return t;
  }
};

// A transfer: made (untimed) on a link, it returns the timed part, which
// says whether the transfer succeeded.
using Transfer = std::function<std::function<bool()>(comm::IRegisterLink&)>;

// Once per iteration: `make` prepares the transfer on a tunnel of its own,
// then the transfer runs on a new tunnel through the proxy, which must make
// its connection; the iteration's time is the time per request. A failed
// transfer skips the run with `what`.
void PerRequest(benchmark::State& state, const char* what, const Transfer& make) {
  benchratio::Failures& failures = benchratio::FailuresOf(what);
  SlowLink link;
  if (!link.Ready(state, failures)) return;
  int requests = 0, connections = 0;
  double perRequest = 0;
  for (auto _ : state) {
    const auto preparing = link.NewTunnel();
    const auto tunnel = link.NewTunnel();  // no connection before its first request
    CountingLink counted(*preparing);
    const std::function<bool()> transfer = make(counted);
    counted.Use(*tunnel);
    const int before = link.proxy->connections();
    const Clock::time_point start = Clock::now();
    if (!transfer()) {
      failures.Fail(state, what);
      return;
    }
    const double elapsed = Seconds(Clock::now() - start);
    requests = counted.requests();
    connections = std::max(connections, link.proxy->connections() - before);
    perRequest = elapsed / std::max(1, requests);
    state.SetIterationTime(perRequest);
  }
  state.counters["requests"] = requests;
  state.counters["connections"] = connections;
  state.counters["per_request_over_rtt"] = perRequest / Seconds(kRoundTrip);
}

class NoView : public params::list::IBatchView {
 public:
  void SetProgress(int) override {}
  void SetPaused() override {}
};

void BM_ListUpload(benchmark::State& state) {
  params::inverter::InverterBatch batch;
  batch.modelCode = kModel;
  for (int k = 0; k < kListEntries; ++k) {
    params::inverter::InverterEntry e;
    e.code = QStringLiteral("F1%1").arg(k, 2, 10, QLatin1Char('0'));
    e.slot = k;
    batch.entries.push_back(e);
  }
  PerRequest(state, "the list upload failed", [&](comm::IRegisterLink& link) {
    auto job = std::make_shared<params::inverter::InverterBatchJob>(batch, link, [](int) {});
    return [job] {
      NoView view;
      const std::atomic<bool> stop{false};
      const params::list::RunResult r = job->Run(view, stop);
      return r.end == params::list::RunEnd::Completed && r.failed.isEmpty();
    };
  });
}

// The multi-step page opened on `link`; its download sends what an upload
// (made here) showed.
Transfer PageTransfer(bool upload) {
  return [upload](comm::IRegisterLink& link) -> std::function<bool()> {
    auto page = std::make_shared<pages::SettingPage>(*pages::FindPage("CIMSFormView"), kModel, &link);
    page->Open();
    const bool ready = upload || page->Upload(pagebench::Connected()) == pages::Outcome::Done;
    return [page, upload, ready] {
      return ready && (upload ? page->Upload(pagebench::Connected()) : page->Download(pagebench::Connected())) ==
                          pages::Outcome::Done;
    };
  };
}

void BM_PageUpload(benchmark::State& state) { PerRequest(state, "the page's upload failed", PageTransfer(true)); }
void BM_PageDownload(benchmark::State& state) { PerRequest(state, "the page's download failed", PageTransfer(false)); }

void BM_ReadLoop(benchmark::State& state) {
  PerRequest(state, "a read failed", [](comm::IRegisterLink& link) {
    auto ops = std::make_shared<comm::RegisterOps>(link);
    return [ops] {
      for (int k = 0; k < kLoopReads; ++k)
        if (!ops->ReadRegistersQuiet(0x01, 0x0B, 1).ok()) return false;
      return true;
    };
  });
}

// --- the baseline: a bare HTTP/1.1 client on one socket ---

int ConnectTo(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
  }
  if (fd >= 0) close(fd);
  return -1;
}

// One GET on `fd` and its whole answer (Content-Length framed); false when
// the answer is not a 200 with a body.
bool BareGet(int fd, const std::string& request, std::string& buffer) {
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return false;
  buffer.clear();
  char chunk[4096];
  std::size_t headEnd = std::string::npos, need = 0;
  for (;;) {
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
    if (headEnd == std::string::npos) {
      headEnd = buffer.find("\r\n\r\n");
      if (headEnd == std::string::npos) continue;
      const std::size_t at = buffer.find("Content-Length: ");
      if (at == std::string::npos || at > headEnd) return false;
      need = headEnd + 4 + std::strtoul(buffer.c_str() + at + 16, nullptr, 10);
    }
    if (buffer.size() >= need) return buffer.compare(0, 12, "HTTP/1.1 200") == 0 && need > headEnd + 4;
  }
}

// `count` bare exchanges on a new connection through the proxy once per
// iteration; the iteration's time is the time per request.
void BareTransfer(benchmark::State& state, int count) {
  benchratio::Failures& failures = benchratio::FailuresOf("bare transfer of " + std::to_string(count));
  SlowLink link;
  if (!link.Ready(state, failures)) return;
  const std::string request = "GET /" +
                              comm::CloudTunnel::ScanPortQuery(QString::fromLatin1(cloudsim::kDemoDtu),
                                                               QString::number(kPort), true,
                                                               QStringLiteral("true"), 0x010B, 1) +
                              " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n";
  std::string buffer;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const int fd = ConnectTo(link.proxy->port());
    bool ok = fd >= 0;
    for (int k = 0; ok && k < count; ++k) ok = BareGet(fd, request, buffer);
    const double elapsed = Seconds(Clock::now() - start);
    if (fd >= 0) close(fd);
    if (!ok) {
      failures.Fail(state, "a bare request failed");
      return;
    }
    state.SetIterationTime(elapsed / count);
  }
}

void BM_Bare40(benchmark::State& s) { BareTransfer(s, kListEntries); }
void BM_Bare6(benchmark::State& s) { BareTransfer(s, 6); }
void BM_Bare7(benchmark::State& s) { BareTransfer(s, 7); }
void BM_Bare100(benchmark::State& s) { BareTransfer(s, kLoopReads); }

BENCHMARK(BM_ListUpload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Bare40)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_PageUpload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_Bare6)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_PageDownload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_Bare7)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_ReadLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Bare100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  const double rtt = std::chrono::duration<double>(kRoundTrip).count();
  return cloudbench::RunBench<QCoreApplication>(
      argc, argv, "bench_cloud_latency", nullptr, 0,
      {{"BM_ListUpload", "BM_Bare40",
        "list upload (40 reads) per request vs 40 bare exchanges, 30 ms link (goal <= 1.05, connections 1)", 1.05},
       {"BM_PageUpload", "BM_Bare6",
        "multi-step upload (6 reads) per request vs 6 bare exchanges, 30 ms link (goal <= 1.05, connections 1)", 1.05},
       {"BM_PageDownload", "BM_Bare7",
        "multi-step download (7 requests) per request vs 7 bare exchanges, 30 ms link (goal <= 1.05, connections 1)", 1.05},
       {"BM_ReadLoop", "BM_Bare100",
        "100-read loop per request vs 100 bare exchanges, 30 ms link (goal <= 1.05, connections 1)", 1.05}},
      {},
      {{"BM_ListUpload", rtt, "list upload per request vs the nominal round trip", nullptr, false},
       {"BM_PageUpload", rtt, "multi-step upload per request vs the nominal round trip", nullptr, false},
       {"BM_PageDownload", rtt, "multi-step download per request vs the nominal round trip", nullptr, false},
       {"BM_ReadLoop", rtt, "100-read loop per request vs the nominal round trip", nullptr, false},
       {"BM_Bare6", rtt, "6 bare exchanges per request vs the nominal round trip (what the proxy adds here)", nullptr,
        false},
       {"BM_Bare100", rtt, "100 bare exchanges per request vs the nominal round trip (what the proxy adds here)",
        nullptr, false}});
}
