// Leaving during an exchange with the drive: with the cloud server holding
// Device Connect's read, Exit ends the program at once (the read is
// abandoned): no message box and no save question hold it, in both
// languages. The time from the click to the process's end is printed (about
// 1.3 s on a quiet machine, most of it the sanitizers' own end of process).
// A crowded machine stretches the clicks and the end of any process by
// seconds, so the bound is the read's own time-out (20 s from its start): an
// exit that waited for the read would end after it.
// A jog held down on the run-control page when the window is closed as a
// window manager closes it, or when the program is asked to end (SIGTERM):
// the jog's stop reaches the drive, nothing else is sent, and the program
// ends (the time from the close to its end is printed).
#include "e2e/support/ProgramTest.h"
#include "support/CloudRequestLines.h"

#include <QElapsedTimer>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace e2e {
namespace {

class LeavingEndToEnd : public ProgramTest, public ::testing::WithParamInterface<int> {
 protected:
  // The held request is the stand-in's own fault, set from the test.
  bool CloudInProcess() const override { return true; }
};

TEST_P(LeavingEndToEnd, ExitDuringDeviceConnectEndsAtOnceWithoutAMessage) {
  StartProgram(GetParam(), 100, QStringLiteral("QX71"));
  ConnectThroughCloud(kDemoInverterPort);
  User& u = user();
  // The identification read waits at the server far longer than the bound.
  cloud().HoldNext("orvan/scanPort", 60000);
  const std::size_t mark = cloud().Mark();
  u.Click(QStringLiteral("33004"));
  ASSERT_EQ(cloud().WaitForLines(mark, 1).size(), 1u);
  QElapsedTimer sinceRequest;
  sinceRequest.start();

  const QString menu = Pick("工程(P)", "Project(P)");
  u.ClickEntry(QStringLiteral("MenuBar"), menu);
  QElapsedTimer t;
  t.start();
  u.ClickEntryThatEnds(menu, Pick("退出", "Exit"));
  // A message box or the save question would keep the program: it must be
  // gone, bounded generously so that only a waiting program fails.
  ASSERT_TRUE(WaitProgramEnded(60000));
  const qint64 ms = t.elapsed(), sinceRead = sinceRequest.elapsed();
  std::printf("Exit during Device Connect (language %d): the program ended %lld ms after the click, %lld ms after "
              "the read began\n",
              GetParam(), static_cast<long long>(ms), static_cast<long long>(sinceRead));
  // The request reached the server before the timer started.
  EXPECT_LT(sinceRead, 19000) << "the exit waited for the read's time-out";
  EXPECT_EQ(cloud().LinesSince(mark).size(), 1u);  // nothing more was asked
  cloud().ReleaseHeld();
}

TEST_P(LeavingEndToEnd, AHeldJogIsStoppedWhenTheWindowClosesOrTheProgramIsAskedToEnd) {
  struct Way {
    const char* name;
    std::function<void()> close;
  };
  const Way ways[] = {
      {"the window closed", [this] { user().CloseWindow(QStringLiteral("CMainFrame")); }},
      {"SIGTERM", [this] { ASSERT_TRUE(SignalProgram(SIGTERM)); }},
  };
  constexpr int kPort = 1;  // the demo DTU's QX71
  const std::string jog = testsupport::ScanWrite(kPort, "2000", "5");
  const std::string stop = testsupport::ScanWrite(kPort, "2000", "6");
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    StartProgram(GetParam(), 100, QStringLiteral("QX71"));
    ConnectThroughCloud(kDemoInverterPort);
    User& u = user();
    u.OpenTreePage({Pick("参数设置", "Parameter settings"), Pick("运行控制", "Run control")});
    const QPoint away = u.Control(QStringLiteral("1114")).center();
    const std::size_t mark = cloud().Mark();
    u.PressDown(QStringLiteral("1982"));  // FWD JOG, held
    ASSERT_EQ(cloud().WaitForLines(mark, 1), std::vector<std::string>{jog});
    EXPECT_EQ(cloud().Register(kPort, 0x2000), 5);

    QElapsedTimer t;
    t.start();
    w.close();
    const bool ended = WaitProgramEnded(static_cast<int>(kLongWait.count()));
    const qint64 ms = t.elapsed();
    // The mouse button comes up only now, wherever the pointer is.
    u.ReleaseAt(away);
    ASSERT_TRUE(ended) << "the program still runs";
    std::printf("A held jog and %s (language %d): the program ended %lld ms after the close\n", w.name, GetParam(),
                static_cast<long long>(ms));
    EXPECT_EQ(cloud().LinesSince(mark), (std::vector<std::string>{jog, stop}));
    EXPECT_EQ(cloud().Register(kPort, 0x2000), 6);
  }
}

// Asked to end while a message box waits for its answer: the box is
// dismissed and the window closes after the code that showed it returned,
// so the program ends cleanly (nothing of a page used after it went).
TEST_P(LeavingEndToEnd, SigtermWithAMessageBoxOpenEndsTheProgramCleanly) {
  StartProgram(GetParam(), 100, QStringLiteral("QX71"));
  ConnectThroughCloud(kDemoInverterPort);
  User& u = user();
  u.OpenTreePage({Pick("参数设置", "Parameter settings"), Pick("运行控制", "Run control")});
  cloud().SetRegister(1, 0x0200, 2);  // F200: the run commands come from the keypad
  u.Click(QStringLiteral("1357"));    // forward run, refused with a message
  u.WaitMessage();
  ASSERT_TRUE(SignalProgram(SIGTERM));
  ASSERT_TRUE(WaitProgramEnded(static_cast<int>(kLongWait.count()))) << "the program still runs";
  EXPECT_FALSE(ProgramErrors().contains(QStringLiteral("Sanitizer"))) << ProgramErrors().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, LeavingEndToEnd, ::testing::Values(kChinese, kEnglish),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(i.param == kChinese ? "Chinese" : "English");
                         });

}  // namespace
}  // namespace e2e
