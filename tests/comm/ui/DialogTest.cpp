// The communication dialogs on the offscreen platform, driven by control
// id: settings with connection and detection (simulated drives on
// pseudo-terminals, identification through the cloud stand-in), drive
// information, the long-transfer dialog with its worker, and the manual
// frames, and a screenshot of each dialog in both languages with no caption
// cut. Messages go to the recorder, modal dialogs to the scripted runner.
#include "support/CommDlgTestSupport.h"

#include "core/DeviceModels.h"
#include "core/DriveSequence.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "nobra/DbInterface.h"
#include "project/CORVANProject.h"
#include "support/FakeDriveLink.h"
#include "support/HeldLink.h"
#include "comm/FrameCodec.h"
#include "comm/SerialLink.h"
#include "comm/core/ModbusFrame.h"
#include "comm/ui/CComSetDlg.h"
#include "comm/ui/CDlgDownLoad.h"
#include "comm/ui/CDriveInfoDlg.h"
#include "comm/ui/CManualFramDlg.h"
#include "comm/ui/CommDialogs.h"
#include "drivesim/PtyServer.h"
#include "platform/ui/DialogRunner.h"
#include "support/FormDriver.h"
#include "support/PtyPair.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace {

using form::Choose;
using form::Click;
using form::Find;
using form::SetText;
using form::Text;
using form::Type;

// The bound of a wait that only a fault runs into.
constexpr int kLongMs = 60000;

// Serves the UI thread's events until `done` holds or `ms` passed.
bool WaitUntil(const std::function<bool()>& done, int ms = kLongMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

// A press of Send, and the wait until its frame is logged.
void SendAndWait(CManualFramDlg& d) {
  Click(d, "2295");
  ASSERT_TRUE(WaitUntil([&] { return !d.Sending(); }));
}

// A simulated drive on a pseudo-terminal with its own line settings.
struct SimLine {
  SimLine(int model, drivesim::Framing framing, int baud)
      : drive(drivesim::MakeDrive(model, 1)), framing(framing), baud(baud) {
    drivesim::LineSettings s;
    s.framing = framing;
    s.baud = baud;
    s.strictLine = true;
    server = std::make_unique<drivesim::PtyServer>(*drive, s);
    if (!server->Open()) ADD_FAILURE() << "no pseudo-terminal";
    server->Start();
  }
  QString path() const { return QString::fromStdString(server->slavePath()); }
  // Detection probes wait long for the setting this drive listens at (its
  // reply must come however busy the machine is), 20 ms for any other. On an
  // RTU line, whose frames end by a silence, a probe waits until the drive
  // has finished with the frames sent before it, so that it cannot run
  // together with one whose short wait ran out. The count of probes sent is
  // the line's, so that a second detection on it counts on from the first.
  comm::Detection::ProbeWait Listening() const {
    const QString port = path();
    const uint8_t protocol = framing == drivesim::Framing::Ascii ? 0 : 1;
    const uint32_t rate = static_cast<uint32_t>(baud);
    const drivesim::PtyServer* rtu = framing == drivesim::Framing::Rtu ? server.get() : nullptr;
    return [port, protocol, rate, rtu, sent = sent_](const comm::SerialSettings& s) {
      if (rtu && s.port == port) {
        QElapsedTimer t;
        t.start();
        while (rtu->FramesTaken() < *sent && t.elapsed() < kLongMs) QThread::msleep(1);
        ++*sent;
      }
      return s.port == port && s.station == 1 && s.baud == rate && s.protocol == protocol ? kLongMs : 20;
    };
  }
  std::unique_ptr<drivesim::Drive> drive;
  std::unique_ptr<drivesim::PtyServer> server;
  drivesim::Framing framing;
  int baud;
  std::shared_ptr<uint64_t> sent_ = std::make_shared<uint64_t>(0);  // probes sent on the line
};

class DialogTest : public commdlgtest::CloudDlgTest {
 protected:
  void SetUp() override {
    CloudDlgTest::SetUp();
    CComSetDlg::SetProbeWait([](const comm::SerialSettings&) { return 20; });
    g_ProjectModified = 0;
  }
  void TearDown() override {
    comm::g_DriveLink.Close();
    CComSetDlg::SetPortSource(nullptr);
    CComSetDlg::SetProbeWait(nullptr);
    CDlgDownLoad::SetTransferTargets(nullptr, nullptr);
    CDlgDownLoad::SetPauseFunction(nullptr);
    CloudDlgTest::TearDown();
  }
  void Ports(QStringList ports) {
    CComSetDlg::SetPortSource([ports] { return ports; });
  }
};

// --- communication settings ------------------------------------------------------

TEST_F(DialogTest, ComSetListsFromTheSettingsAndOk) {
  Ports({QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")});
  commdlgtest::UseProject(0);
  g_ComPortName.set(QStringLiteral("/dev/ttyUSB"));
  g_ProtocolMode = 2;
  g_BaudRate = 115200;
  g_StationAddress = 0;
  g_DeviceModelCode = 1;
  CComSetDlg d(0, 0);
  EXPECT_EQ(g_ComSetDlgOpen.load(), 1);
  EXPECT_EQ(g_PrevDeviceModelCode.load(), 1);
  EXPECT_EQ(Text(d, "1013"), QStringLiteral("/dev/ttyUSB0"));
  EXPECT_EQ(Text(d, "1016"), QStringLiteral("RTU"));
  EXPECT_EQ(Text(d, "1014"), QStringLiteral("9600"));
  EXPECT_EQ(Text(d, "1012"), QStringLiteral("1"));
  EXPECT_EQ(Find<QComboBox>(d, "1012")->count(), 254);
  EXPECT_EQ(Text(d, "1009"), QStringLiteral("自动检测"));
  QSignalSpy ended(&d, &QDialog::finished);
  Click(d, "1");
  ASSERT_EQ(ended.count(), 1);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(g_ProtocolMode.load(), 1);
  EXPECT_EQ(g_BaudRate.load(), 9600u);
  EXPECT_EQ(g_StationAddress.load(), 1);
  EXPECT_EQ(g_ComPortName.get(), QStringLiteral("/dev/ttyUSB0"));
  EXPECT_EQ(g_ProjectModified.load(), 1);
}

TEST_F(DialogTest, ComSetOkWithoutChangesAndCancel) {
  Ports({QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1")});
  g_ComPortName.set(QStringLiteral("/dev/ttyS0"));
  {
    CComSetDlg d(0, 0);
    Click(d, "1");
    EXPECT_EQ(g_ProjectModified.load(), 0);
  }
  {
    CComSetDlg d(0, 0);
    Choose(d, "1013", 1);  // the port alone
    Click(d, "1");
    EXPECT_EQ(g_ProjectModified.load(), 1);
    EXPECT_EQ(g_ComPortName.get(), QStringLiteral("/dev/ttyS1"));
  }
  {
    CComSetDlg d(0, 0);
    Choose(d, "1014", 6);
    Click(d, "2");  // Cancel puts nothing: the lists were never taken
    EXPECT_EQ(g_BaudRate.load(), 9600u);
  }
}

TEST_F(DialogTest, ComSetWithoutPorts) {
  Ports({});
  CComSetDlg d(0, 0);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("本机没有串口！")});
  Click(d, "1011");  // nothing to connect
  Click(d, "1009");
  EXPECT_FALSE(d.workerRunning());
}

TEST_F(DialogTest, ComSetProjectConnectionOnItsWorker) {
  testsupport::PtyPair pty;
  const QString port = QString::fromStdString(pty.slavePath());
  Ports({port});
  DriveAt(1, 100);
  comm::ScopedRegisterLink use(*tunnel_);
  server_->AddFault({cloudsim::FaultKind::Slow, 300, "", "orvan/scanPort", "", 1});
  CComSetDlg d(0, 0);
  QSignalSpy ended(&d, &QDialog::finished);
  Click(d, "1011");
  ASSERT_TRUE(d.workerRunning());
  // Nothing closes the dialog while the connection runs.
  Click(d, "2");
  d.reject();
  Click(d, "1");
  Click(d, "1009");
  EXPECT_EQ(ended.count(), 0);
  ASSERT_TRUE(WaitUntil([&] { return ended.count() == 1; }));
  EXPECT_EQ(g_DriveConnected.load(), 1);
  EXPECT_EQ(Text(d, "1008"), QStringLiteral("连接成功！"));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("连接成功！")});
  EXPECT_EQ(g_DriveRatedPowerText, QStringLiteral("15.0"));
  EXPECT_EQ(g_ComPortName.get(), port);
}

// A device path the machine's list lacks (a pseudo-terminal) is typed into
// the port list: Connect reaches the drive on it, the project keeps it, and
// the list holds it when the dialog opens again.
TEST_F(DialogTest, ComSetTakesATypedDevicePath) {
  testsupport::PtyPair pty;
  const QString port = QString::fromStdString(pty.slavePath());
  Ports({QStringLiteral("/dev/ttyS0")});
  g_ComPortName.set(QStringLiteral("/dev/ttyS0"));
  DriveAt(1, 100);
  comm::ScopedRegisterLink use(*tunnel_);
  {
    CComSetDlg d(0, 0);
    SetText(d, "1013", QString());
    Type(d, "1013", port);
    EXPECT_EQ(Text(d, "1013"), port);
    QSignalSpy ended(&d, &QDialog::finished);
    Click(d, "1011");
    ASSERT_TRUE(WaitUntil([&] { return ended.count() == 1; }));
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("连接成功！")});
    EXPECT_EQ(g_DriveConnected.load(), 1);
    EXPECT_EQ(g_ComPortName.get(), port);
  }
  comm::g_DriveLink.Close();
  g_ProjectModified = 0;
  {
    CComSetDlg d(0, 0);
    auto* list = Find<QComboBox>(d, "1013");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(Text(d, "1013"), port);
    Click(d, "1");
    EXPECT_EQ(g_ComPortName.get(), port);
    EXPECT_EQ(g_ProjectModified.load(), 0);
  }
  {
    // Typed blanks around the path are not part of it.
    CComSetDlg d(0, 0);
    SetText(d, "1013", QStringLiteral("  /dev/ttyS0 "));
    Click(d, "1");
    EXPECT_EQ(g_ComPortName.get(), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(g_ProjectModified.load(), 1);
  }
}

TEST_F(DialogTest, ComSetCancelAfterAConnectKeepsTheSettings) {
  testsupport::PtyPair pty;
  const QString port = QString::fromStdString(pty.slavePath());
  Ports({port});
  g_DtuId.set(QString());  // the connection fails
  comm::ScopedRegisterLink use(*tunnel_);
  CComSetDlg d(1, 1);  // drive online
  Choose(d, "1014", 5);
  Click(d, "1011");
  ASSERT_TRUE(WaitUntil([&] { return !d.workerRunning(); }));
  EXPECT_EQ(g_DriveConnected.load(), 0);
  EXPECT_EQ(Text(d, "1008"), QStringLiteral("未连接成功，请重新设置！"));
  Click(d, "2");
  EXPECT_EQ(g_BaudRate.load(), 38400u);
}

// Cancel after a Connect whose port opened keeps what the Connect took
// (the connection itself failed: no DTU chosen); settings so kept that
// differ from the project's mark it modified, so that it asks to be saved
// and saves the line in use. Without a Connect, Cancel puts the settings
// back and marks nothing.
TEST_F(DialogTest, ComSetCancelMarksTheProjectWhenItKeepsOtherSettings) {
  struct Row {
    const char* what;
    bool projectNamesTheLine;  // else the project names "COM1", which the machine lacks
    int baudEntry;             // -1: the rate left as it is
    bool connect;
    uint32_t baud;  // in force after Cancel
    int modified;
  };
  const Row rows[] = {
      {"a line chosen and taken by Connect", false, -1, true, 9600, 1},
      {"a rate taken by Connect", true, 5, true, 38400, 1},
      {"Connect with the project's own settings", true, -1, true, 9600, 0},
      {"a rate chosen without Connect", true, 5, false, 9600, 0},
  };
  comm::ScopedRegisterLink use(*tunnel_);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testsupport::PtyPair pty;
    const QString port = QString::fromStdString(pty.slavePath());
    Ports({port});
    g_ComPortName.set(row.projectNamesTheLine ? port : QStringLiteral("COM1"));
    g_BaudRate = 9600;
    g_DtuId.set(QString());  // the connection fails
    g_ProjectModified = 0;
    CComSetDlg d(0, 0);
    if (row.baudEntry >= 0) Choose(d, "1014", row.baudEntry);
    if (row.connect) {
      Click(d, "1011");
      ASSERT_TRUE(WaitUntil([&] { return !d.workerRunning(); }));
      EXPECT_EQ(g_DriveConnected.load(), 0);
    }
    Click(d, "2");
    EXPECT_EQ(g_BaudRate.load(), row.baud);
    // The machine's one port, chosen in the list when the project names
    // one it lacks, is in force only once a Connect took it.
    EXPECT_EQ(g_ComPortName.get(), row.connect || row.projectNamesTheLine ? port : QStringLiteral("COM1"));
    EXPECT_EQ(g_ProjectModified.load(), row.modified);
    comm::g_DriveLink.Close();
    ClearMessages();
  }
}

TEST_F(DialogTest, ComSetPortThatCannotOpen) {
  Ports({QStringLiteral("/dev/velmora-no-such-port")});
  CComSetDlg d(0, 0);
  Click(d, "1011");
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("通讯口操作失败！")});
  EXPECT_EQ(Text(d, "1008"), QStringLiteral("指定的通讯口不能打开，连接失败！"));
  ClearMessages();
  Click(d, "1009");
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("指定的通讯口尚未打开，通讯失败！")});
  EXPECT_EQ(Text(d, "1008"), QStringLiteral("通讯口操作失败，停止检测！"));
  EXPECT_EQ(d.m_flags.detecting.load(), 0);
}

TEST_F(DialogTest, ComSetDetectionShowsWhatAnswered) {
  commdlgtest::UseProject(0);
  SimLine line(0, drivesim::Framing::Ascii, 9600);
  Ports({line.path()});
  CComSetDlg::SetProbeWait(line.Listening());
  CComSetDlg d(0, 0);
  Click(d, "1009");
  ASSERT_TRUE(d.workerRunning());
  // Busy: OK, Cancel and Connect do nothing, Detect reads Stop.
  ASSERT_TRUE(WaitUntil([&] { return Text(d, "1009") == QStringLiteral("停止") || !d.workerRunning(); }));
  QSignalSpy ended(&d, &QDialog::finished);
  Click(d, "1");
  Click(d, "2");
  d.reject();
  EXPECT_EQ(ended.count(), 0);
  ASSERT_TRUE(WaitUntil([&] { return !d.workerRunning(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(Text(d, "1008"), QStringLiteral("检测成功！各参数已设置。"));
  EXPECT_EQ(Text(d, "1014"), QStringLiteral("9600"));
  EXPECT_EQ(Text(d, "1016"), QStringLiteral("ASCII"));
  EXPECT_EQ(Text(d, "1017"), QStringLiteral("7"));
  EXPECT_EQ(Text(d, "1009"), QStringLiteral("自动检测"));
  EXPECT_EQ(g_ProtocolMode.load(), 0);
  // Project mode connects only when asked; Cancel now puts the opening settings back.
  EXPECT_EQ(ended.count(), 0);
  Click(d, "2");
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(g_ProtocolMode.load(), 1);
  EXPECT_EQ(g_BaudRate.load(), 9600u);
}

TEST_F(DialogTest, ComSetDetectStopAndAThirdClick) {
  commdlgtest::UseProject(0);
  testsupport::PtyPair silent;
  const QString port = QString::fromStdString(silent.slavePath());
  Ports({port});
  g_BaudRate = 2400;
  CComSetDlg d(0, 0);
  Choose(d, "1014", 1);
  Click(d, "1009");
  ASSERT_TRUE(d.workerRunning());
  Click(d, "1009");  // Stop
  EXPECT_EQ(d.m_flags.stopDetect.load(), 1);
  Click(d, "1009");  // ignored while the stop is pending
  EXPECT_EQ(d.m_flags.stopDetect.load(), 1);
  ASSERT_TRUE(WaitUntil([&] { return !d.workerRunning(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(Text(d, "1008"), QStringLiteral("用户停止检测！"));
  EXPECT_EQ(d.m_flags.stopDetect.load(), 0);
  EXPECT_EQ(g_BaudRate.load(), 2400u);
  EXPECT_EQ(Text(d, "1009"), QStringLiteral("自动检测"));
}

TEST_F(DialogTest, ComSetDriveOnlineDetectsThenConnects) {
  commdlgtest::UseProject(100);
  SimLine line(100, drivesim::Framing::Rtu, 19200);
  Ports({line.path()});
  DriveAt(1, 100);
  comm::ScopedRegisterLink use(*tunnel_);
  CComSetDlg::SetProbeWait(line.Listening());
  CComSetDlg d(1, 1);
  QSignalSpy ended(&d, &QDialog::finished);
  Click(d, "1009");
  ASSERT_TRUE(WaitUntil([&] { return ended.count() == 1; }));
  EXPECT_EQ(g_BaudRate.load(), 19200u);
  EXPECT_EQ(g_DriveConnected.load(), 1);
  EXPECT_EQ(g_DeviceModelCode.load(), 100);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("QX71连接成功！")});
}

TEST_F(DialogTest, ComSetCopyStickOffersOnlyThePort) {
  Ports({QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1")});
  commdlgtest::UseProject(100);
  g_ComPortName.set(QStringLiteral("/dev/ttyS1"));
  CComSetDlg d(1, 2);
  EXPECT_EQ(d.situation(), comm::ComSetSituation::CopyStick);
  EXPECT_TRUE(Find<QComboBox>(d, "1013")->isEnabled());
  for (const char* id : {"1012", "1014", "1015", "1016", "1017", "1018"}) EXPECT_FALSE(Find<QComboBox>(d, id)->isEnabled()) << id;
  EXPECT_EQ(Text(d, "1013"), QStringLiteral("/dev/ttyS1"));
  EXPECT_EQ(Find<QComboBox>(d, "1012")->count(), 255);  // an inverter project in a run mode: 1-255
}

TEST_F(DialogTest, ComSetEntryPoint) {
  Ports({QStringLiteral("/dev/ttyS0")});
  dlg::ScriptedDialogs script;
  script.OnNextDialog([](QDialog& d) {
    EXPECT_EQ(g_ComSetDlgOpen.load(), 1);
    Click(d, "1");
    return d.result();
  });
  RunComSetDialog(nullptr, 0, 0);
  EXPECT_EQ(script.ran(), QStringList{QStringLiteral("CComSetDlg")});
  EXPECT_EQ(g_ComSetDlgOpen.load(), 0);
}

// --- drive information ----------------------------------------------------------

TEST_F(DialogTest, DriveInfoReadsAtOpeningAndOnUpdate) {
  comm::FakeDriveLink drive;
  drive.SetRegister(0x0627, 2500);
  drive.SetRegister(0x0105, 532);
  comm::ScopedRegisterLink use(drive);
  g_DriveConnected = 1;
  CDriveInfoDlg d;
  d.WaitForRefresh();
  EXPECT_EQ(Text(d, "2322"), QStringLiteral("QX71"));
  EXPECT_EQ(Text(d, "2323"), QStringLiteral("5.32"));
  EXPECT_EQ(Shown(), 0u);
  drive.SetRegister(0x0105, 0);
  drive.SetRegister(0x0627, 4500);  // a model this dialog has no name for
  Click(d, "1962");
  d.WaitForRefresh();
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("驱动器信息更新成功！")});
  EXPECT_EQ(Text(d, "2322"), QStringLiteral("QX71"));
  EXPECT_EQ(Text(d, "2323"), QStringLiteral("0.00"));
}

TEST_F(DialogTest, DriveInfoFailures) {
  comm::FakeDriveLink drive;
  drive.SetRegister(0x0627, 300);
  drive.SetRegister(0x0105, 100);
  comm::ScopedRegisterLink use(drive);
  g_DriveConnected = 0;
  CDriveInfoDlg d;
  EXPECT_EQ(Text(d, "2322"), QString());
  Click(d, "1962");
  d.WaitForRefresh();
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("请连接驱动器！")});
  ClearMessages();
  g_DriveConnected = 1;
  g_ConnectedModelCode = 0;  // the project does not match the drive
  Click(d, "1962");
  d.WaitForRefresh();
  EXPECT_EQ(Texts(), (QStringList{QStringLiteral("当前工程与驱动器类型不匹配！"), QStringLiteral("通讯错误，请检查！")}));
  EXPECT_EQ(Text(d, "2323"), QString());
  EXPECT_FALSE(d.model().busy());
  // A failing version read: the model read before is kept back.
  ClearMessages();
  g_ConnectedModelCode = 100;
  drive.ExceptionNext(2, 1);
  Click(d, "1962");
  d.WaitForRefresh();
  EXPECT_EQ(Texts().last(), QStringLiteral("通讯错误，请检查！"));
  Click(d, "1962");
  d.WaitForRefresh();
  EXPECT_EQ(Text(d, "2322"), QStringLiteral("QB4L"));
  EXPECT_EQ(Text(d, "2323"), QStringLiteral("1.00"));
}

// Update's reads wait for the drive on a worker: Update is disabled
// meanwhile, a click on it then never acts (not then, not once the drive
// answered), and the values come in when the reads ended.
TEST_F(DialogTest, DriveInfoUpdateDisabledWhileItsReadsAreOut) {
  comm::FakeDriveLink drive;
  drive.SetRegister(0x0627, 2500);
  drive.SetRegister(0x0105, 532);
  testsupport::HeldLink held(drive);
  comm::ScopedRegisterLink use(held);
  g_DriveConnected = 0;  // nothing read at the opening
  CDriveInfoDlg d;
  d.show();
  g_DriveConnected = 1;
  auto* update = Find<QAbstractButton>(d, "1962");
  bool during = false, enabledDuring = true;
  QTimer::singleShot(0, &d, [&] {
    ASSERT_TRUE(held.WaitArrived());
    enabledDuring = update->isEnabled();
    held.Open();  // the answer is taken after this handler
    QTest::mouseClick(update, Qt::LeftButton);
    during = true;
  });
  QTest::mouseClick(update, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return during && !d.Refreshing(); }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(enabledDuring);
  EXPECT_TRUE(update->isEnabled());
  EXPECT_FALSE(held.madeOnUiThread());
  EXPECT_EQ(held.arrived(), 2) << "the model and the version, once";
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("驱动器信息更新成功！")}) << "one Update";
  EXPECT_EQ(Text(d, "2322"), QStringLiteral("QX71"));
  EXPECT_EQ(Text(d, "2323"), QStringLiteral("5.32"));
}

// The reads are one exchange with the drive like any other: while another
// sequence runs, the opening refresh reads nothing and says nothing, and
// Update is refused with the one-at-a-time message, nothing read.
TEST_F(DialogTest, DriveInfoReadsWaitTheirTurnBehindAnotherSequence) {
  comm::FakeDriveLink drive;
  drive.SetRegister(0x0627, 2500);
  testsupport::HeldLink held(drive);
  comm::ScopedRegisterLink use(held);
  g_DriveConnected = 1;
  drive::Sequence other = drive::DriveSequence::Instance().TryAcquire("another");
  ASSERT_TRUE(other);
  CDriveInfoDlg d;
  d.show();
  EXPECT_FALSE(d.Refreshing()) << "the opening refresh";
  EXPECT_TRUE(Texts().isEmpty());
  QTest::mouseClick(Find<QAbstractButton>(d, "1962"), Qt::LeftButton);
  EXPECT_FALSE(d.Refreshing()) << "Update";
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("正在与驱动器通讯，请等待当前操作结束后再试！")});
  EXPECT_EQ(held.arrived(), 0);
  other.Release();
  held.Open();
  QTest::mouseClick(Find<QAbstractButton>(d, "1962"), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return !d.Refreshing(); }));
  EXPECT_EQ(held.arrived(), 2) << "the model and the version, once the other ended";
}

// --- long transfers -------------------------------------------------------------

// A link that holds block write number `holdAt` until released.
class HoldingLink : public comm::IRegisterLink {
 public:
  HoldingLink(comm::FakeDriveLink& drive, int holdAt) : drive_(drive), holdAt_(holdAt) {}
  comm::LinkReply Exchange(const comm::LinkRequest& r) override { return drive_.Exchange(r); }
  comm::BlockReply WriteBlock(uint16_t start, const std::vector<uint16_t>& values) override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (++blocks_ == holdAt_) {
      reached_ = true;
      cv_.wait_for(lock, std::chrono::milliseconds(kLongMs), [this] { return released_; });
    }
    lock.unlock();
    return drive_.WriteBlock(start, values);
  }
  bool reached() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reached_;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    cv_.notify_all();
  }

 private:
  comm::FakeDriveLink& drive_;
  int holdAt_;
  std::mutex mutex_;
  std::condition_variable cv_;
  int blocks_ = 0;
  bool reached_ = false, released_ = false;
};

class TransferDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    commdlgtest::UseProject(0);
    drive_.SetUnknownReadsAsZero(true);
    CDlgDownLoad::SetPauseFunction([](int) {});
  }
  comm::FakeDriveLink drive_;
};

TEST_F(TransferDialogTest, CamTableRunsAndCloses) {
  CDlgDownLoad::SetTransferTargets(&drive_, tunnel_.get());
  CDlgDownLoad d(1);
  d.m_nValues[0] = 10;
  d.m_nValues[1] = 20;
  d.m_nByteCount = 8;
  d.m_strCaption = QStringLiteral("参数下载");
  dlg::ScriptedDialogs script;
  script.OnNextDialog([](QDialog& dialog) {
    auto& dd = static_cast<CDlgDownLoad&>(dialog);
    EXPECT_EQ(dd.windowTitle(), QStringLiteral("参数下载"));
    EXPECT_EQ(Text(dd, "1114"), QStringLiteral("进度:"));
    EXPECT_EQ(Text(dd, "1005"), QStringLiteral("开始"));
    QSignalSpy ended(&dd, &QDialog::finished);
    Click(dd, "1005");
    EXPECT_EQ(Text(dd, "1005"), QStringLiteral("停止"));
    EXPECT_TRUE(WaitUntil([&] { return ended.count() == 1; }));
    return dd.result();
  });
  d.Prepare();
  dlg::Exec(d);
  EXPECT_EQ(d.m_nResult, 0);
  EXPECT_EQ(d.m_nPercent, 100);
  EXPECT_EQ(Find<QProgressBar>(d, "1004")->value(), 100);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("参数下载成功!")});
  EXPECT_EQ(drive_.Register(0x03F7), 1);
}

TEST_F(TransferDialogTest, StopRightAfterStartSendsNothing) {
  CDlgDownLoad::SetTransferTargets(&drive_, tunnel_.get());
  CDlgDownLoad d(1);
  d.m_nByteCount = 8;
  dlg::ScriptedDialogs script;
  script.OnNextDialog([](QDialog& dialog) {
    auto& dd = static_cast<CDlgDownLoad&>(dialog);
    QSignalSpy ended(&dd, &QDialog::finished);
    Click(dd, "1005");
    Click(dd, "1005");  // within the 50 ms
    EXPECT_EQ(Text(dd, "1005"), QStringLiteral("开始"));
    EXPECT_TRUE(WaitUntil([&] { return !dd.workerStartPending() && !dd.workerRunning(); }));
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(dd.paused());
    Click(dd, "1006");
    EXPECT_EQ(ended.count(), 1);
    return dd.result();
  });
  d.Prepare();
  dlg::Exec(d);
  EXPECT_EQ(d.m_nResult, 0);
  EXPECT_TRUE(drive_.Requests().empty());
  EXPECT_EQ(Shown(), 0u);
}

TEST_F(TransferDialogTest, StopBetweenBlocksAndNoClosingUnderTheWorker) {
  HoldingLink link(drive_, 2);  // the first data block
  CDlgDownLoad::SetTransferTargets(&link, tunnel_.get());
  CDlgDownLoad d(1);
  d.m_nByteCount = 80;  // four blocks
  dlg::ScriptedDialogs script;
  script.OnNextDialog([&](QDialog& dialog) {
    auto& dd = static_cast<CDlgDownLoad&>(dialog);
    QSignalSpy ended(&dd, &QDialog::finished);
    Click(dd, "1005");
    EXPECT_TRUE(WaitUntil([&] { return link.reached(); }));
    // Neither Cancel, Esc nor Enter ends the dialog while the transfer runs.
    Click(dd, "1006");
    dd.reject();
    dd.accept();
    EXPECT_EQ(ended.count(), 0);
    Click(dd, "1005");  // Stop
    EXPECT_TRUE(dd.stopRequested());
    Click(dd, "1006");  // allowed now: ends once the worker has
    EXPECT_EQ(ended.count(), 0);
    link.Release();
    EXPECT_TRUE(WaitUntil([&] { return ended.count() == 1; }));
    return dd.result();
  });
  d.Prepare();
  dlg::Exec(d);
  EXPECT_EQ(d.m_nResult, 1);
  EXPECT_EQ(drive_.Requests().size(), 3u);  // check, start, the held block; then the stop
  EXPECT_FALSE(drive_.HasRegister(0x03F7));
}

TEST_F(TransferDialogTest, StartAgainAfterAStopLeavesTheStoppedTransferStopped) {
  HoldingLink link(drive_, 2);  // the first data block
  CDlgDownLoad::SetTransferTargets(&link, tunnel_.get());
  CDlgDownLoad d(1);
  d.m_nByteCount = 80;  // four blocks
  dlg::ScriptedDialogs script;
  script.OnNextDialog([&](QDialog& dialog) {
    auto& dd = static_cast<CDlgDownLoad&>(dialog);
    QSignalSpy ended(&dd, &QDialog::finished);
    Click(dd, "1005");
    EXPECT_TRUE(WaitUntil([&] { return link.reached(); }));
    Click(dd, "1005");  // Stop while the block is held
    Click(dd, "1005");  // Start again before the stopped transfer has ended
    EXPECT_FALSE(dd.stopRequested());
    link.Release();
    // The stopped transfer ends after its held block; the new one runs whole
    // and ends the dialog.
    EXPECT_TRUE(WaitUntil([&] { return ended.count() == 1; }));
    return dd.result();
  });
  d.Prepare();
  dlg::Exec(d);
  EXPECT_EQ(d.m_nResult, 0);
  int starts = 0, firstBlocks = 0, ends = 0;
  for (const auto& r : drive_.Requests()) {
    starts += r.address == 0x04AF;
    firstBlocks += r.address == 0x04B0;
    ends += r.address == 0x03F7;
  }
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(firstBlocks, 2);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(drive_.Requests().size(), 3u + 7u);  // stopped after the held block; then check, start, four, end
}

TEST_F(TransferDialogTest, PlcProgramFromTheProjectPath) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.file("ServoPLC.hex"), "000000010116ffff0005004B"));
  g_pProject->m_strPlcImagePath = QString::fromStdString(dir.file("ServoPLC.hex"));
  CDlgDownLoad::SetTransferTargets(&drive_, tunnel_.get());
  CDlgDownLoad d(2);
  dlg::ScriptedDialogs script;
  script.OnNextDialog([](QDialog& dialog) {
    auto& dd = static_cast<CDlgDownLoad&>(dialog);
    QSignalSpy ended(&dd, &QDialog::finished);
    Click(dd, "1005");
    EXPECT_TRUE(WaitUntil([&] { return ended.count() == 1; }));
    return dd.result();
  });
  d.Prepare();
  dlg::Exec(d);
  g_pProject->m_strPlcImagePath.clear();
  EXPECT_EQ(d.m_nResult, 0);
  EXPECT_EQ(drive_.Register(0x0BB8 + 5), 0x004B);
  EXPECT_EQ(drive_.Register(0x0495), 6);
}

TEST_F(TransferDialogTest, BackupFillsTheImageMembers) {
  DriveAt(1, 100);
  commdlgtest::UseProject(100, 1);
  CDlgDownLoad::SetTransferTargets(&drive_, tunnel_.get());
  CDlgDownLoad d(4);
  d.m_strCaption = QStringLiteral("参数上载");
  dlg::ScriptedDialogs script;
  script.OnNextDialog([](QDialog& dialog) {
    auto& dd = static_cast<CDlgDownLoad&>(dialog);
    EXPECT_EQ(Text(dd, "1114"), QStringLiteral("状态:"));
    EXPECT_EQ(Text(dd, "2551"), QStringLiteral("未开始"));
    EXPECT_FALSE(Find<QProgressBar>(dd, "1004")->isVisibleTo(&dd));
    QSignalSpy ended(&dd, &QDialog::finished);
    Click(dd, "1005");
    Click(dd, "1005");  // no Stop for a backup
    EXPECT_FALSE(dd.stopRequested());
    EXPECT_TRUE(WaitUntil([&] { return ended.count() == 1; }));
    EXPECT_EQ(Text(dd, "2553"), QStringLiteral("数据备份中,请等待..."));
    return dd.result();
  });
  d.Prepare();
  dlg::Exec(d);
  EXPECT_EQ(d.m_nResult, 0);
  EXPECT_EQ(d.m_wDataModel, 100);
  EXPECT_EQ(d.m_arrHeader.size(), 10u);
  EXPECT_FALSE(d.m_arrAddress.empty());
  EXPECT_EQ(d.m_arrAddress.size(), d.m_arrValue.size());
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("参数备份成功！")});
}

TEST_F(TransferDialogTest, ProbeLinkAndTheErrorBox) {
  comm::ScopedRegisterLink use(drive_);
  EXPECT_EQ(CDlgDownLoad::ProbeLink(), 0);
  g_ProductLine = 2;
  g_ConnectedModelCode = 7;
  EXPECT_EQ(CDlgDownLoad::ProbeLink(), 0);  // a PLC project passes
  g_ProductLine = 0;
  EXPECT_EQ(CDlgDownLoad::ProbeLink(), 2);
  CDlgDownLoad::ShowTransferError(20);
  EXPECT_EQ(Texts(), (QStringList{QStringLiteral("当前工程与驱动器类型不匹配！"), QStringLiteral("通讯异常！"),
                                  QStringLiteral("通讯异常！")}));
}

// --- manual frames ------------------------------------------------------------------

TEST_F(DialogTest, ManualFrameOpening) {
  CManualFramDlg d;
  EXPECT_EQ(Text(d, "2293"), QStringLiteral("1"));
  EXPECT_EQ(Find<QComboBox>(d, "2299")->currentIndex(), 0);
  EXPECT_EQ(Find<QComboBox>(d, "2300")->currentIndex(), 0);
  EXPECT_EQ(Text(d, "2294"), QStringLiteral("1000"));
  EXPECT_EQ(Text(d, "2301"), QStringLiteral("1"));
  EXPECT_EQ(Text(d, "2302"), QStringLiteral("1"));
  EXPECT_EQ(Text(d, "2303"), QStringLiteral("1"));
  EXPECT_EQ(Text(d, "2306"), QStringLiteral("2000"));
  EXPECT_EQ(Text(d, "2304"), QStringLiteral("1,2,3"));
  EXPECT_TRUE(Find<QCheckBox>(d, "2296")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(d, "2297")->isChecked());
  d.reject();
}

TEST_F(DialogTest, ManualFrameSendAndLog) {
  DriveAt(1, 100).SetRegister(0x0001, 0x1234);
  comm::ScopedRegisterLink use(*tunnel_);
  CManualFramDlg d;
  Find<QLineEdit>(d, "2294")->setText(QStringLiteral("1"));
  Find<QLineEdit>(d, "2301")->setText(QStringLiteral("2"));
  d.ValidateFields();
  SendAndWait(d);
  const auto request = BuildRtuFrame(MakeRequestPayload(1, 3, 0x0001, 2));
  const uint8_t replyBytes[] = {0x01, 0x03, 0x04, 0x12, 0x34, 0x00, 0x00};
  const QString frames = comm::HexText(std::vector<uint8_t>(request.begin(), request.end())) +
                         QStringLiteral("  ----->  ") + comm::HexText(AppendRtuCrc(replyBytes, sizeof replyBytes));
  const QRegularExpression ok(QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:[ \\d]{3}\\] Send  >   ") +
                              frames + QStringLiteral("\\r\\n$"));
  EXPECT_TRUE(ok.match(d.m_strLog).hasMatch()) << d.m_strLog.toStdString();
  // Station 9: nobody answers; the line is red.
  Choose(d, "2293", 9);
  SendAndWait(d);
  EXPECT_TRUE(d.m_strLog.endsWith(QStringLiteral("  ----->  No response!\r\n")));
  const auto* log = Find<CMenuRichEdit>(d, "2307");
  QTextCursor c(log->document()->lastBlock().previous());
  c.movePosition(QTextCursor::EndOfBlock);
  EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0));
  // The context menu, then Clear.
  auto* menu = const_cast<CMenuRichEdit*>(log)->BuildMenu();
  ASSERT_NE(menu, nullptr);
  const auto actions = menu->actions();
  ASSERT_EQ(actions.size(), 3);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("&全选 "));
  EXPECT_EQ(actions[1]->text(), QStringLiteral("&清空"));
  EXPECT_EQ(actions[2]->text(), QStringLiteral("&复制"));
  EXPECT_TRUE(actions[1]->isEnabled());
  actions[1]->trigger();
  EXPECT_TRUE(d.m_strLog.isEmpty());
  EXPECT_TRUE(log->toPlainText().isEmpty());
  delete menu;
  g_LanguageType = 2;
  EXPECT_EQ(const_cast<CMenuRichEdit*>(log)->BuildMenu(), nullptr);
}

TEST_F(DialogTest, ManualFrameRefusedFieldKeepsFocusAndFilter) {
  CManualFramDlg d;
  d.show();
  QApplication::setActiveWindow(&d);
  auto* address = Find<QLineEdit>(d, "2294");
  address->setFocus();
  QCoreApplication::processEvents();
  address->clear();
  QTest::keyClicks(address, QStringLiteral("1g,aF-"));  // hexadecimal digits only
  EXPECT_EQ(address->text(), QStringLiteral("1aF"));
  address->setText(QStringLiteral("10000"));
  Find<QLineEdit>(d, "2306")->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("地址的输入值超限，请输入0000～FFFF的数据！")});
  EXPECT_TRUE(address->hasFocus());
  address->selectAll();
  QTest::keyClicks(address, QStringLiteral("Bg"));  // still hexadecimal
  EXPECT_EQ(address->text(), QStringLiteral("B"));
  EXPECT_EQ(d.m_model.address, 0x1000);
  // Emptied and left: the stored address comes back.
  address->setText(QString());
  d.ValidateFields();
  EXPECT_EQ(address->text(), QStringLiteral("1000"));
  // Enter neither sends nor closes.
  QSignalSpy ended(&d, &QDialog::finished);
  QTest::keyClick(&d, Qt::Key_Return);
  EXPECT_EQ(ended.count(), 0);
  EXPECT_TRUE(d.m_strLog.isEmpty());
  // The station list takes digits and commas, the period digits.
  const std::pair<const char*, QString> typed[] = {{"2304", QStringLiteral("1,2")}, {"2306", QStringLiteral("12")}};
  for (const auto& [id, kept] : typed) {
    auto* edit = Find<QLineEdit>(d, id);
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("1,a-2"));  // keys sent to the edit, the focus stays
    EXPECT_EQ(edit->text(), kept) << id;
  }
  d.close();
}

TEST_F(DialogTest, ManualFrameScansAndInterlocks) {
  comm::FakeDriveLink drive(3);
  drive.SetUnknownReadsAsZero(true);
  comm::ScopedRegisterLink use(drive);
  CManualFramDlg d;
  Find<QLineEdit>(d, "2302")->setText(QStringLiteral("3"));
  Find<QLineEdit>(d, "2303")->setText(QStringLiteral("5"));
  Find<QLineEdit>(d, "2306")->setText(QStringLiteral("360000"));  // the presses below send, not the ticks
  d.ValidateFields();
  Click(d, "2305");
  EXPECT_EQ(d.m_bScanning, 1);
  EXPECT_EQ(Text(d, "2305"), QStringLiteral("停止"));
  EXPECT_FALSE(Find<CMenuRichEdit>(d, "2307")->isEnabled());
  for (int k = 0; k < 4; ++k) SendAndWait(d);  // Send during a scan sends the next frame
  std::vector<int> stations;
  for (const auto& r : drive.Requests()) stations.push_back(r.station.value_or(-1));
  EXPECT_EQ(stations, (std::vector<int>{3, 4, 5, 3}));
  Click(d, "2305");
  EXPECT_EQ(d.m_bScanning, 0);

  // A custom list with an empty token does not start.
  Click(d, "2297");
  EXPECT_FALSE(Find<QCheckBox>(d, "2296")->isChecked());
  Find<QLineEdit>(d, "2304")->setText(QStringLiteral("1,2,"));
  Click(d, "2305");
  EXPECT_EQ(d.m_bScanning, 0);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("自定义扫描序列错误！")});

  // The oscilloscope blocks sends and scans.
  ClearMessages();
  g_ScopeRunning = 1;
  Click(d, "2295");
  Click(d, "2305");
  g_ScopeRunning = 0;
  EXPECT_EQ(Texts(), QStringList(2, QStringLiteral("请先停止示波器！")));
}

// A frame's exchange runs off the UI thread: while the drive keeps silent
// the dialog serves its events and Send is disabled; the line is logged
// once the exchange ended.
TEST_F(DialogTest, ManualFrameLeavesTheDialogFreeWhileTheDriveIsSilent) {
  comm::FakeDriveLink drive;
  drive.SetUnknownReadsAsZero(true);
  testsupport::HeldLink held(drive);
  comm::ScopedRegisterLink use(held);
  CManualFramDlg d;
  Click(d, "2295");
  ASSERT_FALSE(held.madeOnUiThread());
  ASSERT_TRUE(held.WaitArrived());
  bool served = false;
  QTimer::singleShot(0, &d, [&] { served = true; });
  ASSERT_TRUE(WaitUntil([&] { return served; }));
  EXPECT_EQ(held.arrived(), 1);  // still waiting for the drive
  EXPECT_FALSE(Find<QAbstractButton>(d, "2295")->isEnabled());
  EXPECT_TRUE(d.m_strLog.isEmpty());
  Click(d, "2295");  // disabled: nothing more is sent
  held.Open();
  ASSERT_TRUE(WaitUntil([&] { return Find<QAbstractButton>(d, "2295")->isEnabled(); }));
  EXPECT_EQ(held.arrived(), 1);
  EXPECT_EQ(d.m_strLog.count(QStringLiteral("\r\n")), 1);
  EXPECT_TRUE(d.m_strLog.contains(QStringLiteral("  ----->  01030200")));
  EXPECT_FALSE(d.Sending());
  EXPECT_TRUE(Texts().isEmpty());
}

// Closing the dialog (or destroying it) while a frame waits for the drive:
// the frame is logged first, and nothing reaches a dialog that is gone.
TEST_F(DialogTest, ManualFrameClosedWhileAFrameIsUnderWay) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "closed");
    comm::FakeDriveLink drive;
    drive.SetUnknownReadsAsZero(true);
    testsupport::HeldLink held(drive);
    comm::ScopedRegisterLink use(held);
    auto d = std::make_unique<CManualFramDlg>();
    Find<QLineEdit>(*d, "2306")->setText(QStringLiteral("1000"));
    d->ValidateFields();
    Click(*d, "2305");  // a scan, whose ticks end with the window
    ASSERT_EQ(d->m_bScanning, 1);
    Click(*d, "2295");
    ASSERT_FALSE(held.madeOnUiThread());
    ASSERT_TRUE(held.WaitArrived());
    QTimer::singleShot(0, [&] { held.Open(); });
    if (destroy) {
      d.reset();
    } else {
      d->reject();
      EXPECT_EQ(d->m_strLog.count(QStringLiteral("\r\n")), 1);
      EXPECT_FALSE(d->Sending());
      EXPECT_EQ(d->m_bScanning, 0);
      d.reset();
    }
    EXPECT_EQ(held.arrived(), 1);
  }
}

TEST_F(DialogTest, ManualFrameRadixAndFunction) {
  CManualFramDlg d;
  Find<QLineEdit>(d, "2301")->setText(QStringLiteral("FF"));
  d.ValidateFields();
  Choose(d, "2300", 1);
  EXPECT_EQ(Text(d, "2301"), QStringLiteral("255"));
  EXPECT_EQ(Text(d, "1120"), QStringLiteral("D"));
  Choose(d, "2300", 0);
  EXPECT_EQ(Text(d, "2301"), QStringLiteral("ff"));
  EXPECT_EQ(Text(d, "1120"), QStringLiteral("H"));
  Choose(d, "2299", 1);
  EXPECT_EQ(Text(d, "1118"), QStringLiteral("数据"));
  Choose(d, "2299", 0);
  EXPECT_EQ(Text(d, "1118"), QStringLiteral("长度"));
}

TEST_F(DialogTest, DialogEntryPoints) {
  dlg::ScriptedDialogs script;
  script.OnNextDialog([](QDialog& d) { return d.result(); });
  script.OnNextDialog([](QDialog& d) { return d.result(); });
  RunDriveInfoDialog(nullptr);
  RunManualFrameDialog(nullptr);
  EXPECT_EQ(script.ran(), (QStringList{QStringLiteral("CDriveInfoDlg"), QStringLiteral("CManualFramDlg")}));
}

// --- every dialog in both languages -------------------------------------------

// A screenshot of each dialog with the texts of the built database, and no
// label, button or check box that cuts its caption.
enum class CommForm { Settings, DriveInfo, Transfer, Backup, ManualFrame };

struct CommShown {
  CommForm form;
  const char* file;
};

void PrintTo(const CommShown& s, std::ostream* os) { *os << s.file; }

const CommShown kCommShown[] = {
    {CommForm::Settings, "comm_settings"},   {CommForm::DriveInfo, "comm_drive_info"},
    {CommForm::Transfer, "comm_transfer"},   {CommForm::Backup, "comm_backup"},
    {CommForm::ManualFrame, "comm_manual_frame"},
};

class CommCaptions : public commdlgtest::CommDlgTest,
                     public ::testing::WithParamInterface<std::tuple<CommShown, uint8_t>> {
 protected:
  void SetUp() override {
    CommDlgTest::SetUp();
    const QString copy = QString::fromStdString(dir_.file("Data.db"));
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/Data/Data.db"), copy));
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    db_ = std::make_unique<CDbInterface>(copy, QStringLiteral("kvtm7214"));
    ASSERT_NE(db_->InitDB(), 0);
  }
  void TearDown() override {
    langtext::AppLanguageList().Clear();
    CComSetDlg::SetPortSource(nullptr);
    CommDlgTest::TearDown();
  }
  // Shows the dialog as it opens, then saves and checks it: every caption
  // whole, and none in Chinese in the English program.
  void Check(QDialog& d, const QString& file) {
    EXPECT_TRUE(form::SaveScreenshot(d, file));
    const std::vector<form::CutCaption> cuts = form::CutCaptions(d);
    EXPECT_TRUE(cuts.empty()) << form::Describe(cuts);
    if (g_LanguageType.load() == 1) {
      EXPECT_EQ(form::ChineseCaptions(d), std::vector<std::string>{});
    }
  }
  testsupport::TempDir dir_;
  std::unique_ptr<CDbInterface> db_;
};

TEST_P(CommCaptions, ScreenshotWithEveryCaptionWhole) {
  const auto& [shown, language] = GetParam();
  g_LanguageType = language;
  ASSERT_TRUE(langtext::AppLanguageList().Load(*db_, 0, language));
  g_DriveConnected = 0;
  const QString file = QStringLiteral("%1_%2.png").arg(QString::fromLatin1(shown.file), language == 0 ? "zh" : "en");
  switch (shown.form) {
    case CommForm::Settings: {
      CComSetDlg::SetPortSource([] { return QStringList{QStringLiteral("/dev/ttyUSB0")}; });
      CComSetDlg d(0, 0);
      QCoreApplication::processEvents();  // the lists fill after the dialog is made
      Check(d, file);
      break;
    }
    case CommForm::DriveInfo: {
      CDriveInfoDlg d;
      Check(d, file);
      break;
    }
    case CommForm::Transfer:
    case CommForm::Backup: {
      CDlgDownLoad d(shown.form == CommForm::Transfer ? 1 : 4);
      d.m_strCaption = langtext::Pick(QStringLiteral("参数下载"), QStringLiteral("Parameter download"));
      dlg::ScriptedDialogs script;
      script.OnNextDialog([&](QDialog& opened) {
        Check(opened, file);
        return static_cast<int>(QDialog::Rejected);
      });
      d.Prepare();
      dlg::Exec(d);
      EXPECT_EQ(script.ran(), QStringList{QStringLiteral("CDlgDownLoad")});
      break;
    }
    case CommForm::ManualFrame: {
      CManualFramDlg d;
      Check(d, file);
      d.reject();
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllDialogs, CommCaptions,
                         ::testing::Combine(::testing::ValuesIn(kCommShown), ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<CommShown, uint8_t>>& i) {
                           return std::string(std::get<0>(i.param).file) + (std::get<1>(i.param) == 0 ? "_zh" : "_en");
                         });

}  // namespace
