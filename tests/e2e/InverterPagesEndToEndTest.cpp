// The inverter setting pages in the real Velmora under an X server, driven
// as a user drives them, as rows (e2e/support/PageRows.h): log in, open the
// demo DTU's port, Device Connect, open a page from the project tree,
// Upload, choose and type, Download, answer the message boxes, save the
// project and open it again. Checks the exact requests the cloud stand-in
// received, the texts the page shows, the simulated drive's registers and,
// after every row, that each value stands on the row of its caption.
// One program run per model and language: first every setting page of the
// model is opened on the new project (each value beside its caption,
// nothing cut; pictures to the screenshots folder), then the rows: every
// page on the demo drive (model 100) in both languages; the terminals,
// entries and ranges where models 101, 104, 107 and 200 differ, each on a
// port named after the model.
#include "e2e/support/PageRows.h"
#include "pages/catalogue/model/Catalogue.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
namespace inverter_rows {

using e2e::Act;
using e2e::Chosen;
using e2e::Clicked;
using e2e::Codes;
using e2e::Keys;
using e2e::PageAt;
using e2e::Read;
using e2e::Requests;
using e2e::Row;
using e2e::Said;
using e2e::Typed;
using e2e::Write;
using e2e::kDownloaded;
using e2e::kNoDash;
using e2e::kSettings;
using e2e::kUploaded;

// Words in the form a block write logs them ("0037,0039").
std::string HexWords(const std::vector<uint16_t>& values, std::size_t first, std::size_t count) {
  std::string out;
  for (std::size_t i = first; i < first + count; ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", values[i]);
    out += (out.empty() ? "" : ",") + std::string(buf);
  }
  return out;
}

const Said kEnabled{"下位机目前处于使能状态，若使下载内容中需“停机修改”参数生效，请停机再下载！",
                    "The next bit machine is currently in the enable state, if the need to download the contents of "
                    "the shutdown parameter entry into force, please stop and download!"};
// A refused entry: the edit loses the focus.
const Act kLeave = Keys("Tab");

const Said kIoTerminals{"IO端子配置", "IO terminals"};
const Said kBasicParameters{"基本参数", "Basic parameters"};
const Said kCommandSourceTitle{"命令源", "Command source"};

const PageAt kSpeedLoop{{kSettings, {"速度环配置", "Speed loop"}}, {}, "CIMSSRFormView"};
const PageAt kAnalogOutputs{{kSettings, kIoTerminals}, {"模拟量输出", "Analog outputs"}, "CIIOSetAOFormView"};
const PageAt kAnalogInputs{{kSettings, kIoTerminals}, {"模拟量输入", "Analog inputs"}, "CIIOSetAIFormView"};
const PageAt kDigitalInputs{{kSettings, kIoTerminals}, {"数字量输入", "Digital inputs"}, "CIIOSetDIFormView"};
const PageAt kDigitalOutputs{{kSettings, kIoTerminals}, {"数字量输出", "Digital outputs"}, "CIIOSetDOFormView"};
const PageAt kMultiStep{{kSettings, {"段速设置", "Multi-step speed"}}, {}, "CIMSFormView"};
const PageAt kCommandSource{{kSettings, kCommandSourceTitle}, {}, "CICSFormView"};
const PageAt kRamp{{kSettings, kBasicParameters}, {"加减速时间", "Acceleration/deceleration"}, "CIBPDTFormView"};
const PageAt kStart{{kSettings, kBasicParameters}, {"起动参数", "Start parameters"}, "CIBPSPFormView"};
const PageAt kStop{{kSettings, kBasicParameters}, {"停机方式", "Stop mode"}, "CIBPSDPFormView"};
const PageAt kFrequencySource{{kSettings, {"频率源", "Frequency source"}}, {}, "CIFSFormView"};

// Every setting page of the tree with its tabs, for the layout sweep.
const std::vector<e2e::SweepPage>& SettingPages() {
  static const std::vector<e2e::SweepPage> pages = {
      {{"控制模式", "Control mode"}, {{{}, "CIMSCFormView"}}},
      {{"故障与保护", "Faults and protection"},
       {{{"过载保护", "Overload"}, "CIMSPTOLFormView"},
        {{"缺相保护", "Phase loss"}, "CIMSPTPLFormView"},
        {{"过热保护", "Overheat"}, "CIMSPTOHFormView"},
        {{"自由停机", "Free stop"}, "CIMSPTSWFormView"},
        {{"零电流检测", "Zero current"}, "CIMSPTZCDFormView"},
        {{"其他保护", "Other protections"}, "CIMSPTOPFormView"}}},
      {{"速度环配置", "Speed loop"}, {{{}, "CIMSSRFormView"}}},
      {{"转矩控制", "Torque control"},
       {{{"转矩给定", "Torque reference"}, "CIMSTCTGFormView"},
        {{"偏置转矩", "Bias torque"}, "CIMSTCDMGFormView"},
        {{"电动转矩限定", "Motoring torque limit"}, "CIMSTCETLFormView"},
        {{"再生转矩限定", "Regenerative torque limit"}, "CIMSTCRTLFormView"}}},
      {kIoTerminals,
       {{{"模拟量输入", "Analog inputs"}, "CIIOSetAIFormView"},
        {{"模拟量输出", "Analog outputs"}, "CIIOSetAOFormView"},
        {{"数字量输入", "Digital inputs"}, "CIIOSetDIFormView"},
        {{"数字量输出", "Digital outputs"}, "CIIOSetDOFormView"}}},
      {kBasicParameters,
       {{{"加减速时间", "Acceleration/deceleration"}, "CIBPDTFormView"},
        {{"起动参数", "Start parameters"}, "CIBPSPFormView"},
        {{"停机方式", "Stop mode"}, "CIBPSDPFormView"}}},
      {{"段速设置", "Multi-step speed"}, {{{}, "CIMSFormView"}}},
      {kCommandSourceTitle, {{{}, "CICSFormView"}}},
      {{"频率源", "Frequency source"}, {{{}, "CIFSFormView"}}},
      {{"运行控制", "Run control"}, {{{}, "CISCFormView"}}},
  };
  return pages;
}

// Model 107's tree has no speed-loop and torque pages, model 200's only the
// control mode, speed loop and torque reference.
int TabsOf(uint16_t model) { return model == 200 ? 3 : model == 107 ? 17 : 21; }

// --- the demo drive (model 100), both languages ---

// Speed loop, general layout: six single reads; a refused KP1; one block of
// six registers.
void SpeedLoopRows(std::vector<Row>& rows) {
  rows.push_back(Row("speed loop: upload")
                     .On(kSpeedLoop)
                     .Drive({{0x080D, {40, 120, 22, 90, 600, 1200}}})
                     .Press(Clicked("1512"))
                     .Says(kUploaded)
                     .Sends({Read("80D"), Read("80E"), Read("80F"), Read("810"), Read("811"), Read("812")})
                     // KP as the register holds it, the others in hundredths.
                     .Shows({{"1510", "40"},
                             {"2036", "1.20"},
                             {"2025", "22"},
                             {"2023", "0.90"},
                             {"2027", "6.00"},
                             {"1487", "12.00"}}));
  // KP1 above 100, refused when the edit loses the focus; the value read stays.
  rows.push_back(
      Row("speed loop: KP1 above its range")
          .Enter({Typed("1510", "150")})
          .Press(kLeave)
          .Says({"F813的输入值超限，请输入1～100的数据！", "The Value of F813 is out of range,Data Range is :1～100!"})
          .Shows({{"1510", "40"}}));
  // 55, 57, 33, 250, 700, 1500 from 0x080D.
  rows.push_back(
      Row("speed loop: download")
          .Enter({Typed("1510", "55"), Typed("2036", "0.57"), Typed("2025", "33"), Typed("2023", "2.5"),
                  Typed("2027", "7"), Typed("1487", "15")})
          .Press(Clicked("2040"))
          .Says(kDownloaded)
          .Sends({Codes("080D", "0037,0039,0021,00FA,02BC,05DC")})
          .Shows({{"2023", "2.50"}})
          .DriveHolds({{0x080D, 55}, {0x080E, 57}, {0x080F, 33}, {0x0810, 250}, {0x0811, 700}, {0x0812, 1500}}));
}

// IO terminals, analog outputs: one block read; signal 7 brings up the AO1
// percentage, which Download writes to 0x2002 after the block.
void AnalogOutputRows(std::vector<Row>& rows) {
  rows.push_back(Row("analog outputs: upload")
                     .On(kAnalogOutputs)
                     // F423-F432.
                     .Drive({{0x0417, {2, 150, 4800, 110, 1, 250, 4500, 90, 3, 5}}})
                     // The digital-input tab reads the drive's rating whenever the view opens.
                     .OpeningSends({Read("103", 3)})
                     .Press(Clicked("1540"))
                     .Says(kUploaded)
                     .Sends({Read("417", 10)})
                     .Shows({{"1530", {"3:AI1输入", "3:AI1 input"}},
                             {"1531", "2: 4～20mA"},
                             {"1532", "1.50"},
                             {"1622", "48.00"},
                             {"1534", "110"},
                             {"1538", {"5:脉冲输入", "5:Pulse input"}},
                             {"1539", "1: 4～20mA"},
                             {"1536", "2.50"},
                             {"1537", "45.00"},
                             {"1535", "90"}})
                     .Hides({"2309"}));
  rows.push_back(Row("analog outputs: F424 above F425")
                     .Enter({Typed("1532", "49")})
                     .Press(kLeave)
                     .Says({"F424的输入值超限，请输入0～F425的数据！",
                            "The Value of F424 is out of range,Data Range is :0～F425!"})
                     .Shows({{"1532", "1.50"}}));
  // F431 = 7 and F426 = 120 in the block, then 55.5 % as 555.
  rows.push_back(Row("analog outputs: download with AO1 set by communication")
                     .Enter({Chosen("1530", {"7:通讯给定", "7:Set by communication"}), Typed("2309", "55.5"),
                             Typed("1534", "120")})
                     .Press(Clicked("1624"))
                     .Says(kDownloaded)
                     .Sends({Codes("0417", "0002,0096,12C0,0078,0001,00FA,1194,005A,0007,0005"), Write("2002", "22B")})
                     .DriveHolds({{0x041A, 120}, {0x041F, 7}, {0x2002, 555}}));
}

// IO terminals, analog inputs: F770 read before each transfer picks the
// settings' scale (thousandths on this drive); the monitors show the demo
// drive's own readings; a filter time refused with its message (the
// English one has the blank after the colon); all eighteen settings in one
// block.
void AnalogInputRows(std::vector<Row>& rows) {
  // F400-F417: AI1 0.10-10.00 V, F401 1.500, F403 2.000, F404 1.0, filter
  // 0.10 s; AI2 and AI3 alike.
  const std::vector<uint16_t> settings = {10,   1500, 1000, 2000, 10,   10,   0,    1000, 1000,
                                          2000, 10,   10,   0,    1000, 1000, 2000, 10,   10};
  rows.push_back(Row("analog inputs: upload")
                     .On(kAnalogInputs)
                     .Drive({{0x0400, settings}})
                     .Press(Clicked("1526"))
                     .Says(kUploaded)
                     .Sends({Read("746"), Read("400", 18), Read("31F", 3)})
                     // The demo drive's analog-input monitors (F331-F333), not set by the test.
                     .Shows({{"2031", "1.50"},
                             {"2050", "0.10"},
                             {"2033", "2.00"},
                             {"2034", "0.10"},
                             {"1559", "512"},
                             {"1586", "256"},
                             {"1528", "128"}}));
  rows.push_back(Row("analog inputs: filter time above its range")
                     .Enter({Typed("2034", "10.5")})
                     .Press(kLeave)
                     .Says({"F405的输入值超限，请输入0.01～10.00的数据！",
                            "The Value of F405 is out of range,Data Range is: 0.01～10.00!"})
                     .Shows({{"2034", "0.10"}}));
  rows.push_back(Row("analog inputs: F403 below Max(1.00, F401)")
                     .Enter({Typed("2031", "1.25"), Typed("2033", "1.2")})
                     .Press(kLeave)
                     .Says({"F403的输入值超限，请输入Max(1.00,F401)～2.00的数据！",
                            "The Value of F403 is out of range,Data Range is :Max(1.00,F401)～2.00!"})
                     .Shows({{"2033", "2.00"}}));
  std::vector<uint16_t> written = settings;
  written[1] = 1250;
  rows.push_back(Row("analog inputs: download")
                     .Press(Clicked("1599"))
                     .Says(kDownloaded)
                     .Sends({Read("746"), Codes("0400", HexWords(written, 0, 18))})
                     .DriveHolds({{0x0401, 1250}}));
}

// IO terminals, digital inputs: the lamps show the demo drive's input
// states; a function number the list does not offer shows the terminal's
// default and goes back as it.
void DigitalInputRows(std::vector<Row>& rows) {
  rows.push_back(Row("digital inputs: upload")
                     .On(kDigitalInputs)
                     // F316-F323: DI2 holds 45, which no entry stands for.
                     .Drive({{0x0310, {11, 45, 15, 16, 7, 8, 0, 0}}, {0x0F05, {0, 0, 0, 0}}})
                     .Press(Clicked("1626"))
                     .Says(kUploaded)
                     .Sends({Read("310", 8), Read("100B"), Read("F05", 4)})
                     // The demo drive's input states: DI1 and DI3 active (a new
                     // project's lamps are all off).
                     .Shows({{"1542", {"有效", "Active"}},
                             {"1543", {"无效", "Inactive"}},
                             {"1544", {"有效", "Active"}},
                             {"1545", {"无效", "Inactive"}},
                             {"1550", {"11:频率递增(UP)", "11:Frequency up"}},
                             {"1551", {"9:反转点动", "9:Reverse jog"}}}));
  rows.push_back(
      Row("digital inputs: download")
          .Enter({Chosen("1550", {"17:外部停机", "17:External stop"})})
          .Press(Clicked("1554"))
          .Says(kDownloaded)
          .Sends({Codes("0310", "0011,0009,000F,0010,0007,0008,0000,0000"), Codes("0F05", "0000,0000,0000,0000")})
          .DriveHolds({{0x0310, 17}, {0x0311, 9}}));
}

// IO terminals, digital outputs and relays: RLY, DO1, DO2 in one block,
// RLYA and RLYB in another; 33 (not offered) shows and goes as DO2's 5.
void DigitalOutputRows(std::vector<Row>& rows) {
  rows.push_back(Row("digital outputs: upload")
                     .On(kDigitalOutputs)
                     // F300 RLY, F301 DO1, F302 DO2; RLYA, RLYB.
                     .Drive({{0x0300, {1, 14, 33}}, {0x0F00, {2, 3}}})
                     .Press(Clicked("1556"))
                     .Says(kUploaded)
                     .Sends({Read("300", 3), Read("F00", 2)})
                     // RLY and RLYA differ from a new project's.
                     .Shows({{"2281", {"1:变频器运行中", "1:Running"}},
                             {"1555", {"14:运行准备就绪", "14:Ready to run"}},
                             {"1625", {"5:频率水平检测FDT1", "5:Frequency level FDT1"}},
                             {"2282", {"2:频率到达", "2:Frequency reached"}},
                             {"1117", "DO2"}}));
  rows.push_back(Row("digital outputs: download")
                     .Enter({Chosen("1555", {"22:电流到达", "22:Current reached"})})
                     .Press(Clicked("1557"))
                     .Says(kDownloaded)
                     .Sends({Codes("0300", "0001,0016,0005"), Codes("0F00", "0002,0003")})
                     .DriveHolds({{0x0301, 22}, {0x0302, 5}}));
}

// Multi-step speed: F111/F112 read at opening, six reads on Upload, stage
// edits that show the quantity chosen, a refused stage frequency, and the
// download of F203 and six blocks of all eighty stage registers.
void MultiStepRows(std::vector<Row>& rows) {
  // F500-F579 in register order: type 1 (fifteen stages), F501 5, F502 3,
  // F503 1, frequencies 6.00-20.00 Hz, acceleration 10.1-11.5 s,
  // deceleration 20.1-21.5 s, directions, running and stop times.
  std::vector<uint16_t> stages(80);
  stages[0] = 1;
  stages[1] = 5;
  stages[2] = 3;
  stages[3] = 1;
  for (int k = 1; k <= 15; ++k) {
    stages[3 + k] = static_cast<uint16_t>(500 + 100 * k);
    stages[18 + k] = static_cast<uint16_t>(100 + k);
    stages[33 + k] = static_cast<uint16_t>(200 + k);
  }
  for (int k = 1; k <= 8; ++k) {
    stages[48 + k] = static_cast<uint16_t>(k % 2);
    stages[56 + k] = static_cast<uint16_t>(10 + k);
    stages[64 + k] = static_cast<uint16_t>(k);
  }
  for (int k = 9; k <= 15; ++k) stages[64 + k] = static_cast<uint16_t>((k + 1) % 2);
  // The frequency limits are read when the page opens on a connected drive;
  // a new project has no stage times yet: fifteen stages need them all.
  rows.push_back(Row("multi-step speed: opened on a new project")
                     .On(kMultiStep)
                     // F203; F111 50.00 Hz, F112 1.00 Hz.
                     .Drive({{0x0500, stages}, {0x0203, {4}}, {0x010B, {5000, 100}}})
                     .OpeningSends({Read("10B", 2)})
                     .Press(Clicked("1699"))
                     .Shows({{"1693", "-"}}));
  rows.push_back(Row("multi-step speed: download refused without stage times")
                     .Press(Clicked("1697"))
                     .Says(kNoDash)
                     .Sends(Requests{}));
  rows.push_back(
      Row("multi-step speed: upload")
          .Enter({Clicked("1698")})
          .Press(Clicked("1696"))
          .Says(kUploaded)
          .Sends({Read("203"), Read("500", 20), Read("514", 20), Read("528", 20), Read("53C", 20), Read("10B", 2)})
          .Shows({{"1693", "6.00"},
                  {"1767", "7.00"},
                  {"1716", "20.00"},
                  {"1702", {"1:十五段速", "1:Fifteen-step speed"}},
                  {"1701", {"4:段速控制", "4:Multi-step speed"}}}));
  // Stage 3 below F112: refused with that stage's message.
  rows.push_back(Row("multi-step speed: stage 3 below F112")
                     .Enter({Typed("1695", "0.5")})
                     .Press(kLeave)
                     .Says({"第3段的输入值超限，请输入F112～F111的数据！",
                            "The Value of Stage3 is out of range,Data Range is :F112～F111!"})
                     .Shows({{"1695", "8.00"}}));
  // The acceleration times in the same edits.
  rows.push_back(Row("multi-step speed: acceleration times")
                     .Press(Clicked("1699"))
                     .Shows({{"1693", "10.1"}, {"1767", "10.2"}, {"1716", "11.5"}}));
  rows.push_back(Row("multi-step speed: deceleration takes the typed time first")
                     .Enter({Typed("1767", "25")})
                     .Press(Clicked("1700"))
                     .Shows({{"1767", "20.2"}}));
  rows.push_back(
      Row("multi-step speed: the typed acceleration time kept").Press(Clicked("1699")).Shows({{"1767", "25.0"}}));
  stages[20] = 250;  // stage 2's acceleration time
  rows.push_back(
      Row("multi-step speed: download")
          .Press(Clicked("1697"))
          .Says(kDownloaded)
          .Sends({Write("203", "4"), Codes("0500", HexWords(stages, 0, 15)), Codes("050F", HexWords(stages, 15, 15)),
                  Codes("051E", HexWords(stages, 30, 15)), Codes("052D", HexWords(stages, 45, 10)),
                  Codes("0537", HexWords(stages, 55, 15)), Codes("0546", HexWords(stages, 70, 10))})
          .DriveHolds({{0x0514, 250}}));
}

// The wiring picture of terminal mode `mode` on the command-source page
// (named by its file in the page's language) beside the fixed key, and a
// picture of the screen.
void ShowsWiring(e2e::PageDriver& d, int mode) {
  const bool english = d.launch().language == e2e::kEnglish;
  const QString suffix = english ? QStringLiteral("_EG.bmp") : QStringLiteral("_CH.bmp");
  const QString want = QStringLiteral("Skin/Inverter/ICS%1").arg(mode) + (mode == 0 ? QStringLiteral(".bmp") : suffix);
  e2e::User& u = d.user();
  EXPECT_EQ(e2e::Eventually([&] { return u.Property(QStringLiteral("1685"), QStringLiteral("picture")); }, want), want);
  EXPECT_EQ(u.Property(QStringLiteral("1763"), QStringLiteral("picture")),
            QStringLiteral("Skin/Inverter/ICS6") + suffix);
  d.SaveScreen(QStringLiteral("CICSFormView-wiring-%1").arg(mode));
}

// Command source: a new project's "-" jog times refuse Download; Upload;
// with the drive running, the two-/three-wire mode (a stop-to-change
// parameter) is refused and the page says the drive is enabled; stopped,
// the download goes through.
void CommandSourceRows(std::vector<Row>& rows) {
  rows.push_back(Row("command source: opened from a closed settings folder")
                     .On(kCommandSource)
                     // The settings folder closed first: the page's node is opened from there.
                     .Before([](e2e::PageDriver& d) {
                       d.user().DoubleClickEntry(QStringLiteral("CProjTreeView"), d.Pick(kSettings));
                       d.user().WaitFolders(QStringLiteral("CProjTreeView"), d.Pick(kCommandSourceTitle), false);
                     })
                     // F200-F202; F208; F124 12.50 Hz, F125 15.0 s, F126 30.0 s.
                     .Drive({{0x0200, {1, 2, 3}}, {0x0208, {2}}, {0x0118, {1250, 150, 300}}})
                     .Shows({{"1332", "-"}})
                     .After([](e2e::PageDriver& d) { ShowsWiring(d, 0); }));
  rows.push_back(
      Row("command source: download refused without jog times").Press(Clicked("1682")).Says(kNoDash).Sends(Requests{}));
  rows.push_back(Row("command source: upload")
                     .Press(Clicked("1681"))
                     .Says(kUploaded)
                     .Sends({Read("200", 9), Read("118", 3)})
                     .Shows({{"1332", "15.0"},
                             {"1333", "30.0"},
                             {"1683", "12.50"},
                             {"1684", {"1:端子命令", "1:Terminal"}},
                             {"1652", {"2:键盘+端子停机", "2:Keypad + terminal stop"}},
                             {"1677", {"3:键盘给定", "3:Set by keypad"}},
                             {"1678", {"2:两线式2", "2:Two-wire mode 2"}}})
                     // The upload's mode shows its wiring.
                     .After([](e2e::PageDriver& d) { ShowsWiring(d, 2); }));
  rows.push_back(Row("command source: three-wire mode and a jog time")
                     .Enter({Chosen("1678", {"3:三线式1", "3:Three-wire mode 1"}), Typed("1332", "20")})
                     .Press(kLeave)
                     .Shows({{"1332", "20.0"}})
                     .After([](e2e::PageDriver& d) {
                       ShowsWiring(d, 3);
                       // Every other mode's wiring as it is chosen, then mode 3 again.
                       const std::pair<int, Said> others[] = {
                           {1, {"1:两线式1", "1:Two-wire mode 1"}},
                           {4, {"4:三线式2", "4:Three-wire mode 2"}},
                           {5, {"5:方向脉冲控制", "5:Start/stop by direction pulse"}},
                           {3, {"3:三线式1", "3:Three-wire mode 1"}}};
                       for (const auto& [mode, entry] : others) {
                         d.user().Choose(QStringLiteral("1678"), d.Pick(entry));
                         ShowsWiring(d, mode);
                       }
                     }));
  rows.push_back(
      Row("command source: the two-/three-wire mode refused while the drive runs")
          .Drive({{0x2000, {1}}})  // the drive is started at the drive
          .Press(Clicked("1682"))
          .Says(kEnabled)
          .Sends({Codes("0200", "0001,0002,0003"), Codes("0118", "04E2,00C8,012C"), Write("208", "3"), Read("1005")})
          .DriveHolds({{0x0208, 2}}));
  rows.push_back(Row("command source: download with the drive stopped")
                     .Drive({{0x2000, {3}}})
                     .Press(Clicked("1682"))
                     .Says(kDownloaded)
                     .Sends({Codes("0200", "0001,0002,0003"), Codes("0118", "04E2,00C8,012C"), Write("208", "3")})
                     .DriveHolds({{0x0208, 3}, {0x0119, 200}}));
}

// Basic parameters, acceleration and deceleration: a new project's "-"
// times refuse Download; two block reads (F118 read but not used); a time
// rounded below its range refused; two blocks and F119 alone written.
void RampRows(std::vector<Row>& rows) {
  rows.push_back(Row("acceleration and deceleration: opened on a new project")
                     .On(kRamp)
                     // F114-F119; F304-F306.
                     .Drive({{0x010E, {150, 160, 500, 510, 5000, 1}}, {0x0304, {250, 300, 1}}})
                     .Shows({{"1639", "-"}}));
  rows.push_back(Row("acceleration and deceleration: download refused without times")
                     .Press(Clicked("1638"))
                     .Says(kNoDash)
                     .Sends(Requests{}));
  rows.push_back(Row("acceleration and deceleration: upload")
                     .Press(Clicked("1637"))
                     .Says(kUploaded)
                     .Sends({Read("10E", 6), Read("304", 3)})
                     .Shows({{"1639", "15.0"},
                             {"1641", "16.0"},
                             {"1636", "50.0"},
                             {"1642", "51.0"},
                             {"1630", "25.0"},
                             {"32776", "30.0"},
                             {"1632", {"1:0～最大频率", "1:0~Maximum frequency"}},
                             {"1645", {"1:S曲线", "1:S-curve"}}}));
  // 0.04 s rounds to 0.0, below the range; the edit shows the value read.
  rows.push_back(Row("acceleration and deceleration: a time rounded below its range")
                     .Enter({Typed("1639", "0.04")})
                     .Press(kLeave)
                     .Says({"F114的输入值超限，请输入0.1～3000.0的数据！",
                            "The Value of F114 is out of range,Data Range is :0.1～3000.0!"})
                     .Shows({{"1639", "15.0"}}));
  // 125, 160, 500, 510; 400, 300, 0; then F119 0.
  rows.push_back(Row("acceleration and deceleration: download")
                     .Enter({Typed("1639", "12.5"), Typed("1630", "40"), Chosen("1645", {"0:直线", "0:Linear"}),
                             Chosen("1632", {"0:0～50.00Hz", "0:0~50.00Hz"})})
                     .Press(Clicked("1638"))
                     .Says(kDownloaded)
                     .Sends({Codes("010E", "007D,00A0,01F4,01FE"), Codes("0304", "0190,012C,0000"), Write("113", "0")})
                     .DriveHolds({{0x010E, 125}, {0x0304, 400}, {0x0306, 0}, {0x0113, 0}}));
}

// Basic parameters, start: four reads; F113 above F111 refused; five
// blocks and two single registers written (F139 as entry + 1).
void StartRows(std::vector<Row>& rows) {
  const std::vector<uint16_t> curve = {2, 7, 3, 100, 5, 500, 13, 1000, 24, 2000, 45, 3000, 63, 4000, 81};
  // A new project has no F641 and F138 yet.
  rows.push_back(Row("start parameters: opened on a new project")
                     .On(kStart)
                     // F109-F113; F118; F137-F151; F600-F605; F613-F615; F641.
                     .Drive({{0x0109, {50, 15, 6000, 100, 4000}},
                             {0x0112, {5000}},
                             {0x0125, curve},
                             {0x0600, {1, 150, 60, 90, 250, 300}},
                             {0x060D, {1, 0, 30}},
                             {0x0629, {12}}})
                     .Shows({{"2017", "-"}, {"1621", "-"}}));
  rows.push_back(Row("start parameters: download refused without F641 and F138")
                     .Press(Clicked("1628"))
                     .Says(kNoDash)
                     .Sends(Requests{}));
  rows.push_back(Row("start parameters: upload")
                     .Press(Clicked("1640"))
                     .Says(kUploaded)
                     .Sends({Read("109", 10), Read("125", 15), Read("600", 16), Read("629")})
                     .Shows({{"1560", "60.00"},
                             {"1629", "1.00"},
                             {"1644", "40.00"},
                             {"1631", "50.00"},
                             {"1643", "0.50"},
                             {"1646", "1.5"},
                             {"1648", "30"},
                             {"2017", "12"},
                             {"1621", "7"},
                             {"1649", "1.50"},
                             {"1650", "60"},
                             {"2489", "90"},
                             {"1651", "2.50"},
                             {"2490", "3.00"},
                             {"1527", "1.00"},
                             {"1529", "40.00"},
                             {"1517", "81"},
                             {"1647", {"1:有效", "1:Valid"}},
                             {"1485", {"1:起动前制动", "1:Braking before start"}},
                             {"1483", {"2:用户自定义多点补偿", "2:User-defined multipoint"}},
                             {"2021", {"3:1.7次幂", "3:Power 1.7"}}}));
  // F113 is bounded by F111 (60.00).
  rows.push_back(Row("start parameters: F113 above F111")
                     .Enter({Typed("1644", "70")})
                     .Press(kLeave)
                     .Says({"F113的输入值超限，请输入F112～F111的数据！",
                            "The Value of F113 is out of range,Data Range is :F112～F111!"})
                     .Shows({{"1644", "40.00"}}));
  // F109 0.29 Hz as 29; F142 6.00 Hz as 600; F139 entry 0 as 1.
  std::vector<uint16_t> written = curve;
  written[2] = 1;
  written[5] = 600;
  rows.push_back(Row("start parameters: download")
                     .Enter({Typed("1643", "0.29"), Typed("1521", "6"), Chosen("2021", {"1:1.5次幂", "1:Power 1.5"})})
                     .Press(Clicked("1628"))
                     .Says(kDownloaded)
                     .Sends({Codes("0109", "001D,000F,1770,0064,0FA0"), Codes("0600", "0001,0096,003C,005A,00FA,012C"),
                             Codes("060D", "0001,0000,001E"), Codes("0125", HexWords(written, 0, 15)),
                             Write("112", "1388"), Write("629", "C")})
                     .DriveHolds({{0x0109, 29}, {0x0127, 1}, {0x012A, 600}}));
}

// Basic parameters, stop: the DC-braking group is shown, checked and
// written only for stop mode 2, each register alone.
void StopRows(std::vector<Row>& rows) {
  // A new project stops by deceleration: no DC-braking group.
  rows.push_back(Row("stop mode: opened on a new project")
                     .On(kStop)
                     .Drive({{0x0209, {2}}, {0x0638, {120}}})  // F209; F656 1.20 s
                     .Shows({{"1675", {"0:减速停车", "0:Decelerate to stop"}}})
                     .Hides({"1672"}));
  rows.push_back(Row("stop mode: upload")
                     .Press(Clicked("1670"))
                     .Says(kUploaded)
                     .Sends({Read("209"), Read("600", 6), Read("638")})
                     .Shows({{"1675", {"2:减速+直流制动", "2:Decelerate, then DC braking"}},
                             {"1672", "90"},
                             {"1676", {"1:起动前制动", "1:Braking before start"}},
                             {"1653", "1.50"},
                             {"1673", "3.00"},
                             {"1674", "1.20"}}));
  rows.push_back(
      Row("stop mode: F603 above its range")
          .Enter({Typed("1672", "101")})
          .Press(kLeave)
          .Says({"F603的输入值超限，请输入0～100的数据！", "The Value of F603 is out of range,Data Range is :0～100!"})
          .Shows({{"1672", "90"}}));
  // F209, F603, F605, F656, F600, F601.
  rows.push_back(
      Row("stop mode: download with DC braking")
          .Enter({Typed("1674", "2.5"), Chosen("1676", {"3:起动前及停机时制动", "3:Braking before start and at stop"})})
          .Press(Clicked("1671"))
          .Says(kDownloaded)
          .Sends({Write("209", "2"), Write("603", "5A"), Write("605", "12C"), Write("638", "FA"), Write("600", "3"),
                  Write("601", "96")})
          .DriveHolds({{0x0638, 250}, {0x0600, 3}}));
  // Coasting: the group goes; F209 alone.
  rows.push_back(Row("stop mode: coasting hides the DC-braking group")
                     .Press(Chosen("1675", {"1:自由停车", "1:Coast to stop"}))
                     .Hides({"1672"}));
  rows.push_back(Row("stop mode: download when coasting")
                     .Press(Clicked("1671"))
                     .Says(kDownloaded)
                     .Sends({Write("209", "1")})
                     .DriveHolds({{0x0209, 1}, {0x0603, 90}}));
}

// Frequency source: the auxiliary group only for a combined selection;
// F207 and F203 alone, then F204-F206, each register alone.
void FrequencySourceRows(std::vector<Row>& rows) {
  rows.push_back(Row("frequency source: a new project's X alone")
                     .On(kFrequencySource)
                     .Drive({{0x0203, {1, 2, 1, 80, 1}}})  // F203-F207
                     .Shows({{"1655", "0:X"}})
                     .Hides({"1689"}));
  rows.push_back(Row("frequency source: upload")
                     .Press(Clicked("1764"))
                     .Says(kUploaded)
                     .Sends({Read("203", 5)})
                     .Shows({{"1655", "1:X+Y"},
                             {"1688", {"1:外部模拟量AI1", "1:External analog AI1"}},
                             {"1689", {"2:外部模拟量AI2", "2:External analog AI2"}},
                             {"1690", {"1:相对主频率X", "1:Relative to main frequency X"}},
                             {"1691", "80"}}));
  rows.push_back(
      Row("frequency source: F206 above its range")
          .Enter({Typed("1691", "101")})
          .Press(kLeave)
          .Says({"F206的输入值超限，请输入0～100的数据！", "The Value of F206 is out of range,Data Range is :0～100!"})
          .Shows({{"1691", "80"}}));
  rows.push_back(
      Row("frequency source: download of a combined source")
          .Enter({Chosen("1689", {"4:段速控制", "4:Multi-step speed"}), Typed("1691", "65"), kLeave})
          .Press(Clicked("1687"))
          .Says(kDownloaded)
          .Sends({Write("207", "1"), Write("203", "1"), Write("204", "4"), Write("205", "1"), Write("206", "41")})
          .DriveHolds({{0x0204, 4}, {0x0206, 65}}));
  rows.push_back(
      Row("frequency source: X alone hides the auxiliary group").Press(Chosen("1655", "0:X")).Hides({"1689"}));
  rows.push_back(Row("frequency source: download of X alone")
                     .Press(Clicked("1687"))
                     .Says(kDownloaded)
                     .Sends({Write("207", "0"), Write("203", "1")})
                     .DriveHolds({{0x0207, 0}}));
}

// What the speed loop's Download stored, saved with the project, is what
// the page shows once the project is opened again: the project is saved
// from the tool bar, a value is changed on the page without saving, and the
// project is opened again from the Project menu's recent files, declining
// to save; the page then shows the saved values, not the changed one.
void ReopenedProjectRows(std::vector<Row>& rows) {
  rows.push_back(e2e::SavedFromToolBar("reopened project: saved from the tool bar"));
  rows.push_back(Row("reopened project: the speed loop as downloaded").On(kSpeedLoop).Shows({{"1510", "55"}}));
  rows.push_back(Row("reopened project: KP1 changed without saving")
                     .Enter({Typed("1510", "66")})
                     .Press(kLeave)
                     .Shows({{"1510", "66"}}));
  // Project menu, first recent file (the project itself).
  rows.push_back(e2e::OpenedAgainFromRecentFiles("reopened project: opened again from the recent files"));
  rows.push_back(Row("reopened project: the saved values")
                     .On(kSpeedLoop)
                     .Shows({{"1510", "55"},
                             {"2036", "0.57"},
                             {"2025", "33"},
                             {"2023", "2.50"},
                             {"2027", "7.00"},
                             {"1487", "15.00"}}));
}

std::vector<Row> Model100Rows() {
  std::vector<Row> rows;
  SpeedLoopRows(rows);
  AnalogOutputRows(rows);
  AnalogInputRows(rows);
  DigitalInputRows(rows);
  DigitalOutputRows(rows);
  MultiStepRows(rows);
  CommandSourceRows(rows);
  RampRows(rows);
  StartRows(rows);
  StopRows(rows);
  FrequencySourceRows(rows);
  ReopenedProjectRows(rows);
  return rows;
}

// --- the models whose pages differ, each on a port named after it ---

// A model-200 port (English): the speed loop's own layout, written register
// by register while the drive runs (the drive takes F809-F814 then), after
// which the page reads the run state and says the drive is enabled.
std::vector<Row> Model200Rows() {
  std::vector<Row> rows;
  rows.push_back(Row("model 200 speed loop: upload")
                     .On(kSpeedLoop)
                     .Drive({{0x0809, {2500}}, {0x080C, {30, 600, 70}}})  // F809; F812-F814
                     .Press(Clicked("1512"))
                     .Says(kUploaded)
                     .Sends({Read("809"), Read("80C"), Read("80D"), Read("80E")})
                     .Shows({{"1515", "25.00"}, {"2044", "30"}, {"1489", "6.00"}, {"2029", "0.70"}})
                     .Hides({"1510"}));
  // The edit named by its caption's code: the message names the code the
  // caption beside the edit does.
  rows.push_back(Row("model 200 speed loop: F812 above its range")
                     .Enter({Typed("F812", "250")})
                     .Press(kLeave)
                     .Says("The Value of F812 is out of range,Data Range is :1～200!")
                     .Shows({{"2044", "30"}}));
  // 3050, 150, 725, 80 one register at a time, then the run state.
  rows.push_back(
      Row("model 200 speed loop: download while the drive runs")
          .Drive({{0x2000, {1}}})  // started at the drive
          .Enter({Typed("1515", "30.5"), Typed("2044", "150"), Typed("1489", "7.25"), Typed("2029", "0.8")})
          .Press(Clicked("2040"))
          .Says(kEnabled)
          .Sends({Write("809", "BEA"), Write("80C", "96"), Write("80D", "2D5"), Write("80E", "50"), Read("1005")})
          .DriveHolds({{0x0809, 3050}, {0x080C, 150}, {0x080D, 725}, {0x080E, 80}}));
  // This model's settings have none of the terminal, basic-parameter,
  // multi-step and source pages.
  rows.push_back(
      Row("model 200 speed loop: download with the drive stopped")
          .Drive({{0x2000, {3}}})
          .Press(Clicked("2040"))
          .Says(kDownloaded)
          .InTree({"Speed loop"})
          .NotInTree({"IO terminals", "Basic parameters", "Multi-step speed", "Command source", "Frequency source"}));
  return rows;
}

// Model 107 ("QA2", Chinese): AI1 alone with its gain in thousandths
// whatever F770; DO2, RLYA and RLYB hidden; the third F119 entry; the start
// tab without speed tracking, without the "-" check and with three reads;
// F602 and F603 up to 15; the frequency source's reserved entries, nine
// selections and F206 up to 150.
std::vector<Row> Model107Rows() {
  std::vector<Row> rows;
  rows.push_back(Row("model 107 analog inputs: upload")
                     .On(kAnalogInputs)
                     .Drive({{0x0400, {10, 1500, 1000, 2000, 100, 10}}})  // F400-F405; this drive's F770 is 1000
                     .OpeningSends({Read("103", 3)})
                     .Press(Clicked("1526"))
                     .Says(kUploaded)
                     .Sends({Read("746"), Read("400", 18), Read("31F", 3)})
                     // F404 in hundredths, shown with one decimal.
                     .Shows({{"2031", "1.50"}, {"2033", "2.00"}, {"1507", "1.0"}, {"1559", "512"}})
                     .Hides({"2052", "2054", "1586"}));  // AI2, AI3
  // Digital outputs: DO2, RLYA and RLYB hidden; the relays still read.
  rows.push_back(Row("model 107 digital outputs: upload")
                     .On(kDigitalOutputs)
                     .Press(Clicked("1556"))
                     .Says(kUploaded)
                     .Sends({Read("300", 3), Read("F00", 2)})
                     .Hides({"1625", "2282"}));
  // Acceleration: the third F119 entry goes as 2.
  rows.push_back(Row("model 107 acceleration: upload")
                     .On(kRamp)
                     .Drive({{0x010E, {150, 160, 500, 510, 5000, 0}}, {0x0304, {250, 300, 0}}})
                     .Press(Clicked("1637"))
                     .Says(kUploaded)
                     .Sends({Read("10E", 6), Read("304", 3)}));
  rows.push_back(Row("model 107 acceleration: the third F119 entry")
                     .Enter({Chosen("1632", "2:0～目标频率")})
                     .Press(Clicked("1638"))
                     .Says(kDownloaded)
                     .Sends({Codes("010E", "0096,00A0,01F4,01FE"), Codes("0304", "00FA,012C,0000"), Write("113", "2")})
                     .DriveHolds({{0x0113, 2}}));
  // Start: no speed tracking; a new project's "-" F138 does not stop the
  // download, which leaves out 0x060D and 0x0629.
  rows.push_back(Row("model 107 start: opened without speed tracking")
                     .On(kStart)
                     .Shows({{"1621", "-"}})
                     .Hides({"1647", "1648", "2017"}));
  rows.push_back(
      Row("model 107 start: download of a new project")
          .Press(Clicked("1628"))
          .Says(kDownloaded)
          .Sends({e2e::AnyCodes("0109"), e2e::AnyCodes("0600"), e2e::AnyCodes("0125"), e2e::AnyWrite("112")}));
  rows.push_back(Row("model 107 start: upload")
                     .Drive({{0x0600, {0, 100, 10, 5, 50, 50}}})  // F600-F605
                     .Press(Clicked("1640"))
                     .Says(kUploaded)
                     .Sends({Read("109", 10), Read("125", 15), Read("600", 16)})
                     .Shows({{"1650", "10"}}));
  rows.push_back(Row("model 107 start: F602 above 15")
                     .Enter({Typed("1650", "16")})
                     .Press(kLeave)
                     .Says("F602的输入值超限，请输入0～15的数据！")
                     .Shows({{"1650", "10"}}));
  // Stop: the stop tab's own F603 (5 in a new project of this model), up to 15.
  rows.push_back(Row("model 107 stop: DC braking shows this model's F603")
                     .On(kStop)
                     .Press(Chosen("1675", "2:减速+直流制动"))
                     .Shows({{"1672", "5"}}));
  rows.push_back(Row("model 107 stop: F603 above 15")
                     .Enter({Typed("1672", "16")})
                     .Press(kLeave)
                     .Says("F603的输入值超限，请输入0～15的数据！")
                     .Shows({{"1672", "5"}}));
  // Frequency source: 2 and 6 reserved, selection 8 offered, F206 to 150.
  rows.push_back(Row("model 107 frequency source: upload")
                     .On(kFrequencySource)
                     .Drive({{0x0203, {2, 6, 0, 150, 8}}})  // F203-F207
                     .Press(Clicked("1764"))
                     .Says(kUploaded)
                     .Sends({Read("203", 5)})
                     .Shows({{"1655", "8:Y*(F111+X)/F111"}, {"1688", "2:保留"}, {"1689", "6:保留"}, {"1691", "150"}}));
  rows.push_back(Row("model 107 frequency source: F206 above 150")
                     .Enter({Typed("1691", "151")})
                     .Press(kLeave)
                     .Says("F206的输入值超限，请输入0～150的数据！")
                     .Shows({{"1691", "150"}}));
  rows.push_back(
      Row("model 107 frequency source: download")
          .Press(Clicked("1687"))
          .Says(kDownloaded)
          .Sends({Write("207", "8"), Write("203", "2"), Write("204", "6"), Write("205", "0"), Write("206", "96")}));
  return rows;
}

// Model 101 ("QB4L", English): the AI settings in hundredths (F770 3000 on
// this drive); "22:Reserved" on DO1 and RLY, no DO2 and no second relay
// block; three directions (a drive's 4 goes back as 0); the frequency
// source's reserved entry 3.
std::vector<Row> Model101Rows() {
  std::vector<Row> rows;
  // F400-F417 in hundredths (F770 3000 on this drive).
  const std::vector<uint16_t> settings = {10,  150, 1000, 200, 10,  10,   0,   100, 1000,
                                          200, 10,  10,   0,   100, 1000, 200, 10,  10};
  rows.push_back(Row("model 101 analog inputs: upload")
                     .On(kAnalogInputs)
                     .Drive({{0x0400, settings}})
                     .OpeningSends({Read("103", 3)})
                     .Press(Clicked("1526"))
                     .Says(kUploaded)
                     .Shows({{"2031", "1.50"}, {"2033", "2.00"}}));
  std::vector<uint16_t> written = settings;
  written[1] = 125;
  rows.push_back(Row("model 101 analog inputs: download")
                     .Enter({Typed("2031", "1.25"), kLeave})
                     .Press(Clicked("1599"))
                     .Says(kDownloaded)
                     .Sends({Read("746"), Codes("0400", HexWords(written, 0, 18))})
                     .DriveHolds({{0x0401, 125}}));
  rows.push_back(Row("model 101 digital outputs: upload")
                     .On(kDigitalOutputs)
                     .Drive({{0x0300, {22, 22, 5}}})  // RLY, DO1, DO2
                     .Press(Clicked("1556"))
                     .Says(kUploaded)
                     .Sends({Read("300", 3)})
                     .Shows({{"1555", "22:Reserved"}, {"2281", "22:Reserved"}})
                     .Hides({"1625", "2282"}));
  rows.push_back(Row("model 101 digital outputs: download")
                     .Press(Clicked("1557"))
                     .Says(kDownloaded)
                     .Sends({Codes("0300", "0016,0016,0005")}));
  rows.push_back(Row("model 101 command source: upload")
                     .On(kCommandSource)
                     // F200-F202; F124-F126; F208.
                     .Drive({{0x0200, {1, 2, 4}}, {0x0118, {1250, 150, 300}}, {0x0208, {1}}})
                     .Press(Clicked("1681"))
                     .Says(kUploaded)
                     .Sends({Read("200", 9), Read("118", 3)})
                     .Shows({{"1332", "15.0"}}));
  rows.push_back(Row("model 101 command source: download")
                     .Press(Clicked("1682"))
                     .Says(kDownloaded)
                     .Sends({Codes("0200", "0001,0002,0000"), Codes("0118", "04E2,0096,012C"), Write("208", "1")})
                     .DriveHolds({{0x0202, 0}}));
  rows.push_back(Row("model 101 frequency source: upload")
                     .On(kFrequencySource)
                     .Drive({{0x0203, {3, 3, 0, 50, 1}}})  // F203-F207
                     .Press(Clicked("1764"))
                     .Says(kUploaded)
                     .Shows({{"1655", "1:X+Y"}, {"1688", "3:Reserved"}, {"1689", "3:Reserved"}}));
  rows.push_back(
      Row("model 101 frequency source: download")
          .Press(Clicked("1687"))
          .Says(kDownloaded)
          .Sends({Write("207", "1"), Write("203", "3"), Write("204", "3"), Write("205", "0"), Write("206", "32")}));
  return rows;
}

// Model 104 ("RM44", Chinese): AI3 hidden; no DIA-DID (0x0F05 neither read
// nor written); the relay captions "RLY2" and "RLY" and no second relay
// block; five directions; the frequency source's reserved entry 6.
std::vector<Row> Model104Rows() {
  std::vector<Row> rows;
  // F770 1200 on this drive: the gains in hundredths.
  rows.push_back(Row("model 104 analog inputs: upload")
                     .On(kAnalogInputs)
                     .Drive({{0x0400, {10, 150, 1000, 200, 10, 10, 20, 150, 1000, 200, 10, 10}}})  // F400-F411
                     .OpeningSends({Read("103", 3)})
                     .Press(Clicked("1526"))
                     .Says(kUploaded)
                     .Shows({{"2031", "1.50"}, {"2052", "0.20"}, {"2038", "1.50"}})  // AI1, AI2
                     .Hides({"2054", "1528"}));                                      // AI3
  rows.push_back(Row("model 104 digital inputs: upload")
                     .On(kDigitalInputs)
                     .Drive({{0x0310, {11, 9, 15, 16, 7, 8, 0, 0}}})  // F316-F323
                     .Press(Clicked("1626"))
                     .Says(kUploaded)
                     .Sends({Read("310", 8), Read("100B")})
                     .Shows({{"1542", "有效"}})
                     .Hides({"2277"}));
  rows.push_back(Row("model 104 digital inputs: download")
                     .Press(Clicked("1554"))
                     .Says(kDownloaded)
                     .Sends({Codes("0310", "000B,0009,000F,0010,0007,0008,0000,0000")}));
  rows.push_back(Row("model 104 digital outputs: the relay captions")
                     .On(kDigitalOutputs)
                     .Drive({{0x0300, {1, 14, 5}}})  // F300-F302
                     .Shows({{"1117", "RLY2"}, {"1118", "RLY"}}));
  rows.push_back(
      Row("model 104 digital outputs: upload").Press(Clicked("1556")).Says(kUploaded).Sends({Read("300", 3)}));
  rows.push_back(Row("model 104 digital outputs: download")
                     .Press(Clicked("1557"))
                     .Says(kDownloaded)
                     .Sends({Codes("0300", "0001,000E,0005")}));
  rows.push_back(Row("model 104 command source: upload")
                     .On(kCommandSource)
                     // F200-F202; F124-F126; F208.
                     .Drive({{0x0200, {1, 2, 4}}, {0x0118, {1250, 150, 300}}, {0x0208, {2}}})
                     .Press(Clicked("1681"))
                     .Says(kUploaded)
                     .Shows({{"1677", "4:通讯给定"}}));
  rows.push_back(Row("model 104 command source: download")
                     .Press(Clicked("1682"))
                     .Says(kDownloaded)
                     .Sends({Codes("0200", "0001,0002,0004"), Codes("0118", "04E2,0096,012C"), Write("208", "2")}));
  rows.push_back(Row("model 104 frequency source: upload")
                     .On(kFrequencySource)
                     .Drive({{0x0203, {6, 6, 0, 50, 1}}})  // F203-F207
                     .Press(Clicked("1764"))
                     .Says(kUploaded)
                     .Shows({{"1688", "6:保留"}, {"1689", "6:外部模拟量AI3"}}));
  return rows;
}

}  // namespace inverter_rows
}  // namespace

class InverterPagesEndToEnd : public e2e::PageRowsTest {
 protected:
  // One program run: every setting page of the model laid out on the new
  // project, then the rows.
  void Run(const e2e::Launch& launch, const std::vector<e2e::Row>& rows) {
    e2e::PageDriver& d = Start(launch, &pages::FindPage);
    d.CheckEveryPage(inverter_rows::kSettings, inverter_rows::SettingPages(), inverter_rows::TabsOf(launch.model));
    d.Run(rows);
  }
};

TEST_F(InverterPagesEndToEnd, Model100InChinese) {
  Run(e2e::DemoInverter(e2e::kChinese), inverter_rows::Model100Rows());
}

TEST_F(InverterPagesEndToEnd, Model100InEnglish) {
  Run(e2e::DemoInverter(e2e::kEnglish), inverter_rows::Model100Rows());
}

TEST_F(InverterPagesEndToEnd, Model101InChinese) { Run(e2e::NamedPort(101, e2e::kChinese, 6, "QB4L"), {}); }

TEST_F(InverterPagesEndToEnd, Model101InEnglish) {
  Run(e2e::NamedPort(101, e2e::kEnglish, 6, "QB4L"), inverter_rows::Model101Rows());
}

TEST_F(InverterPagesEndToEnd, Model104InChinese) {
  Run(e2e::NamedPort(104, e2e::kChinese, 7, "RM44"), inverter_rows::Model104Rows());
}

TEST_F(InverterPagesEndToEnd, Model104InEnglish) { Run(e2e::NamedPort(104, e2e::kEnglish, 7, "RM44"), {}); }

TEST_F(InverterPagesEndToEnd, Model107InChinese) {
  Run(e2e::NamedPort(107, e2e::kChinese, 5, "QA2"), inverter_rows::Model107Rows());
}

TEST_F(InverterPagesEndToEnd, Model107InEnglish) { Run(e2e::NamedPort(107, e2e::kEnglish, 5, "QA2"), {}); }

TEST_F(InverterPagesEndToEnd, Model200InChinese) { Run(e2e::NamedPort(200, e2e::kChinese, 4, "VT17-Z"), {}); }

TEST_F(InverterPagesEndToEnd, Model200InEnglish) {
  Run(e2e::NamedPort(200, e2e::kEnglish, 4, "VT17-Z"), inverter_rows::Model200Rows());
}
