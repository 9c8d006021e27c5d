// The control panel and run-control pages in the real Velmora under an X
// server, as rows (e2e/support/PageRows.h), one program run per language on
// the demo DTU's model-100 drive and one on a model-200 drive: the common
// parameters read, refused out of range and written; the commands with
// their command-source reads; the status monitor showing the frequency
// climb while the drive runs and fall when it stops; a held jog let go
// outside its button; the start source set to 2 on the command-source page
// refusing the run buttons and a jog, whose release still ends it; the
// run-control buttons' writes and texts; on model 200 its volts, motor
// temperature and millisecond times.
#include "e2e/support/PageRows.h"
#include "pages/catalogue/model/Catalogue.h"

#include <string>
#include <vector>

namespace {
namespace panel_rows {

using e2e::Chosen;
using e2e::Clicked;
using e2e::Codes;
using e2e::Keys;
using e2e::PageAt;
using e2e::Read;
using e2e::Row;
using e2e::Said;
using e2e::Typed;
using e2e::Write;
using e2e::kSettings;

const Said kMonitoring{"状态监控", "Status monitoring"};
const PageAt kPanel{{kMonitoring, {"系统状态监控", "System status monitor"}}, {}, "CCPFormView"};
const PageAt kRunControl{{kSettings, {"运行控制", "Run control"}}, {}, "CISCFormView"};
const PageAt kCommandSource{{kSettings, {"命令源", "Command source"}}, {}, "CICSFormView"};

const Said kSet{"参数设置成功！", "Set successfully!"};
const Said kF200{"操作无效，请修改F200设置！", "The operation is not valid. Please modify the F200 settings!"};

std::vector<Row> Model100Rows() {
  std::vector<Row> rows;
  // A new project shows the panel from its start (before the connection):
  // the tree brings it up again.
  rows.push_back(Row("panel: shown").On(kPanel));
  rows.push_back(Row("panel: Read")
                     .Drive({{0x010B, {5000, 50, 3000, 100, 120}}, {0x0118, {500, 30, 40}}})
                     .Press(Clicked("1826"))
                     .Says({"常用参数上载成功！", "Common parameters upload successfully!"})
                     .Sends({Read("10B", 16)})
                     .Shows({{"1820", "30.00"}, {"1821", "10.0"}, {"1822", "12.0"}, {"1823", "5.00"},
                             {"1824", "3.0"}, {"1825", "4.0"}}));
  rows.push_back(Row("panel: a target above F111 is refused")
                     .Enter({Typed("1820", "60")})
                     .Press(Keys("Tab"))
                     .Says({"目标频率的输入值超限，请输入0.50～50.00的数据！",
                            "The Value of target frequency is out of range,Data Range is :0.50～50.00!"})
                     .Sends({})
                     .Shows({{"1820", "30.00"}}));
  rows.push_back(Row("panel: Set target")
                     .Enter({Typed("1820", "25")})
                     .Press(Clicked("1845"))
                     .Says(kSet)
                     .Sends({Write("10D", "9C4")})
                     .DriveHolds({{0x010D, 2500}}));
  rows.push_back(Row("panel: Set all")
                     .Enter({Typed("1821", "5")})
                     .Press(Clicked("1827"))
                     .Says({"参数下载成功！", "Download successfully!"})
                     .Sends({Codes("010D", "09C4,0032,0078"), Codes("0118", "01F4,001E,0028")})
                     .DriveHolds({{0x010E, 50}}));
  rows.push_back(Row("panel: forward run reads the command sources")
                     .Drive({{0x0200, {3, 3, 2}}})
                     .Press(Clicked("1812"))
                     .Sends({Read("200"), Read("202"), Write("2000", "1")}));
  rows.push_back(Row("panel: the scan shows the frequency climb to the target")
                     .Press(Clicked("1844"))
                     .Shows({{"1844", {"停 止", "Stop"}}, {"1876", "25.00"}})
                     .After([](e2e::PageDriver& d) { d.SaveScreen(QStringLiteral("CCPFormView-scanning")); }));
  rows.push_back(Row("panel: decelerate to stop brings it back").Press(Clicked("1814")).Shows({{"1876", "0.00"}}));
  rows.push_back(Row("panel: the scan stops").Press(Clicked("1844")).Shows({{"1844", {"扫 描", "Scan"}}}));
  rows.push_back(Row("panel: fault reset").Press(Clicked("1817")).Sends({Write("2000", "9")}));
  rows.push_back(Row("panel: a held jog let go outside its button writes its end value")
                     .After([](e2e::PageDriver& d) {
                       const std::size_t mark = d.cloud().Mark();
                       d.user().PressDown(QStringLiteral("1818"));
                       d.cloud().WaitForLines(mark, 2);  // F200, the jog's start
                       // Let go far away, over the Scan button: the held button still hears it.
                       d.user().ReleaseAt(d.user().Control(QStringLiteral("1844")).center());
                       const int port = d.launch().port;
                       EXPECT_EQ(d.cloud().WaitForLines(mark, 3),
                                 (std::vector<std::string>{Read("200").Line(port), Write("2000", "5").Line(port),
                                                           Write("2000", "6").Line(port)}));
                       EXPECT_EQ(d.user().Text(QStringLiteral("1844")), d.Pick({"扫 描", "Scan"}));
                     }));
  // The start source set to 2 on the command-source page.
  rows.push_back(Row("command source: upload")
                     .On(kCommandSource)
                     .Press(Clicked("1681"))
                     .Says({"参数上载成功！", "Upload successfully!"})
                     .Shows({{"1684", {"3:通讯命令", "3:Communication"}}}));
  rows.push_back(Row("command source: the start source set to 2")
                     .Enter({Chosen("1684", {"2:键盘+端子", "2:Keypad + terminal"})})
                     .Press(Clicked("1682"))
                     .Says({"参数下载成功！", "Download successfully!"})
                     .DriveHolds({{0x0200, 2}}));
  rows.push_back(Row("panel: a start source of 2 refuses the run buttons")
                     .On(kPanel)
                     .Press(Clicked("1812"))
                     .Says(kF200)
                     .Sends({Read("200")}));
  rows.push_back(Row("panel: a jog the start source refuses still writes its end value")
                     .Press(Clicked("1818"))
                     .Says(kF200)
                     .Sends({Read("200"), Write("2000", "6")}));
  rows.push_back(Row("panel: the stop buttons follow F201 alone").Press(Clicked("1815")).Sends({Read("201"), Write("2000", "4")}));
  rows.push_back(Row("panel: apply a period")
                     .Enter({Typed("2556", "10")})
                     .Press(Clicked("2555"))
                     .Says({"设置成功！", "Set successfully!"})
                     .Sends({}));
  // Run control: the same commands without the panel's checks.
  rows.push_back(Row("run control: forward run refused by F200")
                     .On(kRunControl)
                     .Press(Clicked("1357"))
                     .Says(kF200)
                     .Sends({Read("200")}));
  rows.push_back(Row("run control: forward run")
                     .Drive({{0x0200, {3}}})
                     .Press(Clicked("1357"))
                     .Sends({Read("200"), Read("202"), Write("2000", "1")}));
  rows.push_back(Row("run control: decelerate to stop").Press(Clicked("1359")).Sends({Write("2000", "3")}));
  rows.push_back(Row("run control: DO1 on").Press(Clicked("1990")).Sends({Write("2005", "1")}));
  rows.push_back(Row("run control: DO1 off").Press(Clicked("1368")).Sends({Write("2005", "0")}));
  rows.push_back(Row("run control: lock remote control")
                     .Press(Clicked("1986"))
                     .Says({"远程控制已锁定!", "Remote control locked!"})
                     .Sends({Write("2001", "2")}));
  rows.push_back(Row("run control: release remote control")
                     .Press(Clicked("1366"))
                     .Says({"解锁成功!", "Unlock Successfully，Please Connect Interver Again!"})
                     .Sends({Write("2001", "1")}));
  rows.push_back(Row("run control: fault reset")
                     .Press(Clicked("1362"))
                     .Says({"故障复位指令已发送！", "The Reset command has been sent!"})
                     .Sends({Write("2000", "9")}));
  // The panel's values are the project's: saved, changed without saving,
  // the project opened again from the recent files.
  rows.push_back(e2e::SavedFromToolBar("reopened project: saved from the tool bar"));
  rows.push_back(Row("reopened project: a time changed without saving")
                     .On(kPanel)
                     .Enter({Typed("1822", "99")})
                     .Press(Keys("Tab"))
                     .Shows({{"1822", "99.0"}}));
  rows.push_back(e2e::OpenedAgainFromRecentFiles("reopened project: opened again from the recent files"));
  rows.push_back(Row("reopened project: the panel shows the saved values")
                     .On(kPanel)
                     .Shows({{"1820", "25.00"}, {"1821", "5.0"}, {"1822", "12.0"}, {"1824", "3.0"}, {"2556", "10"}}));
  return rows;
}

std::vector<Row> Model200Rows() {
  std::vector<Row> rows;
  rows.push_back(Row("panel 200: shown").On(kPanel));
  rows.push_back(Row("panel 200: volts and the motor temperature")
                     .Press(Clicked("1844"))
                     .Shows({{"1844", {"停 止", "Stop"}}, {"1576", "V"}, {"1575", "℃"}})
                     .After([](e2e::PageDriver& d) { d.SaveScreen(QStringLiteral("CCPFormView-scanning")); }));
  rows.push_back(Row("panel 200: the scan stops").Press(Clicked("1844")).Shows({{"1844", {"扫 描", "Scan"}}}));
  rows.push_back(Row("panel 200: a time in milliseconds")
                     .Drive({{0x010B, {5000, 50, 3000, 1500, 2500}}, {0x0118, {500, 3500, 4500}}})
                     .Press(Clicked("1826"))
                     .Says({"常用参数上载成功！", "Common parameters upload successfully!"})
                     .Shows({{"1821", "1.500"}, {"1825", "4.500"}}));
  rows.push_back(Row("panel 200: a set-one button writes all six")
                     .Press(Clicked("1846"))
                     .Says(kSet)
                     .Sends({Write("10D", "BB8"), Write("10E", "5DC"), Write("10F", "9C4"), Write("118", "1F4"),
                             Write("119", "DAC"), Write("11A", "1194")}));
  return rows;
}

}  // namespace panel_rows
}  // namespace

class ControlPanelEndToEnd : public e2e::PageRowsTest {
 protected:
  // The panel laid out on the new project (its picture saved), then the rows.
  void Run(const e2e::Launch& launch, const std::vector<e2e::Row>& rows) {
    e2e::PageDriver& d = Start(launch, &pages::FindPage);
    d.CheckEveryPage(panel_rows::kMonitoring, {{panel_rows::kPanel.tree.back(), {{{}, "CCPFormView"}}}}, 1);
    d.Run(rows);
  }
};

TEST_F(ControlPanelEndToEnd, Model100InChinese) {
  Run(e2e::DemoInverter(e2e::kChinese), panel_rows::Model100Rows());
}

TEST_F(ControlPanelEndToEnd, Model100InEnglish) {
  Run(e2e::DemoInverter(e2e::kEnglish), panel_rows::Model100Rows());
}

TEST_F(ControlPanelEndToEnd, Model200InChinese) {
  Run(e2e::NamedPort(200, e2e::kChinese, 4, "VT17-Z"), panel_rows::Model200Rows());
}

TEST_F(ControlPanelEndToEnd, Model200InEnglish) {
  Run(e2e::NamedPort(200, e2e::kEnglish, 4, "VT17-Z"), panel_rows::Model200Rows());
}
