// The database the build makes (Data/Data.db beside the programs): it opens
// with the program's password, holds every DEVICE row the device-type dialog
// reads and the user rows the login dialog needs, and every parameter-table
// getter of the model rule delivers a table whose defaults convert.

#include "comm/core/CodeRegisters.h"
#include "core/DeviceModels.h"
#include "core/LanguageTexts.h"
#include "params/core/ParamTableLoad.h"
#include "core/ParameterGetter.h"
#include "nobra/DbInterface.h"
#include "nobra/FixtureDb.h"

#include <gtest/gtest.h>

#include <QSet>

#include <filesystem>
#include <functional>

namespace {

class BuiltDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = nobratest::BuiltDatabasePath();
    ASSERT_TRUE(std::filesystem::exists(path_)) << path_ << " (target velmora_data)";
    db_ = std::make_unique<CDbInterface>(QString::fromStdString(path_), nobratest::kPassword);
    ASSERT_EQ(db_->InitDB(), 1) << db_->LastError().toStdString();
  }
  long long Count(const std::string& sql) const { return nobratest::CountRows(path_, sql); }
  // Runs `check` on every row of every parameter table of `kind` (the
  // Chinese and the English getters); returns how many rows it saw.
  template <class Record>
  int ForEveryListRow(nobra::RecordKind kind, const std::function<void(const char* getter, const Record&)>& check) {
    int checked = 0;
    for (const nobra::GetterName& g : nobra::ParameterGetterNames()) {
      if (g.kind != kind) continue;
      std::vector<Record> rows;
      if (db_->GetParameterTable(QString::fromLatin1(g.name), rows) != 1) {
        ADD_FAILURE() << g.name << ": " << db_->LastError().toStdString();
        continue;
      }
      for (const Record& r : rows) {
        check(g.name, r);
        ++checked;
      }
    }
    return checked;
  }
  std::string path_;
  std::unique_ptr<CDbInterface> db_;
};

TEST_F(BuiltDatabase, OpensWithTheProgramPasswordOnly) {
  int count = 0;
  ASSERT_EQ(db_->GetTableCount(count), 1);
  EXPECT_EQ(count, 5);
  CDbInterface wrong(QString::fromStdString(path_), "kvtm721");
  EXPECT_EQ(wrong.InitDB(), 0);
  // The password is not stored in plain text.
  EXPECT_EQ(Count("SELECT count(*) FROM meta WHERE value LIKE '%kvtm7214%'"), 0);
}

// Every node text of both trees and every hidden model node.
QStringList AllNodeTexts() {
  QStringList texts;
  std::function<void(const devmodel::TreeNode&)> walk = [&](const devmodel::TreeNode& n) {
    texts << n.text;
    for (const auto& c : n.children) walk(c);
  };
  walk(devmodel::DeviceTree(false, 0));
  walk(devmodel::DeviceTree(true, 0));
  for (const auto& m : devmodel::ModelNodes()) texts << QString::fromLatin1(m.text);
  texts.removeDuplicates();
  return texts;
}

TEST_F(BuiltDatabase, EveryDeviceKeyTheDialogReadsIsPresentInBothLanguages) {
  for (uint8_t lang : {0, 1}) {
    std::vector<DEVICE> rows;
    ASSERT_EQ(lang == 0 ? db_->GetFullDevice_CH(rows) : db_->GetFullDevice_ENG(rows), 1);
    QSet<QString> keys;
    for (const DEVICE& d : rows) {
      EXPECT_FALSE(keys.contains(d.key)) << "duplicate key " << d.key.toStdString();
      keys.insert(d.key);
      EXPECT_FALSE(d.text.isEmpty()) << d.key.toStdString();
      EXPECT_LE(d.key.toUtf8().size(), 39) << d.key.toStdString();
    }
    EXPECT_TRUE(keys.contains("Orvan Drives") && keys.contains("Orvan Drives-2"));
    EXPECT_FALSE(devmodel::InitialDescription(rows).isEmpty());
    for (const QString& node : AllNodeTexts()) {
      for (const QString& key : devmodel::DescriptionKeys(node, lang).keys) {
        EXPECT_TRUE(keys.contains(key)) << "language " << int(lang) << " lacks DEVICE key " << key.toStdString();
      }
    }
  }
}

TEST_F(BuiltDatabase, DescriptionsJoinTwoRowsInChineseAndFourInEnglish) {
  std::vector<DEVICE> ch, en;
  ASSERT_EQ(db_->GetFullDevice_CH(ch), 1);
  ASSERT_EQ(db_->GetFullDevice_ENG(en), 1);
  auto text = [](const std::vector<DEVICE>& rows, const char* key) {
    for (const DEVICE& d : rows)
      if (d.key == QLatin1String(key)) return d.text;
    return QString();
  };
  EXPECT_EQ(devmodel::NodeDescription(ch, "QX71/QX73", 0).value(),
            text(ch, "QX71/QX73") + text(ch, "QX71/QX73-2"));
  EXPECT_EQ(devmodel::NodeDescription(en, "QX71/QX73", 1).value(),
            text(en, "QX71/QX73") + text(en, "QX71/QX73-2") + text(en, "QX71/QX73-3") + text(en, "QX71/QX73-4"));
}

TEST_F(BuiltDatabase, UserTableHoldsTheRememberedLoginAndTheThreeRoles) {
  std::vector<USER> users;
  ASSERT_EQ(db_->GetFullUser(users), 1);
  ASSERT_GE(users.size(), 3u);
  for (uint8_t role = 0; role < 3; ++role) EXPECT_EQ(users[role].role, role);
  // The local password change compares an old password: the role records
  // need one.
  EXPECT_FALSE(users[1].password.isEmpty());
  EXPECT_FALSE(users[2].password.isEmpty());
}

// The parameter tables are written from data/30-ipara.sql and
// data/40-spara.sql; every getter must have its rows.
TEST_F(BuiltDatabase, EveryGetterOfTheModelRuleDeliversItsTable) {
  ASSERT_GT(Count("SELECT count(*) FROM ipara"), 0) << "no inverter parameter rows in the built database";
  ASSERT_GT(Count("SELECT count(*) FROM spara"), 0) << "no servo parameter rows in the built database";
  for (const nobra::GetterName& g : nobra::ParameterGetterNames()) {
    SCOPED_TRACE(g.name);
    auto img = std::make_unique<paramimage::ParamImage>();
    std::vector<paramimage::ImageIssue> issues;
    if (g.kind == nobra::RecordKind::Ipara) {
      std::vector<IPARA> rows;
      if (!db_->GetParameterTable(g.name, rows)) {
        ADD_FAILURE() << db_->LastError().toStdString();
        continue;
      }
      issues = paramimage::FillImage(rows, *img);
    } else {
      std::vector<SPARA> rows;
      if (!db_->GetParameterTable(g.name, rows)) {
        ADD_FAILURE() << db_->LastError().toStdString();
        continue;
      }
      const uint16_t model = QString::fromLatin1(g.name).contains("VN26") ? 2 : 0;
      issues = paramimage::FillImage(rows, model, *img);
    }
    for (const paramimage::ImageIssue& i : issues) {
      ADD_FAILURE() << "record " << i.index << " " << i.code.toStdString() << " slot " << i.slot << " kind "
                    << i.kind;
    }
  }
}

TEST_F(BuiltDatabase, LanguageListsCarryTheSystemRows) {
  ASSERT_GT(Count("SELECT count(*) FROM lcinfo"), 0) << "no language rows in the built database";
  for (uint8_t line : {0, 1}) {
    for (uint8_t lang : {0, 1}) {
      langtext::LanguageList list;
      ASSERT_TRUE(list.Load(*db_, line, lang));
      QStringList texts;
      EXPECT_EQ(langtext::FillPageTexts(list.rows(), "System", langtext::kSystemRowLimit, texts), 18)
          << "line " << int(line) << " language " << int(lang);
      EXPECT_EQ(langtext::FillPageTexts(list.rows(), "ADDDEV", langtext::kAddDevRowLimit, texts), 4)
          << "line " << int(line) << " language " << int(lang);
    }
  }
}

// Every code the lists show maps to its register by its product line's
// rule: a servo code to the register its record holds (the address the
// servo list reads and writes), an inverter code to the register of its
// group and number (the lists' batch transfers and the copy stick).
TEST_F(BuiltDatabase, EveryServoListCodeAtItsRecordsRegister) {
  const int checked = ForEveryListRow<SPARA>(nobra::RecordKind::Spara, [](const char* getter, const SPARA& r) {
    const std::optional<uint16_t> a = comm::ServoCodeRegister(QStringView(r.code));
    EXPECT_EQ(a ? int{*a} : -1, r.reg) << getter << " " << r.code.toStdString();
  });
  EXPECT_GT(checked, 1000);
}

TEST_F(BuiltDatabase, EveryInverterListCodeHasItsRegister) {
  const int checked = ForEveryListRow<IPARA>(nobra::RecordKind::Ipara, [](const char* getter, const IPARA& r) {
    const std::optional<uint16_t> a = comm::InverterCodeRegister(QStringView(r.code));
    ASSERT_TRUE(a.has_value()) << getter << " " << r.code.toStdString();
    // The register's group and number are the code's.
    const int group = *a >> 8;
    const QString number = QStringLiteral("%1").arg(*a & 0xFF, 2, 10, QLatin1Char('0'));
    const QString back =
        group == 0x43 ? QStringLiteral("H0") + number : QStringLiteral("F%1").arg(group, 1, 16).toUpper() + number;
    EXPECT_EQ(back, r.code) << getter;
  });
  EXPECT_GT(checked, 1000);
}

}  // namespace
