// The non-default listing of the inverter list and its power-dependent
// default table: spot values of the table, the key taken from F104 in the
// image, the skip rules and the textual comparison.
#include "params/inverter/ListTestSupport.h"

#include "params/core/PowerDefaults.h"
#include "params/inverter/model/InverterListPage.h"

namespace {

using namespace listtest;
using params::inverter::InverterListPage;
using params::inverter::LookupDefaultText;

TEST(PowerDefaults, SpotValuesOfTheTable) {
  struct Case {
    const char* key;
    const char* code;
    const char* text;  // nullptr: no entry
  };
  const Case cases[] = {
      {"100", "F104", "100"},   {"318", "F104", "318"},   {"304", "F103", "3.70"},  {"304", "F806", "1.311"},
      {"100", "F806", "12.040"}, {"400", "F102", "800.0"}, {"202", "F310", "7"},     {"312", "F814", "6.00"},
      {"315", "F809", "23.00"}, {"203", "F519", "30.0"},  {"203", "F548", "30.0"},  {"204", "F519", "5.0"},
      {"305", "F530", "5.0"},   {"306", "F519", "30.0"},  {"400", "F548", "60.0"},  {"100", "F114", "5.0"},
      {"200", "F278", "60.0"},  {"310", "F126", "30.0"},  {"313", "F280", "90.0"},  {"306", "F116", "50.0"},
      {"100", "F138", "7"},     {"204", "F138", "5"},     {"312", "F138", "6"},     {"300", "F153", "4000"},
      {"308", "F153", "3000"},  {"309", "F153", "3000"},  {"315", "F153", "2000"},  {"400", "F153", "2000"},
      {"314", "F153", "4000"},  {"204", "F611", "380"},   {"300", "F632", "700"},   {"100", "F732", "200"},
      {"313", "F732", "380"},   {"400", "F732", "400"},   {"204", "F802", "220"},   {"300", "F802", "380"},
      {"400", "F804", "4"},     {"109", "F805", "1460"},  {"302", "F816", "0.20"},  {"105", "F660", "250"},
      {"309", "F661", "480"},   {"310", "F660", nullptr}, {"200", "F661", nullptr}, {"400", "F660", nullptr},
      {"304", "F999", nullptr}, {"7.5", "F103", nullptr}, {"", "F103", nullptr},    {"110", "F103", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.code);
    const auto t = LookupDefaultText(QString::fromLatin1(c.key), QString::fromLatin1(c.code));
    if (!c.text) {
      EXPECT_FALSE(t);
    } else {
      ASSERT_TRUE(t);
      EXPECT_EQ(*t, QString::fromLatin1(c.text));
    }
  }
  // 35 keys by 65 codes; the keys of groups A and 300-309 have all 65.
  const QStringList keys = params::inverter::PowerKeys();
  const QStringList codes = params::inverter::PowerDefaultCodes();
  ASSERT_EQ(keys.size(), 35);
  ASSERT_EQ(codes.size(), 65);
  int full = 0;
  for (const QString& k : keys) {
    int n = 0;
    for (const QString& c : codes) n += LookupDefaultText(k, c) ? 1 : 0;
    EXPECT_TRUE(n == 63 || n == 65) << k.toStdString();
    full += n == 65 ? 1 : 0;
  }
  EXPECT_EQ(full, 20);
}

TEST(PowerDefaults, RefusesATextOfAnotherShape) {
  params::inverter::PowerDefaultTable t;
  EXPECT_TRUE(params::inverter::ParsePowerDefaults(QStringLiteral("# c\nkey\tF1\tF2\n100\ta\t\n"), t));
  EXPECT_EQ(t.rows.at(0), (QStringList{"a", ""}));
  for (const char* bad : {"", "# only\n", "code\tF1\n100\ta\n", "key\tF1\n100\ta\tb\n", "key\tF1\n100\n",
                          "key\tF1\n100\ta\n100\tb\n", "key\tF1\n\tb\n", "key\tF1\n"}) {
    params::inverter::PowerDefaultTable out;
    out.keys << QStringLiteral("kept");
    EXPECT_FALSE(params::inverter::ParsePowerDefaults(QString::fromLatin1(bad), out)) << bad;
    EXPECT_EQ(out.keys, QStringList{"kept"});
  }
}

class NonDefaultListing : public ListTest {
 protected:
  // The fixture table and six more records from slot 16 on.
  static std::vector<IPARA> Records() {
    std::vector<IPARA> t = Table();
    t.push_back(Record("F104", "1", "0", "0", "999", 1, "停机修改", "功率代码", "根据机型"));
    t.push_back(Record("F103", "1", "2", "0.10", "800.00", 1, "停机修改", "额定功率", "根据机型", "kW"));
    t.push_back(Record("F200", "2", "1", "0.0", "10.0", 1, "随时修改", "一位小数", "0"));
    t.push_back(Record("F201", "2", "0", "0", "10", 1, "Read-only", "英文只读", "0"));
    t.push_back(Record("F202", "2", "0", "0", "10", 1, "Read Only", "英文只读", "0"));
    t.push_back(Record("F203", "2", "0", "0", "10", 1, "随时修改", "Reserved", "0"));
    for (std::size_t i = 0; i < t.size(); ++i) t[i].slot = static_cast<int>(i);
    return t;
  }
  QStringList Listed(InverterListPage& page) {
    QStringList out;
    for (int r = 0; r < page.list().RowCount(); ++r) out << page.list().Code(r);
    return out;
  }
};

TEST_F(NonDefaultListing, ListsWhatDiffersFromTheDefaultOfItsPowerKey) {
  const std::vector<IPARA> t = Records();
  // Defaults everywhere, F104 = 304; then the cases.
  std::vector<std::optional<uint16_t>> words = {
      4321,  // F100: never listed
      777,   // F105: read-only
      5000,  // F111 50.00 = default
      51,    // F112 0.51 vs 0.50: listed
      5000,  // F113
      2,     // F106
      0,     // F131
      4000,  // F153 = 4000 under 304
      1311,  // F806 1.311 under 304 (record: "根据机型")
      1,     // F900 reserved
      500,   // FA03 50.0
      900,   // FA29 90.0
      0,     // FA34
      0,     // FD00
      std::nullopt,  // FE00: no value, read as 65535 against "0": listed
      100,   // H005 10.0
      304,   // F104: the key
      370,   // F103 3.70 under 304
      0,     // F200: "0.0" against "0": listed
      9,     // F201 "Read-only": skipped
      9,     // F202 "Read Only": skipped
      9,     // F203 "Reserved": skipped
  };
  SetImage(t, words);
  InverterListPage page(&drive_);
  page.Open(t);
  page.list().SetChecked(0, true);
  EXPECT_EQ(page.PowerKey(), "304");
  const int modifiedBefore = g_ProjectModified.load();
  EXPECT_EQ(page.ListNonDefault(), 3);
  EXPECT_EQ(Listed(page), (QStringList{"F112", "FE00", "F200"}));
  // Rows numbered from 0 in four places; the values with the records'
  // decimals, a slot without a value as the word 65535.
  EXPECT_EQ(page.list().Cell(0, 0), "   0");
  EXPECT_EQ(page.list().Cell(2, 0), "   2");
  EXPECT_EQ(page.list().Cell(0, 3), "0.51");
  EXPECT_EQ(page.list().Cell(1, 3), "65535");
  EXPECT_EQ(page.list().Cell(2, 3), "0.0");
  EXPECT_EQ(page.list().Cell(0, 2), QString::fromUtf8("最小频率"));
  EXPECT_EQ(page.list().Cell(0, 4), "0.00");
  EXPECT_EQ(page.list().Cell(0, 5), "650.00");
  EXPECT_EQ(page.list().Cell(0, 6), "Hz");
  EXPECT_EQ(page.list().Cell(0, 7), QString::fromUtf8("停机修改"));
  EXPECT_FALSE(page.comparing);
  EXPECT_TRUE(page.list().ModifiedCodes().isEmpty());
  EXPECT_EQ(g_ProjectModified.load(), modifiedBefore);
  EXPECT_TRUE(Requests().empty());
  EXPECT_TRUE(Texts().isEmpty());
  EXPECT_EQ(ImageWord(16), 304) << "the image is not touched";

  // Key 308: F153's default is 3000, F103's 11.00; F806 0.371.
  words[16] = 308;
  SetImage(t, words);
  EXPECT_EQ(page.ListNonDefault(), 6);
  EXPECT_EQ(Listed(page), (QStringList{"F112", "F153", "F806", "FE00", "F103", "F200"}));

  // A motor parameter of a large drive: the list shows F806 with one
  // decimal, the listing with its record's three.
  const double powerBefore = g_DriveRatedPower.load();
  g_DriveRatedPower = 22.0;
  words[16] = 304;
  words[8] = 1312;
  SetImage(t, words);
  page.ShowGroup(0);
  EXPECT_EQ(page.list().Cell(page.list().RowOfCode("F806"), 3), "131.2");
  page.ListNonDefault();
  const int f806 = page.list().RowOfCode("F806");
  ASSERT_GE(f806, 0);
  EXPECT_EQ(page.list().Cell(f806, 3), "1.312");
  // The listed row reads back the word it shows.
  EXPECT_EQ(page.list().ReadRow(f806).value, 1312u);
  g_DriveRatedPower = powerBefore;
  words[8] = 1311;

  // F104 holding no key: the records' defaults alone ("根据机型" never matches).
  for (uint16_t noKey : {uint16_t{75}, uint16_t{319}, uint16_t{0}}) {
    words[16] = noKey;
    SetImage(t, words);
    EXPECT_EQ(page.PowerKey(), "");
    EXPECT_EQ(page.ListNonDefault(), 6);
    EXPECT_EQ(Listed(page), (QStringList{"F112", "F806", "FE00", "F104", "F103", "F200"}));
  }
  // The group filter comes back with the next fill.
  page.ShowGroup(0);
  EXPECT_EQ(page.list().RowCount(), static_cast<int>(t.size()));
}

}  // namespace
