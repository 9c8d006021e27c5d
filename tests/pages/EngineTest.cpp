// The engine on a small page of its own for what the inverter pages do not
// use yet: 32-bit signed pairs, digits sharing a register, a bound from a
// rule, visibility by another value, two downloads, a page's lock text.
#include "PageTestSupport.h"

#include "project/ProjectStore.h"

namespace {

using pagetest::Block;
using pagetest::Facts;
using pagetest::Read;
using pagetest::Request;
using pagetest::U;
using pagetest::Write;
using project::FieldId;
using namespace pages;

double SpeedLimit(uint16_t model) { return model == 101 ? 500 : 1000; }

constexpr ListEntry kDigit[] = {Row(1, 0), Row(2, 1), Row(3, 2), Row(4, 3)};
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
constexpr Lock kTransferLock[] = {Lock::Fault, Lock::Transferring};
constexpr LockText kLockTexts[] = {{Lock::Transferring, Text2{"传输中", "Transferring"}}};
constexpr Step kUpload[] = {Read(0x0010, 2, Io::Plain), Read(0x0020, 3, Io::Plain), Do(Op::Done)};
constexpr Step kFirst[] = {Locks(kTransferLock), Do(Op::Validate), Do(Op::StoreLists), Do(Op::Connected),
                           Write(Io::Servo, 0x0010, 2, Fail::CommError), Do(Op::Done)};
constexpr Step kSecond[] = {Do(Op::Validate), Do(Op::StoreLists), Write(Io::Block, 0x0020, 3, Fail::CommError),
                            Do(Op::Done)};
constexpr Plan kUploads[] = {{1, kUpload}};
constexpr Plan kDownloads[] = {{2, kFirst}, {3, kSecond}};
const PageSpec kSpec{.formClass = "CFixtureFormView",
                     .textKey = "IMSPTOL",
                     .rows = 7,
                     .values = kValues,
                     .uploads = kUploads,
                     .downloads = kDownloads,
                     .lockTexts = kLockTexts};

class PagesEngineTest : public pagetest::PageTest {
 protected:
  std::unique_ptr<SettingPage> OpenFixture() {
    auto p = std::make_unique<SettingPage>(kSpec, g_DeviceModelCode.load(), &link_);
    p->Open();
    return p;
  }
};

TEST_F(PagesEngineTest, CodeAddresses) {
  EXPECT_EQ(CodeAddress("F730"), 0x071E);
  EXPECT_EQ(CodeAddress("F106"), 0x0106);
  EXPECT_EQ(CodeAddress("FC06"), 0x0C06);
  EXPECT_EQ(CodeAddress("FA23"), 0x0A17);
  EXPECT_EQ(CodeAddress("Po105"), 105);
  EXPECT_EQ(CodeAddress("PL112"), 112);
  EXPECT_EQ(CodeAddress("F7G0"), 0);
  EXPECT_EQ(CodeAddress("Po"), 0);
  EXPECT_EQ(CodeAddress("Po99999"), 0);
  EXPECT_EQ(CodeAddress(""), 0);
}

TEST_F(PagesEngineTest, PairsDigitsAndVisibilityFromAnUpload) {
  drive_.SetRegisters(0x0010, {0xFFFE, 0xFFFF});
  drive_.SetRegisters(0x0020, {0x0021, 700, 4});
  auto page = OpenFixture();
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

TEST_F(PagesEngineTest, TwoDownloadsComposeTheirRegisters) {
  drive_.SetUnknownReadsAsZero(true);
  auto page = OpenFixture();
  page->SetText(101, "-70000");
  EXPECT_EQ(page->Download(Facts(), 2), Outcome::Done);
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x0010, 0xEE90), Write(0x0011, 0xFFFE)}));
  drive_.ClearRequests();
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
  page = OpenFixture();
  page->SetText(104, "600");
  EXPECT_EQ(page->FocusLost(), Pass::Refused);
  EXPECT_EQ(Texts(), QStringList{"Po103超限"});
}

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
  f.transferring = true;
  EXPECT_EQ(page->Download(f, 2), Outcome::Locked);
  f.driveFault = true;
  EXPECT_EQ(page->Download(f, 2), Outcome::Locked);
  EXPECT_EQ(Texts(), (QStringList{"传输中", "驱动器故障！"}));
  EXPECT_TRUE(LockMessage(Lock::Motion).empty());
  EXPECT_EQ(drive_.RequestCount(), 0u);
}

}  // namespace
