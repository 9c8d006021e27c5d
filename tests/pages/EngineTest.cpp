// The engine on a small page of its own for what the inverter pages do not
// use yet: 32-bit signed pairs, digits sharing a register, a bound from a
// rule, visibility by another value, two downloads, a page's lock text.
#include "PageTestSupport.h"

#include "project/ProjectStore.h"
#include "support/DirectExchanges.h"

#include <algorithm>

// The tests of this program run the setting pages' whole plans (Upload,
// Download, Command) on their main thread themselves; the views run their
// register parts on a worker.
VELMORA_TESTS_EXCHANGE_DIRECTLY();

namespace {

using pagetest::Block;
using pagetest::Facts;
using pagetest::Read;
using pagetest::Request;
using pagetest::Write;
using project::FieldId;
using namespace pages;

// Gives value 104 its high bound by model: 500 on model 101 and 1000 on the rest, so a typed 600
// passes or fails by the model alone.
double SpeedLimit(uint16_t model) { return model == 101 ? 500 : 1000; }

// A row pairs a text number with the value kept for it, and the two differ by one here: position 3
// shows text 4 and stores 3.
constexpr ListEntry kDigit[] = {Row(1, 0), Row(2, 1), Row(3, 2), Row(4, 3)};
// 102 and 103 each own four bits of register 0x0020, so a read of 0x0021 gives 1 to 102 and 2 to
// 103, and a write has to join both. 101 spans 0x0010 and 0x0011 as one signed number, low word
// first. The mask of 105 tests the value of 102: bit 1 set means it shows while 102 is 1.
constexpr ValueSpec kValues[] = {
    Edit(101, "Po100", FieldId::S10, 0, -100000, 100000, Same("（-100000～100000）"),
         Text2{"Po100的输入值超限", "Po100 out of range"})
        .Register(Reg{0x0010, 0, 32, -1, true}),
    List(102, "Po101", FieldId::S5, {kDigit, 0, 0}).Register(Reg{0x0020, 0, 4}),
    List(103, "Po102", FieldId::S6, {kDigit, 0, 0}).Register(Reg{0x0020, 4, 4}),
    Edit(104, "Po103", FieldId::S50, 0, 0, Bound::OfRule(SpeedLimit), {}, Text2{"Po103超限", "Po103 out of range"})
        .At(0x0021),
    Edit(105, "Po104", FieldId::S9, 0, 0, 10, {}, Text2{"Po104超限", "Po104 out of range"})
        .At(0x0022)
        .When(ShowWhen{102, 1u << 1}),
};
// The order counts: when both locks hold, the first one listed gives the message, so a fault hides
// a running transfer.
constexpr Lock kTransferLock[] = {Lock::Fault, Lock::Transferring};
constexpr LockText kLockTexts[] = {{Lock::Transferring, Text2{"传输中", "Transferring"}}};
// The second read covers 0x0020 to 0x0022, one register more than the shared digits and 104 need,
// because 105 sits at 0x0022.
constexpr Step kUpload[] = {Read(0x0010, 2, Io::Plain), Read(0x0020, 3, Io::Plain), Do(Op::Done)};
// The lock check stands first and validation comes before the write, so a locked or refused
// download leaves the drive without a request.
constexpr Step kFirst[] = {Locks(kTransferLock), Do(Op::Validate), Do(Op::StoreLists), Do(Op::Connected),
                           Write(Io::Servo, 0x0010, 2, Fail::CommError), Do(Op::Done)};
// This plan has no lock step. Its three registers go out as one block, so 0x0022 is sent even
// while 105 is hidden.
constexpr Step kSecond[] = {Do(Op::Validate), Do(Op::StoreLists), Write(Io::Block, 0x0020, 3, Fail::CommError),
                            Do(Op::Done)};
constexpr Plan kUploads[] = {{1, kUpload}};
// The leading number is what a test passes to Download to choose between the two plans.
constexpr Plan kDownloads[] = {{2, kFirst}, {3, kSecond}};
const PageDescriptor kSpec{.formClass = "CFixtureFormView",
                     .textKey = "IMSPTOL",
                     .rows = 7,
                     .values = kValues,
                     .uploads = kUploads,
                     .downloads = kDownloads,
                     .lockTexts = kLockTexts};

class PagesEngineTest : public pagetest::PageTest {
 protected:
  // The model is handed over when the page is built, so a test that changes the model has to open
  // a new page. The page also keeps using link_ of the fixture, which must outlive it.
  std::unique_ptr<SettingPage> OpenFixture() {
    auto p = std::make_unique<SettingPage>(kSpec, g_DeviceModelCode.load(), &link_);
    p->Open();
    return p;
  }
};

// For the F codes the character after F is a hex digit that becomes the high byte, and the last
// two digits are read as decimal: F730 gives 7 and 30, which is 0x071E. Po codes are the plain
// number, and PL112 comes out as 1000 + 112 = 1112, or 0x0458. A stray letter, no digits, or a
// number too large for 16 bits gives 0.
TEST_F(PagesEngineTest, CodeAddresses) {
  EXPECT_EQ(CodeAddress("F730"), 0x071E);
  EXPECT_EQ(CodeAddress("F106"), 0x0106);
  EXPECT_EQ(CodeAddress("FC06"), 0x0C06);
  EXPECT_EQ(CodeAddress("FA23"), 0x0A17);
  EXPECT_EQ(CodeAddress("Po105"), 105);
  EXPECT_EQ(CodeAddress("PL112"), 0x0458);
  EXPECT_EQ(CodeAddress("F7G0"), 0);
  EXPECT_EQ(CodeAddress("Po"), 0);
  EXPECT_EQ(CodeAddress("Po99999"), 0);
  EXPECT_EQ(CodeAddress(""), 0);
}

TEST_F(PagesEngineTest, PairsDigitsAndVisibilityFromAnUpload) {
  // Low word first, these two make 0xFFFFFFFE, which is -2 as a signed 32-bit number. Taken as
  // unsigned, or with the words swapped, the text would differ.
  drive_.SetRegisters(0x0010, {0xFFFE, 0xFFFF});
  drive_.SetRegisters(0x0020, {0x0021, 700, 4});
  auto page = OpenFixture();
  // Checked before the upload as well, so that the later change can be put down to 102 having been
  // read as 1.
  EXPECT_FALSE(page->Visible(105));
  EXPECT_EQ(page->Upload(Facts()), Outcome::Done);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x0010, 2), Read(0x0020, 3)}));
  EXPECT_EQ(page->Text(101), "-2");
  EXPECT_EQ(page->Selection(102), 1);
  EXPECT_EQ(page->Selection(103), 2);
  EXPECT_EQ(page->Text(104), "700");
  EXPECT_TRUE(page->Visible(105));
  EXPECT_EQ(page->Items(102), (QStringList{"IMSPTOL:1", "IMSPTOL:2", "IMSPTOL:3", "IMSPTOL:4"}));
}

// -70000 is 0xFFFEEE90 in 32 bits, so the low word 0xEE90 goes to 0x0010 and the high word 0xFFFE
// to 0x0011. The project keeps the same bit pattern in an unsigned integer, which is why the last
// check compares with 0xFFFEEE90.
TEST_F(PagesEngineTest, TwoDownloadsComposeTheirRegisters) {
  drive_.SetUnknownReadsAsZero(true);
  auto page = OpenFixture();
  page->SetText(101, "-70000");
  EXPECT_EQ(page->Download(Facts(), 2), Outcome::Done);
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x0010, 0xEE90), Write(0x0011, 0xFFFE)}));
  // Without this the requests of the first download would still be in the list compared after the
  // second.
  drive_.ClearRequests();
  // Position 3 stores 3 in the low digit and position 1 of the next list stores 1 in the second,
  // so the shared register becomes 1 * 16 + 3 = 0x13.
  page->Select(102, 3);
  page->Select(103, 1);
  page->SetText(104, "900");
  EXPECT_EQ(page->Download(Facts(), 3), Outcome::Done);
  EXPECT_EQ(Requests(), (std::vector<Request>{Block(0x0020, {0x13, 900, 0})}));
  EXPECT_EQ(project::GetInteger(FieldId::S10), 0xFFFEEE90u);
}

TEST_F(PagesEngineTest, BoundFromARuleOfTheModel) {
  auto page = OpenFixture();
  page->SetText(104, "600");
  EXPECT_EQ(page->FocusLost(), Pass::Accepted);
  NewProject(101);
  // The new page picks up model 101. The old one was built with the earlier model and would still
  // allow up to 1000.
  page = OpenFixture();
  page->SetText(104, "600");
  EXPECT_EQ(page->FocusLost(), Pass::Refused);
  EXPECT_EQ(Texts(), QStringList{"Po103超限"});
}

// Text typed into a hidden value is skipped by the check but not thrown away: once 102 is 1 and
// 105 shows, the same "abc" is refused and the focus goes to it.
TEST_F(PagesEngineTest, HiddenValuesAreNotValidated) {
  auto page = OpenFixture();
  page->SetText(105, "abc");
  EXPECT_EQ(page->FocusLost(), Pass::Accepted);
  page->Select(102, 1);
  EXPECT_EQ(page->FocusLost(), Pass::Refused);
  EXPECT_EQ(page->focus(), 105);
}

TEST_F(PagesEngineTest, APagesOwnLockTextAndTheCommonOnes) {
  auto page = OpenFixture();
  LockFacts f = Facts();
  f.paramTransferOpen = true;
  EXPECT_EQ(page->Download(f, 2), Outcome::Locked);
  // Both locks hold from here on, so the second message shows which one is listed first in
  // kTransferLock. It also comes from the common texts, as the page brings a text for the transfer
  // lock alone.
  f.driveFault = true;
  EXPECT_EQ(page->Download(f, 2), Outcome::Locked);
  EXPECT_EQ(Texts(), (QStringList{"传输中", "驱动器故障！"}));
  EXPECT_TRUE(LockMessage(Lock::Motion).empty());
  // Two locked downloads must not have reached the drive at all.
  EXPECT_EQ(drive_.RequestCount(), 0u);
}

// --- rules of the IO pages: register scale by a drive word the plan read,
// a floored bound, lists shortened by model, a conditional write, an
// enable rule, lamps and a hook at opening ---

int ScaleByVariable(const PageEnv& e) { return e.variables[1] >= 100 ? 3 : 2; }
// Decides whether list 203 can be operated; the list is still shown and its value still used on
// other models.
bool EnabledOn101(const PageEnv& e) { return e.model == 101; }
// Shared by the whole program run, so a test that checks it has to set it to 0 first.
int g_hookRuns = 0;
// The count goes up before the read, so a run whose read fails is counted too. The returned false
// is what turns the opening steps into a failure.
bool CountingHook(StepContext& c) {
  ++g_hookRuns;
  return c.ops.ReadRegisters(0x00, 0x30, 1).ok();
}

// The third and fourth entries exclude each other, so position 2 means 5 on most models and 6 on
// model 101. Code that holds a position across a change of model would therefore pick another
// value.
constexpr ListEntry kShortened[] = {Row(1, 0), Row(2, 1), ListEntry{3, 5, {}, kNoModel, Except(101)},
                                    ListEntry{4, 6, {}, kNoModel, Only(101)}};
// 201 is kept in hundredths, while its register may use another scale chosen by the rule. The low
// bound of 202 is the larger of 5 and the value of 201, which is why 201 comes first. In list 203
// the 1 is the position shown for a stored value that is on no list.
constexpr ValueSpec kRuleValues[] = {
    Edit(201, "Po200", FieldId::S50, 2, 0, 10, {}, Text2{"Po200超限", "Po200 out of range"})
        .At(0x0040)
        .RegisterDecimalsBy(ScaleByVariable),
    Edit(202, "Po201", FieldId::S9, 0, Bound::MaxOf(5, 201), 100, {}, Text2{"Po201超限", "Po201 out of range"})
        .At(0x0041),
    List(203, "Po202", FieldId::S5, {kShortened, 1, 0}).At(0x0042).EnabledWhen(EnabledOn101),
    Shown(204, "Po203", FieldId::S6, 0, {}).At(0x0043),
};
// The mask counts stored values and not positions: bit 5 stands for the 5 kept at position 2.
constexpr LabelSpec kRuleLabels[] = {Label(1114, 1).When(ShowWhen{203, 1u << 5})};
// Both lamps look at bits of value 204, bit 0 for 301 and bit 3 for 302, with text 5 when the bit
// is set and 6 when it is clear.
constexpr LampSpec kRuleLamps[] = {{301, 204, 0, 5, 6}, {302, 204, 3, 5, 6, Only(101)}};
// The word at 0x0050 has to be read first, because the scale for register 0x0040 depends on it.
constexpr Step kRuleUpload[] = {ReadVariable(0x0050, 1), pages::Read(0x0040, 4), Do(Op::Done)};
// The scale word is read again before the block is written, so the download does not rely on what
// an earlier upload saw. The last write is left out unless 203 holds 5.
constexpr Step kRuleDownload[] = {Do(Op::Validate), Do(Op::StoreLists), ReadVariable(0x0050, 1),
                                  Write(Io::Block, 0x0040, 2, Fail::CommError),
                                  Write(Io::Reported, 0x0042, 1, Fail::Silent).When(ShowWhen{203, 1u << 5}),
                                  Do(Op::Done)};
constexpr Plan kRuleUploads[] = {{1, kRuleUpload}};
constexpr Plan kRuleDownloads[] = {{2, kRuleDownload}};
constexpr Step kRuleOpening[] = {Hook(CountingHook)};
const PageDescriptor kRuleSpec{.formClass = "CRuleFixtureFormView",
                         .textKey = "IMSPTOL",
                         .rows = 7,
                         .labels = kRuleLabels,
                         .values = kRuleValues,
                         .uploads = kRuleUploads,
                         .downloads = kRuleDownloads,
                         .lamps = kRuleLamps,
                         .openSteps = kRuleOpening};

class PagesEngineRulesTest : public pagetest::PageTest {
 protected:
  std::unique_ptr<SettingPage> OpenRules() {
    auto p = std::make_unique<SettingPage>(kRuleSpec, g_DeviceModelCode.load(), &link_);
    p->Open();
    return p;
  }
};

// With 100 in the scale word the register has three decimals, so 1234 is 1.234 and shows as 1.23.
// With 99 it has two, and the same 1.23 goes back as 123. The 5 read into 203 also meets the
// condition of the last write.
TEST_F(PagesEngineRulesTest, RegisterScaleFollowsTheWordThePlanRead) {
  drive_.SetUnknownReadsAsZero(true);
  drive_.SetRegister(0x0050, 100);
  drive_.SetRegisters(0x0040, {1234, 7, 5, 0x09});
  auto page = OpenRules();
  EXPECT_EQ(page->Upload(Facts()), Outcome::Done);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x0050), Read(0x0040, 4)}));
  EXPECT_EQ(page->env().variables[1], 100);
  EXPECT_EQ(page->Text(201), "1.23");  // thousandths read into a field of hundredths
  drive_.SetRegister(0x0050, 99);
  drive_.ClearRequests();
  EXPECT_EQ(page->Download(Facts()), Outcome::Done);
  // Shown 1.23 is taken again by the pass; the drive now wants hundredths.
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x0050), Block(0x0040, {123, 7}), Write(0x0042, 5)}));
}

// With 201 at 2 the floor is 5, so 5 passes. With 201 at 8 the floor is 8, so 7 fails although it
// is above the fixed number. The final 4 is below both.
TEST_F(PagesEngineRulesTest, FlooredBoundTakesTheLargerOfNumberAndValue) {
  auto page = OpenRules();
  page->SetText(201, "2");
  page->SetText(202, "5");
  EXPECT_EQ(page->FocusLost(), Pass::Accepted);
  page->SetText(201, "8");
  page->SetText(202, "7");
  EXPECT_EQ(page->FocusLost(), Pass::Refused);  // checked against the 8 of this pass
  EXPECT_EQ(page->focus(), 202);
  page->SetText(202, "4");
  EXPECT_EQ(page->FocusLost(), Pass::Refused);
  EXPECT_EQ(Texts(), (QStringList{"Po201超限", "Po201超限"}));
}

TEST_F(PagesEngineRulesTest, ListsShortenedByModel) {
  auto page = OpenRules();
  EXPECT_EQ(page->Items(203), (QStringList{"IMSPTOL:1", "IMSPTOL:2", "IMSPTOL:3"}));
  project::SetInteger(FieldId::S5, 6);  // only on model 101's list
  // Opening again loads the page from the project, so the value just set is taken up by the same
  // page.
  page->Open();
  // A stored value that belongs to another model's list gives no selection at all, unlike an
  // unknown one, which falls back.
  EXPECT_EQ(page->Selection(203), -1);
  project::SetInteger(FieldId::S5, 9);  // on no list: the fallback position
  page->Open();
  EXPECT_EQ(page->Selection(203), 1);
  page->Select(203, 2);
  EXPECT_EQ(page->Value(203), 5);
  page->Select(203, 3);  // past this model's entries: position 0
  EXPECT_EQ(page->Value(203), 0);
  EXPECT_FALSE(page->Enabled(203));
  NewProject(101);
  project::SetInteger(FieldId::S5, 6);
  page = OpenRules();
  EXPECT_EQ(page->Items(203), (QStringList{"IMSPTOL:1", "IMSPTOL:2", "IMSPTOL:4"}));
  EXPECT_EQ(page->Selection(203), 2);
  EXPECT_TRUE(page->Enabled(203));
}

// The values 1.00 and 10 set at the start meet their bounds, with a floor of 5 for 202, so
// validation lets both downloads through and the write condition alone makes the difference.
TEST_F(PagesEngineRulesTest, ConditionalWriteLabelAndLamps) {
  drive_.SetUnknownReadsAsZero(true);
  project::SetInteger(FieldId::S50, 100);
  project::SetInteger(FieldId::S9, 10);
  auto page = OpenRules();
  EXPECT_FALSE(page->Visible(1114));
  EXPECT_EQ(page->Download(Facts()), Outcome::Done);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x0050), Block(0x0040, {100, 10})}));
  page->Select(203, 2);
  // The label follows the selection at once, before any download has stored it.
  EXPECT_TRUE(page->Visible(1114));
  drive_.ClearRequests();
  EXPECT_EQ(page->Download(Facts()), Outcome::Done);
  EXPECT_EQ(Requests().back(), Write(0x0042, 5));

  project::SetInteger(FieldId::S6, 0x09);
  page->Open();
  EXPECT_EQ(page->LampOn(301), true);
  EXPECT_EQ(page->Text(301), "IMSPTOL:5");
  // A lamp of another model has no state, which differs from a lamp that is off: on model 101
  // below, the same lamp answers false.
  EXPECT_FALSE(page->LampOn(302).has_value());
  EXPECT_FALSE(page->Has(302));
  NewProject(101);
  project::SetInteger(FieldId::S6, 0x01);
  page = OpenRules();
  EXPECT_EQ(page->LampOn(302), false);
  EXPECT_EQ(page->Text(302), "IMSPTOL:6");
  const std::vector<int> ids = page->ControlIds();
  EXPECT_NE(std::find(ids.begin(), ids.end(), 302), ids.end());
}

TEST_F(PagesEngineRulesTest, OpeningRunsThePagesHook) {
  g_hookRuns = 0;
  drive_.SetUnknownReadsAsZero(true);
  auto page = OpenRules();
  EXPECT_EQ(g_hookRuns, 0);  // Open() itself reads nothing
  // No connected drive in the facts: without Op::IfConnected the steps run all the same.
  EXPECT_EQ(page->Prepare(pages::LockFacts{}), Outcome::Done);
  EXPECT_EQ(g_hookRuns, 1);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x0030)}));
  // The failing read ends the opening steps, and the page must not stay busy afterwards, or it
  // would look as if an exchange were still running.
  link_.FailNextAt(1, comm::LinkStatus::Unreachable);
  EXPECT_EQ(page->Prepare(pages::LockFacts{}), Outcome::Failed);
  EXPECT_FALSE(page->busy());
  // A page without opening steps has nothing to do.
  SettingPage plain(kSpec, g_DeviceModelCode.load(), &link_);
  EXPECT_EQ(plain.Prepare(pages::LockFacts{}), Outcome::Done);
  // Two runs came from the rule page, the failed one included; the page without opening steps
  // added none.
  EXPECT_EQ(g_hookRuns, 2);
}

}  // namespace

// A second fixture for what the basic-parameter, source and multi-step
// pages need: views sharing one control, a text rounded finer than the
// value keeps, bounds in a hint, lists shortened by model, conditions on
// labels, steps and pictures, reads after opening, and a page's own "-" rule.
namespace views {

using namespace pages;
using pagetest::Facts;
using pagetest::Read;
using pagetest::Request;
using pagetest::Write;
using project::FieldId;

// Named because conditions, the "-" rule and the tests all refer to this one list.
constexpr int kMode = 201;
// Modes 3-5 are on the longer lists of other models: here they show none.
constexpr ListEntry kModes[] = {Row(1, 0),   Row(2, 1), Row(3, 2), RowFor(4, 3, kNoModel), RowFor(5, 4, kNoModel),
                                RowFor(6, 5, kNoModel)};
constexpr ListEntry kChoice[] = {Row(4, 0), Row(5, 1)};
// Control 202 appears twice, with masks whose bit number is the view: the first entry serves view
// 1 and the second view 2. They have their own fields, registers and bounds. 203 is rounded to one
// decimal before it must fit a whole number.
constexpr ValueSpec kValues[] = {
    List(kMode, "Po200", FieldId::S5, {kModes, 0, 0}).At(0x0030),
    Edit(202, "Po201", FieldId::S18, 1, 0, 100, Same("（{low}～{high}）"), Text2{"Po201超限", "Po201 out of range"})
        .At(0x0031)
        .InViews(1u << 1),
    Edit(202, "Po202", FieldId::S19, 1, Bound::OfField(FieldId::V172), 200, Same("（{low}～{high}）"),
         Text2{"Po202超限", "Po202 out of range"})
        .At(0x0032)
        .InViews(1u << 2),
    Edit(203, "Po203", FieldId::S20, 0, 0, 1, {}, Text2{"Po203超限", "Po203 out of range"}).At(0x0033).RoundedAt(1),
    Edit(204, "Po204", FieldId::V160, 1, 0.1, 3000, {}, Text2{"Po204超限", "Po204 out of range"})
        .Saved(46)
        .At(0x0034)
        .When(UnlessValue(kMode, 0))
        .Captioned(302, 303),
    List(205, "Po205", FieldId::S6, {kChoice, 0, 0}).At(0x0035).When(IfValue(kMode, 2)).Captioned(304),
};
// 302-304 name values shown by a choice; they have no condition of their own.
constexpr LabelSpec kLabels[] = {Label(301, 6).When(IfValue(kMode, 1)).InViews(1u << 2), Label(302, 5),
                                 FixedLabel(303, Same("S")), Label(304, 4)};
// The two entries share control 401 and their conditions are opposites, so one of them applies in
// any mode. The flag decides whether the file name gets a language ending.
constexpr PictureSpec kPictures[] = {{401, "Inverter", "PIC0", false, kAnyModel, IfValue(kMode, 0)},
                                     {401, "Inverter", "PIC", true, kAnyModel, UnlessValue(kMode, 0)}};
// True makes a "-" in a value count as an error; in other modes the download goes on with it.
bool DashOnlyInModeOne(const SettingPage& page, const ValueSpec&) { return page.Value(kMode) == 1; }
constexpr PageHooks kHooks{.dashRefuses = DashOnlyInModeOne};
// Without a connection the first step ends the run as done, so the read is not tried. A failed
// read adds no message of the page's own.
constexpr Step kOpen[] = {Do(Op::IfConnected), pages::Read(0x0032, 1).Failing(Fail::Silent)};
constexpr Step kUpload[] = {pages::Read(0x0030, 6), Do(Op::Done)};
// Both checks come before the first write, so a refusal sends nothing. The registers of 204 and
// 205 form a separate step because neither value is shown in mode 0.
constexpr Step kDownload[] = {Do(Op::StoreLists),
                              Do(Op::DashCheck),
                              Do(Op::Validate),
                              Write(Io::Quiet, 0x0030, 4, Fail::CommError),
                              Write(Io::Quiet, 0x0034, 2, Fail::CommError).When(UnlessValue(kMode, 0)),
                              Do(Op::Done)};
constexpr Plan kUploads[] = {{1, kUpload}};
constexpr Plan kDownloads[] = {{2, kDownload}};
const PageDescriptor kSpec{.formClass = "CViewsFixtureFormView",
                     .textKey = "IMSPTOL",
                     .rows = 7,
                     .labels = kLabels,
                     .values = kValues,
                     .uploads = kUploads,
                     .downloads = kDownloads,
                     .pictures = kPictures,
                     .views = 2,
                     .openSteps = kOpen,
                     .hooks = &kHooks};

class PagesEngineViewsTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // These zeros are set after the common setup, so they are the starting point of each test
    // here, and the zeros in the expected writes rest on them.
    for (FieldId id : {FieldId::S18, FieldId::S19, FieldId::S20}) project::SetInteger(id, 0);
  }
  std::unique_ptr<SettingPage> OpenFixture() {
    auto p = std::make_unique<SettingPage>(kSpec, g_DeviceModelCode.load(), &link_);
    p->Open();
    return p;
  }
};

// Stored 123 shows as 12.3 in view 1 and 1500 as 150.0 in view 2. A refused text gives way to the
// stored value, and an accepted 60 is kept as 600 in the field of view 2 alone.
TEST_F(PagesEngineViewsTest, AControlShowsTheValueOfTheViewAndOnlyThatOneIsChecked) {
  project::SetInteger(FieldId::S18, 123);
  project::SetInteger(FieldId::S19, 1500);
  auto page = OpenFixture();
  EXPECT_EQ(page->view(), 1);
  EXPECT_EQ(page->Text(202), "12.3");
  EXPECT_EQ(page->Hint(202), "（0.0～100.0）");
  const std::vector<int> ids = page->ControlIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 202), 1);
  // 99 would be a valid entry in view 1, so S18 still holding 123 at the end shows that changing
  // the view dropped it.
  page->SetText(202, "99");
  page->SetView(2);  // a typed text of another view does not follow the control
  EXPECT_EQ(page->Text(202), "150.0");
  EXPECT_EQ(page->Hint(202), "（50.0～200.0）");  // F111 of a new project is the low bound
  page->SetText(202, "20");
  EXPECT_EQ(page->FocusLost(), Pass::Refused);
  EXPECT_EQ(Texts(), QStringList{"Po202超限"});
  EXPECT_EQ(page->Text(202), "150.0");
  page->SetText(202, "60");
  EXPECT_EQ(page->FocusLost(), Pass::Accepted);
  EXPECT_EQ(project::GetInteger(FieldId::S19), 600u);
  EXPECT_EQ(project::GetInteger(FieldId::S18), 123u);
  page->SetView(7);  // outside the views: the first
  EXPECT_EQ(page->view(), 1);
  EXPECT_EQ(page->Text(202), "12.3");
}

TEST_F(PagesEngineViewsTest, ATextRoundedFinerThanTheValueMustFitItsDecimals) {
  auto page = OpenFixture();
  const struct {
    const char* text;
    bool taken;
    const char* shown;
  } cases[] = {{"0.5", false, "0"}, {"0.96", true, "1"}, {"0.04", true, "0"}, {"1.05", false, "0"}, {"1.04", true, "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // An accepted case stores its value, for example 1 after "0.96", and the next refused case
    // would then show 1 instead of 0.
    project::SetInteger(FieldId::S20, 0);
    page = OpenFixture();
    page->SetText(203, U(c.text));
    EXPECT_EQ(page->FocusLost(), c.taken ? Pass::Accepted : Pass::Refused);
    EXPECT_EQ(page->Text(203), U(c.shown));
  }
}

TEST_F(PagesEngineViewsTest, ShortenedListsConditionsAndLabels) {
  const struct {
    // The visibility of 204 goes by the stored mode and not by what the list shows. Mode 40 is on
    // no list and shows position 0, yet 204 is visible because 40 is not 0. Mode 4 is known but
    // not offered, so nothing is selected.
    uint32_t mode;
    int selection;
    bool valueShown;
  } cases[] = {{0, 0, false}, {1, 1, true}, {4, -1, true}, {5, -1, true}, {6, 0, true}, {40, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    project::SetInteger(FieldId::S5, c.mode);
    auto page = OpenFixture();
    EXPECT_EQ(page->Selection(kMode), c.selection);
    EXPECT_EQ(page->Visible(204), c.valueShown);
  }
  project::SetInteger(FieldId::S5, 1);
  auto page = OpenFixture();
  EXPECT_FALSE(page->Visible(301));
  page->SetView(2);
  // Label 301 needs both its view and its mode: mode 1 was not enough in view 1, and view 2 is not
  // enough in mode 2.
  EXPECT_TRUE(page->Visible(301));
  page->Select(kMode, 2);
  EXPECT_FALSE(page->Visible(301));
  // A value's caption and unit come and go with it.
  const struct {
    // The last row goes back to mode 0 to check that captions also disappear again.
    int mode;
    bool shown204, shown205;
  } rows[] = {{0, false, false}, {1, true, false}, {2, true, true}, {0, false, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mode);
    page->Select(kMode, r.mode);
    EXPECT_EQ(page->Visible(204), r.shown204);
    EXPECT_EQ(page->Visible(302), r.shown204);
    EXPECT_EQ(page->Visible(303), r.shown204);
    EXPECT_EQ(page->Visible(205), r.shown205);
    EXPECT_EQ(page->Visible(304), r.shown205);
  }
}

// View 1 is showing, so the 0 of the second 202 entry is not checked against its low bound, yet
// register 0x0032 is still written with it.
TEST_F(PagesEngineViewsTest, StepsByConditionHiddenListsKeptAndThePagesDashRule) {
  drive_.SetUnknownReadsAsZero(true);
  project::SetInteger(FieldId::S6, 9);  // no entry: shows the fallback
  auto page = OpenFixture();
  EXPECT_EQ(page->Text(204), "-");
  EXPECT_EQ(page->Download(Facts(), 2), Outcome::Done);
  // Mode 0: the hidden list keeps its 9, the conditional step is left out.
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x0030, 0), Write(0x0031, 0), Write(0x0032, 0), Write(0x0033, 0)}));
  EXPECT_EQ(project::GetInteger(FieldId::S6), 9u);
  drive_.ClearRequests();
  page->Select(kMode, 1);  // the hook refuses "-" in mode 1
  EXPECT_EQ(page->Download(Facts(), 2), Outcome::Refused);
  EXPECT_EQ(Texts().last(), U("输入值不能为-!"));
  EXPECT_EQ(drive_.RequestCount(), 0u);
  page->Select(kMode, 2);  // not in mode 2; the list now shown is stored
  EXPECT_EQ(page->Download(Facts(), 2), Outcome::Done);
  // Once list 205 is shown, its fallback position 0 counts as the choice, so the download replaces
  // the 9 with 0. The "-" of 204 passes in mode 2 and its register receives 500.
  EXPECT_EQ(project::GetInteger(FieldId::S6), 0u);
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x0030, 2), Write(0x0031, 0), Write(0x0032, 0),
                                              Write(0x0033, 0), Write(0x0034, 500), Write(0x0035, 0)}));
}

// Three runs of the opening steps are compared: no connection gives done without a request, a
// failed read leaves the field at 0, and a good read stores 777, which view 2 shows as 77.7.
TEST_F(PagesEngineViewsTest, ReadsAfterOpeningOnlyWhenConnectedAndSilentWhenTheyFail) {
  drive_.SetRegister(0x0032, 777);
  auto page = OpenFixture();
  pages::LockFacts off;
  EXPECT_EQ(page->Prepare(off), Outcome::Done);
  EXPECT_EQ(drive_.RequestCount(), 0u);
  link_.FailNextAt(1, comm::LinkStatus::Unreachable);
  EXPECT_EQ(page->Prepare(Facts()), Outcome::Failed);
  EXPECT_EQ(project::GetInteger(FieldId::S19), 0u);
  EXPECT_EQ(Texts(), QStringList{"无法建立HTTP链接！"});  // the link's own message, none of the page
  EXPECT_EQ(page->Prepare(Facts()), Outcome::Done);
  EXPECT_EQ(project::GetInteger(FieldId::S19), 777u);
  // Still the one message from the failed run, so the successful one added none.
  EXPECT_EQ(Texts().size(), 1);
  page->SetView(2);
  EXPECT_EQ(page->Text(202), "77.7");
}

// PIC0 is found even with language 2, because its entry takes no language ending. The other entry
// has endings for languages 0 and 1, so language 2 gives an empty name, as does a control without
// a picture.
TEST_F(PagesEngineViewsTest, PicturesByValueAndLanguage) {
  auto page = OpenFixture();
  g_LanguageType = 2;
  EXPECT_EQ(page->Picture(401), "Skin/Inverter/PIC0.bmp");
  page->Select(kMode, 1);
  g_LanguageType = 0;
  EXPECT_EQ(page->Picture(401), "Skin/Inverter/PIC_CH.bmp");
  g_LanguageType = 1;
  EXPECT_EQ(page->Picture(401), "Skin/Inverter/PIC_EG.bmp");
  g_LanguageType = 2;
  EXPECT_EQ(page->Picture(401), "");
  EXPECT_EQ(page->Picture(402), "");
}

}  // namespace views
