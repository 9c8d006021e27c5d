/*
 * Answers the cloud's HTTP requests on the loopback address from a store, a relay of simulated
 * drives and a service that works on both. GET and POST handlers reduce a request to its path and
 * raw form text and pass it to Serve, which logs it, applies a matching fault and otherwise lets
 * the service answer in JSON. Held requests wait on one condition variable that both Stop and
 * ReleaseHeld wake. Drives can also be served on pseudo-terminals beside HTTP. A server object
 * starts once; Stop ends the serial lines first, then the waits, then the listening thread.
 */
#include "cloudsim/CloudServer.h"

#include "cloudsim/Models.h"
#include "cloudsim/RequestLog.h"
#include "cloudsim/Service.h"
#include "cloudsim/Store.h"
#include "drivesim/ProgramMemory.h"

#include <httplib.h>
#include <json/json.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace cloudsim {

namespace {
constexpr std::size_t kMaxBody = 16u << 20;
constexpr const char* kJsonType = "application/json;charset=UTF-8";

std::string WriteJson(const Json::Value& v) {
  Json::StreamWriterBuilder w;
  w["indentation"] = "";
  w["emitUTF8"] = true;
  return Json::writeString(w, v);
}

// A refusal lies in the body alone: the HTTP status stays a success unless the caller sets
// another.
Json::Value FailAnswer(const std::string& text) {
  Json::Value v(Json::objectValue);
  v["result"] = false;
  v["msg"] = text;
  return v;
}

// Sends the headers with a Content-Length and `keep` bytes of `body`, then
// closes the connection (the provider's refusal makes the server drop it).
void CutAnswer(httplib::Response& res, std::string body, std::size_t keep, std::size_t announced) {
  // The provider runs after the handler has returned, so the body must be owned by the lambda; the
  // shared pointer also keeps the lambda copyable.
  auto shared = std::make_shared<std::string>(std::move(body));
  keep = std::min(keep, shared->size());
  res.set_content_provider(announced, kJsonType, [shared, keep](std::size_t offset, std::size_t, httplib::DataSink& sink) {
    if (offset >= keep) return false;
    sink.write(shared->data() + offset, keep - offset);
    return true;
  });
}
// The options' drive factory, with the factory guard words applied to
// every drive it makes.
DriveFactory GuardedFactory(const ServerOptions& o) {
  // With neither word given the factory passes through as it is, possibly empty. With only one
  // given, the other takes its default below.
  if (!o.factoryUnlockWord && !o.factoryMarkerWord) return o.driveFactory;
  const uint16_t unlock = o.factoryUnlockWord.value_or(drivesim::kFactoryUnlockWord);
  const uint16_t marker = o.factoryMarkerWord.value_or(drivesim::kFactoryMarkerWord);
  return [make = o.driveFactory, unlock, marker](int model, uint8_t station) {
    auto drive = make ? make(model, station) : drivesim::MakeDrive(model, station);
    if (drive) drive->SetFactoryGuardWords(unlock, marker);
    return drive;
  };
}
}  // namespace

// A drive factory turning live values on when the options ask for them.
static DriveFactory LiveFactory(const ServerOptions& o, DriveFactory make) {
  // An empty `make` is replaced only when live values are wanted, since the wrapper below calls it
  // unchecked.
  if (!o.liveDrives) return make;
  if (!make) make = [](int model, uint8_t station) { return drivesim::MakeDrive(model, station); };
  return [make](int model, uint8_t station) {
    auto drive = make(model, station);
    if (drive) drive->SetLiveValues(true);
    return drive;
  };
}

// Member order matters: service is built on references to store, relay and log, so these are
// declared before it and destroyed after it.
struct CloudServer::Impl {
  explicit Impl(ServerOptions o)
      : options(std::move(o)),
        store(options.dbPath),
        relay(LiveFactory(options, GuardedFactory(options))),
        service(store, relay, log, options.smsCode) {
    if (!options.logPath.empty() && !log.OpenFile(options.logPath))
      throw StoreError("cannot open the log file " + options.logPath);
    if (options.logToStderr) log.UseStderr();
    // The working list is a copy, so counting faults down leaves the options as given.
    faults = options.faults;
    if (options.demo) service.SeedDemo(options.showcasePorts);
    if (options.demo && options.demoBackups > 0 && !service.SeedDemoBackups(options.demoBackups))
      throw StoreError("the demo VT31 gave no backup to seed");
    service.UseBackupFixture(options.backupFixture);
  }

  // The count of ReleaseHeld calls so far.
  unsigned Releases() {
    std::lock_guard lock(stopMutex);
    return releases;
  }

  // Waits `ms`, until the server stops or until a ReleaseHeld after the one
  // `since` counted; false when it stops.
  bool Pause(int ms, unsigned since) {
    std::unique_lock lock(stopMutex);
    // The condition is tested before the first wait, so a stop or release that has already
    // happened ends the pause at once.
    stopCv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping || releases != since; });
    return !stopping;
  }

  // Gives the first fault in list order that fits. A count of 0 never fits, a negative one is
  // never used up, and a positive one is counted down: a fault of count 2 hits twice and is erased
  // at the second hit.
  std::optional<Fault> TakeFault(const std::string& path, const std::string& query) {
    std::lock_guard lock(faultMutex);
    for (auto it = faults.begin(); it != faults.end(); ++it) {
      if (it->count == 0 || !FaultMatches(*it, path)) continue;
      // `query` is the raw form text, so the fault's text is compared with it before any
      // percent-decoding.
      if (!it->query.empty() && query.find(it->query) == std::string::npos) continue;
      // Copied first, because the erase below invalidates `it`.
      Fault hit = *it;
      if (it->count > 0 && --it->count == 0) faults.erase(it);
      return hit;
    }
    return std::nullopt;
  }

  // Logs before looking for a fault, so a request that is held, cut or refused still shows among
  // the request lines.
  void Serve(const httplib::Request& req, httplib::Response& res, const std::string& text) {
    // A request is held from its arrival, not from when its wait begins: a
    // ReleaseHeld made once its line shows in the log lets it go, even
    // when this thread has not come to its wait yet.
    const unsigned arrival = Releases();
    log.Add(req.method, req.path, text);
    const std::optional<Fault> fault = TakeFault(req.path, text);
    if (fault) {
      switch (fault->kind) {
        // After its wait the request goes on to the normal answer below.
        case FaultKind::Slow:
          Pause(fault->ms, arrival);
          break;
        case FaultKind::Hang:
          Pause(fault->ms > 0 ? fault->ms : options.hangBoundMs, arrival);
          // Announces 64 bytes and sends none, so the client sees the connection drop in place of
          // a body.
          CutAnswer(res, std::string(), 0, 64);
          return;
        case FaultKind::Http500:
          res.status = 500;
          res.set_content("Internal Server Error", "text/plain");
          return;
        case FaultKind::NonJson:
          res.set_content("<html><head><title>502 Bad Gateway</title></head><body>Bad Gateway</body></html>",
                          "text/html");
          return;
        case FaultKind::Refuse:
          res.set_content(WriteJson(FailAnswer(fault->message.empty() ? "服务器繁忙 (server busy)" : fault->message)),
                          kJsonType);
          return;
        // Nothing to do yet: the service handles the request in full, with its effects, and only
        // the finished answer is cut below.
        case FaultKind::Truncate:
          break;
      }
    }
    Json::Value answer;
    if (!service.HasEndpoint(req.method, req.path)) {
      res.status = 404;
      answer = FailAnswer("接口不存在 (unknown endpoint)");
    } else {
      FormFields fields;
      std::string error;
      if (!ParseForm(text, fields, &error))
        answer = FailAnswer("请求参数格式错误 (malformed request): " + error);
      else
        answer = *service.Handle(req.method, req.path, fields);
    }
    std::string body = WriteJson(answer);
    if (fault && fault->kind == FaultKind::Truncate) {
      // The size is read before the body is moved away. A body of 101 bytes is announced as 101
      // and cut after 50.
      const std::size_t size = body.size();
      CutAnswer(res, std::move(body), size / 2, size);
    } else {
      res.set_content(body, kJsonType);
    }
  }

  ServerOptions options;
  RequestLog log;
  Store store;
  DriveRelay relay;
  Service service;

  std::mutex faultMutex;
  std::vector<Fault> faults;

  std::mutex stopMutex;
  std::condition_variable stopCv;
  bool stopping = false;
  unsigned releases = 0;  // ReleaseHeld calls, guarded by stopMutex

  // Drives served on pseudo-terminals too; each server before its drive.
  struct SerialLine {
    std::shared_ptr<drivesim::Drive> drive;
    std::unique_ptr<drivesim::PtyServer> server;
  };
  std::mutex serialMutex;
  std::vector<SerialLine> serial;

  httplib::Server http;
  std::thread thread;
  bool started = false;
  // Stays -1 until Start has bound a port; atomic because it may be read from another thread.
  std::atomic<int> port{-1};
};

CloudServer::CloudServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

CloudServer::~CloudServer() { Stop(); }

bool CloudServer::Start(int port, std::string* error) {
  Impl& d = *impl_;
  // `started` is never cleared, so neither a stopped server nor one whose Start failed to bind can
  // be started again.
  if (d.started) {
    if (error) *error = "a server starts once";
    return false;
  }
  d.started = true;
  d.http.set_keep_alive_timeout(1);
  // Answer at once on kept connections (no delayed-ACK wait for the body)
  // and keep them for many requests, as a production server would.
  d.http.set_tcp_nodelay(true);
  d.http.set_keep_alive_max_count(1000);
  d.http.set_payload_max_length(kMaxBody);
  d.http.Get(".*", [&d](const httplib::Request& req, httplib::Response& res) {
    // The query is cut from the raw target so that GET hands Serve the same undecoded text as a
    // POST body: "/a?x=1&y=2" gives "x=1&y=2", and a target without '?' gives an empty text.
    const std::size_t q = req.target.find('?');
    d.Serve(req, res, q == std::string::npos ? std::string() : req.target.substr(q + 1));
  });
  d.http.Post(".*", [&d](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
    std::string body;
    bool tooLong = false;
    auto collect = [&](const char* data, std::size_t n) {
      // Tested before appending, so `body` never outgrows kMaxBody; exactly 16 MiB still fits.
      // Returning false ends the reading.
      if (body.size() + n > kMaxBody) {
        tooLong = true;
        return false;
      }
      body.append(data, n);
      return true;
    };
    if (req.is_multipart_form_data()) {
      // Not a form this server takes: read it away and refuse it.
      reader([](const httplib::MultipartFormData&) { return true; }, [](const char*, std::size_t) { return true; });
      // Serve is bypassed here, so the request is logged by hand and uses up no fault.
      d.log.Add(req.method, req.path, "(multipart body)");
      res.set_content(WriteJson(FailAnswer("请求参数格式错误 (malformed request): multipart body")), kJsonType);
      return;
    }
    if (!reader(collect)) {
      d.log.Add(req.method, req.path, tooLong ? "(body too long)" : "(body unreadable)");
      res.status = 413;
      res.set_content(WriteJson(FailAnswer("请求过长 (request too long)")), kJsonType);
      return;
    }
    d.Serve(req, res, body);
  });
  d.http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // Runs for error statuses, including the 404 and 500 that Serve sets with a body of their own,
    // which must stay. Only an answer left empty, as for a method without a handler, is filled in.
    if (res.body.empty()) res.set_content(WriteJson(FailAnswer("接口不存在 (unknown endpoint)")), kJsonType);
  });

  // Port 0 takes whichever port is free. A port out of range or already taken leaves `bound` at -1
  // and ends in the error below.
  int bound = -1;
  if (port == 0)
    bound = d.http.bind_to_any_port("127.0.0.1");
  else if (port > 0 && port < 65536 && d.http.bind_to_port("127.0.0.1", port))
    bound = port;
  if (bound <= 0) {
    if (error) *error = "cannot listen on 127.0.0.1:" + std::to_string(port);
    return false;
  }
  d.port = bound;
  {
    std::lock_guard lock(d.stopMutex);
    d.stopping = false;
  }
  // The call blocks for as long as the server listens, hence its own thread; Stop ends it through
  // http.stop() and joins.
  d.thread = std::thread([&d] { d.http.listen_after_bind(); });
  // Stop() must not run before the loop is up, or it would miss it.
  for (int i = 0; i < 5000 && !d.http.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

// Needs the port's row in the store and a model read from its name and type. The drive comes from
// the relay instead of being made here. On failure nothing is added to `serial`. It does not
// depend on Start.
std::optional<std::string> CloudServer::ServeSerial(const std::string& dtuId, int port,
                                                    const drivesim::LineSettings& line, std::string* error) {
  Impl& d = *impl_;
  auto fail = [&](const std::string& why) -> std::optional<std::string> {
    if (error) *error = why;
    return std::nullopt;
  };
  const auto row = d.store.FindPort(dtuId, port);
  if (!row) return fail("no port " + std::to_string(port) + " on DTU " + dtuId);
  const auto model = ModelCodeOfPort(row->name, row->type);
  if (!model) return fail("port " + std::to_string(port) + " names no simulated drive");
  auto drive = d.relay.DriveOf(DriveSlot{dtuId, port, *model});
  if (!drive) return fail("port " + std::to_string(port) + " has no simulated drive");
  auto server = std::make_unique<drivesim::PtyServer>(*drive, line);
  std::string why;
  if (!server->Open(&why)) return fail(why);
  server->Start();
  // Read before the server is moved into the list.
  std::string path = server->slavePath();
  std::lock_guard lock(d.serialMutex);
  d.serial.push_back({std::move(drive), std::move(server)});
  return path;
}

// Serial lines are closed even when HTTP was never started. A second call finds no lines and no
// joinable thread, and returns.
void CloudServer::Stop() {
  Impl& d = *impl_;
  {
    std::vector<Impl::SerialLine> lines;
    {
      std::lock_guard lock(d.serialMutex);
      // Taken out under the lock but ended outside it, so joining a line's thread does not block
      // ServeSerial.
      lines.swap(d.serial);
    }
    for (auto& l : lines) l.server.reset();  // stops and joins the line's thread
  }
  if (!d.thread.joinable()) return;
  {
    std::lock_guard lock(d.stopMutex);
    // Set under the mutex so that a request between testing the condition and going to sleep
    // cannot miss the wake-up.
    d.stopping = true;
  }
  d.stopCv.notify_all();
  d.http.stop();
  // The listening thread ends only after the requests in progress, so the held ones had to be
  // woken above; otherwise the join would last as long as their waits.
  d.thread.join();
}

int CloudServer::port() const { return impl_->port; }
std::string CloudServer::url() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

void CloudServer::AddFault(const Fault& fault) {
  std::lock_guard lock(impl_->faultMutex);
  // Appended last: a fault added earlier that fits the same request is taken first.
  impl_->faults.push_back(fault);
}

// A request already held keeps its own copy of the fault and waits on; ReleaseHeld lets it go.
void CloudServer::ClearFaults() {
  std::lock_guard lock(impl_->faultMutex);
  impl_->faults.clear();
}

// A count, not a flag, so that only requests already arrived are let go: one that arrived at count
// 3 leaves its wait when this makes it 4, while one arriving afterwards reads 4 and waits for the
// next call.
void CloudServer::ReleaseHeld() {
  {
    std::lock_guard lock(impl_->stopMutex);
    ++impl_->releases;
  }
  impl_->stopCv.notify_all();
}

std::vector<std::string> CloudServer::RequestLines() const { return impl_->log.Lines(); }
void CloudServer::ClearRequestLines() { impl_->log.Clear(); }

Store& CloudServer::store() { return impl_->store; }
DriveRelay& CloudServer::relay() { return impl_->relay; }
Service& CloudServer::service() { return impl_->service; }

}  // namespace cloudsim
