// Every code of every parameter table the lists show maps to its register
// by its product line's rule: a servo code to the register its record
// holds (the address the servo list reads and writes), an inverter code to
// a register of the inverter form (the lists' batch transfers and the copy
// stick reach it there).

#include "comm/core/CodeRegisters.h"
#include "nobra/DbInterface.h"
#include "nobra/FixtureDb.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class ListCodeRegisters : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = nobratest::BuiltDatabasePath();
    ASSERT_TRUE(std::filesystem::exists(path_)) << path_ << " (target velmora_data)";
    db_ = std::make_unique<CDbInterface>(QString::fromStdString(path_), nobratest::kPassword);
    ASSERT_EQ(db_->InitDB(), 1) << db_->LastError().toStdString();
  }
  std::string path_;
  std::unique_ptr<CDbInterface> db_;
};

TEST_F(ListCodeRegisters, EveryServoCodeAtItsRecordsRegister) {
  int checked = 0;
#define VELMORA_CHECK_SPARA(ch, en)                                                                 \
  for (const char* getter : {#ch, #en}) {                                                           \
    std::vector<SPARA> rows;                                                                        \
    ASSERT_EQ(db_->GetParameterTable(QString::fromLatin1(getter), rows), 1) << getter;              \
    for (const SPARA& r : rows) {                                                                   \
      const std::optional<uint16_t> a = comm::ServoCodeRegister(QStringView(r.code));               \
      EXPECT_EQ(a ? int{*a} : -1, r.reg) << getter << " " << r.code.toStdString();                 \
      ++checked;                                                                                    \
    }                                                                                               \
  }
  NOBRA_SPARA_GETTERS(VELMORA_CHECK_SPARA)
#undef VELMORA_CHECK_SPARA
  EXPECT_GT(checked, 1000);
}

TEST_F(ListCodeRegisters, EveryInverterCodeHasARegister) {
  int checked = 0;
#define VELMORA_CHECK_IPARA(ch, en)                                                    \
  for (const char* getter : {#ch, #en}) {                                              \
    std::vector<IPARA> rows;                                                           \
    ASSERT_EQ(db_->GetParameterTable(QString::fromLatin1(getter), rows), 1) << getter; \
    for (const IPARA& r : rows) {                                                      \
      const std::optional<uint16_t> a = comm::InverterCodeRegister(QStringView(r.code)); \
      ASSERT_TRUE(a.has_value()) << getter << " " << r.code.toStdString();             \
      /* The register's group and number are the code's. */                          \
      const int group = *a >> 8;                                                       \
      const QString back = group == 0x43 ? QStringLiteral("H0%1").arg(*a & 0xFF, 2, 10, QLatin1Char('0')) \
                                         : QStringLiteral("F%1%2").arg(group, 1, 16).arg(*a & 0xFF, 2, 10, QLatin1Char('0')).toUpper(); \
      EXPECT_EQ(back, r.code) << getter;                                               \
      ++checked;                                                                       \
    }                                                                                  \
  }
  NOBRA_IPARA_GETTERS(VELMORA_CHECK_IPARA)
#undef VELMORA_CHECK_IPARA
  EXPECT_GT(checked, 1000);
}

}  // namespace
