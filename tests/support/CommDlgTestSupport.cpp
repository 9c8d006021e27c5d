/*
 * Builds the test environment in layers: project values and a message recorder, then an in-process
 * cloud server with a tunnel to its URL, then that tunnel as the register link. Each cloud fixture
 * runs its base's SetUp first and releases its own objects before its base's TearDown, so nothing
 * outlives what it refers to. RecordingView stands apart and collects a transfer's calls under a
 * mutex.
 */
#include "support/CommDlgTestSupport.h"

#include "core/RuntimeFlags.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace commdlgtest {

void UseProject(uint16_t model, int port) {
  ResetCommSettings();
  g_LanguageType = 0;
  g_DeviceModelCode = model;
  g_ConnectedModelCode = model;
  // The model number picks the line: 0 to 99 give 0, 100 to 299 give 1, and 300 upwards give 2, so
  // the demo models 0, 100 and 301 cover all three.
  g_ProductLine = model < 100 ? 0 : model < 300 ? 1 : 2;
  g_DtuId.set(kDtu);
  g_DtuPortId.set(QString::number(port));
  g_ProtocolMode = 1;
}

void CommDlgTest::SetUp() {
  UseProject(100);
  recorder_ = std::make_unique<msg::MessageRecorder>();
}

void CommDlgTest::TearDown() {
  recorder_.reset();
  ResetCommSettings();
}

void CloudDlgTest::SetUp() {
  CommDlgTest::SetUp();
  cloudsim::ServerOptions o;
  o.demo = true;
  o.hangBoundMs = 3000;
  server_ = std::make_unique<cloudsim::CloudServer>(o);
  std::string error;
  // Start must succeed before url() is used for the tunnel. On failure the assertion leaves this
  // function with tunnel_ still null.
  ASSERT_TRUE(server_->Start(0, &error)) << error;
  tunnel_ = std::make_unique<comm::CloudTunnel>(QString::fromStdString(server_->url()));
  tunnel_->SetTimeouts(30000, 60000);  // generous: a busy machine cannot make a request fail
}

void CloudDlgTest::TearDown() {
  tunnel_.reset();
  // TearDown also runs after a failed SetUp, hence the check. The tunnel goes first because it
  // talks to this server.
  if (server_) server_->Stop();
  server_.reset();
  held_.clear();
  CommDlgTest::TearDown();
}

void CloudRegisterTest::SetUp() {
  CloudDlgTest::SetUp();
  // A fatal assertion in the base SetUp returns only from that function, so the failure has to be
  // checked for here.
  if (HasFatalFailure()) return;
  runtime::ResetRuntimeState();
  comm::SetPauseFunction([](int) {});
}

void CloudRegisterTest::TearDown() {
  // The scoped link refers to *tunnel_, so it must end before the base TearDown destroys the
  // tunnel.
  use_.reset();
  comm::SetPauseFunction(nullptr);
  runtime::ResetRuntimeState();
  g_ProjectModified = 0;
  CloudDlgTest::TearDown();
}

void CloudRegisterTest::UseTunnelAsLink() { use_ = std::make_unique<comm::ScopedRegisterLink>(*tunnel_); }

drivesim::Drive& CloudDlgTest::DriveAt(int port, int model) {
  auto d = server_->relay().DriveOf({cloudsim::kDemoDtu, port, model});
  // The kept shared pointer makes the returned reference valid until TearDown clears held_,
  // whatever the relay does with its own.
  held_.push_back(d);
  return *d;
}

void CloudDlgTest::AddPort(int number, const char* modelName) {
  cloudsim::PortRow p;
  p.number = number;
  p.name = modelName;
  p.type = modelName;
  p.protocol = "true";
  server_->store().PutPort(cloudsim::kDemoDtu, p);
}

std::string CloudDlgTest::LastLine() const {
  const auto l = Lines();
  return l.empty() ? std::string() : l.back();
}

// Binds to port 0 so that the system picks a free port, reads the number back and closes the
// socket without ever listening on it. Falls back to port 1 if a socket call fails.
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    if (fd >= 0) close(fd);
    return 1;
  }
  const int port = ntohs(a.sin_port);
  close(fd);
  return port;
}

void RecordingView::SetProgress(int percent) {
  std::lock_guard<std::mutex> lock(mutex_);
  progress_.push_back(percent);
}
void RecordingView::SetPaused() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++paused_;
}
void RecordingView::SetAnimationTexts(const QString& t1, const QString& t2, const QString& t3) {
  std::lock_guard<std::mutex> lock(mutex_);
  texts_ = {t1, t2, t3};
}
void RecordingView::SetAnimationRunning(bool running) {
  std::lock_guard<std::mutex> lock(mutex_);
  animation_.push_back(running);
}
// The getters return copies made under the lock, so a test can look at them while a transfer is
// still adding entries.
std::vector<int> RecordingView::progress() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return progress_;
}
int RecordingView::paused() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return paused_;
}
QStringList RecordingView::animationTexts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return texts_;
}
std::vector<bool> RecordingView::animation() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return animation_;
}

}  // namespace commdlgtest
