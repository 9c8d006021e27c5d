// Fault modes, bad input and the request log.

#include "CloudSimFixture.h"

#include "support/TempDir.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

using namespace cloudsimtest;
using cloudsim::Fault;
using cloudsim::FaultKind;
using cloudsim::kDemoPassword;
using cloudsim::kDemoUser;

namespace {

// Written without the leading slash, as Get takes it; the raw requests and the httplib clients
// below put the slash in front themselves.
const std::string kLogin = "users/login?name=" + std::string(kDemoUser) + "&passwd=" + kDemoPassword;

// Sends raw bytes to the server and reads until it closes (or `timeoutMs`).
std::string RawExchange(int port, const std::string& request, int timeoutMs = 60000) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // No socket, no connection and no answer all give an empty text, so a caller that needs an
  // answer has to check for its content.
  if (fd < 0) return {};
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string got;
  // A request that goes out only in part counts as not sent, and nothing is read then.
  // MSG_NOSIGNAL keeps a connection closed by the server from ending the test process with
  // SIGPIPE.
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    // One deadline holds for the whole exchange, so a server that sends a few bytes at a time
    // cannot stretch it. With 300 ms allowed and 120 gone, the next poll waits 180 at most.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[4096];
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      // This must come before poll, which takes a negative timeout as waiting without end.
      if (left <= 0) break;
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
      const ssize_t n = recv(fd, buf, sizeof buf, 0);
      // 0 means that the server closed the connection and a negative value is an error; either way
      // the bytes received so far are returned.
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  return got;
}

// Skips the 16 characters of the header name with its colon and space; stoul then stops at the
// line end. Without the header the result is 0, which the caller has to rule out before comparing
// sizes.
std::size_t ContentLength(const std::string& response) {
  const std::size_t p = response.find("Content-Length: ");
  return p == std::string::npos ? 0 : std::stoul(response.substr(p + 16));
}

// The body starts behind the first empty line. An answer that breaks off before it has an empty
// body, just like no answer at all.
std::string BodyOf(const std::string& response) {
  const std::size_t p = response.find("\r\n\r\n");
  return p == std::string::npos ? std::string() : response.substr(p + 4);
}

// With the defaults a fault applies to any path and stays until it is cleared; a positive count is
// used up one request at a time.
Fault MakeFault(FaultKind kind, int ms = 0, const std::string& path = "", int count = -1, const std::string& message = "") {
  Fault f;
  f.kind = kind;
  f.ms = ms;
  f.path = path;
  f.count = count;
  f.message = message;
  return f;
}

}  // namespace

TEST_F(CloudSimTest, SlowAnswerArrivesLateButWhole) {
  server_->AddFault(MakeFault(FaultKind::Slow, 400, "", 1));
  const auto start = std::chrono::steady_clock::now();
  const JsonAnswer a = Get(kLogin);
  const auto waited = std::chrono::steady_clock::now() - start;
  // Leaves 10 ms of slack below the 400 ms of the fault, so that small timing differences do not
  // fail the test.
  EXPECT_GE(waited, std::chrono::milliseconds(390));
  ASSERT_TRUE(a.parsed) << a.body;
  EXPECT_TRUE(a.json["result"].asBool());
  // A client that waits less gets nothing.
  server_->AddFault(MakeFault(FaultKind::Slow, 2000, "", 1));
  httplib::Client cli("127.0.0.1", server_->port());
  // The arguments are seconds and microseconds: 200 ms, a tenth of the time the server holds the
  // answer back.
  cli.set_read_timeout(0, 200000);
  const auto r = cli.Get(("/" + kLogin).c_str());
  EXPECT_FALSE(r);
  EXPECT_TRUE(Get(kLogin).json["result"].asBool()) << "the fault hit one request only";
}

TEST_F(CloudSimTest, HangHoldsTheRequestUntilItsBoundOrTheStop) {
  server_->AddFault(MakeFault(FaultKind::Hang, 300, "/users/login", 1));
  const auto start = std::chrono::steady_clock::now();
  // The 60 seconds RawExchange allows are far more than the 300 ms bound, so it is normally the
  // server that ends the exchange.
  const std::string raw = RawExchange(server_->port(), "GET /" + kLogin + " HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(290));
  EXPECT_EQ(BodyOf(raw), "") << "no answer body at all";
  EXPECT_EQ(raw.find("\"result\""), std::string::npos);

  // Without a bound of its own the hang lasts until the server stops; the
  // stop releases it and the client sees no answer.
  server_->AddFault(MakeFault(FaultKind::Hang));
  // The client thread writes this text, so it may be read only after the join.
  std::string held;
  // The client waits up to 120 seconds, twice the limit checked below, so its own timeout cannot
  // pass for a release by the stop.
  std::thread client([&] { held = RawExchange(server_->port(), "GET /" + kLogin + " HTTP/1.1\r\nHost: x\r\n\r\n", 120000); });
  // Wait until the request is in (it is logged before the fault holds it).
  const auto inBy = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Two lines are awaited because the bounded hang above logged the first. The loop gives up after
  // 60 seconds and leaves it to the next check to report that.
  while (server_->RequestLines().size() < 2 && std::chrono::steady_clock::now() < inBy)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(server_->RequestLines().size(), 2u);
  const auto stopAt = std::chrono::steady_clock::now();
  // The stop has to come before the join, as the held request would otherwise keep the thread
  // waiting until its own timeout.
  server_->Stop();
  client.join();
  EXPECT_LT(std::chrono::steady_clock::now() - stopAt, std::chrono::seconds(60));
  EXPECT_EQ(held.find("\"result\""), std::string::npos);
}

TEST_F(CloudSimTest, ErrorPagesAndRefusals) {
  server_->AddFault(MakeFault(FaultKind::Http500, 0, "", 1));
  JsonAnswer a = Get(kLogin);
  EXPECT_EQ(a.status, 500);
  EXPECT_FALSE(a.parsed);

  // Here the status is a normal 200, so a client can notice the fault only by failing to parse the
  // body.
  server_->AddFault(MakeFault(FaultKind::NonJson, 0, "", 1));
  a = Get(kLogin);
  EXPECT_EQ(a.status, 200);
  EXPECT_FALSE(a.body.empty());
  EXPECT_FALSE(a.parsed) << a.body;

  server_->AddFault(MakeFault(FaultKind::Refuse, 0, "users/login", 2, "维护中 (maintenance)"));
  // Both counted refusals are used up here, each carrying the message given to the fault.
  for (int i = 0; i < 2; ++i) {
    a = Get(kLogin);
    ASSERT_TRUE(a.parsed);
    EXPECT_FALSE(a.json["result"].asBool());
    EXPECT_EQ(a.json["msg"].asString(), "维护中 (maintenance)");
  }
  EXPECT_TRUE(Get("users/readDTU?name=" + std::string(kDemoUser)).json["result"].asBool()) << "other paths unaffected";
  EXPECT_TRUE(Get(kLogin).json["result"].asBool()) << "count used up";

  // A refusal does not carry the request out.
  server_->AddFault(MakeFault(FaultKind::Refuse));
  Post("users/SetConfigInfo", "UserName=" + std::string(kDemoUser) + "&ConfigName=x.csv&ConfigInfo=0%2C");
  // The refusal was added without a count and has to be removed by hand. The store is then asked
  // directly, because the refused answer cannot show whether the file was written.
  server_->ClearFaults();
  EXPECT_FALSE(server_->store().Config(kDemoUser, "x.csv"));
}

TEST_F(CloudSimTest, TruncatedAnswerAnnouncesMoreThanItSends) {
  // No count is given, so the fault also hits the second upload at the end of the test.
  server_->AddFault(MakeFault(FaultKind::Truncate, 0, "users/SetConfigInfo"));
  const std::string body = "UserName=" + std::string(kDemoUser) + "&ConfigName=cut.csv&ConfigInfo=1%2C0%2Cx%0A";
  // Sent raw because an ordinary client reports a short body as a failure and hides the header and
  // the bytes that did arrive.
  const std::string raw =
      RawExchange(server_->port(), "POST /users/SetConfigInfo HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                   "application/x-www-form-urlencoded\r\nContent-Length: " +
                                       std::to_string(body.size()) + "\r\n\r\n" + body);
  const std::string got = BodyOf(raw);
  // Rules out the 0 that stands for a missing header, with which the comparison below would say
  // nothing.
  ASSERT_GT(ContentLength(raw), 0u) << raw;
  EXPECT_LT(got.size(), ContentLength(raw));
  // rfind with position 0 looks at the very beginning only, so this asks whether the body starts
  // with a brace.
  EXPECT_EQ(got.rfind("{", 0), 0u) << "the start of the real answer";
  // The request itself was carried out.
  EXPECT_EQ(server_->store().Config(kDemoUser, "cut.csv"), "1,0,x\n");
  // An ordinary client sees a failure.
  EXPECT_FALSE(Post("users/SetConfigInfo", "UserName=" + std::string(kDemoUser) + "&ConfigName=b.csv&ConfigInfo=0").parsed);
}

TEST_F(CloudSimTest, BadInputIsAnsweredAndNeverStopsTheServer) {
  struct Case {
    const char* method;
    std::string target;
    std::string body;
    int status;
  };
  // Bad escapes, bytes that are not UTF-8 and missing values reach an endpoint and are refused
  // with status 200. An unknown path, a path in the wrong case or the wrong method gives 404.
  const Case cases[] = {
      {"GET", "/users/login?name=%zz&passwd=x", "", 200},
      {"GET", "/users/login?name=%FF&passwd=x", "", 200},
      {"GET", "/users/login?name=a%", "", 200},
      {"GET", "/users/login", "", 200},
      {"GET", "/users/Login?name=a&passwd=b", "", 404},
      {"GET", "/orvan/nothing", "", 404},
      {"POST", "/users/login", "name=a&passwd=b", 404},
      {"GET", "/users/SetConfigInfo?UserName=a", "", 404},
      {"POST", "/users/SetConfigInfo", "%%%", 200},
      {"POST", "/users/GetConfigInfo", "UserName=" + std::string(kDemoUser) + "&ConfigName=%C3%28", 200},
      {"POST", "/orvan/restore1", "name=&dtuId=20240001&portId=1&csv=garbage", 200},
      {"GET", "/orvan/writeCodes?dtu=20240001&port=1&address=0001&value=" + std::string(1000, ','), "", 200},
  };
  for (const Case& c : cases) {
    // A new client for each case, so a connection upset by one input cannot affect the next.
    httplib::Client cli("127.0.0.1", server_->port());
    const auto r = std::string(c.method) == "GET" ? cli.Get(c.target.c_str())
                                                 : cli.Post(c.target.c_str(), c.body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(r) << c.target;
    EXPECT_EQ(r->status, c.status) << c.target;
    Json::Value v;
    std::istringstream in(r->body);
    // The 404 answers are held to the same form as the others: JSON with a false "result" and a
    // text in "msg".
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &v, nullptr)) << c.target << " -> " << r->body;
    EXPECT_FALSE(v["result"].asBool()) << c.target;
    EXPECT_FALSE(v["msg"].asString().empty()) << c.target;
  }
  // A multipart body, raw garbage and an over-long request line.
  httplib::Client cli("127.0.0.1", server_->port());
  httplib::MultipartFormDataItems items = {{"name", "x", "", ""}};
  const auto multipart = cli.Post("/users/listConfigFile", items);
  ASSERT_TRUE(multipart);
  EXPECT_NE(multipart->body.find("\"result\":false"), std::string::npos);
  // The length is given because the text begins with a zero byte, where a C string would end; the
  // 15 bytes include the closing zero of the literal.
  RawExchange(server_->port(), std::string("\x00\x01\x02garbage\r\n\r\n", 15), 2000);
  RawExchange(server_->port(), "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 2000);
  // Announces 100 bytes but sends 5, then leaves after 300 ms at the latest. The answers to these
  // three raw requests are not looked at; what counts is that the login below still works.
  RawExchange(server_->port(), "POST /users/SetConfigInfo HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nshort", 300);

  EXPECT_TRUE(Get(kLogin).json["result"].asBool());
}

TEST_F(CloudSimTest, RequestLogHasOneLinePerRequest) {
  testsupport::TempDir dir;
  cloudsim::ServerOptions options;
  options.demo = true;
  options.smsCode = "1234";
  options.logPath = dir.file("requests.log");
  StartServer(options);
  Get(kLogin);
  // The body holds a real line feed and a CR LF. The log must write them as \n and \r\n in visible
  // characters, or this one request would take up several lines.
  Post("users/SetConfigInfo", "UserName=" + std::string(kDemoUser) + "&ConfigName=a.csv&ConfigInfo=1,0,x\n2,y\r\n");
  Get("orvan/nothing?x=1");
  const std::vector<std::string> lines = server_->RequestLines();
  // A line is the method, the path and then the query or the body, parted by spaces. The question
  // mark is dropped, and the request for an unknown path is logged too.
  const std::vector<std::string> expected = {
      "GET /" + kLogin.substr(0, kLogin.find('?')) + " " + kLogin.substr(kLogin.find('?') + 1),
      "POST /users/SetConfigInfo UserName=" + std::string(kDemoUser) + "&ConfigName=a.csv&ConfigInfo=1,0,x\\n2,y\\r\\n",
      "GET /orvan/nothing x=1",
  };
  EXPECT_EQ(lines, expected);
  std::istringstream file(testsupport::ReadFileBytes(dir.file("requests.log")));
  std::vector<std::string> fileLines;
  // Lines starting with "# " are left out, as the list kept in memory has no counterpart for them;
  // all the others must match it in order.
  for (std::string l; std::getline(file, l);)
    if (l.rfind("# ", 0) != 0) fileLines.push_back(l);
  EXPECT_EQ(fileLines, expected);
  server_->ClearRequestLines();
  EXPECT_TRUE(server_->RequestLines().empty());
}
