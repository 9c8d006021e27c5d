// The DTU tool's dialogs on the offscreen platform, driven by control id,
// against the simulated DTU on a pseudo-terminal, and a screenshot of each
// in both languages with no caption cut. Messages are answered by the
// recorder and modal dialogs by the scripted runner.
#include "controls/base/ButtonImages.h"
#include "controls/base/CDrawEdit.h"
#include "dtusim/DtuSim.h"
#include "dtutool/ConnectionDialog.h"
#include "dtutool/LinkWaits.h"
#include "dtutool/core/DtuGlobals.h"
#include "dtutool/ui/CAboutDlg.h"
#include "dtutool/ui/CComSetDlg.h"
#include "dtutool/ui/CDtuIdDlg.h"
#include "dtutool/ui/CTessfigDlg.h"
#include "platform/MessageService.h"
#include "platform/ui/DialogRunner.h"
#include "support/FormDriver.h"
#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using dtusim::Fault;
using dtutest::ConnectTo;
using dtutest::kLongWaitMs;

namespace {

using form::Choose;
using form::Find;
using form::Text;

// Fixture that gives a test its own simulated DTU, link, message recorder and main dialog. Tests
// run once per language, with the parameter 0 for Chinese and 1 for English.
class DtuDialogTest : public ::testing::TestWithParam<uint8_t> {
 protected:
  void SetUp() override {
    // The language has to be set before the dialog is built at the end of SetUp, because the tests
    // read its captions without any later language switch.
    g_ToolLanguage = GetParam();
    // The port the dialog opens at start: the simulated DTU's, no real device.
    qputenv("TESSFIG_PORT", sim.slavePath().c_str());
    g_ExeDirectory = QString::fromStdString(dir.path());
    // A fixed port list keeps the tests independent of the machine's real ports. The simulated
    // DTU's path is deliberately absent from it, so tests can tell the started port from the
    // listed ones.
    CComSetDlg::SetPortSource([] { return QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")}; });
    link.SetTimingAdjust(dtutest::Patient);
    // Built last: the constructor already opens the port named in TESSFIG_PORT through the link,
    // so the environment and the timing must be in place by now.
    main = std::make_unique<CTessfigDlg>(link);
  }
  // Handshakes that get no answer run into the table's waits.
  void NoAnswer() {
    // Call this before the handshake starts. Removing the timing adjustment that SetUp installed
    // brings back the table's own waits, so a silent DTU leads to a time-out.
    sim.SetFault(Fault::NoAnswer);
    link.SetTimingAdjust(nullptr);
  }
  void TearDown() override {
    // The dialog goes first, while the link, the recorder and the port source it was built with
    // still exist.
    main.reset();
    CComSetDlg::SetPortSource(nullptr);
    g_ToolLanguage = 0;
  }
  bool zh() const { return GetParam() == 0; }
  // Expected texts are written out in both languages at the place of use, so a changed caption or
  // message in the tool shows up as a failure.
  QString T(const char* zhText, const char* enText) const {
    return zh() ? QString::fromUtf8(zhText) : QString::fromUtf8(enText);
  }
  QString SimPath() const { return QString::fromStdString(sim.slavePath()); }

  void Connect() {
    // The script must be queued before the action is triggered: the connection dialog runs modally
    // inside trigger(), and the runner then hands it to this function. When trigger() returns, the
    // handshake and the read that follows it are over.
    scripted.OnNextDialog([this](QDialog& d) { return ConnectTo(d, SimPath()); });
    main->findChild<QAction*>(QStringLiteral("32772"))->trigger();
  }

  testsupport::TempDir dir;
  dtusim::DtuSim sim;
  CDtuLink link;
  msg::MessageRecorder messages;
  dlg::ScriptedDialogs scripted;
  // Declared after the link it refers to, so that even without TearDown it would be destroyed
  // before the link.
  std::unique_ptr<CTessfigDlg> main;
};

}  // namespace

TEST_P(DtuDialogTest, StartValues) {
  CTessfigDlg& d = *main;
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Tessfig"));
  EXPECT_EQ(Text(d, "1007"), QStringLiteral("RTU"));
  EXPECT_EQ(Text(d, "1005"), T("无校验", "None"));
  EXPECT_EQ(Text(d, "1003"), QStringLiteral("9600"));
  EXPECT_EQ(Text(d, "1004"), QStringLiteral("8"));
  EXPECT_EQ(Text(d, "1006"), QStringLiteral("1"));
  EXPECT_EQ(Text(d, "1017"), T("静态", "Static"));
  EXPECT_EQ(Find<QComboBox>(d, "1010")->count(), 2);
  EXPECT_EQ(Text(d, "1018"), QStringLiteral("192.168.1.100"));
  EXPECT_EQ(Text(d, "1020"), QStringLiteral("255.255.255.0"));
  EXPECT_EQ(Text(d, "1021"), QStringLiteral("192.168.1.1"));
  EXPECT_TRUE(Text(d, "1011").isEmpty());
  EXPECT_EQ(Find<QPushButton>(d, "1014")->text(), T("读取", "Read"));
  EXPECT_EQ(Find<QPushButton>(d, "4")->text(), T("设置", "Write"));
  EXPECT_EQ(Find<QPushButton>(d, "5")->text(), T("重启", "Reboot"));
  EXPECT_EQ(Find<QLabel>(d, "1019")->text(), T("IP地址", "IP Address"));
  // The start-up port is open, without a handshake.
  EXPECT_TRUE(link.IsOpen());
  EXPECT_EQ(g_DtuConnected.load(), 0);
  // Proves a negative by waiting: the test gives a stray handshake 50 ms to arrive, and the
  // expected result is that the wait runs out.
  EXPECT_FALSE(sim.WaitForRequests(1, 50));
  EXPECT_EQ(messages.count(), 0u);
}

// The port the tool starts with: one the --port option names that is no
// device is named in a message (and still offered first, then the machine's
// ports); a started port that exists but cannot be opened (no serial device,
// held by another program) and the default port when none was given fail
// quietly.
TEST_P(DtuDialogTest, AStartedPortThatIsNoDeviceIsNamedOtherStartFailuresSayNothing) {
  // The start-up behaviour sits in the constructor, so the fixture's dialog is dropped and the
  // loop builds a new one for each case.
  main.reset();
  const QString dirPath = QString::fromStdString(dir.path());
  const QString missing = dirPath + QStringLiteral("/gone/ttyUSB7");
  const QString plainFile = dirPath + QStringLiteral("/plain-file");
  {
    // The inner block closes the file before the tool tries it as a port; the path then exists but
    // is no serial device.
    QFile file(plainFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // The fixture's link must let go of the pseudo-terminal first, so that the holder can take it
  // and play the other program. The holder keeps it open through the whole loop.
  link.Close();  // the start-up dialog's open
  CDtuLink holder;
  ASSERT_TRUE(holder.Open(SimPath()));

  struct Case {
    const char* what;
    QString started;  // empty: no --port
    // True only for the path that does not exist. A path that exists but cannot be opened must
    // stay silent.
    bool named;
  };
  const Case cases[] = {
      {"no such path", missing, true},
      {"not a serial device", plainFile, false},
      {"held by another program", SimPath(), false},
      {"none given", QString(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.Clear();
    if (c.started.isEmpty())
      qunsetenv("TESSFIG_PORT");
    else
      qputenv("TESSFIG_PORT", c.started.toLocal8Bit());
    CTessfigDlg d(link);
    EXPECT_EQ(g_DtuConnected.load(), 0);
    // With no port given the tool falls back to its default port, and whether that one opens is
    // left unchecked here.
    if (!c.started.isEmpty()) {
      EXPECT_FALSE(link.IsOpen());
    }
    if (!c.named) {
      EXPECT_EQ(messages.count(), 0u) << messages.texts().join(u'|').toStdString();
      continue;
    }
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text,
              T("启动时指定的串口 %1 不存在！", "The serial port %1 given at start does not exist!").arg(c.started));
    EXPECT_EQ(messages.last().caption, T("错误", "Remind"));

    CComSetDlg connection(link);
    auto* ports = Find<QComboBox>(connection, "1002");
    // One started port plus the two from the port source makes three, with the started one in
    // front although its path does not exist.
    ASSERT_EQ(ports->count(), 3);
    EXPECT_EQ(ports->itemText(0), c.started);
    EXPECT_EQ(ports->itemText(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(ports->itemText(2), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(ports->currentIndex(), 0);
    // Still the one message from the start: building the connection dialog does not report the
    // missing port a second time.
    EXPECT_EQ(messages.count(), 1u);
  }
}

// One session in a fixed order: each step relies on the connection and on the settings that the
// steps before it left in the simulator.
TEST_P(DtuDialogTest, ConnectReadWritePasswordReboot) {
  CTessfigDlg& d = *main;
  // Connect: the handshake on the worker, the message, then the read.
  Connect();
  EXPECT_EQ(scripted.ran(), QStringList{QStringLiteral("CComSetDlg")});
  // Exactly one message, so the automatic read after connecting succeeds silently. The same read
  // started by the button does report its success.
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, T("连接成功！", " Connect successfully!"));
  EXPECT_EQ(g_DtuConnected.load(), 1);
  EXPECT_EQ(g_DtuComPortName, SimPath());
  EXPECT_EQ(Text(d, "1011"), QStringLiteral("LW9-W"));
  EXPECT_EQ(Text(d, "1012"), QStringLiteral("DTU00017"));
  EXPECT_EQ(Text(d, "1028"), QStringLiteral("123456"));
  EXPECT_EQ(Text(d, "1013"), QStringLiteral("1.02"));
  EXPECT_EQ(Text(d, "1010"), QStringLiteral("WIFI"));
  EXPECT_EQ(Text(d, "1015"), QStringLiteral("plant-ap"));
  EXPECT_EQ(Text(d, "1016"), QStringLiteral("secret12"));
  EXPECT_EQ(Text(d, "1018"), QStringLiteral("192.168.0.50"));

  // Read again by button.
  Find<QPushButton>(d, "1014")->click();
  EXPECT_EQ(messages.last().text, T("参数读取成功！", "Parameters read successfully!"));

  // Change settings and write them.
  Choose(d, "1003", 4);  // 19200
  Choose(d, "1005", 2);  // even
  Choose(d, "1010", 1);  // RJ45
  Find<QLineEdit>(d, "1015")->setText(QStringLiteral("site-7"));
  Find<QLineEdit>(d, "1018")->setText(QStringLiteral("10.1.2.3"));
  Find<QPushButton>(d, "4")->click();
  EXPECT_EQ(messages.last().text,
            T("参数设置成功,重启DTU生效！", "Parameter settings successfully,Restart DTU effect!"));
  dtusim::Settings s = sim.settings();
  EXPECT_EQ(s.baudIndex, 4);
  EXPECT_EQ(s.parity, 2);
  // The work mode counts from 1 on the wire while the combo box counts from 0, so entry 1 (RJ45)
  // arrives as 2. The baud rate and parity indexes arrive unchanged, as 4 and 2.
  EXPECT_EQ(s.workMode, 2);
  EXPECT_EQ(s.wifiAccount, "site-7");
  // This field was not edited. It still holds the value from the earlier read, so a write sends
  // the untouched fields back as they were shown.
  EXPECT_EQ(s.wifiPassword, "secret12");
  EXPECT_EQ(s.ip[0], 10);
  EXPECT_EQ(s.ip[3], 3);

  // The operation password.
  scripted.OnNextDialog([](QDialog& dialog) {
    Find<QLineEdit>(dialog, "1029")->setText(QStringLiteral("654321"));
    Find<QPushButton>(dialog, "1031")->click();
    // The dialog ends as rejected, yet the password below has changed: the button sends it at
    // once, and the dialog's result does not matter.
    return static_cast<int>(QDialog::Rejected);
  });
  d.findChild<QAction*>(QStringLiteral("32777"))->trigger();
  EXPECT_EQ(messages.last().text, T("用户操作密码设置成功！", "Operation password set successfully!"));
  EXPECT_EQ(sim.settings().password, "654321");

  // Reboot.
  Find<QPushButton>(d, "5")->click();
  EXPECT_EQ(messages.last().text, T("DTU重启命令成功发送！", "DTU reboot command sent successfully!"));
  EXPECT_EQ(sim.rebootCount(), 1);

  // A fresh read shows what was written.
  Find<QPushButton>(d, "1014")->click();
  EXPECT_EQ(Text(d, "1003"), QStringLiteral("19200"));
  // The new password was written by the other dialog, so the main dialog learns of it only through
  // this fresh read.
  EXPECT_EQ(Text(d, "1028"), QStringLiteral("654321"));
  EXPECT_EQ(Text(d, "1010"), QStringLiteral("RJ45"));
}

// The port is already open from the start here. What makes the buttons refuse is the missing
// handshake, which g_DtuConnected records, and not a closed port.
TEST_P(DtuDialogTest, OperationsRefuseWhileNotConnected) {
  for (const char* id : {"1014", "4", "5"}) {
    messages.Clear();
    Find<QPushButton>(*main, id)->click();
    ASSERT_EQ(messages.count(), 1u) << id;
    EXPECT_EQ(messages.last().text, T("请连接DTU！", "Please Connect With DTU!")) << id;
  }
  // Checked after the loop, so it covers all three buttons together.
  EXPECT_EQ(sim.requestCount(), 0u);
}

TEST_P(DtuDialogTest, FailedHandshakeKeepsTheDialogOpenAndReadsNothing) {
  NoAnswer();
  scripted.OnNextDialog([this](QDialog& d) {
    auto& dialog = static_cast<CComSetDlg&>(d);
    Find<QComboBox>(dialog, "1002")->setEditText(SimPath());
    Find<QPushButton>(dialog, "1001")->click();
    // The click returns while the handshake is still running on the worker, so the dialog must
    // report that it is connecting at this point.
    EXPECT_TRUE(dialog.IsConnecting());
    // Wait for the time-out message; the dialog stays.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.IsConnecting(); }, 2 * kLongWaitMs));
    EXPECT_EQ(messages.last().text, T("通讯超时!请检查!", "Communication timeout!Please Check!"));
    EXPECT_EQ(messages.last().caption, T("错误", "Remind"));
    Find<QPushButton>(dialog, "2")->click();  // Cancel
    return dialog.result();
  });
  main->OnConnect();
  EXPECT_EQ(g_DtuConnected.load(), 0);
  EXPECT_TRUE(sim.WaitForRequests(3, kLongWaitMs));  // the last unanswered one may be logged late
  EXPECT_EQ(sim.requestCount(), 3u);                  // three handshakes, no read
  EXPECT_TRUE(Text(*main, "1011").isEmpty());
}

TEST_P(DtuDialogTest, ClosingTheConnectionDialogWhileTheWorkerRuns) {
  NoAnswer();
  {
    // The block ends the dialog's life before the events are processed below, so a late notice
    // from the worker would have no receiver left.
    CComSetDlg dialog(link);
    Find<QComboBox>(dialog, "1002")->setEditText(SimPath());
    Find<QPushButton>(dialog, "1001")->click();
    // Waits until a handshake has reached the simulator, so that Cancel hits a worker in the
    // middle of its wait for the answer.
    ASSERT_TRUE(sim.WaitForRequests(1, kLongWaitMs));
    Find<QPushButton>(dialog, "2")->click();  // ends the worker first
    EXPECT_FALSE(dialog.IsConnecting());
    EXPECT_EQ(dialog.m_bConnected, 0);
  }
  QCoreApplication::processEvents();  // nothing is delivered to the dialog that is gone
  EXPECT_EQ(messages.count(), 0u);
  EXPECT_EQ(g_DtuConnected.load(), 0);
}

TEST_P(DtuDialogTest, PortThatCannotOpen) {
  // Set by hand to 1 so that the check at the end can tell a kept value from one that the failed
  // open has reset.
  g_DtuConnected = 1;
  scripted.OnNextDialog([this](QDialog& d) {
    auto& dialog = static_cast<CComSetDlg&>(d);
    Find<QComboBox>(dialog, "1002")->setEditText(QStringLiteral("/dev/no-such-dtu-port"));
    Find<QPushButton>(dialog, "1001")->click();
    // Opening fails inside the click itself, so no handshake is under way afterwards and the
    // message is there without any waiting.
    EXPECT_FALSE(dialog.IsConnecting());
    EXPECT_EQ(messages.last().text, T("通讯口操作失败！", "Serial port operation failed!"));
    return static_cast<int>(QDialog::Rejected);
  });
  main->OnConnect();
  EXPECT_EQ(g_DtuConnected.load(), 1);  // keeps its value
}

TEST_P(DtuDialogTest, TheStartedPortIsOfferedFirstAndConnectsAsItIs) {
  // Started with --port on the simulated DTU's pseudo-terminal, which the
  // machine's list lacks: it stands first and selected, Connect takes it.
  scripted.OnNextDialog([this](QDialog& d) {
    auto* ports = Find<QComboBox>(d, "1002");
    EXPECT_EQ(ports->count(), 3);
    EXPECT_EQ(ports->itemText(0), SimPath());
    EXPECT_EQ(ports->currentIndex(), 0);
    EXPECT_EQ(ports->currentText(), SimPath());
    QSignalSpy ended(&d, &QDialog::finished);
    // Nothing is typed before Connect, unlike in ConnectTo: the preselected entry alone has to be
    // enough.
    Find<QPushButton>(d, "1001")->click();
    // If the handshake never ends the dialog, rejecting it lets the test fail at the checks below
    // instead of hanging in the modal run.
    if (!ended.wait(2 * kLongWaitMs)) d.reject();
    return d.result();
  });
  main->findChild<QAction*>(QStringLiteral("32772"))->trigger();
  EXPECT_EQ(g_DtuConnected.load(), 1);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, T("连接成功！", " Connect successfully!"));
  EXPECT_EQ(g_DtuComPortName, SimPath());
  EXPECT_EQ(Text(*main, "1012"), QStringLiteral("DTU00017"));
}

TEST_P(DtuDialogTest, PortListAndOk) {
  qunsetenv("TESSFIG_PORT");  // the machine's list alone
  CComSetDlg::SetPortSource([] { return QStringList{QStringLiteral("COM10"), QStringLiteral("COM1")}; });
  // The remembered name is a prefix of both entries: COM10 also starts with COM1 and stands first
  // in the list, so it is the one preselected.
  g_DtuComPortName = QStringLiteral("COM1");
  {
    CComSetDlg dialog(link);
    EXPECT_EQ(Text(dialog, "1002"), QStringLiteral("COM10"));  // the first that starts with the name
    // Picks COM1 explicitly, because the prefix match had selected COM10.
    Find<QComboBox>(dialog, "1002")->setCurrentIndex(1);
    Find<QPushButton>(dialog, "1")->click();  // OK keeps the name, opens nothing
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(g_DtuComPortName, QStringLiteral("COM1"));
  EXPECT_EQ(messages.count(), 0u);

  CComSetDlg::SetPortSource([] { return QStringList{}; });
  CComSetDlg empty(link);
  // The message comes from the constructor, before any button is pressed. The later click on
  // Connect adds none, so the count stays at 1.
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, T("本机没有串口！", "No serial port!"));
  Find<QPushButton>(empty, "1001")->click();  // empty text: nothing
  EXPECT_FALSE(empty.IsConnecting());
  EXPECT_EQ(messages.count(), 1u);
}

TEST_P(DtuDialogTest, PasswordDialog) {
  // Flag and port are set directly, without a handshake, so the simulator's request count is still
  // 0 when the checks below use it.
  g_DtuConnected = 1;
  ASSERT_TRUE(link.Open(SimPath()));
  CDtuIdDlg dialog(link);
  EXPECT_EQ(dialog.windowTitle(), T("密码修改", "Change Password"));
  auto* edit = Find<CDrawEdit>(dialog, "1029");
  // No request has been sent yet, so this start text is the dialog's own and not something read
  // from the DTU.
  EXPECT_EQ(edit->text(), QStringLiteral("123456"));
  EXPECT_EQ(edit->maxLength(), 6);

  // Digits only, typed or pasted.
  dialog.show();
  // Typing and pasting need keyboard focus, and the edit can only get it in an active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, kLongWaitMs));
  edit->setFocus();
  QTRY_VERIFY(edit->hasFocus());
  edit->clear();
  // The letters and the dash are dropped one by one and the digits around them stay: 1a2B3-4
  // leaves 1234.
  QTest::keyClicks(edit, QStringLiteral("1a2B3-4"));
  EXPECT_EQ(edit->text(), QStringLiteral("1234"));
  QApplication::clipboard()->setText(QStringLiteral("5x6"));
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  // The paste is filtered too: 5x6 leaves 56, which goes after 1234 and just fills the six
  // characters allowed.
  EXPECT_EQ(edit->text(), QStringLiteral("123456"));

  // Five digits: refused, nothing sent.
  edit->setText(QStringLiteral("12345"));
  Find<QPushButton>(dialog, "1031")->click();
  EXPECT_EQ(messages.last().text,
            T("用户操作密码数据异常,请检查！", "The operation password must have 6 digits, please check!"));
  EXPECT_EQ(sim.requestCount(), 0u);

  // Three wrong echoes: communication error, the old password stays.
  sim.SetReplyOverride([](const std::vector<uint8_t>&) { return dtusim::Frame({0x55, 0xEE, 0x00}); });
  edit->setText(QStringLiteral("777777"));
  Find<QPushButton>(dialog, "1031")->click();
  EXPECT_EQ(messages.last().text, T("通讯错误，请检查！", "Communication Error!"));
  // One click makes three attempts before it gives up. The refused five-digit password had added
  // nothing to the count.
  EXPECT_EQ(sim.requestCount(), 3u);
  EXPECT_EQ(sim.settings().password, "123456");

  dialog.reject();
}

TEST_P(DtuDialogTest, WifiEditsAcceptLettersAndKeepTheWriteWithinItsArea) {
  CTessfigDlg& d = *main;
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, kLongWaitMs));
  auto* account = Find<QLineEdit>(d, "1015");
  auto* password = Find<QLineEdit>(d, "1016");
  QTest::keyClicks(account, QStringLiteral("Net-ab"));
  EXPECT_EQ(account->text(), QStringLiteral("Net-ab"));
  for (QChar c : QStringLiteral("\u00e9\u4e2d")) {  // not ASCII: dropped
    // Built by hand so that the character arrives as the text of a key press that has no known key
    // code.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(account, &press);
  }
  EXPECT_EQ(account->text(), QStringLiteral("Net-ab"));
  account->setText(QString(30, QLatin1Char('a')));
  QTest::keyClicks(password, QString(15, QLatin1Char('p')));
  // The two fields share a limit of 39 characters. With 30 in the account, only 9 of the 15 typed
  // characters fit into the password.
  EXPECT_EQ(password->text().size(), 9);  // 30 + 9 = 39
  password->clear();
  QTest::keyClicks(account, QString(20, QLatin1Char('b')));
  // With the password empty the account may use the whole limit: 30 characters plus 9 of the 20
  // typed give 39.
  EXPECT_EQ(account->text().size(), 39);
}

TEST_P(DtuDialogTest, LongWifiTextsFromTheDtuAreShownWholeButNotWritten) {
  dtusim::Settings s;
  // 30 and 20 characters make 50, over the shared limit of 39. The limit holds back typing and
  // writing but must not shorten what the DTU reports.
  s.wifiAccount = std::string(30, 'a');
  s.wifiPassword = std::string(20, 'b');
  sim.SetSettings(s);
  Connect();
  EXPECT_EQ(Text(*main, "1015").size(), 30);
  EXPECT_EQ(Text(*main, "1016").size(), 20);
  // Drops the handshake and the read from the log, so the count below shows only what the refused
  // write sent.
  sim.ClearLog();
  Find<QPushButton>(*main, "4")->click();
  EXPECT_EQ(messages.last().text, T("WIFI账户和WIFI密码合计不能超过39个字符！",
                                    "The WiFi account and the WiFi password together may not exceed 39 characters!"));
  EXPECT_EQ(sim.requestCount(), 0u);
}

TEST_P(DtuDialogTest, DynamicIpHidesTheIpFields) {
  CTessfigDlg& d = *main;
  // The window must really be shown, since isVisible() is false for any child of a hidden window
  // and the first loop would then pass for the wrong reason.
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, kLongWaitMs));
  const char* ids[] = {"1018", "1020", "1021", "1019", "1022", "1023"};
  Choose(d, "1017", 1);
  for (const char* id : ids) EXPECT_FALSE(Find<QWidget>(d, id)->isVisible()) << id;
  EXPECT_TRUE(Find<QWidget>(d, "1008")->hasFocus());
  Choose(d, "1017", 0);
  for (const char* id : ids) EXPECT_TRUE(Find<QWidget>(d, id)->isVisible()) << id;
}

TEST_P(DtuDialogTest, EnterDoesNotCloseButEscapeDoes) {
  CTessfigDlg& d = *main;
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, kLongWaitMs));
  // A QDialog normally presses its default button on Return, which could close the tool while
  // someone is filling in a field.
  QTest::keyClick(&d, Qt::Key_Return);
  EXPECT_TRUE(d.isVisible());
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_FALSE(d.isVisible());
}

TEST_P(DtuDialogTest, HelpAndAbout) {
  main->findChild<QAction*>(QStringLiteral("32771"))->trigger();
  const QString manual = CTessfigDlg::ManualPath();
  EXPECT_TRUE(manual.endsWith(QStringLiteral("/DTU配置软件用户使用手册.pdf")));
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_TRUE(messages.last().text.contains(manual));
  EXPECT_TRUE(scripted.documents().isEmpty());

  // The manual is created at exactly the path the message named. It is the only change between the
  // two presses of Help, so it alone decides between message and document.
  QFile f(manual);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("%PDF-1.4\n");
  f.close();
  main->findChild<QAction*>(QStringLiteral("32771"))->trigger();
  EXPECT_EQ(scripted.documents(), QStringList{manual});
  // Still the message from the first press; opening the manual reports nothing.
  EXPECT_EQ(messages.count(), 1u);

  main->findChild<QAction*>(QStringLiteral("57664"))->trigger();
  EXPECT_EQ(scripted.ran().last(), QStringLiteral("CAboutDlg"));
}

// Each dialog: a screenshot, no label, button, check box or group box
// that cuts its caption, and none in Chinese in English.
void ExpectCaptionsWhole(QWidget& d, const QString& file, bool english) {
  EXPECT_TRUE(form::SaveScreenshot(d, file));
  const std::vector<form::CutCaption> cuts = form::CutCaptions(d);
  EXPECT_TRUE(cuts.empty()) << form::Describe(cuts);
  if (english) {
    // Comparing with an empty list, rather than asking whether it is empty, makes a failure print
    // the captions found.
    EXPECT_EQ(form::ChineseCaptions(d), std::vector<std::string>{});
  }
}

TEST_P(DtuDialogTest, ScreenshotsWithEveryCaptionWhole) {
  Connect();
  // Without a connection the main screenshot would show the empty start fields instead of values
  // read from the DTU, so the test stops here.
  ASSERT_EQ(g_DtuConnected.load(), 1);
  main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get(), kLongWaitMs));
  const QString lang = zh() ? QStringLiteral("zh") : QStringLiteral("en");
  ExpectCaptionsWhole(*main, QStringLiteral("tessfig_%1.png").arg(lang), !zh());

  // The smaller dialogs.
  CComSetDlg connect(link);
  ExpectCaptionsWhole(connect, QStringLiteral("tessfig_connect_%1.png").arg(lang), !zh());
  connect.reject();
  CDtuIdDlg password(link);
  ExpectCaptionsWhole(password, QStringLiteral("tessfig_password_%1.png").arg(lang), !zh());
  password.reject();
  CAboutDlg about;
  ExpectCaptionsWhole(about, QStringLiteral("tessfig_about_%1.png").arg(lang), !zh());

  // The About dialog's picture, a button picture, shows no key colour.
  const QImage shown = about.grab().toImage().convertToFormat(QImage::Format_RGB32);
  int key = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) key += shown.pixel(x, y) == buttonst::kTransparentKey;
  EXPECT_EQ(key, 0) << "pixels of the key colour in the About dialog";
}

INSTANTIATE_TEST_SUITE_P(Languages, DtuDialogTest, ::testing::Values(uint8_t{0}, uint8_t{1}),
                         [](const ::testing::TestParamInfo<uint8_t>& i) {
                           // The returned text becomes the end of the test's name, as in
                           // StartValues/Chinese. GoogleTest needs these names to be unique and
                           // made of letters, digits or underscores.
                           return i.param == 0 ? std::string("Chinese") : std::string("English");
                         });
