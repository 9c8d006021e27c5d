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
// Every close-time write of the servo pages reaches the drive whichever way
// the program is asked to end (SIGTERM, SIGHUP, SIGINT): the jog's, the
// tuning's and the home return's servo switched off, the IO page's forcing
// released, the multi-step run's forced STOP taken back and its servo off.
// A modal cloud dialog's request held by the server (the login, the DTU
// port's choice, the copy stick's Backup, which the server answers by
// reading the drive): the window's close (which the dialog blocks) or
// SIGTERM abandons the request, dismisses the dialogs and ends the program,
// long before the request's own time-out; nothing of the request is said.
// (The copy stick's Restore writes the drive: it is not cut.)
// Every ending during an identification start (its start's write held, or
// its waiting dialog up) ends, cancelling the identification; a second
// close or a signal while leaving keeps the window until the end. A
// worker's exception ends the program through the leaving sequence, and so
// does the display that goes away.
#include "e2e/support/ProgramTest.h"
#include "support/CloudRequestLines.h"

#include <QElapsedTimer>

#include <algorithm>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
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

// The same for the display that goes away (kDisplayLost), and with Device
// Connect's box left up when the program is asked to end (`boxUp`): the
// program ends with a normal status.
TEST_P(LeavingEndToEnd, EveryCloseTimeWriteReachesTheDriveWhateverSignalEndsTheProgram) {
  using testsupport::ScanRead;
  using testsupport::ScanWrite;
  constexpr int kPort = 2;  // the demo DTU's VT31
  constexpr int kDisplayLost = 0;  // no signal: the X display stops
  struct Row {
    const char* name;
    int signal;
    bool boxUp;  // Device Connect's box waits for its answer as the program is asked to end
    std::pair<const char*, const char*> folder, page;  // Chinese, English
    std::function<void(User&, CloudSim&, std::size_t mark)> prepare;  // the page brought to its state
    std::vector<std::string> closing;  // written after the signal, in this order
    // Written at some point after the row began: one line after the other.
    std::vector<std::string> sinceStart = {};
  };
  // Waits for `line` among the requests since `mark`.
  const Row rows[] = {
      {"jog's servo on, SIGTERM", SIGTERM, false, {"调试工具", "Commissioning tools"}, {"点动", "Jog"},
       [&](User& u, CloudSim& c, std::size_t mark) {
         u.Click(QStringLiteral("1942"));  // Servo ON
         WaitRequest(mark, ScanWrite(kPort, "63", "9"));
       },
       {ScanWrite(kPort, "63", "2")}},
      {"tuning's servo on, SIGHUP", SIGHUP, false, {"调试工具", "Commissioning tools"}, {"电机参数整定", "Motor parameter tuning"},
       [&](User& u, CloudSim& c, std::size_t mark) {
         u.Choose(QStringLiteral("1358"), Pick("1:离线惯量识别", "1:Offline identification"));
         u.Click(QStringLiteral("1749"));  // Servo ON for an inertia run
         WaitRequest(mark, ScanWrite(kPort, "63", "9"));
       },
       {ScanWrite(kPort, "63", "2")}},
      {"IO page's forcing, SIGINT", SIGINT, false, {"端子配置", "Terminals"}, {"IO端子配置", "IO terminals"},
       [&](User& u, CloudSim& c, std::size_t mark) {
         u.Click(QStringLiteral("1250"));  // Forced Output
         u.Click(QStringLiteral("1267"));  // DO1 forced
         WaitRequest(mark, ScanWrite(kPort, "2778", "1"));
       },
       {ScanWrite(kPort, "2778", "0"), ScanWrite(kPort, "2779", "0"), ScanWrite(kPort, "277A", "0"),
        ScanWrite(kPort, "278A", "0")}},
      {"home return's servo on, SIGINT", SIGINT, false, {"运动控制", "Motion control"}, {"原点回归", "Home return"},
       [&](User& u, CloudSim& c, std::size_t mark) {
         c.SetRegister(kPort, 0x0004, 0);  // Po004 off: the page sets it and puts it back
         u.Click(QStringLiteral("1957"));  // Servo ON
         WaitRequest(mark, ScanWrite(kPort, "64", "1"));
       },
       {ScanWrite(kPort, "64", "0"), ScanWrite(kPort, "4", "0")}},
      {"multi-step run stopped, SIGTERM", SIGTERM, false, {"运动控制", "Motion control"}, {"多段位置", "Multi-step position"},
       [&](User& u, CloudSim& c, std::size_t mark) {
         StartEndlessMultiStepRun(kPort, mark);  // goes on until Stop
         u.Click(QStringLiteral("1949"));  // Stop: STOP forced
         WaitRequest(mark, ScanWrite(kPort, "2779", "200"));
       },
       // The servo off; the forced STOP taken back (by the close or its pulse).
       {ScanWrite(kPort, "64", "0")},
       {ScanWrite(kPort, "2779", "200"), ScanWrite(kPort, "2779", "0")}},
      {"jog's servo on, the display lost", kDisplayLost, false, {"调试工具", "Commissioning tools"}, {"点动", "Jog"},
       [&](User& u, CloudSim& c, std::size_t mark) {
         u.Click(QStringLiteral("1942"));
         WaitRequest(mark, ScanWrite(kPort, "63", "9"));
       },
       {ScanWrite(kPort, "63", "2")}},
      {"tuning's servo on, SIGTERM with a box up", SIGTERM, true, {"调试工具", "Commissioning tools"},
       {"电机参数整定", "Motor parameter tuning"},
       [&](User& u, CloudSim& c, std::size_t mark) {
         u.Choose(QStringLiteral("1358"), Pick("1:离线惯量识别", "1:Offline identification"));
         u.Click(QStringLiteral("1749"));
         WaitRequest(mark, ScanWrite(kPort, "63", "9"));
       },
       {ScanWrite(kPort, "63", "2")}},
      {"IO page's forcing, the display lost with a box up", kDisplayLost, true, {"端子配置", "Terminals"},
       {"IO端子配置", "IO terminals"},
       [&](User& u, CloudSim& c, std::size_t mark) {
         u.Click(QStringLiteral("1250"));
         u.Click(QStringLiteral("1267"));
         WaitRequest(mark, ScanWrite(kPort, "2778", "1"));
       },
       {ScanWrite(kPort, "2778", "0"), ScanWrite(kPort, "2779", "0"), ScanWrite(kPort, "277A", "0"),
        ScanWrite(kPort, "278A", "0")}},
      {"home return's servo on, the display lost", kDisplayLost, false, {"运动控制", "Motion control"},
       {"原点回归", "Home return"},
       [&](User& u, CloudSim& c, std::size_t mark) {
         c.SetRegister(kPort, 0x0004, 0);
         u.Click(QStringLiteral("1957"));
         WaitRequest(mark, ScanWrite(kPort, "64", "1"));
       },
       {ScanWrite(kPort, "64", "0"), ScanWrite(kPort, "4", "0")}},
      {"multi-step run stopped, the display lost with a box up", kDisplayLost, true, {"运动控制", "Motion control"},
       {"多段位置", "Multi-step position"},
       [&](User& u, CloudSim& c, std::size_t mark) {
         StartEndlessMultiStepRun(kPort, mark);
         u.Click(QStringLiteral("1949"));
         WaitRequest(mark, ScanWrite(kPort, "2779", "200"));
       },
       {ScanWrite(kPort, "64", "0")},
       {ScanWrite(kPort, "2779", "200"), ScanWrite(kPort, "2779", "0")}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    StartProgram(GetParam(), 0, QStringLiteral("VT31"));
    ConnectThroughCloud(QStringLiteral("伺服 VT31"));
    User& u = user();
    u.OpenTreePage({Pick(r.folder.first, r.folder.second), Pick(r.page.first, r.page.second)});
    const std::size_t start = cloud().Mark();
    r.prepare(u, cloud(), start);
    if (r.boxUp) {
      u.Click(QStringLiteral("33004"));  // Device Connect
      u.WaitMessage();
    }
    const std::size_t mark = cloud().Mark();
    if (r.signal == kDisplayLost) StopDisplay();
    else ASSERT_TRUE(SignalProgram(r.signal));
    ASSERT_TRUE(WaitProgramEnded(static_cast<int>(kLongWait.count()))) << "the program still runs";
    EXPECT_EQ(ProgramExitCode(), 0) << ProgramErrors().toStdString();
    // The close-time writes, in order, among what was sent after the signal.
    std::vector<std::string> writes;
    for (const std::string& line : cloud().LinesSince(mark)) {
      if (line.find("isRead=false") != std::string::npos) writes.push_back(line);
    }
    auto at = writes.begin();
    for (const std::string& w : r.closing) {
      at = std::find(at, writes.end(), w);
      ASSERT_NE(at, writes.end()) << w << " was not written after the signal";
    }
    const std::vector<std::string> all = cloud().LinesSince(start);
    auto since = all.begin();
    for (const std::string& w : r.sinceStart) {
      since = std::find(since, all.end(), w);
      ASSERT_NE(since, all.end()) << w << " was not written in its order";
    }
    EXPECT_FALSE(ProgramErrors().contains(QStringLiteral("Sanitizer"))) << ProgramErrors().toStdString();
  }
}

TEST_P(LeavingEndToEnd, ACloseOrQuitDuringAModalCloudDialogsRequestAbandonsIt) {
  struct Way {
    const char* name;
    std::function<void()> close;
  };
  const Way ways[] = {
      {"the window closed", [this] { user().CloseWindow(QStringLiteral("CMainFrame")); }},
      {"SIGTERM", [this] { ASSERT_TRUE(SignalProgram(SIGTERM)); }},
  };
  struct Dialog {
    const char* name;
    const char* heldPath;
    std::function<void(User&)> upTo;  // opens the dialog and fills it in
    std::function<void(User&)> send;  // what sends the held request
  };
  const Dialog dialogs[] = {
      {"login", "users/login", [this](User&) { OpenLogin(); }, [](User& u) { u.Click(QStringLiteral("2494")); }},
      {"DTU port choice", "orvan/scanPort", [this](User&) { LogInUpToThePortList(); },
       [](User& u) { u.DoubleClickEntry(QStringLiteral("2501"), kDemoInverterPort); }},
      {"copy stick's backup", "orvan/backupConf",
       [this](User& u) {
         ConnectThroughCloud(kDemoInverterPort);
         u.Click(QStringLiteral("32985"));
         u.WaitWindow(QStringLiteral("CUDCopyDlg"));
       },
       [](User& u) {
         u.Click(QStringLiteral("1593"));  // Backup: its transfer dialog
         u.WaitWindow(QStringLiteral("CDlgDownLoad"));
         u.Click(QStringLiteral("1005"));  // its start
       }},
  };
  for (const Dialog& d : dialogs) {
    for (const Way& w : ways) {
      SCOPED_TRACE(std::string(d.name) + ", " + w.name);
      StartProgram(GetParam(), 100, QStringLiteral("QX71"));
      User& u = user();
      d.upTo(u);
      // Held far longer than the request's own time-out (15 s; the backup's 20 s).
      cloud().HoldNext(d.heldPath, 60000);
      const std::size_t mark = cloud().Mark();
      d.send(u);
      // The dialog's own earlier requests may still come in first.
      std::vector<std::string> lines;
      const auto held = [&] {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(d.heldPath) != std::string::npos; });
      };
      for (std::size_t n = 1; !held(); n = lines.size() + 1) {
        lines = cloud().WaitForLines(mark, n);
        ASSERT_GE(lines.size(), n) << "the held request never came";
      }
      QElapsedTimer sinceRequest;
      sinceRequest.start();
      w.close();
      ASSERT_TRUE(WaitProgramEnded(static_cast<int>(kLongWait.count()))) << "the program still runs";
      const qint64 ms = sinceRequest.elapsed();
      std::printf("%s during the %s's request (language %d): the program ended %lld ms after the request began\n",
                  w.name, d.name, GetParam(), static_cast<long long>(ms));
      // A program that waited for the request ended after its time-out.
      EXPECT_LT(ms, 14000) << "the close waited for the request";
      EXPECT_EQ(cloud().LinesSince(mark), lines);  // nothing more was asked
      EXPECT_FALSE(ProgramErrors().contains(QStringLiteral("Sanitizer"))) << ProgramErrors().toStdString();
      cloud().ReleaseHeld();
    }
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

// An identification started on a model 200 drive, ended every way while its
// start's write W 0x2000 := 1 is held at the server (its answer then cut:
// the command may have reached the drive), or while its waiting dialog is
// up: the program ends once the write was answered (the tab's page goes at
// once, while the write is still held), and the identification is
// cancelled as its Cancel cancels it (0x2000 := 3, then F800 := 0); the
// read-back never comes. With its first
// write F800 := 1 held so instead, the ending, or the toolbar's Stop, takes
// F800 back (F800 := 0) once that write's answer failed, before the program
// ends, and the start command never goes. What the toolbar's Stop did is
// what reached the drive: taken (0x2000 := 4), nothing writes the
// identification's stop over it, and during the waiting dialog it ends the
// identification (F800 := 0, the dialog closed); refused by F201, it
// stopped nothing, and the identification stops its own way. A second
// close or a signal while the window leaves changes nothing and the window
// stays until the program ends. The time from the close to the end is
// printed.
TEST_P(LeavingEndToEnd, EveryEndingDuringAnIdentificationStartEnds) {
  using testsupport::ScanRead;
  using testsupport::ScanWrite;
  constexpr int kPort = 4;
  // The page's name in the test's language (Pick follows the program
  // started last: asked once one runs).
  const auto page = [this] { return Pick("参数辨识", "Parameter identification"); };
  // Until the window waits for the exchange with the drive to end.
  const auto leaving = [this] {
    user().Wait(QStringLiteral("the window leaving"),
                [this] { return AskProgram({QStringLiteral("serving")}).fields.value(0) == QStringLiteral("1"); });
  };
  const auto closeWindow = [this] { user().CloseWindow(QStringLiteral("CMainFrame")); };
  enum class Held { StartCommand, F800, Dialog };
  struct Way {
    const char* name;
    std::function<void()> end;
    bool programEnds;  // else only the page goes, or nothing (a stop)
    std::vector<Held> during;
    // A stop: the page and the program go on; F201 as the drive holds it
    // (above 2: the drive takes the stop).
    bool stop = false;
    int f201 = 3;
  };
  const Way ways[] = {
      {"the window closed", closeWindow, true, {Held::StartCommand, Held::F800, Held::Dialog}},
      {"the window closed twice",
       [&] {
         closeWindow();
         leaving();
         closeWindow();
         EXPECT_TRUE(user().Shown(QStringLiteral("CMainFrame"))) << "the second close hid the window";
       },
       true,
       {Held::StartCommand}},
      {"SIGTERM", [this] { ASSERT_TRUE(SignalProgram(SIGTERM)); }, true,
       {Held::StartCommand, Held::F800, Held::Dialog}},
      {"SIGTERM after the window's close",
       [&] {
         closeWindow();
         leaving();
         ASSERT_TRUE(SignalProgram(SIGTERM));
         EXPECT_TRUE(user().Shown(QStringLiteral("CMainFrame"))) << "the signal hid the window";
       },
       true,
       {Held::StartCommand}},
      {"the page's tab closed", [&] { user().CloseTab(QStringLiteral("MdiTabs"), page()); }, false,
       {Held::StartCommand, Held::F800}},
      {"the toolbar's Stop", [&] { user().Click(QStringLiteral("32986")); }, false,
       {Held::StartCommand, Held::F800, Held::Dialog}, true},
      {"the toolbar's Stop refused by F201", [&] { user().Click(QStringLiteral("32986")); }, false,
       {Held::StartCommand, Held::Dialog}, true, 2},
  };
  for (const Held held : {Held::StartCommand, Held::F800, Held::Dialog}) {
    const bool dialogUp = held == Held::Dialog;
    for (const Way& w : ways) {
      if (std::find(w.during.begin(), w.during.end(), held) == w.during.end()) continue;
      SCOPED_TRACE(std::string(w.name) + (dialogUp               ? ", the waiting dialog up"
                                          : held == Held::F800 ? ", its F800 write held"
                                                               : ", the start's write held"));
      // The write held, and what must follow it: the stop's own word where
      // the drive takes it, then the take-backs.
      const std::string startCommand = ScanWrite(kPort, "2000", "1");
      const std::string started = held == Held::F800 ? ScanWrite(kPort, "800", "1") : startCommand;
      const bool stopped = w.stop && w.f201 > 2;
      std::vector<std::string> cancel;
      if (stopped) cancel.push_back(ScanWrite(kPort, "2000", "4"));
      else if (held != Held::F800) cancel.push_back(ScanWrite(kPort, "2000", "3"));
      cancel.push_back(ScanWrite(kPort, "800", "0"));
      cloud().AddPort(kPort, "VT17-Z", "QX71");
      StartProgram(GetParam(), 200, QStringLiteral("VT17-Z"));
      ConnectThroughCloud(QStringLiteral("VT17-Z"));
      cloud().SetRegister(kPort, 0x0201, static_cast<uint16_t>(w.f201));
      User& u = user();
      u.OpenTreePage({Pick("系统监控", "System monitoring"), page()});
      const std::size_t mark = cloud().Mark();
      // The tab's close is looked at while the write is still held: held
      // until the test lets it go (the program's own time-out comes first).
      const bool tabClosed = !w.programEnds && !w.stop;
      const int holdMs = tabClosed ? 60000 : 5000;
      if (held == Held::StartCommand)
        cloud().HoldNext("orvan/scanPort", holdMs, "isRead=false&dataType=16&isRtu=true&address=2000&length=1");
      if (held == Held::F800)
        cloud().HoldNext("orvan/scanPort", holdMs, "isRead=false&dataType=16&isRtu=true&address=800&length=1");
      u.Click(QStringLiteral("1800"));  // Start
      if (dialogUp) {
        u.Wait(QStringLiteral("the waiting dialog"), [&] { return u.Shown(QStringLiteral("1802")); });
      } else {
        u.Wait(QString::fromStdString(started), [&] {
          const std::vector<std::string> got = cloud().LinesSince(mark);
          return std::find(got.begin(), got.end(), started) != got.end();
        });
      }
      QElapsedTimer t;
      t.start();
      w.end();
      if (tabClosed) {
        // The page goes at once, as the jog and list pages do, while its
        // plan's write is still held; what follows the write comes after.
        u.Wait(QStringLiteral("the page gone"), [&] { return !u.HasEntry(QStringLiteral("MdiTabs"), page()); });
        const std::vector<std::string> meanwhile = cloud().LinesSince(mark);
        EXPECT_EQ(std::find(meanwhile.begin(), meanwhile.end(), cancel.back()), meanwhile.end())
            << "the page stayed until its plan's write was answered";
        cloud().ReleaseHeld();
      }
      if (w.programEnds) {
        ASSERT_TRUE(WaitProgramEnded(static_cast<int>(kLongWait.count())))
            << "the program still runs: " << u.Describe().toStdString();
        std::printf("%s during an identification start (%s, language %d): the program ended %lld ms after the "
                    "end was asked\n",
                    w.name, dialogUp ? "its dialog up" : held == Held::F800 ? "its F800 write held 5 s" : "its start command held 5 s", GetParam(),
                    static_cast<long long>(t.elapsed()));
      } else {
        if (w.stop) {
          // The stop's own message, answered.
          u.WaitMessage();
          u.Answer();
        }
        if (dialogUp && !stopped) {
          // A stop that wrote nothing left the identification running.
          EXPECT_TRUE(u.Shown(QStringLiteral("1802"))) << "a stop that wrote nothing closed the waiting dialog";
          u.Click(QStringLiteral("1802"));  // Cancel
        }
        u.Wait(QStringLiteral("the cancel's writes"), [&] {
          const std::vector<std::string> got = cloud().LinesSince(mark);
          return std::find(got.begin(), got.end(), cancel.back()) != got.end();
        });
        if (dialogUp) u.Wait(QStringLiteral("the waiting dialog closed"), [&] { return !u.Shown(QStringLiteral("1802")); });
        if (!w.stop) {
          u.Wait(QStringLiteral("the page gone"), [&] { return !u.HasEntry(QStringLiteral("MdiTabs"), page()); });
        }
      }
      const std::vector<std::string> lines = cloud().LinesSince(mark);
      auto at = std::find(lines.begin(), lines.end(), started);
      ASSERT_NE(at, lines.end()) << "the start was not written";
      for (const std::string& line : cancel) {
        at = std::find(at, lines.end(), line);
        ASSERT_NE(at, lines.end()) << line << " was not written after the start";
      }
      if (held == Held::F800) {
        EXPECT_EQ(std::find(lines.begin(), lines.end(), startCommand), lines.end()) << "the start command went";
      }
      if (stopped) {
        EXPECT_EQ(std::find(lines.begin(), lines.end(), ScanWrite(kPort, "2000", "3")), lines.end())
            << "written over the stop";
      }
      EXPECT_EQ(std::find(lines.begin(), lines.end(), ScanRead(kPort, "80F", 3)), lines.end()) << "read back";
      EXPECT_EQ(cloud().Register(kPort, 0x0800), 0);
      EXPECT_FALSE(ProgramErrors().contains(QStringLiteral("Sanitizer"))) << ProgramErrors().toStdString();
      cloud().ReleaseHeld();
    }
  }
}

// A worker of the program lets an exception out while a servo is on: the
// program leaves as on a quit (the servo switched off), says so on its
// error output and ends with a failure status.
TEST_P(LeavingEndToEnd, AWorkersExceptionEndsThroughTheLeavingSequence) {
  using testsupport::ScanWrite;
  constexpr int kPort = 2;  // the demo DTU's VT31
  StartProgram(GetParam(), 0, QStringLiteral("VT31"));
  ConnectThroughCloud(QStringLiteral("伺服 VT31"));
  User& u = user();
  u.OpenTreePage({Pick("调试工具", "Commissioning tools"), Pick("点动", "Jog")});
  const std::size_t start = cloud().Mark();
  u.Click(QStringLiteral("1942"));  // Servo ON
  const std::string on = ScanWrite(kPort, "63", "9");
  u.Wait(QString::fromStdString(on), [&] {
    const std::vector<std::string> got = cloud().LinesSince(start);
    return std::find(got.begin(), got.end(), on) != got.end();
  });
  const std::size_t mark = cloud().Mark();
  ASSERT_TRUE(AskProgram({QStringLiteral("fail-worker")}).ok);
  ASSERT_TRUE(WaitProgramEnded(static_cast<int>(kLongWait.count()))) << "the program still runs";
  const std::vector<std::string> lines = cloud().LinesSince(mark);
  EXPECT_NE(std::find(lines.begin(), lines.end(), ScanWrite(kPort, "63", "2")), lines.end())
      << "the servo was not switched off";
  EXPECT_NE(ProgramExitCode(), 0);
  EXPECT_TRUE(ProgramErrors().contains(QStringLiteral("thrown on purpose by the test probe")))
      << ProgramErrors().toStdString();
}

// The X display goes away (its server ends) while a request is held at the
// cloud server, alone or after a SIGTERM, also while the window's leaving
// waits for a held write, while a page whose tab was closed waits for its
// worker's held write before it goes (the jog's Servo ON, the tuning's
// Servo ON, the IO page's force write), and while a box or a dialog is up
// (the identification's waiting dialog, with or without its check read
// held; Device Connect's box; the toolbar Stop's own box) or a modal cloud
// dialog's request is held (the login, the DTU list): the program ends as
// on SIGTERM, with a normal status, the pages' close-time writes and
// take-backs sent in their order, no crash, and none of the held requests'
// time-outs (15 s and more) waited for. (Qt ends the process from its event
// loop once the display's connection broke, and a wait in place that sees
// the break first ends it there.)
TEST_P(LeavingEndToEnd, ALostDisplayEndsTheProgramAsSigtermDoes) {
  using testsupport::ScanRead;
  using testsupport::ScanWrite;
  constexpr int kServoPort = 2, kModel200Port = 4;  // the demo DTU's VT31, a VT17-Z added
  // Until the UI thread waits in place (the window's leaving, a page's close).
  const auto waiting = [this] {
    user().Wait(QStringLiteral("the program waiting in place"),
                [this] { return AskProgram({QStringLiteral("serving")}).fields.value(0) == QStringLiteral("1"); });
  };
  // A click whose write waits 5 s at the server; the mark before it.
  const auto clickHeldWrite = [this](const char* button, int port, const char* address, const char* value) {
    const std::size_t mark = cloud().Mark();
    cloud().HoldNext("orvan/scanPort", 5000,
                     std::string("isRead=false&dataType=16&isRtu=true&address=") + address + "&length=" + value);
    user().Click(QString::fromLatin1(button));
    WaitRequest(mark, ScanWrite(port, address, value));
    return mark;
  };
  // A servo project connected through the cloud with a page open.
  const auto servoPage = [this](const char* folderZh, const char* folderEn, const char* pageZh, const char* pageEn) {
    StartProgram(GetParam(), 0, QStringLiteral("VT31"));
    ConnectThroughCloud(QStringLiteral("伺服 VT31"));
    user().OpenTreePage({Pick(folderZh, folderEn), Pick(pageZh, pageEn)});
  };
  const auto jogPage = [=] { servoPage("调试工具", "Commissioning tools", "点动", "Jog"); };
  const auto tuningPage = [=] {
    servoPage("调试工具", "Commissioning tools", "电机参数整定", "Motor parameter tuning");
    user().Choose(QStringLiteral("1358"), Pick("1:离线惯量识别", "1:Offline identification"));
  };
  const auto ioPage = [=] {
    servoPage("端子配置", "Terminals", "IO端子配置", "IO terminals");
    user().Click(QStringLiteral("1250"));  // Forced Output
  };
  // Servo ON (1942 on the jog page), answered.
  const auto servoOn = [this](const char* button) {
    const std::size_t on = cloud().Mark();
    user().Click(QString::fromLatin1(button));
    WaitRequest(on, ScanWrite(kServoPort, "63", "9"));
  };
  // DO1 forced on the IO page, answered.
  const auto forced = [this] {
    const std::size_t on = cloud().Mark();
    user().Click(QStringLiteral("1267"));
    WaitRequest(on, ScanWrite(kServoPort, "2778", "1"));
  };
  // Device Connect's read, held far beyond its own time-out; the mark before it.
  const auto connectHeld = [this] {
    cloud().HoldNext("orvan/scanPort", 60000);
    const std::size_t mark = cloud().Mark();
    user().Click(QStringLiteral("33004"));
    EXPECT_EQ(cloud().WaitForLines(mark, 1).size(), 1u);
    return mark;
  };
  // A command whose box then waits for its answer; the mark after it.
  const auto boxUp = [this](const char* command) {
    user().Click(QString::fromLatin1(command));
    user().WaitMessage();
    return cloud().Mark();
  };
  const auto identificationPage = [this] {
    cloud().AddPort(kModel200Port, "VT17-Z", "QX71");
    StartProgram(GetParam(), 200, QStringLiteral("VT17-Z"));
    ConnectThroughCloud(QStringLiteral("VT17-Z"));
    user().OpenTreePage({Pick("系统监控", "System monitoring"), Pick("参数辨识", "Parameter identification")});
  };
  const auto waitingDialog = [this] {
    user().Wait(QStringLiteral("the waiting dialog"), [this] { return user().Shown(QStringLiteral("1802")); });
  };
  const auto lost = [this] { StopDisplay(); };
  // The page's tab closed, its close waiting in place, the display lost.
  const auto closedThenLost = [&](const char* pageZh, const char* pageEn) {
    return [&, pageZh, pageEn] {
      user().CloseTab(QStringLiteral("MdiTabs"), Pick(pageZh, pageEn));
      waiting();
      StopDisplay();
    };
  };
  const std::vector<std::string> servoOff = {ScanWrite(kServoPort, "63", "2")};
  const std::vector<std::string> forcingReleased = {ScanWrite(kServoPort, "2778", "0"), ScanWrite(kServoPort, "2779", "0"),
                                                    ScanWrite(kServoPort, "277A", "0"), ScanWrite(kServoPort, "278A", "0")};
  const std::vector<std::string> identificationStopped = {ScanWrite(kModel200Port, "2000", "3"),
                                                          ScanWrite(kModel200Port, "800", "0")};
  const auto after = [](std::string first, std::vector<std::string> rest) {
    rest.insert(rest.begin(), std::move(first));
    return rest;
  };
  struct Row {
    const char* name;
    // Brings the program to its state and returns the mark the closing
    // writes are looked for after (and, for `withinMs`, the time is taken
    // from).
    std::function<std::size_t()> prepare;
    std::function<void()> end;
    std::vector<std::string> closing;  // written after the row's mark, in this order
    int withinMs = 0;  // when not 0: the program ended sooner after the mark
  };
  const Row rows[] = {
      {"the display lost during a held read",
       [&] {
         jogPage();
         servoOn("1942");
         return connectHeld();
       },
       lost, servoOff, 14000},
      {"SIGTERM, the display lost at once, during a held read",
       [&] {
         jogPage();
         servoOn("1942");
         return connectHeld();
       },
       [this] {
         ASSERT_TRUE(SignalProgram(SIGTERM));
         StopDisplay();
       },
       servoOff, 14000},
      {"SIGTERM, the display lost while the leaving waits for a held write",
       [&] {
         identificationPage();
         return clickHeldWrite("1800", kModel200Port, "2000", "1");  // Start
       },
       [&] {
         ASSERT_TRUE(SignalProgram(SIGTERM));
         waiting();
         StopDisplay();
       },
       identificationStopped},
      {"the display lost while a closed page waits for its held servo-off",
       [&] {
         jogPage();
         const std::size_t mark = cloud().Mark();
         cloud().HoldNext("orvan/scanPort", 5000, "isRead=false&dataType=16&isRtu=true&address=63&length=2");
         servoOn("1942");
         return mark;
       },
       closedThenLost("点动", "Jog"), after(ScanWrite(kServoPort, "63", "9"), servoOff)},
      {"the display lost while a closed tuning page waits for its held Servo ON",
       [&] {
         tuningPage();
         return clickHeldWrite("1749", kServoPort, "63", "9");  // Servo ON for an inertia run
       },
       closedThenLost("电机参数整定", "Motor parameter tuning"), after(ScanWrite(kServoPort, "63", "9"), servoOff)},
      {"the display lost while a closed IO page waits for its held force write",
       [&] {
         ioPage();
         return clickHeldWrite("1267", kServoPort, "2778", "1");  // DO1 forced
       },
       closedThenLost("IO端子配置", "IO terminals"), after(ScanWrite(kServoPort, "2778", "1"), forcingReleased)},
      {"the display lost with the identification's waiting dialog up",
       [&] {
         identificationPage();
         user().Click(QStringLiteral("1800"));
         waitingDialog();
         return cloud().Mark();
       },
       lost, identificationStopped, 14000},
      {"the display lost with the identification's waiting dialog up and its check read held",
       [&] {
         identificationPage();
         const std::size_t started = cloud().Mark();
         user().Click(QStringLiteral("1800"));
         // The start's own run-state read comes before its writes; the
         // watch's check of the run state 5 s after the last of them.
         WaitRequest(started, ScanWrite(kModel200Port, "2000", "1"));
         cloud().HoldNext("orvan/scanPort", 60000, "isRead=true&dataType=10&isRtu=true&address=1005&length=1");
         const std::size_t mark = cloud().Mark();
         waitingDialog();
         WaitRequest(mark, ScanRead(kModel200Port, "1005"));
         return cloud().Mark();
       },
       lost, identificationStopped, 14000},
      {"the display lost with Device Connect's box up",
       [&] {
         jogPage();
         servoOn("1942");
         return boxUp("33004");
       },
       lost, servoOff, 14000},
      {"the display lost with the toolbar Stop's own box up",
       [&] {
         ioPage();
         forced();
         return boxUp("32986");
       },
       lost, forcingReleased, 14000},
      {"the display lost during the login's held request",
       [&] {
         StartProgram(GetParam(), 100, QStringLiteral("QX71"));
         OpenLogin();
         cloud().HoldNext("users/login", 60000);
         const std::size_t mark = cloud().Mark();
         user().Click(QStringLiteral("2494"));
         EXPECT_EQ(cloud().WaitForLines(mark, 1).size(), 1u);
         return mark;
       },
       lost, {}, 10000},
      {"the display lost during the DTU list's held request",
       [&] {
         StartProgram(GetParam(), 100, QStringLiteral("QX71"));
         OpenLogin();
         cloud().HoldNext("users/readDTU", 60000);
         const std::size_t mark = cloud().Mark();
         user().Click(QStringLiteral("2494"));
         EXPECT_EQ(user().Answer(), Pick("登录成功！", "Login successful!"));
         user().Wait(QStringLiteral("the DTU list's request"), [&] {
           const std::vector<std::string> got = cloud().LinesSince(mark);
           return std::any_of(got.begin(), got.end(),
                              [](const std::string& l) { return l.find("users/readDTU") != std::string::npos; });
         });
         return cloud().Mark();
       },
       lost, {}, 10000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::size_t mark = r.prepare();
    QElapsedTimer t;
    t.start();
    r.end();
    ASSERT_TRUE(WaitProgramEnded(static_cast<int>(kLongWait.count()))) << "the program still runs";
    const qint64 ms = t.elapsed();
    std::printf("%s (language %d): the program ended %lld ms after the end began\n", r.name, GetParam(),
                static_cast<long long>(ms));
    EXPECT_EQ(ProgramExitCode(), 0) << ProgramErrors().toStdString();
    EXPECT_FALSE(ProgramErrors().contains(QStringLiteral("Sanitizer"))) << ProgramErrors().toStdString();
    if (r.withinMs > 0) EXPECT_LT(ms, r.withinMs) << "the ending waited for a held request's time-out";
    const std::vector<std::string> lines = cloud().LinesSince(mark);
    auto at = lines.begin();
    for (const std::string& w : r.closing) {
      at = std::find(at, lines.end(), w);
      EXPECT_NE(at, lines.end()) << w << " was not written in its order: " << ::testing::PrintToString(lines);
    }
    cloud().ReleaseHeld();
  }
}

// A busy page's tab closed while its read waits at the cloud server, held
// far beyond the read's own time-out (20 s): the alarm records' Read (its
// first read, R 0x0746) and the servo system status page's Update (its
// first read, R 0x0320). The read is cut at once: the page goes long
// before that time-out, nothing is said of the cut read (no "Server data
// parsing error!" nor "Communication Error!" box), nothing more is asked,
// and the page, opened again, reads as before with its own message only.
// The time from the close to the page's end is printed.
TEST_P(LeavingEndToEnd, ABusyPagesCloseCutsItsReadAndThePageGoesAtOnce) {
  using testsupport::ScanRead;
  struct Row {
    const char* name;
    uint16_t model;
    const char* device;
    QString connect;  // the port's entry in the DTU's port list
    int port;
    std::pair<const char*, const char*> page;  // Chinese, English
    const char* button;
    const char* heldAddress;
    std::pair<const char*, const char*> done;  // the read's own message when it succeeds
  };
  const Row rows[] = {
      {"the alarm records' Read", 100, "QX71", kDemoInverterPort, 1, {"告警记录", "Alarm records"}, "1847", "746",
       {"更新完成！", "Update completed!"}},
      {"the servo system status page's Update", 0, "VT31", QStringLiteral("伺服 VT31"), 2,
       {"伺服系统状态", "Servo system status"}, "1726", "320",
       {"系统信息已更新！", "System information has been updated!"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    StartProgram(GetParam(), r.model, QString::fromLatin1(r.device));
    ConnectThroughCloud(r.connect);
    User& u = user();
    const QString folder = Pick("状态监控", "Status monitoring");
    const QString page = Pick(r.page.first, r.page.second);
    u.OpenTreePage({folder, page});
    cloud().HoldNext("orvan/scanPort", 60000,
                     std::string("isRead=true&dataType=10&isRtu=true&address=") + r.heldAddress + "&length=1");
    const std::size_t mark = cloud().Mark();
    u.Click(QString::fromLatin1(r.button));
    const std::string held = ScanRead(r.port, r.heldAddress);
    WaitRequest(mark, held);
    QElapsedTimer t;
    t.start();
    u.CloseTab(QStringLiteral("MdiTabs"), page);
    u.Wait(QStringLiteral("the page gone"), [&] { return !u.HasEntry(QStringLiteral("MdiTabs"), page); });
    const qint64 ms = t.elapsed();
    std::printf("%s cut by its tab's close (language %d): the page went %lld ms after the close\n", r.name,
                GetParam(), static_cast<long long>(ms));
    EXPECT_LT(ms, 15000) << "the close waited for the read's time-out";
    const std::optional<Message> said = u.MessageShown();
    EXPECT_FALSE(said.has_value()) << "the cut read said: " << (said ? said->text.toStdString() : std::string());
    EXPECT_EQ(cloud().LinesSince(mark), std::vector<std::string>{held}) << "more was asked";
    cloud().ReleaseHeld();
    // Opened again, the page reads as before.
    u.OpenTreePage({folder, page});
    u.Click(QString::fromLatin1(r.button));
    EXPECT_EQ(u.Answer(), Pick(r.done.first, r.done.second));
    EXPECT_FALSE(ProgramErrors().contains(QStringLiteral("Sanitizer"))) << ProgramErrors().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, LeavingEndToEnd, ::testing::Values(kChinese, kEnglish),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(i.param == kChinese ? "Chinese" : "English");
                         });

}  // namespace
}  // namespace e2e
