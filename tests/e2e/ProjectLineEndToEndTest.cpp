// The serial line a project names is the one its serial requests go to,
// whatever line the program opened before: in the real Velmora under an X
// server, in each language. The program starts with an inverter project
// whose line is the test's own pseudo-terminal (the other drive's line),
// reaches that drive through the cloud and opens its line with
// Communication Setting's Connect. Then, with Open Project, a saved
// inverter project whose control writes go out as broadcasts on its own
// line (another pseudo-terminal of the test's): the run-control page's
// decelerate-to-stop reaches that line, and nothing reaches the line
// opened before. Then a saved servo project on the line of the demo VT31
// (the cloud stand-in serves it on a pseudo-terminal): its port through
// the cloud, Device Connect, and the oscilloscope's Run draws samples with
// no box, while neither line opened before hears anything. Both lines of
// the test answer nothing: a request that went to one of them would show
// as the request it heard and, for the oscilloscope, as the timeout box.
#include "e2e/support/ProgramTest.h"

#include "comm/core/ModbusFrame.h"
#include "support/ScriptedPeer.h"
#include "support/Utf8.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using e2e::kChinese;
using e2e::kEnglish;
using testsupport::ScriptedPeer;
using testsupport::Send;

constexpr int kServoPort = 2;  // the demo VT31, station 2

std::string Describe(const std::vector<RequestPayload>& requests) {
  std::string s;
  char item[32];
  for (const RequestPayload& q : requests) {
    std::snprintf(item, sizeof item, "[%u %u %04X %04X]", q[0], q[1], FrameWord(&q[2]), FrameWord(&q[4]));
    s += item;
  }
  return s.empty() ? "nothing" : s;
}

class ProjectLineEndToEnd : public e2e::ProgramTest, public ::testing::WithParamInterface<int> {
 protected:
  ProjectLineEndToEnd() { ServeOnSerial({kServoPort}); }

  void OpenProject(const QString& path) {
    e2e::User& u = user();
    // Greyed while a sequence of the page before runs (the stop's).
    u.Wait(QStringLiteral("Open Project enabled"),
           [&] { return u.Property(QStringLiteral("32772"), QStringLiteral("enabled")) == QStringLiteral("true"); });
    OpenProjectFile(path);
  }

  // Lines that hear requests and answer none.
  ScriptedPeer other_{kProtocolRtu, [](int, const RequestPayload&) { return std::vector<Send>{}; }};
  ScriptedPeer named_{kProtocolRtu, [](int, const RequestPayload&) { return std::vector<Send>{}; }};
};

TEST_P(ProjectLineEndToEnd, RequestsGoToTheLineOfTheProjectOpened) {
  const int language = GetParam();
  e2e::ProjectLine otherLine;
  otherLine.port = QString::fromStdString(other_.path());
  otherLine.station = 1;
  e2e::ProjectLine broadcastLine;
  broadcastLine.port = QString::fromStdString(named_.path());
  broadcastLine.station = 1;
  broadcastLine.broadcast = 1;
  const QString broadcastProject = workDir() + QStringLiteral("/broadcast.vpj");
  ASSERT_TRUE(e2e::WriteNewProject(broadcastProject, 100, QStringLiteral("QX71"), broadcastLine));
  e2e::ProjectLine servoLine;
  servoLine.port = cloud().SerialPath(kServoPort);
  servoLine.station = kServoPort;
  const QString servoProject = workDir() + QStringLiteral("/servo.vpj");
  ASSERT_TRUE(e2e::WriteNewProject(servoProject, 0, QStringLiteral("VT31"), servoLine));

  // The other drive reached through the cloud, its line opened by Connect.
  StartProgram(language, 100, QStringLiteral("QX71"), otherLine);
  e2e::User& u = user();
  ConnectThroughCloud(e2e::kDemoInverterPort);
  OpenCommunicationSettings();
  EXPECT_EQ(u.Text(QStringLiteral("1013")), otherLine.port);
  u.Click(QStringLiteral("1011"));  // Connect
  EXPECT_EQ(u.Answer(), Pick("连接成功！", " Connect successfully!"));
  u.WaitWindowGone(QStringLiteral("CComSetDlg"));

  // The broadcast project: a stop goes out on its own line.
  OpenProject(broadcastProject);
  u.OpenTreePage({Pick("参数设置", "Parameter settings"), Pick("运行控制", "Run control")});
  u.Click(QStringLiteral("1359"));  // decelerate to stop
  ASSERT_TRUE(named_.WaitRequests(1)) << "the stop never reached the project's line";
  ASSERT_TRUE(other_.WaitSettled());
  const RequestPayload stop = MakeRequestPayload(0, kFnWriteSingle, 0x2000, 3);
  EXPECT_EQ(Describe(named_.RequestsRead()), Describe({stop}));
  EXPECT_EQ(Describe(other_.RequestsRead()), "nothing");
  std::optional<e2e::Message> box = u.MessageShown();
  ASSERT_FALSE(box.has_value()) << box->text.toStdString();

  // The saved servo project: its oscilloscope streams on its line.
  OpenProject(servoProject);
  ChooseMenuEntry("云用户(U)", "Users(U)", "DTU列表", "DTU List");
  OpenDemoDtu();
  ChoosePortAndConnect(U("伺服 VT31"));
  StreamTheOscilloscope();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(named_.WaitSettled());
  ASSERT_TRUE(other_.WaitSettled());
  EXPECT_EQ(Describe(named_.RequestsRead()), Describe({stop})) << "the line of the project before";
  EXPECT_EQ(Describe(other_.RequestsRead()), "nothing");
  box = u.MessageShown();
  EXPECT_FALSE(box.has_value()) << box->text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, ProjectLineEndToEnd, ::testing::Values(kChinese, kEnglish),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(i.param == kChinese ? "Chinese" : "English");
                         });

}  // namespace
