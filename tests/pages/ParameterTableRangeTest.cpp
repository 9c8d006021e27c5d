// The ranges the servo setting pages check against the ranges of the servo
// parameter tables (the built Data/Data.db) for the same codes: an edit whose
// code has a record with a numeric range in the table of a model the edit is
// on checks that range, in register units (the bound times ten to the
// register decimals). No page checks other limits than its table.

#include "comm/core/CodeRegisters.h"
#include "core/DeviceModels.h"
#include "core/ParameterGetter.h"
#include "nobra/DbInterface.h"
#include "nobra/FixtureDb.h"
#include "pages/catalogue/model/Catalogue.h"
#include "pages/engine/model/ValueCodec.h"

#include <gtest/gtest.h>

#include <QHash>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using pages::Bound;
using pages::PageDescriptor;
using pages::ValueSpec;

std::optional<long long> Integer(const QString& text) {
  bool ok = false;
  const long long n = text.toLongLong(&ok);
  return ok ? std::optional<long long>(n) : std::nullopt;
}

// A bound in register units; nullopt when it is not a number.
std::optional<long long> RegisterBound(const Bound& b, int decimals) {
  if (b.from != Bound::From::Number) return std::nullopt;
  return std::llround(b.number * std::pow(10.0, decimals));
}

TEST(ParameterTableRanges, ServoEditsCheckTheRangeOfTheirCodesRecord) {
  const std::string path = nobratest::BuiltDatabasePath();
  ASSERT_TRUE(std::filesystem::exists(path)) << path << " (target velmora_data)";
  CDbInterface db(QString::fromStdString(path), nobratest::kPassword);
  ASSERT_EQ(db.InitDB(), 1) << db.LastError().toStdString();

  struct Table {
    uint16_t model, version;
  };
  // Model 0 has a table for drives before version 111 and one from it on.
  const Table tables[] = {{0, 0}, {0, 111}, {1, 0}, {2, 0}};
  int compared = 0;
  for (const Table& t : tables) {
    const std::optional<ParameterGetter> getter =
        SelectParameterGetter(devmodel::kLineServo, t.model, t.version, 0, 0);
    ASSERT_TRUE(getter.has_value()) << "model " << t.model;
    std::vector<SPARA> rows;
    ASSERT_EQ(db.GetParameterTable(getter->name, rows), 1) << getter->name.toStdString();
    QHash<QString, const SPARA*> byCode;
    for (const SPARA& r : rows) byCode.insert(r.code, &r);

    for (const PageDescriptor* page : pages::AllPages()) {
      if (!page->models.Has(t.model)) continue;
      for (const ValueSpec& v : page->values) {
        if (v.kind != pages::Kind::Edit || !v.models.Has(t.model) || v.code == nullptr) continue;
        if (!comm::ServoCodeRegister(std::string_view(v.code))) continue;
        const SPARA* record = byCode.value(QString::fromLatin1(v.code));
        if (record == nullptr) continue;
        const std::optional<long long> tableLow = Integer(record->minimum), tableHigh = Integer(record->maximum);
        if (!tableLow || !tableHigh) continue;  // a composite value ("四参数")
        const int decimals = pages::RegisterDecimalsOf(v, pages::PageEnv{.model = t.model});
        const std::optional<long long> low = RegisterBound(v.low, decimals), high = RegisterBound(v.high, decimals);
        if (!low && !high) continue;
        ++compared;
        const std::string where = std::string(page->formClass) + " " + v.code + " (" +
                                  getter->name.toStdString() + ")";
        if (low) {
          EXPECT_EQ(*low, *tableLow) << where << " low";
        }
        if (high) {
          EXPECT_EQ(*high, *tableHigh) << where << " high";
        }
      }
    }
  }
  EXPECT_GT(compared, 400);
}

}  // namespace
