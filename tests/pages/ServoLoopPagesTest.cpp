// The servo speed-, torque- and position-loop pages, the full closed-loop
// page and the servo control-mode form: their descriptors against the
// project fields and register rules, the exact requests of uploads and
// downloads over the fake drive, failing steps, the range checks of every
// edit, the packed digits, the command-source selector and the interlocks.
#include "PageTestSupport.h"

#include "project/ProjectStore.h"

#include <functional>
#include <string>

namespace servolooptest {
namespace {

using comm::LinkStatus;
using pagetest::Facts;
using pagetest::Read;
using pagetest::Request;
using pagetest::Write;
using pages::Outcome;
using pages::SettingPage;
using project::FieldId;

// The tests turn these UTF-8 literals into QString with U() and compare whole message lists, so
// wording, full-width punctuation and order must match exactly.
const char* kUp = "参数上载成功！";
const char* kDown = "参数下载成功！";
const char* kComm = "通讯错误，请检查！";
const char* kHttp = "无法建立HTTP链接！";
// An empty edit and a lone dash have their own download messages, separate from the range message
// that names the code and its bounds.
const char* kEmpty = "输入值不能为空!";
const char* kDash = "输入值不能为-!";

// --- descriptors ---

struct ServoValueRow {
  // Control id, the key by which the test looks a value up. The order of the rows is therefore
  // free and need not follow the transfer order.
  int id;
  const char* code;
  const char* field;  // position key of the project field
  // Index into g_SavedPageTexts for edits that keep their text beside the number. Such an edit can
  // hold "-", which a plain numeric edit refuses.
  int savedText;      // -1 none
  uint16_t address;   // the code's number
  int width;          // 8 list byte, 16 word or digit word, 32 pair
};

// What one page's descriptor must say. A page without transfers has 0 for both buttons and an
// empty value list, as the control-mode form does.
struct ServoFormRow {
  const char* form;
  const char* key;  // nullptr: no language rows
  int rows;
  // For example 0b011 means models 0 and 1 have the page and model 2 does not.
  uint8_t models;  // bit m: shown on model m
  // Ids of the first upload and first download button. An upload id of 0 also makes the interlock
  // test skip the page.
  int upload, download;
  std::vector<ServoValueRow> values;
};

// Several ids with one field and one code are digits of a single packed word: four share Po374 in
// the SMSPRIG row and four share Po308 in the SMSPRCP row. A new digit control needs a row with
// the same field and address as its siblings.
const ServoFormRow kServoForms[] = {
    {"CSMSSRDTFormView", "SMSSRDT", 7, 0b111, 1392, 1393,
     {{1394, "Po109", "S128", -1, 109, 16}, {1395, "Po110", "S129", -1, 110, 16},
      {1396, "Po111", "S130", -1, 111, 16}, {1397, "Po112", "S131", -1, 112, 8}}},
    {"CSMSSRZCFormView", "SMSSRZC", 5, 0b111, 1398, 1399,
     {{1401, "Po126", "S132", -1, 126, 16}, {1400, "Po127", "S133", -1, 127, 8}}},
    {"CSMSSRTFFormView", "SMSSRTF", 3, 0b011, 1402, 1403,
     {{1404, "Po107", "S134", -1, 107, 16}, {1405, "Po108", "S135", -1, 108, 16}}},
    {"CSMSSRSAFormView", "SMSSRSA", 3, 0b111, 1410, 1411,
     {{1412, "Po117", "S140", -1, 117, 16}, {1413, "Po118", "S141", -1, 118, 16}}},
    {"CSMSSRSFFormView", "SMSSRSF", 3, 0b111, 1406, 1407,
     {{1408, "Po105", "S136", 15, 105, 16}, {1409, "Po106", "S137", 16, 106, 16}}},
    {"CSMSCLOFFormView", "SMSCLOF", 3, 0b011, 1419, 1420,
     {{1421, "Po212", "S142", -1, 212, 16}, {1422, "Po213", "S143", -1, 213, 16}}},
    {"CSMSCLLIFormView", "SMSCLLI", 8, 0b111, 1427, 1428,
     {{1431, "Po202", "S146", -1, 202, 16},
      {1429, "Po208", "S147", -1, 208, 16},
      {1430, "Po209", "S148", -1, 209, 16},
      {1432, "Po203", "S149", -1, 203, 8}}},
    {"CSMSCLSIFormView", "SMSCLSI", 8, 0b011, 1433, 1434,
     {{1436, "Po211", "S150", -1, 211, 16}, {1435, "Po210", "S151", -1, 210, 8}}},
    {"CSMSCLSOFormView", "SMSCLSO", 3, 0b011, 1423, 1424,
     {{1425, "Po237", "S144", -1, 237, 16}, {1426, "Po238", "S145", -1, 238, 16}}},
    {"CSMSCFormView", nullptr, 0, 0b111, 0, 0, {}},
    {"CSFCLFormView", "SFCL", 9, 0b111, 1976, 1344,
     {{1961, "Po377", "S57", -1, 377, 16},
      {1963, "Po378", "S58", -1, 378, 16},
      {1965, "Po379", "S59", -1, 379, 16},
      {1967, "Po380", "S60", -1, 380, 16},
      {1969, "Po376", "S61", -1, 376, 8}}},
    {"CSMSPRIGFormView", "SMSPRIG", 17, 0b001, 1979, 1985,
     {{1363, "Po374", "S111", -1, 374, 16},
      {1971, "Po374", "S111", -1, 374, 16},
      {1972, "Po374", "S111", -1, 374, 16},
      {1973, "Po374", "S111", -1, 374, 16}}},
    {"CSMSPREGFormView", "SMSPREG", 9, 0b111, 1365, 1989,
     {{1992, "Po304", "S113", -1, 304, 16},
      {1995, "Po305", "S114", -1, 305, 16},
      {1966, "Po344", "S115", -1, 344, 32},
      {1968, "Po346", "S116", -1, 346, 32},
      {1367, "Po339", "S117", -1, 339, 8}}},
    {"CSMSPRPCFFormView", "SMSPRPCF", 5, 0b111, 1376, 1377,
     {{1379, "Po306", "S123", -1, 306, 16}, {1999, "Po343", "S124", -1, 343, 16}, {2254, "Po340", "S125", -1, 340, 16}}},
    {"CSMSPRSFFormView", "SMSPRSF", 3, 0b111, 1380, 1381,
     {{1382, "Po303", "S126", -1, 303, 16}, {1383, "Po326", "S127", -1, 326, 16}}},
    {"CSMSPRCPFormView", "SMSPRCP", 14, 0b111, 1374, 1375,
     {{1371, "Po307", "S118", 13, 307, 16},
      {1998, "Po309", "S119", 14, 309, 16},
      {1373, "Po308", "S120", -1, 308, 16},
      {1993, "Po308", "S120", -1, 308, 16},
      {1369, "Po308", "S120", -1, 308, 16},
      {1996, "Po308", "S120", -1, 308, 16}}},
};

// Walks the table and holds each descriptor against the project's field definitions, so a wrong
// binding shows up here before it shows up as a wrong request in the transfer tests.
TEST(ServoLoopPagesDescriptors, BindingsRegistersRowsAndModels) {
  for (const ServoFormRow& f : kServoForms) {
    SCOPED_TRACE(f.form);
    const pages::PageDescriptor* p = pages::FindPage(f.form);
    // A fatal check, because everything after it dereferences p. It ends the whole test, so forms
    // further down the table are not checked in that run.
    ASSERT_NE(p, nullptr);
    // Listed in the servo family the program registers.
    bool listed = false;
    // Compares pointers, not names: FindPage must return the very descriptor object the servo
    // family lists, not an equal copy.
    for (const pages::PageDescriptor* s : pages::servo::Pages()) listed = listed || s == p;
    EXPECT_TRUE(listed);
    // Both sides map a null key to an empty string, since building a std::string from a null
    // pointer is undefined.
    EXPECT_EQ(p->textKey == nullptr ? std::string() : std::string(p->textKey), f.key ? std::string(f.key) : "");
    EXPECT_EQ(p->rows, f.rows);
    // The shift binds tighter than the mask, so this is (models >> m) & 1. With 0b011, model 1
    // gives 1 and model 2 gives 0.
    for (uint16_t m = 0; m < 3; ++m) EXPECT_EQ(p->models.Has(m), (f.models >> m & 1) != 0) << "model " << m;
    // Guards the index: a page without uploads has no element 0, and the table writes that as 0.
    EXPECT_EQ(p->uploads.empty() ? 0 : p->uploads[0].button, f.upload);
    EXPECT_EQ(p->downloads.empty() ? 0 : p->downloads[0].button, f.download);
    for (const ServoValueRow& r : f.values) {
      SCOPED_TRACE(r.id);
      const pages::ValueSpec* v = nullptr;
      for (const pages::ValueSpec& x : p->values) {
        // Keeps the first match, because one id can have more than one spec. The SMSPRIG digit ids
        // show Po374 or Po375 depending on the selector, and the row describes the Po374 one.
        if (x.id == r.id && v == nullptr) v = &x;
      }
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(std::string(v->code), r.code);
      // Goes from the binding to the project's own definition, so key and parameter code are
      // checked on the project side as well as on the page side.
      const project::FieldDef& d = project::Def(v->bind.field);
      EXPECT_EQ(std::string(d.key), r.field);
      EXPECT_EQ(std::string(d.param), r.code);
      EXPECT_EQ(v->bind.savedText, r.savedText);
      if (r.savedText >= 0) {
        // The key is built as text, for example "g_SavedPageTexts[13]", and must be a project
        // field in its own right beside the numeric one.
        EXPECT_EQ(project::FindField("g_SavedPageTexts[" + std::to_string(r.savedText) + "]").has_value(), true);
      }
      // Po + number: the register is that number in decimal.
      EXPECT_EQ(pages::AddressOf(*v), r.address);
      // Dropping "Po" leaves the number: "Po306" gives 306, which the request tables below write
      // as 0x0132. This also catches a table row whose address and code disagree.
      EXPECT_EQ(pages::AddressOf(*v), std::stoi(std::string(r.code).substr(2)));
      EXPECT_EQ(v->reg.width, r.width);
      // A 32-bit field behind a pair, a byte or word behind the others.
      if (r.width == 32) {
        // Only widths 32 and 8 pin the field type. A width of 16 is left open, as it covers both
        // plain words and packed digit words.
        EXPECT_EQ(d.type, project::FieldType::Dword);
      }
      if (r.width == 8) {
        EXPECT_EQ(d.type, project::FieldType::Byte);
      }
    }
  }
}

// --- transfers ---

struct ServoTransfer {
  const char* name;
  const char* form;
  uint16_t model;
  // Register and value pairs put into the fake drive before the page opens. Registers left out can
  // still be read, and several upload cases rely on that.
  std::vector<std::pair<uint16_t, uint16_t>> drive;
  // Runs after the page opens and before the modified flag is cleared. May be null, in which case
  // a download sends the new project's own values.
  std::function<void(SettingPage&)> edit;
  bool upload;
  // The complete list in order. An extra, missing or swapped request fails the case.
  std::vector<Request> requests;
  std::vector<const char*> messages;
  Outcome outcome;
  // Runs last with the page still open, often to download again and see what an upload left
  // behind. Such a step clears the recorded requests first, or the upload's reads would still be
  // in the list.
  std::function<void(SettingPage&, comm::FakeDriveLink&)> after;
};
// GoogleTest finds this by argument-dependent lookup and prints the name when a case fails, where
// it would otherwise dump the raw bytes of the struct.
void PrintTo(const ServoTransfer& c, std::ostream* os) { *os << c.name; }

uint32_t Field(FieldId id) { return project::GetInteger(id); }

// Every case starts from a new servo project, so values that were not typed appear in the requests
// with that project's defaults: the TF case types only Po107 and still writes 100 to Po108.
const ServoTransfer kServoTransfers[] = {
    {"DT upload: each register alone, Po112 2 kept and shown as item 0", "CSMSSRDTFormView", 0,
     {{109, 500}, {110, 600}, {111, 15000}, {112, 2}}, nullptr, true,
     {Read(109, 1), Read(110, 1), Read(111, 1), Read(112, 1)}, {kUp}, Outcome::Done,
     [](SettingPage& p, comm::FakeDriveLink& d) {
       EXPECT_EQ(p.Text(1394), "500");
       EXPECT_EQ(p.Text(1396), "15000");
       // The list has no item for 2, so item 0 is shown while the field keeps the 2 that was read.
       EXPECT_EQ(p.Selection(1397), 0);
       EXPECT_EQ(Field(FieldId::S131), 2u);
       // One value with the multi-step speed page.
       EXPECT_EQ(Field(FieldId::S54), 15000u);
       EXPECT_EQ(Field(FieldId::S56), 2u);
       d.ClearRequests();
       EXPECT_EQ(p.Download(Facts()), Outcome::Done);
       // The list is written as the index on show, so the drive's 2 goes back as 0. A download
       // straight after an upload is therefore not always a round trip.
       EXPECT_EQ(d.Requests(), (std::vector<Request>{Write(109, 500), Write(110, 600), Write(111, 15000), Write(112, 0)}));
     }},
    {"DT download: typed values in order, zeros stripped, list as its index", "CSMSSRDTFormView", 1, {},
     [](SettingPage& p) {
       p.SetText(1394, "30000");
       p.SetText(1395, "0050");
       p.SetText(1396, "15000");
       p.Select(1397, 1);
     },
     false, {Write(109, 30000), Write(110, 50), Write(111, 15000), Write(112, 1)}, {kDown}, Outcome::Done,
     [](SettingPage& p, comm::FakeDriveLink&) {
       // The stripped number is put back into the edit as well as sent, so the screen and the
       // drive agree.
       EXPECT_EQ(p.Text(1395), "50");
       EXPECT_EQ(Field(FieldId::S54), 15000u);
       // The test clears the flag after the typing, so this 1 comes from the download itself
       // storing the edits.
       EXPECT_EQ(g_ProjectModified.load(), 1);
     }},
    {"DT download: an empty edit refuses before anything is written", "CSMSSRDTFormView", 0, {},
     [](SettingPage& p) { p.SetText(1395, ""); }, false, {}, {kEmpty}, Outcome::Refused, nullptr},
    {"SF new project: \"-\" refuses the download", "CSMSSRSFFormView", 0, {}, nullptr, false, {}, {kDash},
     Outcome::Refused, nullptr},
    {"SF upload replaces the dashes and keeps the texts", "CSMSSRSFFormView", 2, {{105, 20000}, {106, 1}}, nullptr, true,
     {Read(105, 1), Read(106, 1)}, {kUp}, Outcome::Done,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(p.Text(1408), "20000");
       // An edit with a saved text fills two places on upload, the text and the numeric field. The
       // download looks at the text, so both have to move together.
       EXPECT_EQ(g_SavedPageTexts[15], "20000");
       EXPECT_EQ(g_SavedPageTexts[16], "1");
       EXPECT_EQ(Field(FieldId::S136), 20000u);
     }},
    {"ZC download: Po126 then Po127", "CSMSSRZCFormView", 0, {},
     [](SettingPage& p) {
       // Three zeros reduce to "0", which Po126 accepts because its range starts at 0. Where the
       // range starts at 1, the same text is refused.
       p.SetText(1401, "000");
       p.Select(1400, 1);
     },
     false, {Write(126, 0), Write(127, 1)}, {kDown}, Outcome::Done, nullptr},
    {"TF and SA download in order", "CSMSSRTFFormView", 0, {}, [](SettingPage& p) { p.SetText(1404, "1000"); }, false,
     {Write(107, 1000), Write(108, 100)}, {kDown}, Outcome::Done, nullptr},
    {"SA upload: Po117 is the multi-step page's value", "CSMSSRSAFormView", 0, {{117, 25}, {118, 30000}}, nullptr, true,
     {Read(117, 1), Read(118, 1)}, {kUp}, Outcome::Done,
     [](SettingPage&, comm::FakeDriveLink&) {
       // S55 was never addressed by name here. It changes because it is the same value as S140,
       // which this page binds to Po117.
       EXPECT_EQ(Field(FieldId::S55), 25u);
       EXPECT_EQ(Field(FieldId::S141), 30000u);
     }},
    {"OF download", "CSMSCLOFFormView", 1, {}, [](SettingPage& p) { p.SetText(1422, "30000"); }, false,
     {Write(212, 0), Write(213, 30000)}, {kDown}, Outcome::Done, nullptr},
    {"LI upload order Po202, Po208, Po209, Po203", "CSMSCLLIFormView", 0,
     {{202, 800}, {208, 0}, {209, 1}, {203, 1}}, nullptr, true,
     {Read(202, 1), Read(208, 1), Read(209, 1), Read(203, 1)}, {kUp}, Outcome::Done,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(p.Selection(1432), 1);
       EXPECT_EQ(p.Text(1431), "800");
       EXPECT_EQ(p.Hint(1430), "1% SMSCLLI:7 （0～800）");
     }},
    {"LI model 2: the hidden switch is read and written as stored", "CSMSCLLIFormView", 2,
     {{202, 10}, {208, 20}, {209, 30}, {203, 5}}, nullptr, true,
     {Read(202, 1), Read(208, 1), Read(209, 1), Read(203, 1)}, {kUp}, Outcome::Done,
     [](SettingPage& p, comm::FakeDriveLink& d) {
       // On model 2 the switch 1432 still exists but is hidden, while the label 1114 is absent
       // altogether. That difference is why the switch still takes part in transfers.
       EXPECT_FALSE(p.Visible(1432));
       EXPECT_FALSE(p.Has(1114));
       EXPECT_EQ(Field(FieldId::S149), 5u);
       d.ClearRequests();
       EXPECT_EQ(p.Download(Facts()), Outcome::Done);
       // With the list hidden no index replaces the stored value, so 5 goes back as 5. A visible
       // list would have sent its item's index.
       EXPECT_EQ(d.Requests(), (std::vector<Request>{Write(202, 10), Write(208, 20), Write(209, 30), Write(203, 5)}));
     }},
    {"SI model 1: rows 3, 6, 7; Po210 2 shows item 2", "CSMSCLSIFormView", 1, {{211, 32000}, {210, 2}}, nullptr, true,
     {Read(211, 1), Read(210, 1)}, {kUp}, Outcome::Done,
     [](SettingPage& p, comm::FakeDriveLink&) {
       // Items are language rows chosen by model. The same index 2 stands for row 7 here and for
       // row 5 on model 0.
       EXPECT_EQ(p.Items(1435), (QStringList{"SMSCLSI:3", "SMSCLSI:6", "SMSCLSI:7"}));
       EXPECT_EQ(p.Selection(1435), 2);
     }},
    {"SI model 0: Po210 3 is kept, shown as item 0, written as the index", "CSMSCLSIFormView", 0, {{211, 5}, {210, 3}},
     nullptr, true, {Read(211, 1), Read(210, 1)}, {kUp}, Outcome::Done,
     [](SettingPage& p, comm::FakeDriveLink& d) {
       EXPECT_EQ(p.Items(1435), (QStringList{"SMSCLSI:3", "SMSCLSI:4", "SMSCLSI:5"}));
       // Three items cover 0 to 2, so the 3 read from the drive falls outside and shows item 0.
       EXPECT_EQ(p.Selection(1435), 0);
       EXPECT_EQ(Field(FieldId::S151), 3u);
       d.ClearRequests();
       EXPECT_EQ(p.Download(Facts()), Outcome::Done);
       // The index on show wins over the stored 3, so Po210 is sent as 0 although nobody touched
       // the list.
       EXPECT_EQ(d.Requests(), (std::vector<Request>{Write(211, 5), Write(210, 0)}));
     }},
    {"SO download", "CSMSCLSOFormView", 0, {}, [](SettingPage& p) { p.SetText(1425, "50"); }, false,
     {Write(237, 50), Write(238, 10)}, {kDown}, Outcome::Done, nullptr},
    {"FCL upload: the source first, 65535 whole", "CSFCLFormView", 0,
     {{376, 2}, {377, 65535}, {378, 1}, {379, 32000}, {380, 65535}}, nullptr, true,
     {Read(376, 1), Read(377, 1), Read(378, 1), Read(379, 1), Read(380, 1)}, {kUp}, Outcome::Done,
     [](SettingPage& p, comm::FakeDriveLink& d) {
       EXPECT_EQ(p.Selection(1969), 2);
       // Guards against signed handling: as a signed 16-bit number 65535 would show as -1.
       EXPECT_EQ(p.Text(1967), "65535");
       EXPECT_EQ(p.Text(1114), "SFCL:0");
       d.ClearRequests();
       EXPECT_EQ(p.Download(Facts()), Outcome::Done);
       EXPECT_EQ(d.Requests(), (std::vector<Request>{Write(376, 2), Write(377, 65535), Write(378, 1), Write(379, 32000),
                                                     Write(380, 65535)}));
     }},
    {"FCL: a source of 7 is kept and shows item 0", "CSFCLFormView", 0, {{376, 7}}, nullptr, true,
     {Read(376, 1), Read(377, 1), Read(378, 1), Read(379, 1), Read(380, 1)}, {kUp}, Outcome::Done,
     [](SettingPage& p, comm::FakeDriveLink&) {
       // Only the display falls back to item 0. The field still holds 7, as the next check shows.
       EXPECT_EQ(p.Selection(1969), 0);
       EXPECT_EQ(Field(FieldId::S61), 7u);
     }},
    {"PCF order 0x0132, 0x0154, 0x0157", "CSMSPRPCFFormView", 0, {},
     [](SettingPage& p) {
       // Po343 is not typed, so the third request carries the new project's 0. The registers are
       // Po306, Po340 and Po343 in hexadecimal.
       p.SetText(1379, "10000");
       p.SetText(2254, "5");
     },
     false, {Write(0x0132, 10000), Write(0x0154, 5), Write(0x0157, 0)}, {kDown}, Outcome::Done, nullptr},
    {"PCF model 2: no Po340", "CSMSPRPCFFormView", 2, {{0x0132, 3}, {0x0157, 4}}, nullptr, true,
     {Read(0x0132, 1), Read(0x0157, 1)}, {kUp}, Outcome::Done,
     [](SettingPage& p, comm::FakeDriveLink& d) {
       // Model 2 drops both the Po340 edit and its label, and the transfer skips register 0x0154
       // in both directions.
       EXPECT_FALSE(p.Has(2254));
       EXPECT_FALSE(p.Has(1118));
       d.ClearRequests();
       EXPECT_EQ(p.Download(Facts()), Outcome::Done);
       EXPECT_EQ(d.Requests(), (std::vector<Request>{Write(0x0132, 3), Write(0x0157, 4)}));
     }},
    {"PCF: an empty Po343 is refused with its range message, not written as 0", "CSMSPRPCFFormView", 0, {},
     [](SettingPage& p) { p.SetText(1999, ""); }, false, {}, {"Po343的输入值超限，请输入0～10000的数据！"},
     Outcome::Refused, nullptr},
    {"PCF labels take rows 0 to 4", "CSMSPRPCFFormView", 0, {}, nullptr, true,
     {Read(0x0132, 1), Read(0x0154, 1), Read(0x0157, 1)}, {kUp}, Outcome::Done,
     [](SettingPage& p, comm::FakeDriveLink&) {
       EXPECT_EQ(p.Text(1114), "SMSPRPCF:0");
       EXPECT_EQ(p.Text(1118), "SMSPRPCF:4");
     }},
    {"SF download Po303, Po326", "CSMSPRSFFormView", 0, {}, [](SettingPage& p) { p.SetText(1382, "1000"); }, false,
     {Write(0x012F, 1000), Write(0x0146, 1000)}, {kDown}, Outcome::Done, nullptr},
    {"CP model 0: items 1, 0, 1, 1 pack as 0x1101", "CSMSPRCPFormView", 0, {},
     [](SettingPage& p) {
       // Both texts must be typed, since a new project holds "-" there and the download would
       // refuse. 1373 is the lowest digit and 1996 the highest, so the items 1, 0, 1, 1 give 1 +
       // 0x000 + 0x100 + 0x1000 = 0x1101.
       p.SetText(1371, "10");
       p.SetText(1998, "32000");
       p.Select(1373, 1);
       p.Select(1993, 0);
       p.Select(1369, 1);
       p.Select(1996, 1);
     },
     false, {Write(0x0133, 10), Write(0x0134, 0x1101), Write(0x0135, 32000)}, {kDown}, Outcome::Done, nullptr},
    {"CP model 2: the same choices pack as 1101 decimal", "CSMSPRCPFormView", 2, {},
     [](SettingPage& p) {
       // Same digit order with weights 1, 10, 100 and 1000: 1 + 0 + 100 + 1000 = 1101. 1993 is
       // left at the new project's 0.
       p.SetText(1371, "1");
       p.SetText(1998, "1");
       p.Select(1373, 1);
       p.Select(1369, 1);
       p.Select(1996, 1);
     },
     false, {Write(0x0133, 1), Write(0x0134, 1101), Write(0x0135, 1)}, {kDown}, Outcome::Done, nullptr},
    {"CP upload 0x0102: items 0, 0, 1, 0, unit tooltip of row 13, digit 2 goes back as 0", "CSMSPRCPFormView", 0,
     {{0x0133, 5}, {0x0134, 0x0102}, {0x0135, 6}}, nullptr, true, {Read(0x0133, 1), Read(0x0134, 1), Read(0x0135, 1)},
     {kUp}, Outcome::Done,
     [](SettingPage& p, comm::FakeDriveLink& d) {
       // The lowest digit of 0x0102 is 2, which has no item and shows item 0. The third digit is
       // 1, so 1369 shows item 1.
       EXPECT_EQ(p.Selection(1373), 0);
       EXPECT_EQ(p.Selection(1993), 0);
       EXPECT_EQ(p.Selection(1369), 1);
       EXPECT_EQ(p.Selection(1996), 0);
       // The tooltip row follows the third digit, 1369: row 12 for item 0 and row 13 for item 1.
       // An upload has to refresh it just as a selection does.
       EXPECT_EQ(p.Hint(1998), "SMSPRCP:13 （1～32000）");
       EXPECT_EQ(g_SavedPageTexts[13], "5");
       d.ClearRequests();
       EXPECT_EQ(p.Download(Facts()), Outcome::Done);
       // The word is rebuilt from the four items on show, so 0x0102 becomes 0x0100.
       EXPECT_EQ(d.Requests(), (std::vector<Request>{Write(0x0133, 5), Write(0x0134, 0x0100), Write(0x0135, 6)}));
     }},
    {"EG model 0: order Po339, Po304, Po305, pairs low word first", "CSMSPREGFormView", 0, {},
     [](SettingPage& p) {
       // 70000 is 1 * 65536 + 4464, so the low word 0x1170 goes out first and the high word 1
       // second. 2147483647 splits into 0xFFFF and 0x7FFF. Po304 and Po305 keep the project's 0
       // and 10000.
       p.SetText(1966, "70000");
       p.SetText(1968, "2147483647");
       p.Select(1367, 2);
     },
     false,
     {Write(0x0153, 2), Write(0x0130, 0), Write(0x0131, 10000), Write(0x0158, 0x1170), Write(0x0159, 1),
      Write(0x015A, 0xFFFF), Write(0x015B, 0x7FFF)},
     {kDown}, Outcome::Done, nullptr},
    {"EG upload: pairs read as two registers, high word second", "CSMSPREGFormView", 1,
     {{0x0153, 3}, {0x0130, 65535}, {0x0131, 1}, {0x0158, 1}, {0x0159, 2}, {0x015A, 0}, {0x015B, 0x8000}}, nullptr,
     true, {Read(0x0153, 1), Read(0x0130, 1), Read(0x0131, 1), Read(0x0158, 2), Read(0x015A, 2)}, {kUp}, Outcome::Done,
     [](SettingPage& p, comm::FakeDriveLink& d) {
       // Low word 1 and high word 2 give 2 * 65536 + 1 = 131073. Swapped words would give 65538.
       EXPECT_EQ(p.Text(1966), "131073");
       EXPECT_EQ(Field(FieldId::S117), 3u);
       EXPECT_EQ(p.Selection(1367), 0);
       // 2^31 read from the drive shows unsigned and is refused.
       EXPECT_EQ(p.Text(1968), "2147483648");
       d.ClearRequests();
       EXPECT_EQ(p.Download(Facts()), Outcome::Refused);
       // The check covers the whole page before the first write, so the valid Po339, Po304 and
       // Po305 are held back too.
       EXPECT_TRUE(d.Requests().empty());
     }},
    {"EG model 2: the first ratio alone", "CSMSPREGFormView", 2, {{0x0130, 7}, {0x0131, 8}}, nullptr, true,
     {Read(0x0130, 1), Read(0x0131, 1)}, {kUp}, Outcome::Done,
     [](SettingPage& p, comm::FakeDriveLink& d) {
       // Without the selector and the two pairs only Po304 and Po305 remain, and neither direction
       // touches the other registers.
       EXPECT_FALSE(p.Has(1966));
       EXPECT_FALSE(p.Has(1367));
       d.ClearRequests();
       EXPECT_EQ(p.Download(Facts()), Outcome::Done);
       EXPECT_EQ(d.Requests(), (std::vector<Request>{Write(0x0130, 7), Write(0x0131, 8)}));
     }},
    {"IG: both words written, Po374 first, whatever the selector shows", "CSMSPRIGFormView", 0, {},
     [](SettingPage& p) { p.Select(1977, 1); }, false, {Write(0x0176, 1), Write(0x0177, 0x0100)}, {kDown},
     Outcome::Done, nullptr},
    {"IG upload 0x0002: digit 0 shows item 0 and goes back as 2", "CSMSPRIGFormView", 0,
     {{0x0176, 0x0002}, {0x0177, 0x1011}}, nullptr, true, {Read(0x0176, 1), Read(0x0177, 1)}, {kUp}, Outcome::Done,
     [](SettingPage& p, comm::FakeDriveLink& d) {
       // Digit 0 of 0x0002 is 2, which has no item, so item 0 is shown.
       EXPECT_EQ(p.Selection(1363), 0);
       // Switching the selector shows Po375. Read from the lowest digit, 0x1011 is 1, 1, 0, 1, the
       // order in which the four ids are checked.
       p.Select(1977, 1);
       EXPECT_EQ(p.Selection(1363), 1);
       EXPECT_EQ(p.Selection(1971), 1);
       EXPECT_EQ(p.Selection(1972), 0);
       EXPECT_EQ(p.Selection(1973), 1);
       p.Select(1977, 0);
       d.ClearRequests();
       EXPECT_EQ(p.Download(Facts()), Outcome::Done);
       // Unlike the pulse-clear word, this one is sent as stored. Showing a digit, or switching
       // the selector back and forth, leaves the 2 alone; only choosing an item changes the word.
       EXPECT_EQ(d.Requests(), (std::vector<Request>{Write(0x0176, 0x0002), Write(0x0177, 0x1011)}));
     }},
};

class ServoLoopTransferTest : public pagetest::PageTest, public ::testing::WithParamInterface<ServoTransfer> {};

TEST_P(ServoLoopTransferTest, RequestsMessagesAndState) {
  const ServoTransfer& c = GetParam();
  NewServoProject(c.model);
  // The registers are set before the page opens, so the drive is complete whenever the page first
  // reads it.
  for (const auto& [a, v] : c.drive) drive_.SetRegister(a, v);
  auto page = Open(c.form);
  ASSERT_TRUE(page);
  if (c.edit) c.edit(*page);
  // Cleared after the edits, so that the flag afterwards reflects only the transfer.
  g_ProjectModified = 0;
  const Outcome o = c.upload ? page->Upload(Facts()) : page->Download(Facts());
  EXPECT_EQ(o, c.outcome);
  // Compares the recorded requests in order and prints them readably on a mismatch.
  EXPECT_EQ(Requests(), c.requests) << pagetest::Describe(Requests());
  QStringList expected;
  for (const char* m : c.messages) expected << U(m);
  EXPECT_EQ(Texts(), expected);
  // An upload never marks the project modified.
  if (c.upload) {
    EXPECT_EQ(g_ProjectModified.load(), 0);
  }
  // Left to the end because these steps clear the request list and may add messages, which would
  // spoil the checks above.
  if (c.after) c.after(*page, drive_);
}

// Test names may hold only letters, digits and underscores, so the suffix is the row's index and
// not its descriptive name. Inserting a row renumbers the ones after it.
INSTANTIATE_TEST_SUITE_P(Servo, ServoLoopTransferTest, ::testing::ValuesIn(kServoTransfers),
                         [](const ::testing::TestParamInfo<ServoTransfer>& i) { return "case" + std::to_string(i.index); });

// --- failing steps ---

struct ServoFailure {
  const char* name;
  const char* form;
  uint16_t model;
  bool upload;
  // Counted from 1. The failing operation is not recorded: 3 leaves two requests in the list, and
  // 1 leaves none.
  int failAt;  // operation failing unreachable
  std::function<void(SettingPage&)> edit;
  // The operations that got through before the failure. For a download these writes have already
  // reached the drive and are not undone.
  std::vector<Request> requests;
  std::vector<const char*> messages;
  // Looks only at project state, since it gets neither page nor drive. May be null.
  std::function<void()> after;
};
void PrintTo(const ServoFailure& c, std::ostream* os) { *os << c.name; }

// In the EG case the fifth operation is the high word of Po344, so the drive keeps the new low
// word 0x1170 with its old high word, while the project already holds 70000: a download stores the
// edits before it writes. The PCF page reports one message where the others report two.
const ServoFailure kServoFailures[] = {
    {"LI upload fails at Po209: nothing read is kept", "CSMSCLLIFormView", 0, true, 3, nullptr,
     {Read(202, 1), Read(208, 1)}, {kHttp, kComm},
     [] {
       // Po202 and Po208 were read without error, yet the fields keep the new project's 200 and
       // 100. An upload stores its values only after all reads have succeeded.
       EXPECT_EQ(Field(FieldId::S146), 200u);
       EXPECT_EQ(Field(FieldId::S147), 100u);
     }},
    {"FCL: a failed Po376 write ends before Po377", "CSFCLFormView", 0, false, 1, nullptr, {}, {kHttp, kComm}, nullptr},
    {"EG: the high word of Po344 fails after the low word was written", "CSMSPREGFormView", 0, false, 5,
     [](SettingPage& p) { p.SetText(1966, "70000"); },
     {Write(0x0153, 0), Write(0x0130, 0), Write(0x0131, 10000), Write(0x0158, 0x1170)}, {kHttp, kComm},
     [] { EXPECT_EQ(Field(FieldId::S115), 70000u); }},
    {"PCF: a failed write leaves only the operation's message", "CSMSPRPCFFormView", 0, false, 2, nullptr,
     {Write(0x0132, 1)}, {kHttp}, nullptr},
    {"CP upload fails at Po309: the dashes stay", "CSMSPRCPFormView", 0, true, 3, nullptr,
     {Read(0x0133, 1), Read(0x0134, 1)}, {kHttp, kComm}, [] { EXPECT_EQ(g_SavedPageTexts[13], "-"); }},
    {"IG: Po375 fails after Po374 was written", "CSMSPRIGFormView", 0, false, 2, nullptr, {Write(0x0176, 1)},
     {kHttp, kComm}, nullptr},
};

class ServoLoopFailureTest : public pagetest::PageTest, public ::testing::WithParamInterface<ServoFailure> {};

TEST_P(ServoLoopFailureTest, StopsAtTheFailingStep) {
  const ServoFailure& c = GetParam();
  NewServoProject(c.model);
  auto page = Open(c.form);
  ASSERT_TRUE(page);
  if (c.edit) c.edit(*page);
  // Armed after opening and editing, directly before the transfer, so that the count starts with
  // the transfer's first operation.
  link_.FailNextAt(c.failAt, LinkStatus::Unreachable);
  const Outcome o = c.upload ? page->Upload(Facts()) : page->Download(Facts());
  // Failed means the link broke on the way. Refused, by contrast, means the page rejected an entry
  // before sending anything.
  EXPECT_EQ(o, Outcome::Failed);
  EXPECT_EQ(Requests(), c.requests) << pagetest::Describe(Requests());
  QStringList expected;
  for (const char* m : c.messages) expected << U(m);
  EXPECT_EQ(Texts(), expected);
  if (c.after) c.after();
}

INSTANTIATE_TEST_SUITE_P(Servo, ServoLoopFailureTest, ::testing::ValuesIn(kServoFailures),
                         [](const ::testing::TestParamInfo<ServoFailure>& i) { return "case" + std::to_string(i.index); });

// --- range checks ---

struct ServoRange {
  const char* form;
  uint16_t model;
  int id;
  const char* code;
  // Bounds are kept as text because they serve three ways: typed into the edit, compared with the
  // text written back, and inserted into the English message.
  const char* low;
  const char* high;
  const char* belowLow;   // nullptr: the lower bound is 0 (a lone "-" is no number)
  // One above the upper bound. For the 16-bit codes ending at 65535 this is 65536, which would
  // wrap to 0 if it were narrowed before the check.
  const char* aboveHigh;
  const char* message;    // Chinese, as the page words it
};

// Where the bounds matter on more than one model, a row uses just one of them; Po202, for example,
// is checked on model 2 and Po208 on model 0.
const ServoRange kServoRanges[] = {
    {"CSMSSRDTFormView", 0, 1394, "Po109", "1", "30000", "0", "30001", "Po109的输入值超限，请输入1～30000的数据！"},
    {"CSMSSRDTFormView", 0, 1395, "Po110", "1", "30000", "0", "30001", "Po110的输入值超限，请输入1～30000的数据！"},
    {"CSMSSRDTFormView", 0, 1396, "Po111", "1", "15000", "0", "15001", "Po111的输入值超限，请输入1～15000的数据！"},
    {"CSMSSRZCFormView", 0, 1401, "Po126", "0", "30000", nullptr, "30001", "Po126的输入值超限，请输入0～30000的数据！"},
    {"CSMSSRTFFormView", 0, 1404, "Po107", "0", "1000", nullptr, "1001", "Po107的输入值超限，请输入0～1000的数据！"},
    {"CSMSSRTFFormView", 0, 1405, "Po108", "1", "30000", "0", "30001", "Po108的输入值超限，请输入1～30000的数据！"},
    {"CSMSSRSAFormView", 0, 1412, "Po117", "0", "30000", nullptr, "30001", "Po117的输入值超限，请输入0～30000的数据！"},
    {"CSMSSRSAFormView", 0, 1413, "Po118", "0", "30000", nullptr, "30001", "Po118的输入值超限，请输入0～30000的数据！"},
    {"CSMSSRSFFormView", 0, 1408, "Po105", "1", "20000", "0", "20001", "Po105的输入值超限，请输入1～20000的数据！"},
    {"CSMSSRSFFormView", 0, 1409, "Po106", "1", "20000", "0", "20001", "Po106的输入值超限，请输入1～20000的数据！"},
    {"CSMSCLOFFormView", 0, 1421, "Po212", "0", "30000", nullptr, "30001", "Po212的输入值超限，请输入0～30000的数据！"},
    {"CSMSCLOFFormView", 0, 1422, "Po213", "0", "30000", nullptr, "30001", "Po213的输入值超限，请输入0～30000的数据！"},
    {"CSMSCLLIFormView", 2, 1431, "Po202", "0", "800", nullptr, "801", "Po202的输入值超限，请输入0～800的数据！"},
    {"CSMSCLLIFormView", 0, 1429, "Po208", "0", "800", nullptr, "801", "Po208的输入值超限，请输入0～800的数据！"},
    {"CSMSCLLIFormView", 0, 1430, "Po209", "0", "800", nullptr, "801", "Po209的输入值超限，请输入0～800的数据！"},
    {"CSMSCLSIFormView", 0, 1436, "Po211", "0", "32000", nullptr, "32001", "Po211的输入值超限，请输入0～32000的数据！"},
    {"CSMSCLSOFormView", 0, 1425, "Po237", "0", "50", nullptr, "51", "Po237的输入值超限，请输入0～50的数据！"},
    {"CSMSCLSOFormView", 0, 1426, "Po238", "1", "1000", "0", "1001", "Po238的输入值超限，请输入1～1000的数据！"},
    {"CSFCLFormView", 0, 1961, "Po377", "1", "65535", "0", "65536", "Po377的输入值超限，请输入1～65535的数据！"},
    {"CSFCLFormView", 0, 1963, "Po378", "1", "65535", "0", "65536", "Po378的输入值超限，请输入1～65535的数据！"},
    {"CSFCLFormView", 0, 1965, "Po379", "0", "32000", nullptr, "32001", "Po379的输入值超限，请输入0～32000的数据！"},
    {"CSFCLFormView", 0, 1967, "Po380", "1", "65535", "0", "65536", "Po380的输入值超限，请输入1～65535的数据！"},
    {"CSMSPRPCFFormView", 0, 1379, "Po306", "1", "10000", "0", "10001", "Po306的输入值超限，请输入1～10000的数据！"},
    {"CSMSPRPCFFormView", 0, 1999, "Po343", "0", "10000", nullptr, "10001", "Po343的输入值超限，请输入0～10000的数据！"},
    {"CSMSPRPCFFormView", 0, 2254, "Po340", "0", "10000", nullptr, "10001", "Po340的输入值超限，请输入0～10000的数据！"},
    {"CSMSPRSFFormView", 0, 1382, "Po303", "0", "1000", nullptr, "1001", "Po303的输入值超限，请输入0～1000的数据！"},
    {"CSMSPRSFFormView", 0, 1383, "Po326", "1", "32000", "0", "32001", "Po326的输入值超限，请输入1～32000的数据！"},
    {"CSMSPRCPFormView", 0, 1371, "Po307", "1", "32000", "0", "32001", "Po307的输入值超限，请输入1～32000的数据！"},
    {"CSMSPRCPFormView", 0, 1998, "Po309", "1", "32000", "0", "32001", "Po309的输入值超限，请输入1～32000的数据！"},
    {"CSMSPREGFormView", 0, 1992, "Po304", "0", "65535", nullptr, "65536", "Po304的输入值超限，请输入0～65535的数据！"},
    {"CSMSPREGFormView", 2, 1995, "Po305", "1", "65535", "0", "65536", "Po305的输入值超限，请输入1～65535的数据！"},
    {"CSMSPREGFormView", 0, 1966, "Po344", "0", "2147483647", nullptr, "2147483648",
     "Po344的输入值超限，请输入0～2147483647的数据！"},
    {"CSMSPREGFormView", 1, 1968, "Po346", "1", "2147483647", "0", "2147483648",
     "Po346的输入值超限，请输入1～2147483647的数据！"},
};

class ServoLoopRangeTest : public pagetest::PageTest, public ::testing::WithParamInterface<ServoRange> {};

TEST_P(ServoLoopRangeTest, BoundsTakenOneBeyondRefusedWithTheMessage) {
  const ServoRange& c = GetParam();
  NewProject(c.model);
  auto page = Open(c.form);
  ASSERT_TRUE(page);
  // Both bounds are taken; the text written back is the number.
  for (const char* t : {c.low, c.high}) {
    // The upper bound comes last on purpose: it becomes the last accepted text, which the refusals
    // below must bring back.
    page->SetText(c.id, U(t));
    EXPECT_EQ(page->FocusLost(), pages::Pass::Accepted) << t;
    EXPECT_EQ(page->Text(c.id), U(t));
    // A double holds every bound in the table exactly, the largest being 2147483647, so comparing
    // for equality is sound.
    EXPECT_EQ(page->Value(c.id), std::stod(t));
  }
  EXPECT_TRUE(Texts().isEmpty());
  // One beyond, twenty digits, pasted letters (a number followed by letters
  // is no number either), a lone "-": refused with
  // the message, the last taken text back, the focus on the edit.
  std::vector<const char*> bad = {c.aboveHigh, "99999999999999999999", "abc", "12abc"};
  // The twenty nines in the list exceed even an unsigned 64-bit number, so a parser that wraps or
  // saturates silently would be caught. Rows without a lower neighbour must not push their null
  // pointer.
  if (c.belowLow) bad.push_back(c.belowLow);
  // A lone "-" is no number on a member-text edit ("-" is a saved text's
  // "no value yet", kept there).
  for (const pages::ValueSpec& v : page->spec().values) {
    // Filtered by model, since an id can have several specs and only the one in force decides
    // whether "-" is kept.
    if (v.id == c.id && v.models.Has(c.model) && v.bind.savedText < 0) bad.push_back("-");
  }
  for (const char* t : bad) {
    // Cleared for each text, so that exactly one message per refusal is expected.
    recorder_->Clear();
    page->SetText(c.id, U(t));
    EXPECT_EQ(page->FocusLost(), pages::Pass::Refused) << t;
    EXPECT_EQ(Texts(), QStringList{U(c.message)}) << t;
    // Since the upper bound is restored each time, every bad text starts from the same state and
    // their order does not matter.
    EXPECT_EQ(page->Text(c.id), U(c.high)) << t;
    EXPECT_EQ(page->focus(), c.id);
  }
  // The same message in English.
  recorder_->Clear();
  // The page is already open, so the language must be looked up when the message is made and not
  // when the page opens.
  g_LanguageType = 1;
  page->SetText(c.id, U(c.aboveHigh));
  page->FocusLost();
  // For Po109 this reads "The Value of Po109 is out of range,Data Range is :1～30000!". The
  // full-width tilde is the same as in the Chinese text.
  const QString en = QStringLiteral("The Value of %1 is out of range,Data Range is :%2～%3!")
                         .arg(QString::fromUtf8(c.code), QString::fromUtf8(c.low), QString::fromUtf8(c.high));
  EXPECT_EQ(Texts(), QStringList{en});
  // A download refuses the same text before writing anything.
  recorder_->Clear();
  drive_.ClearRequests();
  // Typed again, because the refused focus change has put the upper bound back into the edit.
  page->SetText(c.id, U(c.aboveHigh));
  EXPECT_EQ(page->Download(Facts()), Outcome::Refused);
  EXPECT_EQ(drive_.RequestCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Servo, ServoLoopRangeTest, ::testing::ValuesIn(kServoRanges),
                         [](const ::testing::TestParamInfo<ServoRange>& i) { return "case" + std::to_string(i.index); });

// Holds the tests that need several steps or pages and do not fit a table.
class ServoLoopEditTest : public pagetest::PageTest {};

TEST_F(ServoLoopEditTest, NormalisationEmptyEditsAndDashes) {
  NewProject(0);
  auto dt = Open("CSMSSRDTFormView");
  // "0050" becomes "50"; "000" becomes "0" and is refused where 1 is the least.
  dt->SetText(1394, "0050");
  EXPECT_EQ(dt->FocusLost(), pages::Pass::Accepted);
  EXPECT_EQ(dt->Text(1394), "50");
  // Accepting a changed edit marks the project modified when the focus leaves, without any
  // transfer.
  EXPECT_EQ(g_ProjectModified.load(), 1);
  dt->SetText(1395, "000");
  EXPECT_EQ(dt->FocusLost(), pages::Pass::Refused);
  EXPECT_EQ(Texts().last(), U("Po110的输入值超限，请输入1～30000的数据！"));
  // An emptied first edit is refilled without a message, even with the
  // second out of range (it is not looked at in that pass).
  recorder_->Clear();
  // Cleared so that the check below proves a refill is not counted as a change.
  g_ProjectModified = 0;
  dt->SetText(1394, "");
  dt->SetText(1395, "99999");
  EXPECT_EQ(dt->FocusLost(), pages::Pass::Refilled);
  // The refill takes the last accepted text, "50", and not the project's original value.
  EXPECT_EQ(dt->Text(1394), "50");
  EXPECT_TRUE(Texts().isEmpty());
  EXPECT_EQ(g_ProjectModified.load(), 0);

  // Saved texts: "-" is kept, a number replaces it, "-0050" is tidied.
  auto sf = Open("CSMSSRSFFormView");
  EXPECT_EQ(sf->Text(1408), "-");
  // Leaving the field accepts "-" as it stands, whereas a download refuses it.
  EXPECT_EQ(sf->FocusLost(), pages::Pass::Accepted);
  EXPECT_EQ(sf->Text(1408), "-");
  sf->SetText(1408, "00120");
  EXPECT_EQ(sf->FocusLost(), pages::Pass::Accepted);
  EXPECT_EQ(g_SavedPageTexts[15], "120");
  // Once a number replaces the dash, the numeric field follows the saved text.
  EXPECT_EQ(project::GetInteger(FieldId::S136), 120u);
  // Zeros are stripped behind the sign as well, but the result is still a negative number and
  // below the least value of 1.
  sf->SetText(1409, "-0050");
  EXPECT_EQ(sf->FocusLost(), pages::Pass::Refused);
  // The refused text never reaches the saved text, which stays at the new project's dash.
  EXPECT_EQ(g_SavedPageTexts[16], "-");
  // Emptied: the last accepted text comes back.
  sf->SetText(1408, "");
  EXPECT_EQ(sf->FocusLost(), pages::Pass::Refilled);
  EXPECT_EQ(sf->Text(1408), "120");
}

TEST_F(ServoLoopEditTest, SharedValuesShowOnEveryPageThatHasThem) {
  NewProject(0);
  // The multi-step page's Po111, Po112 and Po117 are the speed-loop pages'.
  project::SetInteger(FieldId::S54, 1234);
  project::SetInteger(FieldId::S56, 1);
  project::SetInteger(FieldId::S55, 77);
  auto dt = Open("CSMSSRDTFormView");
  EXPECT_EQ(dt->Text(1396), "1234");
  EXPECT_EQ(dt->Selection(1397), 1);
  auto sa = Open("CSMSSRSAFormView");
  EXPECT_EQ(sa->Text(1412), "77");
  // Po326 of the feed-forward tab is the gain page's.
  auto ff = Open("CSMSPRSFFormView");
  ff->SetText(1383, "321");
  EXPECT_EQ(ff->FocusLost(), pages::Pass::Accepted);
  // Looked up by page and parameter, to show that the gain page resolves to the same value. The
  // result is dereferenced unchecked, so that page and code must exist.
  EXPECT_EQ(project::GetInteger(*project::FindFieldByParam("CSGAFormView", "Po326")), 321u);
}

// --- digits and the selector ---

TEST_F(ServoLoopEditTest, PulseClearDigitsAreStoredAtOnceAndSteerTheTooltip) {
  // Models 0 and 2 stand for the two packings, hexadecimal and decimal digits.
  for (uint16_t model : {0, 2}) {
    SCOPED_TRACE(model);
    NewProject(model);
    auto cp = Open("CSMSPRCPFormView");
    EXPECT_EQ(cp->Text(1371), "-");
    // Row 12 because the third digit is 0 in a new project; choosing item 1 in 1369 below moves it
    // to row 13.
    EXPECT_EQ(cp->Hint(1998), "SMSPRCP:12 （1～32000）");
    EXPECT_EQ(cp->Items(1369), (QStringList{"SMSPRCP:12", "SMSPRCP:13"}));
    EXPECT_EQ(cp->Items(1996), cp->Items(1369));
    // A choice goes into the word at once (a save keeps it) and marks the
    // project modified.
    cp->Select(1993, 1);
    // 1993 is the second digit, worth 16 on model 0 and 10 on model 2.
    EXPECT_EQ(project::GetInteger(FieldId::S120), model == 2 ? 10u : 0x10u);
    EXPECT_EQ(g_ProjectModified.load(), 1);
    cp->Select(1369, 1);
    // The new digit is added to the one already stored: 0x10 + 0x100 on model 0, 10 + 100 on model
    // 2.
    EXPECT_EQ(project::GetInteger(FieldId::S120), model == 2 ? 110u : 0x110u);
    EXPECT_EQ(cp->Hint(1998), "SMSPRCP:13 （1～32000）");
  }
  // A decimal word from the project file on model 2.
  NewProject(2);
  // Taken apart in decimal this gives 1, 0, 1, 1 from the lowest digit. Read as hexadecimal it
  // would be 0x44D, with the digits 13, 4, 4 and 0.
  project::SetInteger(FieldId::S120, 1101);
  auto cp = Open("CSMSPRCPFormView");
  EXPECT_EQ(cp->Selection(1373), 1);
  EXPECT_EQ(cp->Selection(1993), 0);
  EXPECT_EQ(cp->Selection(1369), 1);
  EXPECT_EQ(cp->Selection(1996), 1);
}

TEST_F(ServoLoopEditTest, CommandSourceSelectorChoosesTheWordShown) {
  NewProject(0);
  auto ig = Open("CSMSPRIGFormView");
  EXPECT_EQ(ig->Selection(1977), 0);
  EXPECT_EQ(ig->Items(1977), (QStringList{"SMSPRIG:7", "SMSPRIG:8"}));
  // From the lowest digit to the highest, so a result reads in reverse of the hexadecimal
  // notation: 0x0100 appears as 0, 0, 1, 0.
  const int digits[] = {1363, 1971, 1972, 1973};
  // Asks the page anew at each call, so the same lambda serves before and after the selector
  // moves.
  auto shown = [&] {
    std::vector<int> s;
    for (int id : digits) s.push_back(ig->Selection(id));
    return s;
  };
  EXPECT_EQ(shown(), (std::vector<int>{1, 0, 0, 0}));  // Po374 = 1
  ig->Select(1977, 1);
  EXPECT_EQ(shown(), (std::vector<int>{0, 0, 1, 0}));  // Po375 = 0x0100
  // The selector is a project value itself and not just a view setting, so moving it marks the
  // project modified.
  EXPECT_EQ(project::GetInteger(FieldId::S110), 1u);
  EXPECT_EQ(g_ProjectModified.load(), 1);
  EXPECT_EQ(ig->Items(1972), (QStringList{"SMSPRIG:13", "SMSPRIG:14"}));
  ig->Select(1977, 0);
  // Moving the selector back has set the flag again. It is cleared so that the digit change alone
  // must set it.
  g_ProjectModified = 0;
  // A digit of the word shown changes that word at once; the other stays.
  ig->Select(1971, 1);
  // 0x0001 with its second digit set to 1 becomes 0x0011.
  EXPECT_EQ(project::GetInteger(FieldId::S111), 0x0011u);
  EXPECT_EQ(project::GetInteger(FieldId::S112), 0x0100u);
  EXPECT_EQ(g_ProjectModified.load(), 1);
  // The page opens on the word the project's selector names.
  ig->Select(1977, 1);
  // A second page object, opened with the selector stored as 1, proves that the choice comes from
  // the project and not from the first page.
  auto again = Open("CSMSPRIGFormView");
  EXPECT_EQ(again->Selection(1977), 1);
  EXPECT_EQ(again->Selection(1972), 1);
  EXPECT_EQ(again->view(), 2);
}

TEST_F(ServoLoopEditTest, GearSelectionFollowsTheNewProjectsModel) {
  // A new project starts with a different item on models 0 and 1. Model 2 has no such control, and
  // its selection reads as -1.
  const std::pair<uint16_t, int> expected[] = {{0, 0}, {1, 1}, {2, -1}};
  for (const auto& [model, selection] : expected) {
    NewProject(model);
    auto eg = Open("CSMSPREGFormView");
    EXPECT_EQ(eg->Selection(1367), selection) << model;
  }
}

// --- interlocks ---

struct ServoLock {
  const char* name;
  pages::LockFacts facts;
  const char* message;
};

// Starts from Facts(), the state in which the transfer tests run through, so only what f sets can
// cause the lock.
pages::LockFacts With(std::function<void(pages::LockFacts&)> f) {
  pages::LockFacts x = Facts();
  f(x);
  return x;
}

TEST_F(ServoLoopEditTest, InterlocksInOrderOnEveryPage) {
  // Each of the first three rows also sets a fact of lower rank, so its message proves the order
  // and not merely the lock: fault, then oscilloscope, then monitoring, then IO forcing.
  const ServoLock locks[] = {
      {"fault first", With([](auto& f) {
         f.driveFault = true;
         f.scopeRunning = true;
         f.ioForceMode = true;
       }),
       "驱动器故障！"},
      {"either oscilloscope", With([](auto& f) {
         // The auxiliary oscilloscope alone is set here, to show that it locks with the same
         // message as the main one.
         f.auxScopeRunning = true;
         f.statusMonitorRunning = true;
       }),
       "请先停止示波器！"},
      {"monitoring", With([](auto& f) {
         f.ioMonitorRunning = true;
         f.ioForceMode = true;
       }),
       "请先停止监控扫描！"},
      {"IO forcing", With([](auto& f) { f.ioForceMode = true; }), "请先退出IO强制模式！"},
  };
  for (const ServoFormRow& row : kServoForms) {
    // The control-mode form has no transfers to lock.
    if (row.upload == 0) continue;
    const uint16_t model = (row.models & 1) != 0 ? 0 : 1;
    NewServoProject(model);
    auto page = Open(row.form);
    for (const ServoLock& l : locks) {
      SCOPED_TRACE(std::string(row.form) + " " + l.name);
      recorder_->Clear();
      drive_.ClearRequests();
      EXPECT_EQ(page->Upload(l.facts), Outcome::Locked);
      // The locks come before the entry checks: pages that still hold "-" in a new project report
      // Locked here and not Refused.
      EXPECT_EQ(page->Download(l.facts), Outcome::Locked);
      EXPECT_EQ(Texts(), (QStringList{U(l.message), U(l.message)}));
      EXPECT_EQ(drive_.RequestCount(), 0u);
    }
    // Without a drive: the upload refuses at once; the download checks and
    // stores the entries first.
    SCOPED_TRACE(row.form);
    recorder_->Clear();
    // Default facts have no drive connected. Only the upload is tried on each page, because a
    // download checks the entries first and would be refused where a dash is left.
    pages::LockFacts off;
    EXPECT_EQ(page->Upload(off), Outcome::NotConnected);
    EXPECT_EQ(Texts(), QStringList{U("请连接驱动器！")});
  }
  NewProject(0);
  auto dt = Open("CSMSSRDTFormView");
  // A valid entry gets past the checks, so the download reaches the connection test, and the
  // stored 777 shows that saving comes before it.
  dt->SetText(1394, "777");
  recorder_->Clear();
  EXPECT_EQ(dt->Download(pages::LockFacts{}), Outcome::NotConnected);
  EXPECT_EQ(project::GetInteger(FieldId::S128), 777u);
  EXPECT_EQ(Texts(), QStringList{U("请连接驱动器！")});
  EXPECT_EQ(drive_.RequestCount(), 0u);
}

TEST_F(ServoLoopEditTest, ControlModeFormIsEmptyAndLinksOpenTheCounterPage) {
  NewProject(0);
  auto sc = Open("CSMSCFormView");
  // The form is registered and opens normally but has no controls, which matches its null text key
  // and zero rows in the table.
  EXPECT_TRUE(sc->ControlIds().empty());
  EXPECT_EQ(sc->spec().openFlagKind, 49);
  const pages::PageDescriptor* fcl = pages::FindPage("CSFCLFormView");
  // Fatal, since the next lines index the first link.
  ASSERT_EQ(fcl->links.size(), 1u);
  EXPECT_EQ(fcl->links[0].id, 2255);
  EXPECT_EQ(fcl->links[0].kind, 91);  // the high-speed counter page's kind
  // The frames whose closing clears a kind's open flag.
  EXPECT_EQ(pages::FindPage("CSMSSRDTFormView")->openFlagKind, 51);
  // The two current-limit pages named here share one kind, so closing either clears the same flag.
  EXPECT_EQ(pages::FindPage("CSMSCLOFFormView")->openFlagKind, 52);
  EXPECT_EQ(pages::FindPage("CSMSCLLIFormView")->openFlagKind, 52);
  EXPECT_EQ(pages::FindPage("CSMSPREGFormView")->openFlagKind, 50);
  EXPECT_EQ(fcl->openFlagKind, 85);
}

}  // namespace
}  // namespace servolooptest
