// The DTU dialogs' behaviour against the cloud stand-in: the DTU list with
// binding, unbinding, restart and the operation password; the DTU settings
// with its parameters, ports and the port selection in RTU, ASCII and TCP.

#include "CloudTestSupport.h"

#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "cloud/DialogRequest.h"
#include "cloud/DtuModels.h"
#include "cloud/PortProbe.h"
#include "cloudsim/Models.h"
#include "cloudsim/Service.h"
#include "cloudsim/Store.h"
#include "support/DirectExchanges.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest-spi.h>

#include <functional>

// The models' requests are the tests' own calls here; the dialogs send them
// from a worker.
VELMORA_TESTS_EXCHANGE_DIRECTLY();

namespace {

using namespace cloud;
using cloudtest::Line;

const QString kDemoDtu = QString::fromLatin1(cloudsim::kDemoDtu);

class Dtu : public cloudtest::CloudFixture {
 protected:
  QStringList DevTexts() { return cloudtest::PageTexts(*db_, "DEVINFO", 38, g_LanguageType.load()); }

  // Builds a settings model as the dialog has it at opening. Init sends no request, so the
  // parameters and ports are still defaults and placeholders until the test calls OnTimer or one
  // of the reads.
  DevInfoModel Settings(const QString& id = kDemoDtu, const QString& name = QStringLiteral("演示DTU")) {
    DevInfoModel m(id, name);
    m.Init(DevTexts());
    return m;
  }

  // Finds a port by its number, which is column 3; column 0 is the row's running number and can
  // differ, as for port 10 in row 4. Rows too short for the column are passed over, and -1 means
  // no such port.
  int RowOf(const ListTexts& rows, const QString& portNumber) {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].value(3) == portNumber) return static_cast<int>(i);
    return -1;
  }

  // Adds a port the way a user fills in the editor. The device type must be set before the model,
  // since a type change puts that type's model box back to its first entry and would drop an
  // earlier choice. Accept comes before SendPort so that the editor's choices are taken over
  // first.
  void AddPort(DevInfoModel& m, const QString& number, const QString& name, uint8_t type, int modelEntry,
               uint8_t protocol) {
    DevAddModel e;
    e.Init(cloudtest::PageTexts(*db_, "DEVADD", 12, 0));
    e.portNumber = number;
    e.portName = name;
    e.OnDeviceTypeChange(type);
    e.OnModelChange(type, modelEntry);
    e.OnProtocolChange(protocol);
    e.Accept();
    // True sends the port as an addition, which reports its success; a modification passes false
    // and stays silent.
    m.SendPort(e, true);
  }
};

TEST_F(Dtu, ListLoggedOutShowsPlaceholdersAndRefusesEverything) {
  DtuListModel m;
  m.Init();
  ASSERT_EQ(m.rows.size(), 25u);
  // A placeholder row has its running number and otherwise empty columns, so it has no DTU id to
  // act on.
  EXPECT_EQ(m.rows[24], (QStringList{"25", "", ""}));
  EXPECT_TRUE(Lines().empty());
  EXPECT_FALSE(m.CanBind());
  m.Unbind(0);
  m.Read();
  m.Restart(0);
  QString id, name;
  EXPECT_FALSE(m.BeginOpen(0, id, name));
  // Five refusals for five calls: CanBind, Unbind, Read, Restart and BeginOpen each show the login
  // message once, while Init shows none.
  EXPECT_EQ(Texts(), QStringList(5, QStringLiteral("请先登录！")));
}

TEST_F(Dtu, ListReadsQuietlyAtOpening) {
  LogInDemo();
  DtuListModel m;
  m.Init();
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line("GET", "users/readDTU", "name=13800138000")}));
  ASSERT_EQ(m.rows.size(), 1u);
  EXPECT_EQ(m.rows[0], (QStringList{"1", QStringLiteral("演示DTU"), "20240001"}));
  EXPECT_TRUE(Texts().isEmpty());
  // A refusal stays quiet; the placeholders stay.
  g_UserName.set("nobody");
  DtuListModel q;
  q.Init();
  EXPECT_TRUE(Texts().isEmpty());
  EXPECT_EQ(q.rows.size(), 25u);
}

TEST_F(Dtu, BindSendsTheNameEncodedAndFillsTheList) {
  LogInDemo();
  DtuListModel m;
  m.Init();
  // Drops the readDTU request of Init, so that the next comparison sees the binding alone.
  ClearLines();
  ASSERT_TRUE(m.CanBind());
  m.Bind(QStringLiteral("线体 1&2"), "20240002", "654321");
  // The name must be percent-encoded: its space becomes %20 and its ampersand %26, which would
  // otherwise end the dtuName value. The single line also shows that the list gets its new row
  // without another readDTU.
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line(
                         "GET", "orvan/bindDTU",
                         "userName=13800138000&dtuName=%E7%BA%BF%E4%BD%93%201%262&dtuId=20240002&password=654321")}));
  ASSERT_EQ(m.rows.size(), 2u);
  EXPECT_EQ(m.rows[1], (QStringList{"2", QStringLiteral("线体 1&2"), "20240002"}));
  EXPECT_EQ(rec_->last().text, QStringLiteral("DTU绑定成功！"));
  m.Bind("x", "20240002", "000000");
  EXPECT_EQ(rec_->last().text, QStringLiteral("DTU绑定失败！DTU操作密码错误 (wrong DTU operation password)"));
  // A refused binding leaves the rows as they were.
  EXPECT_EQ(m.rows.size(), 2u);
}

TEST_F(Dtu, UnbindAndRestartCheckTheSelectedRow) {
  LogInDemo();
  DtuListModel m;
  // Placeholder rows are set by hand instead of calling Init, so no request is sent before the row
  // checks.
  m.rows = PlaceholderRows(25, 3);
  m.Unbind(-1);
  // Row 25 is one past the last of the 25 rows and counts as no selection. Row 3 below exists but
  // has no id, which gives a different message.
  m.Unbind(25);
  m.Restart(3);
  EXPECT_EQ(Texts(), (QStringList{QStringLiteral("请先选中设备！"), QStringLiteral("请先选中设备！"),
                                  QStringLiteral("选中DTU数据异常！")}));
  EXPECT_TRUE(Lines().empty());
  // The user name is emptied while the login flag stays set, which leads past the login check to
  // the account check.
  g_UserName.set({});
  m.Read();
  EXPECT_EQ(rec_->last().text, QStringLiteral("账号异常,请检查！"));
  LogInDemo();
  m.Read();
  EXPECT_EQ(rec_->last().text, QStringLiteral("DTU信息读取成功！"));
  m.Restart(0);
  EXPECT_EQ(rec_->last().text, QStringLiteral("DTU重启命令发送成功！"));
  m.Unbind(0);
  EXPECT_EQ(rec_->last().text, QStringLiteral("DTU解除绑定成功！"));
  EXPECT_TRUE(m.rows.empty());
  // Three requests in all: the refused calls and the read without an account sent none, and the
  // unbinding emptied the list without reading it again.
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line("GET", "users/readDTU", "name=13800138000"),
                                               Line("GET", "orvan/restartDTU", "name=13800138000&dtuId=20240001"),
                                               Line("GET", "users/unbindDTU", "userName=13800138000&dtuId=20240001")}));
}

TEST_F(Dtu, OpeningADtuAsksTheServerForItsPassword) {
  LogInDemo();
  DtuListModel m;
  m.Init();
  // A second row without an id, to tell an unusable row from no row at all.
  m.rows.push_back(QStringList{"2", "", ""});
  QString id, name;
  EXPECT_FALSE(m.BeginOpen(-1, id, name));  // no row hit: nothing
  EXPECT_TRUE(Texts().isEmpty());
  EXPECT_FALSE(m.BeginOpen(1, id, name));
  EXPECT_EQ(rec_->last().text, QStringLiteral("DTU ID异常！"));
  ASSERT_TRUE(m.BeginOpen(0, id, name));
  EXPECT_EQ(id, kDemoDtu);
  EXPECT_EQ(name, QStringLiteral("演示DTU"));
  ClearLines();
  // The password is judged by the server, so a wrong one costs a request too. The refusal is shown
  // with the server's own reason appended.
  EXPECT_FALSE(m.VerifyPassword(id, "12345"));
  EXPECT_EQ(rec_->last().text,
            QStringLiteral("用户操作密码验证失败！DTU操作密码错误 (wrong DTU operation password)"));
  EXPECT_TRUE(m.VerifyPassword(id, "123456"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line("GET", "orvan/verifyDTUPassword", "dtuId=20240001&passwd=12345"),
                                               Line("GET", "orvan/verifyDTUPassword", "dtuId=20240001&passwd=123456")}));
}

TEST_F(Dtu, SettingsReadParametersAndPortsAfterOpening) {
  LogInDemo();
  DevInfoModel m = Settings();
  EXPECT_EQ(m.title, QStringLiteral("演示DTU"));
  EXPECT_EQ(m.ports.size(), 25u);
  // These are the selections before any read, in the order of the parameter constants: WIFI, RTU,
  // 9600, 8 data bits, check bit 0 and 1 stop bit.
  EXPECT_EQ(m.boxSelection, (std::array<int, 6>{0, 1, 3, 1, 0, 0}));
  EXPECT_EQ(m.boxItems[kWorkMode], (QStringList{"WIFI", "GPRS", "4G", "RJ45"}));
  EXPECT_EQ(m.boxItems[kBaudRate].size(), 7);
  // The timer's handling makes both opening reads, the parameters first and then the ports, and
  // shows no success message; the outcome appears in the title.
  m.OnTimer();
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line("GET", "orvan/getDTUParamInfo", "name=13800138000&dtuId=20240001"),
                                               Line("GET", "users/getPortList", "dtuId=20240001")}));
  EXPECT_TRUE(Texts().isEmpty());
  EXPECT_EQ(m.title, QStringLiteral("演示DTU（设置成功）"));
  EXPECT_EQ(m.boxSelection, (std::array<int, 6>{2, 1, 3, 1, 0, 0}));  // the demo DTU works over 4G
  EXPECT_EQ(m.codes, kInitialDtuCodes);  // a read changes only the boxes
  ASSERT_EQ(m.ports.size(), 7u);
  EXPECT_EQ(m.ports[0], (QStringList{"1", QStringLiteral("变频器 QX71"), "QX71", "1", "RTU"}));
  EXPECT_EQ(m.ports[2], (QStringList{"3", QStringLiteral("PLC PK23"), "PK23", "3", "RTU"}));
  // The columns are running number, name, model, port number and protocol. Row 4 holds port 10, so
  // a row index must not be taken for a port number.
  EXPECT_EQ(m.ports[3], (QStringList{"4", QStringLiteral("伺服 VT31-E"), "VT31-E", "10", "RTU"}));
  EXPECT_EQ(m.ports[6], (QStringList{"7", QStringLiteral("VN26"), "VT31", "32", "RTU"}));
  EXPECT_EQ(g_DtuId.get(), kDemoDtu);
  EXPECT_EQ(g_DtuName.get(), QStringLiteral("演示DTU"));
}

TEST_F(Dtu, SettingsWithoutDtuIdSendNothing) {
  LogInDemo();
  DevInfoModel m = Settings(QString(), QStringLiteral("无"));
  m.OnTimer();
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(Texts().isEmpty());
  // Without an id the quiet opening fails before any request and tells it in the title alone. The
  // explicit reads below report the same condition in messages.
  EXPECT_EQ(m.title, QStringLiteral("无（设置失败）"));
  EXPECT_EQ(m.ports.size(), 25u);
  m.ReadParams(false);
  m.RefreshPorts();
  EXPECT_EQ(Texts(), (QStringList{QStringLiteral("选中DTU数据异常！"), QStringLiteral("DTU ID异常！")}));
}

TEST_F(Dtu, WriteThenReadGivesTheSameBoxes) {
  LogInDemo();
  DevInfoModel m = Settings();
  // Writing takes the box selections, so the defaults {0, 1, 3, 1, 0, 0} go out as WIFI, true,
  // 9600, 8, 0 and 1.
  m.WriteParams();  // the initial selections
  EXPECT_EQ(Lines().back(), Line("GET", "orvan/setDTUParamInfo",
                                 "name=13800138000&dtuId=20240001&workModule=WIFI&isRtu=true&baudRate=9600&"
                                 "dataBit=8&checkBit=0&stopBit=1"));
  EXPECT_EQ(rec_->last().text, QStringLiteral("DTU设置成功！请重启DTU."));
  // Another item in each of the six boxes, so that a mixed-up position would show: baud item 6
  // goes out as 57600, data bits item 0 as 7 and stop bits item 1 as 2.
  m.boxSelection = {3, 2, 6, 0, 2, 1};
  m.WriteParams();
  EXPECT_EQ(Lines().back(), Line("GET", "orvan/setDTUParamInfo",
                                 "name=13800138000&dtuId=20240001&workModule=RJ45&isRtu=tcp&baudRate=57600&"
                                 "dataBit=7&checkBit=2&stopBit=2"));
  EXPECT_EQ(m.codes, (DtuParamCodes{3, 2, 6, 0, 2, 1}));
  // A second model starts from the default selections, so matching boxes after its read can come
  // from the server alone and not from what the first model still holds.
  DevInfoModel r = Settings();
  r.ReadParams(false);
  EXPECT_EQ(r.boxSelection, (std::array<int, 6>{3, 2, 6, 0, 2, 1}));
  EXPECT_EQ(rec_->last().text, QStringLiteral("DTU信息读取成功！"));
  // A box without a selection writes its default.
  m.boxSelection = {-1, -1, -1, -1, -1, -1};
  m.WriteParams();
  // WriteParams stores the codes it sends; six boxes at -1 therefore bring back the initial codes.
  EXPECT_EQ(m.codes, kInitialDtuCodes);
  m.Restart();
  EXPECT_EQ(Lines().back(), Line("GET", "orvan/restartDTU", "name=13800138000&dtuId=20240001"));
  EXPECT_EQ(rec_->last().text, QStringLiteral("DTU重启命令发送成功！"));
}

TEST_F(Dtu, ParameterFailuresSetTheFailureTitle) {
  LogInDemo();
  // The login flag stays set while the name is one the server does not know, so the request goes
  // out and the server refuses it.
  g_UserName.set("nobody");
  DevInfoModel m = Settings();
  m.ReadParams(false);
  EXPECT_EQ(rec_->last().text, QStringLiteral("DTU信息读取失败！用户不存在 (unknown user)"));
  EXPECT_EQ(m.title, QStringLiteral("演示DTU（设置失败）"));
  g_UserName.set({});
  // A marker title, to tell a title left alone from one set again to the failure text.
  m.title = "t";
  m.WriteParams();
  EXPECT_EQ(rec_->last().text, QStringLiteral("账号异常,请检查！"));
  EXPECT_EQ(m.title, "t");  // the write's account check leaves the title
  m.ReadParams(false);
  // With the same empty account the read does set the failure title, unlike the write.
  EXPECT_EQ(m.title, QStringLiteral("演示DTU（设置失败）"));
  g_LoggedIn = 0;
  m.Restart();
  EXPECT_EQ(rec_->last().text, QStringLiteral("请先登录！"));
}

TEST_F(Dtu, PortsAddModifyDelete) {
  LogInDemo();
  DevInfoModel m = Settings();
  // Fills the list with the demo DTU's seven ports, so that the counts and row indexes below start
  // from a known state.
  m.LoadPortsQuietly();
  ClearLines();
  ASSERT_TRUE(m.CanAddPort());
  AddPort(m, "4", QStringLiteral("泵 4"), kInverterType, 1, 0);  // RM44, ASCII
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line(
                         "GET", "users/setPortInfo",
                         "dtu=20240001&portNum=4&portName=%E6%B3%B5%204&portType=RM44&isRTU=false")}));
  EXPECT_EQ(rec_->last().text, QStringLiteral("设备增加成功！"));
  ASSERT_EQ(m.ports.size(), 8u);
  // The new port 4 lands in row 3, between ports 3 and 10, and not at the end. A single request
  // was sent, so the list changed without a getPortList.
  EXPECT_EQ(m.ports[3], (QStringList{"4", QStringLiteral("泵 4"), "RM44", "4", "ASCII"}));

  // Modify: the editor starts from the row; the number cannot change.
  std::optional<DevAddModel> e = m.BeginModify(3);
  ASSERT_TRUE(e.has_value());
  EXPECT_FALSE(e->addMode);
  EXPECT_TRUE(e->numberReadOnly);
  EXPECT_EQ(e->portName, QStringLiteral("泵 4"));
  EXPECT_EQ(e->protocol, 0);
  // Init runs after BeginModify here and must keep the values taken from the row: the title
  // becomes the one for modifying, and model box 0 selects entry 1, which is RM44.
  e->Init(cloudtest::PageTexts(*db_, "DEVADD", 12, 0));
  EXPECT_EQ(e->title, QStringLiteral("修改端口"));
  EXPECT_EQ(e->modelSelection[0], 1);
  e->OnProtocolChange(2);
  e->Accept();
  // Clears the earlier messages so that an empty list afterwards proves the modification's
  // silence.
  rec_->Clear();
  m.SendPort(*e, false);
  EXPECT_EQ(Lines().back(), Line("GET", "users/setPortInfo",
                                 "dtu=20240001&portNum=4&portName=%E6%B3%B5%204&portType=RM44&isRTU=tcp"));
  EXPECT_TRUE(Texts().isEmpty());  // no message after a modify
  EXPECT_EQ(m.ports[3].value(4), "TCP");

  // A refused port keeps the list.
  AddPort(m, "300", "x", kServoType, 0, 1);
  EXPECT_EQ(rec_->last().text, QStringLiteral("设备增加失败！参数错误 (invalid value): portNum"));
  EXPECT_EQ(m.ports.size(), 8u);

  m.DeletePort(3);
  // Row 3 is passed in and port number 4 goes out: the request names the port, not its position.
  EXPECT_EQ(Lines().back(), Line("GET", "users/delPortInfo", "dtu=20240001&port=4"));
  EXPECT_EQ(rec_->last().text, QStringLiteral("设备删除成功！"));
  EXPECT_EQ(m.ports.size(), 7u);
  // Seven ports remain, in rows 0 to 6, so 7 is the first invalid row.
  m.DeletePort(7);  // past the end
  m.DeletePort(-1);
  EXPECT_EQ(rec_->last().text, QStringLiteral("请先选中设备！"));
  m.RefreshPorts();
  EXPECT_EQ(rec_->last().text, QStringLiteral("驱动器信息读取成功！"));
}

TEST_F(Dtu, ModifyKeepsAStoredModelTheBoxesDoNotOffer) {
  LogInDemo();
  DevInfoModel m = Settings();
  // The rows are put in directly, without a server. The first two have models that the editor's
  // boxes lack; the third has an empty name.
  m.ports = {QStringList{"1", "a", "RW18", "7", "RTU"}, QStringList{"2", "b", "VN26", "8", "ASCII"},
             QStringList{"3", "", "QX71", "9", "RTU"}};
  for (int row : {0, 1}) {
    std::optional<DevAddModel> e = m.BeginModify(row);
    ASSERT_TRUE(e.has_value());
    e->Init(cloudtest::PageTexts(*db_, "DEVADD", 12, 0));
    e->Accept();
    // Init and Accept without a change of the boxes must return the stored model, or opening and
    // confirming the editor would silently change the port's model.
    EXPECT_EQ(e->ChosenModel(), m.ports[static_cast<std::size_t>(row)].value(2));
  }
  // An empty name is enough to refuse the row, although its model and number are present.
  EXPECT_FALSE(m.BeginModify(2).has_value());
  EXPECT_EQ(rec_->last().text, QStringLiteral("设备异常！"));
}

TEST_F(Dtu, PortEditorBoxes) {
  DevAddModel e;
  e.Init(cloudtest::PageTexts(*db_, "DEVADD", 12, 1));
  EXPECT_EQ(e.title, "Add port");
  // RTU, item 1, is selected from the start.
  EXPECT_EQ(e.protocolSelection, 1);
  e.OnDeviceTypeChange(2);
  EXPECT_EQ(e.visibleModelBox, 2);
  e.OnModelChange(2, 3);
  e.OnDeviceTypeChange(0);
  e.OnModelChange(0, 1);
  // Entry 3 was chosen for type 2 before. Switching away and back must not bring it back.
  e.OnDeviceTypeChange(2);  // back to PLC: its first entry again
  EXPECT_EQ(e.modelSelection[2], 0);
  e.OnDeviceTypeChange(9);  // no selection: inverter
  EXPECT_EQ(e.deviceType, 0);
  EXPECT_EQ(e.modelSelection[0], 0);
  e.OnProtocolChange(-1);
  EXPECT_EQ(e.protocol, 1);
  // Sets the box alone, without its change handler. Accept has to take the type from the box, and
  // the model becomes DVP, which belongs to type 3.
  e.typeSelection = 3;
  e.Accept();
  EXPECT_EQ(e.ChosenModel(), "DVP");
  EXPECT_EQ(e.ProtocolText(), "true");
  EXPECT_EQ(DeviceTypeOfModel("VT31-E"), 1);
  EXPECT_EQ(DeviceTypeOfModel("PK40"), 2);
  EXPECT_EQ(DeviceTypeOfModel("DVP"), 3);
  EXPECT_EQ(DeviceTypeOfModel("JT5"), 0);
}

// One port to select: the model and isRTU value stored for it, the exact query its selection must
// send, and the protocol mode expected afterwards, where 0 is ASCII, 1 is RTU and 2 is TCP.
struct SelectCase {
  const char* name;
  int port;
  const char* type;
  const char* protocol;  // isRTU of the port
  const char* scanQuery;
  uint8_t mode;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SelectCase. Failures then print the case's name instead of the object's bytes.
void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

class Selection : public Dtu, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(Selection, ReadsTheModelRegisterAndSetsTheDtuSelection) {
  const SelectCase& c = GetParam();
  // Stores the port under the case's number; one the demo DTU already has is replaced, which is
  // why the chosen name is "p" for port 1 too.
  server_->store().PutPort(cloudsim::kDemoDtu, {c.port, "p", c.type, c.protocol});
  LogInDemo();
  DevInfoModel m = Settings();
  m.LoadPortsQuietly();
  // Ports are listed by number among the demo ports, so the row must be looked up.
  const int row = RowOf(m.ports, QString::number(c.port));
  ASSERT_GE(row, 0);
  ClearLines();
  ASSERT_TRUE(m.SelectPort(row)) << rec_->last().text.toStdString();
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line("GET", "orvan/scanPort", c.scanQuery)}));
  EXPECT_EQ(rec_->last().text, QStringLiteral("设备连接成功！"));
  EXPECT_TRUE(m.portConnected);
  // The model the drive behind the port names.
  uint16_t expected = 500;
  // Over TCP the expected model is the fixed 500, though the register read is still sent. For the
  // other modes it is worked out from the register of the simulated drive.
  if (c.mode != 2) {
    const int model = cloudsim::ModelCodeOfName(c.type).value_or(-1);
    auto drive = server_->relay().DriveOf({cloudsim::kDemoDtu, c.port, model});
    // Must be a fatal check, since the drive is dereferenced next.
    ASSERT_TRUE(drive);
    const uint16_t reg = ModelRegisterTextFor(c.type).toUShort(nullptr, 16);
    // This uses the same conversion as the model code, so it checks that the right register
    // reached the conversion. InverterPortsGiveTheirModel checks conversions against fixed
    // numbers.
    expected = ModelCodeFromRegisterValue(drive->Register(reg));
  }
  EXPECT_EQ(g_ConnectedModelCode.load(), expected);
  EXPECT_EQ(g_DriveConnected.load(), 1);
  EXPECT_EQ(g_DtuId.get(), kDemoDtu);
  EXPECT_EQ(g_DtuName.get(), QStringLiteral("演示DTU"));
  EXPECT_EQ(g_DtuPortId.get(), QString::number(c.port));
  EXPECT_EQ(g_DtuPortProtocolText.get(), QString::fromLatin1(c.protocol));
  EXPECT_EQ(g_ModelRegisterText.get(), ModelRegisterTextFor(c.type));
  EXPECT_EQ(g_ProtocolMode.load(), c.mode);
  EXPECT_EQ(m.chosen.name, QStringLiteral("p"));
  EXPECT_EQ(m.chosen.model, QString::fromLatin1(c.type));
  EXPECT_EQ(m.chosen.number, QString::number(c.port));
}

// The port's model decides the address (QX71 627, VT31 296, PK23 E00), and the stored isRTU value
// is passed on unchanged as isRtu. The case names become test name suffixes, so they must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Ports, Selection,
    ::testing::Values(
        SelectCase{"inverter_rtu", 1, "QX71", "true",
                   "dtuId=20240001&portId=1&isRead=true&dataType=10&isRtu=true&address=627&length=1", 1},
        SelectCase{"inverter_ascii", 4, "QX71", "false",
                   "dtuId=20240001&portId=4&isRead=true&dataType=10&isRtu=false&address=627&length=1", 0},
        SelectCase{"servo_rtu", 2, "VT31", "true",
                   "dtuId=20240001&portId=2&isRead=true&dataType=10&isRtu=true&address=296&length=1", 1},
        SelectCase{"servo_ascii", 6, "VT31", "false",
                   "dtuId=20240001&portId=6&isRead=true&dataType=10&isRtu=false&address=296&length=1", 0},
        SelectCase{"plc_rtu", 3, "PK23", "true",
                   "dtuId=20240001&portId=3&isRead=true&dataType=10&isRtu=true&address=E00&length=1", 1},
        SelectCase{"servo_tcp", 5, "VT31", "tcp",
                   "dtuId=20240001&portId=5&isRead=true&dataType=10&isRtu=tcp&address=296&length=1", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dtu, InverterPortsGiveTheirModel) {
  // The simulated inverter of a QX71 port answers 2500 at 0x0627: model 100.
  LogInDemo();
  DevInfoModel m = Settings();
  m.LoadPortsQuietly();
  ASSERT_TRUE(m.SelectPort(0));
  EXPECT_EQ(g_ConnectedModelCode.load(), 100);
  server_->store().PutPort(cloudsim::kDemoDtu, {7, "a", "QX71", "false"});
  // Port 7 is also a QX71, whose simulated drive is looked up under model 100. With 3700 in its
  // register the selection must give 104, which shows that the register decides and not the port's
  // model text.
  server_->relay().DriveOf({cloudsim::kDemoDtu, 7, 100})->SetRegister(0x0627, 3700);
  // The list was read before port 7 was stored this way, so it has to be read again to show it.
  m.LoadPortsQuietly();
  ASSERT_TRUE(m.SelectPort(RowOf(m.ports, "7")));
  EXPECT_EQ(g_ConnectedModelCode.load(), 104);
}

TEST_F(Dtu, SelectionFailuresLeaveTheSelection) {
  LogInDemo();
  DevInfoModel m = Settings();
  m.LoadPortsQuietly();
  ASSERT_TRUE(m.SelectPort(0));
  // Reset by hand after the good selection, so that a failed one setting it would be noticed.
  m.portConnected = false;
  // A placeholder-like row: no model register for an empty model text.
  m.ports.push_back(QStringList{"9", "", "", "", ""});
  ClearLines();
  EXPECT_FALSE(m.SelectPort(static_cast<int>(m.ports.size()) - 1));
  EXPECT_EQ(rec_->last().text, QStringLiteral("设备类型未识别！"));
  EXPECT_FALSE(m.SelectPort(-1));
  EXPECT_FALSE(m.SelectPort(99));
  // A row without a model register and the invalid rows -1 and 99 are all turned away before any
  // request.
  EXPECT_TRUE(Lines().empty());
  // The server refuses the tunnelled read.
  cloudsim::Fault f;
  f.kind = cloudsim::FaultKind::Refuse;
  f.message = "busy";
  f.path = "orvan/scanPort";
  server_->AddFault(f);
  // Row 1 is valid, so this failure comes from the server. The globals must still describe port 1
  // with model 100 afterwards, not a half-made selection of port 2.
  EXPECT_FALSE(m.SelectPort(1));
  EXPECT_EQ(rec_->last().text, QStringLiteral("连接失败！busy"));
  EXPECT_FALSE(m.portConnected);
  EXPECT_EQ(g_DtuPortId.get(), "1");
  EXPECT_EQ(g_ConnectedModelCode.load(), 100);
  g_LoggedIn = 0;
  EXPECT_FALSE(m.SelectPort(0));
  EXPECT_EQ(rec_->last().text, QStringLiteral("请先登录！"));
}

// Runs `work` in a timer's handling on the UI thread and returns when it
// ran.
void FromATimer(const std::function<void()>& work) {
  bool ran = false;
  // The zero timer runs its handler from the event loop, not from this call, which is what makes
  // the work count as the handling of an event. Capturing by reference is sound because the loop
  // below does not leave before the handler has run.
  QTimer::singleShot(0, [&] {
    work();
    ran = true;
  });
  while (!ran) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A request the DTU carries on to a drive is an exchange with the drive:
// made on the UI thread by the handling of an event, it fails the test,
// naming the code that made it; the request still goes out.
TEST_F(Dtu, DriveRequestsFromTheUiThreadFailTheTest) {
  LogInDemo();
  DevInfoModel m = Settings();
  m.LoadPortsQuietly();
  // A way to send a drive request, with the caller the failure must name and the request that must
  // be recorded.
  struct Case {
    const char* name;
    std::function<void()> send;
    const char* caller;
    std::string line;
  };
  const Case cases[] = {
      {"port selection", [&] { m.SelectPort(0); }, "cloud::DevInfoModel::SelectPort(",
       Line("GET", "orvan/scanPort", "dtuId=20240001&portId=1&isRead=true&dataType=10&isRtu=true&address=627&length=1")},
      {"backup restore",
       []() __attribute__((noinline)) {
         // The failure is expected to name this lambda as its caller, so it is kept from being
         // inlined and stays a function of its own.
         RunRequest(DirectRunner(), RestoreBackupRequest(cloudsim::kDemoUser, kDemoDtu, "1", "b"), QuietStyle());
       },
       "(anonymous namespace)::Dtu_DriveRequestsFromTheUiThreadFailTheTest_Test::TestBody()::",
       Line("POST", "orvan/restore2", "name=13800138000&dtuId=20240001&portId=1&filename=b")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLines();
    // Expects exactly one non-fatal failure containing this text; none at all, or a second one,
    // fails the test.
    EXPECT_NONFATAL_FAILURE(
        FromATimer(c.send),
        "exchange with the drive on the UI thread (cloud transport drive request), called from " + std::string(c.caller));
    EXPECT_EQ(Lines(), std::vector<std::string>{c.line});
  }
}

TEST_F(Dtu, ChoosingAnotherDtuDropsThePortSelection) {
  LogInDemo();
  DevInfoModel m = Settings();
  m.LoadPortsQuietly();
  ASSERT_TRUE(m.SelectPort(1));  // port 2 of the demo DTU
  // Reading the same DTU again keeps its port.
  m.ReadParams(true);
  EXPECT_EQ(g_DtuPortId.get(), "2");
  EXPECT_EQ(g_DriveConnected.load(), 1);
  // Another DTU's parameters: that DTU is chosen and no port of it yet.
  server_->store().Bind(cloudsim::kDemoUser, cloudsim::kSpareDtu, "spare");
  // Binding alone changes nothing in the selection; it is the parameter read of the other DTU that
  // switches it.
  DevInfoModel other = Settings(QString::fromLatin1(cloudsim::kSpareDtu), "spare");
  other.ReadParams(true);
  EXPECT_EQ(g_DtuId.get(), QString::fromLatin1(cloudsim::kSpareDtu));
  EXPECT_EQ(g_DtuName.get(), "spare");
  // The port id goes back to "1" and not to an empty text, so it cannot tell whether a port is
  // chosen. The connected flag and kNoModelCode show that.
  EXPECT_EQ(g_DtuPortId.get(), "1");
  EXPECT_TRUE(g_DtuPortProtocolText.get().isEmpty());
  EXPECT_TRUE(g_ModelRegisterText.get().isEmpty());
  EXPECT_EQ(g_DriveConnected.load(), 0);
  EXPECT_EQ(g_ConnectedModelCode.load(), kNoModelCode);
}

TEST_F(Dtu, NoAnswerNamesTheUrlInTheSettingsDialog) {
  LogInDemo();
  DevInfoModel m = Settings();
  cloudsim::Fault f;
  f.kind = cloudsim::FaultKind::Hang;
  f.ms = 20000;
  f.path = "users/getPortList";
  server_->AddFault(f);
  // Shortens the total time allowed for a request, so the test need not sit out the 20 seconds of
  // the hanging answer.
  ShortTotalTimeOut();
  m.RefreshPorts();
  const auto msgs = rec_->messages();
  // One failed request gives two messages: first the missing connection with the full URL, then
  // the parse error for the answer that never came. The placeholders stay in the list.
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].text, QStringLiteral("无法建立HTTP链接 ") + QString::fromStdString(server_->url()) +
                              QStringLiteral("/users/getPortList?dtuId=20240001"));
  EXPECT_EQ(msgs[0].caption, "Velmora");
  EXPECT_EQ(msgs[0].flags, uint32_t{msg::kIconInformation});
  EXPECT_EQ(msgs[1].text, QStringLiteral("服务器数据解析错误！"));
  EXPECT_EQ(m.ports.size(), 25u);
}

TEST_F(Dtu, QuietReadsShowOnlyTheConnectivityMessage) {
  LogInDemo();
  DevInfoModel m = Settings();
  // This fault names no path, so it is not tied to one request. An answer that is not JSON stays
  // silent in the quiet reads and shows in the title.
  cloudsim::Fault f;
  f.kind = cloudsim::FaultKind::NonJson;
  server_->AddFault(f);
  m.OnTimer();
  EXPECT_TRUE(Texts().isEmpty());
  EXPECT_EQ(m.title, QStringLiteral("演示DTU（设置失败）"));
  MakeUnreachable();
  m.OnTimer();
  // One message for each of the two reads the timer makes, here without the URL that RefreshPorts
  // shows.
  EXPECT_EQ(Texts(), QStringList(2, QStringLiteral("无法建立HTTP链接！")));
}

TEST_F(Dtu, LongPortListIsReadWhole) {
  // Thirty ports, 10 to 39. Those the demo DTU already has in this range, such as 10 and 32, are
  // replaced, so with ports 1 to 3 the list has 33 rows and port 39 is in row 32.
  for (int p = 10; p < 40; ++p)
    server_->store().PutPort(cloudsim::kDemoDtu, {p, "一个很长的端口名称 " + std::to_string(p), "QX71", "true"});
  LogInDemo();
  DevInfoModel m = Settings();
  m.RefreshPorts();
  EXPECT_EQ(rec_->last().text, QStringLiteral("驱动器信息读取成功！"));
  ASSERT_EQ(m.ports.size(), 33u);
  EXPECT_EQ(m.ports[32].value(1), QStringLiteral("一个很长的端口名称 39"));
  EXPECT_EQ(m.ports[32].value(4), "RTU");
}

}  // namespace
