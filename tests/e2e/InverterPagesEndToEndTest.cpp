// The inverter setting pages in the real Velmora under an X server, driven
// as a user drives them: log in, open the demo DTU's port, Device Connect,
// open a page from the project tree, Upload, choose and type, Download,
// answer the message boxes, save the project and open it again. Checks the
// exact requests the cloud stand-in received, the texts the page shows and
// the simulated drive's registers.
// One program run per language (and one for a model-200 port) holds the
// checks of every page, since each run costs seconds.
#include "e2e/support/ProgramTest.h"
#include "support/CloudRequestLines.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using e2e::kChinese;
using e2e::kEnglish;
using testsupport::ScanRead;
using testsupport::ScanWrite;
using testsupport::WriteCodes;
using Lines = std::vector<std::string>;

QString U(const char* s) { return QString::fromUtf8(s); }

std::string Words(const std::vector<uint16_t>& values, std::size_t first, std::size_t count) {
  std::string out;
  for (std::size_t i = first; i < first + count; ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", values[i]);
    out += (out.empty() ? "" : ",") + std::string(buf);
  }
  return out;
}

constexpr int kPort = 1;  // the demo DTU's QX71 (model 100)

class InverterPagesEndToEnd : public e2e::ProgramTest {
 protected:
  QString Uploaded() const { return Pick("参数上载成功！", "Upload successfully!"); }
  QString Downloaded() const { return Pick("参数下载成功！", "Download successfully!"); }
  QString Enabled() const {
    return Pick("下位机目前处于使能状态，若使下载内容中需“停机修改”参数生效，请停机再下载！",
                "The next bit machine is currently in the enable state, if the need to download the contents of "
                "the shutdown parameter entry into force, please stop and download!");
  }
  QString Settings() const { return Pick("参数设置", "Parameter settings"); }

  void SpeedLoopPage();
  void AnalogOutputTab();
  void MultiStepPage();
  void CommandSourcePage();
  void ReopenedProjectKeepsSpeedLoop();
};

// Speed loop, general layout: six single reads; a refused KP1; one block of
// six registers.
void InverterPagesEndToEnd::SpeedLoopPage() {
  SCOPED_TRACE("speed loop");
  e2e::User& u = user();
  const std::pair<uint16_t, uint16_t> regs[] = {{0x080D, 40}, {0x080E, 120}, {0x080F, 22},
                                                {0x0810, 90}, {0x0811, 600}, {0x0812, 1200}};
  for (const auto& [a, v] : regs) cloud().SetRegister(kPort, a, v);
  u.OpenTreePage({Settings(), Pick("速度环配置", "Speed loop")});
  std::size_t mark = cloud().Mark();
  u.Click("1512");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark), (Lines{ScanRead(kPort, "80D"), ScanRead(kPort, "80E"), ScanRead(kPort, "80F"),
                                             ScanRead(kPort, "810"), ScanRead(kPort, "811"), ScanRead(kPort, "812")}));
  // KP as the register holds it, the others in hundredths.
  EXPECT_EQ(u.WaitText("1510", "40"), "40");
  EXPECT_EQ(u.WaitText("2036", "1.20"), "1.20");
  EXPECT_EQ(u.WaitText("2025", "22"), "22");
  EXPECT_EQ(u.WaitText("2023", "0.90"), "0.90");
  EXPECT_EQ(u.WaitText("2027", "6.00"), "6.00");
  EXPECT_EQ(u.WaitText("1487", "12.00"), "12.00");

  // KP1 above 100, refused when the edit loses the focus; the value read stays.
  u.Type("1510", "150");
  u.Press("Tab");
  EXPECT_EQ(u.Answer(),
            Pick("F813的输入值超限，请输入1～100的数据！", "The Value of F813 is out of range,Data Range is :1～100!"));
  EXPECT_EQ(u.WaitText("1510", "40"), "40");

  u.Type("1510", "55");
  u.Type("2036", "0.57");
  u.Type("2025", "33");
  u.Type("2023", "2.5");
  u.Type("2027", "7");
  u.Type("1487", "15");
  mark = cloud().Mark();
  u.Click("2040");
  EXPECT_EQ(u.Answer(), Downloaded());
  // 55, 57, 33, 250, 700, 1500 from 0x080D.
  EXPECT_EQ(cloud().LinesSince(mark), Lines{WriteCodes(kPort, "080D", "0037,0039,0021,00FA,02BC,05DC")});
  const std::pair<uint16_t, uint16_t> written[] = {{0x080D, 55},  {0x080E, 57},  {0x080F, 33},
                                                   {0x0810, 250}, {0x0811, 700}, {0x0812, 1500}};
  for (const auto& [a, v] : written) EXPECT_EQ(cloud().Register(kPort, a), v) << std::hex << a;
  EXPECT_EQ(u.WaitText("2023", "2.50"), "2.50");
}

// IO terminals, analog outputs: one block read; signal 7 brings up the AO1
// percentage, which Download writes to 0x2002 after the block.
void InverterPagesEndToEnd::AnalogOutputTab() {
  SCOPED_TRACE("analog outputs");
  e2e::User& u = user();
  // F423-F432.
  cloud().SetRegisters(kPort, 0x0417, {2, 150, 4800, 110, 1, 250, 4500, 90, 3, 5});
  std::size_t mark = cloud().Mark();
  u.OpenTreePage({Settings(), Pick("IO端子配置", "IO terminals")});
  // The digital-input tab reads the drive's rating whenever the view opens.
  EXPECT_EQ(cloud().WaitForLines(mark, 1), Lines{ScanRead(kPort, "103", 3)});
  u.ClickEntry("100", Pick("模拟量输出", "Analog outputs"));
  mark = cloud().Mark();
  u.Click("1540");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark), Lines{ScanRead(kPort, "417", 10)});
  EXPECT_EQ(u.WaitText("1530", Pick("3:AI1输入", "3:AI1 input")), Pick("3:AI1输入", "3:AI1 input"));
  EXPECT_EQ(u.Text("1531"), U("2: 4～20mA"));
  EXPECT_EQ(u.Text("1532"), "1.50");
  EXPECT_EQ(u.Text("1622"), "48.00");
  EXPECT_EQ(u.Text("1534"), "110");
  EXPECT_EQ(u.Text("1538"), Pick("5:脉冲输入", "5:Pulse input"));
  EXPECT_EQ(u.Text("1539"), U("1: 4～20mA"));
  EXPECT_EQ(u.Text("1536"), "2.50");
  EXPECT_EQ(u.Text("1537"), "45.00");
  EXPECT_EQ(u.Text("1535"), "90");
  EXPECT_FALSE(u.Shown("2309"));

  // F424 above F425: refused.
  u.Type("1532", "49");
  u.Press("Tab");
  EXPECT_EQ(u.Answer(), Pick("F424的输入值超限，请输入0～F425的数据！",
                             "The Value of F424 is out of range,Data Range is :0～F425!"));
  EXPECT_EQ(u.WaitText("1532", "1.50"), "1.50");

  u.Choose("1530", Pick("7:通讯给定", "7:Set by communication"));
  u.Type("2309", "55.5");
  u.Type("1534", "120");
  mark = cloud().Mark();
  u.Click("1624");
  EXPECT_EQ(u.Answer(), Downloaded());
  // F431 = 7 and F426 = 120 in the block, then 55.5 % as 555.
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{WriteCodes(kPort, "0417", "0002,0096,12C0,0078,0001,00FA,1194,005A,0007,0005"),
                   ScanWrite(kPort, "2002", "22B")}));
  EXPECT_EQ(cloud().Register(kPort, 0x041A), 120);
  EXPECT_EQ(cloud().Register(kPort, 0x041F), 7);
  EXPECT_EQ(cloud().Register(kPort, 0x2002), 555);
}

// Multi-step speed: F111/F112 read at opening, six reads on Upload, stage
// edits that show the quantity chosen, a refused stage frequency, and the
// download of F203 and six blocks of all eighty stage registers.
void InverterPagesEndToEnd::MultiStepPage() {
  SCOPED_TRACE("multi-step speed");
  e2e::User& u = user();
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
  cloud().SetRegisters(kPort, 0x0500, stages);
  cloud().SetRegister(kPort, 0x0203, 4);             // F203
  cloud().SetRegisters(kPort, 0x010B, {5000, 100});  // F111 50.00 Hz, F112 1.00 Hz

  std::size_t mark = cloud().Mark();
  u.OpenTreePage({Settings(), Pick("段速设置", "Multi-step speed")});
  // The frequency limits are read when the page opens on a connected drive.
  EXPECT_EQ(cloud().WaitForLines(mark, 1), Lines{ScanRead(kPort, "10B", 2)});
  mark = cloud().Mark();
  u.Click("1696");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{ScanRead(kPort, "203"), ScanRead(kPort, "500", 20), ScanRead(kPort, "514", 20),
                   ScanRead(kPort, "528", 20), ScanRead(kPort, "53C", 20), ScanRead(kPort, "10B", 2)}));
  EXPECT_EQ(u.WaitText("1693", "6.00"), "6.00");
  EXPECT_EQ(u.Text("1767"), "7.00");
  EXPECT_EQ(u.Text("1716"), "20.00");
  EXPECT_EQ(u.Text("1702"), Pick("1:十五段速", "1:Fifteen-step speed"));
  EXPECT_EQ(u.Text("1701"), Pick("4:段速控制", "4:Multi-step speed"));

  // Stage 3 below F112: refused with that stage's message.
  u.Type("1695", "0.5");
  u.Press("Tab");
  EXPECT_EQ(u.Answer(), Pick("第3段的输入值超限，请输入F112～F111的数据！",
                             "The Value of Stage3 is out of range,Data Range is :F112～F111!"));
  EXPECT_EQ(u.WaitText("1695", "8.00"), "8.00");

  // The acceleration times in the same edits.
  u.Click("1699");
  EXPECT_EQ(u.WaitText("1693", "10.1"), "10.1");
  EXPECT_EQ(u.Text("1767"), "10.2");
  EXPECT_EQ(u.Text("1716"), "11.5");
  u.Type("1767", "25");
  u.Click("1700");  // deceleration: the typed time is taken first
  EXPECT_EQ(u.WaitText("1767", "20.2"), "20.2");
  u.Click("1699");
  EXPECT_EQ(u.WaitText("1767", "25.0"), "25.0");

  stages[20] = 250;  // stage 2's acceleration time
  mark = cloud().Mark();
  u.Click("1697");
  EXPECT_EQ(u.Answer(), Downloaded());
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{ScanWrite(kPort, "203", "4"), WriteCodes(kPort, "0500", Words(stages, 0, 15).c_str()),
                   WriteCodes(kPort, "050F", Words(stages, 15, 15).c_str()),
                   WriteCodes(kPort, "051E", Words(stages, 30, 15).c_str()),
                   WriteCodes(kPort, "052D", Words(stages, 45, 10).c_str()),
                   WriteCodes(kPort, "0537", Words(stages, 55, 15).c_str()),
                   WriteCodes(kPort, "0546", Words(stages, 70, 10).c_str())}));
  EXPECT_EQ(cloud().Register(kPort, 0x0514), 250);
}

// Command source: a new project's "-" jog times refuse Download; Upload;
// with the drive running, the two-/three-wire mode (a stop-to-change
// parameter) is refused and the page says the drive is enabled; stopped,
// the download goes through.
void InverterPagesEndToEnd::CommandSourcePage() {
  SCOPED_TRACE("command source");
  e2e::User& u = user();
  cloud().SetRegisters(kPort, 0x0200, {1, 2, 3});         // F200-F202
  cloud().SetRegister(kPort, 0x0208, 2);                  // F208
  cloud().SetRegisters(kPort, 0x0118, {1250, 150, 300});  // F124 12.50 Hz, F125 15.0 s, F126 30.0 s
  // The settings folder closed first: the page's node is opened from there.
  u.DoubleClickEntry("CProjTreeView", Settings());
  u.WaitFolders("CProjTreeView", Pick("命令源", "Command source"), false);
  u.OpenTreePage({Settings(), Pick("命令源", "Command source")});
  EXPECT_EQ(u.Text("1332"), "-");
  std::size_t mark = cloud().Mark();
  u.Click("1682");
  EXPECT_EQ(u.Answer(), Pick("输入值不能为-!", "Input values cannot be -!"));
  EXPECT_EQ(cloud().LinesSince(mark), Lines{});

  u.Click("1681");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark), (Lines{ScanRead(kPort, "200", 9), ScanRead(kPort, "118", 3)}));
  EXPECT_EQ(u.WaitText("1332", "15.0"), "15.0");
  EXPECT_EQ(u.Text("1333"), "30.0");
  EXPECT_EQ(u.Text("1683"), "12.50");
  EXPECT_EQ(u.Text("1684"), Pick("1:端子命令", "1:Terminal"));
  EXPECT_EQ(u.Text("1652"), Pick("2:键盘+端子停机", "2:Keypad + terminal stop"));
  EXPECT_EQ(u.Text("1677"), Pick("3:键盘给定", "3:Set by keypad"));
  EXPECT_EQ(u.Text("1678"), Pick("2:两线式2", "2:Two-wire mode 2"));

  u.Choose("1678", Pick("3:三线式1", "3:Three-wire mode 1"));
  u.Type("1332", "20");
  u.Press("Tab");
  EXPECT_EQ(u.WaitText("1332", "20.0"), "20.0");

  cloud().SetRegister(kPort, 0x2000, 1);  // the drive is started at the drive
  mark = cloud().Mark();
  u.Click("1682");
  EXPECT_EQ(u.Answer(), Enabled());
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{WriteCodes(kPort, "0200", "0001,0002,0003"), WriteCodes(kPort, "0118", "04E2,00C8,012C"),
                   ScanWrite(kPort, "208", "3"), ScanRead(kPort, "1005")}));
  EXPECT_EQ(cloud().Register(kPort, 0x0208), 2);

  cloud().SetRegister(kPort, 0x2000, 3);  // stopped
  mark = cloud().Mark();
  u.Click("1682");
  EXPECT_EQ(u.Answer(), Downloaded());
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{WriteCodes(kPort, "0200", "0001,0002,0003"), WriteCodes(kPort, "0118", "04E2,00C8,012C"),
                   ScanWrite(kPort, "208", "3")}));
  EXPECT_EQ(cloud().Register(kPort, 0x0208), 3);
  EXPECT_EQ(cloud().Register(kPort, 0x0119), 200);
}

// What the speed loop's Download stored, saved with the project, is what
// the page shows once the project is opened again: the project is saved
// from the tool bar, a value is changed on the page without saving, and the
// project is opened again from the Project menu's recent files, declining
// to save; the page then shows the saved values, not the changed one.
void InverterPagesEndToEnd::ReopenedProjectKeepsSpeedLoop() {
  SCOPED_TRACE("reopened project");
  e2e::User& u = user();
  u.Click("32774");  // Save Project
  u.OpenTreePage({Settings(), Pick("速度环配置", "Speed loop")});
  EXPECT_EQ(u.WaitText("1510", "55"), "55");
  u.Type("1510", "66");
  u.Press("Tab");
  EXPECT_EQ(u.WaitText("1510", "66"), "66");
  // Project menu, first recent file (the project itself).
  u.Press("alt+p");
  u.Press("1");
  EXPECT_EQ(u.Answer("No"), Pick("是否保存当前工程?", "Do you want to save the current project?"));
  u.OpenTreePage({Settings(), Pick("速度环配置", "Speed loop")});
  EXPECT_EQ(u.WaitText("1510", "55"), "55");
  EXPECT_EQ(u.Text("2036"), "0.57");
  EXPECT_EQ(u.Text("2025"), "33");
  EXPECT_EQ(u.Text("2023"), "2.50");
  EXPECT_EQ(u.Text("2027"), "7.00");
  EXPECT_EQ(u.Text("1487"), "15.00");
}

TEST_F(InverterPagesEndToEnd, Model100InChinese) {
  StartProgram(kChinese, 100, U("QX71"));
  ConnectThroughCloud(e2e::kDemoInverterPort);
  SpeedLoopPage();
  AnalogOutputTab();
  MultiStepPage();
  CommandSourcePage();
  ReopenedProjectKeepsSpeedLoop();
}

TEST_F(InverterPagesEndToEnd, Model100InEnglish) {
  StartProgram(kEnglish, 100, U("QX71"));
  ConnectThroughCloud(e2e::kDemoInverterPort);
  SpeedLoopPage();
  AnalogOutputTab();
  MultiStepPage();
  CommandSourcePage();
  ReopenedProjectKeepsSpeedLoop();
}

// A model-200 port: the speed loop's own layout, written register by
// register while the drive runs (the drive takes F809-F814 then), after
// which the page reads the run state and says the drive is enabled.
TEST_F(InverterPagesEndToEnd, Model200SpeedLoopWhileRunning) {
  constexpr int kPort200 = 4;
  // Added as a user adds it: the editor's inverter label, the drive's name.
  cloud().AddPort(kPort200, "VT17-Z", "QX71");
  StartProgram(kEnglish, 200, U("VT17-Z"));
  ConnectThroughCloud(U("VT17-Z"));
  e2e::User& u = user();
  cloud().SetRegisters(kPort200, 0x0809, {2500});
  cloud().SetRegisters(kPort200, 0x080C, {30, 600, 70});  // F812-F814
  u.OpenTreePage({Settings(), U("Speed loop")});
  std::size_t mark = cloud().Mark();
  u.Click("1512");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark), (Lines{ScanRead(kPort200, "809"), ScanRead(kPort200, "80C"),
                                             ScanRead(kPort200, "80D"), ScanRead(kPort200, "80E")}));
  EXPECT_EQ(u.WaitText("1515", "25.00"), "25.00");
  EXPECT_EQ(u.Text("2044"), "30");
  EXPECT_EQ(u.Text("1489"), "6.00");
  EXPECT_EQ(u.Text("2029"), "0.70");
  EXPECT_FALSE(u.Shown("1510"));

  u.Type("2044", "250");
  u.Press("Tab");
  EXPECT_EQ(u.Answer(), U("The Value of F812 is out of range,Data Range is :1～200!"));
  EXPECT_EQ(u.WaitText("2044", "30"), "30");

  u.Type("1515", "30.5");
  u.Type("2044", "150");
  u.Type("1489", "7.25");
  u.Type("2029", "0.8");
  cloud().SetRegister(kPort200, 0x2000, 1);  // started at the drive
  mark = cloud().Mark();
  u.Click("2040");
  EXPECT_EQ(u.Answer(), Enabled());
  // 3050, 150, 725, 80 one register at a time, then the run state.
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{ScanWrite(kPort200, "809", "BEA"), ScanWrite(kPort200, "80C", "96"),
                   ScanWrite(kPort200, "80D", "2D5"), ScanWrite(kPort200, "80E", "50"), ScanRead(kPort200, "1005")}));
  EXPECT_EQ(cloud().Register(kPort200, 0x0809), 3050);
  EXPECT_EQ(cloud().Register(kPort200, 0x080C), 150);
  EXPECT_EQ(cloud().Register(kPort200, 0x080D), 725);
  EXPECT_EQ(cloud().Register(kPort200, 0x080E), 80);

  cloud().SetRegister(kPort200, 0x2000, 3);  // stopped
  u.Click("2040");
  EXPECT_EQ(u.Answer(), Downloaded());
}

}  // namespace
