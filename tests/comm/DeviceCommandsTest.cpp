// Device Connect and the Run, Run/Stop and Reset commands over the fake
// drive: the order of their checks, the identification of every model
// value, the connection state, and the registers the commands write.
#include "CommTestSupport.h"

#include "comm/DeviceCommands.h"
#include "support/FakeDriveLink.h"

#include <atomic>
#include <thread>

namespace {

using comm::ConnectOutcome;
using comm::DriveCommands;
using comm::FakeDriveLink;
using runtime::Interlocks;
using comm::LinkStatus;
using Kind = FakeDriveLink::Request::Kind;

// Starts each test from a state in which Device Connect to an inverter succeeds; a test then
// spoils one value or scripts one reply and checks the outcome, the message shown, the
// process-wide state and the requests that reached the fake drive. The commands run against that
// drive in memory, so registers set on it decide which branch is taken. Servo tests switch the
// product line and both model codes first.
class DeviceCommandsTest : public commtest::CommTest {
 protected:
  // The base set-up goes first because it resets the shared values; the ones set here are laid on
  // top.
  void SetUp() override {
    CommTest::SetUp();
    g_LoggedIn = 1;
    // The text is a hexadecimal register address, so 627 means 0x0627. The 2500 stored there
    // identifies model 100, and the 10 in 0x0104 keeps it from becoming 106.
    g_ModelRegisterText.set(QStringLiteral("627"));
    g_DtuPortProtocolText.set(QStringLiteral("true"));
    drive_.SetRegister(0x0627, 2500);
    drive_.SetRegister(0x0104, 10);
  }

  // Address and value of each write in the order sent, leaving the reads out. A write the drive
  // refused is listed too, which lets a test see how far a command got.
  std::vector<std::pair<uint16_t, uint16_t>> Writes() const {
    std::vector<std::pair<uint16_t, uint16_t>> w;
    for (const auto& r : drive_.Requests())
      if (r.kind == Kind::Write) w.emplace_back(r.address, r.countOrValue);
    return w;
  }

  FakeDriveLink drive_;
  // Declared after drive_, because members are constructed in order of declaration and this one is
  // built on drive_.
  DriveCommands commands_{drive_};
};

TEST_F(DeviceCommandsTest, ChecksBeforeTheExchangeInTheirOrder) {
  struct C {
    const char* text;
    // Makes exactly one check fail, either through the interlocks or through a process-wide value.
    std::function<void(Interlocks&)> set;
  } checks[] = {
      {"请先停止示波器！", [](Interlocks& l) { l.scopeRunning = true; }},
      {"请先停止示波器！", [](Interlocks& l) { l.auxScopeRunning = true; }},
      {"请先停止示波器！", [](Interlocks& l) { l.ioTraceRunning = true; }},
      {"请先停止监控扫描！", [](Interlocks& l) { l.statusMonitorRunning = true; }},
      {"请先停止监控扫描！", [](Interlocks& l) { l.ioMonitorRunning = true; }},
      {"请先退出IO强制模式！", [](Interlocks& l) { l.ioForceMode = true; }},
      {"请先登录！", [](Interlocks&) { g_LoggedIn = 0; }},
      {"首次连接,请进入DTU设置界面操作！", [](Interlocks&) { g_ModelRegisterText.set(QString()); }},
      {"DTU ID异常！", [](Interlocks&) { g_DtuId.set(QString()); }},
  };
  // With every later check failing as well, each check shows only its own message.
  for (std::size_t i = 0; i < std::size(checks); ++i) {
    // The setters of the last rows blank process-wide values, so each round needs them restored.
    // The new recorder also leaves Texts() with this round's message alone.
    TearDown();
    SetUp();
    Interlocks locks;
    // Row i and all later rows fail together. For i = 6 the interlocks are clear while login,
    // register text and DTU ID are all bad, and only the login message may appear.
    for (std::size_t j = i; j < std::size(checks); ++j) checks[j].set(locks);
    EXPECT_EQ(commands_.OnDeviceConnect(locks).outcome, ConnectOutcome::Refused);
    EXPECT_EQ(Texts(), QStringList{QString::fromUtf8(checks[i].text)});
    EXPECT_EQ(drive_.RequestCount(), 0u);
    EXPECT_EQ(g_DriveConnected.load(), 0);
  }
  TearDown();
  SetUp();
  // Text that is not a hexadecimal number is refused with the same message as an empty one.
  g_ModelRegisterText.set(QStringLiteral("6Z7"));
  EXPECT_EQ(commands_.OnDeviceConnect({}).outcome, ConnectOutcome::Refused);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("首次连接,请进入DTU设置界面操作！")});
}

TEST_F(DeviceCommandsTest, IdentifiesTheModelAndTakesThePortsProtocol) {
  struct C {
    const char* reg;
    uint16_t value;
    uint16_t f104;
    uint16_t model;
  } cases[] = {
      {"627", 2500, 10, 100}, {"627", 2500, 24, 106}, {"627", 300, 10, 101},   {"627", 700, 10, 102},
      {"627", 3200, 10, 103}, {"627", 3700, 10, 104}, {"627", 4500, 10, 105},  {"627", 5000, 10, 105},
      {"627", 5650, 10, 107}, {"627", 8000, 10, 200}, {"296", 11000, 0, 0},    {"296", 11599, 0, 0},
      {"296", 11040, 0, 1},   {"296", 22000, 0, 2},   {"E00", 0, 0, 500},      {"E00", 4500, 0, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reg) + " " + std::to_string(c.value));
    ClearMessages();
    drive_.ClearRequests();
    // Starting from protocol 0 and not connected, the 1s expected below can only come from this
    // connect.
    g_ProtocolMode = 0;
    g_DriveConnected = 0;
    g_ModelRegisterText.set(QString::fromLatin1(c.reg));
    // Parsed in base 16, as the address expected on the wire: "E00" gives 0x0E00.
    const uint16_t address = static_cast<uint16_t>(QString::fromLatin1(c.reg).toUInt(nullptr, 16));
    drive_.SetRegister(address, c.value);
    // In this table the value matters only beside 2500, where 10 gives model 100 and 24 gives
    // model 106.
    drive_.SetRegister(0x0104, c.f104);
    const auto r = commands_.OnDeviceConnect({});
    EXPECT_EQ(r.outcome, ConnectOutcome::Connected);
    EXPECT_EQ(r.modelCode, c.model);
    EXPECT_EQ(g_DriveConnected.load(), 1);
    EXPECT_EQ(g_ConnectedModelCode.load(), c.model);
    EXPECT_EQ(g_ProtocolMode.load(), 1) << "the port's protocol takes effect";
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("设备连接成功！")});
    // At least one request, not exactly one, since 2500 needs a second read. The assertion also
    // guards the indexing below.
    ASSERT_GE(drive_.RequestCount(), 1u);
    EXPECT_EQ(drive_.Requests()[0].address, address);
    EXPECT_EQ(drive_.Requests()[0].protocol, 1) << "decoded in the port's protocol";
  }
}

// In steps, as the frame runs Device Connect off the UI thread: the
// exchange leaves the connection state, the model and the protocol (a
// project value) to the commit, which also shows the closing message.
TEST_F(DeviceCommandsTest, TheExchangeLeavesTheStateToTheCommit) {
  struct C {
    uint16_t value;
    ConnectOutcome outcome;
    int connected;
    uint8_t protocol;
    const char* text;
  } cases[] = {
      {2500, ConnectOutcome::Connected, 1, 1, "设备连接成功！"},
      {1500, ConnectOutcome::Unknown, 0, 0, "设备类型未识别！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ClearMessages();
    g_ProtocolMode = 0;
    // These start values differ from what a successful commit leaves in model and protocol, and
    // from what an unknown drive leaves in the connected flag, so an early change by the exchange
    // would show.
    g_DriveConnected = 1;
    g_ConnectedModelCode = 1000;
    drive_.SetRegister(0x0627, c.value);
    const std::optional<comm::ConnectPlan> plan = commands_.CheckDeviceConnect({});
    ASSERT_TRUE(plan.has_value());
    const comm::ConnectResult r = commands_.ExchangeDeviceConnect(*plan);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_TRUE(Texts().isEmpty());
    EXPECT_EQ(g_DriveConnected.load(), 1);
    EXPECT_EQ(g_ConnectedModelCode.load(), 1000);
    EXPECT_EQ(g_ProtocolMode.load(), 0);
    // The commit is static and works from the result alone. For 2500 it sets connected and
    // protocol 1; for 1500 it clears connected and leaves the protocol at 0.
    DriveCommands::CommitDeviceConnect(r);
    EXPECT_EQ(g_DriveConnected.load(), c.connected);
    EXPECT_EQ(g_ProtocolMode.load(), c.protocol);
    EXPECT_EQ(Texts(), QStringList{QString::fromUtf8(c.text)});
  }
}

// An unlisted text falls back to protocol 1. "rtu?" comes right after "tcp", which left 2 behind,
// so its 1 cannot be a leftover.
TEST_F(DeviceCommandsTest, PortProtocolTexts) {
  struct C {
    const char* text;
    uint8_t protocol;
  } cases[] = {{"false", 0}, {"true", 1}, {"tcp", 2}, {"rtu?", 1}};
  for (const auto& c : cases) {
    g_DtuPortProtocolText.set(QString::fromLatin1(c.text));
    drive_.ClearRequests();
    EXPECT_EQ(commands_.OnDeviceConnect({}).outcome, ConnectOutcome::Connected) << c.text;
    EXPECT_EQ(g_ProtocolMode.load(), c.protocol) << c.text;
    // The very first read already goes out in the port's protocol, before the commit makes it the
    // project's.
    EXPECT_EQ(drive_.Requests()[0].protocol, c.protocol) << c.text;
  }
}

// The values sit in the gaps between the model ranges: 0 itself, 1000 to 1999, 5001 to 5599 and
// 5700 to 6999. Unlike a failed exchange, an answered but unknown value drops an existing
// connection.
TEST_F(DeviceCommandsTest, AnUnknownDriveIsNeverConnected) {
  for (uint16_t value : {0, 1000, 1999, 5001, 5599, 5700, 6999}) {
    ClearMessages();
    g_DriveConnected = 1;
    g_ConnectedModelCode = 100;
    drive_.SetRegister(0x0627, value);
    const auto r = commands_.OnDeviceConnect({});
    EXPECT_EQ(r.outcome, ConnectOutcome::Unknown) << value;
    EXPECT_EQ(r.value, value);
    EXPECT_EQ(g_DriveConnected.load(), 0) << value;
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("设备类型未识别！")});
  }
  // The register still holds 6999 from the loop, so the same outcome is now reported in English.
  g_LanguageType = 1;
  ClearMessages();
  commands_.OnDeviceConnect({});
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Device type not recognized!")});
}

TEST_F(DeviceCommandsTest, FailedExchangesLeaveTheConnectionAsItWas) {
  struct C {
    // Scripts the next replies of the drive. Besides link errors there are malformed answers: one
    // with function 6 where a read expects 3, and one that announces two data bytes but carries
    // one.
    std::function<void(FakeDriveLink&)> fault;
    const char* text;
  } cases[] = {
      {[](FakeDriveLink& d) { d.FailNext(LinkStatus::Unreachable); }, "无法建立HTTP链接！"},
      {[](FakeDriveLink& d) { d.FailNext(LinkStatus::Unreadable); }, "服务器数据解析错误！"},
      {[](FakeDriveLink& d) { d.FailNext(LinkStatus::Refused, QStringLiteral("DTU offline")); }, "连接失败！DTU offline"},
      {[](FakeDriveLink& d) { d.FailNext(LinkStatus::CheckFailed, QStringLiteral("Recv> 00")); }, "校验出错！"},
      {[](FakeDriveLink& d) { d.ExceptionNext(2); }, "通讯失败！"},
      {[](FakeDriveLink& d) { d.ReplyNext({1, 6, 6, 0x27, 0, 1}); }, "通讯失败！"},
      {[](FakeDriveLink& d) { d.ReplyNext({1, 3, 2, 0x09}); }, "通讯失败！"},
      // The voltage class read that tells model 100 from 106.
      {[](FakeDriveLink& d) {
         // 0x09C4 is 2500, so the first read succeeds and points to model 100. The second answer,
         // 0x83, is the exception form of function 3, and the whole connect must fail on it.
         d.ReplyNext({1, 3, 2, 0x09, 0xC4});
         d.ReplyNext({1, 0x83, 2});
       },
       "通讯失败！"},
  };
  for (auto& c : cases) {
    ClearMessages();
    // A success would set model 100 and protocol 1, and an unknown drive would clear the connected
    // flag, so these values show that a failure commits nothing.
    g_DriveConnected = 1;
    g_ConnectedModelCode = 0;
    g_ProtocolMode = 0;
    c.fault(drive_);
    EXPECT_EQ(commands_.OnDeviceConnect({}).outcome, ConnectOutcome::Failed) << c.text;
    EXPECT_EQ(Texts(), QStringList{QString::fromUtf8(c.text)});
    EXPECT_EQ(g_DriveConnected.load(), 1);
    EXPECT_EQ(g_ConnectedModelCode.load(), 0);
    EXPECT_EQ(g_ProtocolMode.load(), 0);
  }
}

TEST_F(DeviceCommandsTest, RunStopOnInverters) {
  // Not connected; other operations; oscilloscope: in this order.
  Interlocks all;
  // Both interlocks are set at once, so the messages reveal the order: the missing connection
  // hides both, then the other operation hides the oscilloscope.
  all.jogOrTuneRunning = all.scopeRunning = true;
  EXPECT_FALSE(commands_.OnRunStop(all));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("请连接驱动器！")});
  g_DriveConnected = 1;
  ClearMessages();
  EXPECT_FALSE(commands_.OnRunStop(all));
  Interlocks scope;
  scope.scopeRunning = true;
  EXPECT_FALSE(commands_.OnRunStop(scope));
  EXPECT_EQ(Texts(), QStringList({QStringLiteral("请先停止其他操作！"), QStringLiteral("请先停止示波器！")}));
  EXPECT_EQ(drive_.RequestCount(), 0u);

  for (uint16_t f201 : {0, 1, 2, 3, 0x0104}) {
    ClearMessages();
    drive_.ClearRequests();
    drive_.SetRegister(0x0201, f201);
    // False even when the stop is sent: the result says whether a stop poll must be started, and
    // an inverter needs none.
    EXPECT_FALSE(commands_.OnRunStop({}));
    // Only the low byte of F201 counts, and it must exceed 2. 0x0104 has low byte 4, so the stop
    // goes out; 0, 1 and 2 send nothing.
    if ((f201 & 0xFF) > 2) {
      EXPECT_EQ(Writes(), (std::vector<std::pair<uint16_t, uint16_t>>{{0x2000, 4}}));
      EXPECT_EQ(Texts(), QStringList{QStringLiteral("停机指令已发送！")});
    } else {
      EXPECT_TRUE(Writes().empty());
      EXPECT_EQ(Texts(), QStringList{QStringLiteral("操作无效，请修改F201设置！")});
    }
  }
  // The F201 read runs even when the connected model differs.
  g_ConnectedModelCode = 101;
  ClearMessages();
  drive_.FailNext(LinkStatus::Refused);
  EXPECT_FALSE(commands_.OnRunStop({}));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("通讯错误，请检查！")});
}

TEST_F(DeviceCommandsTest, RunStopOnServoStartsThePollThatReleasesTheStop) {
  g_ProductLine = 0;
  g_DeviceModelCode = 1;
  g_ConnectedModelCode = 1;
  g_DriveConnected = 1;
  // With 0 in the status register the servo counts as not enabled, so there is nothing to stop and
  // no poll to start.
  drive_.SetRegister(0x0064, 0);
  EXPECT_FALSE(commands_.OnRunStop({}));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("伺服未使能！")});

  ClearMessages();
  drive_.SetRegister(0x0064, 1);
  ASSERT_TRUE(commands_.OnRunStop({}));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("停机指令已发送！")});
  EXPECT_EQ(Writes(), (std::vector<std::pair<uint16_t, uint16_t>>{{0x2779, 0x1000}}));
  // The drive keeps running: the poll gives up after its 20th tick.
  drive_.ClearRequests();
  // Counts the calls that ask for another tick. Twenty return true and the 21st returns false; the
  // bound of 100 only keeps a poll that does not end from hanging the test.
  int ticks = 0;
  while (commands_.OnStopPollTimer()) ASSERT_LT(++ticks, 100);
  EXPECT_EQ(ticks, 20);
  // The requests of all the ticks are covered here, so the release, a 0 written over the 0x1000 of
  // the stop, goes out once and not on each tick.
  EXPECT_EQ(Writes(), (std::vector<std::pair<uint16_t, uint16_t>>{{0x2779, 0}}));

  // The drive stops at the first tick.
  ASSERT_TRUE(commands_.OnRunStop({}));
  drive_.ClearRequests();
  // The whole word is not zero, yet the drive counts as stopped because only the low byte is
  // looked at.
  drive_.SetRegister(0x0064, 0x0100);  // low byte 0
  EXPECT_FALSE(commands_.OnStopPollTimer());
  EXPECT_EQ(Writes(), (std::vector<std::pair<uint16_t, uint16_t>>{{0x2779, 0}}));

  // The status cannot be read.
  drive_.SetRegister(0x0064, 1);
  ASSERT_TRUE(commands_.OnRunStop({}));
  drive_.ClearRequests();
  drive_.FailNext(LinkStatus::Unreachable);
  // A failed status read ends the poll as well, and the release is still written so that the stop
  // command does not stay set.
  EXPECT_FALSE(commands_.OnStopPollTimer());
  EXPECT_EQ(Writes(), (std::vector<std::pair<uint16_t, uint16_t>>{{0x2779, 0}}));

  // A refused stop command starts no poll.
  ClearMessages();
  // The refusal code picks the message: 3 gives the one below, while 4 in the Reset test gives the
  // system-locked one.
  drive_.RefuseWrites(0x2779, 3);
  EXPECT_FALSE(commands_.OnRunStop({}));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral(" 需要去使能后下载！")});
}

// The toolbar's Stop runs on the stop line while the poll's ticks run on
// the poll's worker: a stop sent during the ticks starts the count over, and
// the two threads share the count without a race (the thread checker's
// build reports one otherwise).
TEST_F(DeviceCommandsTest, AStopSentDuringTheTicksOfAnotherThreadStartsTheCountOver) {
  g_ProductLine = 0;
  g_DeviceModelCode = 1;
  g_ConnectedModelCode = 1;
  g_DriveConnected = 1;
  drive_.SetRegister(0x0064, 1);  // the drive keeps running
  std::atomic<bool> ticking{true};
  std::atomic<int> ticks{0};
  std::thread poll([&] {
    while (ticking.load()) {
      // The result is ignored on purpose: this thread keeps ticking after a poll has run out, so
      // that stops and ticks go on overlapping.
      commands_.OnStopPollTimer();
      ticks.fetch_add(1);
    }
  });
  // Each stop lands among the ticks: at least one tick between two stops.
  for (int i = 0; i < 50; ++i) {
    // Waiting for the counter to move puts a finished tick before each stop, which is why 50 stops
    // guarantee at least 50 ticks.
    const int before = ticks.load();
    while (ticks.load() == before) std::this_thread::yield();
    // Calls the exchange step directly, on the servo path, without the checks and messages of
    // OnRunStop.
    ASSERT_TRUE(commands_.ExchangeRunStop(comm::CommandPath::Servo));
  }
  ticking = false;
  // The other thread must be gone before the count is examined, since one more tick from it would
  // spoil both the 0 and the 20 expected below.
  poll.join();
  EXPECT_GE(ticks.load(), 50);

  // The last stop counts from nothing again: 20 ticks go on, the 21st ends.
  ASSERT_TRUE(commands_.ExchangeRunStop(comm::CommandPath::Servo));
  EXPECT_EQ(commands_.StopPollTicks(), 0);
  int goOn = 0;
  while (commands_.OnStopPollTimer()) ASSERT_LT(++goOn, 100);
  EXPECT_EQ(goOn, 20);
}

// An inverter is reset by one write, a servo by two in a fixed order: 0 to 0x2779, then 1 to
// 0x0063. The fault flag is cleared only when the command went through.
TEST_F(DeviceCommandsTest, Reset) {
  g_DriveConnected = 1;
  g_DriveFault = 1;
  commands_.OnReset({});
  EXPECT_EQ(Writes(), (std::vector<std::pair<uint16_t, uint16_t>>{{0x2000, 9}}));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("故障复位指令已发送！")});
  EXPECT_EQ(g_DriveFault.load(), 0);

  g_ProductLine = 0;
  g_DeviceModelCode = 2;
  g_ConnectedModelCode = 2;
  g_DriveFault = 1;
  drive_.ClearRequests();
  ClearMessages();
  commands_.OnReset({});
  EXPECT_EQ(Writes(), (std::vector<std::pair<uint16_t, uint16_t>>{{0x2779, 0}, {0x0063, 1}}));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("复位指令已发送！")});
  EXPECT_EQ(g_DriveFault.load(), 0);

  // A refused first write ends the command with its own message.
  g_DriveFault = 1;
  drive_.ClearRequests();
  ClearMessages();
  // The refused write is still recorded, but 0x0063 is not written after it and the fault flag
  // stays set.
  drive_.RefuseWrites(0x2779, 4);
  commands_.OnReset({});
  EXPECT_EQ(Writes(), (std::vector<std::pair<uint16_t, uint16_t>>{{0x2779, 0}}));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("系统锁定!")});
  EXPECT_EQ(g_DriveFault.load(), 1);
}

TEST_F(DeviceCommandsTest, Run) {
  Interlocks scope;
  scope.scopeRunning = true;
  // Not connected either, yet the oscilloscope message comes first. Run/Stop checks in the
  // opposite order, the connection before the interlocks.
  commands_.OnRun(scope);
  commands_.OnRun({});
  EXPECT_EQ(Texts(), QStringList({QStringLiteral("请先停止示波器！"), QStringLiteral("请连接驱动器！")}));

  g_DriveConnected = 1;
  // The two sides of the limit: F200 must be above 2 for the run command to be sent.
  for (uint16_t f200 : {2, 3}) {
    ClearMessages();
    drive_.ClearRequests();
    drive_.SetRegister(0x0200, f200);
    commands_.OnRun({});
    if (f200 > 2) {
      EXPECT_EQ(Writes(), (std::vector<std::pair<uint16_t, uint16_t>>{{0x2000, 8}}));
      EXPECT_EQ(Texts(), QStringList{QStringLiteral("运行指令已发送！")});
    } else {
      EXPECT_TRUE(Writes().empty());
      EXPECT_EQ(Texts(), QStringList{QStringLiteral("操作无效，请修改F200设置！")});
    }
  }
  g_ProductLine = 0;
  g_DeviceModelCode = 0;
  g_ConnectedModelCode = 0;
  ClearMessages();
  drive_.ClearRequests();
  // On a servo the same command writes 10 to 0x0063 and reports a restart.
  commands_.OnRun({});
  EXPECT_EQ(Writes(), (std::vector<std::pair<uint16_t, uint16_t>>{{0x0063, 10}}));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("重启指令已发送！")});
}

// Pins both ends of the ranges, where a shifted bound would show. For example 11029 gives model 0,
// 11030 gives 1, and 11150 falls back to 200.
TEST(IdentificationValues, Ranges) {
  struct C {
    uint32_t v;
    // Empty means not recognized; it has to differ from 0, which is a real model code.
    std::optional<uint16_t> model;
  } cases[] = {{0, {}},         {1, 101},    {499, 101},   {500, 102},   {999, 102},   {1000, {}},  {1999, {}},
               {2000, 100},     {2999, 100}, {3000, 103},  {3499, 103},  {3500, 104},  {3999, 104}, {4000, 105},
               {5000, 105},     {5001, {}},  {5599, {}},   {5600, 107},  {5699, 107},  {5700, {}},  {6999, {}},
               {7000, 200},     {10001, 200}, {11000, 0},  {11029, 0},   {11030, 1},   {11149, 1},  {11150, 200},
               {11500, 0},      {11599, 0},  {21000, 200}, {21001, 2},   {22999, 2},   {23000, 200}, {65535, 200}};
  for (const auto& c : cases) EXPECT_EQ(comm::ModelCodeFromIdValue(c.v), c.model) << c.v;

  EXPECT_EQ(comm::ServoModelFromRegister0296(21001), 2);
  EXPECT_EQ(comm::ServoModelFromRegister0296(11029), 0);
  EXPECT_EQ(comm::ServoModelFromRegister0296(11030), 1);
  // The lookup for one register is narrower than the general one above, which gives 200 for 11150
  // and 100 for 2500.
  EXPECT_EQ(comm::ServoModelFromRegister0296(11150), std::nullopt);
  EXPECT_EQ(comm::ServoModelFromRegister0296(2500), std::nullopt);
  EXPECT_TRUE(comm::ConfirmsModel200(7000));
  EXPECT_TRUE(comm::ConfirmsModel200(10000));
  // The confirmation ends at 10000, although the general lookup still gives 200 for 10001.
  EXPECT_FALSE(comm::ConfirmsModel200(10001));
  EXPECT_FALSE(comm::ConfirmsModel200(6999));
  EXPECT_EQ(comm::InverterModelFromRegister0627(5000), 105);
  EXPECT_EQ(comm::InverterModelFromRegister0627(5001), std::nullopt);
  // The general lookup gives 200 for 8000, and Device Connect reaches 200 with it too, but this
  // lookup alone ends at the lower models.
  EXPECT_EQ(comm::InverterModelFromRegister0627(8000), std::nullopt);
  EXPECT_EQ(comm::InverterModelFromRegister0627(0), std::nullopt);
}

}  // namespace
