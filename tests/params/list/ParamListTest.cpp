// The list engine over the inverter table: fill ways, value display, the
// group filter, checks and colours by profile, the write-back and the
// rewrite after an upload.
#include "params/inverter/ListTestSupport.h"

#include "params/inverter/model/InverterTable.h"
#include "params/list/model/ParamList.h"
#include "platform/Archive.h"
#include "project/CORVANProject.h"
#include "project/ProjectFile.h"
#include "project/ProjectValues.h"

namespace {

using namespace listtest;
using params::inverter::InverterTable;
using params::list::FillWay;
using params::list::ParamList;
using params::list::ReadStatus;

class ParamListTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    table_ = std::make_unique<InverterTable>(Table());
  }
  // The context is a snapshot of the globals taken here. A test that needs another model or power
  // must set it before calling Make, or call SetContext again afterwards.
  std::unique_ptr<ParamList> Make(params::list::ListProfile profile = {}) {
    auto l = std::make_unique<ParamList>(*table_, profile);
    params::list::ValueContext ctx;
    ctx.modelCode = g_DeviceModelCode.load();
    ctx.ratedPower = g_DriveRatedPower.load();
    l->SetContext(ctx);
    return l;
  }
  std::unique_ptr<InverterTable> table_;
};

// Equal counts give Same whatever the version. With different counts the version decides: up to
// 170918 the defaults are taken, from 170919 on the values are remapped. A count of 0 or one above
// the table's follows the same rule.
TEST(FillWay, ChosenByCountAndProjectVersion) {
  struct Case {
    int count, records;
    uint32_t version;
    FillWay way;
  } cases[] = {{16, 16, 161025, FillWay::Same},      {16, 16, 190528, FillWay::Same},
               {10, 16, 170918, FillWay::Defaults},  {0, 16, 161025, FillWay::Defaults},
               {10, 16, 170919, FillWay::Remapped},  {20, 16, 190528, FillWay::Remapped},
               {0, 16, 190528, FillWay::Remapped}};
  for (const Case& c : cases)
    EXPECT_EQ(params::list::ChooseFillWay(c.count, c.records, c.version), c.way) << c.count << " " << c.version;
}

// Each value is the slot's word with the decimals of its record: 1234 with none stays "1234", 5000
// with two becomes "50.00" and 70 with three becomes "0.070". Column 3 holds the value.
TEST_F(ParamListTest, FillShowsEveryRecordWithItsTextsAndValue) {
  std::vector<std::optional<uint16_t>> words(16, uint16_t{0});
  words[0] = 1234;
  words[2] = 5000;
  // An empty optional is a slot without value, shown as "-"; that differs from a word of 0.
  words[3] = std::nullopt;
  words[4] = 0xFFFF;  // a value, since byte 3 is not 0xFF
  words[8] = 70;
  SetImage(Table(), words);
  auto l = Make();
  l->Fill({});
  ASSERT_EQ(l->RowCount(), 16);
  EXPECT_EQ(l->Cell(0, 0), "0");
  EXPECT_EQ(l->Cell(15, 0), "15");
  EXPECT_EQ(l->Cell(0, 1), "F100");
  EXPECT_EQ(l->Cell(0, 2), U("用户密码"));
  EXPECT_EQ(l->Cell(0, 3), "1234");
  EXPECT_EQ(l->Cell(2, 3), "50.00");
  EXPECT_EQ(l->Cell(3, 3), "-");
  EXPECT_EQ(l->Cell(3, 4), "0.00");  // a row without value keeps its range, unit and mode
  EXPECT_EQ(l->Cell(3, 6), "Hz");
  EXPECT_EQ(l->Cell(3, 7), U("停机修改"));
  EXPECT_EQ(l->Cell(4, 3), "655.35");
  EXPECT_EQ(l->Cell(8, 3), "0.070");
  EXPECT_EQ(l->Cell(2, 5), "650.00");
}

// Row numbers and record numbers part here: the numbering restarts at 0 in the group, and a code
// outside it has no row, so RowOfCode gives -1.
TEST_F(ParamListTest, GroupViewShowsItsGroupNumberedFromZero) {
  SetImage(Table(), std::vector<std::optional<uint16_t>>(16, uint16_t{1}));
  auto l = Make();
  l->Fill(QStringLiteral("A"));
  ASSERT_EQ(l->RowCount(), 3);
  EXPECT_EQ(l->Code(0), "FA03");
  EXPECT_EQ(l->Code(2), "FA34");
  EXPECT_EQ(l->Cell(2, 0), "2");
  EXPECT_EQ(l->RowOfCode(QStringLiteral("F100")), -1);
  // An unknown group gives an empty list and does not fall back to the full one.
  l->Fill(QStringLiteral("G"));  // no such group
  EXPECT_EQ(l->RowCount(), 0);
}

// From {5, 2, -1, 5, 16, 0} the -1 and the 16 lie outside the 16 records and the second 5 is a
// repeat, which leaves 5, 2, 0 in the order given.
TEST_F(ParamListTest, ShownRecordsStandInTheirOrderEachOnceAndWhite) {
  SetImage(Table(), std::vector<std::optional<uint16_t>>(16, uint16_t{1}));
  // This profile carries checks and colours across a Fill, so the white rows below show that
  // ShowRecords starts afresh even then.
  auto l = Make({true, true});
  l->Fill({});
  l->SetValueColour(2, params::list::kCellGreen);
  l->AddModified(l->Code(2));
  l->SetShownText(0, 6, QStringLiteral("x"));
  int resets = 0;
  // Hooked up after the Fill, so that the count covers ShowRecords alone: one reset for the whole
  // change, not one per row.
  l->onReset = [&] { ++resets; };
  l->ShowRecords({5, 2, -1, 5, 16, 0});
  EXPECT_EQ(resets, 1);
  ASSERT_EQ(l->RowCount(), 3);
  EXPECT_EQ(l->Record(0), 5);
  EXPECT_EQ(l->Record(1), 2);
  EXPECT_EQ(l->Record(2), 0);
  // Record 2 now stands in row 1. Code that holds a row across such a change must look it up again
  // through its record.
  EXPECT_EQ(l->RowOfRecord(2), 1);
  EXPECT_EQ(l->RowOfRecord(3), -1);
  EXPECT_EQ(l->Cell(1, 0), "1");
  EXPECT_EQ(l->Cell(2, 6), table_->Text(0, 6, l->context()));  // shown texts went with the old rows
  EXPECT_NE(l->Cell(2, 6), "x");
  for (int row = 0; row < 3; ++row) EXPECT_EQ(l->ValueColour(row), params::list::kCellWhite);
  EXPECT_TRUE(l->group().isEmpty());
}

// Runs once with both profile flags off and once with both on. F100 is hidden by group A and FA29
// stays visible, so a check is followed both through a hidden row and through a shown one.
TEST_F(ParamListTest, ChecksAndColoursAcrossAFilterChangeFollowTheProfile) {
  SetImage(Table(), std::vector<std::optional<uint16_t>>(16, uint16_t{1}));
  for (bool survive : {false, true}) {
    SCOPED_TRACE(survive);
    auto l = Make({survive, survive});
    l->Fill({});
    l->SetChecked(l->RowOfCode(QStringLiteral("F100")), true);
    l->SetChecked(l->RowOfCode(QStringLiteral("FA29")), true);
    l->SetValueColour(l->RowOfCode(QStringLiteral("FA29")), params::list::kCellGreen);
    l->AddModified(QStringLiteral("FA29"));
    l->Fill(QStringLiteral("A"));
    EXPECT_EQ(l->Checked(l->RowOfCode(QStringLiteral("FA29"))), survive);
    EXPECT_EQ(l->ValueColour(l->RowOfCode(QStringLiteral("FA29"))),
              survive ? params::list::kCellGreen : params::list::kCellWhite);
    l->Fill({});
    // The hidden row's check came through the group view.
    EXPECT_EQ(l->Checked(l->RowOfCode(QStringLiteral("F100"))), survive);
    // The modified marks are kept by code and do not depend on the profile; they last through both
    // fills even when the colours are lost.
    EXPECT_EQ(l->ModifiedCodes(), QStringList{QStringLiteral("FA29")});
  }
}

// ToggleAll returns the state it leaves behind: true after checking every row, false after
// clearing them. One of three checked counts as not all, so the first call checks the rest.
TEST_F(ParamListTest, CheckAllChecksEverythingUnlessAllAreCheckedAndInvertFlips) {
  SetImage(Table(), std::vector<std::optional<uint16_t>>(16, uint16_t{1}));
  auto l = Make();
  l->Fill(QStringLiteral("A"));
  l->SetChecked(1, true);
  EXPECT_TRUE(l->ToggleAll());
  EXPECT_EQ(l->CheckedRows(), (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(l->ToggleAll());
  EXPECT_TRUE(l->CheckedRows().empty());
  l->SetChecked(0, true);
  l->InvertChecks();
  EXPECT_EQ(l->CheckedRows(), (std::vector<int>{1, 2}));
  l->Fill(QStringLiteral("G"));
  EXPECT_FALSE(l->ToggleAll());  // an empty list counts as all checked
}

TEST_F(ParamListTest, AnOlderProjectWithAnotherCountTakesTheTableDefaults) {
  // Sevens everywhere, so that a value left over from the project could not pass for a table
  // default.
  SetImage(Table(), std::vector<std::optional<uint16_t>>(16, uint16_t{7}));
  g_ParamCount = 12;
  g_pProject->m_nVersion = 170918;
  auto l = Make();
  // PrepareImage has to come before Fill: it changes the image, and Fill only shows what the image
  // holds. Here 12 slots against 16 records with version 170918 lead to the defaults.
  EXPECT_EQ(l->PrepareImage(g_pProject->m_nVersion), FillWay::Defaults);
  l->Fill({});
  EXPECT_EQ(g_ParamCount, 16);
  EXPECT_EQ(l->Cell(l->RowOfCode(QStringLiteral("F111")), 3), "50.00");
  EXPECT_EQ(l->Cell(l->RowOfCode(QStringLiteral("F105")), 3), "-");  // "根据机型": no value
  // The default "50.00" is stored as a word in the image as well, not just shown: with two
  // decimals it is 5000.
  EXPECT_EQ(ImageWord(2), uint16_t{5000});
}

TEST_F(ParamListTest, ANewerProjectWithAnotherLayoutMovesEachValueToItsCodeWholeEvenInAGroupView) {
  // The project's own layout: six slots in another order.
  {
    // The image is changed under its mutex, and the block ends the lock before PrepareImage is
    // called.
    std::lock_guard lock(ParamImageMutex());
    paramimage::ParamImage img;
    // F999 is not in the table, so its value is dropped. F105 is in the table but not here, so its
    // slot ends up without value. The others move, F111 for instance from slot 3 to slot 2.
    const char* codes[] = {"FA34", "F100", "F999", "F111", "FA29", "F113"};
    // The value for FA29 has 0xFF in its top byte, which marks a slot without value; its low word
    // 0xFFFF alone would not.
    const uint32_t values[] = {2, 77, 5, 4000, 0xFF00FFFFu, 1234};
    for (int i = 0; i < 6; ++i) {
      img.codes[static_cast<std::size_t>(i)] = QString::fromLatin1(codes[i]);
      img.SetValue(i, values[i]);
    }
    img.count = 6;
    paramimage::CommitParamImage(img);
  }
  g_pProject->m_nVersion = 190528;
  auto l = Make();
  EXPECT_EQ(l->PrepareImage(g_pProject->m_nVersion), FillWay::Remapped);
  // A group is filled on purpose: the move must cover the whole image and not just the rows on
  // show, as the slots outside group A check below.
  l->Fill(QStringLiteral("A"));
  EXPECT_EQ(l->Cell(l->RowOfCode(QStringLiteral("FA34")), 3), "2");
  EXPECT_EQ(l->Cell(l->RowOfCode(QStringLiteral("FA29")), 3), "-");
  EXPECT_EQ(l->Cell(l->RowOfCode(QStringLiteral("FA03")), 3), "-");  // new to the project
  // The other groups moved too.
  EXPECT_EQ(ImageWord(0), uint16_t{77});
  EXPECT_EQ(ImageWord(2), uint16_t{4000});
  EXPECT_EQ(ImageWord(4), uint16_t{1234});
  EXPECT_EQ(ImageWord(1), std::nullopt);
  EXPECT_EQ(g_ParamCount, 16);
  // The slot codes are rewritten along with the values, so the image now describes the table's own
  // layout.
  EXPECT_EQ(g_SlotCodes[12], "FA34");
  EXPECT_EQ(g_SlotCodes[5], "F106");
  // Count and layout fit after the first call, so a second one moves nothing and the values stay
  // in their slots.
  EXPECT_EQ(l->PrepareImage(g_pProject->m_nVersion), FillWay::Same);
  l->Fill({});
  EXPECT_EQ(l->Cell(l->RowOfCode(QStringLiteral("F111")), 3), "40.00");
}

// The slots still hold 7, but with a count of 0 there are no codes to say whose values they are.
// Each row therefore shows "-" and not a value that may belong to another code.
TEST_F(ParamListTest, ANewerProjectWithoutSlotCodesShowsNoValues) {
  SetImage(Table(), std::vector<std::optional<uint16_t>>(16, uint16_t{7}));
  g_ParamCount = 0;
  g_pProject->m_nVersion = 190528;
  auto l = Make();
  l->PrepareImage(g_pProject->m_nVersion);
  l->Fill({});
  for (int row = 0; row < l->RowCount(); ++row) EXPECT_EQ(l->Cell(row, 3), "-") << row;
}

TEST_F(ParamListTest, WriteBackStoresReadableTextsAndReportsTheOthers) {
  std::vector<std::optional<uint16_t>> words(16, uint16_t{1});
  // F100 starts without value, so its case also shows that writing a number turns an empty slot
  // into one with a value.
  words[0] = std::nullopt;
  SetImage(Table(), words);
  auto l = Make();
  l->Fill({});
  struct Case {
    const char* code;
    const char* text;
    std::optional<uint16_t> word;  // what the slot holds after
    bool refused;
  } cases[] = {
      {"F100", "65535", 65535, false},  // into a slot without value: a value, also 0xFFFF
      {"F111", "12.345", 1234, false},  // digits beyond the decimals are cut
      {"F112", ".5", 50, false},
      {"F113", "-", std::nullopt, false},
      {"F153", "abc", 1, true},         // not a number: the slot keeps its value
      {"F106", "70000", 1, true},       // too wide for the word
      {"F806", "", 1, true},
  };
  for (const Case& c : cases) l->SetValueText(l->RowOfCode(QString::fromLatin1(c.code)), QString::fromUtf8(c.text));
  // A wrong count beforehand shows that the write-back sets it to the table's 16 itself.
  g_ParamCount = 3;
  const auto refused = l->WriteListToImage();
  EXPECT_EQ(g_ParamCount, 16);
  QStringList refusedCodes;
  for (const auto& r : refused) refusedCodes << r.code;
  // The refused rows come in row order, not in the order of the cases above, where F153 precedes
  // F106.
  EXPECT_EQ(refusedCodes, (QStringList{"F106", "F153", "F806"}));
  for (const Case& c : cases) {
    const int slot = l->Record(l->RowOfCode(QString::fromLatin1(c.code)));
    EXPECT_EQ(ImageWord(slot), c.word) << c.code;
  }
}

// A text typed into a row lives in the list until WriteListToImage; a Fill before that discards
// it, which is why slot 0 still holds 1 at the end.
TEST_F(ParamListTest, WriteBackOfAGroupViewWritesOnlyItsRows) {
  SetImage(Table(), std::vector<std::optional<uint16_t>>(16, uint16_t{1}));
  auto l = Make();
  l->Fill({});
  l->SetValueText(l->RowOfCode(QStringLiteral("F100")), QStringLiteral("9"));
  l->Fill(QStringLiteral("A"));  // the text never reached the image: the fill shows the image
  l->SetValueText(l->RowOfCode(QStringLiteral("FA29")), QStringLiteral("12.3"));
  l->WriteListToImage();
  // FA29 has one decimal here, so "12.3" is stored as 123.
  EXPECT_EQ(ImageWord(11), uint16_t{123});
  EXPECT_EQ(ImageWord(0), uint16_t{1});
}

// Upload, write-back, a project saved and opened again, download: every
// word comes back unchanged, whatever decides its decimals meanwhile.
TEST_F(ParamListTest, WordsSurviveWriteBackSaveAndOpenWhateverDecidesTheirDecimals) {
  // The two powers differ for F806, so the drive's size changes between showing and reading back.
  // The F105 words lie on both sides of the step from 999 to 1000, where its case names change
  // from two decimals to three.
  struct Case {
    const char* name;
    uint16_t model;
    const char* code;
    uint16_t fa34;        // model 104
    double powerBefore;   // kW when shown
    double powerAfter;    // kW when read back
    std::vector<uint16_t> words;
  } cases[] = {
      {"F105 two decimals", 100, "F105", 0, 7.5, 7.5, {0, 1, 532, 999}},
      {"F105 three decimals", 100, "F105", 0, 7.5, 7.5, {1000, 5328, 65535}},
      {"F806 small drive", 100, "F806", 0, 7.5, 22.0, {1, 70, 6553, 65535}},
      {"F806 large drive", 100, "F806", 0, 22.0, 7.5, {1, 70, 6553, 65535}},
      {"FA29 %", 104, "FA29", 0, 7.5, 7.5, {0, 1234, 65535}},
      {"FA29 MPa", 104, "FA29", 1, 7.5, 7.5, {0, 1234, 65535}},
      {"FA29 bar", 104, "FA29", 2, 7.5, 7.5, {0, 1234, 65535}},
      {"FA29 psi", 104, "FA29", 3, 7.5, 7.5, {0, 1234, 65535}},
  };
  for (const Case& c : cases) {
    for (uint16_t w : c.words) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(w));
      NewProject(c.model);
      // Finds the slot of the code in the table; every code in the cases exists there, so -1 would
      // only follow from a changed table.
      const int slot = [&] {
        for (const IPARA& r : Table())
          if (r.code == QLatin1String(c.code)) return r.slot;
        return -1;
      }();
      std::vector<std::optional<uint16_t>> words(16, uint16_t{0});
      words[static_cast<std::size_t>(slot)] = w;
      // Slot 12 is FA34, whose value picks the pressure unit for FA29 on model 104.
      words[12] = c.fa34;
      SetImage(Table(), words);
      g_DriveRatedPower = c.powerBefore;
      auto l = Make();
      params::list::ValueContext ctx = l->context();
      if (c.model == 104) ctx.pressureUnit = c.fa34;
      l->SetContext(ctx);
      l->Fill({});
      // The power changes after the texts were made. If the write-back took its decimals from the
      // new context, a word could come back wrong by a power of ten.
      g_DriveRatedPower = c.powerAfter;
      ctx.ratedPower = c.powerAfter;
      l->SetContext(ctx);
      EXPECT_TRUE(l->WriteListToImage().empty());

      platform::ArchiveWriter out;
      project::WriteProject(project::CaptureProject(), out);
      // The image is cleared once the project is written, so the words found later must have come
      // out of the archive.
      SetImage(Table(), std::vector<std::optional<uint16_t>>(16, uint16_t{0}));
      platform::ArchiveReader in(out.bytes());
      // ReadProject fills a set of values and leaves the globals alone; they change with
      // CommitProject, after the status has been checked.
      project::ProjectValues v = project::CaptureProject();
      ASSERT_EQ(project::ReadProject(in, v).status, project::ReadStatus::Ok);
      project::CommitProject(v);

      // A new list with the context of the later power shows the word with whatever decimals apply
      // now, and reading that text must still give the same word.
      auto again = Make();
      again->SetContext(ctx);
      again->Fill({});
      const auto read = again->ReadRow(again->RowOfCode(QString::fromLatin1(c.code)));
      ASSERT_EQ(read.status, ReadStatus::Ok);
      EXPECT_EQ(read.value, w);
      // A row whose text changed is read with the decimals it was made with.
      const int row = l->RowOfCode(QString::fromLatin1(c.code));
      l->SetValueText(row, l->Value(row).text + QString());
      EXPECT_EQ(l->ReadRow(row).value, w);
    }
  }
}

// Three outcomes side by side: F100 read the same value and turns white, F111 read another and
// turns green, F112 failed and turns yellow. The first and the last lose their modified mark,
// while F111 gains one.
TEST_F(ParamListTest, RewriteAfterAnUploadColoursByChangeAndFailure) {
  SetImage(Table(), std::vector<std::optional<uint16_t>>(16, uint16_t{100}));
  auto l = Make();
  l->Fill({});
  const int f100 = l->RowOfCode(QStringLiteral("F100"));
  const int f111 = l->RowOfCode(QStringLiteral("F111"));
  const int f112 = l->RowOfCode(QStringLiteral("F112"));
  l->AddModified(QStringLiteral("F100"));
  l->AddModified(QStringLiteral("F112"));
  {
    std::lock_guard lock(ParamImageMutex());
    // Changing the low byte is enough, since 100 and 200 both fit in it and the high byte is
    // already 0.
    g_ParamImageByte0[2] = 200;  // F111 read another value
  }
  l->RewriteFromImage({f100, f111, f112}, {QStringLiteral("F112")});
  EXPECT_EQ(l->ValueColour(f100), params::list::kCellWhite);
  EXPECT_EQ(l->ValueColour(f111), params::list::kCellGreen);
  EXPECT_EQ(l->ValueColour(f112), params::list::kCellYellow);
  EXPECT_EQ(l->Cell(f111, 3), "2.00");
  EXPECT_EQ(l->ModifiedCodes(), QStringList{QStringLiteral("F111")});
  // Again: the same value now, white, and no longer modified.
  l->RewriteFromImage({f111}, {});
  EXPECT_EQ(l->ValueColour(f111), params::list::kCellWhite);
  EXPECT_TRUE(l->ModifiedCodes().isEmpty());
}

// Rows given whole stand in their order with their own texts, a code given
// twice and one the table lacks included, numbered as asked. A row of a
// known code reads, writes back and is rewritten after an upload through
// its code's record; the unknown code is shown only. The next fill shows
// the table's rows again, the records' own values untouched.
TEST_F(ParamListTest, GivenRowsStandAsGivenAndReadThroughTheirCodesRecord) {
  SetImage(Table(), std::vector<std::optional<uint16_t>>(16, uint16_t{100}));
  auto l = Make();
  l->Fill({});
  // A row may bring its own value. This one replaces the empty text of its column 3 with "7.77"
  // and is read back as 777.
  params::list::RowValue fixed;
  fixed.text = QStringLiteral("7.77");
  fixed.value = 777;
  fixed.hasValue = true;
  fixed.format = 2;
  const std::vector<params::list::GivenRow> rows = {
      {QStringLiteral("F999"), {"", "F999", "none", "3", "a", "b", "c", "d"}, std::nullopt},
      {QStringLiteral("F111"), {"", "F111", "first", "12.34", "a", "b", "c", "d"}, std::nullopt},
      {QStringLiteral("F111"), {"", "F111", "second", "oops", "", "", "", ""}, std::nullopt},
      {QStringLiteral("F113"), {"", "F113", "fixed", "", "", "", "", ""}, fixed},
  };
  // The pair sets the first number and the width, so the rows are numbered from 1 and padded to
  // three characters.
  l->ShowGivenRows(rows, {1, 3});
  ASSERT_EQ(l->RowCount(), 4);
  EXPECT_EQ(l->Cell(0, 0), "  1");
  EXPECT_EQ(l->Cell(3, 0), "  4");
  EXPECT_EQ(l->Code(0), "F999");
  EXPECT_EQ(l->Cell(0, 2), "none");
  EXPECT_EQ(l->Cell(1, 2), "first");
  EXPECT_EQ(l->Cell(2, 2), "second");
  EXPECT_EQ(l->Cell(1, 3), "12.34");
  EXPECT_EQ(l->Cell(3, 3), "7.77");
  EXPECT_EQ(l->TableRecord(0), -1);
  EXPECT_EQ(l->TableRecord(1), 2);
  EXPECT_EQ(l->TableRecord(2), 2);
  // The row for F999 shows "3", which is a number, but without a record there are no decimals or
  // slot to read it by, so it is Invalid.
  EXPECT_EQ(l->ReadRow(0).status, ReadStatus::Invalid);
  // F111 has two decimals, so "12.34" reads as 1234; "oops" in the next row has the same record
  // but is no number.
  EXPECT_EQ(l->ReadRow(1).value, 1234u);
  EXPECT_EQ(l->ReadRow(2).status, ReadStatus::Invalid);
  EXPECT_EQ(l->ReadRow(3).value, 777u);
  for (int r = 0; r < 4; ++r) {
    EXPECT_FALSE(l->Checked(r));
    EXPECT_EQ(l->ValueColour(r), params::list::kCellWhite);
  }
  // Checks and colours belong to each row, not to its code.
  l->SetChecked(1, true);
  EXPECT_FALSE(l->Checked(2));

  // Write-back: F113 and the readable F111 row; the unreadable one is
  // reported, the unknown code passed over.
  const auto refused = l->WriteListToImage();
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].row, 2);
  // Both F111 rows lead to slot 2. The refused one does not touch it, so the word from the
  // readable row stands.
  EXPECT_EQ(ImageWord(2), 1234);
  EXPECT_EQ(ImageWord(4), 777);

  // An upload's rewrite shows the image through the code's record.
  {
    std::lock_guard lock(ParamImageMutex());
    // The slot holds 1234, which is 0x04D2, so the high byte must be cleared too. Setting the low
    // byte to 200 alone would give 0x04C8, which is 1224.
    g_ParamImageByte1[2] = 0;
    g_ParamImageByte0[2] = 200;
  }
  l->RewriteFromImage({1}, {});
  EXPECT_EQ(l->Cell(1, 3), "2.00");
  EXPECT_EQ(l->ValueColour(1), params::list::kCellGreen);
  EXPECT_EQ(l->ModifiedCodes(), QStringList{QStringLiteral("F111")});

  l->Fill({});
  EXPECT_EQ(l->RowCount(), 16);
  EXPECT_EQ(l->Cell(0, 0), "0");
  EXPECT_EQ(l->Cell(2, 2), U("最大频率"));
  // The table's row shows the 200 that the upload left in the image, not the "12.34" given
  // earlier.
  EXPECT_EQ(l->Cell(2, 3), "2.00");
}

}  // namespace
