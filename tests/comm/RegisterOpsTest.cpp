// The register operations over the in-memory fake drive: the request each
// one makes, its guards, the result code and messages for every failure of
// the link, and its reply rule.
#include "CommTestSupport.h"

#include "comm/CommMessages.h"
#include "support/FakeDriveLink.h"
#include "comm/LegacyBuffers.h"
#include "comm/RegisterOps.h"
#include "comm/ResultCodes.h"
#include "comm/core/ModbusFrame.h"

#include <functional>
#include <string>

namespace {

using comm::FakeDriveLink;
using comm::LinkStatus;
using comm::OpResult;
using comm::RegisterOps;
using Kind = FakeDriveLink::Request::Kind;

using Op = std::function<OpResult(RegisterOps&)>;

// Sets only the fields an operation decides; the rest keep their defaults, so a test that compares
// whole requests must fill in the protocol itself.
FakeDriveLink::Request R(Kind kind, uint16_t address, uint16_t countOrValue) {
  FakeDriveLink::Request r;
  r.kind = kind;
  r.address = address;
  r.countOrValue = countOrValue;
  return r;
}

// One operation with sample arguments and the reports it makes when the link fails. The tests
// below derive their expected messages from these flags, so a new operation needs a row here and a
// changed report rule a changed flag. There is no flag for a missing target, because each
// operation listed reports that.
struct OpProfile {
  const char* name;
  Op op;
  // The operation compares the project's model with the connected drive first, and on a mismatch
  // returns 2 without sending.
  bool typeGuard;
  // Shows a message when the HTTP connection cannot be made.
  bool unreachable;
  // An unreachable server also costs a pause of 1500 ms. In this table the flag is set only for
  // four of the operations that stay silent on a refusal.
  bool pause;
  // Shows a message when the server's answer cannot be parsed.
  bool unreadable;
  const char* refused;  // nullptr: "result" false shows nothing
  // Shows a message, followed by the server's text, when the reply fails its checksum.
  bool check;
};

const char* kReadRefused = "通讯异常，请重试！";
const char* kFailed = "通讯失败！";

// Builds the list anew on each call, so a caller may keep a row only as long as the vector it came
// from; a range-for over the call keeps it alive for the whole loop. Quiet in a name does not mean
// no message at all: ReadRegisterQuiet still reports an unreachable server and an unreadable
// answer, while ReadRegistersQuiet reports neither.
std::vector<OpProfile> Profiles() {
  return {
      {"ReadRegisters", [](RegisterOps& o) { return o.ReadRegisters(0x01, 0x05, 3); }, true, true, false, true, kReadRefused, true},
      {"ReadRegistersPlain", [](RegisterOps& o) { return o.ReadRegistersPlain(0x00, 0x64, 1); }, true, true, false, true, kFailed, true},
      {"ReadLowRegister", [](RegisterOps& o) { return o.ReadLowRegister(0x0D); }, true, true, false, true, kFailed, true},
      {"ReadDriveRatingRegisters", [](RegisterOps& o) { return o.ReadDriveRatingRegisters(); }, true, true, false, true, kFailed, true},
      {"ReadRegistersQuiet", [](RegisterOps& o) { return o.ReadRegistersQuiet(0x10, 0x05, 2); }, true, false, false, false, nullptr, false},
      {"ReadRegisterQuiet", [](RegisterOps& o) { return o.ReadRegisterQuiet(0x01, 0x05); }, true, true, true, true, nullptr, false},
      {"ReadRegisterNoTypeCheck", [](RegisterOps& o) { return o.ReadRegisterNoTypeCheck(0x02, 0x01); }, false, true, true, false, nullptr, false},
      {"WriteRegister", [](RegisterOps& o) { return o.WriteRegister(0x20, 0x00, 0x00, 0x01); }, true, true, false, true, kFailed, true},
      {"WriteRegisterQuiet", [](RegisterOps& o) { return o.WriteRegisterQuiet(0x01, 0x05, 0x00, 0x0A); }, true, true, true, false, nullptr, false},
      {"WriteServoRegister", [](RegisterOps& o) { return o.WriteServoRegister(0x00, 0x10, 0x00, 0x05); }, true, true, false, true, kFailed, true},
      {"WriteServoRegisterQuiet", [](RegisterOps& o) { return o.WriteServoRegisterQuiet(0x00, 0x10, 0x00, 0x05); }, true, true, true, false, nullptr, false},
      {"WriteServoOnCommand", [](RegisterOps& o) { return o.WriteServoOnCommand(); }, true, true, false, true, kFailed, true},
      {"WriteServoOffCommand", [](RegisterOps& o) { return o.WriteServoOffCommand(); }, true, true, false, true, kFailed, true},
      {"WriteMotionRegister", [](RegisterOps& o) { return o.WriteMotionRegister(0x27, 0x7A, 0x00, 0x0A); }, true, true, false, true, kFailed, true},
      {"WriteIoForceRegister", [](RegisterOps& o) { return o.WriteIoForceRegister(255); }, true, true, false, true, kFailed, true},
      {"ReadIdRegister0296", [](RegisterOps& o) { return o.ReadIdRegister0296(); }, false, true, false, true, kFailed, true},
      {"ReadIdRegister0627", [](RegisterOps& o) { return o.ReadIdRegister0627(); }, false, true, false, true, kFailed, true},
      {"ReadIdRegister0627Mapped", [](RegisterOps& o) { return o.ReadIdRegister0627Mapped(); }, false, true, false, true, kFailed, true},
      {"SendManualReadFrame", [](RegisterOps& o) { return o.SendManualReadFrame(0, 1, 0, 1, 1); }, false, true, false, true, nullptr, false},
      {"SendManualWriteFrame", [](RegisterOps& o) { return o.SendManualWriteFrame(0x20, 0, 0, 1, 1); }, false, true, false, false, nullptr, false},
  };
}

class RegisterOpsTest : public commtest::CommTest {
 protected:
  void SetUp() override {
    CommTest::SetUp();
    // The tests read many registers they never set. With this those reads succeed with 0, so a
    // failure comes from the operation and not from a gap in the fake drive.
    drive_.SetUnknownReadsAsZero(true);
  }
  // Must stay above ops_: members are initialised in the order of declaration, and ops_ is built
  // on this link.
  FakeDriveLink drive_;
  RegisterOps ops_{drive_};
};

// Each operation must make one request, with the address and the value joined from high and low
// bytes: 0x01, 0x05, 0x00, 0x0A writes 0x000A to 0x0105. Arguments wider than a byte lose their
// upper part, so the plain read of 0x100, 0x64 with count 0x101 asks for one register at 0x0064,
// and WriteIoForceRegister(0x1FF) writes 0x00FF. Servo on and off are the same register 0x0063
// with the values 9 and 2.
TEST_F(RegisterOpsTest, EachOperationsRequest) {
  struct C {
    Op op;
    FakeDriveLink::Request want;
  } cases[] = {
      {[](RegisterOps& o) { return o.ReadRegisters(0x01, 0x05, 3); }, R(Kind::Read, 0x0105, 3)},
      {[](RegisterOps& o) { return o.ReadRegistersPlain(0x100 | 0x00, 0x64, 0x101); }, R(Kind::Read, 0x0064, 1)},
      {[](RegisterOps& o) { return o.ReadLowRegister(0x0D); }, R(Kind::Read, 0x000D, 1)},
      {[](RegisterOps& o) { return o.ReadDriveRatingRegisters(); }, R(Kind::Read, 0x0103, 3)},
      {[](RegisterOps& o) { return o.ReadRegistersQuiet(0x10, 0x05, 2); }, R(Kind::Read, 0x1005, 2)},
      {[](RegisterOps& o) { return o.ReadRegisterQuiet(0x0F, 0x63); }, R(Kind::Read, 0x0F63, 1)},
      {[](RegisterOps& o) { return o.ReadRegisterNoTypeCheck(0x02, 0x00); }, R(Kind::Read, 0x0200, 1)},
      {[](RegisterOps& o) { return o.WriteRegister(0x01, 0x05, 0x00, 0x0A); }, R(Kind::Write, 0x0105, 0x000A)},
      {[](RegisterOps& o) { return o.WriteRegisterQuiet(0x20, 0x00, 0x01, 0x02); }, R(Kind::Write, 0x2000, 0x0102)},
      {[](RegisterOps& o) { return o.WriteServoRegister(0x27, 0x79, 0x10, 0x00); }, R(Kind::Write, 0x2779, 0x1000)},
      {[](RegisterOps& o) { return o.WriteServoRegisterQuiet(0x27, 0x79, 0, 0); }, R(Kind::Write, 0x2779, 0)},
      {[](RegisterOps& o) { return o.WriteServoOnCommand(); }, R(Kind::Write, 0x0063, 9)},
      {[](RegisterOps& o) { return o.WriteServoOffCommand(); }, R(Kind::Write, 0x0063, 2)},
      {[](RegisterOps& o) { return o.WriteMotionRegister(0x27, 0x7A, 0x00, 0x0A); }, R(Kind::Write, 0x277A, 0x000A)},
      {[](RegisterOps& o) { return o.WriteIoForceRegister(0x1FF); }, R(Kind::Write, 0x2778, 0x00FF)},
      {[](RegisterOps& o) { return o.ReadIdRegister0296(); }, R(Kind::Read, 0x0296, 1)},
      {[](RegisterOps& o) { return o.ReadIdRegister0627(); }, R(Kind::Read, 0x0627, 1)},
      {[](RegisterOps& o) { return o.ReadIdRegister0627Mapped(); }, R(Kind::Read, 0x0627, 1)},
  };
  for (auto& c : cases) {
    drive_.ClearRequests();
    const OpResult r = c.op(ops_);
    EXPECT_EQ(r.code, 0);
    // Stops the test here if nothing was sent, since the next check reads the first request.
    ASSERT_EQ(drive_.RequestCount(), 1u);
    // The expected rows leave the protocol open; the operations must send with the RTU mode that
    // is in force here.
    c.want.protocol = 1;
    EXPECT_EQ(drive_.Requests()[0], c.want) << std::hex << c.want.address;
  }
  EXPECT_EQ(Shown(), 0u);
}

// Runs each operation against five link failures. No target, an unreadable answer and a refusal
// all return 2, so only the message tells them apart; unreachable gives 80 and a failed check 7.
// The code is the same for loud and quiet operations: the profile changes what is shown, not what
// is returned.
TEST_F(RegisterOpsTest, EveryLinkFailureGivesItsCodeAndTheOperationsMessages) {
  const QString kServer = QStringLiteral("Send> x busy");
  for (const OpProfile& p : Profiles()) {
    SCOPED_TRACE(p.name);
    struct S {
      LinkStatus status;
      int code;
    } statuses[] = {{LinkStatus::NoTarget, 2},   {LinkStatus::Unreachable, 80}, {LinkStatus::Unreadable, 2},
                    {LinkStatus::Refused, 2},    {LinkStatus::CheckFailed, 7}};
    for (const S& s : statuses) {
      SCOPED_TRACE(comm::LinkStatusName(s.status));
      ClearMessages();
      ClearPauses();
      // Fails a single exchange, so it has to be armed again for each status.
      drive_.FailNext(s.status, kServer);
      EXPECT_EQ(p.op(ops_).code, s.code);
      QStringList want;
      bool pause = false;
      // Works out the expected message from the profile. The server's text is joined on without a
      // separator, and only for a refusal and a failed check.
      switch (s.status) {
        case LinkStatus::NoTarget: want << QStringLiteral("请连接驱动器！"); break;
        case LinkStatus::Unreachable:
          if (p.unreachable) want << QStringLiteral("无法建立HTTP链接！");
          pause = p.pause;
          break;
        case LinkStatus::Unreadable:
          if (p.unreadable) want << QStringLiteral("服务器数据解析错误！");
          break;
        case LinkStatus::Refused:
          if (p.refused) want << QString::fromUtf8(p.refused) + kServer;
          break;
        case LinkStatus::CheckFailed:
          if (p.check) want << QStringLiteral("校验出错！") + kServer;
          break;
        default: break;
      }
      // Comparing the whole list also catches a second message, or one from an operation that
      // should be silent.
      EXPECT_EQ(Texts(), want);
      if (!want.isEmpty()) {
        EXPECT_EQ(Last().caption, QStringLiteral("提示"));
      }
      EXPECT_EQ(Pauses(), pause ? std::vector<int>{1500} : std::vector<int>{});
    }
  }
}

TEST_F(RegisterOpsTest, ReportRulesTakeTheCallersTexts) {
  // The report rules as Device Connect and the PLC transfers use them.
  const QString kServer = QStringLiteral(" busy");
  using comm::ExchangeReports;
  // Starts from the loud rules and changes two things: a missing target gets its own text, and a
  // failed check is shown without the server's text. A refusal still appends it.
  const auto connect = [] {
    ExchangeReports r = ExchangeReports::Loud(commtext::ConnectionFailed());
    r.noTargetText = commtext::DtuIdAbnormal();
    r.checkShowsServerMsg = false;
    return r;
  };
  // A pause without a message: the two are separate settings, so code 80 can wait 1500 ms and show
  // nothing.
  const auto quietWithPause = [] {
    ExchangeReports r = ExchangeReports::Quiet();
    r.pauseBeforeUnreachable = true;
    return r;
  };
  struct Case {
    const char* name;
    LinkStatus status;
    ExchangeReports reports;
    int code;
    QStringList texts;
    std::vector<int> pauses;
  } cases[] = {
      {"no target", LinkStatus::NoTarget, connect(), 2, {"DTU ID异常！"}, {}},
      {"refused", LinkStatus::Refused, connect(), 2, {"连接失败！ busy"}, {}},
      {"check without the server text", LinkStatus::CheckFailed, connect(), 7, {"校验出错！"}, {}},
      {"serial failure", LinkStatus::NoReply, connect(), 1, {"连接失败！"}, {}},
      {"serial failure with its own text", LinkStatus::PortClosed,
       [&] {
         // Replaces the general text for serial failures only. Without it the closed port would
         // read like the no-reply row above, which falls back to the text given to Loud.
         ExchangeReports r = connect();
         r.linkFailureText = commtext::CommFailed();
         return r;
       }(),
       13, {"通讯失败！"}, {}},
      {"quiet pause without message", LinkStatus::Unreachable, quietWithPause(), 80, {}, {1500}},
      {"quiet refusal", LinkStatus::Refused, quietWithPause(), 2, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearMessages();
    ClearPauses();
    comm::LinkReply reply;
    reply.status = c.status;
    reply.serverMsg = kServer;
    OpResult out;
    // Goes straight to the report step with a made-up reply, so no link is involved. False tells
    // the caller that there is no reply to use.
    EXPECT_FALSE(comm::ReportReply(reply, comm::LinkRequest{}, c.reports, {}, out));
    EXPECT_EQ(out.code, c.code);
    // The server's text is handed on even where the rules keep it out of the message.
    EXPECT_EQ(out.serverMsg, kServer);
    EXPECT_EQ(Texts(), c.texts);
    EXPECT_EQ(Pauses(), c.pauses);
  }
}

TEST_F(RegisterOpsTest, TypeGuardComesFirstAndSendsNothing) {
  // Both guards are made to fail, a model mismatch and an empty DTU ID, so that the order decides
  // which message appears.
  g_ConnectedModelCode = 101;  // project 100
  g_DtuId.set(QString());
  for (const OpProfile& p : Profiles()) {
    SCOPED_TRACE(p.name);
    ClearMessages();
    drive_.ClearRequests();
    // Armed only where no type guard stands in front. A guarded operation never reaches the link,
    // so the failure would stay armed and hit a later one.
    if (!p.typeGuard) drive_.FailNext(LinkStatus::NoTarget);  // what the cloud link answers without a DTU
    EXPECT_EQ(p.op(ops_).code, 2);
    ASSERT_EQ(Shown(), 1u) << "only one message when both guards fail";
    EXPECT_EQ(Texts()[0], p.typeGuard ? QStringLiteral("当前工程与驱动器类型不匹配！") : QStringLiteral("请连接驱动器！"));
    EXPECT_EQ(drive_.RequestCount(), 0u);
  }
}

TEST_F(RegisterOpsTest, PlcProjectsPassTheTypeGuardWithAnyDrive) {
  g_ProductLine = 2;
  g_DeviceModelCode = 301;
  g_ConnectedModelCode = 500;
  for (const OpProfile& p : Profiles()) {
    drive_.ClearRequests();
    EXPECT_EQ(p.op(ops_).code, 0) << p.name;
    EXPECT_EQ(drive_.RequestCount(), 1u) << p.name;
  }
  EXPECT_EQ(Shown(), 0u);
}

TEST_F(RegisterOpsTest, ReadsReturnTheReplyAndKeepItAsTheLastReply) {
  // 517 is 0x0205, so the third value crosses the wire as the bytes 2 and 5, and a swapped byte
  // order would show.
  drive_.SetRegisters(0x0103, {150, 10, 517});
  for (uint8_t protocol : {0, 1, 2}) {
    g_ProtocolMode = protocol;
    const OpResult r = ops_.ReadDriveRatingRegisters();
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.Value(0), 150);
    EXPECT_EQ(r.Value(1), 10);
    EXPECT_EQ(r.Value(2), 517);
    // Asking for a value past the end gives 0, not an error, so a caller that needs to know must
    // look at the reply's length.
    EXPECT_EQ(r.Value(3), 0) << "beyond the reply";
    const std::vector<uint8_t> payload{1, 3, 6, 0, 150, 0, 10, 0x02, 0x05};
    if (protocol == 0) {
      EXPECT_EQ(r.reply, payload) << "ASCII replies are kept decoded";
      // Asks for one byte more than the 9 of the payload; the 0 at the end shows that no LRC was
      // stored behind it.
      EXPECT_EQ(comm::RxBufferSnapshot(0, 10), std::vector<uint8_t>({1, 3, 6, 0, 150, 0, 10, 2, 5, 0}));
    } else {
      // Modes 1 and 2 both keep the CRC, which makes 9 + 2 = 11 bytes in the result as well as in
      // the receive buffer.
      const auto framed = AppendRtuCrc(payload.data(), payload.size());
      EXPECT_EQ(r.reply, framed) << "RTU replies keep their CRC";
      EXPECT_EQ(comm::RxBufferSnapshot(protocol, framed.size()), framed);
    }
  }
}

// Exception replies through the reply rules: code and message per exception code.
struct RuleCase {
  // Must match a name in Profiles exactly, as RunNamed finds the operation by it.
  const char* op;
  // Used for the project and for the connected drive, so the type guard passes. The model also
  // selects the table that turns exceptions into codes.
  uint16_t model;
  uint8_t exception;
  int code;
  const char* message;  // nullptr: none
  const char* caption;
};

// Takes the parameter interface alone, because RegisterOpsTest already derives from the test base
// class and TestWithParam would bring in a second one.
class ReplyRules : public RegisterOpsTest, public ::testing::WithParamInterface<RuleCase> {};

OpResult RunNamed(RegisterOps& o, const std::string& name) {
  for (const OpProfile& p : Profiles())
    if (name == p.name) return p.op(o);
  // ADD_FAILURE does not stop the test, so a default result is returned; a misspelt name is still
  // reported as a failure.
  ADD_FAILURE() << "no operation " << name;
  return {};
}

TEST_P(ReplyRules, ExceptionReply) {
  const RuleCase& c = GetParam();
  g_DeviceModelCode = c.model;
  g_ConnectedModelCode = c.model;
  g_ProductLine = c.model < 100 ? 0 : 1;
  // Model 200 sends its exception code one byte later, so the fake has to answer in that form for
  // the code to be found.
  drive_.SetLongExceptions(c.model == 200);
  drive_.ExceptionNext(c.exception);
  EXPECT_EQ(RunNamed(ops_, c.op).code, c.code);
  if (c.message) {
    ASSERT_EQ(Shown(), 1u);
    EXPECT_EQ(Last().text, QString::fromUtf8(c.message));
    EXPECT_EQ(Last().caption, QString::fromUtf8(c.caption));
  } else {
    EXPECT_EQ(Shown(), 0u) << Texts().join(u'|').toStdString();
  }
}

// Test names may hold only letters, digits and underscores and must be unique, so a second row
// with the same operation, model and exception would clash.
std::string RuleName(const ::testing::TestParamInfo<RuleCase>& info) {
  return std::string(info.param.op) + "_" + std::to_string(info.param.model) + "_e" +
         std::to_string(info.param.exception);
}

// The same exception means different things by model: 4 gives 32 on model 100 but 49 on 200, and 5
// gives 33 against 35. Codes without an entry end as 2. Reads return the mapped code in silence,
// WriteRegister adds a message, and its quiet form returns the code alone.
// ReadIdRegister0627Mapped shares most of the write texts but turns 7 into 2 instead of 37, and
// the manual write frame maps codes its own way, with 1 giving 38.
INSTANTIATE_TEST_SUITE_P(
    Inverter, ReplyRules,
    ::testing::Values(RuleCase{"ReadRegisters", 100, 1, 2, nullptr, nullptr},  // every exception fails
                      RuleCase{"ReadRegisters", 100, 2, 2, nullptr, nullptr},
                      RuleCase{"ReadRegisters", 100, 3, 34, nullptr, nullptr},
                      RuleCase{"ReadRegisters", 100, 4, 32, nullptr, nullptr},
                      RuleCase{"ReadRegisters", 100, 5, 33, nullptr, nullptr},
                      RuleCase{"ReadRegisters", 100, 6, 35, nullptr, nullptr},
                      RuleCase{"ReadRegisters", 100, 7, 37, nullptr, nullptr},
                      RuleCase{"ReadRegisters", 100, 9, 2, nullptr, nullptr},
                      RuleCase{"ReadRegisters", 200, 1, 48, nullptr, nullptr},
                      RuleCase{"ReadRegisters", 200, 4, 49, nullptr, nullptr},
                      RuleCase{"ReadRegisters", 200, 5, 35, nullptr, nullptr},
                      RuleCase{"ReadRegisters", 200, 6, 2, nullptr, nullptr},
                      RuleCase{"ReadRegistersQuiet", 100, 4, 32, nullptr, nullptr},
                      RuleCase{"ReadRegisterQuiet", 100, 6, 35, nullptr, nullptr},
                      RuleCase{"ReadRegistersPlain", 100, 3, 2, nullptr, nullptr},
                      RuleCase{"ReadRegisterNoTypeCheck", 100, 4, 2, nullptr, nullptr},
                      RuleCase{"WriteRegister", 100, 1, 2, "不合法地址", "错误"},
                      RuleCase{"WriteRegister", 100, 2, 2, "不合法地址", "错误"},
                      RuleCase{"WriteRegister", 100, 3, 34, "不合法的数据!", "提示"},
                      RuleCase{"WriteRegister", 100, 4, 32, "系统锁定!", "提示"},
                      RuleCase{"WriteRegister", 100, 5, 33, nullptr, nullptr},
                      RuleCase{"WriteRegister", 100, 6, 35, "请先停止运行!", "提示"},
                      RuleCase{"WriteRegister", 100, 7, 37, "密码错误!", "错误"},
                      RuleCase{"WriteRegister", 200, 1, 48, "不合法功能代码!", "错误"},
                      RuleCase{"WriteRegister", 200, 4, 49, "从机设备故障!", "错误"},
                      RuleCase{"WriteRegister", 200, 5, 35, "请先停止运行!", "提示"},
                      RuleCase{"WriteRegisterQuiet", 200, 4, 49, nullptr, nullptr},
                      RuleCase{"WriteRegisterQuiet", 100, 3, 34, nullptr, nullptr},
                      RuleCase{"ReadIdRegister0296", 100, 2, 2, nullptr, nullptr},
                      RuleCase{"ReadIdRegister0627Mapped", 100, 2, 2, "不合法地址", "错误"},
                      RuleCase{"ReadIdRegister0627Mapped", 100, 3, 34, "不合法的数据!", "提示"},
                      RuleCase{"ReadIdRegister0627Mapped", 100, 4, 32, "系统锁定!", "提示"},
                      RuleCase{"ReadIdRegister0627Mapped", 100, 5, 33, nullptr, nullptr},
                      RuleCase{"ReadIdRegister0627Mapped", 100, 6, 35, "请先停止运行!", "提示"},
                      RuleCase{"ReadIdRegister0627Mapped", 100, 7, 2, "不合法地址", "错误"},
                      RuleCase{"SendManualReadFrame", 100, 2, 2, nullptr, nullptr},
                      RuleCase{"SendManualWriteFrame", 100, 0, 7, nullptr, nullptr},
                      RuleCase{"SendManualWriteFrame", 100, 1, 38, nullptr, nullptr},
                      RuleCase{"SendManualWriteFrame", 100, 3, 35, nullptr, nullptr},
                      RuleCase{"SendManualWriteFrame", 100, 4, 2, nullptr, nullptr}),
    RuleName);

// The servo operations do not share one mapping: exception 4 is 2 for a register write but 36 for
// the servo-on command, and servo off reports a general failure. The leading space in the register
// texts is part of what is shown, so it must stay in the comparison.
INSTANTIATE_TEST_SUITE_P(
    Servo, ReplyRules,
    ::testing::Values(RuleCase{"WriteServoRegister", 0, 0, 7, " 校验失败！", "错误"},
                      RuleCase{"WriteServoRegister", 0, 1, 38, " 无权限下载！", "错误"},
                      RuleCase{"WriteServoRegister", 0, 2, 34, " 数据超限！", "错误"},
                      RuleCase{"WriteServoRegister", 0, 3, 35, " 需要去使能后下载！", "错误"},
                      RuleCase{"WriteServoRegister", 0, 4, 2, " 通讯错误！", "错误"},
                      RuleCase{"WriteServoRegisterQuiet", 0, 2, 34, nullptr, nullptr},
                      RuleCase{"WriteServoOnCommand", 0, 4, 36, nullptr, nullptr},
                      RuleCase{"WriteServoOnCommand", 0, 0, 7, nullptr, nullptr},
                      RuleCase{"WriteServoOffCommand", 0, 3, 2, "通讯错误！", "错误"},
                      RuleCase{"WriteIoForceRegister", 0, 1, 2, "通讯错误！", "错误"},
                      RuleCase{"WriteMotionRegister", 0, 2, 2, nullptr, nullptr}),
    RuleName);

TEST_F(RegisterOpsTest, WriteMessagesFollowTheParameterCodeOnlyWhenTheCallerNamesOne) {
  // Refuses each write to this register, unlike ExceptionNext, so one call serves all the writes
  // below.
  drive_.RefuseWrites(0x0105, 4);
  comm::OpOptions transfer;
  transfer.paramCode = QStringLiteral("F105");
  // The options go in with the constructor and belong to this object: ops_ writes through the same
  // drive without any code.
  RegisterOps transferOps(drive_, transfer);
  EXPECT_EQ(transferOps.WriteRegister(0x01, 0x05, 0, 1).code, 32);
  EXPECT_EQ(Last().text, QStringLiteral("F105系统锁定!"));
  // The code stays with the operations until the caller names another.
  EXPECT_EQ(transferOps.WriteRegister(0x01, 0x05, 0, 1).code, 32);
  EXPECT_EQ(Last().text, QStringLiteral("F105系统锁定!"));
  transferOps.SetParamCode(QStringLiteral("F106"));
  EXPECT_EQ(transferOps.WriteRegister(0x01, 0x05, 0, 1).code, 32);
  EXPECT_EQ(Last().text, QStringLiteral("F106系统锁定!"));

  // Operations without a code: the message stands alone, also while a
  // transfer dialog is open.
  EXPECT_EQ(ops_.WriteRegister(0x01, 0x05, 0, 1).code, 32);
  EXPECT_EQ(Last().text, QStringLiteral("系统锁定!"));
  // The open dialog must make no difference; only the options of the operations decide on the
  // prefix.
  g_ParamTransferDlgOpen = 1;
  EXPECT_EQ(ops_.WriteRegister(0x01, 0x05, 0, 1).code, 32);
  EXPECT_EQ(Last().text, QStringLiteral("系统锁定!"));
  g_ParamTransferDlgOpen = 0;

  // Language 1 gives the English text and caption, and 1033 is the Windows language ID for US
  // English. The parameter code stands in front unchanged.
  g_LanguageType = 1;
  transferOps.SetParamCode(QStringLiteral("F105"));
  EXPECT_EQ(transferOps.WriteRegister(0x01, 0x05, 0, 1).code, 32);
  EXPECT_EQ(Last().text, QStringLiteral("F105System Lock!"));
  EXPECT_EQ(Last().caption, QStringLiteral("Remind"));
  EXPECT_EQ(Last().languageId, 1033);

  // The free operation passes the caller's options too.
  comm::ScopedRegisterLink use(drive_);
  EXPECT_EQ(WriteRegister(0x01, 0x05, 0, 1, transfer).code, 32);
  EXPECT_EQ(Last().text, QStringLiteral("F105System Lock!"));
  // The code given with the call before must not stick: without options the free operation shows
  // the bare text.
  EXPECT_EQ(WriteRegister(0x01, 0x05, 0, 1).code, 32);
  EXPECT_EQ(Last().text, QStringLiteral("System Lock!"));
}

TEST_F(RegisterOpsTest, WithoutAnInstalledLinkOperationsFailWithNoTarget) {
  // Only the program installs a link (at start-up); none is installed here.
  static constexpr uint8_t kBlock[2] = {0, 1};
  struct Case {
    const char* name;
    // Yields the bare code, because WriteRegisterBlock returns an int while the other operations
    // return an OpResult.
    std::function<int()> op;
  } cases[] = {
      {"ReadRegisters", [] { return ReadRegisters(0x01, 0x05, 1).code; }},
      {"ReadRegistersQuiet", [] { return ReadRegistersQuiet(0x01, 0x05, 1).code; }},
      {"WriteRegister", [] { return WriteRegister(0x20, 0x00, 0, 1).code; }},
      {"WriteRegisterBlock", [] { return WriteRegisterBlock(std::span<const uint8_t>(kBlock), 0x0010, 10); }},
      {"ReadIdRegister0627Mapped", [] { return ReadIdRegister0627Mapped().code; }},
      {"SendManualReadFrame", [] { return SendManualReadFrame(0, 1, 0, 1, 1).code; }},
  };
  for (const Case& c : cases) {
    ClearMessages();
    EXPECT_EQ(c.op(), 2) << c.name;
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("请连接驱动器！")}) << c.name;
  }
  {
    // The link is installed only until this block ends. The read after it fails with 2 again and
    // the request count stays at 1, so nothing reaches the drive once the scope is gone.
    comm::ScopedRegisterLink use(drive_);
    drive_.SetRegister(0x0105, 7);
    EXPECT_EQ(ReadRegisters(0x01, 0x05, 1).Value(0), 7);
  }
  EXPECT_EQ(drive_.RequestCount(), 1u);
  EXPECT_EQ(ReadRegisters(0x01, 0x05, 1).code, 2);
  EXPECT_EQ(drive_.RequestCount(), 1u);
}

TEST_F(RegisterOpsTest, ServoFaultMessageHasNoPrefixAndEquipmentFailureMarksTheFault) {
  g_DeviceModelCode = 200;
  g_ConnectedModelCode = 200;
  drive_.SetLongExceptions(true);
  drive_.ExceptionNext(4);
  // With language 2 the message is dropped but the code and the fault flag must still come, so
  // neither may depend on the box being shown.
  g_LanguageType = 2;  // no box, the same codes and flags
  EXPECT_EQ(ops_.WriteRegister(0x20, 0x00, 0, 1).code, 49);
  EXPECT_EQ(Shown(), 0u);
  EXPECT_EQ(g_DriveFault.load(), 1);
  // Cleared by hand, as the quiet write below must be seen to leave it at 0 although it returns
  // the same code 49.
  g_DriveFault = 0;
  drive_.ExceptionNext(4);
  EXPECT_EQ(ops_.WriteRegisterQuiet(0x20, 0x00, 0, 1).code, 49);
  EXPECT_EQ(g_DriveFault.load(), 0);

  EXPECT_EQ(commtext::ServoWriteResultMessage(36).prefixed, false);
  EXPECT_STREQ(commtext::ServoWriteResultMessage(36).en, "Mechanical malfunction!");
}

// These replies arrive without a link failure but do not fit the request: the wrong function, or
// fewer values than asked for. Each operation must return 2 and not read values from them. {1, 3,
// 6, 0, 1, 0, 2} announces three registers and brings two.
TEST_F(RegisterOpsTest, RepliesOfTheWrongShapeFail) {
  const QString kMsg = QStringLiteral(" Recv> ...");
  drive_.SetServerMsg(kMsg);
  struct C {
    const char* op;
    std::vector<uint8_t> reply;
    const char* message;
  } cases[] = {
      // A write answered like a read, a read answered like a write.
      {"WriteRegister", {1, 3, 2, 0, 1}, "通讯失败！"},
      {"WriteServoRegister", {1, 3, 2, 0, 1}, "通讯失败！"},
      {"WriteMotionRegister", {1, 3, 2, 0, 1}, nullptr},
      {"WriteServoOffCommand", {1, 3, 2, 0, 1}, "通讯错误！"},
      {"ReadRegisters", {1, 6, 1, 5, 0, 3}, "通讯异常，请重试！"},
      {"ReadRegistersQuiet", {1, 6, 1, 5, 0, 3}, nullptr},
      {"ReadRegistersPlain", {1, 6, 0, 0x64, 0, 1}, nullptr},
      {"ReadRegisterNoTypeCheck", {1, 6, 2, 1, 0, 1}, nullptr},
      // Fewer values than asked for.
      {"ReadRegisters", {1, 3, 2, 0, 1}, "通讯异常，请重试！"},
      {"ReadDriveRatingRegisters", {1, 3, 6, 0, 1, 0, 2}, nullptr},
      {"ReadIdRegister0627Mapped", {1, 0, 2, 0, 1}, "不合法地址"},
      {"ReadIdRegister0296", {1, 0, 2, 0, 1}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + commtest::Hex(c.reply));
    ClearMessages();
    // Hands over these bytes once, in place of the drive's own answer.
    drive_.ReplyNext(c.reply);
    EXPECT_EQ(RunNamed(ops_, c.op).code, 2);
    if (c.message) {
      ASSERT_EQ(Shown(), 1u);
      const QString text = QString::fromUtf8(c.message);
      // Some operations add the server's text to their message and others do not, so both forms
      // pass.
      EXPECT_TRUE(Last().text == text || Last().text == text + kMsg) << Last().text.toStdString();
    } else {
      EXPECT_EQ(Shown(), 0u);
    }
  }
}

TEST_F(RegisterOpsTest, BlockWrite) {
  // Seven bytes make three registers, high byte first: 0x0100, 0x0005 and 0x0001. The seventh has
  // no partner and is not sent.
  const uint8_t bytes[] = {0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x7F};
  EXPECT_EQ(ops_.WriteRegisterBlock(bytes, 0x03F7, 10), 0);
  ASSERT_EQ(drive_.RequestCount(), 1u);
  EXPECT_EQ(drive_.Requests()[0].kind, Kind::Block);
  EXPECT_EQ(drive_.Requests()[0].address, 0x03F7);
  EXPECT_EQ(drive_.Requests()[0].values, std::vector<uint16_t>({0x0100, 0x0005, 0x0001})) << "the odd byte is left";
  // The third value lands two registers after the start, at 0x03F7 + 2.
  EXPECT_EQ(drive_.Register(0x03F9), 1);

  // Modes other than 9 and 10 run only the type guard.
  drive_.ClearRequests();
  // An empty DTU ID makes no difference to the other modes: they return 0 without a request or a
  // message, so 0 does not prove that anything was written.
  g_DtuId.set(QString());
  for (int mode : {4, 5, 0, 11}) EXPECT_EQ(ops_.WriteRegisterBlock(bytes, 0x000A, mode), 0);
  EXPECT_EQ(drive_.RequestCount(), 0u);
  EXPECT_EQ(Shown(), 0u);
  // Now the models differ, and even a mode that sends nothing fails with 2.
  g_ConnectedModelCode = 0;
  EXPECT_EQ(ops_.WriteRegisterBlock(bytes, 0x000A, 4), 2);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("当前工程与驱动器类型不匹配！")});

  // Refusals: the mode's text followed by the server's.
  g_ConnectedModelCode = 100;
  // The two modes differ only in the Chinese text of a refusal; in English both show the same one.
  struct C {
    int mode;
    uint8_t language;
    const char* text;
  } cases[] = {{9, 0, "网络异常，请重试！"}, {10, 0, "通讯失败！"}, {9, 1, "Communication failed!"}, {10, 1, "Communication failed!"}};
  for (const auto& c : cases) {
    ClearMessages();
    g_LanguageType = c.language;
    drive_.FailNext(LinkStatus::Refused, QStringLiteral("port busy"));
    EXPECT_EQ(ops_.WriteRegisterBlock(bytes, 0x04AF, c.mode), 2);
    EXPECT_EQ(Texts(), QStringList{QString::fromUtf8(c.text) + QStringLiteral("port busy")});
  }
  g_LanguageType = 0;
  ClearMessages();
  drive_.FailNext(LinkStatus::Unreachable);
  EXPECT_EQ(ops_.WriteRegisterBlock(bytes, 0x04AF, 9), 80);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("无法建立HTTP链接！")});
  // A block write reports the unreachable server at once, without the 1500 ms some single-register
  // operations wait.
  EXPECT_TRUE(Pauses().empty());
}

TEST_F(RegisterOpsTest, ManualFramesBuildTheLogAndTheSendBuffer) {
  g_ProtocolMode = 0;
  const OpResult ascii = ops_.SendManualReadFrame(0x00, 0x01, 0x00, 0x01, 1);
  EXPECT_EQ(ascii.code, 0);
  // The LRC is the two's complement of the sum: 1 + 3 + 0 + 1 + 0 + 1 = 6 gives FA. The line end
  // is written out as visible characters in the log text, not as real CR and LF.
  EXPECT_EQ(ascii.frameText, QStringLiteral(":010300010001FA/x0D/x0A"));
  EXPECT_FALSE(ascii.serverLine);
  const std::string head = ":010300010001";
  std::vector<uint8_t> sent(head.begin(), head.end());
  sent.push_back(0);  // only the colon and the twelve digits are kept
  // Reads 14 bytes, one beyond the 13 kept, so the closing 0 shows that neither the LRC nor the
  // line end went into the send buffer.
  EXPECT_EQ(comm::TxBufferSnapshot(0, 14), sent);

  EXPECT_EQ(ops_.SendManualWriteFrame(0x20, 0x00, 0x00, 0x01, 1).frameText, QStringLiteral(":010620000001D8/x0D/x0A"));

  g_ProtocolMode = 1;
  // The last argument is the station: 7 must lead the frame, count in its CRC and reach the link
  // with the request.
  const OpResult r = ops_.SendManualReadFrame(0x00, 0x01, 0x00, 0x01, 7);
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.frameText.isEmpty()) << "RTU adds nothing to the log's head";
  EXPECT_FALSE(r.serverLine);
  EXPECT_EQ(comm::TxBufferSnapshot(1, 8), std::vector<uint8_t>({7, 3, 0, 1, 0, 1, 0xD5, 0xAC}));
  EXPECT_EQ(drive_.Requests().back().station, std::optional<uint8_t>(7));

  // TCP: the server's text replaces the log line, whatever the frame.
  g_ProtocolMode = 2;
  drive_.SetServerMsg(QStringLiteral("Send> 010300010001D5CA Recv> 0103020005"));
  const OpResult tcp = ops_.SendManualReadFrame(0x00, 0x01, 0x00, 0x01, 1);
  EXPECT_EQ(tcp.code, 0);
  EXPECT_TRUE(tcp.serverLine);
  EXPECT_EQ(tcp.serverMsg, QStringLiteral("Send> 010300010001D5CA Recv> 0103020005"));
  // The send buffer still gets the frame with its CRC in mode 2, although the log shows the
  // server's line instead.
  EXPECT_EQ(comm::TxBufferSnapshot(2, 8), std::vector<uint8_t>({1, 3, 0, 1, 0, 1, 0xD5, 0xCA}));
  EXPECT_EQ(Shown(), 0u);
}

}  // namespace
