// The shell services that read the parameter database: the parameter table
// load into the value image and the language list, against fixtures.

#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/LanguageTexts.h"
#include "params/core/ParamTableLoad.h"
#include "core/ParameterDatabase.h"
#include "nobra/DbInterface.h"
#include "nobra/FixtureDb.h"
#include "platform/MessageService.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace paramimage;
using nobratest::kPassword;

// The first column of ipara and spara names the getter that a row answers, and the third is its
// slot. Some rows are odd on purpose: slot 2048 lies outside the image, '根据机型' and '-' are not
// numbers, and 'system' differs from 'System' only in case. There are no ('I', 'EG') or ('S',
// 'CH') language rows, so those loads fail.
const std::string kServicesRows = R"SQL(
INSERT INTO ipara VALUES
  ('GetIparaInfo_RM44', 1, 0, 'F100', 'a', '', '0', '9', '12.34', '1', '', '', '1', 1),
  ('GetIparaInfo_RM44', 2, 1, 'F101', 'b', '', '0', '9', '根据机型', '0', '', '', '1', 1),
  ('GetIparaInfo_RM44', 3, 2048, 'F102', 'c', '', '0', '9', '1', '0', '', '', '1', 1),
  ('GetIparaInfo_RM44', 4, 3, 'F103', 'd', '', '0', '9', '-1.5', '1', '', '', '1', 1),
  ('GetIparaInfo_RM44_EG', 1, 0, 'F100', 'a', '', '0', '9', '7', '0', '', '', '1', 1);
INSERT INTO spara VALUES
  ('GetParaInfo_VN26', 1, 0, 'Po001', 'x', '', '', '', '四参数', '', 'b0258', '', 'FC', 0, 2, 0),
  ('GetParaInfo_VN26', 2, 1, 'Po002', 'y', '', '', '', '0', '', '-', '', 'FC', 1, 2, 0),
  ('GetParaInfo_VN26', 3, 2, 'Po003', 'z', '', '', '', '0', '', '-2', '', 'FC', 2, 4, 1);
INSERT INTO lcinfo VALUES
  ('I', 'CH', 1, 'System', '工程'), ('I', 'CH', 2, 'System', '未用'), ('I', 'CH', 3, 'System', '新建'),
  ('I', 'CH', 4, 'ADDDEV', '设备类型'), ('I', 'CH', 5, 'system', '小写'),
  ('S', 'EG', 1, 'System', 'Project'), ('S', 'EG', 2, 'ADDDEV', 'Device type');
)SQL";

// Gives each test its own database file, an open connection, a recorder for the messages shown and
// a parameter image with known old content. The image lives in globals, so SetUp commits it anew
// before each test.
class Services : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("Data.db");
    ASSERT_TRUE(nobratest::MakeFixture(path_, kServicesRows));
    db_ = std::make_unique<CDbInterface>(QString::fromStdString(path_), kPassword);
    ASSERT_EQ(db_->InitDB(), 1);
    // A recognisable image to see what a load keeps.
    ParamImage img;
    for (int s = 0; s < kParamSlotCount; ++s) {
      // Puts 0xA5 in each of the four bytes, so a byte that a load leaves alone can be told from
      // one it clears.
      img.SetValue(s, 0xA5A5A5A5u);
      img.codes[s] = "old";
    }
    // No table in the fixture gives this count, so finding 99 later means the load left the image
    // alone.
    img.count = 99;
    CommitParamImage(img);
  }
  testsupport::TempDir dir_;
  std::string path_;
  // Declared after dir_, so it is destroyed before the directory object that its file belongs to.
  std::unique_ptr<CDbInterface> db_;
  msg::MessageRecorder messages_;
};

TEST_F(Services, InverterTableFillsTheImageAndKeepsByteTwo) {
  const LoadResult r = LoadParameterTable(*db_, TableSelection{1, 104, 120, 1200, 0});
  ASSERT_EQ(r.status, LoadStatus::Loaded);
  EXPECT_EQ(r.getter, "GetIparaInfo_RM44");
  EXPECT_EQ(g_ParamCount, 4);
  EXPECT_EQ(g_SlotCodes[0], "F100");
  // '12.34' with one decimal is held as 123, or 0x007B: byte 1 is 0 and byte 0 is 0x7B. The second
  // decimal is lost.
  EXPECT_EQ(g_ParamImageByte1[0] << 8 | g_ParamImageByte0[0], 123);
  EXPECT_EQ(g_ParamImageByte3[0], 0);
  EXPECT_EQ(g_ParamImageByte2[0], 0xA5);  // not part of an inverter value
  // The text '根据机型' has no numeric value, so the slot carries the no-value mark instead.
  EXPECT_TRUE(IsInverterNoValue(g_ParamImageByte3[1], g_ParamImageByte1[1], g_ParamImageByte0[1]));
  // '-1.5' with one decimal is -15, held as 16-bit two's complement: 65536 - 15 = 65521.
  EXPECT_EQ(g_ParamImageByte1[3] << 8 | g_ParamImageByte0[3], 0xFFF1);  // -15
  EXPECT_EQ(g_SlotCodes[4], "");  // slots without a record are cleared
  EXPECT_EQ(g_ParamImageByte0[4], 0);
  // The record for slot 2048 is reported as an issue, yet the load still counts as Loaded and
  // shows no message.
  ASSERT_EQ(r.issues.size(), 1u);
  EXPECT_EQ(r.issues[0].kind, ImageIssue::SlotOutOfRange);
  EXPECT_EQ(r.issues[0].code, "F102");
  EXPECT_EQ(messages_.count(), 0u);
}

TEST_F(Services, EnglishTwinIsLoadedForLanguageOne) {
  // The last field is the language; 1 selects the getter with the _EG suffix, whose single row
  // holds 7 where the Chinese table has '12.34'.
  const LoadResult r = LoadParameterTable(*db_, TableSelection{1, 104, 120, 1200, 1});
  ASSERT_EQ(r.status, LoadStatus::Loaded);
  EXPECT_EQ(r.getter, "GetIparaInfo_RM44_EG");
  EXPECT_EQ(g_ParamCount, 1);
  EXPECT_EQ(g_ParamImageByte0[0], 7);
}

TEST_F(Services, ServoTableUsesTheModelForFourParameterValues) {
  const LoadResult r = LoadParameterTable(*db_, TableSelection{0, 2, 110, 0, 0});
  ASSERT_EQ(r.status, LoadStatus::Loaded);
  const ParamImage img = CaptureParamImage();
  // Decimal 258 is 0x0102; read as hexadecimal, the same digits would give 0x0258.
  EXPECT_EQ(img.Value(0), 0x0102u);  // "b0258" is decimal for model 2
  EXPECT_EQ(img.Value(1), kServoNoValue);
  // '-2' fills all 32 bits as two's complement, unlike the 16-bit inverter values.
  EXPECT_EQ(img.Value(2), 0xFFFFFFFEu);
  EXPECT_EQ(img.Value(3), 0u);  // all four bytes cleared for servo tables
  EXPECT_TRUE(r.issues.empty());
}

TEST_F(Services, FailedGetterShowsTheMessageAndChangesNothing) {
  // Taken before the load so that the bytes and codes can be compared with the same image
  // afterwards.
  const ParamImage before = CaptureParamImage();
  // Model 104 with version 112 selects GetIparaInfo_RM44_112: no rows.
  const LoadResult r = LoadParameterTable(*db_, TableSelection{1, 104, 112, 0, 0});
  EXPECT_EQ(r.status, LoadStatus::GetterFailed);
  EXPECT_EQ(r.getter, "GetIparaInfo_RM44_112");
  ASSERT_EQ(messages_.count(), 1u);
  EXPECT_EQ(messages_.last().text, QStringLiteral("读取功能码信息失败!"));
  EXPECT_EQ(messages_.last().caption, QStringLiteral("提示"));
  EXPECT_EQ(messages_.last().flags, uint32_t{msg::kIconError});
  const ParamImage after = CaptureParamImage();
  EXPECT_EQ(after.byte0, before.byte0);
  EXPECT_EQ(after.byte3, before.byte3);
  EXPECT_EQ(after.codes, before.codes);
  EXPECT_EQ(after.count, 99);

  messages_.Clear();
  // A servo selection in language 1 has no rows here either, so it fails the same way but with the
  // English texts.
  LoadParameterTable(*db_, TableSelection{0, 0, 111, 0, 1});
  ASSERT_EQ(messages_.count(), 1u);
  EXPECT_EQ(messages_.last().text, "Read function code information failed!");
  EXPECT_EQ(messages_.last().caption, "Remind");
}

// Having no table is not a failure: the image is emptied and no message appears, whereas a failed
// getter keeps the image and reports it.
TEST_F(Services, ModelWithoutTableClearsTheImage) {
  const LoadResult r = LoadParameterTable(*db_, TableSelection{2, 300, 520, 5328, 0});
  EXPECT_EQ(r.status, LoadStatus::NoTable);
  const ParamImage img = CaptureParamImage();
  EXPECT_EQ(img.count, 0);
  // SetUp left 0xA5A5A5A5 and "old" in this slot, so both checks show that the load cleared it.
  EXPECT_EQ(img.Value(5), 0u);
  EXPECT_EQ(img.codes[5], "");
  EXPECT_EQ(messages_.count(), 0u);
}

TEST_F(Services, LoadForTheOpenProjectReadsTheGlobals) {
  g_ProductLine = 1;
  g_DeviceModelCode = 104;
  g_DriveSoftwareVersion = 121;
  g_DriveSoftwareSubVersion = 0;
  g_LanguageType = 1;
  // Without a selection argument the load takes product line, model, versions and language from
  // the globals set above.
  const LoadResult r = LoadParameterTable(*db_);
  EXPECT_EQ(r.getter, "GetIparaInfo_RM44_EG");
  // The globals outlive this test, so they go back to 0 for the tests that follow. The check above
  // is an EXPECT, which does not return early, so a mismatch still reaches these lines.
  g_ProductLine = 0;
  g_DeviceModelCode = 0;
  g_DriveSoftwareVersion = 0;
  g_LanguageType = 0;
}

TEST_F(Services, LanguageListLoadsByProductLineAndFillsPageTexts) {
  langtext::LanguageList list;
  ASSERT_TRUE(list.Load(*db_, 1, 0));
  // All ('I', 'CH') rows are loaded, whatever page they belong to; the page is chosen only when
  // the texts are filled.
  EXPECT_EQ(list.rows().size(), 5u);
  QStringList texts;
  // Three of the five rows match, as 'system' in lower case does not. The list still gets the 18
  // entries asked for, with empty texts after the third.
  EXPECT_EQ(langtext::FillPageTexts(list.rows(), "System", 18, texts), 3);
  ASSERT_EQ(texts.size(), 18);
  EXPECT_EQ(texts[2], QStringLiteral("新建"));
  EXPECT_EQ(texts[17], "");

  // Servo, PLC and "no project" all read the servo-PLC list.
  for (uint8_t line : {0, 2}) {
    ASSERT_TRUE(list.Load(*db_, line, 1));
    EXPECT_EQ(list.rows().size(), 2u);
    EXPECT_EQ(list.rows()[0].text, "Project");
  }
  EXPECT_EQ(messages_.count(), 0u);
}

TEST_F(Services, FailedLanguageListDropsTheOldListAndSaysSo) {
  langtext::LanguageList list;
  ASSERT_TRUE(list.Load(*db_, 1, 0));
  // The failed load must not leave the Chinese rows of the first load in place, or the old texts
  // would pass for the new language.
  ASSERT_FALSE(list.Load(*db_, 1, 1));  // no ('I','EG') rows in the fixture
  EXPECT_FALSE(list.loaded());
  EXPECT_TRUE(list.rows().empty());
  ASSERT_EQ(messages_.count(), 1u);
  EXPECT_EQ(messages_.last().text, "Failed to read the language table!");
  EXPECT_EQ(messages_.last().caption, "Remind");

  messages_.Clear();
  ASSERT_FALSE(list.Load(*db_, 0, 0));
  ASSERT_EQ(messages_.count(), 1u);
  EXPECT_EQ(messages_.last().text, QStringLiteral("读取语言对照表失败!"));
  EXPECT_EQ(messages_.last().flags, uint32_t{msg::kIconError});

  // Another language value loads nothing and shows nothing.
  messages_.Clear();
  EXPECT_FALSE(list.Load(*db_, 1, 10));
  EXPECT_EQ(messages_.count(), 0u);
}

TEST_F(Services, SystemRowsOfTheAppListGoToTheFrameAndPageTextsAreEmptiedAfter) {
  // This list is shared by the whole process, unlike the local lists above, and ReadSystemTexts
  // takes its rows from it, so it must be loaded first.
  langtext::LanguageList& app = langtext::AppLanguageList();
  ASSERT_TRUE(app.Load(*db_, 1, 0));
  const langtext::SystemTexts s = langtext::ReadSystemTexts();
  EXPECT_EQ(s.rowsFound, 3);
  EXPECT_EQ(s.treePaneTitle, QStringLiteral("工程"));
  // The first System row is the tree title and the tips begin at the third: '新建' becomes tips[0].
  // There are 16 tips even though only three rows were found.
  ASSERT_EQ(s.tips.size(), 16u);
  EXPECT_EQ(s.tips[0].command, 32771);
  EXPECT_EQ(s.tips[0].text, QStringLiteral("新建"));
  EXPECT_EQ(s.tips[1].text, "");  // missing rows give empty texts
  EXPECT_TRUE(g_PageTexts.isEmpty());

  EXPECT_EQ(langtext::FillPageTexts("ADDDEV", langtext::kAddDevRowLimit), 1);
  EXPECT_EQ(g_PageTexts.size(), 4);
  EXPECT_EQ(g_PageTexts[0], QStringLiteral("设备类型"));
  app.Clear();
  // With the list cleared nothing matches, but g_PageTexts is still refilled with four empty
  // texts, so '设备类型' does not linger.
  EXPECT_EQ(langtext::FillPageTexts("ADDDEV", 4), 0);
  EXPECT_EQ(g_PageTexts, QStringList(4, QString()));
}

}  // namespace

namespace {

// Runs the start-up open against a missing file, a database lacking a table and a complete one.
// The recorder is cleared between cases because each expects an exact message count.
TEST(OpenParameterDatabase, StartUpMessagesByFailure) {
  testsupport::TempDir dir;
  msg::MessageRecorder rec;
  EXPECT_EQ(ParameterDatabasePath("/opt/velmora"), "/opt/velmora/Data/Data.db");

  // Missing file: M1, task-modal error box, caption "出错".
  DbOpenResult r = OpenParameterDatabase(QString::fromStdString(dir.file("none.db")), 0);
  EXPECT_EQ(r.status, DbOpenStatus::InitFailed);
  EXPECT_EQ(r.db, nullptr);
  ASSERT_EQ(rec.count(), 1u);
  EXPECT_EQ(rec.last().text, QStringLiteral("无法初始化数据库联接,请检查网络!"));
  EXPECT_EQ(rec.last().caption, QStringLiteral("出错"));
  // 0x2000 is the task-modal flag and 0x10 the error icon; the wrong-version box below has the
  // icon alone.
  EXPECT_EQ(rec.last().flags, 0x2010u);

  // The meta rows without the record tables: M3.
  rec.Clear();
  const std::string meta = dir.file("meta.db");
  // Dropping a single table is enough for WrongVersion, although the file itself is a valid SQLite
  // database.
  ASSERT_TRUE(nobratest::ExecSql(meta, nobratest::SchemaSql() + "DROP TABLE lcinfo;"));
  r = OpenParameterDatabase(QString::fromStdString(meta), 0);
  EXPECT_EQ(r.status, DbOpenStatus::WrongVersion);
  EXPECT_EQ(r.db, nullptr);
  ASSERT_EQ(rec.count(), 1u);
  EXPECT_EQ(rec.last().text, QStringLiteral("数据库版本信息不正确!"));
  EXPECT_EQ(rec.last().flags, 0x10u);

  // English texts when asked in English.
  rec.Clear();
  OpenParameterDatabase(QString::fromStdString(dir.file("none.db")), 1);
  ASSERT_EQ(rec.count(), 1u);
  EXPECT_EQ(rec.last().text, "Unable to initialize the database connection, please check the network!");

  rec.Clear();
  const std::string sound = dir.file("sound.db");
  // Empty rows are valid input for SQLite, so this database holds just what the schema script
  // creates, and that is enough to open it.
  ASSERT_TRUE(nobratest::MakeFixture(sound, ""));
  r = OpenParameterDatabase(QString::fromStdString(sound), 0);
  EXPECT_EQ(r.status, DbOpenStatus::Opened);
  // Stops the test here on null, since the next line dereferences the pointer.
  ASSERT_NE(r.db, nullptr);
  EXPECT_TRUE(r.db->IsOpen());
  EXPECT_EQ(rec.count(), 0u);
}

}  // namespace
