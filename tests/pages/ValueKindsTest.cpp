// Kinds of values over a small page of their own: values kept only as a
// saved text, list values that are one digit of a register (hexadecimal or
// decimal by model, in a word field or a field of their own), text
// normalisation before parsing, tooltips chosen by another value or built
// from a caption row, range messages with their bounds and a download's own
// message, and values that are not shown, which are never validated.
#include "PageTestSupport.h"

#include "project/ProjectStore.h"

#include <optional>

namespace {

using pagetest::Block;
using pagetest::Describe;
using pagetest::Facts;
using pagetest::Write;
using project::FieldId;
using namespace pages;

constexpr int kCountText = 112, kScanText = 113;
constexpr int kSigned = 331, kStripped = 332, kLoneMinus = 333, kCount = 301, kScan = 302;
constexpr int kDigit0 = 311, kDigit1 = 312, kDigit2 = 313, kOwn0 = 314, kOwn1 = 315, kRadio = 321;
constexpr int kTipped = 341, kTwoMessages = 342, kWhenRadio = 351, kHiddenValue = 352;
constexpr uint16_t kHexModel = 100, kDecimalModel = 101;

constexpr ListEntry kTwo[] = {Row(5, 0), Row(6, 1)};
constexpr HintSpec kDigitHints[] = {
    {IfValue(kDigit1, 0), 3, Same(" （{low}～{high}）")},
    {IfValue(kDigit1, 1), 4, Same(" （{low}～{high}）")},
};
constexpr Text2 kScanMessage{"扫描周期的输入值超限，请输入{low}～{high}的数据！",
                             "The Value of ScanTime is out of range,Data Range is :{low}～{high}!"};

constexpr ValueSpec kValues[] = {
    Edit(kSigned, "PL102", FieldId::S10, 0, -2147483647, 2147483647, {}, {})
        .Register(Reg{0x0080, 0, 32, -1, true})
        .Normalized(Normalize::Signed),
    Edit(kStripped, "Po307", FieldId::S18, 0, 1, 20000, {}, {}).At(0x0082).Normalized(Normalize::StripZeros),
    Edit(kLoneMinus, "Po308", FieldId::S19, 0, 0, 100, {}, {}).At(0x0083).Normalized(Normalize::LoneMinus),
    Edit(kTipped, "Po309", FieldId::S20, 0, 1, 32000, Same("N/A"), {}).At(0x0084).Hints(kDigitHints),
    Edit(kTwoMessages, "Po310", FieldId::S21, 0, 0, 50, {}, Text2{"焦点 {low}-{high}", "focus {low}-{high}"})
        .At(0x0085)
        .DownloadMessage(Text2{"下载 {low}-{high}", "download {low}-{high}"}),
    Edit(kWhenRadio, "Po311", FieldId::S22, 0, 0, 10, {}, {}).At(0x0086).When(IfValue(kRadio, 1)),
    Edit(kHiddenValue, "Po312", FieldId::S23, 0, 0, 10, {}, {}).At(0x0087).Hidden(),
    Edit(kCount, "PL106", {}, 0, -2147483647, 2147483647, {}, {})
        .Register(Reg{0x0052, 0, 32, -1, true})
        .SavedOnly(kCountText),
    Edit(kScan, "ScanTime", {}, 0, 5, 3600, Same("{low}～{high}"), kScanMessage).At(0x0060).SavedOnly(kScanText),
    List(kDigit0, "Po300.A", FieldId::S1, {kTwo, 0, 0}).DigitAt(0x0070, 0, true, Only(kDecimalModel)),
    List(kDigit1, "Po300.B", FieldId::S1, {kTwo, 0, 0}).DigitAt(0x0070, 1, true, Only(kDecimalModel)),
    List(kDigit2, "Po300.C", FieldId::S1, {kTwo, 1, 0}).DigitAt(0x0070, 2, true, Only(kDecimalModel)),
    List(kOwn0, "Po301.A", FieldId::S5, {kTwo, 0, 0}).DigitAt(0x0071, 0, false, Only(kDecimalModel)),
    List(kOwn1, "Po301.B", FieldId::S6, {kTwo, 0, 0}).DigitAt(0x0071, 1, false, Only(kDecimalModel)),
    List(kRadio, "Po302", FieldId::S7, {kTwo, 0, 0}).At(0x0072).ShownAs(ListView::RadioRow),
};

constexpr Step kUpload[] = {pages::Read(0x0052, 2), pages::Read(0x0060), pages::Read(0x0070, 3), pages::Read(0x0080, 8),
                            Do(Op::Done)};
// The lists store their choice at once; the download writes the words as
// the fields hold them.
constexpr Step kDigitsDown[] = {Do(Op::Connected), Write(Io::Block, 0x0070, 3, Fail::CommError)};
constexpr Step kRangesDown[] = {Do(Op::EmptyCheck), Do(Op::DashCheck), Do(Op::CheckRanges), Do(Op::StoreLists),
                                Do(Op::Connected), Write(Io::Block, 0x0080, 8, Fail::CommError)};
constexpr Step kValidateDown[] = {Do(Op::Validate), Do(Op::Connected), Write(Io::Block, 0x0080, 8, Fail::CommError)};
constexpr Step kScanDown[] = {Do(Op::DashCheck), Do(Op::Validate), Do(Op::Connected),
                              Write(Io::Reported, 0x0060, 1, Fail::CommError)};
constexpr int kUp = 1, kDigitsButton = 2, kRangesButton = 3, kValidateButton = 4, kScanButton = 5;
constexpr Plan kUploads[] = {{kUp, kUpload}};
constexpr Plan kDownloads[] = {
    {kDigitsButton, kDigitsDown}, {kRangesButton, kRangesDown}, {kValidateButton, kValidateDown}, {kScanButton, kScanDown}};
const PageDescriptor kKindsSpec{.formClass = "CValueKindsFormView",
                                .textKey = "IMSPTOL",
                                .rows = 7,
                                .values = kValues,
                                .uploads = kUploads,
                                .downloads = kDownloads};

class PagesValueKindsTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    g_LanguageType = 1;
    drive_.SetUnknownReadsAsZero(true);
    drive_.SetRegisters(0x0080, {0, 0, 1, 0, 1, 0, 4, 6});
    g_SavedPageTexts[kCountText] = QStringLiteral("0");
    g_SavedPageTexts[kScanText] = QStringLiteral("20");
    InRange();
  }
  // Every edit of the page in its range (as the drive's 0x0080..0x0087 above).
  static void InRange() {
    const std::pair<FieldId, uint32_t> values[] = {{FieldId::S10, 0}, {FieldId::S18, 1}, {FieldId::S19, 0},
                                                   {FieldId::S20, 1}, {FieldId::S21, 0}, {FieldId::S22, 4},
                                                   {FieldId::S23, 6}};
    for (const auto& [field, value] : values) project::SetInteger(field, value);
  }
  void TearDown() override {
    g_SavedPageTexts[kCountText].clear();
    g_SavedPageTexts[kScanText].clear();
    PageTest::TearDown();
  }
  std::unique_ptr<SettingPage> OpenKinds(uint16_t model = kHexModel) {
    auto p = std::make_unique<SettingPage>(kKindsSpec, model, &link_);
    p->Open();
    return p;
  }
  void Fresh() {
    drive_.ClearRequests();
    recorder_.reset();
    recorder_ = std::make_unique<msg::MessageRecorder>();
  }
};

// A saved text with no number field: an upload formats what it read into
// the text, an edit takes only a text in range, a download writes the
// text's value and refuses while it is "-".
TEST_F(PagesValueKindsTest, ValuesKeptOnlyAsSavedTexts) {
  auto page = OpenKinds();
  EXPECT_EQ(page->Text(kScan), "20");
  drive_.SetRegisters(0x0052, {0xFFFE, 0xFFFF});
  drive_.SetRegister(0x0060, 100);
  ASSERT_EQ(page->Upload(Facts()), Outcome::Done);
  EXPECT_EQ(g_SavedPageTexts[kCountText], "-2");
  EXPECT_EQ(g_SavedPageTexts[kScanText], "100");
  EXPECT_EQ(page->Text(kCount), "-2");
  EXPECT_EQ(page->Text(kScan), "100");
  EXPECT_EQ(page->Hint(kScan), "5～3600");

  struct Typed {
    const char* name;
    const char* text;
    std::optional<const char*> message;  // none: taken
    const char* saved;                    // the saved text after
  };
  const Typed rows[] = {
      {"in range", "250", std::nullopt, "250"},
      {"above the range", "3601", "The Value of ScanTime is out of range,Data Range is :5～3600!", "250"},
      {"not a number", "2x", "The Value of ScanTime is out of range,Data Range is :5～3600!", "250"},
      {"the lower bound", "5", std::nullopt, "5"},
  };
  for (const Typed& r : rows) {
    SCOPED_TRACE(r.name);
    Fresh();
    page->SetText(kScan, QString::fromUtf8(r.text));
    const std::optional<Pass> pass = page->FocusLost();
    EXPECT_EQ(pass, r.message ? Pass::Refused : Pass::Accepted);
    EXPECT_EQ(Texts(), r.message ? QStringList{QString::fromUtf8(*r.message)} : QStringList{});
    EXPECT_EQ(g_SavedPageTexts[kScanText], r.saved);
    EXPECT_EQ(page->Text(kScan), r.saved);
  }

  // A text typed after a refused value is not the value: the saved text
  // keeps what was taken.
  Fresh();
  page->SetText(kSigned, QStringLiteral("99999999999"));
  page->SetText(kScan, QStringLiteral("4000"));
  EXPECT_EQ(page->FocusLost(), Pass::Refused);
  EXPECT_EQ(g_SavedPageTexts[kScanText], "5");

  Fresh();
  page->SetText(kScan, QStringLiteral("1200"));
  EXPECT_EQ(page->Download(Facts(), kScanButton), Outcome::Done);
  EXPECT_EQ(Describe(Requests()), Describe({Write(0x0060, 1200)}));
  EXPECT_EQ(g_SavedPageTexts[kScanText], "1200");

  // "-": no value yet; kept by the edit, refused by the download.
  g_SavedPageTexts[kScanText] = QStringLiteral("-");
  auto again = OpenKinds();
  EXPECT_EQ(again->Text(kScan), "-");
  EXPECT_EQ(again->FocusLost(), Pass::Accepted);
  Fresh();
  EXPECT_EQ(again->Download(Facts(), kScanButton), Outcome::Refused);
  EXPECT_EQ(Texts(), QStringList{"Input values cannot be -!"});
  EXPECT_EQ(drive_.RequestCount(), 0u);
}

// List values that are digits of a register word: shown from the word, a
// choice changes its digit only, the download composes the word with the
// digits that no list shows or that lie beyond their list, by the model's
// base.
TEST_F(PagesValueKindsTest, DigitsOfARegister) {
  struct DigitCase {
    const char* name;
    uint16_t model;
    uint16_t wordRead, ownRead;      // 0x0070 (a word field), 0x0071 (a field per digit)
    std::array<int, 5> selections;   // 311, 312, 313, 314, 315 after the upload
    uint16_t wordField;              // S1 after the upload
    uint16_t own0, own1;             // S5, S6 after the upload
    int chosenDigit1, chosenOwn0;    // chosen in 312 and 314
    uint16_t wordWritten, ownWritten, wordAfter;
  };
  const DigitCase cases[] = {
      {"hexadecimal", kHexModel, 0x4321, 0x0021, {1, 0, 1, 1, 0}, 0x4321, 1, 2, 1, 0, 0x4311, 0x0020, 0x4311},
      {"hexadecimal, digits beyond their list kept", kHexModel, 0xF0A1, 0x00B0, {1, 0, 0, 0, 0}, 0xF0A1, 0, 0xB, 1,
       1, 0xF011, 0x00B1, 0xF011},
      {"decimal", kDecimalModel, 4321, 21, {1, 0, 1, 1, 0}, 4321, 1, 2, 1, 0, 4311, 20, 4311},
      {"decimal, a word above 9999", kDecimalModel, 54321, 91, {1, 0, 1, 1, 0}, 54321, 1, 9, 1, 1, 54311, 91, 54311},
  };
  for (const DigitCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewProject(c.model);
    InRange();
    drive_.SetRegisters(0x0070, {c.wordRead, c.ownRead, 0});
    auto page = OpenKinds(c.model);
    ASSERT_EQ(page->Upload(Facts()), Outcome::Done);
    EXPECT_EQ(project::GetInteger(FieldId::S1), c.wordField);
    EXPECT_EQ(project::GetInteger(FieldId::S5), c.own0);
    EXPECT_EQ(project::GetInteger(FieldId::S6), c.own1);
    const int ids[] = {kDigit0, kDigit1, kDigit2, kOwn0, kOwn1};
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(page->Selection(ids[k]), c.selections[k]) << ids[k];

    g_ProjectModified = 0;
    page->Select(kDigit1, c.chosenDigit1);
    page->Select(kOwn0, c.chosenOwn0);
    EXPECT_EQ(project::GetInteger(FieldId::S1), c.wordAfter);
    EXPECT_EQ(g_ProjectModified.load(), 1);
    Fresh();
    EXPECT_EQ(page->Download(Facts(), kDigitsButton), Outcome::Done);
    EXPECT_EQ(Describe(Requests()), Describe({Block(0x0070, {c.wordWritten, c.ownWritten, 0})}));
  }
}

// Text normalisation per value, before the parse; what is still not a
// number is refused with the range message.
TEST_F(PagesValueKindsTest, NormalisationBeforeParsing) {
  struct NormCase {
    int id;
    const char* typed;
    std::optional<double> stored;  // none: refused
    const char* shown;             // the text after the pass
  };
  const NormCase cases[] = {
      {kSigned, "-007", -7, "-7"},
      {kSigned, "--5", -5, "-5"},
      {kSigned, "-", 0, "0"},
      {kSigned, "-000", 0, "0"},
      {kSigned, "12a", std::nullopt, "0"},
      {kSigned, "-2147483648", std::nullopt, "0"},
      {kSigned, "-2147483647", -2147483647, "-2147483647"},
      {kStripped, "0050", 50, "50"},
      {kStripped, "000", std::nullopt, "1"},
      {kStripped, "-", std::nullopt, "1"},
      {kLoneMinus, "-", 0, "0"},
      {kLoneMinus, "-3", std::nullopt, "0"},
      {kTwoMessages, "-", std::nullopt, "0"},
  };
  for (const NormCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " \"" + c.typed + "\"");
    InRange();
    auto page = OpenKinds();
    Fresh();
    page->SetText(c.id, QString::fromUtf8(c.typed));
    EXPECT_EQ(page->FocusLost(), c.stored ? Pass::Accepted : Pass::Refused);
    EXPECT_EQ(Texts().size(), c.stored ? 0 : 1);
    EXPECT_EQ(page->Text(c.id), c.shown);
    if (c.stored) {
      EXPECT_EQ(page->Value(c.id), *c.stored);
    }
  }
}

// A tooltip chosen by another value and built from a caption row, with the
// bounds filled in; a default where none applies.
TEST_F(PagesValueKindsTest, TooltipsByAnotherValueAndCaptionRows) {
  auto page = OpenKinds();
  EXPECT_EQ(page->Hint(kTipped), "IMSPTOL:3 （1～32000）");
  page->Select(kDigit1, 1);
  EXPECT_EQ(page->Hint(kTipped), "IMSPTOL:4 （1～32000）");
  // A digit that no hint names: the value's own hint.
  project::SetInteger(FieldId::S1, 0x0050);
  page->ShowValues();
  EXPECT_EQ(page->Hint(kTipped), "N/A");
}

// The range message of the focus loss and of a plan's checks, each with its
// bounds; values not shown (a condition, hidden) are never validated and are
// written as stored.
TEST_F(PagesValueKindsTest, MessagesAndUnshownValues) {
  struct CheckCase {
    const char* name;
    int radio;                                     // 1 shows 351
    std::vector<std::pair<int, const char*>> typed;
    int button;                                    // 0: focus loss
    QStringList messages;
    std::vector<uint16_t> written;                 // 0x0080..0x0087; empty: nothing
  };
  const CheckCase cases[] = {
      {"focus loss: the value's message", 0, {{kTwoMessages, "51"}}, 0, {"focus 0-50"}, {}},
      {"range check of a download: its own message", 0, {{kTwoMessages, "51"}}, kRangesButton, {"download 0-50"}, {}},
      {"validation of a download: its own message", 0, {{kTwoMessages, "51"}}, kValidateButton, {"download 0-50"}, {}},
      {"unshown and hidden values are not checked; written as stored", 0,
       {{kWhenRadio, "99"}, {kHiddenValue, ""}}, kRangesButton, {}, {0, 0, 1, 0, 1, 0, 4, 6}},
      {"unshown values pass the validation too", 0, {{kWhenRadio, "99"}}, kValidateButton, {},
       {0, 0, 1, 0, 1, 0, 4, 6}},
      {"a shown value is checked", 1, {{kWhenRadio, "99"}}, kRangesButton,
       {"The Value of Po311 is out of range,Data Range is :0～10!"}, {}},
      {"a shown value is checked on focus loss", 1, {{kWhenRadio, "11"}}, 0,
       {"The Value of Po311 is out of range,Data Range is :0～10!"}, {}},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    InRange();
    project::SetInteger(FieldId::S7, static_cast<uint32_t>(c.radio));
    auto page = OpenKinds();
    EXPECT_EQ(page->Visible(kWhenRadio), c.radio == 1);
    EXPECT_FALSE(page->Visible(kHiddenValue));
    Fresh();
    for (const auto& [id, text] : c.typed) page->SetText(id, QString::fromUtf8(text));
    if (c.button == 0) {
      page->FocusLost();
    } else {
      EXPECT_EQ(page->Download(Facts(), c.button), c.written.empty() ? Outcome::Refused : Outcome::Done);
    }
    EXPECT_EQ(Texts(), c.messages);
    if (c.written.empty()) {
      EXPECT_EQ(drive_.RequestCount(), 0u);
    } else {
      EXPECT_EQ(Describe(Requests()), Describe({Block(0x0080, c.written)}));
      EXPECT_EQ(project::GetInteger(FieldId::S22), 4u);
    }
  }
}

}  // namespace
