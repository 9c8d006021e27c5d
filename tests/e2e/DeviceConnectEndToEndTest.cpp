// Device Connect while the cloud server waits on a drive that does not
// answer: the window goes on answering, the command stays disabled until the
// answer came, then its message shows and the command is enabled again; in
// both languages. The probe's answer times while the request is held are
// printed. One sequence of exchanges at a time: a page's Upload is disabled
// and sends nothing while Device Connect waits; Run/Stop pressed during a
// page's Download goes to the drive next and the Download ends as on a
// failed write. A stop behind a read the server holds beyond the program's
// own time-out (Device Connect's, a servo page's poll) cuts that read and
// goes at once; the cut read says nothing.
#include "e2e/support/PageRows.h"
#include "e2e/support/ProgramTest.h"
#include "support/CloudRequestLines.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {
namespace {

class DeviceConnectEndToEnd : public ProgramTest, public ::testing::WithParamInterface<int> {
 protected:
  // The held request is the stand-in's own fault, set from the test.
  bool CloudInProcess() const override { return true; }
};

TEST_P(DeviceConnectEndToEnd, TheWindowAnswersWhileTheDriveIsSilent) {
  StartProgram(GetParam(), 100, QStringLiteral("QX71"));
  ConnectThroughCloud(kDemoInverterPort);
  User& u = user();
  const QString command = QStringLiteral("33004");
  ASSERT_EQ(u.Property(command, QStringLiteral("enabled")), QStringLiteral("true"));

  // The next identification request waits at the server far longer than
  // any answer below may take: a window that waited with it would answer
  // none of them in that time. The answers are each bounded generously, so
  // that only a blocked window fails the bound, not a slow machine.
  constexpr int kHeldMs = 15000;
  constexpr qint64 kBlockedMs = 5000;
  cloud().HoldNext("orvan/scanPort", kHeldMs);
  const std::size_t mark = cloud().Mark();
  u.Click(command);
  ASSERT_EQ(cloud().WaitForLines(mark, 1).size(), 1u);

  std::vector<qint64> answersUs;
  for (int i = 0; i < 10; ++i) {
    QElapsedTimer t;
    t.start();
    const std::optional<QRect> where = u.Where(command);
    answersUs.push_back(t.nsecsElapsed() / 1000);
    ASSERT_TRUE(where.has_value());
  }
  // Still under way: disabled, no message, the one request still held.
  EXPECT_EQ(u.Property(command, QStringLiteral("enabled")), QStringLiteral("false"));
  EXPECT_FALSE(u.MessageShown().has_value());
  EXPECT_EQ(cloud().LinesSince(mark).size(), 1u);
  std::vector<qint64> sorted = answersUs;
  std::sort(sorted.begin(), sorted.end());
  std::printf("window answers while Device Connect waits (language %d): median %.1f ms, longest %.1f ms of %zu\n",
              GetParam(), sorted[sorted.size() / 2] / 1000.0, sorted.back() / 1000.0, sorted.size());
  EXPECT_LT(sorted.back() / 1000, kBlockedMs);

  cloud().ReleaseHeld();
  EXPECT_EQ(u.Answer(), Pick("设备连接成功！", "Device connection successfully!"));
  u.Wait(QStringLiteral("Device Connect enabled again"),
         [&] { return u.Property(command, QStringLiteral("enabled")) == QStringLiteral("true"); });
}

// One sequence of exchanges with the drive at a time, with a slowed cloud
// server: while Device Connect waits, the Control mode page's Upload and
// Download are disabled and nothing more is asked of the drive;
// Run/Stop pressed while the page's Download waits on its first write goes
// to the drive right after it, the Download writes nothing more and ends
// with the message of a write the server could not answer.
TEST_P(DeviceConnectEndToEnd, OneSequenceAtATimeAndStopGoesOutNext) {
  StartProgram(GetParam(), 100, QStringLiteral("QX71"));
  ConnectThroughCloud(kDemoInverterPort);
  User& u = user();
  const QString upload = QStringLiteral("1514");
  const QString download = QStringLiteral("2045");
  const QString connect = QStringLiteral("33004");
  const QString runStop = QStringLiteral("32986");
  const QString enabled = QStringLiteral("enabled");
  const QString yes = QStringLiteral("true");
  const QString no = QStringLiteral("false");
  u.OpenTreePage({Pick(kSettings.zh.c_str(), kSettings.en.c_str()), Pick("控制模式", "Control mode")});
  u.Control(QStringLiteral("CIMSCFormView"));
  u.Wait(QStringLiteral("Upload enabled"), [&] { return u.Property(upload, enabled) == yes; });

  // Upload while Device Connect waits (held well within the program's own
  // time-out, released once seen): disabled, and nothing is asked.
  cloud().HoldNext("orvan/scanPort", 60000);
  std::size_t mark = cloud().Mark();
  u.Click(connect);
  ASSERT_EQ(cloud().WaitForLines(mark, 1).size(), 1u);
  u.Wait(QStringLiteral("Upload disabled"), [&] { return u.Property(upload, enabled) == no; });
  EXPECT_EQ(u.Property(download, enabled), no);
  EXPECT_EQ(cloud().LinesSince(mark).size(), 1u);
  cloud().ReleaseHeld();
  EXPECT_EQ(u.Answer(), Pick("设备连接成功！", "Device connection successfully!"));
  u.Wait(QStringLiteral("Upload enabled again"), [&] { return u.Property(upload, enabled) == yes; });
  EXPECT_EQ(u.Property(download, enabled), yes);
  EXPECT_FALSE(u.MessageShown().has_value());

  // The Download needs values: an upload first. The drive takes a stop
  // from the communication (F201 = 3).
  u.Click(upload);
  EXPECT_EQ(u.Answer(), Pick(kUploaded.zh.c_str(), kUploaded.en.c_str()));
  cloud().SetRegister(1, 0x0201, 3);

  // Run/Stop while the Download's first write waits at the server. The
  // stop's first request is held in its turn, so that the Download's end
  // shows before the stop's message.
  cloud().HoldNext("orvan/scanPort", 60000);
  mark = cloud().Mark();
  u.Click(download);
  const std::vector<std::string> first = cloud().WaitForLines(mark, 1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_NE(first[0].find("&isRead=false&dataType=16&isRtu=true&address=106&"), std::string::npos) << first[0];
  EXPECT_EQ(u.Property(connect, enabled), no);
  cloud().HoldNext("orvan/scanPort", 60000);
  u.Click(runStop);  // enabled: never held back (a click waits for that)
  cloud().ReleaseHeld();
  // The held write answered, the Download asks nothing more and, cut short
  // by the stop, ends quietly; the stop's read is the next request, and the
  // stop's message the first the user sees.
  std::vector<std::string> lines = cloud().WaitForLines(mark, 2);
  ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[1], testsupport::ScanRead(1, "201"));
  EXPECT_FALSE(u.MessageShown().has_value());
  cloud().ReleaseHeld();
  EXPECT_EQ(u.Answer(), Pick("停机指令已发送！", "The Stop command has been sent!"));
  u.Wait(QStringLiteral("Download enabled again"), [&] { return u.Property(download, enabled) == yes; });
  EXPECT_FALSE(u.MessageShown().has_value());
  // Then only the stop's command write: no other write of the Download.
  lines = cloud().LinesSince(mark);
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[2], testsupport::ScanWrite(1, "2000", "4"));
}

// A stop behind Device Connect's identification read, which the server
// holds far beyond the program's own time-out: the read is cut, the stop's
// requests reach the server long before that time-out, and Device Connect,
// cut short, says nothing: the stop's own result is the one message (the
// toolbar's Stop, the run-control page's DEC STOP and FREE STOP).
TEST_P(DeviceConnectEndToEnd, AStopCutsTheHeldReadAndSaysOnlyItsOwnResult) {
  struct Row {
    const char* name;
    std::pair<const char*, const char*> page;  // opened first (Chinese, English); none when empty
    const char* stop;
    std::vector<std::string> sent;  // the stop's requests
    std::optional<Said> said;       // the stop's own message
  };
  const Said stopSent{"停机指令已发送！", "The Stop command has been sent!"};
  const Row rows[] = {
      {"the toolbar's Stop", {}, "32986", {testsupport::ScanRead(1, "201"), testsupport::ScanWrite(1, "2000", "4")},
       stopSent},
      {"DEC STOP", {"运行控制", "Run control"}, "1359", {testsupport::ScanWrite(1, "2000", "3")}, std::nullopt},
      {"FREE STOP", {"运行控制", "Run control"}, "1980", {testsupport::ScanWrite(1, "2000", "4")}, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    StartProgram(GetParam(), 100, QStringLiteral("QX71"));
    ConnectThroughCloud(kDemoInverterPort);
    User& u = user();
    cloud().SetRegister(1, 0x0200, 3);  // F200: the run commands come from the link
    cloud().SetRegister(1, 0x0201, 3);  // F201: so do the stops
    if (r.page.first != nullptr) u.OpenTreePage({Pick(kSettings.zh.c_str(), kSettings.en.c_str()), Pick(r.page.first, r.page.second)});
    const QString connect = QStringLiteral("33004");
    // The identification read waits at the server far longer than the
    // program's own time-out (20 s from its start).
    cloud().HoldNext("orvan/scanPort", 60000);
    const std::size_t mark = cloud().Mark();
    u.Click(connect);
    ASSERT_EQ(cloud().WaitForLines(mark, 1).size(), 1u);
    QElapsedTimer sinceRead;
    sinceRead.start();
    u.Click(QString::fromUtf8(r.stop));
    const std::vector<std::string> lines = cloud().WaitForLines(mark, 1 + r.sent.size());
    const qint64 ms = sinceRead.elapsed();
    ASSERT_EQ(lines.size(), 1 + r.sent.size()) << ::testing::PrintToString(lines);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), r.sent);
    std::printf("%s behind a held read (language %d): its requests at the server %lld ms after the read's\n", r.name,
                GetParam(), static_cast<long long>(ms));
    // The read reached the server before the timer started.
    EXPECT_LT(ms, 19000) << "the stop waited for the read's time-out";
    if (r.said) {
      EXPECT_EQ(u.Answer(), Pick(r.said->zh.c_str(), r.said->en.c_str()));
    }
    u.Wait(QStringLiteral("Device Connect enabled again"),
           [&] { return u.Property(connect, QStringLiteral("enabled")) == QStringLiteral("true"); });
    EXPECT_FALSE(u.MessageShown().has_value()) << "Device Connect, cut short, says nothing";
    EXPECT_EQ(cloud().LinesSince(mark).size(), 1 + r.sent.size()) << "Device Connect asked nothing more";
    cloud().ReleaseHeld();
  }
}

// A servo page's stop behind the page's own poll, which the server holds
// far beyond the program's own time-out: the multi-step run's Stop behind
// its poll of the run, the IO page's Exit behind its forcing poll. The
// stop's first write reaches the server long before that time-out, and the
// cut poll says nothing (no "Server data parsing error!").
TEST_P(DeviceConnectEndToEnd, AServoStopCutsItsPagesHeldPoll) {
  using testsupport::ScanRead;
  using testsupport::ScanWrite;
  constexpr int kPort = 2;  // the demo DTU's VT31
  struct Row {
    const char* name;
    std::pair<const char*, const char*> folder, page;  // Chinese, English
    std::function<void(User&, CloudSim&, std::size_t mark)> prepare;
    const char* poll;   // the address the page's poll reads, held
    const char* stop;
    std::string sent;   // the stop's first write
    std::string last;   // and its last
  };
  const Row rows[] = {
      {"the multi-step run's Stop", {"运动控制", "Motion control"}, {"多段位置", "Multi-step position"},
       [&](User& u, CloudSim& c, std::size_t mark) {
         StartEndlessMultiStepRun(kPort, mark);  // goes on until Stop
         WaitRequest(mark, ScanWrite(kPort, "2779", "0"));  // the start's pulse ended
       },
       "64", "1949", ScanWrite(kPort, "2779", "200"), ScanWrite(kPort, "2779", "0")},
      {"the IO page's Exit", {"端子配置", "Terminals"}, {"IO端子配置", "IO terminals"},
       [&](User& u, CloudSim& c, std::size_t mark) {
         u.Click(QStringLiteral("1250"));  // Forced Output
         u.Click(QStringLiteral("1267"));  // DO1 forced
         WaitRequest(mark, ScanWrite(kPort, "2778", "1"));
       },
       "39D", "1941", ScanWrite(kPort, "2778", "0"), ScanWrite(kPort, "278A", "0")},
  };
  const Said parseError{"服务器数据解析错误！", "Server data parsing error!"};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    StartProgram(GetParam(), 0, QStringLiteral("VT31"));
    ConnectThroughCloud(QStringLiteral("伺服 VT31"));
    User& u = user();
    u.OpenTreePage({Pick(r.folder.first, r.folder.second), Pick(r.page.first, r.page.second)});
    r.prepare(u, cloud(), cloud().Mark());
    // The page's next poll waits at the server far longer than the
    // program's own time-out (20 s from its start).
    const std::size_t before = cloud().Mark();
    cloud().HoldNext("orvan/scanPort", 60000);
    u.Wait(QStringLiteral("the poll held"), [&] { return cloud().Mark() > before; });
    const std::size_t mark = cloud().Mark();
    const std::string held = cloud().LinesSince(before).front();
    ASSERT_TRUE(held.find("isRead=true") != std::string::npos &&
                held.find(std::string("&address=") + r.poll + "&") != std::string::npos)
        << "the held request is the page's poll: " << held;
    QElapsedTimer sinceRead;
    sinceRead.start();
    u.Click(QString::fromUtf8(r.stop));
    WaitRequest(mark, r.sent);
    const qint64 ms = sinceRead.elapsed();
    std::printf("%s behind its page's held poll (language %d): its write at the server %lld ms after the poll\n",
                r.name, GetParam(), static_cast<long long>(ms));
    EXPECT_LT(ms, 19000) << "the stop waited for the poll's time-out";
    // Until the stop's last write: the cut poll has said what it says by
    // then.
    WaitRequest(mark, r.last);
    for (std::optional<Message> m = u.MessageShown(); m; m = u.MessageShown()) {
      EXPECT_NE(m->text, Pick(parseError.zh.c_str(), parseError.en.c_str())) << "the cut poll said its failure";
      u.Answer();
    }
    cloud().ReleaseHeld();
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, DeviceConnectEndToEnd, ::testing::Values(kChinese, kEnglish),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(i.param == kChinese ? "Chinese" : "English");
                         });

}  // namespace
}  // namespace e2e
