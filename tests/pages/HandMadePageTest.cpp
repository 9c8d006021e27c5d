// The engine under a hand-made page model whose values are its own members
// (get/set bindings), as the oscilloscope's page uses it: the validation
// pass in the page's order with the exact range messages, the guard, the
// hints, the empty-text and range checks of a download, the lock orders of
// the servo and inverter families, the captions by page key, the list row
// colours.
#include "PageTestSupport.h"

#include "pages/engine/model/PageCommon.h"

#include <array>
#include <string>

namespace {

using pagetest::Facts;
using namespace pages;

// A servo integer (0..30000), an inverter word (120..190) and a
// two-decimal value (0.00..10.00).
constexpr ValueSpec kFields[] = {
    Edit(1887, "Po213", {}, 0, 0, 30000, Same("0.1ms （{low}～{high}）"), {})
        .Shows(Format::Fixed, Parse::Integer)
        .Accessed(0),
    Edit(1888, "F801", {}, 0, 120, 190, Same("% （{low}～{high}）"), {}).Accessed(1),
    Edit(1889, "F802", {}, 2, 0, 10, Same("s （{low}～{high}）"), {}).Accessed(2),
};
// The same page with a refusal text of its own for the first value.
constexpr ValueSpec kOwnMessage[] = {
    Edit(1887, "Po213", {}, 0, 0, 30000, {}, Text2{"zh", "own message"})
        .Shows(Format::Fixed, Parse::Integer)
        .Accessed(0),
    kFields[1],
    kFields[2],
};
// Buttons 1 and 3: the servo family's upload and download; 2 and 4 the
// inverter family's.
constexpr Step kServoUp[] = {Locks(kServoPageLocks), Do(Op::Connected)};
constexpr Step kServoDown[] = {Locks(kServoPageLocks), Do(Op::EmptyCheck), Do(Op::CheckRanges), Do(Op::Connected),
                               Write(Io::Reported, 213, 1, Fail::CommError),
                               Write(Io::Reported, 0x0801, 2, Fail::CommError)};
constexpr Step kInverterUp[] = {Locks(kInverterPageLocks), Do(Op::Connected)};
constexpr Step kInverterDown[] = {Locks(kInverterPageLocks), Do(Op::Validate), Do(Op::Connected),
                                  Write(Io::Reported, 213, 1, Fail::CommError),
                                  Write(Io::Reported, 0x0801, 2, Fail::CommError)};
constexpr Plan kHandMadePageUploads[] = {{1, kServoUp}, {2, kInverterUp}};
constexpr Plan kHandMadePageDownloads[] = {{3, kServoDown}, {4, kInverterDown}};
constexpr int kServoUpload = 1, kInverterUpload = 2, kServoDownload = 3, kInverterDownload = 4;

struct TestPage {
  double servo = 100, word = 150, dec = 1.5;
  std::array<Access, 3> access{{
      {[this] { return servo; }, [this](double v) { servo = v; }},
      {[this] { return word; }, [this](double v) { word = v; }},
      {[this] { return dec; }, [this](double v) { dec = v; }},
  }};
  PageDescriptor spec;
  std::unique_ptr<SettingPage> page;

  explicit TestPage(comm::IRegisterLink* link, std::span<const ValueSpec> values = kFields) {
    spec.formClass = "CHandMadeFormView";
    spec.textKey = "SMSCLOF";
    spec.rows = 3;
    spec.values = values;
    spec.uploads = kHandMadePageUploads;
    spec.downloads = kHandMadePageDownloads;
    spec.access = access;
    page = std::make_unique<SettingPage>(spec, 100, link);
    page->Open();
  }
  TestPage(const TestPage&) = delete;
  TestPage& operator=(const TestPage&) = delete;

  void Type(const QStringList& texts) {
    for (int i = 0; i < texts.size(); ++i) page->SetText(1887 + i, texts.at(i));
  }
  QStringList Shown() const { return {page->Text(1887), page->Text(1888), page->Text(1889)}; }
};

class PagesHandMadeTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    g_LanguageType = 1;
  }
  QString Last() const { return recorder_->count() ? recorder_->last().text : QString(); }
};

TEST(PagesHandMade, RangeMessagesAreExact) {
  EXPECT_EQ(RangeMessageZh("Po213", "0", "30000"), QStringLiteral("Po213的输入值超限，请输入0～30000的数据！"));
  EXPECT_EQ(RangeMessageEn("Po213", "0", "30000"),
            QStringLiteral("The Value of Po213 is out of range,Data Range is :0～30000!"));
  EXPECT_EQ(RangeMessageEn("a", "b", "c").count(QChar(0xFF5E)), 1);
}

// A value with a refusal text of its own shows that one instead of the
// range message, also in the download check; the others keep theirs.
TEST_F(PagesHandMadeTest, AValuesOwnRefusalMessage) {
  TestPage p(&link_, kOwnMessage);
  p.page->SetText(1887, QStringLiteral("30001"));
  EXPECT_EQ(p.page->FocusLost(), Pass::Refused);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("own message")});
  EXPECT_EQ(p.page->Text(1887), QStringLiteral("100"));
  p.page->SetText(1887, QStringLiteral("-1"));
  EXPECT_EQ(p.page->Download(Facts(), kServoDownload), Outcome::Refused);
  EXPECT_EQ(Last(), QStringLiteral("own message"));
  EXPECT_EQ(p.page->focus(), 0);
  p.page->SetText(1887, QStringLiteral("5"));
  p.page->SetText(1888, QStringLiteral("191"));
  EXPECT_EQ(p.page->FocusLost(), Pass::Refused);
  EXPECT_EQ(Last(), QStringLiteral("The Value of F801 is out of range,Data Range is :120～190!"));
  // Without a text of its own the value words the range message.
  TestPage plain(&link_);
  plain.page->SetText(1887, QStringLiteral("30001"));
  EXPECT_EQ(plain.page->FocusLost(), Pass::Refused);
  EXPECT_EQ(Last(), QStringLiteral("The Value of Po213 is out of range,Data Range is :0～30000!"));
}

TEST_F(PagesHandMadeTest, ValidationCommitsInOrder) {
  struct Case {
    const char* name;
    QStringList texts;
    Pass result;
    double servo, word, dec;
    QStringList shownTexts;
    int focus;
    QString message;  // English
    bool modified;
  } cases[] = {
      {"all valid", {"0030", "150", "2.345"}, Pass::Accepted, 30, 150, 2.35, {"30", "150", "2.35"}, 0, "", true},
      {"bounds", {"30000", "190", "10.00"}, Pass::Accepted, 30000, 190, 10, {"30000", "190", "10.00"}, 0, "", true},
      {"unchanged", {"100", "150", "1.50"}, Pass::Accepted, 100, 150, 1.5, {"100", "150", "1.50"}, 0, "", false},
      {"word rounds", {"7", "149.5", "1.5"}, Pass::Accepted, 7, 150, 1.5, {"7", "150", "1.50"}, 0, "", true},
      {"above", {"30001", "150", "1.5"}, Pass::Refused, 100, 150, 1.5, {"100", "150", "1.5"}, 1887,
       "The Value of Po213 is out of range,Data Range is :0～30000!", false},
      {"not a number", {"12", "abc", "1.5"}, Pass::Refused, 12, 150, 1.5, {"12", "150", "1.5"}, 1888,
       "The Value of F801 is out of range,Data Range is :120～190!", true},
      {"word below before narrowing", {"12", "65656", "1.5"}, Pass::Refused, 12, 150, 1.5, {"12", "150", "1.5"}, 1888,
       "The Value of F801 is out of range,Data Range is :120～190!", true},
      // An empty edit gets its value back and the pass takes nothing.
      {"empty refills, takes nothing", {"5", "", "99"}, Pass::Refilled, 100, 150, 1.5, {"5", "150", "99"}, 0, "",
       false},
      {"decimal above", {"1", "150", "10.01"}, Pass::Refused, 1, 150, 1.5, {"1", "150", "1.50"}, 1889,
       "The Value of F802 is out of range,Data Range is :0.00～10.00!", true},
  };
  for (const Case& c : cases) {
    recorder_->Clear();
    g_ProjectModified.store(0);
    TestPage p(&link_);
    p.Type(c.texts);
    EXPECT_EQ(p.page->FocusLost(), c.result) << c.name;
    EXPECT_DOUBLE_EQ(p.servo, c.servo) << c.name;
    EXPECT_DOUBLE_EQ(p.word, c.word) << c.name;
    EXPECT_NEAR(p.dec, c.dec, 1e-9) << c.name;
    EXPECT_EQ(p.Shown(), c.shownTexts) << c.name;
    EXPECT_EQ(p.page->focus(), c.focus) << c.name;
    if (c.message.isEmpty()) {
      EXPECT_EQ(recorder_->count(), 0u) << c.name;
    } else {
      ASSERT_EQ(recorder_->count(), 1u) << c.name;
      EXPECT_EQ(recorder_->last().text, c.message) << c.name;
      EXPECT_EQ(recorder_->last().caption, QStringLiteral("Remind"));
    }
    // A refused pass that committed nothing leaves the flag as it was.
    EXPECT_EQ(g_ProjectModified.load() != 0, c.modified && c.result == Pass::Accepted) << c.name;
  }
}

TEST_F(PagesHandMadeTest, ChineseRangeMessageAndHints) {
  g_LanguageType.store(0);
  TestPage p(&link_);
  p.page->SetText(1887, QStringLiteral("-1"));
  EXPECT_EQ(p.page->FocusLost(), Pass::Refused);
  ASSERT_EQ(recorder_->count(), 1u);
  EXPECT_EQ(recorder_->last().text, QStringLiteral("Po213的输入值超限，请输入0～30000的数据！"));
  EXPECT_EQ(recorder_->last().caption, QStringLiteral("提示"));
  EXPECT_EQ(recorder_->last().flags, 0x2040u);
  EXPECT_EQ(p.page->Hint(1887), QStringLiteral("0.1ms （0～30000）"));
  EXPECT_EQ(p.page->Hint(1889), QStringLiteral("s （0.00～10.00）"));

  // Another language value shows nothing, and the text is still refused.
  recorder_->Clear();
  g_LanguageType.store(7);
  p.page->SetText(1887, QStringLiteral("40000"));
  EXPECT_EQ(p.page->FocusLost(), Pass::Refused);
  EXPECT_EQ(recorder_->count(), 0u);
  EXPECT_EQ(p.servo, 100);
}

TEST_F(PagesHandMadeTest, GuardStopsNestedValidation) {
  // A nested validation (a focus change caused by the message box) while
  // one runs is not started.
  std::optional<Pass> nested = Pass::Refused;
  TestPage p(&link_);
  SettingPage* page = p.page.get();
  p.access[0].set = [&](double n) {
    nested = page->FocusLost();
    p.servo = n;
  };
  p.page->SetText(1887, QStringLiteral("5"));
  EXPECT_EQ(p.page->FocusLost(), std::optional<Pass>(Pass::Accepted));
  EXPECT_FALSE(nested.has_value());
  EXPECT_EQ(p.servo, 5);
  // The guard is up again after the pass.
  p.page->SetText(1887, QStringLiteral("6"));
  EXPECT_EQ(p.page->FocusLost(), std::optional<Pass>(Pass::Accepted));
  EXPECT_EQ(p.servo, 6);
}

TEST_F(PagesHandMadeTest, InterlocksInFamilyOrder) {
  // The facts of a case: f fault, s scope, a aux scope, t IO trace, m status
  // monitor, i IO monitor, o IO forcing, c connected.
  const auto state = [](const char* facts) {
    LockFacts l;
    const std::string f = facts;
    l.driveFault = f.find('f') != std::string::npos;
    l.scopeRunning = f.find('s') != std::string::npos;
    l.auxScopeRunning = f.find('a') != std::string::npos;
    l.ioTraceRunning = f.find('t') != std::string::npos;
    l.statusMonitorRunning = f.find('m') != std::string::npos;
    l.ioMonitorRunning = f.find('i') != std::string::npos;
    l.ioForceMode = f.find('o') != std::string::npos;
    l.driveConnected = f.find('c') != std::string::npos;
    return l;
  };
  struct Case {
    const char* name;
    int button;
    LockFacts state;
    const char* message;  // empty: passes
  } cases[] = {
      {"fault first", kServoUpload, state("fsmo"), "Mechanical malfunction!"},
      {"scope", kServoUpload, state("smo"), "Please stop the oscilloscope first!"},
      {"aux scope", kServoUpload, state("ai"), "Please stop the oscilloscope first!"},
      {"monitor", kServoDownload, state("mo"), "Please stop status monitoring!"},
      {"io monitor", kServoDownload, state("io"), "Please stop status monitoring!"},
      {"io force", kServoUpload, state("o"), "Please exit the IO enforcement mode!"},
      {"connection", kServoUpload, state(""), "Please Connect With drive!"},
      {"servo passes", kServoDownload, state("c"), ""},
      // The setting pages' scope check leaves the IO trace out.
      {"io trace ignored", kServoUpload, state("tc"), ""},
      // The inverter family checks only the fault and the connection.
      {"inverter ignores scope", kInverterUpload, state("smoc"), ""},
      {"inverter fault", kInverterDownload, state("fc"), "Mechanical malfunction!"},
  };
  for (const Case& c : cases) {
    recorder_->Clear();
    TestPage p(&link_);
    const bool upload = c.button == kServoUpload || c.button == kInverterUpload;
    const Outcome o = upload ? p.page->Upload(c.state, c.button) : p.page->Download(c.state, c.button);
    EXPECT_EQ(o == Outcome::Done, *c.message == 0) << c.name;
    if (*c.message) {
      ASSERT_EQ(recorder_->count(), 1u) << c.name;
      EXPECT_EQ(recorder_->last().text, QString::fromUtf8(c.message)) << c.name;
    } else {
      EXPECT_EQ(recorder_->count(), 0u) << c.name;
    }
  }
}

TEST_F(PagesHandMadeTest, TheFlagsOfNowDecide) {
  runtime::ResetRuntimeState();
  g_DriveConnected.store(0);
  TestPage p(&link_);
  // Another owner's scan still runs after the control panel stopped.
  runtime::SetMonitorRunning(runtime::MonitorOwner::PlcMonitor, true);
  runtime::SetMonitorRunning(runtime::MonitorOwner::ControlPanel, true);
  runtime::SetMonitorRunning(runtime::MonitorOwner::ControlPanel, false);
  EXPECT_EQ(p.page->Upload(CurrentLockFacts(), kServoUpload), Outcome::Locked);
  EXPECT_EQ(Last(), QStringLiteral("Please stop status monitoring!"));
  runtime::SetMonitorRunning(runtime::MonitorOwner::PlcMonitor, false);
  EXPECT_EQ(p.page->Upload(CurrentLockFacts(), kServoUpload), Outcome::NotConnected);
  EXPECT_EQ(Last(), QStringLiteral("Please Connect With drive!"));
  g_DriveConnected.store(1);
  EXPECT_EQ(p.page->Upload(CurrentLockFacts(), kServoUpload), Outcome::Done);
  EXPECT_EQ(recorder_->count(), 2u);
}

TEST_F(PagesHandMadeTest, DownloadChecksTexts) {
  {
    TestPage p(&link_);
    p.page->SetText(1888, QString());
    EXPECT_EQ(p.page->Download(Facts(), kServoDownload), Outcome::Refused);
    EXPECT_EQ(Last(), QStringLiteral("The input value is null!"));
    EXPECT_EQ(p.page->focus(), 0);  // the focus stays where it is
    EXPECT_TRUE(Requests().empty());
  }
  {
    // The inverter download validates (and commits) first.
    TestPage p(&link_);
    p.page->SetText(1888, QStringLiteral("200"));
    EXPECT_EQ(p.page->Download(Facts(), kInverterDownload), Outcome::Refused);
    EXPECT_EQ(Last(), QStringLiteral("The Value of F801 is out of range,Data Range is :120～190!"));
    EXPECT_TRUE(Requests().empty());
    p.page->SetText(1888, QStringLiteral("121"));
    EXPECT_EQ(p.page->Download(Facts(), kInverterDownload), Outcome::Done);
    EXPECT_EQ(p.word, 121);
    // What the edits show goes out: 100 at 213, 121 at 0x0801, 1.50 x 100 at 0x0802.
    EXPECT_EQ(drive_.Register(213), 100);
    EXPECT_EQ(drive_.Register(0x0801), 121);
    EXPECT_EQ(drive_.Register(0x0802), 150);
  }
}

TEST_F(PagesHandMadeTest, CaptionsByPageKey) {
  std::vector<LCINFO> rows = {{0, "SMSCLOF", "a"}, {1, "smsclof", "x"}, {2, "SMSCLOF", "b"},
                              {3, "SMSCLOFX", "y"}, {4, "SMSCLOF", "c"}, {5, "SMSCLOF", "d"}};
  langtext::AppLanguageList().Set(rows);
  TestPage p(&link_);
  EXPECT_EQ(p.page->captions(), (QStringList{"a", "b", "c"}));
  TestPage more(&link_);
  more.spec.rows = 6;
  more.page->Open();
  EXPECT_EQ(more.page->Caption(3), QStringLiteral("d"));
  EXPECT_EQ(more.page->Caption(5), QString());  // missing rows read empty
}

TEST(PagesHandMade, RowColours) {
  const std::pair<uint8_t, uint32_t> cases[] = {{0, 0xFFFFFF}, {1, 0x2DF9A5}, {2, 0xB5F900}, {3, 0x2DF9A5},
                                                {4, 0xFFFFFF}, {5, 0xBD9CC8}, {6, 0xFFFFFF}, {255, 0xFFFFFF}};
  for (const auto& [mark, rgb] : cases) EXPECT_EQ(RowColour(mark), rgb) << int(mark);
}

}  // namespace
