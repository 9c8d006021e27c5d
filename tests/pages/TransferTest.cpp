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
using pagetest::U;
using pagetest::Write;
using pages::Outcome;
using pages::SettingPage;

enum class Action { Upload, Download };

struct Case {
  const char* name;
  const char* form;
  uint16_t model;
  std::vector<std::pair<uint16_t, uint16_t>> drive;  // registers of the drive
  std::function<void(SettingPage&)> edit;           // what the user does first
  Action action;
  std::vector<Request> requests;
  std::vector<const char*> messages;
  Outcome outcome;
  bool modified;
  std::function<void(SettingPage&, comm::FakeDriveLink&)> after;
};

const char* kUp = "参数上载成功！";
const char* kDown = "参数下载成功！";
const char* kEnabled = "下位机目前处于使能状态，若使下载内容中需“停机修改”参数生效，请停机再下载！";

const Case kCases[] = {
    {"control mode upload: 6 shows the PMSM entry, decimals scaled", "CIMSCFormView", 100,
     {{0x0106, 6}, {0x0800, 1}, {0x0801, 75}, {0x0802, 400}, {0x0803, 303}, {0x0805, 1480}, {0x080A, 5000}},
     nullptr, Action::Upload,
     {Read(0x0106), Read(0x0800), Read(0x0801), Read(0x0802), Read(0x0803), Read(0x0805), Read(0x080A)}, {kUp},
     Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(p.Selection(1516), 4);
       EXPECT_EQ(p.Selection(2010), 1);
       EXPECT_EQ(p.Text(2014), "7.5");
       EXPECT_EQ(p.Text(2016), "400");
       EXPECT_EQ(p.Text(2019), "30.3");
       EXPECT_EQ(p.Text(2020), "1480");
       EXPECT_EQ(p.Text(2024), "50");
     }},
    {"control mode download: nearest integers, 4 written as 6, each register alone", "CIMSCFormView", 100, {},
     [](SettingPage& p) {
       p.Select(1516, 4);
       p.SetText(2019, "30.36");
       p.SetText(2024, "650");
     },
     Action::Download,
     {Write(0x0106, 6), Write(0x0800, 0), Write(0x0801, 150), Write(0x0802, 380), Write(0x0803, 304),
      Write(0x0805, 1460), Write(0x080A, 65000)},
     {kDown}, Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(project::GetInteger(project::FieldId::V103), 4u);
       EXPECT_DOUBLE_EQ(project::GetDouble(project::FieldId::V107), 30.36);
     }},
    {"control mode: a drive value 5 is kept, shown as V/F and written back as 2", "CIMSCFormView", 100,
     {{0x0106, 5}, {0x0801, 150}, {0x0802, 380}, {0x0803, 303}, {0x0805, 1460}, {0x080A, 5000}}, nullptr,
     Action::Upload, {Read(0x0106), Read(0x0800), Read(0x0801), Read(0x0802), Read(0x0803), Read(0x0805), Read(0x080A)},
     {kUp}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink& d) {
       EXPECT_EQ(project::GetInteger(project::FieldId::V103), 5u);
       EXPECT_EQ(p.Selection(1516), 2);
       d.ClearRequests();
       EXPECT_EQ(p.Download(pagetest::Facts()), Outcome::Done);
       EXPECT_EQ(d.Requests().front(), Write(0x0106, 2));
       EXPECT_EQ(project::GetInteger(project::FieldId::V103), 2u);
     }},
    {"control mode download without a change marks nothing", "CIMSCFormView", 100, {}, nullptr, Action::Download,
     {Write(0x0106, 2), Write(0x0800, 0), Write(0x0801, 150), Write(0x0802, 380), Write(0x0803, 303),
      Write(0x0805, 1460), Write(0x080A, 5000)},
     {kDown}, Outcome::Done, false, nullptr},
    {"overload upload reads in register order", "CIMSPTOLFormView", 100,
     {{0x0704, 70}, {0x0705, 60}, {0x0706, 130}, {0x0707, 90}}, nullptr, Action::Upload,
     {Read(0x0704), Read(0x0705), Read(0x0706), Read(0x0707)}, {kUp}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(p.Text(1464), "70");
       EXPECT_EQ(p.Text(1466), "130");
       EXPECT_EQ(p.Text(1465), "60");
       EXPECT_EQ(p.Text(2008), "90");
     }},
    {"overload download: one block F704 F705 F706 F707", "CIMSPTOLFormView", 100, {},
     [](SettingPage& p) { p.SetText(1464, "90"); }, Action::Download, {Block(0x0704, {90, 80, 150, 100})}, {kDown},
     Outcome::Done, true, nullptr},
    {"phase loss on 101: one decimal, 2.55 goes as 26", "CIMSPTPLFormView", 101, {},
     [](SettingPage& p) { p.SetText(1470, "2.55"); }, Action::Download,
     {Write(0x0718, 1), Write(0x071B, 0), Write(0x071C, 26)}, {kDown}, Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) { EXPECT_EQ(p.Text(1470), "2.6"); }},
    {"phase loss on 100: whole numbers, 2.5 goes as 3", "CIMSPTPLFormView", 100, {},
     [](SettingPage& p) { p.SetText(1470, "2.5"); }, Action::Download,
     {Write(0x0718, 1), Write(0x071B, 0), Write(0x071C, 3)}, {kDown}, Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) { EXPECT_EQ(p.Text(1470), "3"); }},
    {"overheat download writes F747 F726 F730, never F745", "CIMSPTOHFormView", 100, {},
     [](SettingPage& p) { p.Select(1474, 0); }, Action::Download,
     {Write(0x072F, 1), Write(0x071A, 0), Write(0x071E, 50)}, {kDown}, Outcome::Done, false, nullptr},
    {"overheat upload keeps a drive F745 above 100 without locking the tab", "CIMSPTOHFormView", 100,
     {{0x072F, 0}, {0x071A, 1}, {0x071E, 75}, {0x072D, 150}}, nullptr, Action::Upload,
     {Read(0x072F), Read(0x071A), Read(0x071E), Read(0x072D)}, {kUp}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink& d) {
       EXPECT_EQ(p.Text(2009), "7.5");
       EXPECT_EQ(project::GetInteger(project::FieldId::V11), 150u);
       EXPECT_EQ(p.FocusLost(), pages::Pass::Accepted);
       d.ClearRequests();
       EXPECT_EQ(p.Download(pagetest::Facts()), Outcome::Done);
       EXPECT_EQ(d.Requests(), (std::vector<Request>{Write(0x072F, 0), Write(0x071A, 1), Write(0x071E, 75)}));
     }},
    {"free stop: reported writes", "CIMSPTSWFormView", 100, {},
     [](SettingPage& p) {
       p.Select(1479, 1);
       p.SetText(1480, "1.5");
     },
     Action::Download, {Write(0x0700, 1), Write(0x0701, 15)}, {kDown}, Outcome::Done, true, nullptr},
    {"zero current: F755 then F754", "CIMSPTZCDFormView", 100, {}, nullptr, Action::Download,
     {Write(0x0737, 5), Write(0x0736, 5)}, {kDown}, Outcome::Done, false, nullptr},
    {"other protections download: two blocks, F729, F760", "CIMSPTOPFormView", 100, {},
     [](SettingPage& p) {
       p.SetText(1467, "0.58");
       p.Select(1476, 3);
     },
     Action::Download,
     {Block(0x0725, {1, 58}), Block(0x0729, {3, 50}), Write(0x071D, 5), Write(0x073C, 0)}, {kDown}, Outcome::Done,
     true, nullptr},
    {"other protections on 107: F760 read, hidden and never written", "CIMSPTOPFormView", 107, {}, nullptr,
     Action::Download, {Block(0x0725, {1, 250}), Block(0x0729, {0, 50}), Write(0x071D, 5)}, {kDown}, Outcome::Done,
     false, [](SettingPage& p, comm::FakeDriveLink&) { EXPECT_FALSE(p.Visible(2022)); }},
    {"other protections upload: F732 shown as read", "CIMSPTOPFormView", 107, {{0x0720, 320}, {0x073C, 1}}, nullptr,
     Action::Upload,
     {Read(0x073C), Read(0x0725), Read(0x0729), Read(0x0726), Read(0x071D), Read(0x0720), Read(0x072A)}, {kUp},
     Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(p.Text(1490), "320");
       EXPECT_EQ(g_SavedPageTexts[21], "320");
       EXPECT_EQ(project::GetInteger(project::FieldId::V16), 1u);
     }},
    {"speed loop, new project: F815 still \"-\" refuses the download", "CIMSSRFormView", 102, {}, nullptr,
     Action::Download, {}, {"输入值不能为-!"}, Outcome::Refused, false, nullptr},
    {"speed loop general: one block from 0x080D", "CIMSSRFormView", 100, {},
     [](SettingPage& p) {
       p.SetText(2025, "25");
       p.SetText(2036, "0.57");
     },
     Action::Download, {Block(0x080D, {30, 57, 25, 100, 500, 1000})}, {kDown}, Outcome::Done, true,
     [](SettingPage&, comm::FakeDriveLink&) {
       EXPECT_EQ(g_SavedPageTexts[22], "0.57");
       EXPECT_EQ(g_SavedPageTexts[23], "25");
     }},
    {"speed loop 101: F813 in hundredths", "CIMSSRFormView", 101, {},
     [](SettingPage& p) {
       p.SetText(1510, "15");
       p.SetText(2025, "2.5");
     },
     Action::Download, {Block(0x080D, {1500, 50, 250, 100, 500, 1000})}, {kDown}, Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) { EXPECT_EQ(p.Text(1510), "15.00"); }},
    {"speed loop upload marks the project modified and replaces \"-\"", "CIMSSRFormView", 100,
     {{0x080D, 40}, {0x080E, 120}, {0x080F, 22}, {0x0810, 90}, {0x0811, 600}, {0x0812, 1200}}, nullptr,
     Action::Upload, {Read(0x080D), Read(0x080E), Read(0x080F), Read(0x0810), Read(0x0811), Read(0x0812)}, {kUp},
     Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(p.Text(1510), "40");
       EXPECT_EQ(p.Text(2036), "1.20");
       EXPECT_EQ(p.Text(2025), "22");
       EXPECT_EQ(g_SavedPageTexts[23], "22");
       EXPECT_EQ(p.Text(1487), "12.00");
     }},
    {"speed loop 200 upload", "CIMSSRFormView", 200, {{0x0809, 2500}, {0x080C, 30}, {0x080D, 600}, {0x080E, 70}},
     nullptr, Action::Upload, {Read(0x0809), Read(0x080C), Read(0x080D), Read(0x080E)}, {kUp}, Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(p.Text(1515), "25.00");
       EXPECT_EQ(p.Text(2044), "30");
       EXPECT_EQ(p.Text(1489), "6.00");
       EXPECT_EQ(p.Text(2029), "0.70");
       EXPECT_FALSE(p.Has(1510));
     }},
    {"speed loop 200 download with the drive enabled", "CIMSSRFormView", 200, {{0x1005, 2}},
     [](SettingPage& p) {
       p.SetText(1515, "25");
       p.SetText(1489, "5");
       p.SetText(2029, "0.6");
     },
     Action::Download, {Write(0x0809, 2500), Write(0x080C, 20), Write(0x080D, 500), Write(0x080E, 60), Read(0x1005)},
     {kEnabled}, Outcome::DriveEnabled, true, nullptr},
    {"speed loop 200 download, drive stopped", "CIMSSRFormView", 200, {{0x1005, 0}},
     [](SettingPage& p) {
       p.SetText(1515, "25");
       p.SetText(1489, "5");
       p.SetText(2029, "0.6");
       p.SetText(2044, "150");
     },
     Action::Download, {Write(0x0809, 2500), Write(0x080C, 150), Write(0x080D, 500), Write(0x080E, 60), Read(0x1005)},
     {kDown}, Outcome::Done, true, nullptr},
    {"torque reference: channel 5 and two quiet writes after it", "CIMSTCTGFormView", 100, {},
     [](SettingPage& p) { p.Select(1493, 5); }, Action::Download,
     {Write(0x0C06, 5), Write(0x0C07, 3000), Write(0x0C09, 1000)}, {kDown}, Outcome::Done, true, nullptr},
    {"torque reference 200: FA23 quiet, FC06 reported at 0x020C, run state", "CIMSTCTGFormView", 200, {{0x1005, 0}},
     nullptr, Action::Download, {Write(0x0A17, 210), Write(0x020C, 0), Read(0x1005)}, {kDown}, Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(p.Text(1117), "转矩控制");
       EXPECT_EQ(p.Items(1493).size(), 4);
       EXPECT_FALSE(p.Has(2013));
     }},
    {"torque reference 200 upload", "CIMSTCTGFormView", 200, {{0x020C, 0x0103}, {0x0A17, 350}}, nullptr,
     Action::Upload, {Read(0x020C), Read(0x0A17)}, {kUp}, Outcome::Done, true,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(p.Selection(1493), 3);
       EXPECT_EQ(p.Text(1494), "3.50");
     }},
    {"bias torque on 103: reserved entry 3 written as 3; 0.5004 stored 0.500, written 500", "CIMSTCDMGFormView", 103, {},
     [](SettingPage& p) {
       p.SetText(1498, "0.5004");
       p.Select(1497, 3);
     },
     Action::Download, {Block(0x0C0E, {3, 500, 100, 100})}, {kDown}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(p.Text(1498), "0.500");
       EXPECT_EQ(p.Items(1497).at(3), "3:保留");
       EXPECT_EQ(p.Items(1497).at(4), "IMSTCDMG:9");
     }},
    {"bias torque upload does not mark the project", "CIMSTCDMGFormView", 100, {}, nullptr, Action::Upload,
     {Read(0x0C0E), Read(0x0C0F), Read(0x0C10), Read(0x0C11)}, {kUp}, Outcome::Done, false, nullptr},
    {"motoring limit block", "CIMSTCETLFormView", 100, {}, [](SettingPage& p) { p.SetText(1504, "250"); },
     Action::Download, {Block(0x0C1C, {0, 3000, 2500})}, {kDown}, Outcome::Done, true, nullptr},
    {"regenerative limit block; a stored channel 7 goes as 0", "CIMSTCRTLFormView", 100, {{0x0C21, 7}}, nullptr,
     Action::Upload, {Read(0x0C21), Read(0x0C22), Read(0x0C23)}, {kUp}, Outcome::Done, false,
     [](SettingPage& p, comm::FakeDriveLink& d) {
       EXPECT_EQ(p.Selection(2030), 0);
       d.ClearRequests();
       EXPECT_EQ(p.Download(pagetest::Facts()), Outcome::Done);
       EXPECT_EQ(d.Requests(), (std::vector<Request>{Block(0x0C21, {0, 0, 0})}));
     }},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PagesTransferTest : public pagetest::PageTest, public ::testing::WithParamInterface<Case> {};

TEST_P(PagesTransferTest, RequestsMessagesAndState) {
  const Case& c = GetParam();
  NewProject(c.model);
  drive_.SetUnknownReadsAsZero(true);
  for (const auto& [a, v] : c.drive) drive_.SetRegister(a, v);
  auto page = Open(c.form);
  ASSERT_TRUE(page);
  if (c.edit) c.edit(*page);
  g_ProjectModified = 0;
  const Outcome o = c.action == Action::Upload ? page->Upload(Facts()) : page->Download(Facts());
  EXPECT_EQ(o, c.outcome);
  EXPECT_EQ(Requests(), c.requests) << pagetest::Describe(Requests());
  QStringList expected;
  for (const char* m : c.messages) expected << U(m);
  EXPECT_EQ(Texts(), expected);
  EXPECT_EQ(g_ProjectModified.load(), c.modified ? 1 : 0);
  EXPECT_FALSE(page->busy());
  if (c.after) c.after(*page, drive_);
}

INSTANTIATE_TEST_SUITE_P(Pages, PagesTransferTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return "case" + std::to_string(i.index); });

class PagesLanguageTest : public pagetest::PageTest {};

TEST_F(PagesLanguageTest, EnglishMessagesAndNoneForOtherLanguages) {
  drive_.SetUnknownReadsAsZero(true);
  auto page = Open("CIMSPTZCDFormView");
  g_LanguageType = 1;
  EXPECT_EQ(page->Download(Facts()), Outcome::Done);
  g_LanguageType = 2;
  EXPECT_EQ(page->Upload(Facts()), Outcome::Done);
  EXPECT_EQ(Texts(), QStringList{"Download successfully!"});
  EXPECT_EQ(recorder_->last().caption, "Remind");
  EXPECT_EQ(drive_.RequestCount(), 4u);
}

}  // namespace
