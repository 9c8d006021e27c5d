// The communication settings behind the dialog: the lists and the settings
// they take, the connections of all three situations through the cloud
// stand-in and over the serial line of a simulated drive on a
// pseudo-terminal.
#include "support/CommDlgTestSupport.h"
#include "RecordingComSetView.h"

#include "core/DeviceModels.h"
#include "core/RuntimeFlags.h"
#include "comm/ResultCodes.h"
#include "comm/SerialLink.h"
#include "comm/model/ComSettings.h"
#include "comm/model/DriveConnection.h"
#include "drivesim/PtyServer.h"
#include "support/PtyPair.h"

#include <mutex>

#include "support/DirectExchanges.h"

// The tests run the connection, detection, drive information and manual
// frame models on their main thread themselves.
VELMORA_TESTS_EXCHANGE_DIRECTLY();

namespace {

using comm::ComSetSituation;
using comm::DriveConnection;
using comm::SerialSettings;

// These checks need no drive and no port: each helper maps its arguments to a list or a row. The
// second argument of StationIndex is the first of StationItems. With 1 the stations run from 0 to
// 255, and the flag drops station 0; with 0 or 2 the last station is 254.
TEST(ComSettings, ListsAndSelections) {
  EXPECT_EQ(comm::StationItems(1, false).size(), 256);
  EXPECT_EQ(comm::StationItems(1, false).first(), QStringLiteral("0"));
  EXPECT_EQ(comm::StationItems(1, true).first(), QStringLiteral("1"));
  EXPECT_EQ(comm::StationItems(1, true).last(), QStringLiteral("255"));
  EXPECT_EQ(comm::StationItems(0, false).size(), 254);
  EXPECT_EQ(comm::StationItems(2, true).last(), QStringLiteral("254"));
  // The row is the station minus the first one listed, so station 7 is row 7 in a list from 0 and
  // row 6 in a list from 1. A station outside the list, such as 255 where it ends at 254, falls
  // back to row 0.
  EXPECT_EQ(comm::StationIndex(7, 1, false), 7);
  EXPECT_EQ(comm::StationIndex(7, 1, true), 6);
  EXPECT_EQ(comm::StationIndex(0, 0, false), 0);   // station 0 in a servo project shows 1
  EXPECT_EQ(comm::StationIndex(255, 0, false), 0);
  // Rates the list does not offer, here 115200 and 0, select row 3, the row of 9600.
  const std::pair<uint32_t, int> bauds[] = {{1200, 0}, {2400, 1}, {4800, 2}, {9600, 3}, {19200, 4},
                                            {38400, 5}, {57600, 6}, {115200, 3}, {0, 3}};
  for (auto [b, i] : bauds) EXPECT_EQ(comm::BaudIndex(b), i) << b;
  EXPECT_EQ(comm::StopBitsIndex(0), 0);
  EXPECT_EQ(comm::StopBitsIndex(2), 1);
  EXPECT_EQ(comm::ProtocolIndex(2), 1);  // TCP shows as RTU
  EXPECT_EQ(comm::ProtocolIndex(0), 0);
  EXPECT_EQ(comm::DataBitsIndex(7), 0);
  EXPECT_EQ(comm::DataBitsIndex(5), 1);
  const QStringList ports = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB1")};
  // The first port that begins with the given name wins, so "/dev/ttyUSB" picks row 1 although row
  // 2 matches too. Without a match row 0 is taken; only an empty list gives -1.
  EXPECT_EQ(comm::PortIndex(ports, QStringLiteral("/dev/ttyUSB")), 1);
  EXPECT_EQ(comm::PortIndex(ports, QStringLiteral("COM1")), 0);
  EXPECT_EQ(comm::PortIndex({}, QStringLiteral("COM1")), -1);
  // The project's port joins the list when it is a device path none of the
  // machine's ports begins with.
  const struct {
    const char* project;
    QStringList items;
  } kept[] = {
      {"/dev/pts/3", ports + QStringList{QStringLiteral("/dev/pts/3")}},
      {"/dev/ttyUSB1", ports},
      {"/dev/ttyUSB", ports},  // a prefix picks its port, as before
      {"COM1", ports},
      {"", ports},
  };
  for (const auto& k : kept) EXPECT_EQ(comm::PortItems(ports, QString::fromUtf8(k.project)), k.items) << k.project;
  // A machine without ports still offers the project's device path.
  EXPECT_EQ(comm::PortItems({}, QStringLiteral("/dev/pts/7")), QStringList{QStringLiteral("/dev/pts/7")});
  // The second argument counts only after a first argument of 1: the 2 that means the copy stick
  // in (1, 2) gives the project situation in (0, 2).
  EXPECT_EQ(comm::SituationOf(0, 2), ComSetSituation::Project);
  EXPECT_EQ(comm::SituationOf(1, 1), ComSetSituation::DriveOnline);
  EXPECT_EQ(comm::SituationOf(1, 0), ComSetSituation::DriveOnline);
  EXPECT_EQ(comm::SituationOf(1, 2), ComSetSituation::CopyStick);
}

TEST(ComSettings, TakingTheLists) {
  // TakeLists writes process-wide globals, so they are reset here and again at the end to keep
  // other tests independent.
  ResetCommSettings();
  comm::ListTexts l;
  l.port = QStringLiteral("/dev/ttyUSB3");
  l.station = QStringLiteral("255");
  l.baud = QStringLiteral("38400");
  l.stopBits = QStringLiteral("2");
  l.protocol = QStringLiteral("ASCII");
  l.dataBits = QStringLiteral("7");
  l.parityIndex = 2;
  comm::TakeLists(l);
  const SerialSettings s = SerialSettings::FromGlobals();
  // After the baud rate the fields are parity, data bits, stop bits and protocol, where ASCII is 0
  // and RTU is 1.
  EXPECT_EQ(s, (SerialSettings{QStringLiteral("/dev/ttyUSB3"), 255, 38400, 2, 7, 2, 0}));
  l.parityIndex = -1;  // a parity text no row holds keeps the parity
  l.protocol = QStringLiteral("RTU");
  comm::TakeLists(l);
  EXPECT_EQ(g_ParityIndex.load(), 2);
  EXPECT_EQ(g_ProtocolMode.load(), 1);
  ResetCommSettings();
}

// A connection with a port to apply the settings to (a pseudo-terminal).
class ConnectionTest : public commdlgtest::CloudDlgTest {
 protected:
  void SetUp() override {
    CloudDlgTest::SetUp();
    // OpenRaw takes no port argument, so the name must be in the global before the call.
    g_ComPortName.set(QString::fromStdString(pty_.slavePath()));
    ASSERT_TRUE(serial_.OpenRaw());
    // This snapshot is taken after the port name is set, so the pseudo-terminal's path does not
    // itself count as a changed setting when a connection compares against it.
    saved_ = SerialSettings::FromGlobals();
    g_ProjectModified = 0;
    // These values differ from what the simulated inverter reports (15.0, 10, 532 and 5328), so a
    // test can tell a value that was read from one that was left alone.
    g_DriveRatedPower = 1.0;
    g_DriveVoltageClass = 20;
    g_DriveSoftwareVersion = 1;
    g_DriveSoftwareSubVersion = 2;
  }
  void TearDown() override {
    serial_.Close();
    CloudDlgTest::TearDown();
  }
  // Each call builds a new connection but compares with the same snapshot. The settings are
  // applied to serial_, while the requests travel through the tunnel, where Lines() sees them.
  comm::ConnectionResult Connect(ComSetSituation s) {
    DriveConnection c(view_, serial_, *tunnel_, saved_);
    return c.Run(s);
  }
  // Declared before serial_, so it is destroyed after it and the terminal outlives the link that
  // has it open.
  testsupport::PtyPair pty_;
  comm::CDriveLink serial_;
  SerialSettings saved_;
  RecordingComSetView view_;
};

TEST_F(ConnectionTest, ProjectInverterConnects) {
  DriveAt(1, 100);
  g_BaudRate = 19200;  // a changed setting marks the project modified
  const auto r = Connect(ComSetSituation::Project);
  ASSERT_TRUE(r.connected);
  EXPECT_EQ(g_DriveConnected.load(), 1);
  EXPECT_EQ(view_.calls(), (QStringList{QStringLiteral("status 正在连接......"), QStringLiteral("status 连接成功！"),
                                        QStringLiteral("close")}));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("连接成功！")});
  // The rating is held in tenths for this model: a raw 150 reads as 15.0.
  EXPECT_DOUBLE_EQ(g_DriveRatedPower.load(), 15.0);
  EXPECT_EQ(r.ratedPowerText, QStringLiteral("15.0"));
  EXPECT_EQ(g_DriveVoltageClass.load(), 10);
  EXPECT_EQ(g_DriveSoftwareVersion.load(), 532);
  // The old sub-version, 2 from SetUp, is moved here before the new one overwrites it.
  EXPECT_EQ(g_PrevDriveSoftwareSubVersion.load(), 2);
  EXPECT_EQ(g_DriveSoftwareSubVersion.load(), 5328);
  EXPECT_EQ(g_ProjectModified.load(), 1);
  const auto lines = Lines();
  // This must be an ASSERT, because the checks below index four lines. Their order is the order of
  // the exchange: type value, 0x0104, the block of three from 0x0103, then the sub-version at
  // 0x0746. The addresses are sent in hexadecimal without a prefix.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find("address=627&length=1"), std::string::npos);
  EXPECT_NE(lines[1].find("address=104&length=1"), std::string::npos);
  EXPECT_NE(lines[2].find("address=103&length=3"), std::string::npos);
  EXPECT_NE(lines[3].find("address=746&length=1"), std::string::npos);
}

// The rating's text goes to the other pages only with a connection that
// succeeds: one that fails after reading the rating leaves the old text.
TEST_F(ConnectionTest, OnlyASucceedingConnectionKeepsTheRatingText) {
  drivesim::Drive& d = DriveAt(1, 100);
  g_DriveRatedPowerText = QStringLiteral("old");
  ASSERT_TRUE(Connect(ComSetSituation::Project).connected);
  EXPECT_EQ(g_DriveRatedPowerText.get(), QStringLiteral("15.0"));
  d.SetRegister(0x0103, 220);
  // The sub-version is read after the rating block, so refusing it makes the connection fail at a
  // point where 220 has already been stored as 22.0.
  d.SetRegisterException(0x0746, 0x0746, 2, drivesim::Drive::RequestKind::Read);
  EXPECT_FALSE(Connect(ComSetSituation::Project).connected);
  EXPECT_DOUBLE_EQ(g_DriveRatedPower.load(), 22.0);  // the rating was read
  EXPECT_EQ(g_DriveRatedPowerText.get(), QStringLiteral("15.0"));
  g_DriveRatedPowerText = QString();
}

TEST_F(ConnectionTest, ProjectInverterRefusals) {
  drivesim::Drive& d = DriveAt(1, 100);
  d.SetRegister(0x0104, 24);  // an RV90: not the project's QX71
  EXPECT_FALSE(Connect(ComSetSituation::Project).connected);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("工程类型和变频器类型不匹配！")});
  EXPECT_EQ(view_.lastStatus(), QStringLiteral("未连接成功，请重新设置！"));
  // Putting 10 back lets the 0x0104 check pass, so the next refusal comes from the type value
  // alone. 1500 lies in the gap between the ranges that end at 999 and start at 2000.
  d.SetRegister(0x0104, 10);
  d.SetRegister(0x0627, 1500);
  ClearMessages();
  EXPECT_FALSE(Connect(ComSetSituation::Project).connected);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("变频器未知类型！")});
  EXPECT_EQ(g_DriveConnected.load(), 0);
  EXPECT_EQ(g_ProjectModified.load(), 0);
}

TEST_F(ConnectionTest, Model101TakesHundredthsAndNoSubVersion) {
  AddPort(8, "QB4L");
  DriveAt(8, 101);
  commdlgtest::UseProject(101, 8);
  ASSERT_TRUE(Connect(ComSetSituation::Project).connected);
  // Model 101 divides by 100 instead of 10, so a raw 150 is 1.5 here. The sub-version keeps the 2
  // from SetUp because 0x0746 is not read.
  EXPECT_DOUBLE_EQ(g_DriveRatedPower.load(), 1.5);
  EXPECT_EQ(g_DriveSoftwareSubVersion.load(), 2);
  for (const auto& l : Lines()) EXPECT_EQ(l.find("address=746"), std::string::npos);
}

TEST_F(ConnectionTest, FailedRatingRead) {
  drivesim::Drive& d = DriveAt(1, 100);
  // An exception on the first register refuses the whole block of three. The 1.0 from SetUp
  // therefore stays, yet the connection goes on to read the sub-version.
  d.SetRegisterException(0x0103, 0x0103, 2, drivesim::Drive::RequestKind::Read);
  // Other models go on with the old rating.
  ASSERT_TRUE(Connect(ComSetSituation::Project).connected);
  EXPECT_DOUBLE_EQ(g_DriveRatedPower.load(), 1.0);
  EXPECT_EQ(g_DriveSoftwareSubVersion.load(), 5328);
  // Model 101 fails.
  AddPort(8, "QB4L");
  drivesim::Drive& d101 = DriveAt(8, 101);
  d101.SetRegisterException(0x0103, 0x0103, 2, drivesim::Drive::RequestKind::Read);
  commdlgtest::UseProject(101, 8);
  EXPECT_FALSE(Connect(ComSetSituation::Project).connected);
  EXPECT_EQ(view_.lastStatus(), QStringLiteral("未连接成功，请重新设置！"));
}

TEST_F(ConnectionTest, ModelTwoHundred) {
  AddPort(7, "VT17-Z");
  drivesim::Drive& d = DriveAt(7, 200);
  commdlgtest::UseProject(200, 7);
  ASSERT_TRUE(Connect(ComSetSituation::Project).connected);
  EXPECT_EQ(view_.lastStatus(), QStringLiteral("VT17-Z连接成功！"));
  d.SetRegister(0x0627, 10001);
  ClearMessages();
  EXPECT_FALSE(Connect(ComSetSituation::Project).connected);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("通讯错误,设备未知类型！")});
  // Online: no message, no status.
  ClearMessages();
  // ClearMessages does not empty the view's record, so the test counts the calls added since this
  // copy.
  const QStringList before = view_.calls();
  EXPECT_FALSE(Connect(ComSetSituation::DriveOnline).connected);
  EXPECT_EQ(Shown(), 0u);
  EXPECT_EQ(view_.calls().size(), before.size() + 1);  // the "connecting" status only
}

TEST_F(ConnectionTest, DriveOnlineTakesTheIdentifiedModel) {
  drivesim::Drive& d = DriveAt(1, 100);
  // 3200 lies in the range 3000 to 3499, which names the RW18, model 103.
  d.SetRegister(0x0627, 3200);
  g_ConnectedModelCode = 103;  // the DTU port's device
  const auto r = Connect(ComSetSituation::DriveOnline);
  ASSERT_TRUE(r.connected);
  EXPECT_EQ(g_DeviceModelCode.load(), 103);
  EXPECT_EQ(view_.lastStatus(), QStringLiteral("RW18连接成功！"));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("RW18连接成功！")});

  d.SetRegister(0x0627, 1500);
  EXPECT_FALSE(Connect(ComSetSituation::DriveOnline).connected);
  EXPECT_EQ(view_.lastStatus(), QStringLiteral("未知类型，未连接成功！"));
  // An unknown type leaves the model taken by the last successful connection in place.
  EXPECT_EQ(g_DeviceModelCode.load(), 103);
}

TEST_F(ConnectionTest, ServoProjectAndServoOnline) {
  AddPort(6, "VT31-E");
  DriveAt(6, 1);
  commdlgtest::UseProject(0, 6);
  EXPECT_FALSE(Connect(ComSetSituation::Project).connected);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("工程类型和伺服类型不匹配！")});
  // The language is chosen before connecting, since the texts are built during the run.
  g_LanguageType = 1;
  ClearMessages();
  g_ConnectedModelCode = 1;
  ASSERT_TRUE(Connect(ComSetSituation::DriveOnline).connected);
  EXPECT_EQ(g_DeviceModelCode.load(), 1);
  EXPECT_EQ(view_.lastStatus(), QStringLiteral("VT31-E Connect successfully!"));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("VT31-E Connect successfully!")});
  // The project connection of a matching servo reads its version.
  g_LanguageType = 0;
  // The same project connection was refused above. It matches now because the online connection
  // changed the device model to 1.
  ASSERT_TRUE(Connect(ComSetSituation::Project).connected);
  EXPECT_EQ(g_DriveSoftwareVersion.load(), 104);
  EXPECT_NE(LastLine().find("address=320&length=1"), std::string::npos);
}

TEST_F(ConnectionTest, UnknownServoValueAndAPlcProject) {
  drivesim::Drive& d = DriveAt(2, 0);
  commdlgtest::UseProject(0, 2);
  d.SetRegister(0x0296, 5);
  EXPECT_FALSE(Connect(ComSetSituation::Project).connected);
  // This text has a plain comma where the online one has a full-width comma, and the comparison is
  // exact. Unlike the type mismatch, this refusal shows no message box.
  EXPECT_EQ(view_.lastStatus(), QStringLiteral("未知类型,未连接成功！"));
  EXPECT_EQ(Shown(), 0u);
  // A PLC project: the PLC answers 0x0296 but names no servo.
  DriveAt(3, 301);
  commdlgtest::UseProject(301, 3);
  EXPECT_FALSE(Connect(ComSetSituation::Project).connected);
}

TEST_F(ConnectionTest, CopyStickIsTheTypeTest) {
  ASSERT_TRUE(Connect(ComSetSituation::CopyStick).connected);
  EXPECT_EQ(view_.lastStatus(), QStringLiteral("拷贝U盘连接成功！"));
  EXPECT_TRUE(Lines().empty());  // nothing is sent
  // With no request sent, the outcome rests on the model codes alone; 0 does not match the
  // project.
  g_ConnectedModelCode = 0;
  ClearMessages();
  const QStringList before = view_.calls();
  EXPECT_FALSE(Connect(ComSetSituation::CopyStick).connected);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("当前工程与驱动器类型不匹配！")});
  EXPECT_EQ(view_.calls().size(), before.size() + 1);
  EXPECT_EQ(g_ProjectModified.load(), 0);
}

TEST_F(ConnectionTest, SettingsThatCannotBeApplied) {
  // A closed link cannot take the settings, so the run ends before any request and the view gets
  // no "close".
  serial_.Close();
  EXPECT_FALSE(Connect(ComSetSituation::Project).connected);
  EXPECT_EQ(view_.calls(),
            (QStringList{QStringLiteral("status 正在连接......"), QStringLiteral("status 操作串口失败！")}));
  EXPECT_TRUE(Lines().empty());
}

// The drive identified over the serial line: only the right settings connect.
TEST(SerialConnection, DriveWithOtherSettingsOnAPseudoTerminal) {
  // Without a fixture, this test selects the project, records messages and resets the settings
  // itself.
  commdlgtest::UseProject(0);
  msg::MessageRecorder rec;
  auto drive = drivesim::MakeDrive(0, 3);
  drivesim::LineSettings ls;
  ls.framing = drivesim::Framing::Ascii;
  ls.baud = 38400;
  // A pseudo-terminal carries bytes whatever the baud rate, so the simulated drive itself has to
  // ignore frames sent at another one.
  ls.strictLine = true;
  drivesim::PtyServer server(*drive, ls);
  ASSERT_TRUE(server.Open());
  server.Start();
  comm::CDriveLink serial;
  g_ComPortName.set(QString::fromStdString(server.slavePath()));
  g_StationAddress = 3;
  // Only the baud rate is wrong at first; station, protocol and data bits already suit the drive.
  g_BaudRate = 9600;
  g_ProtocolMode = 0;
  g_DataBits = 7;
  ASSERT_TRUE(serial.OpenRaw());
  RecordingComSetView view;
  const SerialSettings saved = SerialSettings::FromGlobals();
  // The same link is passed twice, so the settings are applied to the very line that carries the
  // requests.
  EXPECT_FALSE(DriveConnection(view, serial, serial, saved).ConnectProject().connected);
  EXPECT_EQ(view.lastStatus(), QStringLiteral("未连接成功，请重新设置！"));
  g_BaudRate = 38400;
  EXPECT_TRUE(DriveConnection(view, serial, serial, saved).ConnectProject().connected);
  EXPECT_EQ(g_DriveSoftwareVersion.load(), 111);
  // The baud rate is right now, but an RTU frame with 8 data bits gets no answer from a drive that
  // listens for ASCII.
  g_ProtocolMode = 1;
  g_DataBits = 8;
  EXPECT_FALSE(DriveConnection(view, serial, serial, saved).ConnectProject().connected);
  serial.Close();
  ResetCommSettings();
}

}  // namespace
