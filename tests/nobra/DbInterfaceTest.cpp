/*
 * Exercises CDbInterface on small SQLite files made in temporary directories: opening, reading
 * each record kind, saving users, concurrent reads and damaged files. The usual path is that
 * MakeFixture writes a database from SQL text, a CDbInterface gets its path and password, InitDB
 * must return 1, and the getters follow. The shared rows in kRows are what the expectations spell
 * out, so a changed row means changed counts and texts in the tests. Two case tables feed
 * parameterised tests, one for whole files and one for single values that do not fit their record.
 */
#include "nobra/DbInterface.h"
#include "nobra/FixtureDb.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

using nobratest::kPassword;
using nobratest::MakeFixture;

// Rows of a small but complete fixture: every record kind, two getters that
// differ only by language, texts beyond the records' field widths.
const std::string kRows = R"SQL(
INSERT INTO device VALUES ('CH', 2, 'Orvan Drives-2', '第二行'), ('CH', 1, 'Orvan Drives', '第一行'),
                          ('ENG', 1, 'Orvan Drives', 'first');
INSERT INTO lcinfo VALUES ('I', 'CH', 1, 'System', '变频'), ('I', 'EG', 1, 'System', 'inverter'),
                          ('S', 'CH', 1, 'System', '伺服'), ('S', 'EG', 1, 'System', 'servo'),
                          ('S', 'EG', 2, 'ABOUT', 'about');
INSERT INTO ipara VALUES
  ('GetIparaInfo_QX71_516', 2, 1, 'F101', '第二', '0', '0', '10', '5', '1', 'Hz', '运行', '1', 2),
  ('GetIparaInfo_QX71_516', 1, 0, 'F100', '第一', '1', '-5', '600.00', '50.00', '2', 'Hz', '只读', '1', 1),
  ('GetIparaInfo_QX71_EG_516', 1, 0, 'F100', 'First', '1', '-5', '600.00', '50.00', '2', 'Hz', 'Read-only', '1', 1);
INSERT INTO spara VALUES
  ('GetSparaInfo_111', 1, 7, 'Po001', '控制模式', '', 'r/min', 'PST', '两参数', '9', 'd 1 5', '运行', 'FC', 4096, 4, 1);
INSERT INTO user VALUES (1, 10, '', '', 0), (2, 11, 'ENGINEER', 'e', 1), (3, 12, 'ADMIN', 'a', 2);
)SQL";

// Gives each test its own directory and database, so a test that saves users or adds a trigger
// cannot affect another. The path is kept as std::string for the SQLite helpers, and Path()
// converts it for CDbInterface. A failed ASSERT in SetUp makes googletest skip the test body, so
// the tests can rely on the file being there.
class Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("Data.db");
    std::string err;
    ASSERT_TRUE(MakeFixture(path_, kRows, &err)) << err;
  }
  QString Path() const { return QString::fromStdString(path_); }
  testsupport::TempDir dir_;
  std::string path_;
};

// ---- opening -------------------------------------------------------------

struct OpenCase {
  const char* name;
  // Prepares the file at the path; returns the path to open.
  std::function<std::string(const testsupport::TempDir&)> prepare;
  QString password;
  // Expected InitDB result. It also selects the branch of the test: with 0, the table count must
  // be refused and an error text must be present.
  int initResult;
  int countResult;  // GetTableCount result after a successful InitDB
  // Expected number of tables. The value 5 also tells the test that the parameter getter must
  // deliver; with any other value the getter must fail.
  int count;
};

// With withSchema the SQL runs on top of the fixture schema, otherwise it is all that the file
// contains. A helper that returns a value cannot use ASSERT, so a failure is recorded with
// ADD_FAILURE and the path is returned anyway.
std::string Make(const testsupport::TempDir& d, const std::string& sql, bool withSchema) {
  const std::string p = d.file("Data.db");
  std::string err;
  const bool ok = withSchema ? MakeFixture(p, sql, &err) : nobratest::ExecSql(p, sql, &err);
  if (!ok) ADD_FAILURE() << err;
  return p;
}

// The cases fall into three groups: the sound file, files that InitDB must refuse, and files that
// open but count 0 tables. The last group shows that InitDB is content with valid meta rows, while
// the table count and the getters ask for more.
const OpenCase kOpenCases[] = {
    {"Sound", [](auto& d) { return Make(d, kRows, true); }, kPassword, 1, 1, 5},
    {"WrongPassword", [](auto& d) { return Make(d, kRows, true); }, "kvtm7215", 0, 0, 0},
    {"PasswordOtherCase", [](auto& d) { return Make(d, kRows, true); }, "KVTM7214", 0, 0, 0},
    {"EmptyPassword", [](auto& d) { return Make(d, kRows, true); }, "", 0, 0, 0},
    {"MissingFile", [](auto& d) { return d.file("nothing.db"); }, kPassword, 0, 0, 0},
    {"Directory", [](auto& d) { return d.path(); }, kPassword, 0, 0, 0},
    {"EmptyFile",
     [](auto& d) {
       // SQLite accepts a zero-length file as an empty database, so the refusal has to come from
       // the missing contents and not from opening the file.
       testsupport::WriteFileBytes(d.file("e.db"), "");
       return d.file("e.db");
     },
     kPassword, 0, 0, 0},
    {"GarbageFile",
     [](auto& d) {
       // These 4110 bytes do not start with the SQLite header. SQLite reads a file lazily, so such
       // a file may be noticed only at the first statement and not at the open call.
       testsupport::WriteFileBytes(d.file("g.db"), std::string(4096, '\x5a') + "not a database");
       return d.file("g.db");
     },
     kPassword, 0, 0, 0},
    {"TruncatedDatabase",
     [](auto& d) {
       const std::string p = Make(d, kRows, true);
       // The SQLite header is exactly 100 bytes long, so it survives whole while the schema and
       // all rows behind it are cut off.
       std::filesystem::resize_file(p, 100);
       return p;
     },
     kPassword, 0, 0, 0},
    {"SqliteWithoutTables", [](auto& d) { return Make(d, "PRAGMA user_version = 1;", false); }, kPassword, 0, 0, 0},
    {"OtherSqliteDatabase", [](auto& d) { return Make(d, "CREATE TABLE t (a); INSERT INTO t VALUES (1);", false); },
     kPassword, 0, 0, 0},
    {"MetaWithoutRecordTables",
     [](auto& d) {
       // The meta table is written by hand without the schema, so the password is accepted
       // although no record table exists: InitDB gives 1 and the count is 0.
       return Make(d,
                   "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                   "INSERT INTO meta VALUES ('schema_version','1'),('password_salt','Nobra/Velmora:3f9c2a71'),"
                   "('password_check','df82d3c1b77f3d5ac9097e20bd34f82af0181b97f1d2d20f2ecc2d236b22b3c2');",
                   false);
     },
     kPassword, 1, 1, 0},
    {"OtherSchemaVersion", [](auto& d) { return Make(d, "UPDATE meta SET value='2' WHERE key='schema_version';", true); },
     kPassword, 1, 1, 0},
    {"TableWithOtherLayout",
     [](auto& d) {
       // Only spara is replaced, by a table of the same name with three columns. The expected
       // count is 0 and not 4, so one table with a wrong layout discounts the other four as well.
       return Make(d, "DROP TABLE spara; CREATE TABLE spara (getter TEXT, seq INTEGER, slot INTEGER);", true);
     },
     kPassword, 1, 1, 0},
};

// Found by googletest through argument-dependent lookup; without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpenTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenTest, InitDbAndTableCountAnswerAsTheCaseSays) {
  const OpenCase& c = GetParam();
  testsupport::TempDir dir;
  const std::string path = c.prepare(dir);
  CDbInterface db(QString::fromStdString(path), c.password);
  ASSERT_EQ(db.InitDB(), c.initResult) << db.LastError().toStdString();
  // No count can be -7, so any write to the variable by a failed call shows up.
  int count = -7;
  if (c.initResult) {
    EXPECT_EQ(db.GetTableCount(count), c.countResult);
    EXPECT_EQ(count, c.count);
  } else {
    EXPECT_FALSE(db.LastError().isEmpty());
    // An object whose InitDB failed must go on refusing calls, and must leave the output argument
    // untouched.
    EXPECT_EQ(db.GetTableCount(count), 0);
    EXPECT_EQ(count, -7);
  }
  // Whatever happened, getters fail cleanly or deliver, never crash, and a
  // failed getter leaves the caller's list as it was.
  std::vector<IPARA> list(1);
  // A marked record in the list shows whether a failing getter cleared, replaced or extended it.
  list[0].code = "keep";
  const int got = db.GetIparaInfo_QX71_516(list);
  // Only the sound case has a count of 5. The cases with another schema version or another spara
  // layout still hold the ipara rows asked for here, yet the getter must refuse them.
  if (c.count == 5) {
    EXPECT_EQ(got, 1);
  } else {
    EXPECT_EQ(got, 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].code, "keep");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenTest, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The file and password are good, so each refusal comes only from the missing InitDB call. The
// constructor alone must not make the object usable.
TEST(DbInterface, NothingWorksBeforeInitDb) {
  testsupport::TempDir dir;
  ASSERT_TRUE(MakeFixture(dir.file("Data.db"), kRows));
  CDbInterface db(QString::fromStdString(dir.file("Data.db")), kPassword);
  int count = 3;
  EXPECT_EQ(db.GetTableCount(count), 0);
  std::vector<USER> users;
  EXPECT_EQ(db.GetFullUser(users), 0);
  EXPECT_EQ(db.SaveFullUser({USER{}}), 0);
  EXPECT_FALSE(db.IsOpen());
}

TEST(DbInterface, OpensReadOnlyAndLeavesTheFileUnchanged) {
  testsupport::TempDir dir;
  const std::string p = dir.file("Data.db");
  ASSERT_TRUE(MakeFixture(p, kRows));
  const std::string before = testsupport::ReadFileBytes(p);
  {
    // The inner block destroys the object before the bytes are compared, so anything written while
    // it closes would be noticed too.
    CDbInterface db(QString::fromStdString(p), kPassword);
    ASSERT_EQ(db.InitDB(), 1);
    std::vector<LCINFO> rows;
    ASSERT_EQ(db.GetSLCInfo_EG(rows), 1);
  }
  EXPECT_EQ(testsupport::ReadFileBytes(p), before);
  // SQLite puts a rollback journal of this name beside the database for a write transaction; a
  // leftover one would mean that reading had started a write.
  EXPECT_FALSE(std::filesystem::exists(p + "-journal"));
}

// ---- getters ---------------------------------------------------------------

TEST_F(Fixture, DeviceRowsComeByLanguageInSequenceOrder) {
  // The fixture inserts the Chinese row with sequence 2 before the one with sequence 1, so reading
  // in insertion order would fail here.
  CDbInterface db(Path(), kPassword);
  ASSERT_EQ(db.InitDB(), 1);
  std::vector<DEVICE> ch, en;
  ASSERT_EQ(db.GetFullDevice_CH(ch), 1);
  ASSERT_EQ(db.GetFullDevice_ENG(en), 1);
  ASSERT_EQ(ch.size(), 2u);
  EXPECT_EQ(ch[0].key, "Orvan Drives");
  EXPECT_EQ(ch[0].text, QStringLiteral("第一行"));
  EXPECT_EQ(ch[1].key, "Orvan Drives-2");
  ASSERT_EQ(en.size(), 1u);
  EXPECT_EQ(en[0].text, "first");
}

TEST_F(Fixture, EachLanguageGetterReadsItsOwnList) {
  CDbInterface db(Path(), kPassword);
  ASSERT_EQ(db.InitDB(), 1);
  struct Case {
    // A member pointer lets one loop call all four getters. The row counts check both filters: a
    // servo English getter that ignored the language, or one that ignored the product line, would
    // return 3 rows instead of 2.
    int (CDbInterface::*getter)(std::vector<LCINFO>&);
    QString firstText;
    size_t rows;
  } cases[] = {
      {&CDbInterface::GetILCInfo_CH, QStringLiteral("变频"), 1},
      {&CDbInterface::GetILCInfo_EG, "inverter", 1},
      {&CDbInterface::GetSLCInfo_CH, QStringLiteral("伺服"), 1},
      {&CDbInterface::GetSLCInfo_EG, "servo", 2},
  };
  for (const Case& c : cases) {
    std::vector<LCINFO> rows;
    ASSERT_EQ((db.*c.getter)(rows), 1);
    ASSERT_EQ(rows.size(), c.rows);
    EXPECT_EQ(rows[0].text, c.firstText);
  }
}

TEST_F(Fixture, InverterRecordCarriesEveryFieldInOrder) {
  CDbInterface db(Path(), kPassword);
  ASSERT_EQ(db.InitDB(), 1);
  std::vector<IPARA> t;
  ASSERT_EQ(db.GetIparaInfo_QX71_516(t), 1);
  ASSERT_EQ(t.size(), 2u);
  const IPARA& r = t[0];  // seq 1 comes first although inserted second
  // The numeric limits and defaults are compared as text, so a getter that turned them into
  // numbers would lose the trailing zeros of "600.00" and "50.00". Only slot and editor are
  // integers.
  EXPECT_EQ(r.slot, 0);
  EXPECT_EQ(r.code, "F100");
  EXPECT_EQ(r.name, QStringLiteral("第一"));
  EXPECT_EQ(r.value, "1");
  EXPECT_EQ(r.minimum, "-5");
  EXPECT_EQ(r.maximum, "600.00");
  EXPECT_EQ(r.def, "50.00");
  EXPECT_EQ(r.decimals, "2");
  EXPECT_EQ(r.unit, "Hz");
  EXPECT_EQ(r.mode, QStringLiteral("只读"));
  EXPECT_EQ(r.group, "1");
  EXPECT_EQ(r.editor, 1);
  EXPECT_EQ(t[1].code, "F101");

  std::vector<IPARA> en;
  ASSERT_EQ(db.GetIparaInfo_QX71_EG_516(en), 1);
  // The same code F100 is stored under both getter names. A size of 1 shows that the two Chinese
  // rows are not mixed in.
  ASSERT_EQ(en.size(), 1u);
  EXPECT_EQ(en[0].name, "First");
}

TEST_F(Fixture, ServoRecordCarriesEveryFieldInOrder) {
  CDbInterface db(Path(), kPassword);
  ASSERT_EQ(db.InitDB(), 1);
  std::vector<SPARA> t;
  ASSERT_EQ(db.GetSparaInfo_111(t), 1);
  ASSERT_EQ(t.size(), 1u);
  const SPARA& r = t[0];
  EXPECT_EQ(r.slot, 7);
  EXPECT_EQ(r.code, "Po001");
  EXPECT_EQ(r.name, QStringLiteral("控制模式"));
  // An empty text is a valid value and must not fail the getter. The minimum and default further
  // down hold words and spaces, so these fields cannot be assumed to be numbers.
  EXPECT_EQ(r.value, "");
  EXPECT_EQ(r.unit, "r/min");
  EXPECT_EQ(r.ctrlMode, "PST");
  EXPECT_EQ(r.minimum, QStringLiteral("两参数"));
  EXPECT_EQ(r.maximum, "9");
  EXPECT_EQ(r.def, "d 1 5");
  EXPECT_EQ(r.mode, QStringLiteral("运行"));
  EXPECT_EQ(r.group, "FC");
  EXPECT_EQ(r.reg, 4096);
  EXPECT_EQ(r.size, 4);
  EXPECT_EQ(r.signedFlag, 1);
}

TEST_F(Fixture, GenericGetterAndNamedGetterAgree) {
  CDbInterface db(Path(), kPassword);
  ASSERT_EQ(db.InitDB(), 1);
  std::vector<IPARA> a, b;
  ASSERT_EQ(db.GetIparaInfo_QX71_516(a), 1);
  // The record type of the vector decides which table is read, and the name only picks rows within
  // it. That is why the servo name below finds nothing for IPARA although spara has a row for it.
  ASSERT_EQ(db.GetParameterTable("GetIparaInfo_QX71_516", b), 1);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].code, b[i].code);
  // A servo getter's name asked for inverter records has no rows there.
  std::vector<IPARA> none;
  EXPECT_EQ(db.GetParameterTable("GetSparaInfo_111", none), 0);
}

TEST_F(Fixture, GetterWithoutRowsFailsAndKeepsTheList) {
  CDbInterface db(Path(), kPassword);
  ASSERT_EQ(db.InitDB(), 1);
  std::vector<IPARA> keep(2);
  // This name is the beginning of GetIparaInfo_QX71_516, which does have rows, so the match must
  // be on the whole name and not on a prefix.
  EXPECT_EQ(db.GetIparaInfo_QX71(keep), 0);  // no rows for this getter
  EXPECT_EQ(keep.size(), 2u);
  EXPECT_FALSE(db.LastError().isEmpty());
  std::vector<SPARA> none;
  // The name has to reach SQLite as a value. Pasted into the statement text, its quote would end
  // the literal, and the getter on the next line would find no table.
  EXPECT_EQ(db.GetParameterTable("'; DROP TABLE spara; --", none), 0);
  EXPECT_EQ(db.GetSparaInfo_111(none), 1);  // the odd name did nothing
  db.FreeMemory(keep, kFreeIpara);
  EXPECT_TRUE(keep.empty());
  // Emptying the vector is not enough: clear() would keep the capacity of at least 2, whereas
  // FreeMemory must give the storage back.
  EXPECT_EQ(keep.capacity(), 0u);
}

TEST_F(Fixture, TextsAreDeliveredWhole) {
  const QString longName = QString(600, QChar(0x6C49));  // 1200 GBK bytes, far beyond name[100]
  // The row is added before the object opens the file. The character takes three bytes in UTF-8,
  // so the stored name is 1800 bytes long.
  ASSERT_TRUE(nobratest::ExecSql(path_, "INSERT INTO ipara VALUES ('GetIparaInfo_QA2', 1, 5, 'F105', '" +
                                            longName.toStdString() +
                                            "', '', '', '', '0', '0', '', '', '1', 1);"));
  CDbInterface db(Path(), kPassword);
  ASSERT_EQ(db.InitDB(), 1);
  std::vector<IPARA> t;
  ASSERT_EQ(db.GetIparaInfo_QA2(t), 1);
  EXPECT_EQ(t[0].name, longName);
}

// One damaged value or table: the SQL is run after kRows, and get calls the getter that meets the
// damage and returns true if it succeeded.
struct BadRowCase {
  const char* name;
  const char* sql;
  bool (*get)(CDbInterface&);
};

// SQLite columns accept values of other types, so the getters must check what they read. The slot
// 1099511627776 is 2^40, which fits SQLite's 64-bit integer but not an int. A role of 256 cut to a
// byte would become 0 and -1 would become 255, both plausible roles, so they must be refused and
// not converted. The lambdas capture nothing, as the plain function pointer requires.
const BadRowCase kBadRows[] = {
    {"SlotIsText", "UPDATE ipara SET slot = 'x' WHERE seq = 2;",
     [](CDbInterface& db) { std::vector<IPARA> t; return db.GetIparaInfo_QX71_516(t) != 0; }},
    {"SlotBeyondInt", "UPDATE ipara SET slot = 1099511627776 WHERE seq = 2;",
     [](CDbInterface& db) { std::vector<IPARA> t; return db.GetIparaInfo_QX71_516(t) != 0; }},
    {"EditorIsReal", "UPDATE ipara SET editor = 1.5 WHERE seq = 1;",
     [](CDbInterface& db) { std::vector<IPARA> t; return db.GetIparaInfo_QX71_516(t) != 0; }},
    {"SizeIsText", "UPDATE spara SET size = 'four';",
     [](CDbInterface& db) { std::vector<SPARA> t; return db.GetSparaInfo_111(t) != 0; }},
    {"RoleAboveByte", "UPDATE user SET role = 256 WHERE seq = 3;",
     [](CDbInterface& db) { std::vector<USER> t; return db.GetFullUser(t) != 0; }},
    {"RoleNegative", "UPDATE user SET role = -1 WHERE seq = 1;",
     [](CDbInterface& db) { std::vector<USER> t; return db.GetFullUser(t) != 0; }},
    {"DeviceTableDropped", "DROP TABLE device;",
     [](CDbInterface& db) { std::vector<DEVICE> t; return db.GetFullDevice_CH(t) != 0; }},
};

void PrintTo(const BadRowCase& c, std::ostream* os) { *os << c.name; }

class BadRowTest : public ::testing::TestWithParam<BadRowCase> {};

TEST_P(BadRowTest, RowThatDoesNotFitItsRecordFailsTheGetter) {
  testsupport::TempDir dir;
  const std::string p = dir.file("Data.db");
  ASSERT_TRUE(MakeFixture(p, kRows + GetParam().sql));
  CDbInterface db(QString::fromStdString(p), kPassword);
  // Opening must still succeed in every case, even with the device table dropped, so the error is
  // found by the getter itself. One bad row among good ones fails the whole call instead of
  // shortening the list.
  ASSERT_EQ(db.InitDB(), 1);
  EXPECT_FALSE(GetParam().get(db));
  EXPECT_FALSE(db.LastError().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadRowTest, ::testing::ValuesIn(kBadRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- users -------------------------------------------------------------------

TEST_F(Fixture, UsersRoundTripThroughSaveFullUser) {
  CDbInterface db(Path(), kPassword);
  ASSERT_EQ(db.InitDB(), 1);
  std::vector<USER> users;
  ASSERT_EQ(db.GetFullUser(users), 1);
  ASSERT_EQ(users.size(), 3u);
  EXPECT_EQ(users[0].id, 10);
  EXPECT_EQ(users[1].name, "ENGINEER");
  EXPECT_EQ(users[2].role, 2);

  users[0].name = QStringLiteral("13800000000");
  users[0].password = QStringLiteral("密码pass");
  // The fourth record has an id that does not follow the others and a role beyond the three of the
  // fixture, so saving must neither renumber ids nor limit roles to 0 to 2.
  users.push_back(USER{40, "extra", "x", 7});
  ASSERT_EQ(db.SaveFullUser(users), 1) << db.LastError().toStdString();

  // The same object and a fresh one both read the saved table.
  for (int pass = 0; pass < 2; ++pass) {
    // Reading back through a new object shows that the save reached the file and not just the
    // memory of the object that made it.
    CDbInterface other(Path(), kPassword);
    ASSERT_EQ(other.InitDB(), 1);
    CDbInterface& reader = pass == 0 ? db : other;
    std::vector<USER> back;
    ASSERT_EQ(reader.GetFullUser(back), 1);
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[0].id, 10);
    EXPECT_EQ(back[0].name, "13800000000");
    EXPECT_EQ(back[0].password, QStringLiteral("密码pass"));
    // A record that was not edited must survive as well, because the save writes the whole list
    // and not only the changes.
    EXPECT_EQ(back[1].password, "e");
    EXPECT_EQ(back[3].id, 40);
    EXPECT_EQ(back[3].role, 7);
  }
}

TEST_F(Fixture, FailedSaveKeepsTheWholeTable) {
  // A trigger refuses the second record: the first record's change and the
  // deletion of the old rows must be rolled back with it.
  ASSERT_TRUE(nobratest::ExecSql(path_,
                                 "CREATE TRIGGER refuse BEFORE INSERT ON user WHEN NEW.name = 'boom' "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
  CDbInterface db(Path(), kPassword);
  ASSERT_EQ(db.InitDB(), 1);
  std::vector<USER> users;
  ASSERT_EQ(db.GetFullUser(users), 1);
  std::vector<USER> changed = users;
  changed[0].name = "someone";
  changed[1].name = "boom";
  EXPECT_EQ(db.SaveFullUser(changed), 0);
  // The trigger's own message must come through in LastError, so a caller can see why the save was
  // refused.
  EXPECT_TRUE(db.LastError().contains("refused"));
  std::vector<USER> back;
  ASSERT_EQ(db.GetFullUser(back), 1);
  ASSERT_EQ(back.size(), users.size());
  // The comparison is with the list read before the edits, so a half-done save that left "someone"
  // in the first record would fail.
  for (size_t i = 0; i < users.size(); ++i) {
    EXPECT_EQ(back[i].name, users[i].name);
    EXPECT_EQ(back[i].password, users[i].password);
  }
}

TEST_F(Fixture, SaveFailsWhileAnotherWriterHoldsTheDatabase) {
  CDbInterface db(Path(), kPassword);
  ASSERT_EQ(db.InitDB(), 1);
  std::vector<USER> users;
  ASSERT_EQ(db.GetFullUser(users), 1);
  // Another connection keeps a write transaction open past the busy time-out.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  // BEGIN EXCLUSIVE takes the lock at once, whereas a plain BEGIN would wait for the first write
  // and leave the save free to succeed.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  users[0].name = "late";
  EXPECT_EQ(db.SaveFullUser(users), 0);
  // The lock has to go before the table is read back, since with a rollback journal an exclusive
  // lock keeps readers out too.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  std::vector<USER> back;
  ASSERT_EQ(db.GetFullUser(back), 1);
  // The first user's name is empty in the fixture, so "late" must not have been stored, not even
  // after the lock was released.
  EXPECT_EQ(back[0].name, "");
}

TEST_F(Fixture, ConcurrentGettersOnOneObject) {
  CDbInterface db(Path(), kPassword);
  ASSERT_EQ(db.InitDB(), 1);
  // The threads only count failures, and the main thread checks the total after joining them all.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        std::vector<IPARA> ip;
        std::vector<LCINFO> lc;
        // At equal i, threads 0 and 2 use one getter while 1 and 3 use the other, and each thread
        // alternates, so different statements overlap on the one object. Both lists have exactly 2
        // rows in the fixture; any other size means that calls disturbed each other.
        if ((t + i) % 2 ? !db.GetIparaInfo_QX71_516(ip) || ip.size() != 2 : !db.GetSLCInfo_EG(lc) || lc.size() != 2)
          ++failures;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace

namespace {

// Every named getter member reads the rows of its own name: one row per
// getter in a fixture, whose code is the getter's name.
TEST(DbInterfaceGetters, EveryNamedGetterReadsItsOwnRows) {
  // The SQL is built from the name list, while the calls below come from the getter macros, so a
  // member that asks for a misspelt name finds no row and fails.
  std::string sql;
  for (const nobra::GetterName& g : nobra::ParameterGetterNames()) {
    const std::string n = g.name;
    if (g.kind == nobra::RecordKind::Ipara) {
      sql += "INSERT INTO ipara VALUES ('" + n + "', 1, 0, '" + n + "', '', '', '', '', '0', '0', '', '', '1', 1);";
    } else {
      sql += "INSERT INTO spara VALUES ('" + n + "', 1, 0, '" + n + "', '', '', '', '', '', '', '0', '', 'FC', 0, 2, 0);";
    }
  }
  testsupport::TempDir dir;
  ASSERT_TRUE(nobratest::MakeFixture(dir.file("Data.db"), sql));
  CDbInterface db(QString::fromStdString(dir.file("Data.db")), kPassword);
  ASSERT_EQ(db.InitDB(), 1);

  int checked = 0;
// NOBRA_IPARA_GETTERS applies this macro to each Chinese and English pair. Both the expected text
// and the member pointer are made from the same token, so they cannot drift apart. Each pair adds
// 2 to checked.
#define CHECK_IPARA(ch, en)                                \
  for (auto [name, member] : {std::pair{#ch, &CDbInterface::ch}, std::pair{#en, &CDbInterface::en}}) { \
    std::vector<IPARA> rows;                               \
    ASSERT_EQ((db.*member)(rows), 1) << name;              \
    ASSERT_EQ(rows.size(), 1u);                            \
    EXPECT_EQ(rows[0].code, QLatin1String(name));          \
    ++checked;                                             \
  }
#define CHECK_SPARA(ch, en)                                \
  for (auto [name, member] : {std::pair{#ch, &CDbInterface::ch}, std::pair{#en, &CDbInterface::en}}) { \
    std::vector<SPARA> rows;                               \
    ASSERT_EQ((db.*member)(rows), 1) << name;              \
    ASSERT_EQ(rows.size(), 1u);                            \
    EXPECT_EQ(rows[0].code, QLatin1String(name));          \
    ++checked;                                             \
  }
  NOBRA_IPARA_GETTERS(CHECK_IPARA)
  NOBRA_SPARA_GETTERS(CHECK_SPARA)
#undef CHECK_IPARA
#undef CHECK_SPARA
  EXPECT_EQ(checked, 38);
  // The name list and the getter macros must have the same size. A getter added to only one of
  // them breaks one of the two checks; one added to both needs the new total in both lines.
  EXPECT_EQ(nobra::ParameterGetterNames().size(), 38u);
}

}  // namespace

namespace {

// A database file damaged in many places: every call answers with a result
// (success or failure), none crashes or reads out of bounds, and a list the
// getter delivers is whole.
TEST(DbInterfaceDamage, DamagedFilesAreReadSafely) {
  testsupport::TempDir dir;
  const std::string good = dir.file("good.db");
  ASSERT_TRUE(MakeFixture(good, kRows));
  const std::string bytes = testsupport::ReadFileBytes(good);
  // Makes sure there is enough file to damage; the modulo by the size less 16 below also needs a
  // size above 16.
  ASSERT_GT(bytes.size(), 1024u);
  // The fixed seed makes all 300 rounds the same on every run, so a failing round can be repeated.
  uint32_t seed = 12345;
  auto next = [&seed] {
    // A linear congruential generator whose unsigned overflow wraps by definition. Its low bits
    // repeat quickly, the lowest one simply alternating, so the shift drops eight of them before
    // the modulo operations use the number.
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  int opened = 0;
  for (int round = 0; round < 300; ++round) {
    std::string damaged = bytes;
    // Gives 1 to 8 edits, so no round leaves the loop without at least one attempted change.
    const int edits = 1 + static_cast<int>(next() % 8);
    for (int e = 0; e < edits; ++e) {
      // Leave the 16-byte magic alone half of the time so SQLite gets past it.
      const size_t lo = round % 2 ? 16 : 0;
      const size_t at = lo + next() % (damaged.size() - lo);
      damaged[at] = static_cast<char>(next());
    }
    // Every tenth round also cuts the file, to a length between 0 and one byte less than before,
    // which adds missing pages to the altered ones.
    if (round % 10 == 0) damaged.resize(next() % damaged.size());
    // Each round overwrites the same file. The object of the previous round is gone by then, since
    // it is destroyed at the end of the loop body and on continue.
    const std::string p = dir.file("d.db");
    ASSERT_TRUE(testsupport::WriteFileBytes(p, damaged));
    CDbInterface db(QString::fromStdString(p), kPassword);
    // Refusing a damaged file is a valid answer; only files that still open go on to the getters.
    if (!db.InitDB()) continue;
    ++opened;
    int count = 0;
    db.GetTableCount(count);
    std::vector<DEVICE> d;
    std::vector<LCINFO> l;
    std::vector<IPARA> ip;
    std::vector<SPARA> sp;
    std::vector<USER> u;
    // The results of these calls are ignored, because with random damage either answer is allowed;
    // the calls only have to return.
    db.GetFullDevice_CH(d);
    db.GetSLCInfo_EG(l);
    // Damage may hide rows but never makes up more than the file held.
    if (db.GetIparaInfo_QX71_516(ip)) {
      // The limits here and below are the row counts in kRows: 2 for this getter, 1 servo record
      // and 3 users.
      EXPECT_LE(ip.size(), 2u);
    }
    if (db.GetSparaInfo_111(sp)) {
      EXPECT_LE(sp.size(), 1u);
    }
    if (db.GetFullUser(u)) {
      EXPECT_LE(u.size(), 3u);
    }
  }
  // Without this check the test would pass even if InitDB refused every file and no getter ever
  // met damaged data.
  EXPECT_GT(opened, 0);  // some damage left the meta rows readable
}

}  // namespace
