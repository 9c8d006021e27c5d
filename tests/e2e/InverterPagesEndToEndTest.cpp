// The inverter setting pages in the real Velmora under an X server, driven
// as a user drives them: log in, open the demo DTU's port, Device Connect,
// open a page from the project tree, Upload, choose and type, Download,
// answer the message boxes, save the project and open it again. Checks the
// exact requests the cloud stand-in received, the texts the page shows and
// the simulated drive's registers.
// One program run per language holds the checks of every page on the demo
// drive (model 100), since each run costs seconds; one compact run per
// model whose pages differ (101, 104, 107 and 200) checks that model's
// terminals, entries and ranges on a port named after it.
#include "e2e/support/ProgramTest.h"
#include "pages/engine/PageLayout.h"
#include "pages/inverter/InverterPages.h"
#include "support/CloudRequestLines.h"

#include <QDir>
#include <QRegularExpression>

#include <cstdio>
#include <string>
#include <vector>
#include "support/Utf8.h"

namespace {

using e2e::kChinese;
using e2e::kEnglish;
using testsupport::ScanRead;
using testsupport::ScanWrite;
using testsupport::WriteCodes;
using Lines = std::vector<std::string>;

// The request lines without their values: what was asked of which
// registers (a write's values depend on a new project's defaults).
Lines Heads(const Lines& lines) {
  Lines out;
  for (const std::string& l : lines) {
    const std::size_t cut = l.rfind(l.find("writeCodes") != std::string::npos ? "&value=" : "&length=");
    out.push_back(l.substr(0, cut));
  }
  return out;
}

std::string Words(const std::vector<uint16_t>& values, std::size_t first, std::size_t count) {
  std::string out;
  for (std::size_t i = first; i < first + count; ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", values[i]);
    out += (out.empty() ? "" : ",") + std::string(buf);
  }
  return out;
}

constexpr int kInverterPagesPort = 1;  // the demo DTU's QX71 (model 100)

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

  QString NoDash() const { return Pick("输入值不能为-!", "Input values cannot be -!"); }

  void SpeedLoopPage();
  void AnalogOutputTab();
  void AnalogInputTab();
  void DigitalInputTab();
  void DigitalOutputTab();
  void MultiStepPage();
  void CommandSourcePage();
  void RampTab();
  void StartTab();
  void StopTab();
  void FrequencySourcePage();
  void ReopenedProjectKeepsSpeedLoop();
  // Opens every setting page of the model and checks what stands beside
  // what; pictures go to the screenshots folder.
  void EverySettingPageLaysOutItsValues(uint16_t model);
  QStringList LayoutFaults(const char* formClass, uint16_t model);
};

// Speed loop, general layout: six single reads; a refused KP1; one block of
// six registers.
void InverterPagesEndToEnd::SpeedLoopPage() {
  SCOPED_TRACE("speed loop");
  e2e::User& u = user();
  const std::pair<uint16_t, uint16_t> regs[] = {{0x080D, 40}, {0x080E, 120}, {0x080F, 22},
                                                {0x0810, 90}, {0x0811, 600}, {0x0812, 1200}};
  for (const auto& [a, v] : regs) cloud().SetRegister(kInverterPagesPort, a, v);
  u.OpenTreePage({Settings(), Pick("速度环配置", "Speed loop")});
  std::size_t mark = cloud().Mark();
  u.Click("1512");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark), (Lines{ScanRead(kInverterPagesPort, "80D"), ScanRead(kInverterPagesPort, "80E"), ScanRead(kInverterPagesPort, "80F"),
                                             ScanRead(kInverterPagesPort, "810"), ScanRead(kInverterPagesPort, "811"), ScanRead(kInverterPagesPort, "812")}));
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
  EXPECT_EQ(cloud().LinesSince(mark), Lines{WriteCodes(kInverterPagesPort, "080D", "0037,0039,0021,00FA,02BC,05DC")});
  const std::pair<uint16_t, uint16_t> written[] = {{0x080D, 55},  {0x080E, 57},  {0x080F, 33},
                                                   {0x0810, 250}, {0x0811, 700}, {0x0812, 1500}};
  for (const auto& [a, v] : written) EXPECT_EQ(cloud().Register(kInverterPagesPort, a), v) << std::hex << a;
  EXPECT_EQ(u.WaitText("2023", "2.50"), "2.50");
}

// IO terminals, analog outputs: one block read; signal 7 brings up the AO1
// percentage, which Download writes to 0x2002 after the block.
void InverterPagesEndToEnd::AnalogOutputTab() {
  SCOPED_TRACE("analog outputs");
  e2e::User& u = user();
  // F423-F432.
  cloud().SetRegisters(kInverterPagesPort, 0x0417, {2, 150, 4800, 110, 1, 250, 4500, 90, 3, 5});
  std::size_t mark = cloud().Mark();
  u.OpenTreePage({Settings(), Pick("IO端子配置", "IO terminals")});
  // The digital-input tab reads the drive's rating whenever the view opens.
  EXPECT_EQ(cloud().WaitForLines(mark, 1), Lines{ScanRead(kInverterPagesPort, "103", 3)});
  u.ClickEntry("100", Pick("模拟量输出", "Analog outputs"));
  mark = cloud().Mark();
  u.Click("1540");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark), Lines{ScanRead(kInverterPagesPort, "417", 10)});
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
            (Lines{WriteCodes(kInverterPagesPort, "0417", "0002,0096,12C0,0078,0001,00FA,1194,005A,0007,0005"),
                   ScanWrite(kInverterPagesPort, "2002", "22B")}));
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x041A), 120);
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x041F), 7);
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x2002), 555);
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
  cloud().SetRegisters(kInverterPagesPort, 0x0500, stages);
  cloud().SetRegister(kInverterPagesPort, 0x0203, 4);             // F203
  cloud().SetRegisters(kInverterPagesPort, 0x010B, {5000, 100});  // F111 50.00 Hz, F112 1.00 Hz

  std::size_t mark = cloud().Mark();
  u.OpenTreePage({Settings(), Pick("段速设置", "Multi-step speed")});
  // The frequency limits are read when the page opens on a connected drive.
  EXPECT_EQ(cloud().WaitForLines(mark, 1), Lines{ScanRead(kInverterPagesPort, "10B", 2)});
  // A new project has no stage times yet: fifteen stages need them all.
  u.Click("1699");
  EXPECT_EQ(u.WaitText("1693", "-"), "-");
  mark = cloud().Mark();
  u.Click("1697");
  EXPECT_EQ(u.Answer(), NoDash());
  EXPECT_EQ(cloud().LinesSince(mark), Lines{});
  u.Click("1698");
  mark = cloud().Mark();
  u.Click("1696");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{ScanRead(kInverterPagesPort, "203"), ScanRead(kInverterPagesPort, "500", 20), ScanRead(kInverterPagesPort, "514", 20),
                   ScanRead(kInverterPagesPort, "528", 20), ScanRead(kInverterPagesPort, "53C", 20), ScanRead(kInverterPagesPort, "10B", 2)}));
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
            (Lines{ScanWrite(kInverterPagesPort, "203", "4"), WriteCodes(kInverterPagesPort, "0500", Words(stages, 0, 15).c_str()),
                   WriteCodes(kInverterPagesPort, "050F", Words(stages, 15, 15).c_str()),
                   WriteCodes(kInverterPagesPort, "051E", Words(stages, 30, 15).c_str()),
                   WriteCodes(kInverterPagesPort, "052D", Words(stages, 45, 10).c_str()),
                   WriteCodes(kInverterPagesPort, "0537", Words(stages, 55, 15).c_str()),
                   WriteCodes(kInverterPagesPort, "0546", Words(stages, 70, 10).c_str())}));
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x0514), 250);
}

// Command source: a new project's "-" jog times refuse Download; Upload;
// with the drive running, the two-/three-wire mode (a stop-to-change
// parameter) is refused and the page says the drive is enabled; stopped,
// the download goes through.
void InverterPagesEndToEnd::CommandSourcePage() {
  SCOPED_TRACE("command source");
  e2e::User& u = user();
  cloud().SetRegisters(kInverterPagesPort, 0x0200, {1, 2, 3});         // F200-F202
  cloud().SetRegister(kInverterPagesPort, 0x0208, 2);                  // F208
  cloud().SetRegisters(kInverterPagesPort, 0x0118, {1250, 150, 300});  // F124 12.50 Hz, F125 15.0 s, F126 30.0 s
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
  EXPECT_EQ(cloud().LinesSince(mark), (Lines{ScanRead(kInverterPagesPort, "200", 9), ScanRead(kInverterPagesPort, "118", 3)}));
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

  cloud().SetRegister(kInverterPagesPort, 0x2000, 1);  // the drive is started at the drive
  mark = cloud().Mark();
  u.Click("1682");
  EXPECT_EQ(u.Answer(), Enabled());
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{WriteCodes(kInverterPagesPort, "0200", "0001,0002,0003"), WriteCodes(kInverterPagesPort, "0118", "04E2,00C8,012C"),
                   ScanWrite(kInverterPagesPort, "208", "3"), ScanRead(kInverterPagesPort, "1005")}));
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x0208), 2);

  cloud().SetRegister(kInverterPagesPort, 0x2000, 3);  // stopped
  mark = cloud().Mark();
  u.Click("1682");
  EXPECT_EQ(u.Answer(), Downloaded());
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{WriteCodes(kInverterPagesPort, "0200", "0001,0002,0003"), WriteCodes(kInverterPagesPort, "0118", "04E2,00C8,012C"),
                   ScanWrite(kInverterPagesPort, "208", "3")}));
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x0208), 3);
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x0119), 200);
}

// IO terminals, analog inputs: F770 read before each transfer picks the
// settings' scale (thousandths on this drive); the monitors show the demo
// drive's own readings; a filter time refused with its message (the
// English one has the blank after the colon); all eighteen settings in one
// block.
void InverterPagesEndToEnd::AnalogInputTab() {
  SCOPED_TRACE("analog inputs");
  e2e::User& u = user();
  // F400-F417: AI1 0.10-10.00 V, F401 1.500, F403 2.000, F404 1.0, filter
  // 0.10 s; AI2 and AI3 alike.
  const std::vector<uint16_t> settings = {10, 1500, 1000, 2000, 10, 10, 0, 1000, 1000,
                                          2000, 10, 10, 0, 1000, 1000, 2000, 10, 10};
  cloud().SetRegisters(kInverterPagesPort, 0x0400, settings);
  u.ClickEntry("100", Pick("模拟量输入", "Analog inputs"));
  std::size_t mark = cloud().Mark();
  u.Click("1526");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{ScanRead(kInverterPagesPort, "746"), ScanRead(kInverterPagesPort, "400", 18), ScanRead(kInverterPagesPort, "31F", 3)}));
  EXPECT_EQ(u.WaitText("2031", "1.50"), "1.50");
  EXPECT_EQ(u.Text("2050"), "0.10");
  EXPECT_EQ(u.Text("2033"), "2.00");
  EXPECT_EQ(u.Text("2034"), "0.10");
  // The demo drive's analog-input monitors (F331-F333), not set by the test.
  EXPECT_EQ(u.Text("1559"), "512");
  EXPECT_EQ(u.Text("1586"), "256");
  EXPECT_EQ(u.Text("1528"), "128");

  u.Type("2034", "10.5");
  u.Press("Tab");
  EXPECT_EQ(u.Answer(), Pick("F405的输入值超限，请输入0.01～10.00的数据！",
                             "The Value of F405 is out of range,Data Range is: 0.01～10.00!"));
  EXPECT_EQ(u.WaitText("2034", "0.10"), "0.10");
  // F403 below Max(1.00, F401).
  u.Type("2031", "1.25");
  u.Type("2033", "1.2");
  u.Press("Tab");
  EXPECT_EQ(u.Answer(), Pick("F403的输入值超限，请输入Max(1.00,F401)～2.00的数据！",
                             "The Value of F403 is out of range,Data Range is :Max(1.00,F401)～2.00!"));
  EXPECT_EQ(u.WaitText("2033", "2.00"), "2.00");

  mark = cloud().Mark();
  u.Click("1599");
  EXPECT_EQ(u.Answer(), Downloaded());
  std::vector<uint16_t> written = settings;
  written[1] = 1250;
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{ScanRead(kInverterPagesPort, "746"), WriteCodes(kInverterPagesPort, "0400", Words(written, 0, 18).c_str())}));
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x0401), 1250);
}

// IO terminals, digital inputs: the lamps show the demo drive's input
// states; a function number the list does not offer shows the terminal's
// default and goes back as it.
void InverterPagesEndToEnd::DigitalInputTab() {
  SCOPED_TRACE("digital inputs");
  e2e::User& u = user();
  // F316-F323: DI2 holds 45, which no entry stands for.
  cloud().SetRegisters(kInverterPagesPort, 0x0310, {11, 45, 15, 16, 7, 8, 0, 0});
  cloud().SetRegisters(kInverterPagesPort, 0x0F05, {0, 0, 0, 0});
  u.ClickEntry("100", Pick("数字量输入", "Digital inputs"));
  std::size_t mark = cloud().Mark();
  u.Click("1626");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{ScanRead(kInverterPagesPort, "310", 8), ScanRead(kInverterPagesPort, "100B"), ScanRead(kInverterPagesPort, "F05", 4)}));
  // The demo drive's input states: DI1 and DI3 active (a new project's
  // lamps are all off).
  EXPECT_EQ(u.WaitText("1542", Pick("有效", "Active")), Pick("有效", "Active"));
  EXPECT_EQ(u.Text("1543"), Pick("无效", "Inactive"));
  EXPECT_EQ(u.Text("1544"), Pick("有效", "Active"));
  EXPECT_EQ(u.Text("1545"), Pick("无效", "Inactive"));
  EXPECT_EQ(u.Text("1550"), Pick("11:频率递增(UP)", "11:Frequency up"));
  EXPECT_EQ(u.Text("1551"), Pick("9:反转点动", "9:Reverse jog"));

  u.Choose("1550", Pick("17:外部停机", "17:External stop"));
  mark = cloud().Mark();
  u.Click("1554");
  EXPECT_EQ(u.Answer(), Downloaded());
  EXPECT_EQ(cloud().LinesSince(mark), (Lines{WriteCodes(kInverterPagesPort, "0310", "0011,0009,000F,0010,0007,0008,0000,0000"),
                                             WriteCodes(kInverterPagesPort, "0F05", "0000,0000,0000,0000")}));
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x0310), 17);
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x0311), 9);
}

// IO terminals, digital outputs and relays: RLY, DO1, DO2 in one block,
// RLYA and RLYB in another; 33 (not offered) shows and goes as DO2's 5.
void InverterPagesEndToEnd::DigitalOutputTab() {
  SCOPED_TRACE("digital outputs");
  e2e::User& u = user();
  cloud().SetRegisters(kInverterPagesPort, 0x0300, {1, 14, 33});  // F300 RLY, F301 DO1, F302 DO2
  cloud().SetRegisters(kInverterPagesPort, 0x0F00, {2, 3});       // RLYA, RLYB
  u.ClickEntry("100", Pick("数字量输出", "Digital outputs"));
  std::size_t mark = cloud().Mark();
  u.Click("1556");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark), (Lines{ScanRead(kInverterPagesPort, "300", 3), ScanRead(kInverterPagesPort, "F00", 2)}));
  // RLY and RLYA differ from a new project's.
  EXPECT_EQ(u.WaitText("2281", Pick("1:变频器运行中", "1:Running")), Pick("1:变频器运行中", "1:Running"));
  EXPECT_EQ(u.Text("1555"), Pick("14:运行准备就绪", "14:Ready to run"));
  EXPECT_EQ(u.Text("1625"), Pick("5:频率水平检测FDT1", "5:Frequency level FDT1"));
  EXPECT_EQ(u.Text("2282"), Pick("2:频率到达", "2:Frequency reached"));
  EXPECT_EQ(u.Text("1117"), "DO2");

  u.Choose("1555", Pick("22:电流到达", "22:Current reached"));
  mark = cloud().Mark();
  u.Click("1557");
  EXPECT_EQ(u.Answer(), Downloaded());
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{WriteCodes(kInverterPagesPort, "0300", "0001,0016,0005"), WriteCodes(kInverterPagesPort, "0F00", "0002,0003")}));
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x0301), 22);
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x0302), 5);
}

// Basic parameters, acceleration and deceleration: a new project's "-"
// times refuse Download; two block reads (F118 read but not used); a time
// rounded below its range refused; two blocks and F119 alone written.
void InverterPagesEndToEnd::RampTab() {
  SCOPED_TRACE("acceleration and deceleration");
  e2e::User& u = user();
  cloud().SetRegisters(kInverterPagesPort, 0x010E, {150, 160, 500, 510, 5000, 1});  // F114-F119
  cloud().SetRegisters(kInverterPagesPort, 0x0304, {250, 300, 1});                   // F304-F306
  u.OpenTreePage({Settings(), Pick("基本参数", "Basic parameters")});
  u.ClickEntry("100", Pick("加减速时间", "Acceleration/deceleration"));
  EXPECT_EQ(u.Text("1639"), "-");
  std::size_t mark = cloud().Mark();
  u.Click("1638");
  EXPECT_EQ(u.Answer(), NoDash());
  EXPECT_EQ(cloud().LinesSince(mark), Lines{});

  u.Click("1637");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark), (Lines{ScanRead(kInverterPagesPort, "10E", 6), ScanRead(kInverterPagesPort, "304", 3)}));
  EXPECT_EQ(u.WaitText("1639", "15.0"), "15.0");
  EXPECT_EQ(u.Text("1641"), "16.0");
  EXPECT_EQ(u.Text("1636"), "50.0");
  EXPECT_EQ(u.Text("1642"), "51.0");
  EXPECT_EQ(u.Text("1630"), "25.0");
  EXPECT_EQ(u.Text("32776"), "30.0");
  EXPECT_EQ(u.Text("1632"), Pick("1:0～最大频率", "1:0~Maximum frequency"));
  EXPECT_EQ(u.Text("1645"), Pick("1:S曲线", "1:S-curve"));

  // 0.04 s rounds to 0.0, below the range; the edit shows the value read.
  u.Type("1639", "0.04");
  u.Press("Tab");
  EXPECT_EQ(u.Answer(), Pick("F114的输入值超限，请输入0.1～3000.0的数据！",
                             "The Value of F114 is out of range,Data Range is :0.1～3000.0!"));
  EXPECT_EQ(u.WaitText("1639", "15.0"), "15.0");

  u.Type("1639", "12.5");
  u.Type("1630", "40");
  u.Choose("1645", Pick("0:直线", "0:Linear"));
  u.Choose("1632", Pick("0:0～50.00Hz", "0:0~50.00Hz"));
  mark = cloud().Mark();
  u.Click("1638");
  EXPECT_EQ(u.Answer(), Downloaded());
  // 125, 160, 500, 510; 400, 300, 0; then F119 0.
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{WriteCodes(kInverterPagesPort, "010E", "007D,00A0,01F4,01FE"), WriteCodes(kInverterPagesPort, "0304", "0190,012C,0000"),
                   ScanWrite(kInverterPagesPort, "113", "0")}));
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x010E), 125);
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x0304), 400);
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x0306), 0);
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x0113), 0);
}

// Basic parameters, start: four reads; F113 above F111 refused; five
// blocks and two single registers written (F139 as entry + 1).
void InverterPagesEndToEnd::StartTab() {
  SCOPED_TRACE("start parameters");
  e2e::User& u = user();
  cloud().SetRegisters(kInverterPagesPort, 0x0109, {50, 15, 6000, 100, 4000});  // F109-F113
  cloud().SetRegister(kInverterPagesPort, 0x0112, 5000);                         // F118
  const std::vector<uint16_t> curve = {2, 7, 3, 100, 5, 500, 13, 1000, 24, 2000, 45, 3000, 63, 4000, 81};
  cloud().SetRegisters(kInverterPagesPort, 0x0125, curve);                       // F137-F151
  cloud().SetRegisters(kInverterPagesPort, 0x0600, {1, 150, 60, 90, 250, 300});  // F600-F605
  cloud().SetRegisters(kInverterPagesPort, 0x060D, {1, 0, 30});                  // F613-F615
  cloud().SetRegister(kInverterPagesPort, 0x0629, 12);                           // F641
  u.ClickEntry("100", Pick("起动参数", "Start parameters"));
  // A new project has no F641 and F138 yet.
  EXPECT_EQ(u.Text("2017"), "-");
  EXPECT_EQ(u.Text("1621"), "-");
  std::size_t mark = cloud().Mark();
  u.Click("1628");
  EXPECT_EQ(u.Answer(), NoDash());
  EXPECT_EQ(cloud().LinesSince(mark), Lines{});

  u.Click("1640");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark), (Lines{ScanRead(kInverterPagesPort, "109", 10), ScanRead(kInverterPagesPort, "125", 15),
                                             ScanRead(kInverterPagesPort, "600", 16), ScanRead(kInverterPagesPort, "629")}));
  EXPECT_EQ(u.WaitText("1560", "60.00"), "60.00");
  EXPECT_EQ(u.Text("1629"), "1.00");
  EXPECT_EQ(u.Text("1644"), "40.00");
  EXPECT_EQ(u.Text("1631"), "50.00");
  EXPECT_EQ(u.Text("1643"), "0.50");
  EXPECT_EQ(u.Text("1646"), "1.5");
  EXPECT_EQ(u.Text("1648"), "30");
  EXPECT_EQ(u.Text("2017"), "12");
  EXPECT_EQ(u.Text("1621"), "7");
  EXPECT_EQ(u.Text("1649"), "1.50");
  EXPECT_EQ(u.Text("1650"), "60");
  EXPECT_EQ(u.Text("2489"), "90");
  EXPECT_EQ(u.Text("1651"), "2.50");
  EXPECT_EQ(u.Text("2490"), "3.00");
  EXPECT_EQ(u.Text("1527"), "1.00");
  EXPECT_EQ(u.Text("1529"), "40.00");
  EXPECT_EQ(u.Text("1517"), "81");
  EXPECT_EQ(u.Text("1647"), Pick("1:有效", "1:Valid"));
  EXPECT_EQ(u.Text("1485"), Pick("1:起动前制动", "1:Braking before start"));
  EXPECT_EQ(u.Text("1483"), Pick("2:用户自定义多点补偿", "2:User-defined multipoint"));
  EXPECT_EQ(u.Text("2021"), Pick("3:1.7次幂", "3:Power 1.7"));

  // F113 is bounded by F111 (60.00).
  u.Type("1644", "70");
  u.Press("Tab");
  EXPECT_EQ(u.Answer(), Pick("F113的输入值超限，请输入F112～F111的数据！",
                             "The Value of F113 is out of range,Data Range is :F112～F111!"));
  EXPECT_EQ(u.WaitText("1644", "40.00"), "40.00");

  u.Type("1643", "0.29");
  u.Type("1521", "6");
  u.Choose("2021", Pick("1:1.5次幂", "1:Power 1.5"));
  mark = cloud().Mark();
  u.Click("1628");
  EXPECT_EQ(u.Answer(), Downloaded());
  // F109 0.29 Hz as 29; F142 6.00 Hz as 600; F139 entry 0 as 1.
  std::vector<uint16_t> written = curve;
  written[2] = 1;
  written[5] = 600;
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{WriteCodes(kInverterPagesPort, "0109", "001D,000F,1770,0064,0FA0"),
                   WriteCodes(kInverterPagesPort, "0600", "0001,0096,003C,005A,00FA,012C"), WriteCodes(kInverterPagesPort, "060D", "0001,0000,001E"),
                   WriteCodes(kInverterPagesPort, "0125", Words(written, 0, 15).c_str()), ScanWrite(kInverterPagesPort, "112", "1388"),
                   ScanWrite(kInverterPagesPort, "629", "C")}));
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x0109), 29);
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x0127), 1);
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x012A), 600);
}

// Basic parameters, stop: the DC-braking group is shown, checked and
// written only for stop mode 2, each register alone.
void InverterPagesEndToEnd::StopTab() {
  SCOPED_TRACE("stop mode");
  e2e::User& u = user();
  cloud().SetRegister(kInverterPagesPort, 0x0209, 2);    // F209
  cloud().SetRegister(kInverterPagesPort, 0x0638, 120);  // F656 1.20 s
  u.ClickEntry("100", Pick("停机方式", "Stop mode"));
  // A new project stops by deceleration: no DC-braking group.
  EXPECT_EQ(u.Text("1675"), Pick("0:减速停车", "0:Decelerate to stop"));
  EXPECT_FALSE(u.Shown("1672"));
  std::size_t mark = cloud().Mark();
  u.Click("1670");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark), (Lines{ScanRead(kInverterPagesPort, "209"), ScanRead(kInverterPagesPort, "600", 6), ScanRead(kInverterPagesPort, "638")}));
  EXPECT_EQ(u.WaitText("1675", Pick("2:减速+直流制动", "2:Decelerate, then DC braking")),
            Pick("2:减速+直流制动", "2:Decelerate, then DC braking"));
  EXPECT_EQ(u.WaitText("1672", "90"), "90");
  EXPECT_EQ(u.Text("1676"), Pick("1:起动前制动", "1:Braking before start"));
  EXPECT_EQ(u.Text("1653"), "1.50");
  EXPECT_EQ(u.Text("1673"), "3.00");
  EXPECT_EQ(u.Text("1674"), "1.20");

  u.Type("1672", "101");
  u.Press("Tab");
  EXPECT_EQ(u.Answer(), Pick("F603的输入值超限，请输入0～100的数据！",
                             "The Value of F603 is out of range,Data Range is :0～100!"));
  EXPECT_EQ(u.WaitText("1672", "90"), "90");

  u.Type("1674", "2.5");
  u.Choose("1676", Pick("3:起动前及停机时制动", "3:Braking before start and at stop"));
  mark = cloud().Mark();
  u.Click("1671");
  EXPECT_EQ(u.Answer(), Downloaded());
  // F209, F603, F605, F656, F600, F601.
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{ScanWrite(kInverterPagesPort, "209", "2"), ScanWrite(kInverterPagesPort, "603", "5A"), ScanWrite(kInverterPagesPort, "605", "12C"),
                   ScanWrite(kInverterPagesPort, "638", "FA"), ScanWrite(kInverterPagesPort, "600", "3"), ScanWrite(kInverterPagesPort, "601", "96")}));
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x0638), 250);
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x0600), 3);

  // Coasting: the group goes; F209 alone.
  u.Choose("1675", Pick("1:自由停车", "1:Coast to stop"));
  EXPECT_FALSE(u.Shown("1672"));
  mark = cloud().Mark();
  u.Click("1671");
  EXPECT_EQ(u.Answer(), Downloaded());
  EXPECT_EQ(cloud().LinesSince(mark), Lines{ScanWrite(kInverterPagesPort, "209", "1")});
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x0209), 1);
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x0603), 90);
}

// Frequency source: the auxiliary group only for a combined selection;
// F207 and F203 alone, then F204-F206, each register alone.
void InverterPagesEndToEnd::FrequencySourcePage() {
  SCOPED_TRACE("frequency source");
  e2e::User& u = user();
  cloud().SetRegisters(kInverterPagesPort, 0x0203, {1, 2, 1, 80, 1});  // F203-F207
  u.OpenTreePage({Settings(), Pick("频率源", "Frequency source")});
  EXPECT_EQ(u.Text("1655"), "0:X");  // a new project: X alone
  EXPECT_FALSE(u.Shown("1689"));
  std::size_t mark = cloud().Mark();
  u.Click("1764");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark), Lines{ScanRead(kInverterPagesPort, "203", 5)});
  EXPECT_EQ(u.WaitText("1655", "1:X+Y"), "1:X+Y");
  EXPECT_EQ(u.Text("1688"), Pick("1:外部模拟量AI1", "1:External analog AI1"));
  EXPECT_EQ(u.WaitText("1689", Pick("2:外部模拟量AI2", "2:External analog AI2")),
            Pick("2:外部模拟量AI2", "2:External analog AI2"));
  EXPECT_EQ(u.Text("1690"), Pick("1:相对主频率X", "1:Relative to main frequency X"));
  EXPECT_EQ(u.Text("1691"), "80");

  u.Type("1691", "101");
  u.Press("Tab");
  EXPECT_EQ(u.Answer(), Pick("F206的输入值超限，请输入0～100的数据！",
                             "The Value of F206 is out of range,Data Range is :0～100!"));
  EXPECT_EQ(u.WaitText("1691", "80"), "80");

  u.Choose("1689", Pick("4:段速控制", "4:Multi-step speed"));
  u.Type("1691", "65");
  u.Press("Tab");
  mark = cloud().Mark();
  u.Click("1687");
  EXPECT_EQ(u.Answer(), Downloaded());
  EXPECT_EQ(cloud().LinesSince(mark), (Lines{ScanWrite(kInverterPagesPort, "207", "1"), ScanWrite(kInverterPagesPort, "203", "1"),
                                             ScanWrite(kInverterPagesPort, "204", "4"), ScanWrite(kInverterPagesPort, "205", "1"),
                                             ScanWrite(kInverterPagesPort, "206", "41")}));
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x0204), 4);
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x0206), 65);

  u.Choose("1655", "0:X");
  EXPECT_FALSE(u.Shown("1689"));
  mark = cloud().Mark();
  u.Click("1687");
  EXPECT_EQ(u.Answer(), Downloaded());
  EXPECT_EQ(cloud().LinesSince(mark), (Lines{ScanWrite(kInverterPagesPort, "207", "0"), ScanWrite(kInverterPagesPort, "203", "1")}));
  EXPECT_EQ(cloud().Register(kInverterPagesPort, 0x0207), 0);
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
  AnalogInputTab();
  DigitalInputTab();
  DigitalOutputTab();
  MultiStepPage();
  CommandSourcePage();
  RampTab();
  StartTab();
  StopTab();
  FrequencySourcePage();
  ReopenedProjectKeepsSpeedLoop();
}

TEST_F(InverterPagesEndToEnd, Model100InEnglish) {
  StartProgram(kEnglish, 100, U("QX71"));
  ConnectThroughCloud(e2e::kDemoInverterPort);
  SpeedLoopPage();
  AnalogOutputTab();
  AnalogInputTab();
  DigitalInputTab();
  DigitalOutputTab();
  MultiStepPage();
  CommandSourcePage();
  RampTab();
  StartTab();
  StopTab();
  FrequencySourcePage();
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

  // This model's settings have none of the terminal, basic-parameter,
  // multi-step and source pages.
  EXPECT_TRUE(u.HasEntry("CProjTreeView", U("Speed loop")));
  for (const char* page :
       {"IO terminals", "Basic parameters", "Multi-step speed", "Command source", "Frequency source"}) {
    EXPECT_FALSE(u.HasEntry("CProjTreeView", U(page))) << page;
  }
}

// Model 107 (a port named after it, "QA2"): AI1 alone with its gain in
// thousandths whatever F770; DO2, RLYA and RLYB hidden; the third F119
// entry; the start tab without speed tracking, without the "-"
// check and with three reads; F602 and F603 up to 15; the frequency
// source's reserved entries, nine selections and F206 up to 150.
TEST_F(InverterPagesEndToEnd, Model107TerminalsEntriesAndRanges) {
  constexpr int kPort107 = 5;
  cloud().AddPort(kPort107, "QA2", "QX71");
  StartProgram(kChinese, 107, U("QA2"));
  ConnectThroughCloud(U("QA2"));
  e2e::User& u = user();

  SCOPED_TRACE("model 107");
  // F400-F405; this drive's F770 is 1000.
  cloud().SetRegisters(kPort107, 0x0400, {10, 1500, 1000, 2000, 100, 10});
  std::size_t mark = cloud().Mark();
  u.OpenTreePage({Settings(), U("IO端子配置")});
  EXPECT_EQ(cloud().WaitForLines(mark, 1), Lines{ScanRead(kPort107, "103", 3)});
  u.ClickEntry("100", U("模拟量输入"));
  mark = cloud().Mark();
  u.Click("1526");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{ScanRead(kPort107, "746"), ScanRead(kPort107, "400", 18), ScanRead(kPort107, "31F", 3)}));
  EXPECT_EQ(u.WaitText("2031", "1.50"), "1.50");
  EXPECT_EQ(u.Text("2033"), "2.00");
  EXPECT_EQ(u.Text("1507"), "1.0");  // F404 in hundredths, shown with one decimal
  EXPECT_EQ(u.Text("1559"), "512");
  EXPECT_FALSE(u.Shown("2052"));  // AI2
  EXPECT_FALSE(u.Shown("2054"));  // AI3
  EXPECT_FALSE(u.Shown("1586"));

  // Digital outputs: DO2, RLYA and RLYB hidden; the relays still read.
  u.ClickEntry("100", U("数字量输出"));
  mark = cloud().Mark();
  u.Click("1556");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark), (Lines{ScanRead(kPort107, "300", 3), ScanRead(kPort107, "F00", 2)}));
  EXPECT_FALSE(u.Shown("1625"));
  EXPECT_FALSE(u.Shown("2282"));

  // Acceleration: the third F119 entry goes as 2.
  cloud().SetRegisters(kPort107, 0x010E, {150, 160, 500, 510, 5000, 0});
  cloud().SetRegisters(kPort107, 0x0304, {250, 300, 0});
  u.OpenTreePage({Settings(), U("基本参数")});
  u.ClickEntry("100", U("加减速时间"));
  mark = cloud().Mark();
  u.Click("1637");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark), (Lines{ScanRead(kPort107, "10E", 6), ScanRead(kPort107, "304", 3)}));
  u.Choose("1632", U("2:0～目标频率"));
  mark = cloud().Mark();
  u.Click("1638");
  EXPECT_EQ(u.Answer(), Downloaded());
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{WriteCodes(kPort107, "010E", "0096,00A0,01F4,01FE"), WriteCodes(kPort107, "0304", "00FA,012C,0000"),
                   ScanWrite(kPort107, "113", "2")}));
  EXPECT_EQ(cloud().Register(kPort107, 0x0113), 2);

  // Start: no speed tracking; a new project's "-" F138 does not stop the
  // download, which leaves out 0x060D and 0x0629.
  u.ClickEntry("100", U("起动参数"));
  EXPECT_EQ(u.Text("1621"), "-");
  EXPECT_FALSE(u.Shown("1647"));
  EXPECT_FALSE(u.Shown("1648"));
  EXPECT_FALSE(u.Shown("2017"));
  mark = cloud().Mark();
  u.Click("1628");
  EXPECT_EQ(u.Answer(), Downloaded());
  EXPECT_EQ(Heads(cloud().LinesSince(mark)),
            Heads({WriteCodes(kPort107, "0109", ""), WriteCodes(kPort107, "0600", ""), WriteCodes(kPort107, "0125", ""),
                   ScanWrite(kPort107, "112", "")}));
  cloud().SetRegisters(kPort107, 0x0600, {0, 100, 10, 5, 50, 50});  // F600-F605
  mark = cloud().Mark();
  u.Click("1640");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{ScanRead(kPort107, "109", 10), ScanRead(kPort107, "125", 15), ScanRead(kPort107, "600", 16)}));
  EXPECT_EQ(u.WaitText("1650", "10"), "10");
  u.Type("1650", "16");
  u.Press("Tab");
  EXPECT_EQ(u.Answer(), U("F602的输入值超限，请输入0～15的数据！"));
  EXPECT_EQ(u.WaitText("1650", "10"), "10");

  // Stop: the stop tab's own F603 (5 in a new project of this model), up to 15.
  u.ClickEntry("100", U("停机方式"));
  u.Choose("1675", U("2:减速+直流制动"));
  EXPECT_EQ(u.WaitText("1672", "5"), "5");
  u.Type("1672", "16");
  u.Press("Tab");
  EXPECT_EQ(u.Answer(), U("F603的输入值超限，请输入0～15的数据！"));
  EXPECT_EQ(u.WaitText("1672", "5"), "5");

  // Frequency source: 2 and 6 reserved, selection 8 offered, F206 to 150.
  cloud().SetRegisters(kPort107, 0x0203, {2, 6, 0, 150, 8});  // F203-F207
  u.OpenTreePage({Settings(), U("频率源")});
  mark = cloud().Mark();
  u.Click("1764");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark), Lines{ScanRead(kPort107, "203", 5)});
  EXPECT_EQ(u.WaitText("1655", "8:Y*(F111+X)/F111"), "8:Y*(F111+X)/F111");
  EXPECT_EQ(u.Text("1688"), U("2:保留"));
  EXPECT_EQ(u.WaitText("1689", U("6:保留")), U("6:保留"));
  EXPECT_EQ(u.Text("1691"), "150");
  u.Type("1691", "151");
  u.Press("Tab");
  EXPECT_EQ(u.Answer(), U("F206的输入值超限，请输入0～150的数据！"));
  EXPECT_EQ(u.WaitText("1691", "150"), "150");
  mark = cloud().Mark();
  u.Click("1687");
  EXPECT_EQ(u.Answer(), Downloaded());
  EXPECT_EQ(cloud().LinesSince(mark), (Lines{ScanWrite(kPort107, "207", "8"), ScanWrite(kPort107, "203", "2"),
                                             ScanWrite(kPort107, "204", "6"), ScanWrite(kPort107, "205", "0"),
                                             ScanWrite(kPort107, "206", "96")}));
}

// Model 101 ("QB4L"): the AI settings in hundredths (F770 3000 on this
// drive); "22:Reserved" on DO1 and RLY, no DO2 and no second relay block;
// three directions (a drive's 4 goes back as 0); the frequency source's
// reserved entry 3.
TEST_F(InverterPagesEndToEnd, Model101TerminalsEntriesAndRanges) {
  constexpr int kPort101 = 6;
  cloud().AddPort(kPort101, "QB4L", "QX71");
  StartProgram(kEnglish, 101, U("QB4L"));
  ConnectThroughCloud(U("QB4L"));
  e2e::User& u = user();

  SCOPED_TRACE("model 101");
  // F400-F417 in hundredths (F770 3000 on this drive).
  const std::vector<uint16_t> settings = {10, 150, 1000, 200, 10, 10, 0, 100, 1000,
                                          200, 10, 10, 0, 100, 1000, 200, 10, 10};
  cloud().SetRegisters(kPort101, 0x0400, settings);
  std::size_t mark = cloud().Mark();
  u.OpenTreePage({Settings(), U("IO terminals")});
  EXPECT_EQ(cloud().WaitForLines(mark, 1), Lines{ScanRead(kPort101, "103", 3)});
  u.ClickEntry("100", U("Analog inputs"));
  mark = cloud().Mark();
  u.Click("1526");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(u.WaitText("2031", "1.50"), "1.50");
  EXPECT_EQ(u.Text("2033"), "2.00");
  u.Type("2031", "1.25");
  u.Press("Tab");
  mark = cloud().Mark();
  u.Click("1599");
  EXPECT_EQ(u.Answer(), Downloaded());
  std::vector<uint16_t> written = settings;
  written[1] = 125;
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{ScanRead(kPort101, "746"), WriteCodes(kPort101, "0400", Words(written, 0, 18).c_str())}));
  EXPECT_EQ(cloud().Register(kPort101, 0x0401), 125);

  cloud().SetRegisters(kPort101, 0x0300, {22, 22, 5});  // RLY, DO1, DO2
  u.ClickEntry("100", U("Digital outputs"));
  mark = cloud().Mark();
  u.Click("1556");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark), Lines{ScanRead(kPort101, "300", 3)});
  EXPECT_EQ(u.WaitText("1555", "22:Reserved"), "22:Reserved");
  EXPECT_EQ(u.Text("2281"), "22:Reserved");
  EXPECT_FALSE(u.Shown("1625"));
  EXPECT_FALSE(u.Shown("2282"));
  mark = cloud().Mark();
  u.Click("1557");
  EXPECT_EQ(u.Answer(), Downloaded());
  EXPECT_EQ(cloud().LinesSince(mark), Lines{WriteCodes(kPort101, "0300", "0016,0016,0005")});

  cloud().SetRegisters(kPort101, 0x0200, {1, 2, 4});         // F200-F202
  cloud().SetRegisters(kPort101, 0x0118, {1250, 150, 300});  // F124-F126
  cloud().SetRegister(kPort101, 0x0208, 1);                  // F208
  u.OpenTreePage({Settings(), U("Command source")});
  mark = cloud().Mark();
  u.Click("1681");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark), (Lines{ScanRead(kPort101, "200", 9), ScanRead(kPort101, "118", 3)}));
  EXPECT_EQ(u.WaitText("1332", "15.0"), "15.0");
  mark = cloud().Mark();
  u.Click("1682");
  EXPECT_EQ(u.Answer(), Downloaded());
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{WriteCodes(kPort101, "0200", "0001,0002,0000"), WriteCodes(kPort101, "0118", "04E2,0096,012C"),
                   ScanWrite(kPort101, "208", "1")}));
  EXPECT_EQ(cloud().Register(kPort101, 0x0202), 0);

  cloud().SetRegisters(kPort101, 0x0203, {3, 3, 0, 50, 1});  // F203-F207
  u.OpenTreePage({Settings(), U("Frequency source")});
  mark = cloud().Mark();
  u.Click("1764");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(u.WaitText("1655", "1:X+Y"), "1:X+Y");
  EXPECT_EQ(u.Text("1688"), "3:Reserved");
  EXPECT_EQ(u.WaitText("1689", "3:Reserved"), "3:Reserved");
  mark = cloud().Mark();
  u.Click("1687");
  EXPECT_EQ(u.Answer(), Downloaded());
  EXPECT_EQ(cloud().LinesSince(mark), (Lines{ScanWrite(kPort101, "207", "1"), ScanWrite(kPort101, "203", "3"),
                                             ScanWrite(kPort101, "204", "3"), ScanWrite(kPort101, "205", "0"),
                                             ScanWrite(kPort101, "206", "32")}));
}

// Model 104 ("RM44"): AI3 hidden; no DIA-DID (0x0F05 neither read nor
// written); the relay captions "RLY2" and "RLY" and no second relay
// block; five directions; the frequency source's reserved entry 6.
TEST_F(InverterPagesEndToEnd, Model104TerminalsEntriesAndRanges) {
  constexpr int kPort104 = 7;
  cloud().AddPort(kPort104, "RM44", "QX71");
  StartProgram(kChinese, 104, U("RM44"));
  ConnectThroughCloud(U("RM44"));
  e2e::User& u = user();

  SCOPED_TRACE("model 104");
  std::size_t mark = cloud().Mark();
  u.OpenTreePage({Settings(), U("IO端子配置")});
  EXPECT_EQ(cloud().WaitForLines(mark, 1), Lines{ScanRead(kPort104, "103", 3)});
  cloud().SetRegisters(kPort104, 0x0400, {10, 150, 1000, 200, 10, 10, 20, 150, 1000, 200, 10, 10});  // F400-F411
  u.ClickEntry("100", U("模拟量输入"));
  mark = cloud().Mark();
  u.Click("1526");
  EXPECT_EQ(u.Answer(), Uploaded());
  // F770 1200 on this drive: the gains in hundredths.
  EXPECT_EQ(u.WaitText("2031", "1.50"), "1.50");
  EXPECT_EQ(u.Text("2052"), "0.20");  // AI2
  EXPECT_EQ(u.Text("2038"), "1.50");
  EXPECT_FALSE(u.Shown("2054"));  // AI3
  EXPECT_FALSE(u.Shown("1528"));

  cloud().SetRegisters(kPort104, 0x0310, {11, 9, 15, 16, 7, 8, 0, 0});  // F316-F323
  u.ClickEntry("100", U("数字量输入"));
  mark = cloud().Mark();
  u.Click("1626");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark), (Lines{ScanRead(kPort104, "310", 8), ScanRead(kPort104, "100B")}));
  EXPECT_EQ(u.WaitText("1542", U("有效")), U("有效"));
  EXPECT_FALSE(u.Shown("2277"));
  mark = cloud().Mark();
  u.Click("1554");
  EXPECT_EQ(u.Answer(), Downloaded());
  EXPECT_EQ(cloud().LinesSince(mark), Lines{WriteCodes(kPort104, "0310", "000B,0009,000F,0010,0007,0008,0000,0000")});

  cloud().SetRegisters(kPort104, 0x0300, {1, 14, 5});  // F300-F302
  u.ClickEntry("100", U("数字量输出"));
  EXPECT_EQ(u.Text("1117"), "RLY2");
  EXPECT_EQ(u.Text("1118"), "RLY");
  mark = cloud().Mark();
  u.Click("1556");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(cloud().LinesSince(mark), Lines{ScanRead(kPort104, "300", 3)});
  mark = cloud().Mark();
  u.Click("1557");
  EXPECT_EQ(u.Answer(), Downloaded());
  EXPECT_EQ(cloud().LinesSince(mark), Lines{WriteCodes(kPort104, "0300", "0001,000E,0005")});

  cloud().SetRegisters(kPort104, 0x0200, {1, 2, 4});         // F200-F202
  cloud().SetRegisters(kPort104, 0x0118, {1250, 150, 300});  // F124-F126
  cloud().SetRegister(kPort104, 0x0208, 2);                  // F208
  u.OpenTreePage({Settings(), U("命令源")});
  mark = cloud().Mark();
  u.Click("1681");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(u.WaitText("1677", U("4:通讯给定")), U("4:通讯给定"));
  mark = cloud().Mark();
  u.Click("1682");
  EXPECT_EQ(u.Answer(), Downloaded());
  EXPECT_EQ(cloud().LinesSince(mark),
            (Lines{WriteCodes(kPort104, "0200", "0001,0002,0004"), WriteCodes(kPort104, "0118", "04E2,0096,012C"),
                   ScanWrite(kPort104, "208", "2")}));

  cloud().SetRegisters(kPort104, 0x0203, {6, 6, 0, 50, 1});  // F203-F207
  u.OpenTreePage({Settings(), U("频率源")});
  u.Click("1764");
  EXPECT_EQ(u.Answer(), Uploaded());
  EXPECT_EQ(u.WaitText("1688", U("6:保留")), U("6:保留"));
  EXPECT_EQ(u.WaitText("1689", U("6:外部模拟量AI3")), U("6:外部模拟量AI3"));
}

}  // namespace

// --- every setting page: each value on the row of its caption, nothing cut ---

namespace {

// The parameter code a caption names in brackets ("（F704）", "(F600)").
QString CodeNamed(const QString& caption) {
  static const QRegularExpression code(QStringLiteral("[（(]\\s*([A-Z][0-9A-F]{3})\\s*[）)]"));
  const QRegularExpressionMatch m = code.match(caption);
  return m.hasMatch() ? m.captured(1) : QString();
}

struct Tab {
  const char* zh;
  const char* en;
  const char* formClass;
};
struct TreePage {
  const char* zh;
  const char* en;
  std::vector<Tab> tabs;  // one without a caption: the page has no tabs
};

const std::vector<TreePage>& SettingPages() {
  static const std::vector<TreePage> pages = {
      {"控制模式", "Control mode", {{nullptr, nullptr, "CIMSCFormView"}}},
      {"故障与保护",
       "Faults and protection",
       {{"过载保护", "Overload", "CIMSPTOLFormView"},
        {"缺相保护", "Phase loss", "CIMSPTPLFormView"},
        {"过热保护", "Overheat", "CIMSPTOHFormView"},
        {"自由停机", "Free stop", "CIMSPTSWFormView"},
        {"零电流检测", "Zero current", "CIMSPTZCDFormView"},
        {"其他保护", "Other protections", "CIMSPTOPFormView"}}},
      {"速度环配置", "Speed loop", {{nullptr, nullptr, "CIMSSRFormView"}}},
      {"转矩控制",
       "Torque control",
       {{"转矩给定", "Torque reference", "CIMSTCTGFormView"},
        {"偏置转矩", "Bias torque", "CIMSTCDMGFormView"},
        {"电动转矩限定", "Motoring torque limit", "CIMSTCETLFormView"},
        {"再生转矩限定", "Regenerative torque limit", "CIMSTCRTLFormView"}}},
      {"IO端子配置",
       "IO terminals",
       {{"模拟量输入", "Analog inputs", "CIIOSetAIFormView"},
        {"模拟量输出", "Analog outputs", "CIIOSetAOFormView"},
        {"数字量输入", "Digital inputs", "CIIOSetDIFormView"},
        {"数字量输出", "Digital outputs", "CIIOSetDOFormView"}}},
      {"基本参数",
       "Basic parameters",
       {{"加减速时间", "Acceleration/deceleration", "CIBPDTFormView"},
        {"起动参数", "Start parameters", "CIBPSPFormView"},
        {"停机方式", "Stop mode", "CIBPSDPFormView"}}},
      {"段速设置", "Multi-step speed", {{nullptr, nullptr, "CIMSFormView"}}},
      {"命令源", "Command source", {{nullptr, nullptr, "CICSFormView"}}},
      {"频率源", "Frequency source", {{nullptr, nullptr, "CIFSFormView"}}},
  };
  return pages;
}

}  // namespace

// What is wrong on the page shown: a shown edit or list not on the row of
// the caption naming its code (to its left), a text that does not fit its
// control. Read through the probe: positions and texts as the user sees them.
QStringList InverterPagesEndToEnd::LayoutFaults(const char* formClass, uint16_t model) {
  e2e::User& u = user();
  const pages::PageDescriptor* spec = pages::FindPage(formClass);
  if (spec == nullptr) return {QStringLiteral("no page ") + QString::fromLatin1(formClass)};
  QStringList faults;
  auto name = [](int id) { return QString::number(id); };
  // The shown labels of the page with their texts.
  struct Shown {
    QString text;
    QRect rect;
  };
  std::vector<Shown> labels;
  std::vector<int> seen;
  for (const pages::LabelSpec& l : spec->labels) {
    if (!l.models.Has(model) || std::count(seen.begin(), seen.end(), l.id)) continue;
    seen.push_back(l.id);
    const std::optional<QRect> at = u.Where(name(l.id));
    if (!at) continue;
    labels.push_back({u.Text(name(l.id)), *at});
    if (const std::optional<QString> cut = u.Cut(name(l.id))) faults << QStringLiteral("label %1 cut: %2").arg(l.id).arg(*cut);
  }
  for (const pages::ValueSpec& v : spec->values) {
    if (v.id == 0 || pages::ActiveValue(*spec, model, v.id) != &v) continue;
    const std::optional<QRect> at = u.Where(name(v.id));
    if (!at) continue;
    if (const std::optional<QString> cut = u.Cut(name(v.id))) faults << QStringLiteral("value %1 cut: %2").arg(v.id).arg(*cut);
    const QString unit = QStringLiteral("unit%1").arg(v.id);
    if (u.Where(unit)) {
      if (const std::optional<QString> cut = u.Cut(unit)) faults << QStringLiteral("unit of %1 cut: %2").arg(v.id).arg(*cut);
    }
    const QString code = QString::fromLatin1(v.code);
    bool named = false, beside = false;
    for (const Shown& l : labels) {
      if (code.isEmpty() || CodeNamed(l.text) != code) continue;
      named = true;
      const bool sameRow = std::abs(l.rect.center().y() - at->center().y()) <= std::min(l.rect.height(), at->height()) / 2;
      beside = beside || (sameRow && l.rect.right() < at->left());
    }
    if (named && !beside) {
      faults << QStringLiteral("%1 (control %2) is not on the row of its caption").arg(code).arg(v.id);
    }
  }
  return faults;
}

void InverterPagesEndToEnd::EverySettingPageLaysOutItsValues(uint16_t model) {
  e2e::User& u = user();
  const QString shots = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/../screenshots");
  QDir().mkpath(shots);
  QStringList checked;
  for (const TreePage& page : SettingPages()) {
    // Pages the model does not have are not in its tree (or lack the tab).
    const bool any = std::any_of(page.tabs.begin(), page.tabs.end(), [&](const Tab& t) {
      const pages::PageDescriptor* spec = pages::FindPage(t.formClass);
      return spec != nullptr && spec->models.Has(model);
    });
    const QString title = Pick(page.zh, page.en);
    if (!any || !u.HasEntry(QStringLiteral("CProjTreeView"), title)) continue;
    SCOPED_TRACE(title.toStdString());
    u.OpenTreePage({Settings(), title});
    for (const Tab& tab : page.tabs) {
      const pages::PageDescriptor* spec = pages::FindPage(tab.formClass);
      if (spec == nullptr || !spec->models.Has(model)) continue;
      if (tab.zh != nullptr && u.HasEntry("100", Pick(tab.zh, tab.en))) u.ClickEntry("100", Pick(tab.zh, tab.en));
      u.Control(QString::fromLatin1(tab.formClass));  // shown, its opening reads done
      const QStringList faults = LayoutFaults(tab.formClass, model);
      EXPECT_TRUE(faults.isEmpty()) << tab.formClass << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
      u.SaveScreen(QStringLiteral("%1/velmora-layout-%2-%3-%4.png")
                       .arg(shots, QString::fromLatin1(tab.formClass))
                       .arg(model)
                       .arg(Pick("zh", "en")));
      checked << QString::fromLatin1(tab.formClass);
    }
    u.CloseTab(QStringLiteral("MdiTabs"), title);
  }
  // Model 107's tree has no speed-loop and torque pages, model 200's only
  // the control mode, speed loop and torque reference.
  const qsizetype expected = model == 200 ? 3 : model == 107 ? 16 : 20;
  EXPECT_GE(checked.size(), expected) << checked.join(QLatin1Char(' ')).toStdString();
}

TEST_F(InverterPagesEndToEnd, EveryPageOfModel100StandsBesideItsCaptionsInChinese) {
  StartProgram(kChinese, 100, U("QX71"));
  ConnectThroughCloud(e2e::kDemoInverterPort);
  EverySettingPageLaysOutItsValues(100);
}

TEST_F(InverterPagesEndToEnd, EveryPageOfModel100StandsBesideItsCaptionsInEnglish) {
  StartProgram(kEnglish, 100, U("QX71"));
  ConnectThroughCloud(e2e::kDemoInverterPort);
  EverySettingPageLaysOutItsValues(100);
}

// The other models on ports named after them, in both languages.
TEST_F(InverterPagesEndToEnd, EveryPageOfTheOtherModelsStandsBesideItsCaptions) {
  struct Case {
    uint16_t model;
    int port;
    const char* name;
    int language;
  } cases[] = {
      {101, 6, "QB4L", kChinese}, {101, 6, "QB4L", kEnglish}, {104, 7, "RM44", kChinese}, {104, 7, "RM44", kEnglish},
      {107, 5, "QA2", kChinese},  {107, 5, "QA2", kEnglish},  {200, 4, "VT17-Z", kChinese},
      {200, 4, "VT17-Z", kEnglish},
  };
  bool added[8] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE("model " + std::to_string(c.model) + (c.language == kChinese ? " zh" : " en"));
    if (!added[c.port]) cloud().AddPort(c.port, c.name, "QX71");
    added[c.port] = true;
    StartProgram(c.language, c.model, U(c.name));
    ConnectThroughCloud(U(c.name));
    EverySettingPageLaysOutItsValues(c.model);
    if (HasFatalFailure()) return;
  }
}
