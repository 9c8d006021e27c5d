// The register operations through the cloud tunnel against the cloud
// stand-in (in-process, on a loopback port chosen at run time) with its
// simulated drives: the exact requests, end-to-end values, every fault the
// server and the drive can show, Device Connect for every model, and two
// threads sharing one tunnel.
#include "CommTestSupport.h"

#include "cloudsim/CloudServer.h"
#include "cloudsim/LatencyProxy.h"
#include "cloudsim/Service.h"
#include "cloudsim/Store.h"
#include "comm/CloudBackup.h"
#include "comm/CloudTunnel.h"
#include "comm/DeviceCommands.h"
#include "comm/LegacyBuffers.h"
#include "comm/RegisterOps.h"
#include "comm/core/ModbusFrame.h"
#include "core/DriveSequence.h"
#include "drivesim/Drive.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using comm::CloudTunnel;
using comm::OpResult;
using comm::RegisterOps;

// A loopback port nobody listens on.
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The port field stays 0 from the value-initialisation, so bind lets the kernel pick a free port
  // and getsockname reads back which one it was.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // The chain stops at its first failure, so bind never sees a descriptor of -1 and getsockname
  // never asks about an unbound socket.
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    if (fd >= 0) close(fd);
    // The caller gets a port number even when no socket could be had, so a failure here is not
    // reported as such.
    return 1;
  }
  const int port = ntohs(a.sin_port);
  close(fd);  // bound, never listened: connections are refused
  return port;
}

// One cloud server, one tunnel to it and one set of register operations over that tunnel, all
// rebuilt for each test. Drive state and recorded request lines therefore start fresh, while the
// g_ globals the tests set lie outside this object.
class CloudLinkTest : public commtest::CommTest {
 protected:
  // A failed ASSERT in StartServer returns from that helper alone and leaves tunnel_ and ops_
  // null. As it happens during SetUp, gtest skips the test body, so tests may use both pointers
  // unchecked.
  void SetUp() override {
    CommTest::SetUp();
    StartServer();
  }
  // The client goes before the server it talks to. Stop has to bear a second call, because
  // UnreachableServer has already stopped the server when this runs.
  void TearDown() override {
    tunnel_.reset();
    if (server_) server_->Stop();
    server_.reset();
    CommTest::TearDown();
  }
  void StartServer() {
    cloudsim::ServerOptions o;
    o.demo = true;
    o.hangBoundMs = 3000;
    server_ = std::make_unique<cloudsim::CloudServer>(o);
    std::string error;
    // The url is read after Start, since with port 0 the real port is not known before.
    ASSERT_TRUE(server_->Start(0, &error)) << error;
    tunnel_ = std::make_unique<CloudTunnel>(QString::fromStdString(server_->url()));
    UseGenerousTimeouts();
    // Built on the current tunnel, so code that replaces tunnel_ has to rebuild ops_ as well.
    ops_ = std::make_unique<RegisterOps>(*tunnel_);
  }
  // Requests that must succeed get time-outs a busy machine cannot reach.
  void UseGenerousTimeouts() { tunnel_->SetTimeouts(30000, 60000); }
  // Gives direct access to the simulated drive behind a port of the demo DTU, bypassing the
  // tunnel, to check or change registers and to plant faults. The model is part of the key, so it
  // must match what the port carries. The shared pointer is kept in held_, which keeps the
  // returned reference valid for the whole test.
  drivesim::Drive& DriveAt(int port, int model) {
    auto d = server_->relay().DriveOf({cloudsim::kDemoDtu, port, model});
    held_.push_back(d);
    return *d;
  }
  std::vector<std::string> Lines() const { return server_->RequestLines(); }
  std::string LastLine() const {
    const auto l = Lines();
    // With no request recorded the result is empty, so a comparison fails cleanly where back() on
    // an empty vector would be undefined.
    return l.empty() ? std::string() : l.back();
  }
  // The type string also serves as the name. The row's protocol is "true" whatever the type; the
  // connect test varies the protocol through g_DtuPortProtocolText instead.
  void AddPort(int number, const char* type) {
    cloudsim::PortRow p;
    p.number = number;
    p.name = type;
    p.type = type;
    p.protocol = "true";
    server_->store().PutPort(cloudsim::kDemoDtu, p);
  }

  std::unique_ptr<cloudsim::CloudServer> server_;
  std::unique_ptr<CloudTunnel> tunnel_;
  std::unique_ptr<RegisterOps> ops_;
  std::vector<std::shared_ptr<drivesim::Drive>> held_;
};

// Ends in an ampersand so that the remaining parameters can follow directly. It fixes port 1;
// expected lines for another port are written out in full.
const std::string kScan = "GET /orvan/scanPort dtuId=20240001&portId=1&";

// Addresses travel as hex without leading zeros: bytes 0x01 and 0x05 give 105, 0x00 and 0x0D give
// D. In a read, length is a decimal register count (16 stays 16). In a write, the same parameter
// carries the value in hex: 0x01 and 0x2C give 12C, and a forced 255 gives FF.
TEST_F(CloudLinkTest, EachOperationsRequestText) {
  struct C {
    std::function<void(RegisterOps&)> op;
    std::string line;
  } cases[] = {
      {[](RegisterOps& o) { o.ReadRegisters(0x01, 0x05, 3); }, kScan + "isRead=true&dataType=10&isRtu=true&address=105&length=3"},
      {[](RegisterOps& o) { o.ReadRegistersPlain(0x00, 0x64, 1); }, kScan + "isRead=true&dataType=10&isRtu=true&address=64&length=1"},
      {[](RegisterOps& o) { o.ReadLowRegister(0x0D); }, kScan + "isRead=true&dataType=10&isRtu=true&address=D&length=1"},
      {[](RegisterOps& o) { o.ReadDriveRatingRegisters(); }, kScan + "isRead=true&dataType=10&isRtu=true&address=103&length=3"},
      {[](RegisterOps& o) { o.ReadRegistersQuiet(0x10, 0x05, 16); }, kScan + "isRead=true&dataType=10&isRtu=true&address=1005&length=16"},
      {[](RegisterOps& o) { o.ReadRegisterQuiet(0x01, 0x05); }, kScan + "isRead=true&dataType=10&isRtu=true&address=105&length=1"},
      {[](RegisterOps& o) { o.ReadRegisterNoTypeCheck(0x02, 0x01); }, kScan + "isRead=true&dataType=10&isRtu=true&address=201&length=1"},
      {[](RegisterOps& o) { o.WriteRegister(0x20, 0x00, 0x00, 0x01); }, kScan + "isRead=false&dataType=16&isRtu=true&address=2000&length=1"},
      {[](RegisterOps& o) { o.WriteRegisterQuiet(0x01, 0x05, 0x00, 0x0A); }, kScan + "isRead=false&dataType=16&isRtu=true&address=105&length=A"},
      {[](RegisterOps& o) { o.WriteServoRegister(0x27, 0x79, 0x10, 0x00); }, kScan + "isRead=false&dataType=16&isRtu=true&address=2779&length=1000"},
      {[](RegisterOps& o) { o.WriteServoRegisterQuiet(0x00, 0x0A, 0xFF, 0xFF); }, kScan + "isRead=false&dataType=16&isRtu=true&address=A&length=FFFF"},
      {[](RegisterOps& o) { o.WriteServoOnCommand(); }, kScan + "isRead=false&dataType=16&isRtu=true&address=63&length=9"},
      {[](RegisterOps& o) { o.WriteServoOffCommand(); }, kScan + "isRead=false&dataType=16&isRtu=true&address=63&length=2"},
      {[](RegisterOps& o) { o.WriteMotionRegister(0x27, 0x7A, 0x01, 0x2C); }, kScan + "isRead=false&dataType=16&isRtu=true&address=277A&length=12C"},
      {[](RegisterOps& o) { o.WriteIoForceRegister(255); }, kScan + "isRead=false&dataType=16&isRtu=true&address=2778&length=FF"},
      {[](RegisterOps& o) { o.ReadIdRegister0296(); }, kScan + "isRead=true&dataType=10&isRtu=true&address=296&length=1"},
      {[](RegisterOps& o) { o.ReadIdRegister0627(); }, kScan + "isRead=true&dataType=10&isRtu=true&address=627&length=1"},
      {[](RegisterOps& o) { o.ReadIdRegister0627Mapped(); }, kScan + "isRead=true&dataType=10&isRtu=true&address=627&length=1"},
      {[](RegisterOps& o) { o.SendManualReadFrame(0, 1, 0, 1, 1); }, kScan + "isRead=true&dataType=10&isRtu=true&address=1&length=1"},
      {[](RegisterOps& o) { o.SendManualReadFrame(0, 1, 0, 16, 2); }, "GET /orvan/scanPort dtuId=20240001&portId=2&isRead=true&dataType=10&isRtu=true&address=1&length=16"},
      {[](RegisterOps& o) { o.SendManualWriteFrame(0x20, 0, 0, 255, 1); }, kScan + "isRead=false&dataType=16&isRtu=true&address=2000&length=FF"},
      {[](RegisterOps& o) {
         // The block write uses another path and another format: address and values are padded to
         // four hex digits, so 0x0001 goes out as 0001 and not as 1.
         const uint8_t b[] = {0x00, 0x01};
         o.WriteRegisterBlock(b, 0x04AF, 9);
       },
       "GET /orvan/writeCodes dtu=20240001&port=1&address=04AF&value=0001"},
      {[](RegisterOps& o) {
         // Six bytes make three registers, high byte first and joined by commas: 0x01 0x00 becomes
         // 0100, 0x00 0x05 becomes 0005.
         const uint8_t b[] = {0x01, 0x00, 0x00, 0x05, 0x00, 0x01};
         o.WriteRegisterBlock(b, 0x03F7, 10);
       },
       "GET /orvan/writeCodes dtu=20240001&port=1&address=03F7&value=0100,0005,0001"},
      {[](RegisterOps& o) {
         // Three bytes hold one whole register; the odd 0x56 is left out of the request.
         const uint8_t b[] = {0x12, 0x34, 0x56};
         o.WriteRegisterBlock(b, 0x000A, 10);
       },
       "GET /orvan/writeCodes dtu=20240001&port=1&address=000A&value=1234"},
      {[](RegisterOps& o) {
         // A single byte makes no register at all, yet the request still goes out, with an empty
         // value.
         const uint8_t b[] = {0x12};
         o.WriteRegisterBlock(b, 0x000A, 9);
       },
       "GET /orvan/writeCodes dtu=20240001&port=1&address=000A&value="},
  };
  for (const auto& c : cases) {
    // Cleared before the call so that comparing the whole list proves the operation sent exactly
    // one request, not merely that the right one was among them.
    server_->ClearRequestLines();
    c.op(*ops_);
    EXPECT_EQ(Lines(), std::vector<std::string>{c.line});
  }
  // The protocol picks isRtu; the DTU and port travel as they are, encoded.
  g_ProtocolMode = 0;
  ops_->ReadRegisters(0x06, 0x27, 1);
  EXPECT_EQ(LastLine(), kScan + "isRead=true&dataType=10&isRtu=false&address=627&length=1");
  g_ProtocolMode = 2;
  ops_->ReadRegisters(0x06, 0x27, 1);
  EXPECT_EQ(LastLine(), kScan + "isRead=true&dataType=10&isRtu=tcp&address=627&length=1");
  // A mode outside 0 to 2 is sent like mode 1, as isRtu=true.
  g_ProtocolMode = 7;
  ops_->ReadRegisters(0x06, 0x27, 1);
  EXPECT_EQ(LastLine(), kScan + "isRead=true&dataType=10&isRtu=true&address=627&length=1");
  // An unescaped ampersand or equals sign would split the id into further parameters. The space
  // must become %20, and the Chinese character its three UTF-8 bytes.
  g_DtuId.set(QStringLiteral("DTU 1&x=中"));
  g_DtuPortId.set(QStringLiteral("3"));
  ops_->ReadRegisters(0x06, 0x27, 1);
  EXPECT_EQ(LastLine(),
            "GET /orvan/scanPort dtuId=DTU%201%26x%3D%E4%B8%AD&portId=3&isRead=true&dataType=10&isRtu=true&address=627&length=1");
}

TEST_F(CloudLinkTest, ValuesEndToEndInEveryProtocol) {
  for (uint8_t protocol : {0, 1, 2}) {
    SCOPED_TRACE(int(protocol));
    g_ProtocolMode = protocol;
    const OpResult id = ops_->ReadRegisters(0x06, 0x27, 1);
    ASSERT_EQ(id.code, 0);
    EXPECT_EQ(id.Value(0), 2500);
    // The receive buffer has the same layout in all three protocols: unit 1, function 3, byte
    // count 2, then 0x09 0xC4, which is 2500. Mode 2 thus stores no TCP header in front.
    EXPECT_EQ(comm::RxBufferSnapshot(protocol, 5), std::vector<uint8_t>({1, 3, 2, 0x09, 0xC4}));
    const OpResult rating = ops_->ReadDriveRatingRegisters();
    ASSERT_EQ(rating.code, 0);
    EXPECT_EQ(rating.Value(0), 150);
    EXPECT_EQ(rating.Value(1), 10);
    // The value differs per pass (3000, 3001, 3002), so one left in the drive by the pass before
    // cannot satisfy the checks. For 3000, which is 0x0BB8, the write gets 0x0B and 0xB8.
    const uint16_t target = static_cast<uint16_t>(3000 + protocol);
    EXPECT_EQ(ops_->WriteRegister(0x01, 0x0D, target >> 8, target & 0xFF).code, 0);
    // Looks into the drive first, so a write and a read that were wrong in the same way could not
    // hide each other.
    EXPECT_EQ(DriveAt(1, 100).Register(0x010D), target);
    EXPECT_EQ(ops_->ReadRegisters(0x01, 0x0D, 1).Value(0), target);
  }
  // Two registers, 0x0FA0 = 4000 and 0x1388 = 5000, which must land at 0x010C and the address
  // after it.
  const uint8_t block[] = {0x0F, 0xA0, 0x13, 0x88};
  EXPECT_EQ(ops_->WriteRegisterBlock(block, 0x010C, 10), 0);
  EXPECT_EQ(DriveAt(1, 100).Register(0x010C), 4000);
  EXPECT_EQ(DriveAt(1, 100).Register(0x010D), 5000);
  EXPECT_EQ(Shown(), 0u) << Texts().join(u'|').toStdString();
}

TEST_F(CloudLinkTest, UnreachableServer) {
  // A separate tunnel, so the fixture's own stays usable for the second half of the test.
  CloudTunnel closed(QStringLiteral("http://127.0.0.1:%1").arg(ClosedPort()));
  RegisterOps ops(closed);
  EXPECT_EQ(ops.ReadRegisters(0x06, 0x27, 1).code, 80);
  EXPECT_EQ(ops.WriteRegisterQuiet(0x20, 0, 0, 1).code, 80);
  EXPECT_EQ(ops.ReadRegistersQuiet(0x06, 0x27, 1).code, 80);
  const uint8_t b[] = {0, 1};
  EXPECT_EQ(ops.WriteRegisterBlock(b, 0x04AF, 9), 80);
  // Four calls fail with code 80 but three texts appear, so one of them reports through its code
  // alone. Just one pause of 1500 is recorded for the whole series.
  EXPECT_EQ(Texts(), QStringList(3, QStringLiteral("无法建立HTTP链接！")));
  EXPECT_EQ(Pauses(), std::vector<int>{1500});

  // A server that goes away after the tunnel used it: the next request finds it unreachable.
  ClearMessages();
  ASSERT_EQ(ops_->ReadRegisters(0x06, 0x27, 1).code, 0);
  server_->Stop();
  EXPECT_EQ(ops_->ReadRegisters(0x06, 0x27, 1).code, 80);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("无法建立HTTP链接！")});
}

// The connection a request makes is the reachability test: a tunnel that
// keeps its connection opens one for a whole series of operations, one
// without keep-alive one per request (no extra connection for a test).
TEST_F(CloudLinkTest, ConnectionsOpenedForASeriesOfOperations) {
  struct C {
    bool keepAlive;
    int connections;
  } cases[] = {{true, 1}, {false, 4}};
  for (const C& c : cases) {
    // Put between tunnel and server with no delay, the proxy serves purely to count the
    // connections opened.
    cloudsim::LatencyProxy counter(server_->port(), std::chrono::microseconds(0));
    std::string error;
    ASSERT_TRUE(counter.Start(&error)) << error;
    CloudTunnel tunnel(QString::fromStdString(counter.url()));
    // The fixture's generous time-outs apply to tunnel_ alone, so a tunnel made by a test has to
    // set its own.
    tunnel.SetTimeouts(30000, 60000);
    tunnel.SetKeepAlive(c.keepAlive);
    RegisterOps ops(tunnel);
    EXPECT_EQ(ops.ReadRegisters(0x06, 0x27, 1).Value(0), 2500);
    EXPECT_TRUE(ops.ReadRegisterQuiet(0x01, 0x0D).ok());
    const uint8_t block[] = {0x0F, 0xA0, 0x13, 0x88};
    EXPECT_EQ(ops.WriteRegisterBlock(block, 0x010C, 10), 0);
    // Reads back the first register of the block just written: 0x0FA0 is 4000. This is the fourth
    // operation, hence four connections without keep-alive.
    EXPECT_EQ(ops.ReadRegisters(0x01, 0x0C, 1).Value(0), 4000);
    EXPECT_EQ(counter.connections(), c.connections) << "keep-alive " << c.keepAlive;
  }
  EXPECT_EQ(Shown(), 0u) << Texts().join(u'|').toStdString();
}

TEST_F(CloudLinkTest, ServerFaults) {
  struct C {
    cloudsim::Fault fault;
    int code;
    QString text;
  };
  // A count of 1 makes the fault hit a single request, so the read that follows it in the loop
  // must succeed.
  auto fault = [](cloudsim::FaultKind k, int ms = 0, std::string msg = {}) {
    cloudsim::Fault f;
    f.kind = k;
    f.ms = ms;
    f.message = std::move(msg);
    f.count = 1;
    return f;
  };
  const C cases[] = {
      // Hangs until the server stops: only the total time-out ends it.
      {fault(cloudsim::FaultKind::Hang, 120000), 2, QStringLiteral("服务器数据解析错误！")},
      {fault(cloudsim::FaultKind::Http500), 2, QStringLiteral("服务器数据解析错误！")},
      {fault(cloudsim::FaultKind::NonJson), 2, QStringLiteral("服务器数据解析错误！")},
      {fault(cloudsim::FaultKind::Truncate), 2, QStringLiteral("服务器数据解析错误！")},
      {fault(cloudsim::FaultKind::Refuse, 0, "端口忙 busy"), 2, QStringLiteral("通讯异常，请重试！端口忙 busy")},
  };
  for (const C& c : cases) {
    ClearMessages();
    server_->AddFault(c.fault);
    // Only the request that is to run into its time-out gets a short one.
    const bool hang = c.fault.kind == cloudsim::FaultKind::Hang;
    if (hang) tunnel_->SetTimeouts(1000, 400);
    EXPECT_EQ(ops_->ReadRegisters(0x06, 0x27, 1).code, c.code) << int(c.fault.kind);
    // Put back before the follow-up read below, which has to succeed even on a slow machine and
    // would otherwise run under the short time-out.
    if (hang) UseGenerousTimeouts();
    // For the refusal the server's own message is appended to the fixed text; the other faults
    // leave no message to append.
    EXPECT_EQ(Texts(), QStringList{c.text}) << int(c.fault.kind);
    // The tunnel works again with the next request.
    ClearMessages();
    EXPECT_EQ(ops_->ReadRegisters(0x06, 0x27, 1).Value(0), 2500) << int(c.fault.kind);
  }
  ClearMessages();
  server_->AddFault(fault(cloudsim::FaultKind::Refuse, 0, "busy"));
  const uint8_t b[] = {0, 1};
  // The same refusal yields code 2 from both writes, but each has its own wording in front of the
  // server's message, as the texts compared below show.
  EXPECT_EQ(ops_->WriteRegisterBlock(b, 0x04AF, 9), 2);
  server_->AddFault(fault(cloudsim::FaultKind::Refuse, 0, "busy"));
  EXPECT_EQ(ops_->WriteRegister(0x20, 0, 0, 1).code, 2);
  EXPECT_EQ(Texts(), QStringList({QStringLiteral("网络异常，请重试！busy"), QStringLiteral("通讯失败！busy")}));
}

TEST_F(CloudLinkTest, DriveFaults) {
  using drivesim::FaultMode;
  // Replies whose check fails or that are cut or garbled end in code 7; short frames, a wrong
  // function and silence end in code 2. Several modes run under more than one protocol because the
  // frame is checked differently in each.
  struct C {
    FaultMode mode;
    uint8_t protocol;
    int code;
    const char* text;  // followed by the answer's msg
  } cases[] = {
      {FaultMode::BadCheck, 1, 7, "校验出错！"},
      {FaultMode::BadCheck, 0, 7, "校验出错！"},
      {FaultMode::Truncated, 1, 7, "校验出错！"},
      {FaultMode::Truncated, 0, 7, "校验出错！"},
      {FaultMode::Garbage, 1, 7, "校验出错！"},
      {FaultMode::ShortFrame, 1, 2, "通讯异常，请重试！"},
      {FaultMode::ShortFrame, 0, 2, "通讯异常，请重试！"},
      {FaultMode::WrongFunction, 1, 2, "通讯异常，请重试！"},
      {FaultMode::WrongFunction, 2, 2, "通讯异常，请重试！"},
      {FaultMode::NoAnswer, 1, 2, "通讯异常，请重试！"},
  };
  drivesim::Drive& d = DriveAt(1, 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(drivesim::FaultModeName(c.mode)) + " protocol " + std::to_string(c.protocol));
    ClearMessages();
    g_ProtocolMode = c.protocol;
    drivesim::Fault f;
    f.mode = c.mode;
    // The fault is spent after one reply, which is why it is set again before the plain read
    // below.
    f.count = 1;
    d.SetFault(f);
    const OpResult r = ops_->ReadRegisters(0x06, 0x27, 1);
    EXPECT_EQ(r.code, c.code);
    // Fatal, because the checks after it look at the last message and need one to exist.
    ASSERT_EQ(Shown(), 1u);
    EXPECT_TRUE(Last().text.startsWith(QString::fromUtf8(c.text))) << Last().text.toStdString();
    // The shown text is exactly the fixed part plus the server's message as returned in the
    // result, with nothing between or after.
    EXPECT_EQ(Last().text, QString::fromUtf8(c.text) + r.serverMsg);
    // The plain read says nothing about a wrong reply.
    if (c.code == 2 && c.mode != FaultMode::NoAnswer) {
      ClearMessages();
      d.SetFault(f);
      EXPECT_EQ(ops_->ReadRegistersPlain(0x06, 0x27, 1).code, 2);
      EXPECT_EQ(Shown(), 0u);
    }
  }
}

TEST_F(CloudLinkTest, EveryExceptionCode) {
  // The result depends on the exception, the model and the operation. Exception 1 on model 100
  // gives 2 for a read or write but 38 for a servo write; the same exception on model 200 gives 48
  // for a read.
  struct C {
    int port;
    int model;
    uint8_t exception;
    int read;   // ReadRegisters
    int write;  // WriteRegister
    int servo;  // WriteServoRegister
  } cases[] = {
      {1, 100, 1, 2, 2, 38},  {1, 100, 2, 2, 2, 34},   {1, 100, 3, 34, 34, 35}, {1, 100, 4, 32, 32, 2},
      {1, 100, 5, 33, 33, 2}, {1, 100, 6, 35, 35, 2},  {1, 100, 7, 37, 37, 2},  {1, 100, 8, 2, 2, 2},
      {9, 200, 1, 48, 48, 2}, {9, 200, 4, 49, 49, 2},  {9, 200, 5, 35, 35, 2},  {9, 200, 6, 2, 2, 2},
      {9, 200, 7, 37, 37, 2},
  };
  // The demo data already answers on port 1; the port for model 200 has to exist before DriveAt
  // asks for its drive.
  AddPort(9, "VT17-Z");
  for (const auto& c : cases) {
    SCOPED_TRACE("model " + std::to_string(c.model) + " exception " + std::to_string(c.exception));
    // Port and both model globals change together, so that the request reaches the drive under
    // test and its exception is judged by that drive's table.
    g_DtuPortId.set(QString::number(c.port));
    g_DeviceModelCode = static_cast<uint16_t>(c.model);
    g_ConnectedModelCode = static_cast<uint16_t>(c.model);
    drivesim::Drive& d = DriveAt(c.port, c.model);
    drivesim::Fault f;
    f.mode = drivesim::FaultMode::Exception;
    // No count is set here: the exception has to answer all the calls below, until the empty fault
    // further down clears it.
    f.exceptionCode = c.exception;
    d.SetFault(f);
    EXPECT_EQ(ops_->ReadRegisters(0x01, 0x0D, 1).code, c.read);
    EXPECT_EQ(ops_->WriteRegister(0x01, 0x0D, 0x0F, 0xA0).code, c.write);
    if (c.model != 200) {
      EXPECT_EQ(ops_->WriteServoRegister(0x01, 0x0D, 0x0F, 0xA0).code, c.servo);
    }
    // The plain read does not tell exceptions apart: it returns 2 for whichever one the drive
    // sends.
    EXPECT_EQ(ops_->ReadRegistersPlain(0x01, 0x0D, 1).code, 2);
    d.SetFault({});
    // Cleared so that a fault noted in this case does not carry into the next.
    g_DriveFault = 0;
  }
}

TEST_F(CloudLinkTest, DeviceConnectIdentifiesEveryModel) {
  // The register to read depends on the family: 296, 627 or E00. The type decides what the drive
  // answers, and connected is the code the program must end up with; the five types read through
  // E00 all end as 500.
  struct M {
    int model;
    const char* type;
    const char* reg;
    uint16_t connected;
  } models[] = {
      {0, "VT31-G", "296", 0},   {1, "VT31-E", "296", 1},   {2, "VN26", "296", 2},     {100, "QX71", "627", 100},
      {101, "QB4L", "627", 101}, {102, "QB4H", "627", 102}, {103, "RW18", "627", 103}, {104, "RM44", "627", 104},
      {105, "QX71-P", "627", 105}, {106, "RV90", "627", 106}, {107, "QA2", "627", 107}, {200, "VT17-Z", "627", 200},
      {300, "PK21", "E00", 500}, {301, "PK23", "E00", 500}, {302, "PK25", "E00", 500}, {303, "PK40", "E00", 500},
      {500, "DVP", "E00", 500},
  };
  g_LoggedIn = 1;
  const char* protocols[] = {"true", "false", "tcp"};
  // Counts up on each pass, so the 17 models in 3 protocols use ports 20 to 70 and no pass meets a
  // port or drive left by another.
  int port = 20;
  for (const auto& m : models) {
    for (const char* p : protocols) {
      SCOPED_TRACE(std::string(m.type) + " " + p);
      ClearMessages();
      AddPort(port, m.type);
      g_DtuPortId.set(QString::number(port));
      g_ModelRegisterText.set(QString::fromLatin1(m.reg));
      g_DtuPortProtocolText.set(QString::fromLatin1(p));
      g_DriveConnected = 0;
      // 1000 occurs nowhere in the connected column, so the check after the connect proves that
      // the code was really set.
      g_ConnectedModelCode = 1000;
      server_->ClearRequestLines();
      comm::DriveCommands commands(*tunnel_);
      const auto r = commands.OnDeviceConnect({});
      EXPECT_EQ(r.outcome, comm::ConnectOutcome::Connected);
      EXPECT_EQ(g_ConnectedModelCode.load(), m.connected);
      EXPECT_EQ(g_DriveConnected.load(), 1);
      EXPECT_EQ(Texts(), QStringList{QStringLiteral("设备连接成功！")});
      const auto lines = Lines();
      // Fatal, because the next check reads the first line. That first request is pinned exactly;
      // later ones made by the connect are not compared.
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines[0], "GET /orvan/scanPort dtuId=20240001&portId=" + std::to_string(port) +
                              "&isRead=true&dataType=10&isRtu=" + p + "&address=" + m.reg + "&length=1");
      ++port;
    }
  }
}

TEST_F(CloudLinkTest, DeviceConnectRefusesAnUnknownDrive) {
  g_LoggedIn = 1;
  g_ModelRegisterText.set(QStringLiteral("627"));
  g_DtuPortProtocolText.set(QStringLiteral("true"));
  // Replaces the drive's usual identity value, 2500, with one that matches no known model. The
  // read itself succeeds, so the outcome is Unknown and not Failed.
  DriveAt(1, 100).SetRegister(0x0627, 1500);
  // Starts as connected, so the check below shows that a refused drive clears the flag.
  g_DriveConnected = 1;
  comm::DriveCommands commands(*tunnel_);
  EXPECT_EQ(commands.OnDeviceConnect({}).outcome, comm::ConnectOutcome::Unknown);
  EXPECT_EQ(g_DriveConnected.load(), 0);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("设备类型未识别！")});
  // A port whose device has no drive behind it: the server refuses, nothing changes.
  ClearMessages();
  AddPort(40, "XYZ");
  g_DtuPortId.set(QStringLiteral("40"));
  EXPECT_EQ(commands.OnDeviceConnect({}).outcome, comm::ConnectOutcome::Failed);
  ASSERT_EQ(Shown(), 1u);
  // Compares just the beginning, leaving room for the server's reason behind it.
  EXPECT_TRUE(Texts()[0].startsWith(QStringLiteral("连接失败！")));
  EXPECT_EQ(g_DriveConnected.load(), 0);
}

TEST_F(CloudLinkTest, TwoThreadsShareOneTunnel) {
  constexpr int kReads = 60;
  std::atomic<int> wrong{0};
  // Each thread has its own RegisterOps, and the tunnel is what they share. They read registers
  // with different contents, 2500 and 150, so a reply handed to the wrong thread counts as wrong.
  // The counter is atomic because both threads raise it.
  auto reader = [&](int hi, int lo, uint16_t expected) {
    RegisterOps ops(*tunnel_);
    for (int i = 0; i < kReads; ++i) {
      const OpResult r = ops.ReadRegistersQuiet(hi, lo, 1);
      if (r.code != 0 || r.Value(0) != expected) ++wrong;
    }
  };
  std::thread a(reader, 0x06, 0x27, 2500);
  std::thread b(reader, 0x01, 0x03, 150);
  a.join();
  b.join();
  EXPECT_EQ(wrong.load(), 0);
  // Exactly 120 lines: no request was lost and none was sent twice.
  EXPECT_EQ(Lines().size(), 2u * kReads);
  // The shared receive buffer holds one whole reply.
  const auto last = comm::RxBufferSnapshot(1, 7);
  // Seven bytes are a complete one-register reply: unit, function, byte count, two data bytes, two
  // check bytes. A Modbus CRC taken over a frame including its own CRC is 0, so bytes mixed from
  // two replies would show.
  EXPECT_EQ(ModbusCrc16(7, last.data()), 0);
}

// A server that answers every scanPort with a body of the test's choosing.
class OddServer {
 public:
  OddServer() {
    server_.Get("/orvan/scanPort", [this](const httplib::Request&, httplib::Response& res) {
      // The handler runs on the server's threads while Answer is called from the test's, so the
      // mutex guards body_ on both sides.
      std::lock_guard<std::mutex> lock(mutex_);
      res.set_content(body_, "application/json");
    });
    // Bound here and not in the thread, so the port is known, and Url is usable, as soon as the
    // constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // The socket listens from the bind on: requests wait in its queue.
  }
  // stop makes the listening call return; joining first would wait for a thread that has no reason
  // to end.
  ~OddServer() {
    server_.stop();
    thread_.join();
  }
  // The body stays in force for all later requests until it is replaced.
  void Answer(std::string body) {
    std::lock_guard<std::mutex> lock(mutex_);
    body_ = std::move(body);
  }
  QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

 private:
  httplib::Server server_;
  std::mutex mutex_;
  std::string body_;
  int port_ = 0;
  std::thread thread_;
};

TEST_F(CloudLinkTest, OddAnswers) {
  OddServer odd;
  CloudTunnel tunnel(odd.Url());
  RegisterOps ops(tunnel);
  const std::string pad(3000, 'x');
  // The frame 0103020064B9AF is unit 1, function 3, two data bytes 0x0064 = 100 and the check.
  // With its last digit changed to E the result is 7. A result of 1 counts as true; missing, null
  // or false counts as a refusal, code 2. The string "true", or a msg that is not a string, is
  // treated like a body that does not parse.
  struct C {
    std::string body;
    int code;
    QString text;
    uint16_t value;
  } cases[] = {
      {R"({"result":true,"msg":"Send> 010306270001 Recv> 0103020064B9AF"})", 0, {}, 100},
      {R"({"result":1,"msg":"Recv> 0103020064B9AF"})", 0, {}, 100},
      {R"({"result":true,"pad":")" + pad + R"(","msg":"Recv> 0103020064B9AF"})", 0, {}, 100},
      {R"({"result":true,"msg":"no frame here"})", 7, QStringLiteral("校验出错！no frame here"), 0},
      {R"({"result":true})", 7, QStringLiteral("校验出错！"), 0},
      {R"({"result":true,"msg":"Recv> 0103020064B9AE"})", 7, QStringLiteral("校验出错！Recv> 0103020064B9AE"), 0},
      {R"({"msg":"Recv> 0103020064B9AF"})", 2, QStringLiteral("通讯异常，请重试！Recv> 0103020064B9AF"), 0},
      {R"({"result":null,"msg":"x"})", 2, QStringLiteral("通讯异常，请重试！x"), 0},
      {R"({"result":false,"msg":"中文 refused"})", 2, QStringLiteral("通讯异常，请重试！中文 refused"), 0},
      {R"({"result":"true","msg":"Recv> 0103020064B9AF"})", 2, QStringLiteral("服务器数据解析错误！"), 0},
      {R"({"result":true,"msg":["Recv> 0103020064B9AF"]})", 2, QStringLiteral("服务器数据解析错误！"), 0},
      {R"([true,"Recv> 0103020064B9AF"])", 2, QStringLiteral("服务器数据解析错误！"), 0},
      {R"({"result":true,"msg":"Recv> 0103)", 2, QStringLiteral("服务器数据解析错误！"), 0},
      {"", 2, QStringLiteral("服务器数据解析错误！"), 0},
      {std::string(5000, '['), 2, QStringLiteral("服务器数据解析错误！"), 0},
      {R"({"result":true,"x":)" + std::string(5000, '[') + std::string(5000, ']') + "}", 2, QStringLiteral("服务器数据解析错误！"), 0},
      {"{\"result\":true,\"msg\":\"\xff Recv> 0103020064B9AF\"}", 7, QStringLiteral("校验出错！"), 0},
  };
  for (const auto& c : cases) {
    // Shortened because some bodies are thousands of characters long.
    SCOPED_TRACE(c.body.substr(0, 80));
    ClearMessages();
    odd.Answer(c.body);
    const OpResult r = ops.ReadRegisters(0x06, 0x27, 1);
    EXPECT_EQ(r.code, c.code);
    if (c.code == 0) {
      EXPECT_EQ(r.Value(0), c.value);
      EXPECT_EQ(Shown(), 0u);
    } else {
      EXPECT_EQ(Texts(), QStringList{c.text});
    }
  }
  // The last answer that parsed stays as the tunnel's reply; one that does
  // not parse leaves it.
  odd.Answer(R"({"result":false,"msg":"kept"})");
  ops.ReadRegistersQuiet(0x06, 0x27, 1);
  odd.Answer("not json");
  ops.ReadRegistersQuiet(0x06, 0x27, 1);
  EXPECT_EQ(tunnel.LastReply()["msg"].asString(), "kept");
}

// A stop behind a read the server holds far longer than the test waits:
// the read's connection is shut and the stop's write reaches the server
// while the read is still held, whoever's the read and whatever the stop,
// in both languages; the cut read says nothing, its sequence ends when the
// stop cut it and goes on otherwise (as another page's poll does).
TEST_F(CloudLinkTest, AStopCutsTheReadOnTheLineAndGoesAtOnce) {
  // The hold is three times the wait, so a stop seen in time cannot have got through merely
  // because the held read ran out.
  constexpr int kHeldMs = 60000, kWaitMs = 20000;
  const std::string read = kScan + "isRead=true&dataType=10&isRtu=true&address=627&length=1";
  const std::string stop = kScan + "isRead=false&dataType=16&isRtu=true&address=2000&length=3";
  const auto has = [this](const std::string& line) {
    const auto l = Lines();
    return std::find(l.begin(), l.end(), line) != l.end();
  };
  for (const commtest::StopBehindReadCase& c : commtest::StopBehindReadCases()) {
    SCOPED_TRACE(std::string(c.name) + (c.stopPress ? ", a stop button" : ", a close-time write") + ", language " +
                 std::to_string(c.language));
    // The same read and stop lines recur in every case; without clearing, the previous case's
    // lines would pass for this one's arrival.
    server_->ClearRequestLines();
    ClearMessages();
    cloudsim::Fault hold;
    hold.kind = cloudsim::FaultKind::Hang;
    hold.ms = kHeldMs;
    hold.path = "orvan/scanPort";
    // Read and stop use the same path, so the fault must be spent on the read, which comes first;
    // the stop's write then passes unheld.
    hold.count = 1;
    server_->AddFault(hold);
    commtest::StopBehindRead s;
    s.read = [this] { return ops_->ReadRegisters(0x06, 0x27, 1); };
    s.readArrived = [&] { return has(read); };
    // The stop works through its own RegisterOps on the same tunnel, so it can reach the read's
    // connection only through what the tunnel shares.
    s.stop = [this] { RegisterOps(*tunnel_).WriteRegister(0x20, 0x00, 0x00, 0x03); };
    s.stopArrived = [&] { return has(stop); };
    const commtest::StopBehindReadOutcome o =
        commtest::RunStopBehindRead(c, s, kWaitMs, [this] { server_->ReleaseHeld(); });
    commtest::ExpectTheStopWentFirst(c, o);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(" | ").toStdString();
  }
}

// The copy stick's cloud backup only reads the drive: a close during it
// (leaving) or a stop abandons its request on the wire at once, and nothing
// is said of it. A restore writes: it takes its turn on the line like any
// write, and the gate refuses it once leaving began.
TEST_F(CloudLinkTest, ACloudBackupIsAbandonedOnTheWire) {
  constexpr int kHeldMs = 60000, kWaitMs = 20000;
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  struct Way {
    const char* name;
    std::function<void()> end;
  };
  const Way ways[] = {
      {"the program left", [&] { owner.Leave(); }},
      {"a stop", [&] {
         // Bind ties the write to the stop's sequence, and the trailing call runs it here, on the
         // thread that ends the backup.
         drive::Sequence stop = owner.Stop("stop");
         stop.Bind([this] { RegisterOps(*tunnel_).WriteRegister(0x20, 0x00, 0x00, 0x03); })();
       }},
  };
  for (const uint8_t language : {0, 1}) {
    for (const Way& w : ways) {
      SCOPED_TRACE(std::string(w.name) + ", language " + std::to_string(language));
      // The owner is a single shared instance, and leaving stays in force on it. Without the
      // reset, the pass after a leave could not start its backup.
      owner.ResetForTests();
      g_LanguageType = language;
      ClearMessages();
      server_->ClearRequestLines();
      cloudsim::Fault hold;
      hold.kind = cloudsim::FaultKind::Hang;
      hold.ms = kHeldMs;
      hold.path = "orvan/backupConf";
      hold.count = 1;
      server_->AddFault(hold);
      drive::Sequence backup = owner.TryAcquire("backup");
      // -1 stands for a backup still running; the job stores the real result when it returns.
      std::atomic<int> code{-1};
      std::thread job(backup.Bind([&] { code = comm::CloudBackup(*tunnel_).Backup().code; }));
      // The end must come while the request is held by the server. Ending sooner would test a
      // backup that never reached the wire.
      ASSERT_TRUE(commtest::WaitFor([&] { return Lines().size() == 1; }, kWaitMs));
      w.end();
      // Noted before the hold is released, since the release itself would let the backup finish.
      // Releasing before the join keeps a failed run from waiting out the hold.
      const bool ended = commtest::WaitFor([&] { return code.load() != -1; }, kWaitMs);
      server_->ReleaseHeld();
      job.join();
      EXPECT_TRUE(ended) << "the backup waited for its request's time-out";
      // A backup that was cut off must not report success.
      EXPECT_NE(code.load(), 0);
      EXPECT_TRUE(Texts().isEmpty()) << Texts().join(" | ").toStdString();
      backup.Release();
    }
  }
  // Once leaving began a restore is not sent.
  owner.ResetForTests();
  server_->ClearRequestLines();
  owner.Leave();
  // Both halves matter: the caller gets a non-zero code, and the empty request list shows that the
  // refusal came before anything was sent.
  EXPECT_NE(comm::CloudBackup(*tunnel_).Restore(QStringLiteral("x")), 0);
  EXPECT_TRUE(Lines().empty());
  // Owner and language outlive this test. The owner is still leaving and the last pass left the
  // language at 1, so both are put back for the tests that follow.
  owner.ResetForTests();
  g_LanguageType = 0;
}

}  // namespace
