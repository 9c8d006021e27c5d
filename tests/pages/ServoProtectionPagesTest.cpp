// The servo fault-and-protection tabs (motor overload, stop mode,
// overtravel, phase loss, braking resistor, electromagnetic brake) over the
// fake drive: descriptors against the project slots and register rules,
// the exact requests of uploads and downloads, validation, and failures at
// a chosen step.
#include "PageTestSupport.h"

#include "pages/engine/model/RangeTexts.h"
#include "pages/servo/model/ServoPages.h"
#include "project/ProjectStore.h"

#include <functional>
#include <string>

namespace {

using pagetest::Facts;
using pagetest::Read;
using pagetest::Request;
using pagetest::Write;
using pages::Outcome;
using pages::SettingPage;
using project::FieldId;

const char* kProtUp = "参数上载成功！";
const char* kProtDown = "参数下载成功！";
const char* kProtComm = "通讯错误，请检查！";

class ServoProtectionTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    NewServoProject(0);
  }
};

// The register a servo parameter code names: "So-nn" is 800 + nn, "PLnnn"
// 1000 + nnn, "Po" followed by a number that number.
uint16_t ServoRegisterOf(const std::string& code) {
  if (code.rfind("So-", 0) == 0) return static_cast<uint16_t>(800 + std::stoi(code.substr(3)));
  if (code.rfind("PL", 0) == 0) return static_cast<uint16_t>(1000 + std::stoi(code.substr(2)));
  return static_cast<uint16_t>(std::stoi(code.substr(2)));
}

struct ProtectionForm {
  const char* form;
  const char* key;
  std::vector<uint16_t> models;  // the servo models that show it
};
const ProtectionForm kProtectionForms[] = {
    {"CSMSPTFormView", "SMSPTOL", {0, 1, 2}},   {"CSMSPTSMFormView", "SMSPTSM", {0, 1, 2}},
    {"CSMSPTSPFormView", "SMSPTSP", {0, 1}},    {"CSMSPTLPFormView", "SMSPTLP", {0, 1}},
    {"CSMSPTRBFormView", "SMSPTRB", {0, 1}},    {"CSMSPTBOFormView", "SMSPTBO", {0, 1, 2}},
    {"CSGAFormView", "SGA", {0, 1, 2}},         {"CLMSyncFormView", "SLM", {0}},
    {"CSHSCFormView", "SHSC", {0}},             {"CSILFormView", "SIL", {0}},
};

// Every value is bound to the project slot its page and code name, sits at
// the register its code names, and has the range message of its code and
// bounds in both languages; the pages show on the models their container
// or tree gives them.
TEST_F(ServoProtectionTest, DescriptorsMatchSlotsRegistersAndTexts) {
  for (const ProtectionForm& f : kProtectionForms) {
    SCOPED_TRACE(f.form);
    const pages::PageDescriptor* spec = pages::FindPage(f.form);
    ASSERT_NE(spec, nullptr);
    EXPECT_STREQ(spec->textKey, f.key);
    for (uint16_t model = 0; model <= 2; ++model) {
      const bool shown = std::find(f.models.begin(), f.models.end(), model) != f.models.end();
      EXPECT_EQ(spec->models.Has(model), shown) << model;
    }
    for (const pages::ValueSpec& v : spec->values) {
      SCOPED_TRACE(v.code);
      EXPECT_EQ(pages::AddressOf(v), ServoRegisterOf(v.code));
      if (v.bind.textOnly) {
        // A count or capture value: its page's saved text, a signed pair.
        EXPECT_TRUE(v.reg.isSigned && v.reg.width == 32);
        EXPECT_EQ(v.kind, pages::Kind::ReadOnly);
        continue;
      }
      const project::FieldDef& d = project::Def(v.bind.field);
      EXPECT_STREQ(d.owner, f.form);
      EXPECT_STREQ(d.param, v.code);
      if (v.bind.savedText >= 0) {
        // The saved text is the page's own text slot.
        bool found = false;
        for (const project::FieldDef& t : project::Fields()) {
          found = found || (t.bind == project::Bind::SavedText && t.arg == static_cast<uint16_t>(v.bind.savedText) &&
                            std::string(t.owner) == f.form);
        }
        EXPECT_TRUE(found);
      }
      if (v.kind != pages::Kind::Edit) continue;
      const std::string low = std::to_string(static_cast<long long>(v.low.number));
      const std::string high = std::to_string(static_cast<long long>(v.high.number));
      // The message the value says (its own or the one of its code and bounds).
      const pages::TextPair said = pages::RangeMessageTexts(v, spec->values, v.low.number, v.high.number, false);
      EXPECT_EQ(said.zh.toStdString(), std::string(v.code) + "的输入值超限，请输入" + low + "～" + high + "的数据！");
      EXPECT_EQ(said.en.toStdString(),
                "The Value of " + std::string(v.code) + " is out of range,Data Range is :" + low + "～" + high + "!");
      // A width that fits the slot: pairs in double words, words in words.
      EXPECT_EQ(v.reg.width == 32, d.type == project::FieldType::Dword);
    }
  }
}

enum class ProtAction { Upload, Download };

struct ProtTransferCase {
  const char* name;
  const char* form;
  uint16_t model;
  std::vector<std::pair<uint16_t, uint16_t>> drive;
  std::function<void(SettingPage&)> edit;
  ProtAction action;
  std::vector<Request> requests;
  std::vector<const char*> messages;
  Outcome outcome;
  std::function<void(SettingPage&)> after;
};

const ProtTransferCase kProtTransferCases[] = {
    {"overload upload", "CSMSPTFormView", 0, {{0x0345, 250}}, nullptr, ProtAction::Upload, {Read(0x0345)}, {kProtUp},
     Outcome::Done,
     [](SettingPage& p) {
       EXPECT_EQ(p.Text(1439), "250");
       EXPECT_EQ(project::GetInteger(FieldId::S152), 250u);
     }},
    {"overload download on model 2", "CSMSPTFormView", 2, {}, [](SettingPage& p) { p.SetText(1439, "0050"); },
     ProtAction::Download, {Write(0x0345, 50)}, {kProtDown}, Outcome::Done, nullptr},
    {"stop mode: the delay is written before the mode", "CSMSPTSMFormView", 1, {},
     [](SettingPage& p) {
       p.SetText(1443, "30000");
       p.Select(1442, 2);
     },
     ProtAction::Download, {Write(0x0328, 30000), Write(0x0327, 2)}, {kProtDown}, Outcome::Done,
     [](SettingPage&) { EXPECT_EQ(project::GetInteger(FieldId::S154), 2u); }},
    {"stop mode upload: delay, then mode from its low byte", "CSMSPTSMFormView", 0, {{0x0328, 120}, {0x0327, 0x0301}},
     nullptr, ProtAction::Upload, {Read(0x0328), Read(0x0327)}, {kProtUp}, Outcome::Done,
     [](SettingPage& p) {
       EXPECT_EQ(p.Text(1443), "120");
       EXPECT_EQ(p.Selection(1442), 1);
     }},
    {"phase loss: 2 from the drive is kept, shows item 0, written back as 0", "CSMSPTLPFormView", 0, {{0x0326, 2}},
     nullptr, ProtAction::Upload, {Read(0x0326)}, {kProtUp}, Outcome::Done,
     [](SettingPage& p) {
       EXPECT_EQ(project::GetInteger(FieldId::S155), 2u);
       EXPECT_EQ(p.Selection(2002), 0);
     }},
    {"braking resistor upload replaces the dash", "CSMSPTRBFormView", 1, {{0x0324, 47}, {0x0325, 33}}, nullptr,
     ProtAction::Upload, {Read(0x0324), Read(0x0325)}, {kProtUp}, Outcome::Done,
     [](SettingPage& p) {
       EXPECT_EQ(p.Text(1449), "47");
       EXPECT_EQ(g_SavedPageTexts[17], "47");
       EXPECT_EQ(p.Text(2006), "33");
     }},
    {"braking resistor: a dash refuses the download", "CSMSPTRBFormView", 0, {}, nullptr, ProtAction::Download, {},
     {"输入值不能为-!"}, Outcome::Refused, [](SettingPage& p) { EXPECT_EQ(p.Text(1449), "-"); }},
    {"braking resistor: an empty duty is refused, not written as 0", "CSMSPTRBFormView", 0, {},
     [](SettingPage& p) {
       p.SetText(1449, "200");
       p.SetText(2006, "");
     },
     ProtAction::Download, {}, {"So-05的输入值超限，请输入0～100的数据！"}, Outcome::Refused, nullptr},
    {"braking resistor download", "CSMSPTRBFormView", 0, {},
     [](SettingPage& p) {
       p.SetText(1449, "1000");
       p.SetText(2006, "0");
     },
     ProtAction::Download, {Write(0x0324, 1000), Write(0x0325, 0)}, {kProtDown}, Outcome::Done,
     [](SettingPage&) { EXPECT_EQ(g_SavedPageTexts[17], "1000"); }},
    {"brake upload in register order", "CSMSPTBOFormView", 2, {{0x0322, 5}, {0x0323, 60}, {0x0330, 2000}}, nullptr,
     ProtAction::Upload, {Read(0x0322), Read(0x0323), Read(0x0330)}, {kProtUp}, Outcome::Done,
     [](SettingPage& p) {
       EXPECT_EQ(p.Text(1452), "5");
       EXPECT_EQ(p.Text(1451), "60");
       EXPECT_EQ(p.Text(1453), "2000");
     }},
    {"brake: checks So-16 before So-03", "CSMSPTBOFormView", 0, {},
     [](SettingPage& p) {
       p.SetText(1453, "30001");
       p.SetText(1451, "9");
     },
     ProtAction::Download, {}, {"So-16的输入值超限，请输入0～30000的数据！"}, Outcome::Refused, nullptr},
    {"brake download So-02, So-03, So-16", "CSMSPTBOFormView", 0, {},
     [](SettingPage& p) {
       p.SetText(1452, "0");
       p.SetText(1453, "30000");
       p.SetText(1451, "100");
     },
     ProtAction::Download, {Write(0x0322, 0), Write(0x0323, 100), Write(0x0330, 30000)}, {kProtDown}, Outcome::Done,
     nullptr},
    {"brake: an empty edit refuses", "CSMSPTBOFormView", 1, {}, [](SettingPage& p) { p.SetText(1453, ""); },
     ProtAction::Download, {}, {"输入值不能为空!"}, Outcome::Refused, nullptr},
    {"overtravel upload: pairs low word first", "CSMSPTSPFormView", 0,
     {{0x0331, 0}, {0x0332, 1}, {0x00D8, 0}, {0x0347, 3}, {0x00CF, 300}, {0x008E, 32000}, {0x0091, 7},
      {0x008C, 1}, {0x008D, 2}, {0x008F, 0xFFFF}, {0x0090, 0x7FFF}},
     nullptr, ProtAction::Upload,
     {Read(0x0331), Read(0x0332), Read(0x00D8), Read(0x0347), Read(0x00CF), Read(0x008E), Read(0x0091),
      Read(0x008C, 2), Read(0x008F, 2)},
     {kProtUp}, Outcome::Done,
     [](SettingPage& p) {
       EXPECT_EQ(p.Selection(1458), 0);
       EXPECT_EQ(p.Selection(2001), 1);
       EXPECT_EQ(project::GetInteger(FieldId::S166), 3u);  // kept, shown as item 0
       EXPECT_EQ(p.Selection(1446), 0);
       EXPECT_EQ(p.Text(2003), "131073");
       EXPECT_EQ(p.Text(2005), "2147483647");
       EXPECT_EQ(p.Text(1448), "32000");
     }},
    {"overtravel download: eleven single writes", "CSMSPTSPFormView", 1, {},
     [](SettingPage& p) {
       p.Select(1458, 0);
       p.Select(2001, 1);
       p.Select(2007, 1);
       p.Select(1446, 2);
       p.SetText(1459, "300");
       p.SetText(2003, "2147483647");
       p.SetText(1448, "0");
       p.SetText(2005, "000");
       p.SetText(1450, "32000");
     },
     ProtAction::Download,
     {Write(0x0331, 0), Write(0x0332, 1), Write(0x00D8, 1), Write(0x0347, 2), Write(0x00CF, 300), Write(0x008E, 0),
      Write(0x0091, 32000), Write(0x008C, 0xFFFF), Write(0x008D, 0x7FFF), Write(0x008F, 0), Write(0x0090, 0)},
     {kProtDown}, Outcome::Done,
     [](SettingPage&) {
       EXPECT_EQ(project::GetInteger(FieldId::S167), 2147483647u);
       EXPECT_EQ(project::GetInteger(FieldId::S166), 2u);
     }},
};

TEST_F(ServoProtectionTest, TransferTable) {
  for (const ProtTransferCase& c : kProtTransferCases) {
    SCOPED_TRACE(c.name);
    NewServoProject(c.model);
    drive_.SetUnknownReadsAsZero(true);
    for (const auto& [a, v] : c.drive) drive_.SetRegister(a, v);
    auto page = Open(c.form);
    ASSERT_TRUE(page);
    if (c.edit) c.edit(*page);
    Clear();
    const Outcome o = c.action == ProtAction::Upload ? page->Upload(Facts()) : page->Download(Facts());
    EXPECT_EQ(o, c.outcome);
    EXPECT_EQ(pagetest::Describe(Requests()), pagetest::Describe(c.requests));
    QStringList want;
    for (const char* m : c.messages) want << U(m);
    EXPECT_EQ(Texts(), want);
    if (c.after) c.after(*page);
    // An upload never marks the project modified.
    if (c.action == ProtAction::Upload) {
      EXPECT_EQ(g_ProjectModified.load(), 0);
    }
  }
}

// A pulse count of 2^31 or more read from the drive shows unsigned and is
// refused by the download's range check.
TEST_F(ServoProtectionTest, PulseCountAboveSignedRangeShowsUnsignedAndIsRefused) {
  drive_.SetRegister(0x008C, 0x0000);
  drive_.SetRegister(0x008D, 0x8000);
  drive_.SetRegister(0x00CF, 100);  // Po207 in range, so Po140 is the first refused
  auto page = Open("CSMSPTSPFormView");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->Upload(Facts()), Outcome::Done);
  EXPECT_EQ(page->Text(2003), "2147483648");
  Clear();
  EXPECT_EQ(page->Download(Facts()), Outcome::Refused);
  EXPECT_EQ(Texts(), QStringList{U("Po140的输入值超限，请输入0～2147483647的数据！")});
  EXPECT_TRUE(Requests().empty());
}

struct ProtRangeCase {
  const char* form;
  int id;
  const char* text;
  bool accepted;
  const char* shown;  // the text after the pass
};
const ProtRangeCase kProtRangeCases[] = {
    {"CSMSPTFormView", 1439, "1", true, "1"},          {"CSMSPTFormView", 1439, "500", true, "500"},
    {"CSMSPTFormView", 1439, "0", false, "100"},       {"CSMSPTFormView", 1439, "501", false, "100"},
    {"CSMSPTFormView", 1439, "000", false, "100"},     {"CSMSPTFormView", 1439, "0050", true, "50"},
    {"CSMSPTFormView", 1439, "-", false, "100"},       {"CSMSPTFormView", 1439, "12abc", false, "100"},
    {"CSMSPTFormView", 1439, " 7 ", true, "7"},       {"CSMSPTFormView", 1439, "12345678901234567890", false, "100"},
    {"CSMSPTSMFormView", 1443, "99", false, "5000"},   {"CSMSPTSMFormView", 1443, "100", true, "100"},
    {"CSMSPTSMFormView", 1443, "30001", false, "5000"},
    {"CSMSPTBOFormView", 1451, "9", false, "50"},      {"CSMSPTBOFormView", 1451, "10", true, "10"},
    {"CSMSPTBOFormView", 1451, "101", false, "50"},    {"CSMSPTBOFormView", 1452, "0", true, "0"},
    {"CSMSPTBOFormView", 1452, "501", false, "0"},     {"CSMSPTBOFormView", 1453, "30001", false, "1000"},
    {"CSMSPTRBFormView", 1449, "7", false, "-"},       {"CSMSPTRBFormView", 1449, "8", true, "8"},
    {"CSMSPTRBFormView", 1449, "-5", false, "-"},      {"CSMSPTRBFormView", 1449, "1001", false, "-"},
    {"CSMSPTRBFormView", 1449, "-", true, "-"},        {"CSMSPTRBFormView", 2006, "101", false, "50"},
    {"CSMSPTSPFormView", 1459, "0", false, "100"},     {"CSMSPTSPFormView", 1459, "301", false, "100"},
    {"CSMSPTSPFormView", 1459, "1", true, "1"},        {"CSMSPTSPFormView", 2003, "2147483648", false, "0"},
    {"CSMSPTSPFormView", 2003, "99999999999", false, "0"}, {"CSMSPTSPFormView", 2005, "-1", false, "0"},
    {"CSMSPTSPFormView", 2005, "000", true, "0"},      {"CSMSPTSPFormView", 1450, "32001", false, "1000"},
};

// Bounds +/-1, normalising, pasted and over-long texts: what the pass shows
// after, and the range message of the value when it refuses.
TEST_F(ServoProtectionTest, FocusLossValidation) {
  for (const ProtRangeCase& c : kProtRangeCases) {
    SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.id) + " " + c.text);
    NewServoProject(0);
    auto page = Open(c.form);
    ASSERT_TRUE(page);
    Clear();
    page->SetText(c.id, U(c.text));
    page->FocusLost();
    EXPECT_EQ(page->Text(c.id), U(c.shown));
    if (c.accepted) {
      EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QStringLiteral("|")).toStdString();
    } else {
      ASSERT_EQ(Texts().size(), 1);
      EXPECT_TRUE(Texts().front().endsWith(U("的数据！"))) << Texts().front().toStdString();
    }
  }
}

// In English the range message is the English one.
TEST_F(ServoProtectionTest, EnglishRangeMessage) {
  g_LanguageType = 1;
  auto page = Open("CSMSPTSPFormView");
  ASSERT_TRUE(page);
  page->SetText(2003, U("2147483648"));
  page->FocusLost();
  EXPECT_EQ(Texts(), QStringList{U("The Value of Po140 is out of range,Data Range is :0～2147483647!")});
}

// A failed write ends the download there: the writes before it stay, the
// ones after are not sent.
TEST_F(ServoProtectionTest, FailedWriteStopsAtThatRegister) {
  struct Case {
    const char* form;
    int failAt;
    std::vector<Request> sent;
  };
  const Case cases[] = {
      {"CSMSPTBOFormView", 2, {Write(0x0322, 0)}},
      {"CSMSPTSMFormView", 1, {}},
      // Po145's write fails: the lists, Po207 and Po142 are written, the
      // pulse counts are not.
      {"CSMSPTSPFormView", 7,
       {Write(0x0331, 1), Write(0x0332, 1), Write(0x00D8, 1), Write(0x0347, 1), Write(0x00CF, 100),
        Write(0x008E, 1000)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    NewServoProject(0);
    auto page = Open(c.form);
    ASSERT_TRUE(page);
    Clear();
    link_.Reset();
    link_.FailNextAt(c.failAt, comm::LinkStatus::Unreachable);
    EXPECT_EQ(page->Download(Facts()), Outcome::Failed);
    EXPECT_EQ(pagetest::Describe(Requests()), pagetest::Describe(c.sent));
    EXPECT_TRUE(Texts().contains(U(kProtComm))) << Texts().join(QStringLiteral("|")).toStdString();
  }
}

// A failed read commits nothing: the values read before it are not stored.
TEST_F(ServoProtectionTest, FailedReadCommitsNothing) {
  drive_.SetRegister(0x0331, 0);
  drive_.SetRegister(0x00CF, 222);
  drive_.SetRegister(0x008E, 17);
  auto page = Open("CSMSPTSPFormView");
  ASSERT_TRUE(page);
  Clear();
  link_.FailNextAt(8, comm::LinkStatus::Unreachable);
  EXPECT_EQ(page->Upload(Facts()), Outcome::Failed);
  EXPECT_EQ(Requests().size(), 7u);
  EXPECT_TRUE(Texts().contains(U(kProtComm)));
  EXPECT_EQ(project::GetInteger(FieldId::S162), 1u);
  EXPECT_EQ(project::GetInteger(FieldId::S165), 100u);
  EXPECT_EQ(project::GetInteger(FieldId::S168), 1000u);
  EXPECT_EQ(page->Text(1459), "100");
}

// The servo lock order: the fault wins over the oscilloscope, then the
// scope, the monitoring and IO forcing; the connection is tested only after
// the entries were checked and stored.
TEST_F(ServoProtectionTest, InterlocksInOrder) {
  struct Case {
    std::function<void(pages::LockFacts&)> set;
    const char* text;
  };
  const Case cases[] = {
      {[](pages::LockFacts& f) {
         f.driveFault = true;
         f.scopeRunning = true;
       },
       "驱动器故障！"},
      {[](pages::LockFacts& f) {
         f.auxScopeRunning = true;
         f.ioMonitorRunning = true;
       },
       "请先停止示波器！"},
      {[](pages::LockFacts& f) {
         f.statusMonitorRunning = true;
         f.ioForceMode = true;
       },
       "请先停止监控扫描！"},
      {[](pages::LockFacts& f) { f.ioForceMode = true; }, "请先退出IO强制模式！"},
  };
  auto page = Open("CSMSPTBOFormView");
  ASSERT_TRUE(page);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    pages::LockFacts f = Facts();
    c.set(f);
    Clear();
    EXPECT_EQ(page->Upload(f), Outcome::Locked);
    EXPECT_EQ(page->Download(f), Outcome::Locked);
    EXPECT_EQ(Texts(), (QStringList{U(c.text), U(c.text)}));
    EXPECT_TRUE(Requests().empty());
  }
  // Not connected: the typed values are stored, nothing is written.
  pages::LockFacts off = Facts();
  off.driveConnected = false;
  page->SetText(1453, U("1234"));
  Clear();
  EXPECT_EQ(page->Download(off), Outcome::NotConnected);
  EXPECT_EQ(Texts(), QStringList{U("请连接驱动器！")});
  EXPECT_EQ(project::GetInteger(FieldId::S160), 1234u);
  EXPECT_TRUE(Requests().empty());
}

// Every page of this half refuses both plans under each lock, first lock
// first, before any request.
TEST_F(ServoProtectionTest, EveryPageTakesTheServoLocksInOrder) {
  const char* forms[] = {"CSMSPTFormView", "CSMSPTSMFormView", "CSMSPTSPFormView", "CSMSPTLPFormView",
                         "CSMSPTRBFormView", "CSMSPTBOFormView", "CSGAFormView", "CLMSyncFormView",
                         "CSHSCFormView", "CSILFormView"};
  struct Case {
    void (*set)(pages::LockFacts&);
    const char* text;
  };
  const Case cases[] = {
      {[](pages::LockFacts& f) { f.driveFault = f.scopeRunning = f.ioMonitorRunning = f.ioForceMode = true; },
       "驱动器故障！"},
      {[](pages::LockFacts& f) { f.scopeRunning = f.statusMonitorRunning = f.ioForceMode = true; }, "请先停止示波器！"},
      {[](pages::LockFacts& f) { f.ioMonitorRunning = f.ioForceMode = true; }, "请先停止监控扫描！"},
      {[](pages::LockFacts& f) { f.ioForceMode = true; }, "请先退出IO强制模式！"},
      {[](pages::LockFacts& f) { f.driveConnected = false; }, "请连接驱动器！"},
  };
  for (const char* form : forms) {
    SCOPED_TRACE(form);
    auto page = Open(form);
    ASSERT_TRUE(page);
    const pages::PageDescriptor& spec = page->spec();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      pages::LockFacts f = Facts();
      c.set(f);
      Clear();
      EXPECT_NE(page->Upload(f), Outcome::Done);
      EXPECT_EQ(Texts().value(0), U(c.text));
      EXPECT_TRUE(Requests().empty());
      for (const pages::Plan& plan : spec.downloads) {
        Clear();
        EXPECT_NE(page->Download(f, plan.button), Outcome::Done) << plan.button;
        // A download checks its entries before the connection: a dash or an
        // empty text may speak first when no drive is connected.
        if (f.driveConnected) {
          EXPECT_EQ(Texts().value(0), U(c.text)) << plan.button;
        }
        EXPECT_TRUE(Requests().empty()) << plan.button;
      }
    }
  }
}

// Po207's tooltip is "1%", its unit row and its range.
TEST_F(ServoProtectionTest, InhibitTorqueTooltipCarriesItsUnitRow) {
  auto page = Open("CSMSPTSPFormView");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->Hint(1459), U("1%SMSPTSP:19 （1～300）"));
  EXPECT_EQ(page->Hint(2003), U("N/A （0～2147483647）"));
  EXPECT_EQ(page->Items(1446), (QStringList{"SMSPTSP:16", "SMSPTSP:17", "SMSPTSP:18"}));
  EXPECT_EQ(page->Text(1119), "SMSPTSP:6");
}

}  // namespace
