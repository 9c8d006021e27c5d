// The cloud dialogs on the offscreen platform, driven by control id against
// the cloud stand-in: the chain login -> DTU list -> operation password ->
// DTU settings -> port selection, the automatic login, binding and ports
// through their editors, the PLC datum dialog, the characters each edit
// takes, and a screenshot of every dialog in both languages with no caption
// cut.

#include "CloudTestSupport.h"

#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "core/PlcItems.h"
#include "core/RuntimeFlags.h"
#include "cloud/ui/CloudCommands.h"
#include "cloud/ui/CloudDialogs.h"
#include "cloudsim/Service.h"
#include "comm/CloudTunnel.h"
#include "comm/DeviceCommands.h"
#include "cloudsim/Store.h"
#include "controls/CReportCtrl.h"
#include "support/FormDriver.h"
#include "support/WidgetTestUtil.h"
#include "controls/base/CWEComboBox.h"
#include "platform/ui/DialogRunner.h"
#include "platform/UiExchangeCheck.h"
#include "platform/WorkerRunner.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <mutex>

namespace {

using namespace cloudui;
using cloudtest::Line;
using form::Click;
using form::Choose;
using form::SetText;

QWidget* C(QWidget& d, int id) { return form::Find(d, id); }

CReportCtrl* List(QWidget& d, int id) { return form::Find<CReportCtrl>(d, id); }

QString Cell(QWidget& d, int listId, int row, int col) { return List(d, listId)->GetItemText(row, col); }

// Clicks the middle of the row in viewport coordinates, then runs the pending events so that work
// queued by the double click is done before the caller looks at the result.
void DoubleClickRow(QWidget& d, int listId, int row) {
  auto* list = List(d, listId);
  wtest::DoubleClick(list->viewport(), list->RowRect(row).center());
  QCoreApplication::processEvents();
}

// Selects a row with a single press, for buttons that act on the selected row.
void Select(QWidget& d, int listId, int row) {
  auto* list = List(d, listId);
  wtest::Press(list->viewport(), list->RowRect(row).center());
}

// Adds the language texts and a script of dialog handlers to the cloud fixture. A handler queued
// with OnNextDialog stands in for the user in the next dialog that opens, and its return value is
// that dialog's result.
class Dialogs : public cloudtest::CloudFixture {
 protected:
  // The base goes first because loading the texts needs the database it opens.
  void SetUp() override {
    CloudFixture::SetUp();
    UseLanguage(0);
  }
  // The text list belongs to the whole process, so it is emptied here and not left to the next
  // test.
  void TearDown() override {
    langtext::AppLanguageList().Clear();
    CloudFixture::TearDown();
  }
  // Switches the language flag and the loaded texts together. The tests call it before they build
  // a dialog, so that its captions come from the right list.
  void UseLanguage(uint8_t language) {
    g_LanguageType = language;
    ASSERT_TRUE(langtext::AppLanguageList().Load(*db_, 0, language));
  }
  // Overwrites the first stored user with the demo account, as if it had been remembered from an
  // earlier run. The stored table must hold at least one user, since front() is taken without a
  // check.
  void RememberDemoLogin() {
    std::vector<USER> users = StoredUsers();
    users.front().name = QString::fromLatin1(cloudsim::kDemoUser);
    users.front().password = QString::fromLatin1(cloudsim::kDemoPassword);
    ASSERT_TRUE(db_->SaveFullUser(users));
  }
  dlg::ScriptedDialogs script_;
};

TEST_F(Dialogs, LoginChainEndsWithAChosenPort) {
  // Dialogs open inside one another: the click in the login dialog returns only after the DTU
  // list, the password and the settings dialogs have run. Each flag is therefore read after the
  // click that opened the next step, and shows whether the choice of a port closed the dialogs
  // behind it too.
  bool loginClosed = false, listClosed = false, settingsClosed = false;
  script_.OnNextDialog([&](QDialog& d) {
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("用户登录"));
    SetText(d, 1772, "13800138000");
    SetText(d, 1773, "velmora");
    Click(d, 2494);
    loginClosed = !d.isVisible();
    return QDialog::Rejected;
  });
  script_.OnNextDialog([&](QDialog& d) {
    d.show();
    EXPECT_EQ(Cell(d, 2497, 0, 1), QStringLiteral("演示DTU"));
    EXPECT_EQ(Cell(d, 2497, 0, 2), "20240001");
    DoubleClickRow(d, 2497, 0);
    EXPECT_TRUE(static_cast<CDtuInfoDlg&>(d).m_bPortChosen);
    listClosed = !d.isVisible();
    return QDialog::Rejected;
  });
  script_.OnNextDialog([&](QDialog& d) {
    SetText(d, 2550, "123456");
    Click(d, 1);
    // Hands back what the OK click left in the dialog. The other handlers return Rejected because
    // their dialogs are left without OK.
    return d.result();
  });
  script_.OnNextDialog([&](QDialog& d) {
    d.show();
    // The settings arrive after the dialog is shown, so the handler runs the event loop until the
    // title reports success, for at most a minute.
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.windowTitle().contains(QStringLiteral("设置成功")); }, 60000));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("演示DTU（设置成功）"));
    EXPECT_EQ(Cell(d, 2501, 0, 2), "QX71");
    EXPECT_EQ(form::Text(d, 2526), "4G");
    DoubleClickRow(d, 2501, 0);
    settingsClosed = !d.isVisible();
    return QDialog::Rejected;
  });
  RunLoginDialog(nullptr, false);
  // The names stand in the order of opening, which differs from the order in which the dialogs
  // finish.
  EXPECT_EQ(script_.ran(), (QStringList{"CUserSetDlg", "CDtuInfoDlg", "CUserPwdDlg", "CDevInfoDlg"}));
  EXPECT_EQ(Texts(), (QStringList{QStringLiteral("登录成功！"), QStringLiteral("设备连接成功！")}));
  EXPECT_TRUE(settingsClosed);
  EXPECT_TRUE(listClosed);
  EXPECT_TRUE(loginClosed);
  EXPECT_EQ(g_LoggedIn.load(), 1);
  EXPECT_EQ(g_DtuId.get(), "20240001");
  EXPECT_EQ(g_DtuPortId.get(), "1");
  EXPECT_EQ(g_DtuPortProtocolText.get(), "true");
  EXPECT_EQ(g_ModelRegisterText.get(), "627");
  EXPECT_EQ(g_ConnectedModelCode.load(), 100);
  EXPECT_EQ(g_DriveConnected.load(), 1);
  // Pins the whole exchange in order. The last request reads one register through the chosen port,
  // and its address 627 is the one kept in g_ModelRegisterText above.
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         Line("GET", "users/login", "name=13800138000&passwd=velmora"),
                         Line("GET", "users/readDTU", "name=13800138000"),
                         Line("GET", "orvan/verifyDTUPassword", "dtuId=20240001&passwd=123456"),
                         Line("GET", "orvan/getDTUParamInfo", "name=13800138000&dtuId=20240001"),
                         Line("GET", "users/getPortList", "dtuId=20240001"),
                         Line("GET", "orvan/scanPort",
                              "dtuId=20240001&portId=1&isRead=true&dataType=10&isRtu=true&address=627&length=1")}));
}

// A user logs in, binds a DTU, adds a port, chooses it, and Device Connect
// then identifies the drive behind it: in each language.
struct Reach {
  uint8_t language;
  int type;        // device type item of the port editor
  int protocol;    // protocol item
  uint16_t model;  // what the drive behind the port is
};

// Runs the dialog chain once for each Reach value, on top of the language and script support of
// Dialogs.
class ReachADrive : public Dialogs, public ::testing::WithParamInterface<Reach> {};

TEST_P(ReachADrive, ThroughTheDialogsThenDeviceConnect) {
  const Reach& c = GetParam();
  UseLanguage(c.language);
  script_.OnNextDialog([&](QDialog& d) {
    SetText(d, 1772, cloudsim::kDemoUser);
    SetText(d, 1773, cloudsim::kDemoPassword);
    Click(d, 2494);
    return QDialog::Rejected;
  });
  script_.OnNextDialog([&](QDialog& d) {
    // The handler for the bind dialog, queued next, runs inside this click. When it returns, the
    // demo DTU is still row 0 and the new one is row 1.
    Click(d, 2498);  // bind
    EXPECT_EQ(Cell(d, 2497, 1, 2), cloudsim::kSpareDtu);
    DoubleClickRow(d, 2497, 1);
    return QDialog::Rejected;
  });
  script_.OnNextDialog([&](QDialog& d) {
    SetText(d, 2507, "line 2");
    SetText(d, 2508, cloudsim::kSpareDtu);
    SetText(d, 2548, cloudsim::kSpareDtuPassword);
    Click(d, 1);
    return d.result();
  });
  script_.OnNextDialog([&](QDialog& d) {
    SetText(d, 2550, cloudsim::kSpareDtuPassword);
    Click(d, 1);
    return d.result();
  });
  script_.OnNextDialog([&](QDialog& d) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.windowTitle() != "line 2"; }, 60000));
    // Opens the port editor, whose handler is queued last. The spare DTU had no ports, so the new
    // one is alone in row 0.
    Click(d, 2503);  // add a port
    EXPECT_EQ(List(d, 2501)->GetItemCount(), 1);
    DoubleClickRow(d, 2501, 0);
    EXPECT_TRUE(static_cast<CDevInfoDlg&>(d).m_bPortConnected);
    return QDialog::Rejected;
  });
  script_.OnNextDialog([&](QDialog& d) {
    SetText(d, 2511, "drive");
    // Port number 5 is what must turn up later in g_DtuPortId and in the requests of Device
    // Connect.
    SetText(d, 2512, "5");
    Choose(d, 2513, c.type);
    Choose(d, 2515, c.protocol);
    Click(d, 1);
    return d.result();
  });
  RunLoginDialog(nullptr, false);
  EXPECT_EQ(script_.ran(), (QStringList{"CUserSetDlg", "CDtuInfoDlg", "CDtuAddDlg", "CUserPwdDlg", "CDevInfoDlg",
                                        "CDevAddDlg"}));
  EXPECT_EQ(g_DtuId.get(), cloudsim::kSpareDtu);
  EXPECT_EQ(g_DtuName.get(), "line 2");
  EXPECT_EQ(g_DtuPortId.get(), "5");
  EXPECT_EQ(g_ConnectedModelCode.load(), c.model);
  EXPECT_EQ(rec_->last().text, c.language == 0 ? QStringLiteral("设备连接成功！") : "Device connection successfully!");

  // Device Connect reads the model register through the chosen port.
  g_DriveConnected = 0;
  // Forgets what the dialogs found out, so that the model and the connected flag checked below
  // must come from the command itself.
  g_ConnectedModelCode = cloud::kNoModelCode;
  comm::CloudTunnel tunnel;
  // Declared after the tunnel it refers to, so it is destroyed before the tunnel is.
  comm::ScopedRegisterLink link(tunnel);
  comm::DriveCommands commands;
  // Empties the log so that its first line is the first request of the connect command and not one
  // of the dialogs.
  ClearLines();
  const platform::DirectExchangeScope direct;  // the test runs the command's exchange itself
  const comm::ConnectResult r = commands.OnDeviceConnect({});
  EXPECT_EQ(r.outcome, comm::ConnectOutcome::Connected) << rec_->last().text.toStdString();
  EXPECT_EQ(r.modelCode, c.model);
  EXPECT_EQ(g_ConnectedModelCode.load(), c.model);
  EXPECT_EQ(g_DriveConnected.load(), 1);
  ASSERT_FALSE(Lines().empty());
  EXPECT_NE(Lines().front().find("dtuId=20240002&portId=5"), std::string::npos) << Lines().front();
}

// Protocol item 1 stands for RTU and item 0 for ASCII, so the two cases differ in language, device
// type, protocol and expected model at once.
INSTANTIATE_TEST_SUITE_P(Languages, ReachADrive,
                         ::testing::Values(Reach{0, 0, 1, 100},   // QX71 over RTU
                                           Reach{1, 1, 0, 0}));  // VT31 over ASCII

TEST_F(Dialogs, AutomaticLoginOpensTheDtuList) {
  // The login without a click takes its account from the stored user, so this has to happen before
  // the dialog opens.
  RememberDemoLogin();
  UseLanguage(1);
  bool listOpened = false;
  script_.OnNextDialog([&](QDialog& d) {
    d.show();
    EXPECT_EQ(form::Text(d, 1772), "13800138000");
    // The list dialog opens from this event loop while the first handler is still waiting: the
    // second handler runs inside the wait and sets the flag that ends it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return listOpened; }, 60000));
    EXPECT_EQ(form::Text(d, 1779), "13800138000");
    EXPECT_EQ(form::Text(d, 1780), "Administrator");
    // After the login, the dialog swaps controls: 2496 disappears and 2541 takes over, along with
    // the account name and its role.
    EXPECT_FALSE(C(d, 2496)->isVisible());
    EXPECT_TRUE(C(d, 2541)->isVisible());
    return QDialog::Rejected;
  });
  script_.OnNextDialog([&](QDialog& d) {
    listOpened = true;
    EXPECT_EQ(d.windowTitle(), "DTU list");
    return QDialog::Rejected;
  });
  RunLoginDialog(nullptr, true);
  EXPECT_TRUE(listOpened);
  EXPECT_TRUE(Texts().isEmpty());  // no "Login successful!"
  EXPECT_EQ(g_LoggedIn.load(), 1);
  EXPECT_EQ(QString::fromStdString(testsupport::ReadFileBytes(configPath())).contains("LogOn=1"), true);
}

TEST_F(Dialogs, EnterDoesNotCloseTheLoginDialog) {
  CUserSetDlg d(false);
  d.show();
  // Enter is sent once to an edit and once to the dialog itself, because a QDialog normally
  // presses its default button on it. No message and no request shows that no login was tried
  // either.
  QTest::keyClick(C(d, 1772), Qt::Key_Return);
  QTest::keyClick(&d, Qt::Key_Enter);
  EXPECT_TRUE(d.isVisible());
  EXPECT_TRUE(Texts().isEmpty());
  EXPECT_TRUE(Lines().empty());
  // Escape still closes the dialog, so only Enter is held back.
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_FALSE(d.isVisible());
}

TEST_F(Dialogs, KeepPasswordBoxWritesConfigAtClose) {
  {
    // The inner block ends the dialog's life before config.ini is read. The box starts checked
    // because SetUp sets g_KeepPassword to 1; the flag follows the box at once, while the file is
    // looked at after the close.
    CUserSetDlg d(false);
    auto* keep = form::Find<QCheckBox>(d, 2547);
    EXPECT_TRUE(keep->isChecked());
    keep->setChecked(false);
    EXPECT_EQ(g_KeepPassword.load(), 0);
  }
  const QString ini = QString::fromStdString(testsupport::ReadFileBytes(configPath()));
  EXPECT_TRUE(ini.contains("KeepPWD=0")) << ini.toStdString();
  EXPECT_TRUE(ini.contains("LogOn=0")) << ini.toStdString();
}

TEST_F(Dialogs, RegistrationCountdownAndResult) {
  script_.OnNextDialog([&](QDialog& d) {
    SetText(d, 2535, "13912345678");
    Click(d, 2540);
    // isHidden() tells whether the control itself was hidden, whereas isVisible() would also be
    // false as long as its dialog is not on screen.
    EXPECT_TRUE(C(d, 2540)->isHidden());
    auto* countdown = form::Find<QLabel>(d, 1119);
    EXPECT_FALSE(countdown->isHidden());
    // The countdown stands at its full 120 directly after the click, before a second has passed.
    EXPECT_EQ(countdown->text(), QStringLiteral("倒计时(120)"));
    // The code that StartServer sets when the options name none.
    SetText(d, 2536, "1234");
    SetText(d, 2537, "secret1");
    SetText(d, 2538, "secret1");
    Click(d, 2539);
    return QDialog::Rejected;
  });
  CUserSetDlg login(false);
  // The argument true opens the registration form, and the handler above runs within this call.
  login.OnAccountDialog(true);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("用户注册成功！")});
  // The new phone number is carried over to the login dialog, but the password has to be typed
  // again.
  EXPECT_EQ(form::Text(login, 1772), "13912345678");
  EXPECT_TRUE(form::Text(login, 1773).isEmpty());
  EXPECT_TRUE(server_->store().FindUser("13912345678").has_value());
}

TEST_F(Dialogs, BindThroughTheAddDialog) {
  LogInDemo();
  script_.OnNextDialog([&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("绑定DTU"));
    SetText(d, 2507, QStringLiteral("备用 DTU"));
    SetText(d, 2508, cloudsim::kSpareDtu);
    SetText(d, 2548, cloudsim::kSpareDtuPassword);
    Click(d, 1);
    return d.result();
  });
  CDtuInfoDlg list;
  // Drops the requests made while the list dialog was built, so that the comparison below sees the
  // bind alone.
  ClearLines();
  Click(list, 2498);
  // The exact comparison also shows that binding does not fetch the list again, although the new
  // row appears. The blank in the name is sent as %20.
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line(
                         "GET", "orvan/bindDTU",
                         "userName=13800138000&dtuName=%E5%A4%87%E7%94%A8%20DTU&dtuId=20240002&password=654321")}));
  EXPECT_EQ(Cell(list, 2497, 1, 1), QStringLiteral("备用 DTU"));
  EXPECT_EQ(rec_->last().text, QStringLiteral("DTU绑定成功！"));
  // Unbinding the selected row.
  Select(list, 2497, 1);
  Click(list, 2499);
  EXPECT_EQ(Lines().back(), Line("GET", "users/unbindDTU", "userName=13800138000&dtuId=20240002"));
  EXPECT_EQ(List(list, 2497)->GetItemCount(), 1);
}

TEST_F(Dialogs, PortAddedThroughTheEditorIsChosen) {
  LogInDemo();
  script_.OnNextDialog([&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("添加端口"));
    // The editor has no close button in its title bar.
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    SetText(d, 2511, QStringLiteral("伺服2"));
    SetText(d, 2512, "9");
    Choose(d, 2513, 1);  // servo
    // The device type decides which of two controls is shown: item 1 brings up 2516 and hides
    // 2514.
    EXPECT_FALSE(C(d, 2516)->isHidden());
    EXPECT_TRUE(C(d, 2514)->isHidden());
    Choose(d, 2515, 0);  // ASCII
    QTest::keyClick(C(d, 2512), Qt::Key_Return);  // Enter does nothing
    Click(d, 1);
    return d.result();
  });
  CDevInfoDlg settings(QString::fromLatin1(cloudsim::kDemoDtu), QStringLiteral("演示DTU"));
  // The dialog has already read the demo DTU by now; clearing the log leaves the request of the
  // added port alone in it.
  ClearLines();
  Click(settings, 2503);
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line(
                         "GET", "users/setPortInfo",
                         "dtu=20240001&portNum=9&portName=%E4%BC%BA%E6%9C%8D2&portType=VT31&isRTU=false")}));
  auto* list = List(settings, 2501);
  // Seven demo ports plus the new one. It lands in row 3 and not at the end, as the port number
  // checked after the double click confirms.
  ASSERT_EQ(list->GetItemCount(), 8);  // the demo ports and port 9
  EXPECT_EQ(Cell(settings, 2501, 3, 4), "ASCII");
  DoubleClickRow(settings, 2501, 3);
  EXPECT_TRUE(settings.m_bPortConnected);
  // SetUp starts with protocol mode 1, so the 0 shows that choosing the ASCII port changed it.
  EXPECT_EQ(g_ProtocolMode.load(), 0);
  EXPECT_EQ(g_ConnectedModelCode.load(), 0);  // the simulated VT31 answers 11000 at 0x0296
  EXPECT_EQ(g_DtuPortId.get(), "9");
}

TEST_F(Dialogs, SettingsCommandUsesTheChosenDtu) {
  EXPECT_FALSE(DtuSettingsEnabled());
  g_DtuId.set("20240001");
  // The number alone is not enough: the command is enabled once both the number and the name of a
  // DTU are set.
  EXPECT_FALSE(DtuSettingsEnabled());
  g_DtuName.set(QStringLiteral("演示DTU"));
  EXPECT_TRUE(DtuSettingsEnabled());
  script_.OnNextDialog([&](QDialog& d) {
    auto& s = static_cast<CDevInfoDlg&>(d);
    EXPECT_EQ(s.m_DtuId, "20240001");
    EXPECT_EQ(d.windowTitle(), QStringLiteral("演示DTU"));
    return QDialog::Rejected;
  });
  RunDtuSettingsDialog(nullptr);
  EXPECT_EQ(script_.ran(), QStringList{"CDevInfoDlg"});
  EXPECT_FALSE(CloudConfigEnabled());
}

TEST_F(Dialogs, DatumDialogChecksAndVisibility) {
  g_DeviceModelCode = 500;
  CMDateAddDlg d;
  d.show();
  EXPECT_EQ(d.windowTitle(), QStringLiteral("添加监控量"));
  EXPECT_TRUE(C(d, 2577)->isVisible());
  // Before a data type is chosen, control 2577 is shown in place of the bit zones; the type then
  // decides between the bit zones (2567) and the word zones (2576).
  EXPECT_FALSE(C(d, 2567)->isVisible());
  Click(d, 1);
  EXPECT_EQ(rec_->last().text, QStringLiteral("请选择数据类型！"));
  Choose(d, 2566, 1);  // BOOL
  EXPECT_TRUE(C(d, 2567)->isVisible());
  EXPECT_FALSE(C(d, 2576)->isVisible());
  EXPECT_TRUE(C(d, 2570)->isVisible());
  Choose(d, 2567, 3);  // X
  EXPECT_EQ(C(d, 2568)->toolTip(), QStringLiteral("设置范围：0～377"));
  Choose(d, 2566, 2);  // 16-bit unsigned: the word zone
  EXPECT_TRUE(C(d, 2576)->isVisible());
  // A change of type drops the range of the zone chosen before, so the hint stays empty until a
  // word zone is picked.
  EXPECT_TRUE(C(d, 2568)->toolTip().isEmpty());
  Choose(d, 2576, 1);  // D
  EXPECT_EQ(C(d, 2568)->toolTip(), QStringLiteral("设置范围：0～11999"));
  Choose(d, 2570, 1);  // read-only
  // 12000 is one above the upper end and must be refused with the dialog still open; 11999, the
  // end itself, is accepted further down.
  SetText(d, 2568, "12000");
  SetText(d, 2569, "speed");
  Click(d, 1);
  EXPECT_EQ(rec_->last().text, QStringLiteral("数据地址的输入值超限，请输入0～11999的数据！"));
  EXPECT_TRUE(d.isVisible());
  SetText(d, 2568, "11999");
  SetText(d, 2590, "line 1\nline 2");
  Click(d, 1);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // No limits were typed, so the datum gets the full range of a 16-bit unsigned value, 0 to 65535.
  EXPECT_EQ(d.datum().min, "0");
  EXPECT_EQ(d.datum().max, "65535");
  EXPECT_EQ(d.datum().remark, "line 1\nline 2");
}

TEST_F(Dialogs, CloudConfigAddsThroughTheDatumDialog) {
  g_DeviceModelCode = 500;
  g_ProductLine = 2;
  script_.OnNextDialog([&](QDialog& d) {
    Choose(d, 2566, 5);  // 32-bit signed
    Choose(d, 2576, 1);  // D
    Choose(d, 2570, 2);  // read and write
    SetText(d, 2568, "200");
    SetText(d, 2569, "pos");
    SetText(d, 2572, "-5");
    SetText(d, 2573, "5");
    Click(d, 1);
    return d.result();
  });
  // Declared before the dialog, so it is destroyed after it. In the other order the parent would
  // delete a child that lives on the stack.
  QWidget frame;
  frame.resize(1304, 700);
  CCloudConfigDlg c(&frame);
  auto* list = List(c, 2560);
  EXPECT_EQ(list->GetItemCount(), 25);
  // The frame is 1304 wide, the width at which column 1 gets 250.
  EXPECT_EQ(list->GetColumnWidth(1), 250);
  // Opens the datum dialog, where the handler above fills in D200. The single new point then
  // replaces the 25 placeholder rows.
  Click(c, 2564);
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(Cell(c, 2560, 0, 3), "D200");
  EXPECT_EQ(Cell(c, 2560, 0, 4), QStringLiteral("读写"));
  EXPECT_EQ(g_ProjectModified.load(), 1);
  // With one unmarked row, the first button marks it; the second inverts the marks and so clears
  // it.
  Click(c, 2561);
  EXPECT_TRUE(list->GetCheck(0));
  Click(c, 2562);
  EXPECT_FALSE(list->GetCheck(0));
  std::lock_guard lock(PlcItemsMutex());
  ASSERT_EQ(g_PlcItems.size(), 1u);
  EXPECT_EQ(g_PlcItems[0][_Struct_PLCARRAY::kDataType], QStringLiteral("32位有符号整数"));
}

TEST_F(Dialogs, ConfigListShowsTheFiles) {
  // The file must be in the store before the dialog opens, because the handler expects it in the
  // first row straight away.
  ASSERT_TRUE(server_->store().AddConfig(cloudsim::kDemoUser, "a.csv", "0,"));
  LogInDemo();
  script_.OnNextDialog([&](QDialog& d) {
    EXPECT_EQ(Cell(d, 2597, 0, 1), "a.csv");
    EXPECT_TRUE(C(d, 2593)->isHidden());
    // The delete button works on the selected row; when it returns, the list is already empty.
    Select(d, 2597, 0);
    Click(d, 2594);
    EXPECT_EQ(List(d, 2597)->GetItemCount(), 0);
    return QDialog::Rejected;
  });
  RunConfigListDialog(nullptr);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("删除成功！")});
}

TEST_F(Dialogs, WindowKeepsPaintingDuringASlowRequest) {
  // The answer is held until the UI thread's timer has ticked six times
  // while the worker waits for it (or for a minute).
  cloudsim::Fault slow;
  slow.kind = cloudsim::FaultKind::Slow;
  // An upper bound and not the expected duration: ReleaseHeld normally lets the answer go much
  // earlier. The path limits the delay to the login request.
  slow.ms = 60000;
  slow.path = "users/login";
  server_->AddFault(slow);
  CUserSetDlg d(false);
  d.show();
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    // Keeps releasing on each tick from the sixth on. A single release could come before the
    // request has reached the server and would then free nothing.
    if (++ticks >= 6) server_->ReleaseHeld();
  });
  tick.start(20);
  SetText(d, 1772, "13800138000");
  SetText(d, 1773, "velmora");
  // A successful login opens the DTU list within the click below, so a handler that leaves it at
  // once has to be waiting.
  script_.OnNextDialog([](QDialog&) { return QDialog::Rejected; });
  Click(d, 2494);
  EXPECT_EQ(g_LoggedIn.load(), 1);
  EXPECT_GT(ticks, 5);  // the event loop ran while the worker waited for the answer
}

// Keys pressed while the login waits for the server are dropped, not kept
// for after it: the Escape meant for the dialog closes it neither then nor
// once the answer came, the digit typed into the phone edit never lands,
// and the answer decides what comes next (the DTU list).
TEST_F(Dialogs, KeysDuringARequestAreDroppedNotReplayed) {
  cloudsim::Fault slow;
  slow.kind = cloudsim::FaultKind::Slow;
  slow.ms = 60000;
  slow.path = "users/login";
  server_->AddFault(slow);
  CUserSetDlg d(false);
  d.show();
  SetText(d, 1772, "13800138000");
  SetText(d, 1773, "velmora");
  script_.OnNextDialog([](QDialog&) { return QDialog::Rejected; });
  bool sent = false, visibleDuring = false;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (!sent) {
      // Holds the keys back until the worker is waiting for the server. Sent earlier, the Escape
      // would reach a dialog that still accepts it and close it.
      if (!platform::WorkerRunner::Waiting()) return;
      QTest::keyClick(&d, Qt::Key_Escape);
      QTest::keyClick(C(d, 1772), Qt::Key_9);
      visibleDuring = d.isVisible();
      // Marks the keys as sent so that later ticks only release the answer.
      sent = true;
    }
    // Until the request came to the server and was let go.
    server_->ReleaseHeld();
  });
  tick.start(20);
  Click(d, 2494);
  // The timer is stopped first, then the pending events are run: a key that had merely been
  // postponed would arrive now and show up in the checks below.
  tick.stop();
  QCoreApplication::processEvents();
  ASSERT_TRUE(sent);
  EXPECT_TRUE(visibleDuring);
  EXPECT_TRUE(d.isVisible()) << "the Escape closed the dialog";
  EXPECT_EQ(form::Text(d, 1772), QStringLiteral("13800138000"));
  EXPECT_EQ(g_LoggedIn.load(), 1);
  EXPECT_EQ(script_.ran().size(), 1) << "the DTU list after the login";
}

// Each edit takes the characters its field describes, typed key by key.
struct Typed {
  // Picks the dialog class in the test below, where a name that is not listed there ends up as the
  // datum dialog.
  const char* dialog;
  int id;
  const char16_t* typed;
  const char16_t* kept;
};

// The rows show what is dropped: in "13a8-0" the letter and the dash go and 1380 stays. The lower
// limit keeps its sign and decimal point, so "-1.5e" gives -1.5, while "+7,0" loses the plus and
// the comma and gives 70.
const Typed kTyped[] = {
    {"login", 1772, u"a-中.!", u"a-中.!"},
    {"login", 1773, u"p w!", u"p w!"},
    {"register", 2535, u"13a8-0", u"1380"},
    {"register", 2536, u"1a2", u"12"},
    {"register", 2537, u"ab-中!", u"ab-中!"},
    {"modify", 2544, u"x y.", u"x y."},
    {"password", 2550, u"12ab34", u"1234"},
    {"bind", 2507, u"线A-_ .@", u"线A-_"},
    {"bind", 2508, u"aZ9-_", u"aZ9"},
    {"bind", 2548, u"1a2", u"12"},
    {"port", 2511, u"伺服-2 .", u"伺服-2"},
    {"port", 2512, u"9a-1", u"91"},
    {"datum", 2568, u"12a.", u"12"},
    {"datum", 2569, u"speed 1", u"speed1"},
    {"datum", 2571, u"m/s²", u"m/s²"},
    {"datum", 2572, u"-1.5e", u"-1.5"},
    {"datum", 2573, u"+7,0", u"70"},
};

TEST_F(Dialogs, EditsTakeTheCharactersOfTheirField) {
  // The datum dialog is built for a device model, so the model is set before the loop.
  g_DeviceModelCode = 500;
  for (const Typed& t : kTyped) {
    SCOPED_TRACE(std::string(t.dialog) + " " + std::to_string(t.id));
    std::unique_ptr<QDialog> d;
    const std::string name = t.dialog;
    if (name == "login") d = std::make_unique<CUserSetDlg>(false);
    else if (name == "register") d = std::make_unique<CUserLoginDlg>(true);
    else if (name == "modify") d = std::make_unique<CUserModPsdDlg>();
    else if (name == "password") d = std::make_unique<CUserPwdDlg>();
    else if (name == "bind") d = std::make_unique<CDtuAddDlg>();
    else if (name == "port") d = std::make_unique<CDevAddDlg>(cloud::DevAddModel{});
    else d = std::make_unique<CMDateAddDlg>();
    // Empties the field first, because a dialog may open with text already in it. Type then sends
    // real key presses, which pass through the edit's own filter.
    SetText(*d, t.id, QString());
    form::Type(*d, t.id, QString::fromUtf16(t.typed));
    EXPECT_EQ(form::Text(*d, t.id), QString::fromUtf16(t.kept));
  }
}

// Every dialog in both languages: a screenshot, and no label, button, check
// box or list heading that cuts its caption.
enum class Form {
  Login, LoggedIn, DtuList, DtuSettings, Register, Reset, ModifyPassword, OperationPassword, BindDtu, PortEditor,
  ConfigList, CloudConfig, PlcDatum
};

struct Shown {
  Form form;
  // Names both the picture and the test, so it must differ from row to row and hold nothing but
  // letters, digits and underscores, as googletest demands of test names.
  const char* file;
};

const Shown kShown[] = {
    {Form::Login, "cloud_login"},
    {Form::LoggedIn, "cloud_login_logged_in"},
    {Form::DtuList, "cloud_dtu_list"},
    {Form::DtuSettings, "cloud_dtu_settings"},
    {Form::Register, "cloud_register"},
    {Form::Reset, "cloud_reset_password"},
    {Form::ModifyPassword, "cloud_modify_password"},
    {Form::OperationPassword, "cloud_operation_password"},
    {Form::BindDtu, "cloud_bind_dtu"},
    {Form::PortEditor, "cloud_port_editor"},
    {Form::ConfigList, "cloud_config_list"},
    {Form::CloudConfig, "cloud_plc_config"},
    {Form::PlcDatum, "cloud_plc_datum"},
};

// Googletest finds this by argument type and prints the file name for a parameter in place of its
// raw bytes.
void PrintTo(const Shown& s, std::ostream* os) { *os << s.file; }

class Captions : public Dialogs, public ::testing::WithParamInterface<std::tuple<Shown, uint8_t>> {
 protected:
  // Builds the dialog for a form together with the state it needs. Login and device model are set
  // before the constructor runs, since the dialogs take their contents from these globals.
  std::unique_ptr<QDialog> Make(Form f) {
    switch (f) {
      case Form::Login: {
        auto d = std::make_unique<CUserSetDlg>(false);
        SetText(*d, 1772, "13800138000");
        SetText(*d, 1773, "velmora");
        return d;
      }
      // The same class as the plain login, but the login made beforehand gives it another set of
      // controls.
      case Form::LoggedIn: LogInDemo(); return std::make_unique<CUserSetDlg>(false);
      case Form::DtuList: {
        LogInDemo();
        auto d = std::make_unique<CDtuInfoDlg>();
        EXPECT_EQ(List(*d, 2497)->GetItemCount(), 1);
        return d;
      }
      case Form::DtuSettings: {
        LogInDemo();
        auto d = std::make_unique<CDevInfoDlg>(QString::fromLatin1(cloudsim::kDemoDtu), QStringLiteral("演示DTU"));
        d->show();
        // The ports arrive after the dialog is shown; the wait keeps the picture from being taken
        // with an empty list.
        EXPECT_TRUE(QTest::qWaitFor([&] { return List(*d, 2501)->GetItemCount() == 7; }, 10000));
        return d;
      }
      case Form::Register: return std::make_unique<CUserLoginDlg>(true);
      case Form::Reset: return std::make_unique<CUserLoginDlg>(false);
      case Form::ModifyPassword: return std::make_unique<CUserModPsdDlg>();
      case Form::OperationPassword: return std::make_unique<CUserPwdDlg>();
      case Form::BindDtu: return std::make_unique<CDtuAddDlg>();
      case Form::PortEditor: return std::make_unique<CDevAddDlg>(cloud::DevAddModel{});
      case Form::ConfigList: LogInDemo(); return std::make_unique<CConfigInfoDlg>();
      case Form::CloudConfig: {
        g_DeviceModelCode = 500;
        // The column widths follow the frame, so it gets its size before the dialog is built.
        frame_.resize(1304, 700);
        return std::make_unique<CCloudConfigDlg>(&frame_);
      }
      case Form::PlcDatum: {
        g_DeviceModelCode = 500;
        auto d = std::make_unique<CMDateAddDlg>();
        // Chooses BOOL so that the controls which stay hidden without a type are checked for cut
        // captions as well.
        Choose(*d, 2566, 1);
        return d;
      }
    }
    // Reached by a value that matches no case; the test stops on the null pointer.
    return nullptr;
  }
  // A member and not a local of Make, because the dialog returned from there keeps it as its
  // parent. The fixture outlives the dialog held by the test body.
  QWidget frame_;
};

TEST_P(Captions, ScreenshotWithEveryCaptionWhole) {
  const auto& [shown, language] = GetParam();
  // Has to come before Make, otherwise the dialog would be built with the Chinese texts that SetUp
  // loads.
  UseLanguage(language);
  std::unique_ptr<QDialog> d = Make(shown.form);
  ASSERT_NE(d, nullptr);
  const QString file = QStringLiteral("%1_%2.png").arg(QString::fromLatin1(shown.file), language == 0 ? "zh" : "en");
  EXPECT_TRUE(form::SaveScreenshot(*d, file));
  const std::vector<form::CutCaption> cuts = form::CutCaptions(*d);
  EXPECT_TRUE(cuts.empty()) << form::Describe(cuts);
  // One language on screen.
  if (language == 1) {
    // Checked for English alone, since Chinese captions are what the other language should show.
    EXPECT_EQ(form::ChineseCaptions(*d), std::vector<std::string>{});
  }
}

// Thirteen forms in two languages make 26 tests.
INSTANTIATE_TEST_SUITE_P(AllDialogs, Captions, ::testing::Combine(::testing::ValuesIn(kShown), ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<Shown, uint8_t>>& i) {
                           // Language 0 of the first row gives "cloud_login_zh", which matches the
                           // name of its picture.
                           return std::string(std::get<0>(i.param).file) + (std::get<1>(i.param) == 0 ? "_zh" : "_en");
                         });

}  // namespace
