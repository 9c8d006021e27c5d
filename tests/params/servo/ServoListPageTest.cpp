// The servo list page model: the table's codec through the engine, the
// fill ways, filters with checks and green marks by code, editing and the
// write-back.

#include "params/servo/ServoTestSupport.h"

#include "params/servo/model/ServoListPage.h"
#include "project/CORVANProject.h"

#include <array>
#include "support/Utf8.h"

using namespace servotest;
using params::list::kCellGreen;
using params::list::kCellWhite;
using params::servo::ServoListPage;
using params::servo::ServoTable;

namespace {

class ServoListPageTest : public ServoListTest {};

// One trip through the codec: the value is shown under the given model and language, the text is
// compared, and the same text is then read. readBack is checked for records other than 7, whose
// dash must read as no value.
struct ShowCase {
  int record;
  uint16_t model;
  uint8_t language;
  uint32_t value;
  const char* text;
  uint32_t readBack;  // what reading the text gives (the kept value may differ)
};

TEST_F(ServoListPageTest, TableShowsAndReadsEveryKind) {
  // Record 0 is unsigned and record 2 signed, so the same 0x8000 shows as 32768 and as -32768, and
  // both texts read back to the bare 16-bit pattern. Record 3 shows 0xFFFFFFFF as -1 although its
  // signed flag is 0. Record 4 shows hex digits under model 0 and decimal under model 2 (0x1234 is
  // 4660). Record 5 shows its two bytes in decimal, high byte first, and the space between them
  // goes when the low byte has two digits: 0x020A gives "d 210".
  const ShowCase cases[] = {
      {0, 0, 0, 0x8000, "32768", 0x8000},
      {2, 0, 0, 0x8000, "-32768", 0x8000},
      {2, 0, 0, 0xFFFE, "-2", 0xFFFE},
      {3, 0, 0, 0xFFFFFFFF, "-1", 0xFFFFFFFF},
      {3, 0, 1, 100000, "100000", 100000},
      {4, 0, 0, 0x1234, "b1234", 0x1234},
      {4, 2, 0, 0x1234, "b4660", 0x1234},
      {5, 0, 0, 0x0307, "d 3 7", 0x0307},
      {5, 0, 0, 0x020A, "d 210", 0x020A},
      {7, 0, 0, 42, "\u2014", 0},  // So-14: a dash, reading it gives no value
      {7, 0, 1, 42, "-", 0},
  };
  for (const ShowCase& c : cases) {
    // A table is bound to its model when it is built, so each case needs its own, and the context
    // must name the same model.
    const ServoTable t(Table(), c.model);
    params::list::ValueContext ctx;
    ctx.modelCode = c.model;
    ctx.language = c.language;
    const params::list::RowValue v = t.Show(c.record, c.value, ctx);
    EXPECT_EQ(v.text, U(c.text)) << c.record << " " << c.value;
    EXPECT_TRUE(v.hasValue);
    EXPECT_EQ(v.value, c.value);  // the row keeps the value beside its text
    const params::list::ReadResult r = t.Read(c.record, v.text, 0);
    if (c.record == 7) {
      EXPECT_EQ(r.status, params::list::ReadStatus::NoValue);
    } else {
      EXPECT_EQ(r.status, params::list::ReadStatus::Ok) << c.text;
      EXPECT_EQ(r.value, c.readBack) << c.text;
    }
  }
  const ServoTable t(Table(), 0);
  // Without a value the dash comes with hasValue false. So-14 above shows a dash too but still has
  // its value, so the text alone does not tell the two apart.
  EXPECT_EQ(t.Show(3, std::nullopt, {}).text, U("—"));
  EXPECT_FALSE(t.Show(3, std::nullopt, {}).hasValue);
  EXPECT_EQ(t.Read(0, U("abc"), 0).status, params::list::ReadStatus::Invalid);
  // 70000 is above 65535, the largest 16-bit value. The record's own limits do not matter here:
  // 32768 was read without complaint for this same record, whose maximum is 10.
  EXPECT_EQ(t.Read(0, U("70000"), 0).status, params::list::ReadStatus::Invalid);
  EXPECT_EQ(t.Read(5, U("d x12"), 0).status, params::list::ReadStatus::Invalid);
  // The editor kinds are 1 for a plain number, 2 for a two-parameter value and 3 for a
  // four-parameter value.
  EXPECT_EQ(t.EditorKind(0), 1);
  EXPECT_EQ(t.EditorKind(4), 3);
  EXPECT_EQ(t.EditorKind(5), 2);
}

TEST_F(ServoListPageTest, StoreTouchesOnlyTheBytesOfTheKind) {
  const ServoTable t(Table(), 0);
  // The stores go into this captured copy. Nothing is committed, so the shared image stays as it
  // was.
  paramimage::ParamImage img = paramimage::CaptureParamImage();
  // The upper half 0x1234 is there to be kept: storing 0xABCD into a 16-bit record must give
  // 0x1234ABCD, with bytes 3 and 2 untouched.
  img.SetValue(1, 0x12345678);  // Po001, 16-bit
  t.StoreValue(img, 0, 0xABCDu);
  EXPECT_EQ(img.Value(1), 0x1234ABCDu);
  img.SetValue(7, 0x12345678);  // Po300, 32-bit
  t.StoreValue(img, 3, 0xFFFFFFFEu);
  EXPECT_EQ(img.Value(7), 0xFFFFFFFEu);
  // Clearing is the exception to the size rule: even for a 16-bit record the whole slot becomes
  // 0x80000000, the mark for no value.
  t.StoreValue(img, 0, std::nullopt);
  EXPECT_EQ(img.Value(1), 0x80000000u);
  // A 16-bit 0 into a slot without value is a value, not the mark.
  t.StoreValue(img, 0, 0u);
  // Had the store replaced only the low two bytes, the slot would still read 0x80000000 and the
  // new 0 would be taken for no value. The upper half must therefore be cleared first when the
  // slot holds the mark.
  EXPECT_EQ(img.Value(1), 0u);
  EXPECT_EQ(t.SlotValue(img, 1), std::optional<uint32_t>(0u));
}

TEST_F(ServoListPageTest, OpenShowsEveryRecordWithItsTenColumns) {
  // The values follow the table's record order. The fourth is missing and must show as a dash,
  // while the records after the sixth get 0.
  SetImage(Table(), {5, 1, 0xFFFE, std::nullopt, 0x1234, 0x0105});
  ServoListPage page;
  ASSERT_TRUE(page.Open(Table()));
  // The fixture adds the SPARA language rows 0 to 20, so index 20 is the last of them.
  EXPECT_EQ(page.Text(11), U("SPARA:11"));
  EXPECT_EQ(page.Text(20), U("SPARA:20"));
  const auto& l = page.list();
  ASSERT_EQ(l.RowCount(), 11);
  EXPECT_EQ(l.table().ColumnCount(), 10);
  const QStringList row2{U("2"), U("Po200"), U("名称Po200"), U("-2"), U("ms"), U("P"),
                         U("-500"), U("500"), U("0"), U("随时修改")};
  // Row 2 is compared over all ten columns. Column 3 holds the value, where the signed record
  // turns 0xFFFE into -2.
  for (int c = 0; c < 10; ++c) EXPECT_EQ(l.Cell(2, c), row2[c]) << c;
  EXPECT_EQ(l.Cell(3, 3), U("—"));
  EXPECT_EQ(l.Cell(4, 3), U("b1234"));
  EXPECT_EQ(l.Cell(5, 3), U("d 1 5"));
  EXPECT_EQ(page.groupFilter(), params::servo::kAllGroups);
}

TEST_F(ServoListPageTest, GroupsKeepChecksAndGreenMarksByCode) {
  SetImage(Table(), {});
  ServoListPage page;
  ASSERT_TRUE(page.Open(Table()));
  auto& l = page.list();
  l.SetChecked(l.RowOfCode(U("Po300")), true);
  l.SetChecked(l.RowOfCode(U("Po001")), true);
  // Beginning the edit ticks the row and finishing it turns the value green. Both marks must then
  // follow the code Po310 through the filters, since its row number changes.
  const auto edit = page.BeginEdit(l.RowOfCode(U("Po310")));
  ASSERT_TRUE(edit);
  page.FinishEdit(*edit, 0x00AB);

  page.ShowGroup(3);  // "Pos"
  ASSERT_EQ(l.RowCount(), 2);
  EXPECT_EQ(l.Code(0), U("Po300"));
  EXPECT_EQ(l.Code(1), U("Po310"));
  EXPECT_TRUE(l.Checked(0));
  EXPECT_TRUE(l.Checked(1));  // ticked by the edit
  EXPECT_EQ(l.ValueColour(1), kCellGreen);
  // Column 0 counts the rows shown: Po310 is record 4 of the table but row 1 of this group.
  EXPECT_EQ(l.Cell(1, 0), U("1"));
  // Unticked while the filter is on, Po300 must still be unticked when all groups come back, so
  // the change has to reach the kept checks and not just the visible rows.
  l.SetChecked(0, false);

  page.ShowGroup(params::servo::kAllGroups);
  EXPECT_EQ(l.RowCount(), 11);
  EXPECT_FALSE(l.Checked(l.RowOfCode(U("Po300"))));
  EXPECT_TRUE(l.Checked(l.RowOfCode(U("Po001"))));  // hidden, kept
  EXPECT_EQ(l.ValueColour(l.RowOfCode(U("Po310"))), kCellGreen);
  EXPECT_EQ(l.ValueColour(l.RowOfCode(U("Po001"))), kCellWhite);

  page.ShowGroup(10);  // no such filter: nothing changes
  EXPECT_EQ(l.RowCount(), 11);
  page.ShowGroup(8);  // "HSC": none in the table
  EXPECT_EQ(l.RowCount(), 0);
  // Ticking everything must cope with a list that has no rows.
  page.CheckAll();
  EXPECT_EQ(l.RowCount(), 0);
}

TEST_F(ServoListPageTest, GroupTableHasItsCommandsAndKeys) {
  const auto groups = params::servo::Groups();
  ASSERT_EQ(groups.size(), 10u);
  EXPECT_EQ(groups.front().command, 32947);
  EXPECT_EQ(groups.back().command, 33022);
  // Index 9 is a real entry with an empty key, and -1 outside the table gives the same answer. An
  // empty key is therefore no proof of a bad index.
  EXPECT_EQ(params::servo::GroupKey(9), QString());
  EXPECT_EQ(params::servo::GroupKey(6), U("Ass"));
  EXPECT_EQ(params::servo::GroupKey(-1), QString());
}

TEST_F(ServoListPageTest, EditingRefusesReadOnlyAndWritesTheKindsBytes) {
  // The upper half 0x0007 does not belong to the 16-bit Po001. It is set so that a write of too
  // many bytes would show.
  SetImage(Table(), {0x00070005});
  ServoListPage page;
  ASSERT_TRUE(page.Open(Table()));
  auto& l = page.list();
  const int ro = l.RowOfCode(U("Po900"));
  EXPECT_FALSE(page.BeginEdit(ro));
  EXPECT_FALSE(l.Checked(ro));

  const int row = l.RowOfCode(U("Po001"));
  const auto edit = page.BeginEdit(row);
  ASSERT_TRUE(edit);
  EXPECT_TRUE(l.Checked(row));
  EXPECT_EQ(edit->kind, 1);
  // The request carries the whole slot, upper half included, and not just the record's two bytes.
  EXPECT_EQ(edit->value, std::optional<uint32_t>(0x00070005u));
  EXPECT_EQ(page.table().Record(edit->record).code, U("Po001"));
  page.FinishEdit(*edit, 9);
  // Storing 9 replaces the low half only: 0x00070005 becomes 0x00070009.
  EXPECT_EQ(ImageValue(1), 0x00070009u);
  EXPECT_EQ(l.Cell(row, 3), U("9"));
  EXPECT_EQ(l.ValueColour(row), kCellGreen);
  EXPECT_EQ(l.ModifiedCodes(), QStringList{U("Po001")});
  // The fixture resets this mark to 0, so the 1 comes from the edit.
  EXPECT_EQ(g_ProjectModified.load(), 1);

  const auto two = page.BeginEdit(l.RowOfCode(U("Po505")));
  ASSERT_TRUE(two);
  EXPECT_EQ(two->kind, 2);

  // The request names the row's record, whose slot, size and signed flag
  // the numeric editor takes; a read-only row gives none.
  const std::pair<const char*, std::optional<std::array<int, 3>>> kinds[] = {
      {"Po300", std::array{7, 4, 0}}, {"Po200", std::array{5, 2, 1}}, {"Po900", std::nullopt},
      {"Po001", std::array{1, 2, 0}}};
  // Each expected triple is slot, size and signed flag, so Po300 gives 7, 4 and 0. Po900 is read
  // only and must give no request at all.
  for (const auto& [code, expected] : kinds) {
    SCOPED_TRACE(code);
    const auto req = page.BeginEdit(l.RowOfCode(U(code)));
    ASSERT_EQ(req.has_value(), expected.has_value());
    if (!req) continue;
    const SPARA& r = page.table().Record(req->record);
    EXPECT_EQ(r.code, U(code));
    EXPECT_EQ((std::array<int, 3>{r.slot, r.size, r.signedFlag}), *expected);
  }
}

TEST_F(ServoListPageTest, FillWaysOfOlderAndNewerProjects) {
  // An older project with another count takes the table's defaults.
  std::vector<SPARA> shorter = Table();
  // Dropping Po900 leaves 10 records against the table's 11. The counts differ in both halves of
  // the test, and the project version then decides between defaults and moved values.
  shorter.pop_back();
  SetImage(shorter, {3});
  g_pProject->m_nVersion = 170918;
  {
    ServoListPage page;
    ASSERT_TRUE(page.Open(Table()));
    // The project's 3 for Po001 is not taken over, because with this version a different count
    // means every value starts from its default.
    EXPECT_EQ(page.list().Cell(0, 3), U("0"));             // Po001's default
    EXPECT_EQ(page.list().Cell(5, 3), U("d 2 0"));         // Po348's default
    EXPECT_EQ(page.list().Cell(4, 3), U("b0000"));
  }
  // A newer one has each value moved to its code's slot.
  std::vector<SPARA> moved = Table();
  moved.pop_back();
  // With the slots packed, Po300 stands at 3 instead of 7. Its 123456 can only show correctly if
  // it is found by code and moved, as reading slot 7 directly would give another record's value.
  for (std::size_t i = 0; i < moved.size(); ++i) moved[i].slot = static_cast<int>(i);  // packed at 0..9
  SetImage(moved, {3, 1, 0xFFFF, 123456});
  g_pProject->m_nVersion = 190528;
  ServoListPage page;
  ASSERT_TRUE(page.Open(Table()));
  const auto& l = page.list();
  EXPECT_EQ(l.Cell(0, 3), U("3"));
  EXPECT_EQ(l.Cell(2, 3), U("-1"));
  EXPECT_EQ(l.Cell(3, 3), U("123456"));
  EXPECT_EQ(l.Cell(10, 3), U("—"));  // Po900 was not in the project
  EXPECT_EQ(ImageValue(7), 123456u);
  // Opening also brings the image's count from 10 up to the table's 11.
  EXPECT_EQ(g_ParamCount, 11);
}

TEST_F(ServoListPageTest, WriteBackRefusesAMalformedTextNamingItsCodeInBothLanguages) {
  for (uint8_t lang : {uint8_t{0}, uint8_t{1}}) {
    g_LanguageType = lang;
    // Record 5 gets 0x0C63, whose bytes are 12 and 99. Its text "d 1299" cannot be split back into
    // them with certainty, so a write-back that read this text could damage the value.
    SetImage(Table(), {4, 0, 0, 0x01020304, 0, 0x0C63});
    ServoListPage page;
    ASSERT_TRUE(page.Open(Table()));
    auto& l = page.list();
    // A lossy two-parameter text (byte 1 above 9) keeps its value.
    EXPECT_EQ(l.Cell(5, 3), U("d 1299"));
    l.SetValueText(0, U("12x"));
    // The recorder keeps the messages of the first language, so the count is compared with the one
    // before the call instead of with 1.
    const int before = static_cast<int>(recorder_->texts().size());
    EXPECT_FALSE(page.WriteListToImage());
    ASSERT_EQ(static_cast<int>(Texts().size()), before + 1);
    EXPECT_EQ(Texts().back(), lang == 0 ? U("Po001输入值无效！") : U("Po001Input value is invalid!"));
    // All three slots still hold what SetImage stored: a refused write-back leaves them alone.
    EXPECT_EQ(ImageValue(1), 4u);
    EXPECT_EQ(ImageValue(7), 0x01020304u);
    EXPECT_EQ(ImageValue(11), 0x0C63u);
    l.SetValueText(0, U("7"));
    EXPECT_TRUE(page.WriteListToImage());
    EXPECT_EQ(ImageValue(1), 7u);
  }
}

}  // namespace
