// The servo speed-, torque- and position-loop pages and the full
// closed-loop page in the real Velmora under an X server, as rows
// (e2e/support/PageRows.h): every tab of the three loop pages laid out on
// the new project (each value beside its caption, nothing cut), then pages
// opened from the project tree, uploaded, a bad entry refused, downloaded
// and checked in the simulated servo's registers, the project saved and
// opened again. One program run per servo model and language: the VT31
// (model 0, port 2) and the VT31-E (model 1, port 10) in both languages,
// the VN26 (model 2, port 32, Chinese only) of the demo DTU.
#include "e2e/support/PageRows.h"
#include "pages/catalogue/model/Catalogue.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
namespace servo_loop_rows {

using e2e::Act;
using e2e::Chosen;
using e2e::Clicked;
using e2e::Keys;
using e2e::PageAt;
using e2e::Read;
using e2e::Row;
using e2e::Said;
using e2e::Typed;
using e2e::Write;
using e2e::kDownloaded;
using e2e::kSettings;
using e2e::kUploaded;

// A register or word as the stand-in logs it.
std::string H(unsigned v) {
  char buf[12];
  std::snprintf(buf, sizeof buf, "%X", v);
  return buf;
}

const Said kMotion{"运动控制", "Motion control"};
const Said kSpeedLoopTitle{"速度环配置", "Speed loop"};
const Said kTorqueLoopTitle{"转矩环配置", "Torque loop"};
const Said kPositionLoopTitle{"位置环配置", "Position loop"};
const Act kLeave = Keys("Tab");

const Said kRampTab{"加减速与S曲线", "Acceleration, deceleration and S-curve"};
const Said kLimitTab{"转矩限制", "Torque limits"};
const Said kSourceTab{"位置指令来源", "Position command source"};
const Said kGearTab{"电子齿轮", "Electronic gear"};
const Said kClearTab{"脉冲清零与位置误差", "Pulse clear and position error"};

const PageAt kRamp{{kSettings, kSpeedLoopTitle}, kRampTab, "CSMSSRDTFormView"};
const PageAt kLimits{{kSettings, kTorqueLoopTitle}, kLimitTab, "CSMSCLLIFormView"};
const PageAt kSource{{kSettings, kPositionLoopTitle}, kSourceTab, "CSMSPRIGFormView"};
const PageAt kGear{{kSettings, kPositionLoopTitle}, kGearTab, "CSMSPREGFormView"};
const PageAt kClear{{kSettings, kPositionLoopTitle}, kClearTab, "CSMSPRCPFormView"};
const PageAt kFullClosedLoop{{kMotion, {"全闭环", "Full closed loop"}}, {}, "CSFCLFormView"};

// The loop pages with their tabs, for the layout sweep.
const std::vector<e2e::SweepPage>& LoopPages() {
  static const std::vector<e2e::SweepPage> pages = {
      {kPositionLoopTitle,
       {{kSourceTab, "CSMSPRIGFormView"},
        {kGearTab, "CSMSPREGFormView"},
        {{"位置指令滤波", "Position command filter"}, "CSMSPRPCFFormView"},
        {{"位置前馈", "Position feed-forward"}, "CSMSPRSFFormView"},
        {kClearTab, "CSMSPRCPFormView"}}},
      {kSpeedLoopTitle,
       {{kRampTab, "CSMSSRDTFormView"},
        {{"零速嵌位", "Zero-speed clamp"}, "CSMSSRZCFormView"},
        {{"转矩前馈", "Torque feed-forward"}, "CSMSSRTFFormView"},
        {{"速度到达与旋转检出", "Speed reached and rotation detection"}, "CSMSSRSAFormView"},
        {{"速度环滤波", "Speed loop filters"}, "CSMSSRSFFormView"}}},
      {kTorqueLoopTitle,
       {{{"转矩升降时间", "Torque rise/fall"}, "CSMSCLOFFormView"},
        {kLimitTab, "CSMSCLLIFormView"},
        {{"速度限制", "Speed limit"}, "CSMSCLSIFormView"},
        {{"目标转矩", "Target torque"}, "CSMSCLSOFormView"}}},
  };
  return pages;
}
const std::vector<e2e::SweepPage>& MotionPages() {
  static const std::vector<e2e::SweepPage> pages = {{{"全闭环", "Full closed loop"}, {{{}, "CSFCLFormView"}}}};
  return pages;
}

// Tabs of the three loop pages: model 0 has the command source, model 2
// neither it nor the torque feed-forward nor three torque tabs.
int LoopTabsOf(uint16_t model) { return model == 0 ? 14 : model == 1 ? 13 : 9; }

// --- model 0 (VT31) ---

// The ramp tab: upload, a refused S-curve time, download; Po111 and Po112
// are the values the multi-step speed page shows too.
void RampRows(std::vector<Row>& rows) {
  rows.push_back(Row("speed ramp: upload")
                     .On(kRamp)
                     .Drive({{109, {500, 600, 700, 1}}})
                     .Press(Clicked("1392"))
                     .Says(kUploaded)
                     .Sends({Read("6D"), Read("6E"), Read("6F"), Read("70")})
                     .Shows({{"1394", "500"}, {"1395", "600"}, {"1396", "700"}, {"1397", {"1:启动", "1:On"}}}));
  rows.push_back(Row("speed ramp: Po111 above its range")
                     .Enter({Typed("1396", "15001")})
                     .Press(kLeave)
                     .Says({"Po111的输入值超限，请输入1～15000的数据！",
                            "The Value of Po111 is out of range,Data Range is :1～15000!"})
                     .Shows({{"1396", "700"}}));
  rows.push_back(Row("speed ramp: download")
                     .Enter({Typed("1394", "1000"), Typed("1396", "300"), Chosen("1397", {"0:不启动", "0:Off"})})
                     .Press(Clicked("1393"))
                     .Says(kDownloaded)
                     .Sends({Write("6D", H(1000)), Write("6E", H(600)), Write("6F", H(300)), Write("70", "0")})
                     .DriveHolds({{109, 1000}, {110, 600}, {111, 300}, {112, 0}}));
}

// The torque limits: the tooltip's rated torque row, a refused limit, the
// four registers in the page's order.
void LimitRows(std::vector<Row>& rows) {
  rows.push_back(Row("torque limits: upload")
                     .On(kLimits)
                     .Drive({{202, {250}}, {203, {1}}, {208, {120, 130}}})
                     .Press(Clicked("1427"))
                     .Says(kUploaded)
                     .Sends({Read("CA"), Read("D0"), Read("D1"), Read("CB")})
                     .Shows({{"1431", "250"}, {"1429", "120"}, {"1430", "130"}}));
  rows.push_back(Row("torque limits: Po208 above 800")
                     .Enter({Typed("1429", "801")})
                     .Press(kLeave)
                     .Says({"Po208的输入值超限，请输入0～800的数据！",
                            "The Value of Po208 is out of range,Data Range is :0～800!"})
                     .Shows({{"1429", "120"}}));
  rows.push_back(Row("torque limits: download")
                     .Enter({Typed("1431", "800"), Chosen("1432", {"0:内部转矩限制", "0:Internal torque limit"})})
                     .Press(Clicked("1428"))
                     .Says(kDownloaded)
                     .Sends({Write("CA", H(800)), Write("D0", H(120)), Write("D1", H(130)), Write("CB", "0")})
                     .DriveHolds({{202, 800}, {203, 0}}));
}

// The electronic gear: the second ratio is a pair, low word first.
void GearRows(std::vector<Row>& rows) {
  rows.push_back(Row("electronic gear: upload of a pair")
                     .On(kGear)
                     .Drive({{0x0153, {1}}, {0x0130, {3, 4}}, {0x0158, {1, 2, 0x86A0, 1}}})
                     .Press(Clicked("1365"))
                     .Says(kUploaded)
                     .Sends({Read("153"), Read("130"), Read("131"), Read("158", 2), Read("15A", 2)})
                     .Shows({{"1966", "131073"}, {"1968", "100000"}, {"1367", {"1:第二组电子齿轮", "1:Gear ratio 2"}}}));
  rows.push_back(Row("electronic gear: Po344 above 2147483647")
                     .Enter({Typed("1966", "2147483648")})
                     .Press(kLeave)
                     .Says({"Po344的输入值超限，请输入0～2147483647的数据！",
                            "The Value of Po344 is out of range,Data Range is :0～2147483647!"})
                     .Shows({{"1966", "131073"}}));
  rows.push_back(Row("electronic gear: download")
                     .Enter({Typed("1966", "70000")})
                     .Press(Clicked("1989"))
                     .Says(kDownloaded)
                     .Sends({Write("153", "1"), Write("130", "3"), Write("131", "4"), Write("158", "1170"),
                             Write("159", "1"), Write("15A", "86A0"), Write("15B", "1")})
                     .DriveHolds({{0x0158, 0x1170}, {0x0159, 1}}));
}

// The pulse clear page: a "-" refuses until both edits hold numbers; the
// four choices pack as hexadecimal digits of Po308.
void ClearRows(std::vector<Row>& rows, bool decimal) {
  rows.push_back(Row("pulse clear: a new project's dashes refuse")
                     .On(kClear)
                     .Press(Clicked("1375"))
                     .Says({"输入值不能为-!", "Input values cannot be -!"})
                     .Sends({}));
  rows.push_back(Row("pulse clear: download of the digits")
                     .Enter({Typed("1371", "10"), Typed("1998", "20"), Chosen("1373", {"1:使能", "1:Enabled"}),
                             Chosen("1369", {"10脉冲", "10 pulses"}), Chosen("1996", {"10脉冲", "10 pulses"})})
                     .Press(Clicked("1375"))
                     .Says(kDownloaded)
                     .Sends({Write("133", "A"), Write("134", decimal ? H(1101) : "1101"), Write("135", H(20))})
                     .DriveHolds({{0x0134, static_cast<uint16_t>(decimal ? 1101 : 0x1101)}}));
}

// The command source: the selector shows the other word; both go down.
void SourceRows(std::vector<Row>& rows) {
  rows.push_back(Row("command source: the second word, a digit chosen, both written")
                     .On(kSource)
                     .Enter({Chosen("1977", {"1:指令来源2（Po375）", "1:Command source 2 (Po375)"}),
                             Chosen("1971", {"1:有效", "1:Valid"})})
                     .Press(Clicked("1985"))
                     .Says(kDownloaded)
                     .Sends({Write("176", "1"), Write("177", "110")})
                     .DriveHolds({{0x0176, 1}, {0x0177, 0x0110}}));
}

// The full closed loop: the source first; its counter button opens the
// high-speed counter page of the tree.
void FullClosedLoopRows(std::vector<Row>& rows) {
  rows.push_back(Row("full closed loop: upload")
                     .On(kFullClosedLoop)
                     .Drive({{376, {2, 65535, 3, 0, 65535}}})
                     .Press(Clicked("1976"))
                     .Says(kUploaded)
                     .Sends({Read("178"), Read("179"), Read("17A"), Read("17B"), Read("17C")})
                     .Shows({{"1967", "65535"}, {"1969", {"2:第二编码器", "2:Second encoder"}}}));
  rows.push_back(Row("full closed loop: Po377 of 0")
                     .Enter({Typed("1961", "0")})
                     .Press(kLeave)
                     .Says({"Po377的输入值超限，请输入1～65535的数据！",
                            "The Value of Po377 is out of range,Data Range is :1～65535!"})
                     .Shows({{"1961", "65535"}}));
  rows.push_back(Row("full closed loop: download")
                     .Enter({Typed("1965", "32000")})
                     .Press(Clicked("1344"))
                     .Says(kDownloaded)
                     .Sends({Write("178", "2"), Write("179", "FFFF"), Write("17A", "3"), Write("17B", H(32000)),
                             Write("17C", "FFFF")})
                     .DriveHolds({{379, 32000}}));
  rows.push_back(Row("full closed loop: the counter button opens the high-speed counter page")
                     .Press(Clicked("2255"))
                     .After([](e2e::PageDriver& d) { d.user().Control(QStringLiteral("CSHSCFormView")); }));
}

// Saved, changed without saving, opened again from the recent files: the
// pages show what was saved.
void ReopenedRows(std::vector<Row>& rows, bool withGear) {
  rows.push_back(e2e::SavedFromToolBar("reopened project: saved from the tool bar"));
  rows.push_back(Row("reopened project: Po109 changed without saving")
                     .On(kRamp)
                     .Enter({Typed("1394", "4444")})
                     .Press(kLeave)
                     .Shows({{"1394", "4444"}}));
  rows.push_back(e2e::OpenedAgainFromRecentFiles("reopened project: opened again from the recent files"));
  rows.push_back(Row("reopened project: the ramp as saved")
                     .On(kRamp)
                     .Shows({{"1394", "1000"}, {"1396", "300"}, {"1397", {"0:不启动", "0:Off"}}}));
  rows.push_back(Row("reopened project: the limits as saved").On(kLimits).Shows({{"1431", "800"}}));
  if (withGear) {
    rows.push_back(Row("reopened project: the gear as saved").On(kGear).Shows({{"1966", "70000"}}));
  }
  rows.push_back(Row("reopened project: the pulse clear texts as saved").On(kClear).Shows({{"1371", "10"}, {"1998", "20"}}));
}

std::vector<Row> Model0Rows() {
  std::vector<Row> rows;
  RampRows(rows);
  LimitRows(rows);
  GearRows(rows);
  ClearRows(rows, false);
  SourceRows(rows);
  FullClosedLoopRows(rows);
  ReopenedRows(rows, true);
  return rows;
}

// --- model 1 (VT31-E): the speed-limit entries of model 1, the gear ---

std::vector<Row> Model1Rows() {
  std::vector<Row> rows;
  RampRows(rows);
  GearRows(rows);
  ClearRows(rows, false);
  LimitRows(rows);
  ReopenedRows(rows, true);
  return rows;
}

// --- model 2 (VN26): the first gear ratio alone, decimal digits, the
// torque limits without the analog switch ---

std::vector<Row> Model2Rows() {
  std::vector<Row> rows;
  RampRows(rows);
  rows.push_back(Row("model 2 electronic gear: the first ratio alone")
                     .On(kGear)
                     .Drive({{0x0130, {7, 8}}})
                     .Press(Clicked("1365"))
                     .Says(kUploaded)
                     .Sends({Read("130"), Read("131")})
                     .Hides({"1966", "1968", "1367"})
                     .Shows({{"1992", "7"}, {"1995", "8"}}));
  rows.push_back(Row("model 2 electronic gear: download")
                     .Enter({Typed("1995", "65535")})
                     .Press(Clicked("1989"))
                     .Says(kDownloaded)
                     .Sends({Write("130", "7"), Write("131", "FFFF")})
                     .DriveHolds({{0x0131, 65535}}));
  ClearRows(rows, true);
  rows.push_back(Row("model 2 torque limits: the switch hidden, still written")
                     .On(kLimits)
                     .Drive({{202, {250}}, {203, {1}}, {208, {120, 130}}})
                     .Press(Clicked("1427"))
                     .Says(kUploaded)
                     .Sends({Read("CA"), Read("D0"), Read("D1"), Read("CB")})
                     .Hides({"1432"}));
  rows.push_back(Row("model 2 torque limits: download")
                     .Enter({Typed("1431", "800")})
                     .Press(Clicked("1428"))
                     .Says(kDownloaded)
                     .Sends({Write("CA", H(800)), Write("D0", H(120)), Write("D1", H(130)), Write("CB", "1")})
                     .DriveHolds({{202, 800}, {203, 1}}));
  ReopenedRows(rows, false);
  return rows;
}

}  // namespace servo_loop_rows
}  // namespace

class ServoLoopPagesEndToEnd : public e2e::PageRowsTest {
 protected:
  // One program run: the loop pages (and the full closed loop on model 0)
  // laid out on the new project, then the rows.
  void Run(const e2e::Launch& launch, const std::vector<e2e::Row>& rows) {
    e2e::PageDriver& d = Start(launch, &pages::FindPage);
    d.CheckEveryPage(servo_loop_rows::kSettings, servo_loop_rows::LoopPages(),
                     servo_loop_rows::LoopTabsOf(launch.model));
    if (launch.model == 0) d.CheckEveryPage(servo_loop_rows::kMotion, servo_loop_rows::MotionPages(), 1);
    d.Run(rows);
  }
};

TEST_F(ServoLoopPagesEndToEnd, Model0InChinese) {
  Run(e2e::DemoVt31(e2e::kChinese), servo_loop_rows::Model0Rows());
}

TEST_F(ServoLoopPagesEndToEnd, Model0InEnglish) {
  Run(e2e::DemoVt31(e2e::kEnglish), servo_loop_rows::Model0Rows());
}

TEST_F(ServoLoopPagesEndToEnd, Model1InChinese) {
  Run(e2e::DemoVt31E(e2e::kChinese), servo_loop_rows::Model1Rows());
}

TEST_F(ServoLoopPagesEndToEnd, Model1InEnglish) {
  Run(e2e::DemoVt31E(e2e::kEnglish), servo_loop_rows::Model1Rows());
}

// The VN26 works in Chinese only (an English start is refused).
TEST_F(ServoLoopPagesEndToEnd, Model2InChinese) {
  Run(e2e::DemoVn26(e2e::kChinese), servo_loop_rows::Model2Rows());
}
