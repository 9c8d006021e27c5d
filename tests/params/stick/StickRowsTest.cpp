// The rows of a stick image and back: servo gaps dropped, inverter codes by
// row position, composite values, the drive-type word's model, and every
// refusal of a row that names no register or holds no value.
#include "params/stick/model/StickRows.h"

#include "params/stick/model/StickRowRules.h"

#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "nobra/Records.h"
#include "params/core/ServoCodec.h"
#include "platform/MessageService.h"

#include <gtest/gtest.h>

namespace {

using namespace stick;
namespace ps = params::stick;

// The same model and dialog flag go into the rules and into their value table, so the two cannot
// disagree. With the default empty table no row has a minimum text, and values are plain decimal
// words.
TextRules Servo(std::vector<SPARA> table = {}, uint16_t model = 0, bool dialog = false) {
  TextRules r;
  r.servo = true;
  r.modelCode = model;
  r.upperCaseGroup = dialog;
  r.table = ps::ValueTable::Servo(table, model, dialog);
  return r;
}

// Unlike the servo builder, the dialog flag goes only into upperCaseGroup; the inverter table is
// built from its rows and the model alone.
TextRules Inverter(uint16_t model, std::vector<IPARA> table = {}, bool dialog = false) {
  TextRules r;
  r.servo = false;
  r.modelCode = model;
  r.upperCaseGroup = dialog;
  r.table = ps::ValueTable::Inverter(table, model);
  return r;
}

TEST(StickRows, ServoGapsAreDroppedAndTheArraysStayAligned) {
  // The addresses sit on both sides of each edge: 899 and 1000 stay while 900, 950 and 999 go, and
  // 4999 stays while 5000 and 6000 go. The values number the positions, so 1, 4, 5, 6, 10 show
  // that each value left together with its address.
  std::vector<uint16_t> a = {5, 950, 6000, 899, 1000, 4999, 5000, 900, 999, 1200};
  std::vector<uint16_t> v = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  DropServoGaps(a, v);
  EXPECT_EQ(a, (std::vector<uint16_t>{5, 899, 1000, 4999, 1200}));
  EXPECT_EQ(v, (std::vector<uint16_t>{1, 4, 5, 6, 10}));
  const auto rows = RowsOfImage(a, v, Servo());
  ASSERT_EQ(rows.size(), 5u);
  // The number restarts inside each group: 899 becomes So-99, 1000 becomes PL000 and 1200 becomes
  // ECAM000.
  const char16_t* codes[] = {u"Po005", u"So-99", u"PL000", u"PLC1999", u"ECAM000"};
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].code, QString::fromUtf16(codes[i]));
  EXPECT_EQ(rows[0].value, QStringLiteral("1"));
}

TEST(StickRows, InverterCodesFollowTheRowPosition) {
  std::vector<uint16_t> a, v;
  for (int i = 0; i < 1000; ++i) {
    // The addresses repeat every 100 rows, so rows 0 and 900 both hold 0x0100 and only the
    // position can tell them apart: the first is F100, the second the plain decimal 0256. Row 899
    // holds 0x0163, group 1 and number 0x63, hence F199; row 999 holds the same word and reads
    // 0355.
    a.push_back(static_cast<uint16_t>(0x0100 + i % 100));
    v.push_back(static_cast<uint16_t>(i));
  }
  const auto rows = RowsOfImage(a, v, Inverter(103));
  ASSERT_EQ(rows.size(), 1000u);
  EXPECT_EQ(rows[0].code, QStringLiteral("F100"));
  EXPECT_EQ(rows[899].code, QStringLiteral("F199"));
  EXPECT_EQ(rows[900].code, QStringLiteral("0256"));
  EXPECT_EQ(rows[999].code, QStringLiteral("0355"));
  // Back to the same pairs, the decimal rows included.
  const RowsToPairs back = PairsOfRows(rows, Inverter(103));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.addresses, a);
  EXPECT_EQ(back.values, v);
  // Model 100 names every row by its group; the dialog writes the group upper-case.
  EXPECT_EQ(RowsOfImage({0x0A22}, {1}, Inverter(100)).at(0).code, QStringLiteral("Fa34"));
  // 0x0A22 splits into the group byte 0x0A, written as the hex digit a or A, and the number byte
  // 0x22, written as decimal 34.
  EXPECT_EQ(RowsOfImage({0x0A22}, {1}, Inverter(100, {}, true)).at(0).code, QStringLiteral("FA34"));
}

TEST(StickRows, CompositeAndDecimalValues) {
  SPARA two;
  two.code = QStringLiteral("Po001");
  // The minimum column doubles as the marker of a composite row; this text makes the value read as
  // two parameters.
  two.minimum = QStringLiteral("两参数");
  // 0x0C22 is split into its bytes 12 and 34. Address 2 has no table row, so 0x0503 stays one
  // number, 5 * 256 + 3 = 1283.
  const auto servo = RowsOfImage({1, 2}, {0x0C22, 0x0503}, Servo({two}));
  EXPECT_EQ(servo[0].value, QStringLiteral("d 1234"));
  EXPECT_EQ(servo[1].value, QStringLiteral("1283"));
  IPARA f112;
  f112.code = QStringLiteral("F112");
  f112.decimals = QStringLiteral("2");
  // The table first, then the model-200 lists (lower-case groups only).
  const auto inv = RowsOfImage({0x010C, 0x0A22}, {29, 1234}, Inverter(200, {f112}));
  // Two decimals shift 29 to 0.29, with the zero in front filled in. Fa34 is not in the table
  // passed in, so its two decimals come from the model's own list.
  EXPECT_EQ(inv[0].value, QStringLiteral("0.29"));
  EXPECT_EQ(inv[1].value, QStringLiteral("12.34"));
  // With the dialog's upper-case group the code is FA34, which the lower-case list does not match,
  // so the word is shown without a decimal point.
  const auto dialog = RowsOfImage({0x0A22}, {1234}, Inverter(200, {f112}, true));
  EXPECT_EQ(dialog[0].code, QStringLiteral("FA34"));
  EXPECT_EQ(dialog[0].value, QStringLiteral("1234"));
}

// A lossy two-parameter text keeps its word while the row is unchanged; an
// edited row is read from its text.
TEST(StickRows, RowsKeepTheirWordUntilEdited) {
  SPARA two;
  two.code = QStringLiteral("Po001");
  two.minimum = QStringLiteral("两参数");
  const TextRules rules = Servo({two});
  // The low byte 0x96 is 150, one digit more than the two characters a low value normally takes,
  // so the text cannot be relied on to give the word back and the row is marked as not exact.
  auto rows = RowsOfImage({1}, {0x0196}, rules);
  ASSERT_TRUE(rows[0].kept.has_value());
  EXPECT_FALSE(rows[0].kept->exact);
  EXPECT_EQ(PairsOfRows(rows, rules).values, std::vector<uint16_t>{0x0196});
  // Only the text changes and kept stays filled, so the conversion itself has to notice that the
  // kept word no longer belongs to the text. The new text gives 2 * 256 + 3, which is 0x0203.
  rows[0].value = QStringLiteral("d 2 3");
  EXPECT_EQ(PairsOfRows(rows, rules).values, std::vector<uint16_t>{0x0203});
}

TEST(StickRows, RowsThatNameNoRegisterOrHoldNoValueAreRefused) {
  struct Case {
    bool servo;
    const char16_t* code;
    const char16_t* value;
    RowsToPairs::Status status;
  };
  // The numeric cases lie just outside the accepted range of -32768 to 65535, or well beyond it.
  // An empty value is refused instead of being read as zero, and a comma is not taken as a decimal
  // point.
  const Case cases[] = {
      {true, u"未识别", u"1", RowsToPairs::Status::BadCode},
      {true, u"", u"1", RowsToPairs::Status::BadCode},
      {true, u"Ho050", u"1", RowsToPairs::Status::BadCode},
      {true, u"Xo001", u"1", RowsToPairs::Status::BadCode},
      {true, u"Po001", u"abc", RowsToPairs::Status::BadValue},
      {true, u"Po001", u"70000", RowsToPairs::Status::BadValue},
      {true, u"Po001", u"-32769", RowsToPairs::Status::BadValue},
      {true, u"Po001", u"", RowsToPairs::Status::BadValue},
      {false, u"F1x5", u"1", RowsToPairs::Status::BadCode},
      {false, u"F105", u"1,5", RowsToPairs::Status::BadValue},
      {false, u"F105", u"65536", RowsToPairs::Status::BadValue},
      {false, u"Unidentified", u"1", RowsToPairs::Status::BadCode},
  };
  for (const Case& c : cases) {
    const TextRules rules = c.servo ? Servo() : Inverter(100);
    std::vector<StickRow> rows(3);
    // The bad row stands between two good ones, so the test also shows that a good row in front of
    // it does not hide the refusal.
    rows[0] = {c.servo ? QStringLiteral("Po000") : QStringLiteral("F100"), QStringLiteral("1"), std::nullopt};
    rows[1] = {QString::fromUtf16(c.code), QString::fromUtf16(c.value), std::nullopt};
    rows[2] = rows[0];
    const RowsToPairs r = PairsOfRows(rows, rules);
    EXPECT_EQ(r.status, c.status) << QString::fromUtf16(c.code).toStdString() << " "
                                  << QString::fromUtf16(c.value).toStdString();
    // The row index counts from zero. The code comes back as it was written, even when it names
    // nothing, and the pair already readable from row 0 is not handed out: a refusal leaves no
    // partial result.
    EXPECT_EQ(r.row, 1);
    EXPECT_EQ(r.code, QString::fromUtf16(c.code));
    EXPECT_TRUE(r.addresses.empty());
  }
  // Negative texts wrap to their word; the limits themselves pass.
  std::vector<StickRow> ok = {{QStringLiteral("Po100"), QStringLiteral("-5"), std::nullopt},
                              {QStringLiteral("Po101"), QStringLiteral("65535"), std::nullopt},
                              {QStringLiteral("Po102"), QStringLiteral("-32768"), std::nullopt}};
  // A negative value is stored as 65536 plus the value: -5 becomes 65531 and -32768 becomes 32768.
  EXPECT_EQ(PairsOfRows(ok, Servo()).values, (std::vector<uint16_t>{65531, 65535, 32768}));
}

TEST(StickRows, DriveTypeWordNamesTheModel) {
  // The pairs mostly test the edges of ranges: 11149 still gives 1 while 11150 gives 200, and
  // 11500 is back at 0. Words in the gaps fall to 100, as 5001 and 5599 do between 5000 (model
  // 105) and 5600 (model 107).
  const std::pair<uint16_t, uint16_t> cases[] = {
      {21001, 2},  {22999, 2},   {11000, 0},  {11029, 0},  {11500, 0},  {11599, 0},  {11030, 1},  {11149, 1},
      {7000, 200}, {11150, 200}, {1, 101},    {499, 101},  {500, 102},  {999, 102},  {2000, 100}, {2500, 100},
      {3000, 103}, {3499, 103},  {3500, 104}, {3999, 104}, {4000, 105}, {5000, 105}, {5600, 107}, {5699, 107},
      {0, 100},    {1500, 100},  {5001, 100}, {5599, 100}, {5700, 100}, {6999, 100}};
  for (const auto& [word, model] : cases) EXPECT_EQ(ModelOfDriveType(word), model) << word;
}

}  // namespace

namespace rowrulestest {

using namespace stick;
using ListCtrlEx::ServoLookupResult;
using ListCtrlEx::ServoLookupStatus;

TEST(StickRowRules, EditedValues) {
  struct Case {
    const char16_t* text;
    int model, productLine;
    const char16_t* min;
    const char16_t* want;
  } cases[] = {
      {u"d 1 5", 0, 0, u"两参数", u"d 1 5"},          // composites are written as entered
      {u"b123a", 1, 0, u"Four-parameter", u"b123a"},
      {u"-0012x", 0, 0, u"", u"-12"},                // servo: filtered, normalised, integer rule
      {u"00-12", 0, 0, u"", u"12"},                  // a minus inside the number is dropped
      {u"70000", 2, 0, u"", u"65535"},
      {u"12.5", 100, 1, u"两参数", u"12.5"},          // inverter: the composite rule is servo only
      {u"70000", 100, 1, u"", u"65535"},
      {u"-40000", 300, 2, u"", u"-32000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CopyStickEditResult(QString::fromUtf16(c.text), c.model, c.productLine, QString::fromUtf16(c.min)),
              QString::fromUtf16(c.want))
        << QString::fromUtf16(c.text).toStdString();
}

TEST(StickRowRules, CompositeTexts) {
  // The low value is padded with a space to two characters, so 5 gives "d 1 5" while 12 closes the
  // gap and gives "d 112".
  EXPECT_EQ(params::servo::TwoParamText(1, 5), QStringLiteral("d 1 5"));
  EXPECT_EQ(params::servo::TwoParamText(1, 12), QStringLiteral("d 112"));
  EXPECT_EQ(params::servo::TwoParamText(3, 0), QStringLiteral("d 3 0"));
  // For models 0 and 1 each byte is written as two lower-case hex digits. Model 2 writes the whole
  // word in decimal, padded to four digits: 0x123A is 4666, and 0x0007 gives b0007.
  EXPECT_EQ(params::servo::FourParamText(1, 0x12, 0x3A), QStringLiteral("b123a"));
  EXPECT_EQ(params::servo::FourParamText(0, 0xFF, 0x00), QStringLiteral("bff00"));
  EXPECT_EQ(params::servo::FourParamText(2, 0x12, 0x3A), QStringLiteral("b4666"));
  EXPECT_EQ(params::servo::FourParamText(2, 0, 7), QStringLiteral("b0007"));
  EXPECT_TRUE(IsTwoParamText(QStringLiteral("两参数")));
  EXPECT_TRUE(IsFourParamText(QStringLiteral("四参数")));
  // The mode text is compared exactly; a capital letter or a hyphen is enough to make it a
  // different mode.
  EXPECT_TRUE(IsReadOnlyMode(QStringLiteral("read only")));
  EXPECT_FALSE(IsReadOnlyMode(QStringLiteral("Read-only")));
}

// Restores the hooks and globals the row rules read.
struct RowRulesGuard {
  // Resetting at both ends keeps an earlier test's settings out and this test's out of the next.
  // The tests' hooks capture local variables by reference, so a hook left installed would point at
  // variables that are gone.
  RowRulesGuard() { Reset(); }
  ~RowRulesGuard() { Reset(); }
  static void Reset() {
    ListCtrlEx::SharedHooks() = ListCtrlEx::TypedListHooks{};
    g_LanguageType = 0;
    g_DeviceModelCode = 0;
    g_ProductLine = 0;
  }
};

TEST(StickRowRules, ServoRowsAreLookedUpRefusedOrEditedByTheirComposites) {
  RowRulesGuard guard;
  msg::MessageRecorder rec;
  g_DeviceModelCode = 1;
  QStringList looked;
  // Each code gets its own answer: Po001 is read-only, Po002 is a four-parameter row and Po003 is
  // missing from the table. Recording the codes lets the test count the lookups.
  ListCtrlEx::SharedHooks().servoLookup = [&](const QString& code) {
    looked << code;
    ServoLookupResult r;
    r.status = ServoLookupStatus::Found;
    r.name = code + QStringLiteral("名");
    if (code == "Po001") r.mode = QStringLiteral("只读");
    if (code == "Po002") r.minimum = QStringLiteral("四参数");
    if (code == "Po003") r.status = ServoLookupStatus::NotFound;
    return r;
  };
  ListCtrlEx::ParamTexts opened;
  ListCtrlEx::SharedHooks().fourParamDialog = [&](const ListCtrlEx::ParamTexts& p, int& h, int& l) {
    opened = p;
    h = 0x12;
    l = 0x3A;
    return true;
  };
  StickRowRules rules;
  QStringList set;
  const auto setValue = [&](const QString& t) { set << t; };
  // DoubleClick returns whether the general editor should open. False covers both a refusal, as
  // here, and a row that its composite dialog has already handled, as with Po002, where the new
  // text arrives through setValue.
  EXPECT_FALSE(rules.DoubleClick(QStringLiteral("Po001"), QStringLiteral("5"), setValue));
  EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("只读参数不允许修改!")});
  EXPECT_EQ(rec.last().flags, msg::kIconError | msg::kTaskModal);
  EXPECT_FALSE(rules.DoubleClick(QStringLiteral("Po002"), QStringLiteral("b0000"), setValue));
  EXPECT_EQ(set, QStringList{QStringLiteral("b123a")});
  EXPECT_EQ(opened.code, QStringLiteral("Po002"));
  EXPECT_EQ(opened.name, QStringLiteral("Po002名"));
  EXPECT_EQ(opened.value, QStringLiteral("b0000"));
  // The composite's edits are written as entered.
  EXPECT_EQ(rules.EndEdit(QStringLiteral("b12x")), QStringLiteral("b12x"));
  // A code missing from the table is not refused with the mode, nor edited
  // by the minimum, of the one before: the general editor opens.
  EXPECT_FALSE(rules.DoubleClick(QStringLiteral("Po001"), QStringLiteral("5"), setValue));
  // Po001 was clicked again just before so that a read-only mode is the last one seen. The missing
  // code adds no message, so the count of two comes from the two Po001 refusals.
  EXPECT_TRUE(rules.DoubleClick(QStringLiteral("Po003"), QStringLiteral("7"), setValue));
  EXPECT_EQ(rec.count(), 2u);
  EXPECT_EQ(rules.EndEdit(QStringLiteral("-0012x")), QStringLiteral("-12"));
  // There is one lookup per double click, and EndEdit makes none: it works from what the last
  // double click found.
  EXPECT_EQ(looked, (QStringList{"Po001", "Po002", "Po001", "Po003"}));
  EXPECT_EQ(set.size(), 1);
}

TEST(StickRowRules, OutsideAServoProjectADoubleClickGoesStraightToTheEditor) {
  RowRulesGuard guard;
  msg::MessageRecorder rec;
  int lookups = 0;
  ListCtrlEx::SharedHooks().servoLookup = [&](const QString&) {
    ++lookups;
    return ServoLookupResult{};  // a table that cannot be read: refused with a message
  };
  StickRowRules rules;
  int set = 0;
  const auto setValue = [&](const QString&) { ++set; };
  g_ProductLine = 1;
  g_DeviceModelCode = 100;
  EXPECT_TRUE(rules.DoubleClick(QStringLiteral("F105"), QStringLiteral("5"), setValue));
  EXPECT_EQ(lookups, 0);
  EXPECT_EQ(rec.count(), 0u);
  // The letter is filtered out and the remaining 70000.5 is clamped to the upper limit.
  EXPECT_EQ(rules.EndEdit(QStringLiteral("70000.5x")), QStringLiteral("65535"));
  // The same rules in a servo project look the code up.
  g_ProductLine = 0;
  // The same rules object is used after only the globals change, so the project kind has to be
  // read at each double click and not once at construction.
  g_DeviceModelCode = 1;
  EXPECT_FALSE(rules.DoubleClick(QStringLiteral("Po001"), QStringLiteral("5"), setValue));
  EXPECT_EQ(lookups, 1);
  EXPECT_EQ(rec.count(), 1u);
  EXPECT_EQ(set, 0);
}

TEST(StickRowRules, ATableThatCannotBeReadIsSaidOnTheStatusLineAndInAMessage) {
  RowRulesGuard guard;
  msg::MessageRecorder rec;
  g_LanguageType = 1;
  QString status;
  // Only the status hook is installed. Without a servoLookup hook the double click ends as a
  // failed read, and language 1 selects the English text for both places.
  ListCtrlEx::SharedHooks().databaseStatus = [&](const QString& t) { status = t; };
  StickRowRules rules;
  EXPECT_FALSE(rules.DoubleClick(QStringLiteral("Po001"), QStringLiteral("1"), [](const QString&) {}));
  EXPECT_EQ(status, QStringLiteral("Read function code information failed!"));
  ASSERT_EQ(rec.count(), 1u);
  EXPECT_EQ(rec.last().text, QStringLiteral("Read function code information failed!"));
  EXPECT_EQ(rec.last().caption, QStringLiteral("Remind"));
}

}  // namespace rowrulestest
