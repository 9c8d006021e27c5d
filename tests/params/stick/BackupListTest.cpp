// The cloud backup list against the cloud stand-in: the silent load, the
// list, restore and delete requests exactly, every reply form and refusal
// with its message in both languages, and a list longer than one read of
// 1024 bytes.
#include "params/stick/model/BackupListModel.h"
#include "params/stick/StickTestSupport.h"

#include "cloud/CloudSession.h"
#include "cloud/CloudTransport.h"
#include "cloudsim/ParamImage.h"
#include "cloudsim/Store.h"
#include "comm/CommSettings.h"
#include "core/RuntimeFlags.h"

namespace {

using stick::BackupListModel;

// Runs the backup list model against a local cloud server and compares the request lines that
// reach it, the messages shown and the rows kept. Backups are put straight into the server's
// store, so the request lines come from the model alone; a restore is followed through to a
// register of the simulated drive. Server address, timeouts, login flag and user name are globals
// that the model works from, so the fixture sets them before a test and puts them back after it.
// Tests begin logged out and call LogIn() when they need an account.
const std::string kUser = "13800138000";

class BackupListTest : public sticktest::StickTest {
 protected:
  void SetUp() override {
    StickTest::SetUp();
    // The transport is shared between tests; dropping it makes the next request start with this
    // test's server address and timeouts.
    cloud::ResetSharedTransport();
    g_CloudServerUrl.set(QString::fromStdString(server_->url()));
    cloud::CloudEnvironment env;
    // Generous limits, so that a slow machine does not turn a request into a timeout.
    env.connectTimeoutMs = 30000;
    env.totalTimeoutMs = 60000;
    cloud::SetEnvironment(env);
    g_LoggedIn = 0;
    g_UserName.set(QString());
  }
  // Puts the defaults back before the base fixture is taken down.
  void TearDown() override {
    cloud::ResetSharedTransport();
    cloud::SetEnvironment(cloud::CloudEnvironment{});
    g_CloudServerUrl.set(QString::fromLatin1(kDefaultCloudServerUrl));
    g_LoggedIn = 0;
    g_UserName.set(QString());
    StickTest::TearDown();
  }
  // Sets both flag and name: with the flag alone the model reports an abnormal account and sends
  // nothing.
  void LogIn() {
    g_LoggedIn = 1;
    g_UserName.set(QString::fromStdString(kUser));
  }
  // The image holds a single address and value, so a restore can be recognised by one register of
  // the drive.
  void AddBackup(const std::string& name, uint16_t address, uint16_t value) {
    cloudsim::ParamImage image;
    image.header[0] = 1;
    image.header[1] = 2500;
    image.pairs.push_back({address, value});
    ASSERT_TRUE(server_->store().AddBackup(kUser, name, cloudsim::FormatParamImage(image)));
  }
  // Takes column 1, the name; column 0 is the running number.
  static QStringList Names(const BackupListModel& m) {
    QStringList n;
    for (const QStringList& row : m.rows) n << row.value(1);
    return n;
  }
};

TEST_F(BackupListTest, OpeningWhileNotLoggedInShowsTwentyEmptyRows) {
  BackupListModel m;
  m.Init();
  ASSERT_EQ(m.rows.size(), 20u);
  EXPECT_EQ(m.rows[0], (QStringList{QStringLiteral("1"), QString()}));
  EXPECT_EQ(m.rows[19][0], QStringLiteral("20"));
  EXPECT_EQ(m.texts().size(), 6);
  // Init stays silent when nobody is logged in, while Refresh below says so.
  EXPECT_EQ(Shown(), 0u);
  EXPECT_TRUE(Lines().empty());
  m.Refresh();
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("请先登录！")});
  // Logged in but without a user name: a different refusal, again with no request sent.
  g_LoggedIn = 1;
  g_LanguageType = 1;
  m.Refresh();
  EXPECT_EQ(Texts().back(), QStringLiteral("The account is abnormal, please check!"));
  EXPECT_TRUE(Lines().empty());
}

TEST_F(BackupListTest, ListRestoreAndDelete) {
  drivesim::Drive& drive = DriveAt(1, 100);
  // The names contain spaces, Chinese characters and an ampersand, so the requests below show how
  // a name is escaped.
  AddBackup("QX71 备份 A", 0x010C, 77);
  AddBackup("b&2", 0x010C, 78);
  LogIn();
  BackupListModel m;
  m.Init();  // silent
  EXPECT_EQ(Names(m), (QStringList{QStringLiteral("QX71 备份 A"), QStringLiteral("b&2")}));
  EXPECT_EQ(m.rows[1][0], QStringLiteral("2"));
  EXPECT_EQ(Shown(), 0u);
  EXPECT_EQ(Lines(), std::vector<std::string>{"GET /users/listBackupFile name=13800138000"});
  m.Refresh();
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("备份文件信息读取成功！")});

  ClearLines();
  ClearMessages();
  // Takes the row's index from 0, so 1 is "b&2".
  m.Restore(1);
  // The ampersand has to travel as %26; sent plainly it would end the filename and begin another
  // parameter.
  EXPECT_EQ(Lines(),
            std::vector<std::string>{"POST /orvan/restore2 name=13800138000&dtuId=20240001&portId=1&filename=b%262"});
  // 78 is the value stored in the second backup, so the right file reached the drive.
  EXPECT_EQ(drive.Register(0x010C), 78);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("数据还原成功！")});

  ClearLines();
  ClearMessages();
  m.Delete(0);
  EXPECT_EQ(Lines(), std::vector<std::string>{
                         "GET /users/delBackupFile name=13800138000&filename=QX71%20%E5%A4%87%E4%BB%BD%20A"});
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("文件删除成功！")});
  // The deleted file stays listed until the next refresh.
  EXPECT_EQ(m.rows.size(), 2u);
  m.Refresh();
  EXPECT_EQ(Names(m), QStringList{QStringLiteral("b&2")});
  // Restoring what is gone: the server's refusal.
  ClearMessages();
  g_LanguageType = 1;
  // After the refresh row 0 holds "b&2", so the deleted name is written back to ask for a file the
  // server no longer has.
  m.rows[0][1] = QStringLiteral("QX71 备份 A");
  m.Restore(0);
  ASSERT_EQ(Shown(), 1u);
  EXPECT_TRUE(Texts()[0].startsWith(QStringLiteral("Data restore failure!"))) << Texts()[0].toStdString();
  // Longer than the fixed text, so the server's own reason follows it.
  EXPECT_GT(Texts()[0].size(), QStringLiteral("Data restore failure!").size());
}

TEST_F(BackupListTest, ReplyForms) {
  LogIn();
  BackupListModel m;
  m.Init();
  // No backups: an empty list and the success message.
  EXPECT_TRUE(m.rows.empty());
  m.Refresh();
  EXPECT_TRUE(m.rows.empty());
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("备份文件信息读取成功！")});
  // A refusal appends the server's text; the rows stay.
  AddBackup("one", 0x010C, 1);
  m.Refresh();
  ClearMessages();
  server_->AddFault({cloudsim::FaultKind::Refuse, 0, "x", "users/listBackupFile", "", 1});
  m.Refresh();
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("备份文件信息读取失败！x")});
  EXPECT_EQ(Names(m), QStringList{QStringLiteral("one")});
  ClearMessages();
  server_->AddFault({cloudsim::FaultKind::NonJson, 0, "", "users/listBackupFile", "", 1});
  g_LanguageType = 1;
  m.Refresh();
  // A reply that is not JSON gets its own message, and the rows stay as after a refusal.
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Server data parsing error!")});
  EXPECT_EQ(Names(m), QStringList{QStringLiteral("one")});
  // The silent load swallows every failure.
  ClearMessages();
  server_->AddFault({cloudsim::FaultKind::Refuse, 0, "x", "users/listBackupFile", "", 1});
  m.LoadQuietly();
  EXPECT_EQ(Shown(), 0u);
}

TEST_F(BackupListTest, AListLongerThanOneSmallReadIsReadWhole) {
  LogIn();
  QStringList expected;
  for (int i = 0; i < 60; ++i) {
    // 10 + i runs from 10 to 69, so the names differ but have the same length, 51 characters.
    // Sixty of them make 3060 bytes, well over one read of 1024.
    const std::string name = "QX71_20240001-1_2024-05-17 10:" + std::to_string(10 + i) + "_backup of the line";
    AddBackup(name, 0x010C, static_cast<uint16_t>(i));
    expected << QString::fromStdString(name);
  }
  BackupListModel m;
  m.Init();
  EXPECT_EQ(Names(m), expected);
  EXPECT_EQ(Shown(), 0u);
}

TEST_F(BackupListTest, SelectionAndNameRefusals) {
  LogIn();
  BackupListModel m;
  m.Init();
  // Twenty rows of two columns with empty names, so the valid indexes are 0 to 19.
  m.rows = cloud::PlaceholderRows(20, 2);
  ClearLines();
  m.Restore(-1);
  m.Delete(-1);
  // 20 is one past the last row and is refused like no selection.
  m.Restore(20);
  m.Restore(3);  // an empty name
  EXPECT_EQ(Texts(), (QStringList{QStringLiteral("请先选中设备！"), QStringLiteral("请先选中文件！"),
                                  QStringLiteral("请先选中设备！"), QStringLiteral("文件名称异常！")}));
  EXPECT_TRUE(Lines().empty());
  // Delete sends an empty name as it is; the server refuses it.
  ClearMessages();
  g_LanguageType = 1;
  m.Delete(3);
  EXPECT_EQ(Lines(), std::vector<std::string>{"GET /users/delBackupFile name=13800138000&filename="});
  ASSERT_EQ(Shown(), 1u);
  EXPECT_TRUE(Texts()[0].startsWith(QStringLiteral("File deletion failure!")));
  // Not logged in.
  ClearMessages();
  g_LoggedIn = 0;
  // Row 0 has an empty name too, yet the login message appears: the login is checked before the
  // name.
  m.Restore(0);
  m.Delete(0);
  EXPECT_EQ(Texts(), (QStringList{QStringLiteral("Please log in first!"), QStringLiteral("Please log in first!")}));
}

TEST_F(BackupListTest, AnUnreachableServer) {
  LogIn();
  // The address is kept from before the stop, so the model calls a port where the server no longer
  // listens.
  const std::string url = server_->url();
  cloud::ResetSharedTransport();
  server_->Stop();
  g_CloudServerUrl.set(QString::fromStdString(url));
  BackupListModel m;
  m.Init();
  // A failed first load leaves the twenty placeholder rows.
  EXPECT_EQ(m.rows.size(), 20u);
  EXPECT_EQ(Shown(), 0u);
  m.Refresh();
  // Restore refuses an empty name before it connects, so the row needs a name to reach the
  // connection error.
  m.rows[0][1] = QStringLiteral("a");
  m.Restore(0);
  m.Delete(0);
  EXPECT_EQ(Texts(), (QStringList{QStringLiteral("无法建立HTTP链接！"), QStringLiteral("无法建立HTTP链接！"),
                                  QStringLiteral("无法建立HTTP链接！")}));
}

}  // namespace
