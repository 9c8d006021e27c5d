// The servo fault-and-protection tabs, the gain adjustment, gantry,
// high-speed counter and interrupt fixed-length pages in the real Velmora
// under an X server, driven as a user drives them, as rows
// (e2e/support/PageRows.h): every page of the model laid out on the new
// project, then upload, a refused entry, download, the drive's registers in
// the cloud stand-in, save and open again. One program run per model and
// language: model 0 on the demo port 2 in Chinese and in English, model 1
// on port 10 in English, model 2 on port 32 in Chinese (its project is
// Chinese only).
#include "e2e/support/PageRows.h"
#include "pages/catalogue/model/Catalogue.h"

#include <memory>
#include <string>
#include <vector>

namespace {
namespace servo_rows {

using e2e::AnyCodes;
using e2e::AnyWrite;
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
using e2e::kNoDash;
using e2e::kSettings;
using e2e::kUploaded;

const Said kDevice{"设备", "Device"};
const Said kMotion{"运动控制", "Motion control"};
const Said kFaults{"故障与保护", "Faults and protection"};
const Said kGainTitle{"增益调整", "Gain adjustment"};
const Said kGantryTitle{"龙门同步", "Gantry synchronisation"};
const Said kCounterTitle{"高速计数器", "High-speed counter"};
const Said kFixedLengthTitle{"中断定长", "Interrupt fixed length"};
const e2e::Act kLeave = Keys("Tab");

// Each PageAt holds the tree path, the tab's caption in Chinese and English, and the form view's
// name; a page without tabs leaves the caption empty. The fault captions are spelled out again in
// kFaultPages, so a changed caption has to be changed in both places.
const PageAt kOverload{{kSettings, kFaults}, {"电机过载", "Motor overload"}, "CSMSPTFormView"};
const PageAt kStopMode{{kSettings, kFaults}, {"伺服OFF停车方式", "Servo-OFF stop mode"}, "CSMSPTSMFormView"};
const PageAt kOvertravel{{kSettings, kFaults}, {"超程保护", "Overtravel protection"}, "CSMSPTSPFormView"};
const PageAt kResistor{{kSettings, kFaults}, {"制动电阻", "Braking resistor"}, "CSMSPTRBFormView"};
const PageAt kBrake{{kSettings, kFaults}, {"电磁制动", "Electromagnetic brake"}, "CSMSPTBOFormView"};
const PageAt kGain{{kDevice, kGainTitle}, {}, "CSGAFormView"};
const PageAt kGantry{{kMotion, kGantryTitle}, {}, "CLMSyncFormView"};
const PageAt kCounter{{kMotion, kCounterTitle}, {}, "CSHSCFormView"};
const PageAt kFixedLength{{kMotion, kFixedLengthTitle}, {}, "CSILFormView"};

// The full set of fault tabs. The list is the same for every model, and Run passes the number of
// tabs the model is expected to have. Input phase loss appears only here: it is laid out, but no
// row opens it.
const std::vector<e2e::SweepPage> kFaultPages = {
    {kFaults,
     {{{"电机过载", "Motor overload"}, "CSMSPTFormView"},
      {{"伺服OFF停车方式", "Servo-OFF stop mode"}, "CSMSPTSMFormView"},
      {{"超程保护", "Overtravel protection"}, "CSMSPTSPFormView"},
      {{"输入缺相", "Input phase loss"}, "CSMSPTLPFormView"},
      {{"制动电阻", "Braking resistor"}, "CSMSPTRBFormView"},
      {{"电磁制动", "Electromagnetic brake"}, "CSMSPTBOFormView"}}},
};
const std::vector<e2e::SweepPage> kDevicePages = {{kGainTitle, {{{}, "CSGAFormView"}}}};
const std::vector<e2e::SweepPage> kMotionPages = {
    {kGantryTitle, {{{}, "CLMSyncFormView"}}},
    {kCounterTitle, {{{}, "CSHSCFormView"}}},
    {kFixedLengthTitle, {{{}, "CSILFormView"}}},
};

// --- model 0 on the demo port 2 ---

void OvertravelRows(std::vector<Row>& rows) {
  // The block at 0x8C holds pairs with the low word first: 1 and 2 make 1 + 2 * 65536 = 131073,
  // and 0x86A0 and 1 make 34464 + 65536 = 100000. The single registers 0x8E and 0x91 lie between
  // and after the pairs, yet the page reads all singles first and the two pairs last.
  rows.push_back(Row("overtravel: upload, each pair by one two-register read")
                     .On(kOvertravel)
                     .Drive({{0x0331, {0, 1}}, {0x00D8, {0}}, {0x0347, {2}}, {0x00CF, {150}},
                             {0x008C, {1, 2, 1000, 0x86A0, 1, 500}}})
                     .Press(Clicked("1456"))
                     .Says(kUploaded)
                     .Sends({Read("331"), Read("332"), Read("D8"), Read("347"), Read("CF"), Read("8E"), Read("91"),
                             Read("8C", 2), Read("8F", 2)})
                     .Shows({{"2003", "131073"}, {"2005", "100000"}, {"1459", "150"}, {"1448", "1000"},
                             {"1450", "500"}}));
  // 301 is one above the upper bound, and leaving the edit brings back the uploaded 150. Typed
  // names the field by its parameter, Shows by its control number: Po207 and 1459 are the same
  // edit. The next row enters 300, so the bound itself is accepted.
  rows.push_back(Row("overtravel: Po207 above its range")
                     .Enter({Typed("Po207", "301")})
                     .Press(kLeave)
                     .Says({"Po207的输入值超限，请输入1～300的数据！",
                            "The Value of Po207 is out of range,Data Range is :1～300!"})
                     .Shows({{"1459", "150"}}));
  // Needs the upload above, since the fields not typed here go back as they were read: 100000 as
  // 86A0 and 1, 1000 as 3E8. The typed 70000 is 0x11170 and splits into 1170 for 0x8C and 1 for
  // 0x8D. Pairs are read with one request but written as two single writes, after the other
  // registers.
  rows.push_back(Row("overtravel: download, eleven single writes")
                     .Enter({Typed("Po140", "70000"), Typed("Po207", "300")})
                     .Press(Clicked("1457"))
                     .Says(kDownloaded)
                     .Sends({Write("331", "0"), Write("332", "1"), Write("D8", "0"), Write("347", "2"),
                             Write("CF", "12C"), Write("8E", "3E8"), Write("91", "1F4"), Write("8C", "1170"),
                             Write("8D", "1"), Write("8F", "86A0"), Write("90", "1")})
                     .DriveHolds({{0x008C, 0x1170}, {0x008D, 1}, {0x00CF, 300}, {0x0347, 2}}));
}

// The resistor rows depend on their order: the refusal needs the dash of a project into which
// nothing has been uploaded, and the refill needs the values the upload stored.
void ProtectionRows(std::vector<Row>& rows) {
  // The empty Sends is part of the check: the refusal has to come before any register is written,
  // and the dash stays in the edit.
  rows.push_back(Row("braking resistor: a new project's dash refuses the download")
                     .On(kResistor)
                     .Press(Clicked("2004"))
                     .Says(kNoDash)
                     .Sends({})
                     .Shows({{"1449", "-"}}));
  // 47 and 33 are 2F and 21 in hexadecimal. The next row empties the duty and still expects 21 on
  // the wire, which shows that the stored 33 is sent, not an empty or zero value.
  rows.push_back(Row("braking resistor: upload replaces the dash")
                     .Drive({{0x0324, {47, 33}}})
                     .Press(Clicked("1447"))
                     .Says(kUploaded)
                     .Sends({Read("324"), Read("325")})
                     .Shows({{"1449", "47"}, {"2006", "33"}}));
  // The click on the download arrow takes the focus from the emptied edit,
  // which is refilled from the stored value before the download runs.
  rows.push_back(Row("braking resistor: an emptied duty is refilled, then downloaded")
                     .Enter({Typed("So-05", "")})
                     .Press(Clicked("2004"))
                     .Says(kDownloaded)
                     .Sends({Write("324", "2F"), Write("325", "21")})
                     .Shows({{"2006", "33"}}));
  // The fields are filled in a different order from their registers, So-16 before So-03, so the
  // expected 322, 323, 330 shows that the writes do not follow the order of entry. The values are
  // 25 = 0x19, 40 = 0x28 and 1500 = 0x5DC.
  rows.push_back(Row("brake: download in register order")
                     .On(kBrake)
                     .Enter({Typed("So-02", "25"), Typed("So-16", "1500"), Typed("So-03", "40")})
                     .Press(Clicked("1455"))
                     .Says(kDownloaded)
                     .Sends({Write("322", "19"), Write("323", "28"), Write("330", "5DC")})
                     .DriveHolds({{0x0322, 25}, {0x0323, 40}, {0x0330, 1500}}));
}

void GainRows(std::vector<Row>& rows) {
  // This runs before any upload, while the gain edits still hold dashes: the level has its own
  // download button, 2137, which the dashes do not block. Level 12 goes out as C. The B written to
  // 0x63 does not depend on the level; model 2 sends the same word for level 19.
  rows.push_back(Row("gain: the rigidity level and the command word")
                     .On(kGain)
                     .Enter({Chosen("2139", "12")})
                     .Press(Clicked("2137"))
                     .Says(kDownloaded)
                     .Sends({Write("A", "C"), Write("63", "B")})
                     .DriveHolds({{0x000A, 12}}));
  // Must stay ahead of the upload, which replaces the dashes. No On is given, so the row works on
  // the gain page the previous row opened.
  rows.push_back(Row("gain: the dashes refuse the gain download").Press(Clicked("2138")).Says(kNoDash).Sends({}));
  rows.push_back(Row("gain: upload of five blocks")
                     .Drive({{0x00C8, {1500, 1600}}, {0x012D, {3000, 3100, 40}}, {0x0069, {25, 26}}})
                     .Press(Clicked("2136"))
                     .Says(kUploaded)
                     .Sends({Read("A", 4), Read("65", 8), Read("C8", 2), Read("12D", 3), Read("146", 1)})
                     .Shows({{"2125", "1500"}, {"2127", "3000"}, {"2122", "25"}}));
  // The fifteen are 0xD, the eight from 0x65 to 0x6C, 0xC8 and 0xC9, 0x12D to 0x12F, and 0x146.
  // The upload also read 0xA to 0xC, but this button does not write them. Exact values are
  // expected only where a row set them, such as 700 = 0x2BC or 1600 = 0x640; AnyWrite stands for
  // registers whose content the rows do not fix.
  rows.push_back(Row("gain: download of fifteen registers")
                     .Enter({Typed("Po101", "700")})
                     .Press(Clicked("2138"))
                     .Says(kDownloaded)
                     .Sends({AnyWrite("D"), Write("65", "2BC"), AnyWrite("66"), AnyWrite("67"), AnyWrite("68"),
                             Write("69", "19"), Write("6A", "1A"), AnyWrite("6B"), AnyWrite("6C"), Write("C8", "5DC"),
                             Write("C9", "640"), Write("12D", "BB8"), Write("12E", "C1C"), Write("12F", "28"),
                             AnyWrite("146")})
                     .DriveHolds({{0x0065, 700}}));
}

void GantryAndCounterRows(std::vector<Row>& rows) {
  // No upload comes first, so apart from the typed Po384 the written values are those of the new
  // project. 70000 is 0x11170: 1170 goes to 0x180 and 1 to 0x181.
  rows.push_back(Row("gantry: download, the ratio pairs low word first")
                     .On(kGantry)
                     .Enter({Typed("Po384", "70000")})
                     .Press(Clicked("1350"))
                     .Says(kDownloaded)
                     .Sends({Write("17D", "3E8"), Write("17E", "0"), Write("17F", "3E8"), Write("180", "1170"),
                             Write("181", "1"), Write("182", "A"), Write("183", "0")})
                     .DriveHolds({{0x0180, 0x1170}, {0x0181, 1}}));
  // 2147483648 is 2^31, one more than a signed 32-bit number can hold. The edit returns to the
  // 70000 of the row before, which the reopened rows later expect as the saved value.
  rows.push_back(Row("gantry: Po384 above its range")
                     .Enter({Typed("Po384", "2147483648")})
                     .Press(kLeave)
                     .Says({"Po384的输入值超限，请输入1～2147483647的数据！",
                            "The Value of Po384 is out of range,Data Range is :1～2147483647!"})
                     .Shows({{"1348", "70000"}}));
  // The counter button opens the counter page; closing it shows the gantry again.
  rows.push_back(Row("gantry: the counter button opens the counter page")
                     .Press(Clicked("2260"))
                     .After([](e2e::PageDriver& d) {
                       d.user().Control(QStringLiteral("CSHSCFormView"));
                       // The tab is addressed by its caption, so the title has to be picked in the
                       // language of the run.
                       d.user().CloseTab(QStringLiteral("MdiTabs"), d.Pick(kCounterTitle));
                     }));
  // The rows run only after this function has returned, so a plain local would be gone by then.
  // Both lambdas hold a copy of the pointer: the first upload stores the count's text, the second
  // compares with it. Each call makes a new string, so program runs do not share it.
  auto first = std::make_shared<QString>();
  rows.push_back(Row("counter: upload, the live counts")
                     .On(kCounter)
                     .Press(Clicked("2259"))
                     .Says(kUploaded)
                     .Sends({Read("44C", 22), Read("12C", 1)})
                     .After([first](e2e::PageDriver& d) { *first = d.user().Text(QStringLiteral("2226")); }));
  // The first text is checked for being empty because any count differs from an empty text, and
  // the wait would then succeed without a count having moved.
  rows.push_back(Row("counter: a second upload, the counts moved")
                     .Press(Clicked("2259"))
                     .Says(kUploaded)
                     .After([first](e2e::PageDriver& d) {
                       // The message may come before the page shows what was
                       // read: the counts move within the wait for a state.
                       EXPECT_FALSE(first->isEmpty());
                       d.user().Wait(QStringLiteral("the counts moved"),
                                     [&] { return d.user().Text(QStringLiteral("2226")) != *first; });
                     }));
  // -2147483648 would still fit a signed 32-bit register pair, but the range is symmetric and ends
  // one above it, so the page has to refuse it by its own limit and not by overflow.
  rows.push_back(Row("counter: a compare value below its range")
                     .Enter({Typed("PL102", "-2147483648")})
                     .Press(kLeave)
                     .Says({"PL102的输入值超限，请输入-2147483647～2147483647的数据！",
                            "The Value of PL102 is out of range,Data Range is :-2147483647～2147483647!"}));
  // -1 in two's complement is FFFFFFFF, so both words of PL102, at 0x44E and 0x44F, hold FFFF. The
  // blocks are named only by their start address; DriveHolds is what checks the value that
  // arrived.
  rows.push_back(Row("counter: download, Po300 and three blocks")
                     .Enter({Typed("PL102", "-1")})
                     .Press(Clicked("2258"))
                     .Says(kDownloaded)
                     .Sends({AnyWrite("12C"), AnyCodes("044C"), AnyCodes("0456"), AnyCodes("0460")})
                     .DriveHolds({{0x044E, 0xFFFF}, {0x044F, 0xFFFF}}));
  // Po350 is register 0x15E, and its -1 fills both words with FFFF. The two bytes of Po388 share
  // register 0x184 and go out as one write.
  rows.push_back(Row("fixed length: download, the target pair and the two bytes of Po388")
                     .On(kFixedLength)
                     .Enter({Typed("Po350", "-1")})
                     .Press(Clicked("1351"))
                     .Says(kDownloaded)
                     .Sends({Write("136", "64"), Write("137", "64"), Write("14A", "3E8"), Write("15E", "FFFF"),
                             Write("15F", "FFFF"), Write("184", "0")})
                     .DriveHolds({{0x015E, 0xFFFF}, {0x015F, 0xFFFF}}));
}

// Saved from the tool bar, changed without saving, opened again from the
// recent files: the pages show the saved values.
void ReopenedRows(std::vector<Row>& rows) {
  // Has to follow every download above, because the rows after reopening expect the values those
  // downloads left on the pages.
  rows.push_back(e2e::SavedFromToolBar("reopened: saved from the tool bar"));
  // 80000 differs from the saved 70000 on purpose: if the page still showed it after reopening,
  // the project would not have been read from the file again.
  rows.push_back(Row("reopened: gantry ratio changed without saving")
                     .On(kGantry)
                     .Enter({Typed("Po384", "80000")})
                     .Press(kLeave)
                     .Shows({{"1348", "80000"}}));
  rows.push_back(e2e::OpenedAgainFromRecentFiles("reopened: opened again from the recent files"));
  rows.push_back(Row("reopened: the gantry as saved").On(kGantry).Shows({{"1348", "70000"}}));
  // 2003 is the edit of Po140 and 1459 that of Po207, so these are the values typed for the
  // overtravel download, not the 131073 and 150 uploaded before it.
  rows.push_back(Row("reopened: the overtravel as saved").On(kOvertravel).Shows({{"2003", "70000"}, {"1459", "300"}}));
  rows.push_back(Row("reopened: the braking resistor's saved text").On(kResistor).Shows({{"1449", "47"}}));
  // PL102 and, in the next row, Po350 were both entered as -1: the sign has to survive saving and
  // must not come back as 4294967295.
  rows.push_back(Row("reopened: the counter as saved").On(kCounter).Shows({{"2256", "-1"}}));
  rows.push_back(Row("reopened: the fixed length as saved").On(kFixedLength).Shows({{"1328", "-1"}}));
}

// The order matters: each group works on what earlier rows left in the one running program, and
// ReopenedRows comes last because it expects values from the overtravel, resistor, gantry, counter
// and fixed-length rows.
std::vector<Row> Model0Rows() {
  std::vector<Row> rows;
  OvertravelRows(rows);
  ProtectionRows(rows);
  GainRows(rows);
  GantryAndCounterRows(rows);
  ReopenedRows(rows);
  return rows;
}

// --- models 1 and 2 ---

std::vector<Row> Model1Rows() {
  std::vector<Row> rows;
  // Only the delay is typed; the mode goes out as the new project's 0. The delay's register 0x328
  // is written before the mode's 0x327, against register order. 2500 is 0x9C4.
  rows.push_back(Row("model 1 stop mode: the delay before the mode")
                     .On(kStopMode)
                     .Enter({Typed("So-08", "2500")})
                     .Press(Clicked("1441"))
                     .Says(kDownloaded)
                     .Sends({Write("328", "9C4"), Write("327", "0")})
                     .DriveHolds({{0x0328, 2500}}));
  // Expects the same five reads as model 0. 0x65 is register 101, Po101, and its 650 shows in
  // 2132.
  rows.push_back(Row("model 1 gain: upload")
                     .On(kGain)
                     .Drive({{0x000A, {20}}, {0x0065, {650}}})
                     .Press(Clicked("2136"))
                     .Says(kUploaded)
                     .Sends({Read("A", 4), Read("65", 8), Read("C8", 2), Read("12D", 3), Read("146", 1)})
                     .Shows({{"2132", "650"}}));
  return rows;
}

std::vector<Row> Model2Rows() {
  std::vector<Row> rows;
  // The leading zeros must not turn the entry into an octal number: 0050 read as octal would be 40
  // and go out as 28, while the row expects 32, which is decimal 50. The edit itself is rewritten
  // to 50.
  rows.push_back(Row("model 2 overload: 0050 taken as 50 and written")
                     .On(kOverload)
                     .Enter({Typed("So-37", "0050")})
                     .Press(Clicked("1438"))
                     .Says(kDownloaded)
                     .Sends({Write("345", "32")})
                     .Shows({{"1439", "50"}})
                     .DriveHolds({{0x0345, 50}}));
  // 19, the highest of this model's levels, goes out as 13 in hexadecimal. Hides checks that the
  // two edits are absent from view on the page the other models share.
  rows.push_back(Row("model 2 gain: nineteen levels, Po107 and Po108 hidden")
                     .On(kGain)
                     .Enter({Chosen("2139", "19")})
                     .Press(Clicked("2137"))
                     .Says(kDownloaded)
                     .Sends({Write("A", "13"), Write("63", "B")})
                     .Hides({"2134", "2135"}));
  return rows;
}

}  // namespace servo_rows
}  // namespace

// Fixture for the servo pages: each test starts the program for one model and language and hands
// its rows to Run. The texts in the rows carry both languages, so one list serves a Chinese and an
// English run.
class ServoPagesEndToEnd : public e2e::PageRowsTest {
 protected:
  // One program run: every page of these families the model's tree holds,
  // laid out on the new project, then the rows.
  void Run(const e2e::Launch& launch, const std::vector<e2e::Row>& rows, int motionPages) {
    e2e::PageDriver& d = Start(launch, &pages::FindPage);
    // Model 2 is expected to have three of the six listed fault tabs, the others all six. The
    // sweeps come before the rows because they look at the untouched new project, and rows such as
    // the refused dashes need that state too.
    d.CheckEveryPage(servo_rows::kSettings, servo_rows::kFaultPages, launch.model == 2 ? 3 : 6);
    d.CheckEveryPage(servo_rows::kDevice, servo_rows::kDevicePages, 1);
    // Models 1 and 2 pass 0, which skips the motion sweep altogether instead of running it with an
    // expected count of zero.
    if (motionPages > 0) d.CheckEveryPage(servo_rows::kMotion, servo_rows::kMotionPages, motionPages);
    d.Run(rows);
  }
};

TEST_F(ServoPagesEndToEnd, Model0InChinese) {
  Run(e2e::DemoVt31(e2e::kChinese), servo_rows::Model0Rows(), 3);
}

TEST_F(ServoPagesEndToEnd, Model0InEnglish) {
  Run(e2e::DemoVt31(e2e::kEnglish), servo_rows::Model0Rows(), 3);
}

TEST_F(ServoPagesEndToEnd, Model1InEnglish) {
  Run(e2e::DemoVt31E(e2e::kEnglish), servo_rows::Model1Rows(), 0);
}

TEST_F(ServoPagesEndToEnd, Model2InChinese) {
  Run(e2e::DemoVn26(e2e::kChinese), servo_rows::Model2Rows(), 0);
}
