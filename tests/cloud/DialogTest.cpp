// The cloud dialogs on the offscreen platform, driven by control id against
// the cloud stand-in: the chain login -> DTU list -> operation password ->
// DTU settings -> port selection, the automatic login, binding and ports
// through their editors, the PLC datum dialog, and screenshots of the login,
// DTU list and DTU settings dialogs in both languages.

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
#include "controls/CDrawEdit.h"
#include "controls/CReportCtrl.h"
#include "support/WidgetTestUtil.h"
#include "controls/base/CWEComboBox.h"
#include "platform/ui/DialogRunner.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

#include <mutex>

namespace {

using namespace cloudui;
using cloudtest::Line;

QWidget* C(QWidget& d, int id) {
  QWidget* w = d.findChild<QWidget*>(QString::number(id));
  EXPECT_NE(w, nullptr) << id;
  return w;
}

void Click(QWidget& d, int id) { qobject_cast<QAbstractButton*>(C(d, id))->click(); }

void SetText(QWidget& d, int id, const QString& text) { qobject_cast<QLineEdit*>(C(d, id))->setText(text); }

void Choose(QWidget& d, int id, int index) {
  auto* box = qobject_cast<QComboBox*>(C(d, id));
  box->setCurrentIndex(index);
  emit box->activated(index);
}

QString Cell(QWidget& d, int listId, int row, int col) {
  return qobject_cast<CReportCtrl*>(C(d, listId))->GetItemText(row, col);
}

void DoubleClickRow(QWidget& d, int listId, int row) {
  auto* list = qobject_cast<CReportCtrl*>(C(d, listId));
  wtest::DoubleClick(list->viewport(), list->RowRect(row).center());
  QCoreApplication::processEvents();
}

void Select(QWidget& d, int listId, int row) {
  auto* list = qobject_cast<CReportCtrl*>(C(d, listId));
  wtest::Press(list->viewport(), list->RowRect(row).center());
}

class Dialogs : public cloudtest::CloudFixture {
 protected:
  void SetUp() override {
    CloudFixture::SetUp();
    UseLanguage(0);
  }
  void TearDown() override {
    langtext::AppLanguageList().Clear();
    CloudFixture::TearDown();
  }
  void UseLanguage(uint8_t language) {
    g_LanguageType = language;
    ASSERT_TRUE(langtext::AppLanguageList().Load(*db_, 0, language));
  }
  void RememberDemoLogin() {
    std::vector<USER> users = StoredUsers();
    users.front().name = QString::fromLatin1(cloudsim::kDemoUser);
    users.front().password = QString::fromLatin1(cloudsim::kDemoPassword);
    ASSERT_TRUE(db_->SaveFullUser(users));
  }
  void Shot(QWidget& w, const QString& name) {
    w.show();
    QCoreApplication::processEvents();
    const QImage img = w.grab().toImage();
    ASSERT_FALSE(img.isNull());
    const QByteArray bin = qgetenv("VELMORA_BIN_DIR");
    if (bin.isEmpty()) return;
    const QDir dir(QString::fromLocal8Bit(bin) + QStringLiteral("/../screenshots"));
    QDir().mkpath(dir.path());
    EXPECT_TRUE(img.save(dir.filePath(name)));
  }

  dlg::ScriptedDialogs script_;
};

TEST_F(Dialogs, LoginChainEndsWithAChosenPort) {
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
    return d.result();
  });
  script_.OnNextDialog([&](QDialog& d) {
    d.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.windowTitle().contains(QStringLiteral("设置成功")); }, 60000));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("演示DTU（设置成功）"));
    EXPECT_EQ(Cell(d, 2501, 0, 2), "QX71");
    EXPECT_EQ(qobject_cast<QComboBox*>(C(d, 2526))->currentText(), "4G");
    DoubleClickRow(d, 2501, 0);
    settingsClosed = !d.isVisible();
    return QDialog::Rejected;
  });
  RunLoginDialog(nullptr, false);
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
  EXPECT_EQ(g_DtuListDlgOpen.load(), 0);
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
    Click(d, 2503);  // add a port
    EXPECT_EQ(qobject_cast<CReportCtrl*>(C(d, 2501))->GetItemCount(), 1);
    DoubleClickRow(d, 2501, 0);
    EXPECT_TRUE(static_cast<CDevInfoDlg&>(d).m_bPortConnected);
    return QDialog::Rejected;
  });
  script_.OnNextDialog([&](QDialog& d) {
    SetText(d, 2511, "drive");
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
  g_ConnectedModelCode = cloud::kNoModelCode;
  comm::CloudTunnel tunnel;
  comm::ScopedRegisterLink link(tunnel);
  comm::DriveCommands commands;
  ClearLines();
  const comm::ConnectResult r = commands.OnDeviceConnect({});
  EXPECT_EQ(r.outcome, comm::ConnectOutcome::Connected) << rec_->last().text.toStdString();
  EXPECT_EQ(r.modelCode, c.model);
  EXPECT_EQ(g_ConnectedModelCode.load(), c.model);
  EXPECT_EQ(g_DriveConnected.load(), 1);
  ASSERT_FALSE(Lines().empty());
  EXPECT_NE(Lines().front().find("dtuId=20240002&portId=5"), std::string::npos) << Lines().front();
}

INSTANTIATE_TEST_SUITE_P(Languages, ReachADrive,
                         ::testing::Values(Reach{0, 0, 1, 100},   // QX71 over RTU
                                           Reach{1, 1, 0, 0}));  // VT31 over ASCII

TEST_F(Dialogs, AutomaticLoginOpensTheDtuList) {
  RememberDemoLogin();
  UseLanguage(1);
  bool listOpened = false;
  script_.OnNextDialog([&](QDialog& d) {
    d.show();
    EXPECT_EQ(qobject_cast<QLineEdit*>(C(d, 1772))->text(), "13800138000");
    EXPECT_TRUE(QTest::qWaitFor([&] { return listOpened; }, 60000));
    EXPECT_EQ(qobject_cast<QLabel*>(C(d, 1779))->text(), "13800138000");
    EXPECT_EQ(qobject_cast<QLabel*>(C(d, 1780))->text(), "Administrator");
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
  QTest::keyClick(C(d, 1772), Qt::Key_Return);
  QTest::keyClick(&d, Qt::Key_Enter);
  EXPECT_TRUE(d.isVisible());
  EXPECT_TRUE(Texts().isEmpty());
  EXPECT_TRUE(Lines().empty());
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_FALSE(d.isVisible());
}

TEST_F(Dialogs, KeepPasswordBoxWritesConfigAtClose) {
  {
    CUserSetDlg d(false);
    auto* keep = qobject_cast<QCheckBox*>(C(d, 2547));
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
    EXPECT_TRUE(C(d, 2540)->isHidden());
    auto* countdown = qobject_cast<QLabel*>(C(d, 1119));
    EXPECT_FALSE(countdown->isHidden());
    EXPECT_EQ(countdown->text(), QStringLiteral("倒计时(120)"));
    SetText(d, 2536, "1234");
    SetText(d, 2537, "secret1");
    SetText(d, 2538, "secret1");
    Click(d, 2539);
    return QDialog::Rejected;
  });
  CUserSetDlg login(false);
  login.OnAccountDialog(true);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("用户注册成功！")});
  EXPECT_EQ(qobject_cast<QLineEdit*>(C(login, 1772))->text(), "13912345678");
  EXPECT_TRUE(qobject_cast<QLineEdit*>(C(login, 1773))->text().isEmpty());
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
  ClearLines();
  Click(list, 2498);
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line(
                         "GET", "orvan/bindDTU",
                         "userName=13800138000&dtuName=%E5%A4%87%E7%94%A8%20DTU&dtuId=20240002&password=654321")}));
  EXPECT_EQ(Cell(list, 2497, 1, 1), QStringLiteral("备用 DTU"));
  EXPECT_EQ(rec_->last().text, QStringLiteral("DTU绑定成功！"));
  // Unbinding the selected row.
  Select(list, 2497, 1);
  Click(list, 2499);
  EXPECT_EQ(Lines().back(), Line("GET", "users/unbindDTU", "userName=13800138000&dtuId=20240002"));
  EXPECT_EQ(qobject_cast<CReportCtrl*>(C(list, 2497))->GetItemCount(), 1);
}

TEST_F(Dialogs, PortAddedThroughTheEditorIsChosen) {
  LogInDemo();
  script_.OnNextDialog([&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("添加端口"));
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    SetText(d, 2511, QStringLiteral("伺服2"));
    SetText(d, 2512, "9");
    Choose(d, 2513, 1);  // servo
    EXPECT_FALSE(C(d, 2516)->isHidden());
    EXPECT_TRUE(C(d, 2514)->isHidden());
    Choose(d, 2515, 0);  // ASCII
    QTest::keyClick(C(d, 2512), Qt::Key_Return);  // Enter does nothing
    Click(d, 1);
    return d.result();
  });
  CDevInfoDlg settings(QString::fromLatin1(cloudsim::kDemoDtu), QStringLiteral("演示DTU"));
  ClearLines();
  Click(settings, 2503);
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line(
                         "GET", "users/setPortInfo",
                         "dtu=20240001&portNum=9&portName=%E4%BC%BA%E6%9C%8D2&portType=VT31&isRTU=false")}));
  auto* list = qobject_cast<CReportCtrl*>(C(settings, 2501));
  ASSERT_EQ(list->GetItemCount(), 4);
  EXPECT_EQ(Cell(settings, 2501, 3, 4), "ASCII");
  DoubleClickRow(settings, 2501, 3);
  EXPECT_TRUE(settings.m_bPortConnected);
  EXPECT_EQ(g_ProtocolMode.load(), 0);
  EXPECT_EQ(g_ConnectedModelCode.load(), 0);  // the simulated VT31 answers 11000 at 0x0296
  EXPECT_EQ(g_DtuPortId.get(), "9");
}

TEST_F(Dialogs, SettingsCommandUsesTheChosenDtu) {
  EXPECT_FALSE(DtuSettingsEnabled());
  g_DtuId.set("20240001");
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
  EXPECT_TRUE(C(d, 2568)->toolTip().isEmpty());
  Choose(d, 2576, 1);  // D
  EXPECT_EQ(C(d, 2568)->toolTip(), QStringLiteral("设置范围：0～11999"));
  Choose(d, 2570, 1);  // read-only
  SetText(d, 2568, "12000");
  SetText(d, 2569, "speed");
  Click(d, 1);
  EXPECT_EQ(rec_->last().text, QStringLiteral("数据地址的输入值超限，请输入0～11999的数据！"));
  EXPECT_TRUE(d.isVisible());
  SetText(d, 2568, "11999");
  qobject_cast<QPlainTextEdit*>(C(d, 2590))->setPlainText("line 1\nline 2");
  Click(d, 1);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Accepted);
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
  QWidget frame;
  frame.resize(1304, 700);
  CCloudConfigDlg c(&frame);
  auto* list = qobject_cast<CReportCtrl*>(C(c, 2560));
  EXPECT_EQ(list->GetItemCount(), 25);
  EXPECT_EQ(list->GetColumnWidth(1), 250);
  Click(c, 2564);
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(Cell(c, 2560, 0, 3), "D200");
  EXPECT_EQ(Cell(c, 2560, 0, 4), QStringLiteral("读写"));
  EXPECT_EQ(g_ProjectModified.load(), 1);
  Click(c, 2561);
  EXPECT_TRUE(list->GetCheck(0));
  Click(c, 2562);
  EXPECT_FALSE(list->GetCheck(0));
  std::lock_guard lock(PlcItemsMutex());
  ASSERT_EQ(g_PlcItems.size(), 1u);
  EXPECT_EQ(g_PlcItems[0][_Struct_PLCARRAY::kDataType], QStringLiteral("32位有符号整数"));
}

TEST_F(Dialogs, ConfigListShowsTheFiles) {
  ASSERT_TRUE(server_->store().AddConfig(cloudsim::kDemoUser, "a.csv", "0,"));
  LogInDemo();
  script_.OnNextDialog([&](QDialog& d) {
    EXPECT_EQ(Cell(d, 2597, 0, 1), "a.csv");
    EXPECT_TRUE(C(d, 2593)->isHidden());
    Select(d, 2597, 0);
    Click(d, 2594);
    EXPECT_EQ(qobject_cast<CReportCtrl*>(C(d, 2597))->GetItemCount(), 0);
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
  slow.ms = 60000;
  slow.path = "users/login";
  server_->AddFault(slow);
  CUserSetDlg d(false);
  d.show();
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (++ticks >= 6) server_->ReleaseHeld();
  });
  tick.start(20);
  SetText(d, 1772, "13800138000");
  SetText(d, 1773, "velmora");
  script_.OnNextDialog([](QDialog&) { return QDialog::Rejected; });
  Click(d, 2494);
  EXPECT_EQ(g_LoggedIn.load(), 1);
  EXPECT_GT(ticks, 5);  // the event loop ran while the worker waited for the answer
}

TEST_F(Dialogs, Screenshots) {
  for (uint8_t language : {uint8_t{0}, uint8_t{1}}) {
    UseLanguage(language);
    cloud::ResetCloudSession();
    const QString suffix = language == 0 ? QStringLiteral("zh") : QStringLiteral("en");
    {
      CUserSetDlg login(false);
      SetText(login, 1772, "13800138000");
      SetText(login, 1773, "velmora");
      Shot(login, QStringLiteral("cloud_login_%1.png").arg(suffix));
    }
    LogInDemo();
    {
      CUserSetDlg login(false);
      Shot(login, QStringLiteral("cloud_login_logged_in_%1.png").arg(suffix));
    }
    {
      CDtuInfoDlg list;
      EXPECT_EQ(qobject_cast<CReportCtrl*>(C(list, 2497))->GetItemCount(), 1);
      Shot(list, QStringLiteral("cloud_dtu_list_%1.png").arg(suffix));
    }
    {
      CDevInfoDlg settings(QString::fromLatin1(cloudsim::kDemoDtu), QStringLiteral("演示DTU"));
      settings.show();
      EXPECT_TRUE(QTest::qWaitFor([&] { return qobject_cast<CReportCtrl*>(C(settings, 2501))->GetItemCount() == 3; }, 60000));
      Shot(settings, QStringLiteral("cloud_dtu_settings_%1.png").arg(suffix));
    }
    {
      CUserLoginDlg reg(true);
      Shot(reg, QStringLiteral("cloud_register_%1.png").arg(suffix));
      CUserModPsdDlg modify;
      Shot(modify, QStringLiteral("cloud_modify_password_%1.png").arg(suffix));
      CUserPwdDlg pwd;
      Shot(pwd, QStringLiteral("cloud_operation_password_%1.png").arg(suffix));
      CDtuAddDlg bind;
      Shot(bind, QStringLiteral("cloud_bind_dtu_%1.png").arg(suffix));
      cloud::DevAddModel preset;
      CDevAddDlg port(preset);
      Shot(port, QStringLiteral("cloud_port_editor_%1.png").arg(suffix));
      CConfigInfoDlg files;
      Shot(files, QStringLiteral("cloud_config_list_%1.png").arg(suffix));
      g_DeviceModelCode = 500;
      CMDateAddDlg datum;
      Choose(datum, 2566, 1);
      Shot(datum, QStringLiteral("cloud_plc_datum_%1.png").arg(suffix));
    }
    rec_->Clear();
  }
}

}  // namespace
