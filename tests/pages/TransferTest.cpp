// Upload and download of every page over the fake drive: the exact
// requests, the messages and what the page and the project hold after.
#include "PageTestSupport.h"

#include "project/ProjectStore.h"

#include <functional>
#include <string>

namespace {

using pagetest::Block;
using pagetest::Facts;
using pagetest::Read;
using pagetest::Request;
using pagetest::Write;
using pages::Outcome;
using pages::SettingPage;

// Picks which of the page's two calls the test body makes and checks against the row. A row that
// needs the opposite direction as well runs it from its after hook.
enum class Action { Upload, Download };

// One row of the table, filled by position, so a new field or a changed order touches every row.
// The test uses the fields in time order: model and drive before the page opens, edit once it is
// open, action as the call under test, then the expectations, and after at the very end.
struct TransferCase {
  const char* name;
  const char* form;
  uint16_t model;
  // Set before the page opens. Registers left out read as zero, so a row lists just the ones whose
  // values it checks; an upload of 18 registers works with three of them given.
  std::vector<std::pair<uint16_t, uint16_t>> drive;  // registers of the drive
  // May be null. It runs before the modified flag is reset, so what the edits themselves mark is
  // not counted in the field modified. That is why a row can select another entry and still expect
  // false.
  std::function<void(SettingPage&)> edit;           // what the user does first
  Action action;
  // Compared whole, so order, block boundaries and the absence of extra requests all count. An
  // empty list states that nothing went out on the link, as when a download is refused.
  std::vector<Request> requests;
  std::vector<const char*> messages;
  Outcome outcome;
  // The exact state of g_ProjectModified after the transfer alone: true expects 1, false expects
  // 0.
  bool modified;
  // May be null. It runs after the other checks, so it can clear the recorded requests and start a
  // second transfer without disturbing the comparison of the first.
  std::function<void(SettingPage&, comm::FakeDriveLink&)> after;
};

const char* kTransferUp = "参数上载成功！";
const char* kTransferDown = "参数下载成功！";
// Expected in place of the success text, not next to it, when the read of 0x1005 that ends a model
// 200 download returns a value such as 2. The registers have been written by then.
const char* kTransferEnabled = "下位机目前处于使能状态，若使下载内容中需“停机修改”参数生效，请停机再下载！";

// Multi-step: F500 0 (three stages) with the ramp times of stages 1-3
// typed in their views, as the selectors switch them.
void TypeThreeStageTimes(SettingPage& p, const char* a1, const char* a2, const char* a3, const char* d1,
                         const char* d2, const char* d3) {
  // The same three edits serve several views, and the view in front decides what their texts mean:
  // here acceleration times in view 2 and deceleration times in view 3. The upload row below reads
  // frequencies and directions through edit 1693 too.
  const int edits[3] = {1693, 1767, 1695};
  const char* accel[3] = {a1, a2, a3};
  const char* decel[3] = {d1, d2, d3};
  p.SetView(2);
  for (int k = 0; k < 3; ++k) p.SetText(edits[k], U(accel[k]));
  // Leaving the edits comes before the view change, because the next view reuses them for other
  // values.
  p.FocusLost();
  p.SetView(3);
  for (int k = 0; k < 3; ++k) p.SetText(edits[k], U(decel[k]));
  p.FocusLost();
  // Ends on view 1, the view the upload row also returns to before its download.
  p.SetView(1);
}

// The seven writes of a multi-step download of a new project's stages
// (hidden ramp times 20.0 s, running times 1.0 s) with the first three
// ramp times given (tenths of a second).
std::vector<Request> MultiStepWrites(uint16_t f203, uint16_t f500, uint16_t f501, std::vector<uint16_t> accel3,
                                     std::vector<uint16_t> decel3) {
  // Frequencies of the fifteen stages in hundredths of a hertz: 500 is 5.00 Hz. The upload row
  // below shows the same scale, 1234 read and 12.34 displayed.
  const std::vector<uint16_t> freq = {500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 500, 1000, 1500, 2000, 2500, 3000, 3500};
  // An image of the registers from 0x0500 on, where index i is register 0x0500 + i. The parts must
  // be appended in register order: 4 settings, 15 frequencies, 15 acceleration times, 15
  // deceleration times, then 8 + 8 + 8 + 7 values, 80 in all.
  std::vector<uint16_t> all = {f500, f501, 0, 0};
  all.insert(all.end(), freq.begin(), freq.end());
  // The caller must pass exactly three values. With the twelve fillers they make the fifteen
  // stages; any other number would shift every later register, so the deceleration times would no
  // longer start at index 34, register 0x0522.
  all.insert(all.end(), accel3.begin(), accel3.end());
  all.insert(all.end(), 12, 200);
  all.insert(all.end(), decel3.begin(), decel3.end());
  all.insert(all.end(), 12, 200);
  // The directions are split: stages 1-8 start at index 49, register 0x0531, while stages 9-15
  // follow the running and stop times at index 73, register 0x0549.
  all.insert(all.end(), 8, 0);   // directions 1-8
  all.insert(all.end(), 8, 10);  // running times
  all.insert(all.end(), 8, 0);   // stop times
  all.insert(all.end(), 7, 0);   // directions 9-15
  // F203 lies outside the image and goes out alone, ahead of the blocks.
  std::vector<Request> r = {Write(0x0203, f203)};
  // The six blocks join without gap or overlap: 0x0500 + 15 is 0x050F, and the last one, 0x0546 +
  // 10, ends just before 0x0550. Their counts add up to the 80 values of the image, so a change in
  // its length needs a change here.
  const std::pair<uint16_t, int> blocks[] = {{0x0500, 15}, {0x050F, 15}, {0x051E, 15},
                                             {0x052D, 10}, {0x0537, 15}, {0x0546, 10}};
  for (const auto& [start, count] : blocks) {
    // The start address becomes an index into the image: 0x052D gives 45, and its ten values are
    // indexes 45 to 54. The copy has no bounds check, so start and count must stay within the 80
    // values.
    const auto from = all.begin() + (start - 0x0500);
    r.push_back(Block(start, std::vector<uint16_t>(from, from + count)));
  }
  return r;
}

// In the case names, F numbers map to registers by the hundreds digit as high byte and the last
// two decimal digits as low byte: F745 is 0x072D because 45 is 0x2D, and FA23 is 0x0A17. FC06 on
// model 200 is an exception, sent to 0x020C. Values travel as scaled integers, so each row also
// fixes the scale of its texts.
const TransferCase kTransferCases[] = {
    {"control mode upload: 6 shows the PMSM entry, decimals scaled", "CIMSCFormView", 100,
     {{0x0106, 6}, {0x0800, 1}, {0x0801, 75}, {0x0802, 400}, {0x0803, 303}, {0x0805, 1480}, {0x080A, 5000}},
     nullptr, Action::Upload,
     {Read(0x0106), Read(0x0800), Read(0x0801), Read(0x0802), Read(0x0803), Read(0x0805), Read(0x080A)}, {kTransferUp},
     Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       // Drive value 6 sits at list position 4, so the mapping is checked in both directions: here
       // 6 selects item 4, and the next row writes item 4 as 6.
       EXPECT_EQ(p.Selection(1516), 4);
       EXPECT_EQ(p.Selection(2010), 1);
       EXPECT_EQ(p.Text(2014), "7.5");
       EXPECT_EQ(p.Text(2016), "400");
       EXPECT_EQ(p.Text(2019), "30.3");
       EXPECT_EQ(p.Text(2020), "1480");
       // 5000 is divided by 100 and shown without decimals, while 75 and 303 are tenths and appear
       // as 7.5 and 30.3.
       EXPECT_EQ(p.Text(2024), "50");
     }},
    {"control mode download: nearest integers, 4 written as 6, each register alone", "CIMSCFormView", 100, {},
     [](SettingPage& p) {
       p.Select(1516, 4);
       // 30.36 in tenths is 303.6 and goes out as 304, so truncation to 303 would fail the row.
       // 650 in hundredths is 65000, which still fits a 16-bit register with its maximum of 65535.
       p.SetText(2019, "30.36");
       p.SetText(2024, "650");
     },
     Action::Download,
     {Write(0x0106, 6), Write(0x0800, 0), Write(0x0801, 150), Write(0x0802, 380), Write(0x0803, 304),
      Write(0x0805, 1460), Write(0x080A, 65000)},
     {kTransferDown}, Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) {
       // The project keeps the list position 4, not the 6 sent to the drive, and the typed 30.36,
       // not the rounded 30.4 that the register holds.
       EXPECT_EQ(project::GetInteger(project::FieldId::V103), 4u);
       EXPECT_DOUBLE_EQ(project::GetDouble(project::FieldId::V107), 30.36);
     }},
    {"control mode: a drive value 5 is kept, shown as V/F and written back as 2", "CIMSCFormView", 100,
     {{0x0106, 5}, {0x0801, 150}, {0x0802, 380}, {0x0803, 303}, {0x0805, 1460}, {0x080A, 5000}}, nullptr,
     Action::Upload, {Read(0x0106), Read(0x0800), Read(0x0801), Read(0x0802), Read(0x0803), Read(0x0805), Read(0x080A)},
     {kTransferUp}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink& d) {
       // The upload stores the raw 5 although the list has no entry for it and falls back to item
       // 2. The download then sends what is shown, and only that replaces the stored 5 by 2.
       EXPECT_EQ(project::GetInteger(project::FieldId::V103), 5u);
       EXPECT_EQ(p.Selection(1516), 2);
       // Without this the first recorded request would still be the upload's read of 0x0106, and
       // the check on front() would look at the wrong one.
       d.ClearRequests();
       EXPECT_EQ(p.Download(pagetest::Facts()), Outcome::Done);
       EXPECT_EQ(d.Requests().front(), Write(0x0106, 2));
       EXPECT_EQ(project::GetInteger(project::FieldId::V103), 2u);
     }},
    {"control mode download without a change marks nothing", "CIMSCFormView", 100, {}, nullptr, Action::Download,
     {Write(0x0106, 2), Write(0x0800, 0), Write(0x0801, 150), Write(0x0802, 380), Write(0x0803, 303),
      Write(0x0805, 1460), Write(0x080A, 5000)},
     {kTransferDown}, Outcome::Done, false, nullptr},
    {"overload upload reads in register order", "CIMSPTOLFormView", 100,
     {{0x0704, 70}, {0x0705, 60}, {0x0706, 130}, {0x0707, 90}}, nullptr, Action::Upload,
     {Read(0x0704), Read(0x0705), Read(0x0706), Read(0x0707)}, {kTransferUp}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       // Four different values make a swap visible: 0x0705 belongs to edit 1465 and 0x0706 to edit
       // 1466, though 1466 is checked first here.
       EXPECT_EQ(p.Text(1464), "70");
       EXPECT_EQ(p.Text(1466), "130");
       EXPECT_EQ(p.Text(1465), "60");
       EXPECT_EQ(p.Text(2008), "90");
     }},
    {"overload download: one block F704 F705 F706 F707", "CIMSPTOLFormView", 100, {},
     [](SettingPage& p) { p.SetText(1464, "90"); }, Action::Download, {Block(0x0704, {90, 80, 150, 100})}, {kTransferDown},
     Outcome::Done, true, nullptr},
    {"phase loss on 101: one decimal, 2.55 goes as 26", "CIMSPTPLFormView", 101, {},
     [](SettingPage& p) { p.SetText(1470, "2.55"); }, Action::Download,
     {Write(0x0718, 1), Write(0x071B, 0), Write(0x071C, 26)}, {kTransferDown}, Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) { EXPECT_EQ(p.Text(1470), "2.6"); }},
    {"phase loss on 100: whole numbers, 2.5 goes as 3", "CIMSPTPLFormView", 100, {},
     [](SettingPage& p) { p.SetText(1470, "2.5"); }, Action::Download,
     {Write(0x0718, 1), Write(0x071B, 0), Write(0x071C, 3)}, {kTransferDown}, Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) { EXPECT_EQ(p.Text(1470), "3"); }},
    {"overheat download writes F747 F726 F730, never F745", "CIMSPTOHFormView", 100, {},
     [](SettingPage& p) { p.Select(1474, 0); }, Action::Download,
     {Write(0x072F, 1), Write(0x071A, 0), Write(0x071E, 50)}, {kTransferDown}, Outcome::Done, false, nullptr},
    {"overheat upload keeps a drive F745 above 100 without locking the tab", "CIMSPTOHFormView", 100,
     {{0x072F, 0}, {0x071A, 1}, {0x071E, 75}, {0x072D, 150}}, nullptr, Action::Upload,
     {Read(0x072F), Read(0x071A), Read(0x071E), Read(0x072D)}, {kTransferUp}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink& d) {
       EXPECT_EQ(p.Text(2009), "7.5");
       // The 150 is kept in the project as read. Leaving the page must still be accepted, and the
       // download after it repeats the three other uploaded values without touching 0x072D.
       EXPECT_EQ(project::GetInteger(project::FieldId::V11), 150u);
       EXPECT_EQ(p.FocusLost(), pages::Pass::Accepted);
       d.ClearRequests();
       EXPECT_EQ(p.Download(pagetest::Facts()), Outcome::Done);
       EXPECT_EQ(d.Requests(), (std::vector<Request>{Write(0x072F, 0), Write(0x071A, 1), Write(0x071E, 75)}));
     }},
    {"free stop: reported writes", "CIMSPTSWFormView", 100, {},
     [](SettingPage& p) {
       p.Select(1479, 1);
       // The text is in seconds with one decimal and the register in tenths, so 1.5 goes out as
       // 15.
       p.SetText(1480, "1.5");
     },
     Action::Download, {Write(0x0700, 1), Write(0x0701, 15)}, {kTransferDown}, Outcome::Done, true, nullptr},
    {"zero current: F755 then F754", "CIMSPTZCDFormView", 100, {}, nullptr, Action::Download,
     {Write(0x0737, 5), Write(0x0736, 5)}, {kTransferDown}, Outcome::Done, false, nullptr},
    {"other protections download: two blocks, F729, F760", "CIMSPTOPFormView", 100, {},
     [](SettingPage& p) {
       // In binary floating point 0.58 * 100 comes out just below 58, so a plain cast to an
       // integer would send 57. The expected 58 holds the conversion to rounding.
       p.SetText(1467, "0.58");
       p.Select(1476, 3);
     },
     Action::Download,
     {Block(0x0725, {1, 58}), Block(0x0729, {3, 50}), Write(0x071D, 5), Write(0x073C, 0)}, {kTransferDown}, Outcome::Done,
     true, nullptr},
    {"other protections on 107: F760 read, hidden and never written", "CIMSPTOPFormView", 107, {}, nullptr,
     Action::Download, {Block(0x0725, {1, 250}), Block(0x0729, {0, 50}), Write(0x071D, 5)}, {kTransferDown}, Outcome::Done,
     false, [](SettingPage& p, comm::FakeDriveLink&) { EXPECT_FALSE(p.Visible(2022)); }},
    {"other protections upload: F732 shown as read", "CIMSPTOPFormView", 107, {{0x0720, 320}, {0x073C, 1}}, nullptr,
     Action::Upload,
     {Read(0x073C), Read(0x0725), Read(0x0729), Read(0x0726), Read(0x071D), Read(0x0720), Read(0x072A)}, {kTransferUp},
     Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       // 0x0720 is shown unscaled, and its text is also kept in slot 21 of the saved page texts.
       EXPECT_EQ(p.Text(1490), "320");
       EXPECT_EQ(g_SavedPageTexts[21], "320");
       // The value of 0x073C reaches the project even on model 107, whose download in the row
       // before leaves that register out.
       EXPECT_EQ(project::GetInteger(project::FieldId::V16), 1u);
     }},
    {"speed loop, new project: F815 still \"-\" refuses the download", "CIMSSRFormView", 102, {}, nullptr,
     Action::Download, {}, {"输入值不能为-!"}, Outcome::Refused, false, nullptr},
    {"speed loop general: one block from 0x080D", "CIMSSRFormView", 100, {},
     [](SettingPage& p) {
       // Edit 2025 is F815, the text that starts as "-" and would refuse the download, so it needs
       // a value first. The 0.57 is another product that lands just below its integer: truncation
       // would send 56 instead of 57.
       p.SetText(2025, "25");
       p.SetText(2036, "0.57");
     },
     Action::Download, {Block(0x080D, {30, 57, 25, 100, 500, 1000})}, {kTransferDown}, Outcome::Done, true,
     [](SettingPage&, comm::FakeDriveLink&) {
       EXPECT_EQ(g_SavedPageTexts[22], "0.57");
       EXPECT_EQ(g_SavedPageTexts[23], "25");
     }},
    {"speed loop 101: F813 in hundredths", "CIMSSRFormView", 101, {},
     [](SettingPage& p) {
       // Model 101 sends both values in hundredths, 15 as 1500 and 2.5 as 250, where model 100
       // sends the same two registers as whole numbers, 30 and 25 in the row above.
       p.SetText(1510, "15");
       p.SetText(2025, "2.5");
     },
     Action::Download, {Block(0x080D, {1500, 50, 250, 100, 500, 1000})}, {kTransferDown}, Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) { EXPECT_EQ(p.Text(1510), "15.00"); }},
    {"speed loop upload marks the project modified and replaces \"-\"", "CIMSSRFormView", 100,
     {{0x080D, 40}, {0x080E, 120}, {0x080F, 22}, {0x0810, 90}, {0x0811, 600}, {0x0812, 1200}}, nullptr,
     Action::Upload, {Read(0x080D), Read(0x080E), Read(0x080F), Read(0x0810), Read(0x0811), Read(0x0812)}, {kTransferUp},
     Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(p.Text(1510), "40");
       EXPECT_EQ(p.Text(2036), "1.20");
       EXPECT_EQ(p.Text(2025), "22");
       // The saved text is replaced together with the edit, so the "-" does not come back from
       // slot 23.
       EXPECT_EQ(g_SavedPageTexts[23], "22");
       EXPECT_EQ(p.Text(1487), "12.00");
     }},
    {"speed loop 200 upload", "CIMSSRFormView", 200, {{0x0809, 2500}, {0x080C, 30}, {0x080D, 600}, {0x080E, 70}},
     nullptr, Action::Upload, {Read(0x0809), Read(0x080C), Read(0x080D), Read(0x080E)}, {kTransferUp}, Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) {
       // Model 200 keeps other registers behind this page: 2500, 600 and 70 are hundredths, and
       // the 30 of 0x080C is a whole number. Edit 1510 does not exist on its page.
       EXPECT_EQ(p.Text(1515), "25.00");
       EXPECT_EQ(p.Text(2044), "30");
       EXPECT_EQ(p.Text(1489), "6.00");
       EXPECT_EQ(p.Text(2029), "0.70");
       EXPECT_FALSE(p.Has(1510));
     }},
    {"speed loop 200 download with the drive enabled", "CIMSSRFormView", 200, {{0x1005, 2}},
     [](SettingPage& p) {
       // Edit 2044 is left alone and goes out with its default of 20. The run state is read last,
       // so the value 2 in 0x1005 changes the message and the outcome but does not hold back the
       // four writes or the modified mark.
       p.SetText(1515, "25");
       p.SetText(1489, "5");
       p.SetText(2029, "0.6");
     },
     Action::Download, {Write(0x0809, 2500), Write(0x080C, 20), Write(0x080D, 500), Write(0x080E, 60), Read(0x1005)},
     {kTransferEnabled}, Outcome::DriveEnabled, true, nullptr},
    {"speed loop 200 download, drive stopped", "CIMSSRFormView", 200, {{0x1005, 0}},
     [](SettingPage& p) {
       p.SetText(1515, "25");
       p.SetText(1489, "5");
       p.SetText(2029, "0.6");
       // The 150 goes out as it is, whereas the three texts above are multiplied by 100: 25
       // becomes 2500, 5 becomes 500 and 0.6 becomes 60.
       p.SetText(2044, "150");
     },
     Action::Download, {Write(0x0809, 2500), Write(0x080C, 150), Write(0x080D, 500), Write(0x080E, 60), Read(0x1005)},
     {kTransferDown}, Outcome::Done, true, nullptr},
    {"torque reference: channel 5 and two quiet writes after it", "CIMSTCTGFormView", 100, {},
     [](SettingPage& p) { p.Select(1493, 5); }, Action::Download,
     {Write(0x0C06, 5), Write(0x0C07, 3000), Write(0x0C09, 1000)}, {kTransferDown}, Outcome::Done, true, nullptr},
    {"torque reference 200: FA23 quiet, FC06 reported at 0x020C, run state", "CIMSTCTGFormView", 200, {{0x1005, 0}},
     nullptr, Action::Download, {Write(0x0A17, 210), Write(0x020C, 0), Read(0x1005)}, {kTransferDown}, Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(p.Text(1117), "转矩控制");
       EXPECT_EQ(p.Items(1493).size(), 4);
       EXPECT_FALSE(p.Has(2013));
     }},
    {"torque reference 200 upload", "CIMSTCTGFormView", 200, {{0x020C, 0x0103}, {0x0A17, 350}}, nullptr,
     Action::Upload, {Read(0x020C), Read(0x0A17)}, {kTransferUp}, Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) {
       // The list position comes from the low byte: 0x0103 selects item 3 and the 0x01 above it
       // has no effect. The uploads of F600 and of the stage directions are given such values too.
       EXPECT_EQ(p.Selection(1493), 3);
       EXPECT_EQ(p.Text(1494), "3.50");
     }},
    {"bias torque on 103: reserved entry 3 written as 3; 0.5004 stored 0.500, written 500", "CIMSTCDMGFormView", 103, {},
     [](SettingPage& p) {
       // Three decimals are kept, so 0.5004 becomes 0.500 in the edit and 500 thousandths in the
       // register.
       p.SetText(1498, "0.5004");
       p.Select(1497, 3);
     },
     Action::Download, {Block(0x0C0E, {3, 500, 100, 100})}, {kTransferDown}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(p.Text(1498), "0.500");
       EXPECT_EQ(p.Items(1497).at(3), "3:保留");
       EXPECT_EQ(p.Items(1497).at(4), "IMSTCDMG:9");
     }},
    {"bias torque upload does not mark the project", "CIMSTCDMGFormView", 100, {}, nullptr, Action::Upload,
     {Read(0x0C0E), Read(0x0C0F), Read(0x0C10), Read(0x0C11)}, {kTransferUp}, Outcome::Done, false, nullptr},
    {"motoring limit block", "CIMSTCETLFormView", 100, {}, [](SettingPage& p) { p.SetText(1504, "250"); },
     Action::Download, {Block(0x0C1C, {0, 3000, 2500})}, {kTransferDown}, Outcome::Done, true, nullptr},
    {"regenerative limit block; a stored channel 7 goes as 0", "CIMSTCRTLFormView", 100, {{0x0C21, 7}}, nullptr,
     Action::Upload, {Read(0x0C21), Read(0x0C22), Read(0x0C23)}, {kTransferUp}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink& d) {
       // Channel 7 is not in the list and shows as item 0. The download takes the shown item, so
       // the drive's 7 is overwritten with 0.
       EXPECT_EQ(p.Selection(2030), 0);
       d.ClearRequests();
       EXPECT_EQ(p.Download(pagetest::Facts()), Outcome::Done);
       EXPECT_EQ(d.Requests(), (std::vector<Request>{Block(0x0C21, {0, 0, 0})}));
     }},
    {"AI upload: F770 6000 reads the settings in thousandths", "CIIOSetAIFormView", 100,
     {{0x0746, 6000}, {0x0400, 5}, {0x0401, 1500}, {0x0403, 2000}, {0x0404, 25}, {0x0407, 500}, {0x0409, 1800},
      {0x040D, 1200}, {0x040F, 1600}, {0x0410, 15}, {0x031F, 512}, {0x0320, 7}, {0x0321, 65535}},
     nullptr, Action::Upload, {Read(0x0746), Read(0x0400, 18), Read(0x031F, 3)}, {kTransferUp}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       // With F770 at 6000, F401, F403, F407, F409, F413 and F415 are thousandths: 1500 shows as
       // 1.50. Their neighbours keep their own scale, as with 5 shown as 0.05 and 25 as 2.5.
       EXPECT_EQ(p.Text(2050), "0.05");
       EXPECT_EQ(p.Text(2031), "1.50");
       EXPECT_EQ(p.Text(2033), "2.00");
       EXPECT_EQ(p.Text(1507), "2.5");
       EXPECT_EQ(p.Text(2038), "0.50");
       EXPECT_EQ(p.Text(2041), "1.80");
       EXPECT_EQ(p.Text(2048), "1.20");
       EXPECT_EQ(p.Text(2058), "1.60");
       EXPECT_EQ(p.Text(2046), "1.5");
       EXPECT_EQ(p.Text(1559), "512");
       EXPECT_EQ(p.Text(1586), "7");
       // The largest 16-bit value must show as 65535; a signed reading of the register would give
       // -1.
       EXPECT_EQ(p.Text(1528), "65535");
     }},
    {"AI upload: F770 5319 reads them in hundredths", "CIIOSetAIFormView", 100,
     {{0x0746, 5319}, {0x0401, 150}, {0x0403, 180}, {0x040F, 160}}, nullptr, Action::Upload,
     {Read(0x0746), Read(0x0400, 18), Read(0x031F, 3)}, {kTransferUp}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       // The switch lies between 5319 and 5320. Here 150 shows as 1.50, the text that 1500 gave
       // with F770 at 6000.
       EXPECT_EQ(p.Text(2031), "1.50");
       EXPECT_EQ(p.Text(2033), "1.80");
       EXPECT_EQ(p.Text(2058), "1.60");
     }},
    {"AI download: F770 5320 sends the settings in thousandths, all 18 in one block", "CIIOSetAIFormView", 100,
     {{0x0746, 5320}}, nullptr, Action::Download,
     {Read(0x0746),
      Block(0x0400, {1, 1000, 1000, 2000, 10, 10, 1, 1000, 1000, 2000, 10, 10, 5, 1000, 1000, 2000, 10, 10})},
     {kTransferDown}, Outcome::Done, true, nullptr},
    {"AI download: F770 5319 in hundredths; typed values rounded to two decimals", "CIIOSetAIFormView", 100,
     {{0x0746, 5319}},
     [](SettingPage& p) {
       // 1.234 is cut back to the two decimals of the edit and goes out as 123. In each group of
       // six registers F770 rescales the second and the fourth alone: compared with the row above,
       // 1000 and 2000 turn into 100 and 200, while the third stays 1000.
       p.SetText(2031, "1.234");
       p.SetText(2034, "2.5");
     },
     Action::Download,
     {Read(0x0746), Block(0x0400, {1, 123, 1000, 200, 10, 250, 1, 100, 1000, 200, 10, 10, 5, 100, 1000, 200, 10, 10})},
     {kTransferDown}, Outcome::Done, true, [](SettingPage& p, comm::FakeDriveLink&) { EXPECT_EQ(p.Text(2031), "1.23"); }},
    {"AI 107: F401 and F403 in thousandths, F404 in hundredths whatever F770; F407 by F770; hidden AI2 and AI3 "
     "written",
     "CIIOSetAIFormView", 107, {{0x0746, 5319}}, nullptr, Action::Download,
     {Read(0x0746),
      Block(0x0400, {1, 1000, 1000, 2000, 100, 10, 1, 100, 1000, 200, 10, 10, 5, 100, 1000, 200, 10, 10})},
     {kTransferDown}, Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) {
       // Visible and Has state different things. A hidden edit still exists and its values still
       // go out in the block, which is why all 18 registers are expected; a control for which Has
       // is false is not on this model's page at all.
       EXPECT_FALSE(p.Visible(2052));
       EXPECT_FALSE(p.Visible(1586));
       EXPECT_TRUE(p.Has(2054));
       EXPECT_FALSE(p.Has(1116));
       EXPECT_EQ(p.Text(1575), "IIOSETAI:26");
       EXPECT_FALSE(p.Has(1568));
     }},
    {"AI 107 upload: F404 in hundredths, shown with one decimal", "CIIOSetAIFormView", 107,
     {{0x0746, 0}, {0x0401, 1250}, {0x0404, 250}, {0x0407, 125}}, nullptr, Action::Upload,
     {Read(0x0746), Read(0x0400, 18), Read(0x031F, 3)}, {kTransferUp}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(p.Text(1507), "2.5");
       // The two scales meet in this row: 1250 in thousandths for 0x0401 and 125 in hundredths for
       // 0x0407 both come to 1.25. F770 is 0 here, so the thousandths of 0x0401 cannot stem from
       // it.
       EXPECT_EQ(p.Text(2031), "1.25");
       EXPECT_DOUBLE_EQ(project::GetDouble(project::FieldId::V64), 1.25);
     }},
    {"AI 104: AI3 hidden, block still holds F412-F417", "CIIOSetAIFormView", 104, {{0x0746, 6000}},
     [](SettingPage& p) { p.SetText(1520, "9.5"); }, Action::Download,
     {Read(0x0746),
      Block(0x0400, {1, 1000, 1000, 2000, 10, 10, 1, 1000, 950, 2000, 10, 10, 5, 1000, 1000, 2000, 10, 10})},
     {kTransferDown}, Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) {
       // The 9.5 typed into edit 1520 is the 950 at index 8 of the block, register 0x0408. It is
       // in hundredths although F770 is 6000, since that register is not one of the rescaled ones.
       EXPECT_TRUE(p.Visible(1520));
       EXPECT_FALSE(p.Visible(2054));
       EXPECT_FALSE(p.Visible(1528));
       EXPECT_TRUE(p.Has(1579));
       EXPECT_FALSE(p.Has(1561));
     }},
    {"AO upload: ten registers, list numbers kept as read", "CIIOSetAOFormView", 100,
     {{0x0417, 2}, {0x0418, 10}, {0x0419, 4000}, {0x041A, 120}, {0x041B, 1}, {0x041C, 20}, {0x041D, 3000},
      {0x041E, 90}, {0x041F, 12}, {0x0420, 7}},
     nullptr, Action::Upload, {Read(0x0417, 10)}, {kTransferUp}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(p.Selection(1531), 2);
       EXPECT_EQ(p.Text(1532), "0.10");
       EXPECT_EQ(p.Text(1622), "40.00");
       EXPECT_EQ(p.Text(1534), "120");
       EXPECT_EQ(p.Selection(1539), 1);
       EXPECT_EQ(p.Text(1536), "0.20");
       EXPECT_EQ(p.Text(1537), "30.00");
       EXPECT_EQ(p.Text(1535), "90");
       // The 12 has no entry in the list. The page shows item 0 while the project keeps the 12 as
       // read.
       EXPECT_EQ(p.Selection(1530), 0);
       EXPECT_EQ(project::GetInteger(project::FieldId::V75), 12u);
       EXPECT_EQ(p.Selection(1538), 7);
       // Signal 7 brings up the percentage edit and its caption for the output that has it, 2310
       // and 1127. The other output reads 12, so 2309 and 1126 stay hidden.
       EXPECT_TRUE(p.Visible(2310));
       EXPECT_TRUE(p.Visible(1127));
       EXPECT_FALSE(p.Visible(2309));
       EXPECT_FALSE(p.Visible(1126));
     }},
    {"AO: signal 7 on AO1 writes its percentage x10 to 0x2002 after the block", "CIIOSetAOFormView", 100, {},
     [](SettingPage& p) {
       p.Select(1530, 7);
       // 55.55 * 10 is 555.5 and goes out as 556, and the edit is then brought in line with what
       // was sent, 55.6.
       p.SetText(2309, "55.55");
     },
     Action::Download, {Block(0x0417, {1, 5, 5000, 100, 0, 5, 5000, 100, 7, 1}), Write(0x2002, 556)}, {kTransferDown},
     Outcome::Done, true, [](SettingPage& p, comm::FakeDriveLink&) { EXPECT_EQ(p.Text(2309), "55.6"); }},
    {"AO: an upload's F431 of 12 goes back as 0, and no percentage without signal 7", "CIIOSetAOFormView", 100,
     {{0x041F, 12}, {0x0420, 3}}, nullptr, Action::Upload, {Read(0x0417, 10)}, {kTransferUp}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink& d) {
       // The upload read zero for the registers the row does not list, so the block that follows
       // is zeros up to the 3 of 0x0420. No write to 0x2002 or 0x2003 may come after it.
       d.ClearRequests();
       EXPECT_EQ(p.Download(pagetest::Facts()), Outcome::Done);
       EXPECT_EQ(d.Requests(), (std::vector<Request>{Block(0x0417, {0, 0, 0, 0, 0, 0, 0, 0, 0, 3})}));
     }},
    {"AO 107: AO2 hidden, its stored values and signal-7 percentage still written", "CIIOSetAOFormView", 107, {},
     [](SettingPage& p) {
       // The test has already opened the page, so values put straight into the project reach it
       // through a second Open. The 7 goes out at the end of the block and 12.3 as 123 to 0x2003,
       // the second output's percentage register.
       project::SetInteger(project::FieldId::V80, 7);
       project::SetDouble(project::FieldId::V369, 12.3);
       p.Open();
     },
     Action::Download, {Block(0x0417, {1, 5, 5000, 100, 0, 5, 5000, 100, 0, 7}), Write(0x2003, 123)}, {kTransferDown},
     Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_FALSE(p.Visible(2310));
       EXPECT_FALSE(p.Visible(1538));
       EXPECT_FALSE(p.Has(1120));
       EXPECT_EQ(p.Items(1530).size(), 9);
       EXPECT_EQ(p.Items(1530).at(4), "4:保留");
       EXPECT_EQ(p.Items(1530).at(7), "IIOSETAO:22");
       EXPECT_EQ(p.Items(1538).size(), 11);
     }},
    {"AO 101: a stored F431 of 9 shows no selection and is written as 0", "CIIOSetAOFormView", 101, {},
     [](SettingPage& p) {
       project::SetInteger(project::FieldId::V75, 9);
       p.Open();
       // The list has the items 0 to 8, so a stored 9 leaves it without a selection on opening.
       // After the upload of an unlisted 12 on model 100 the same list showed item 0 instead; in
       // both cases the download sends 0.
       EXPECT_EQ(p.Selection(1530), -1);
       EXPECT_EQ(p.Items(1530).size(), 9);
       EXPECT_EQ(p.Items(1530).at(4), "IIOSETAO:19");
       EXPECT_EQ(p.Items(1530).at(5), "5:保留");
       EXPECT_EQ(p.Items(1538).at(6), "6:保留");
     },
     Action::Download, {Block(0x0417, {1, 5, 5000, 100, 0, 5, 5000, 100, 0, 1})}, {kTransferDown}, Outcome::Done, true,
     nullptr},
    {"DI upload on 100: three reads, unlisted numbers show the default, lamps from 0x100B", "CIIOSetDIFormView", 100,
     {{0x0310, 45}, {0x0311, 49}, {0x0312, 61}, {0x0313, 0x0126}, {0x100B, 0x05}, {0x0F05, 51}, {0x0F08, 39}}, nullptr,
     Action::Upload, {Read(0x0310, 8), Read(0x100B), Read(0x0F05, 4)}, {kTransferUp}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       // List positions and signal numbers part after 38: item 39 is number 49, item 40 is 51,
       // item 41 is 53 and item 49 is 61. The 45 of 0x0310 is in one of the gaps and shows that
       // terminal's default, 11, while the project keeps the 45.
       EXPECT_EQ(p.Selection(1550), 11);
       EXPECT_EQ(project::GetInteger(project::FieldId::V86), 45u);
       EXPECT_EQ(p.Selection(1551), 39);
       EXPECT_EQ(p.Selection(1601), 49);
       // Only the low byte counts: 0x0126 gives 0x26, which is 38.
       EXPECT_EQ(p.Selection(1533), 38);
       EXPECT_EQ(p.Selection(2277), 40);
       EXPECT_EQ(p.Selection(2280), 0);
       // Each lamp follows one bit of 0x100B: 0x05 has bits 0 and 2 set, lighting 1542 and 1544.
       // The next row sets 0x80, bit 7, for lamp 1549.
       EXPECT_EQ(p.LampOn(1542), true);
       EXPECT_EQ(p.LampOn(1543), false);
       EXPECT_EQ(p.LampOn(1544), true);
       EXPECT_EQ(p.LampOn(1549), false);
       EXPECT_EQ(p.Text(1542), "IIOSETDI:16");
       EXPECT_EQ(p.Text(1543), "IIOSETDI:17");
     }},
    {"DI upload on 102: two reads, DIA-DID neither on the page nor read", "CIIOSetDIFormView", 102,
     {{0x100B, 0x80}, {0x0F05, 3}}, nullptr, Action::Upload, {Read(0x0310, 8), Read(0x100B)}, {kTransferUp}, Outcome::Done,
     false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_FALSE(p.Has(2277));
       // The drive holds 3 in 0x0F05, so the 0 in the project shows that the register was never
       // fetched.
       EXPECT_EQ(project::GetInteger(project::FieldId::V94), 0u);
       EXPECT_EQ(p.LampOn(1549), true);
     }},
    {"DI download: a stored number not offered goes as the terminal's default", "CIIOSetDIFormView", 100, {},
     [](SettingPage& p) {
       // 45 and 50 are not offered in their lists, and the second Open loads them into the page.
       // They go out as the defaults 11 and 0, while the item 41 chosen afterwards goes out as
       // number 53.
       project::SetInteger(project::FieldId::V86, 45);
       project::SetInteger(project::FieldId::V97, 50);
       p.Open();
       p.Select(1551, 41);
     },
     Action::Download, {Block(0x0310, {11, 53, 15, 16, 7, 8, 0, 0}), Block(0x0F05, {0, 0, 0, 0})}, {kTransferDown},
     Outcome::Done, true, nullptr},
    {"DI 107: DI5-DI8 and DIA-DID hidden, all still written", "CIIOSetDIFormView", 107, {},
     [](SettingPage& p) { p.Select(1550, 40); }, Action::Download,
     {Block(0x0310, {51, 9, 15, 16, 7, 8, 0, 0}), Block(0x0F05, {0, 0, 0, 0})}, {kTransferDown}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_FALSE(p.Visible(1552));
       EXPECT_FALSE(p.Visible(2277));
       EXPECT_TRUE(p.Has(2277));
       EXPECT_FALSE(p.Has(1546));
       EXPECT_FALSE(p.Has(1121));
       EXPECT_EQ(p.Items(1550).at(0), "IIOSETDI:168");
     }},
    {"DI 104: 0x0F05 untouched", "CIIOSetDIFormView", 104, {}, nullptr, Action::Download,
     {Block(0x0310, {11, 9, 15, 16, 7, 8, 0, 0})}, {kTransferDown}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_FALSE(p.Visible(1623));
       EXPECT_FALSE(p.Has(1548));
       EXPECT_EQ(p.Items(1550).at(0), "IIOSETDI:118");
     }},
    {"DO upload on 100: two reads; 33 and 34 show the fallback", "CIIOSetDOFormView", 100,
     {{0x0300, 2}, {0x0301, 45}, {0x0302, 33}, {0x0F00, 34}, {0x0F01, 35}}, nullptr, Action::Upload,
     {Read(0x0300, 3), Read(0x0F00, 2)}, {kTransferUp}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(p.Selection(2281), 2);
       // The numbers 33 and 34 have no entry, so from item 33 on the position is two below the
       // number: 45 shows as item 43 and 35 as item 33. The unlisted 33 and 34 both fall back to
       // item 5.
       EXPECT_EQ(p.Selection(1555), 43);
       EXPECT_EQ(p.Selection(1625), 5);
       EXPECT_EQ(p.Selection(2282), 5);
       EXPECT_EQ(p.Selection(2283), 33);
     }},
    {"DO download on 100: RLYA 34 goes as 5; order RLY, DO1, DO2", "CIIOSetDOFormView", 100, {},
     [](SettingPage& p) {
       project::SetInteger(project::FieldId::V101, 34);
       p.Open();
       // Item 33 stands for number 35, the last value of the first block. The stored 34 has no
       // entry and goes out as the fallback 5.
       p.Select(1625, 33);
     },
     Action::Download, {Block(0x0300, {1, 14, 35}), Block(0x0F00, {5, 0})}, {kTransferDown}, Outcome::Done, true, nullptr},
    {"DO 104: RLY2 and RLY captions, RLYA and RLYB neither read nor written", "CIIOSetDOFormView", 104, {}, nullptr,
     Action::Upload, {Read(0x0300, 3)}, {kTransferUp}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink& d) {
       EXPECT_EQ(p.Text(1117), "RLY2");
       EXPECT_EQ(p.Text(1118), "RLY");
       EXPECT_EQ(p.Text(1116), "IIOSETDO:3");
       EXPECT_FALSE(p.Has(2282));
       EXPECT_EQ(p.Items(1555).at(0), "IIOSETDO:184");
       d.ClearRequests();
       EXPECT_EQ(p.Download(pagetest::Facts()), Outcome::Done);
       EXPECT_EQ(d.Requests(), (std::vector<Request>{Block(0x0300, {0, 0, 0})}));
     }},
    {"DO 101: 22 reserved on DO1 and RLY only; choosing it stores 22", "CIIOSetDOFormView", 101, {},
     [](SettingPage& p) { p.Select(1555, 22); }, Action::Download, {Block(0x0300, {1, 22, 5})}, {kTransferDown},
     Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(p.Items(1555).at(22), "22:保留");
       EXPECT_EQ(p.Items(2281).at(22), "22:保留");
       EXPECT_EQ(p.Items(1625).at(22), "IIOSETDO:74");
       // The reserved 22 keeps its place in the list, so the positions after it do not move. Only
       // its label differs between the outputs.
       EXPECT_EQ(p.Items(1555).size(), 44);
       EXPECT_FALSE(p.Visible(1625));
       EXPECT_FALSE(p.Has(2282));
     }},
    {"DO 107: RLYA and RLYB hidden but read and written", "CIIOSetDOFormView", 107, {}, nullptr, Action::Download,
     {Block(0x0300, {1, 14, 5}), Block(0x0F00, {0, 0})}, {kTransferDown}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_FALSE(p.Visible(2282));
       EXPECT_TRUE(p.Has(2282));
       EXPECT_FALSE(p.Visible(1625));
       EXPECT_EQ(p.Items(1555).at(0), "IIOSETDO:140");
       EXPECT_EQ(p.Items(1555).at(22), "IIOSETDO:162");
     }},
    // --- acceleration and deceleration ---
    {"ramp, new project: a \"-\" time text refuses the download", "CIBPDTFormView", 100, {}, nullptr,
     Action::Download, {}, {"输入值不能为-!"}, Outcome::Refused, false, nullptr},
    {"ramp upload replaces every \"-\" and ignores F118", "CIBPDTFormView", 100,
     {{0x010E, 100}, {0x010F, 150}, {0x0110, 300}, {0x0111, 400}, {0x0112, 6000}, {0x0113, 1}, {0x0304, 250},
      {0x0305, 200}, {0x0306, 1}},
     nullptr, Action::Upload, {Read(0x010E, 6), Read(0x0304, 3)}, {kTransferUp}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(p.Text(1639), "10.0");
       EXPECT_EQ(g_SavedPageTexts[100], "10.0");
       EXPECT_EQ(g_SavedPageTexts[101], "15.0");
       EXPECT_EQ(p.Text(1636), "30.0");
       EXPECT_EQ(g_SavedPageTexts[47], "40.0");
       EXPECT_EQ(p.Selection(1632), 1);
       EXPECT_EQ(p.Text(1630), "25.0");
       EXPECT_EQ(p.Selection(1645), 1);
       // 0x0112 is inside the read of six registers and holds 6000, which would be 60.00. The
       // project's 50.0 must survive it.
       EXPECT_DOUBLE_EQ(project::GetDouble(project::FieldId::V175), 50.0);
     }},
    {"ramp 107: the third F119 entry goes as 2 to 0x0113", "CIBPDTFormView", 107, {},
     [](SettingPage& p) {
       p.SetText(1639, "12");
       // The edit keeps one decimal, so 12.04 becomes 12.0 and goes out as 120 tenths. The block
       // stops at 0x0111 and 0x0113 is written alone, which leaves 0x0112 between them untouched.
       p.SetText(1641, "12.04");
       p.SetText(1636, "50");
       p.SetText(1642, "3000");
       p.Select(1632, 2);
     },
     Action::Download,
     {Block(0x010E, {120, 120, 500, 30000}), Block(0x0304, {300, 300, 0}), Write(0x0113, 2)}, {kTransferDown},
     Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(p.Items(1632), (QStringList{"IBPDT:9", "IBPDT:10", "2:0～目标频率"}));
       EXPECT_EQ(g_SavedPageTexts[101], "12.0");
     }},
    // --- start parameters ---
    {"start, new project: F641 and F138 still \"-\"", "CIBPSPFormView", 100, {}, nullptr, Action::Download, {},
     {"输入值不能为-!"}, Outcome::Refused, false, nullptr},
    {"start download: five blocks and two registers", "CIBPSPFormView", 100, {},
     [](SettingPage& p) {
       // The first two texts are the ones a new project shows as "-", F641 and F138; both need a
       // value before anything is sent. 0.29 * 100 falls just short of 29 in binary floating
       // point, so the expected 29 again demands rounding.
       p.SetText(2017, "10");
       p.SetText(1621, "6");
       p.SetText(1643, "0.29");
       // This list counts from 1 on the drive: item 2 goes out as 3 in 0x0127. The default on
       // model 107, item 0, goes out as 1.
       p.Select(2021, 2);
     },
     Action::Download,
     {Block(0x0109, {29, 0, 5000, 50, 5000}), Block(0x0600, {0, 100, 50, 100, 50, 50}), Block(0x060D, {0, 0, 20}),
      Block(0x0125, {0, 6, 3, 100, 0, 500, 13, 1000, 24, 2000, 45, 3000, 63, 4000, 81}), Write(0x0112, 5000),
      Write(0x0629, 10)},
     {kTransferDown}, Outcome::Done, true, nullptr},
    {"start 107: no \"-\" check, no speed tracking, four writes", "CIBPSPFormView", 107, {},
     [](SettingPage& p) { p.SetText(1644, "20"); }, Action::Download,
     {Block(0x0109, {0, 0, 5000, 50, 2000}), Block(0x0600, {0, 100, 5, 5, 50, 50}),
      Block(0x0125, {0, 5, 1, 100, 0, 500, 13, 1000, 24, 2000, 45, 3000, 63, 4000, 81}), Write(0x0112, 5000)},
     {kTransferDown}, Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_FALSE(p.Has(1648));
       EXPECT_FALSE(p.Has(2017));
       EXPECT_FALSE(p.Visible(1121));
       EXPECT_EQ(p.Items(1483).size(), 3);
     }},
    {"start 107 upload: three blocks", "CIBPSPFormView", 107,
     {{0x010B, 6000}, {0x010D, 2500}, {0x0112, 4500}, {0x0126, 7}, {0x0127, 9}, {0x0602, 12}, {0x0605, 300}}, nullptr,
     Action::Upload, {Read(0x0109, 10), Read(0x0125, 15), Read(0x0600, 16)}, {kTransferUp}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       // One read of ten registers from 0x0109 supplies 0x010B, 0x010D and 0x0112 together, though
       // the download writes 0x0112 on its own.
       EXPECT_EQ(p.Text(1560), "60.00");
       EXPECT_EQ(p.Text(1644), "25.00");
       EXPECT_EQ(p.Text(1631), "45.00");
       EXPECT_EQ(p.Text(1621), "7");
       EXPECT_EQ(g_SavedPageTexts[49], "7");
       EXPECT_EQ(p.Selection(2021), 0);  // F139 9: the first entry
       EXPECT_EQ(p.Text(1650), "12");
       EXPECT_EQ(p.Text(2490), "3.00");
     }},
    // --- stop mode and DC braking ---
    {"stop mode 0: F209 alone; a bad hidden entry does not block", "CIBPSDPFormView", 100, {},
     [](SettingPage& p) { p.SetText(1672, "999"); }, Action::Download, {Write(0x0209, 0)}, {kTransferDown}, Outcome::Done,
     false, [](SettingPage& p, comm::FakeDriveLink&) { EXPECT_FALSE(p.Visible(1672)); }},
    {"stop mode 2: F209, F603, F605, F656, F600, F601 in that order", "CIBPSDPFormView", 100, {},
     [](SettingPage& p) {
       // Mode 2 brings the braking values into the download. With mode 0, in the row above, F209
       // goes out alone, and so the 999 in a hidden edit is not checked.
       p.Select(1675, 2);
       p.SetText(1653, "0.29");
     },
     Action::Download,
     {Write(0x0209, 2), Write(0x0603, 10), Write(0x0605, 50), Write(0x0638, 0), Write(0x0600, 0), Write(0x0601, 29)},
     {kTransferDown}, Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_TRUE(p.Visible(1653));
       EXPECT_TRUE(p.Visible(1121));
       EXPECT_DOUBLE_EQ(project::GetDouble(project::FieldId::V179), 0.29);
     }},
    {"stop upload: hundredths, F602 and F604 ignored, the group shown", "CIBPSDPFormView", 100,
     {{0x0209, 2}, {0x0600, 0x0103}, {0x0601, 150}, {0x0602, 77}, {0x0603, 40}, {0x0604, 88}, {0x0605, 300},
      {0x0638, 250}},
     nullptr, Action::Upload, {Read(0x0209), Read(0x0600, 6), Read(0x0638)}, {kTransferUp}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(p.Selection(1675), 2);
       EXPECT_EQ(p.Selection(1676), 3);
       EXPECT_EQ(p.Text(1653), "1.50");
       EXPECT_EQ(p.Text(1672), "40");
       EXPECT_EQ(p.Text(1673), "3.00");
       EXPECT_EQ(p.Text(1674), "2.50");
       EXPECT_TRUE(p.Visible(1676));
       // The read of six registers also returns F602 and F604 with 77 and 88. The stored 50 shows
       // that neither replaces the project's value.
       EXPECT_EQ(project::GetInteger(project::FieldId::V180), 50u);
     }},
    // --- multi-step speed ---
    {"multi-step, new project, fifteen stages: \"-\" refuses", "CIMSFormView", 100, {}, nullptr, Action::Download, {},
     {"输入值不能为-!"}, Outcome::Refused, false, nullptr},
    {"multi-step three stages: their times suffice, hidden stages go as 20.0 s", "CIMSFormView", 100, {},
     [](SettingPage& p) {
       // Mode 0 uses three stages, so just their times must be filled in. The other twelve stages
       // are still written, each with 20.0 s.
       p.Select(1702, 0);
       TypeThreeStageTimes(p, "1", "2", "0.3", "4", "5", "6");
     },
     Action::Download, MultiStepWrites(0, 0, 7, {10, 20, 3}, {40, 50, 60}), {kTransferDown}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(g_SavedPageTexts[52], "0.3");
       // Slots 50 to 64 hold the acceleration texts and 65 to 79 the deceleration texts, stage by
       // stage. Slot 53, stage 4, stays "-" although 200 was sent for it.
       EXPECT_EQ(g_SavedPageTexts[53], "-");
     }},
    {"multi-step cycle of 3 stages needs stages 1-3 only", "CIMSFormView", 100, {},
     [](SettingPage& p) {
       p.Select(1702, 2);
       // In mode 2 the stage count decides which times are required, so it is typed and left
       // before the views change. It also goes out as the second value of the first block.
       p.SetText(1703, "3");
       p.FocusLost();
       TypeThreeStageTimes(p, "1", "1", "1", "1", "1", "1");
     },
     Action::Download, MultiStepWrites(0, 2, 3, {10, 10, 10}, {10, 10, 10}), {kTransferDown}, Outcome::Done, false, nullptr},
    {"multi-step cycle of 4 stages still needs stage 4", "CIMSFormView", 100, {},
     [](SettingPage& p) {
       p.Select(1702, 2);
       // One stage more than the times typed below: stage 4 still holds "-", and the whole
       // download is refused before its first request.
       p.SetText(1703, "4");
       p.FocusLost();
       TypeThreeStageTimes(p, "1", "1", "1", "1", "1", "1");
     },
     Action::Download, {}, {"输入值不能为-!"}, Outcome::Refused, false, nullptr},
    {"multi-step upload: six reads, no \"-\" left, out-of-list values shown by fallback", "CIMSFormView", 100,
     {{0x0203, 12}, {0x0500, 3}, {0x0501, 5}, {0x0504, 1234}, {0x0513, 123}, {0x0522, 45}, {0x0531, 0x0101},
      {0x0549, 1}, {0x053C, 77}, {0x010B, 6000}, {0x010C, 0}},
     nullptr, Action::Upload,
     {Read(0x0203), Read(0x0500, 20), Read(0x0514, 20), Read(0x0528, 20), Read(0x053C, 20), Read(0x010B, 2)}, {kTransferUp},
     Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink& d) {
       // Neither 12 in F203 nor 3 in F500 has an entry; they show as items 0 and 1. The download
       // at the end writes these shown items back.
       EXPECT_EQ(p.Selection(1701), 0);
       EXPECT_EQ(p.Selection(1702), 1);
       EXPECT_EQ(p.Text(1693), "12.34");
       // The limits in the hint come from the last read: 6000 in 0x010B is the upper 60.00 and 0
       // in 0x010C the lower 0.00.
       EXPECT_EQ(p.Hint(1693), "Hz（0.00～60.00）");
       EXPECT_EQ(g_SavedPageTexts[50], "12.3");
       EXPECT_EQ(g_SavedPageTexts[65], "4.5");
       // The last deceleration time was read as zero and becomes "0.0", a value the download
       // accepts where "-" would refuse it.
       EXPECT_EQ(g_SavedPageTexts[79], "0.0");
       p.SetView(4);
       // Register 0x0531 holds 0x0101, and its low byte gives direction 1 for the first stage.
       // Edit 1710 shows stage 9, read from 0x0549.
       EXPECT_EQ(p.Text(1693), "1");
       EXPECT_EQ(p.Text(1710), "1");
       p.SetView(5);
       EXPECT_EQ(p.Text(1771), "7.7");  // running time of stage 4
       // Running times exist for stages 1 to 8 alone, so the edit that serves stage 9 disappears
       // in this view.
       EXPECT_FALSE(p.Visible(1710));
       d.ClearRequests();
       p.SetView(1);
       EXPECT_EQ(p.Download(pagetest::Facts()), Outcome::Done);
       // A fatal check, since the lines after it index the list. Seven is one write for F203 and
       // the six blocks.
       ASSERT_EQ(d.Requests().size(), 7u);
       EXPECT_EQ(d.Requests()[0], Write(0x0203, 0));
       EXPECT_EQ(d.Requests()[1].values.at(0), 1);
     }},
    // --- command source ---
    {"command source, new project: F125 \"-\" refuses", "CICSFormView", 100, {}, nullptr, Action::Download, {},
     {"输入值不能为-!"}, Outcome::Refused, false, nullptr},
    {"command source download: two blocks, F208 quiet; wiring picture of mode 3", "CICSFormView", 100, {},
     [](SettingPage& p) {
       // The first text is in hundredths and the next two are in tenths: 12.5 goes out as 1250, 20
       // as 200 and 0.1 as 1. Edit 1332 is F125, which starts as "-" and has to be filled in.
       p.SetText(1683, "12.5");
       p.SetText(1332, "20");
       p.SetText(1333, "0.1");
       p.Select(1678, 3);
     },
     Action::Download, {Block(0x0200, {4, 4, 0}), Block(0x0118, {1250, 200, 1}), Write(0x0208, 3)}, {kTransferDown},
     Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(p.Picture(1685), "Skin/Inverter/ICS3_CH.bmp");
       EXPECT_EQ(p.Picture(1763), "Skin/Inverter/ICS6_CH.bmp");
       EXPECT_EQ(g_SavedPageTexts[102], "20.0");
     }},
    {"command source 101: F202 4 shows none and goes as 0; F208 9 has no picture", "CICSFormView", 101,
     {{0x0200, 2}, {0x0202, 4}, {0x0208, 9}, {0x0118, 1000}, {0x0119, 55}, {0x011A, 66}}, nullptr, Action::Upload,
     {Read(0x0200, 9), Read(0x0118, 3)}, {kTransferUp}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink& d) {
       EXPECT_EQ(p.Items(1677).size(), 3);
       EXPECT_EQ(p.Selection(1677), -1);
       EXPECT_EQ(p.Selection(1678), 0);
       // The picture follows the stored 9 and not the item 0 on display, so there is none. After
       // the download has stored the 0, the last check finds the picture of mode 0.
       EXPECT_EQ(p.Picture(1685), "");
       EXPECT_EQ(p.Text(1332), "5.5");
       EXPECT_EQ(g_SavedPageTexts[103], "6.6");
       d.ClearRequests();
       EXPECT_EQ(p.Download(pagetest::Facts()), Outcome::Done);
       EXPECT_EQ(d.Requests(), (std::vector<Request>{Block(0x0200, {2, 0, 0}), Block(0x0118, {1000, 55, 66}),
                                                     Write(0x0208, 0)}));
       EXPECT_EQ(p.Picture(1685), "Skin/Inverter/ICS0.bmp");
     }},
    // --- frequency source ---
    {"frequency source F207 0: F207 and F203 only; a bad hidden F206 does not block", "CIFSFormView", 100, {},
     [](SettingPage& p) { p.SetText(1691, "500"); }, Action::Download, {Write(0x0207, 0), Write(0x0203, 0)}, {kTransferDown},
     Outcome::Done, false, [](SettingPage& p, comm::FakeDriveLink&) { EXPECT_FALSE(p.Visible(1119)); }},
    {"frequency source 107: reserved entries, F206 150, the auxiliary writes", "CIFSFormView", 107, {},
     [](SettingPage& p) {
       // Any entry but 0 in F207 adds the three auxiliary registers to the download; in the row
       // above, with F207 at 0, they are left out and the 500 in F206 goes unchecked.
       p.Select(1655, 1);
       p.Select(1689, 3);
       p.SetText(1691, "150");
     },
     Action::Download, {Write(0x0207, 1), Write(0x0203, 0), Write(0x0204, 3), Write(0x0205, 0), Write(0x0206, 150)},
     {kTransferDown}, Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) {
       const QStringList x = p.Items(1688);
       EXPECT_EQ(x.at(2), "2:保留");
       EXPECT_EQ(x.at(3), "3:保留");
       EXPECT_EQ(x.at(6), "6:保留");
       EXPECT_EQ(p.Items(1689).at(6), "6:保留");
       EXPECT_EQ(p.Items(1655).size(), 9);
     }},
    {"frequency source 101 upload: F207 8 shows none, F205 2 shows 0; Download then writes 0", "CIFSFormView", 101,
     {{0x0207, 8}, {0x0205, 2}, {0x0206, 70}}, nullptr, Action::Upload, {Read(0x0203, 5)}, {kTransferUp}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink& d) {
       EXPECT_EQ(p.Items(1655).size(), 7);
       EXPECT_EQ(p.Selection(1655), -1);
       // The seven entries end at 6, so the drive's 8 leaves no selection, yet the auxiliary edit
       // is shown. The missing selection goes out as 0, and with F207 at 0 the auxiliary writes
       // drop out.
       EXPECT_TRUE(p.Visible(1691));
       EXPECT_EQ(p.Text(1691), "70");
       EXPECT_EQ(p.Selection(1690), 0);
       EXPECT_EQ(p.Items(1688).at(3), "3:保留");
       EXPECT_EQ(p.Items(1688).at(6), "IFS:23");
       d.ClearRequests();
       EXPECT_EQ(p.Download(pagetest::Facts()), Outcome::Done);
       EXPECT_EQ(d.Requests(), (std::vector<Request>{Write(0x0207, 0), Write(0x0203, 0)}));
     }},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TransferCase. Without it a failure would print the raw bytes of the row instead of its name.
void PrintTo(const TransferCase& c, std::ostream* os) { *os << c.name; }

class PagesTransferTest : public pagetest::PageTest, public ::testing::WithParamInterface<TransferCase> {};

// Runs one row from a new project to the final state. The order matters: the model and registers
// must be in place before the page opens, and the modified flag is cleared between the edits and
// the transfer.
TEST_P(PagesTransferTest, RequestsMessagesAndState) {
  const TransferCase& c = GetParam();
  NewProject(c.model);
  // Lets block reads cover registers the row does not list; they return zero.
  drive_.SetUnknownReadsAsZero(true);
  for (const auto& [a, v] : c.drive) drive_.SetRegister(a, v);
  auto page = Open(c.form);
  // Fatal, because everything below dereferences the page.
  ASSERT_TRUE(page);
  if (c.edit) c.edit(*page);
  // Drops what opening and editing marked, so the later check sees the transfer's own effect
  // alone.
  g_ProjectModified = 0;
  const Outcome o = c.action == Action::Upload ? page->Upload(Facts()) : page->Download(Facts());
  EXPECT_EQ(o, c.outcome);
  EXPECT_EQ(Requests(), c.requests) << pagetest::Describe(Requests());
  QStringList expected;
  for (const char* m : c.messages) expected << U(m);
  // The whole list is compared, so a surplus message fails the row as well as a missing one.
  EXPECT_EQ(Texts(), expected);
  EXPECT_EQ(g_ProjectModified.load(), c.modified ? 1 : 0);
  // The page must be free again after every outcome in the table, whether done, refused or stopped
  // at the enabled drive.
  EXPECT_FALSE(page->busy());
  if (c.after) c.after(*page, drive_);
}

// GoogleTest takes only letters, digits and underscores in these names, so the rows are numbered
// instead of using their descriptions. A row inserted in the middle renumbers those after it,
// which matters to test filters.
INSTANTIATE_TEST_SUITE_P(Pages, PagesTransferTest, ::testing::ValuesIn(kTransferCases),
                         [](const ::testing::TestParamInfo<TransferCase>& i) { return "case" + std::to_string(i.index); });

class PagesLanguageTest : public pagetest::PageTest {};

// Uses the zero current page, whose download is two writes. The language is changed while the page
// is open, so the message must be chosen at the time of the transfer.
TEST_F(PagesLanguageTest, EnglishMessagesAndNoneForOtherLanguages) {
  drive_.SetUnknownReadsAsZero(true);
  auto page = Open("CIMSPTZCDFormView");
  g_LanguageType = 1;
  EXPECT_EQ(page->Download(Facts()), Outcome::Done);
  // Language 2 has no text: the upload is still carried out and reports Done, and the message list
  // keeps just the English line from the download.
  g_LanguageType = 2;
  EXPECT_EQ(page->Upload(Facts()), Outcome::Done);
  EXPECT_EQ(Texts(), QStringList{"Download successfully!"});
  EXPECT_EQ(recorder_->last().caption, "Remind");
  // Two writes and two reads, which shows that the silent upload did reach the drive.
  EXPECT_EQ(drive_.RequestCount(), 4u);
}

}  // namespace
