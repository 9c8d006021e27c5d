// The parameter image text: the restore text block by block, the backup
// reader on good and bad texts (every length and count checked, nothing
// returned on a fault), and the model of a backup's data.
#include "comm/transfer/ParamImageText.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstring>

namespace {

using comm::ImageTextStatus;

std::vector<uint16_t> Header(uint16_t w0, uint16_t w1) {
  std::vector<uint16_t> h(10, 0);
  h[0] = w0;
  h[1] = w1;
  h[9] = 0xABCD;
  return h;
}

TEST(ParamImageText, RestoreTextOf302Entries) {
  std::vector<uint16_t> a, v;
  for (uint16_t k = 0; k < 302; ++k) {
    a.push_back(static_cast<uint16_t>(0x0100 + k));
    v.push_back(static_cast<uint16_t>(0xF000 + k));
  }
  const auto text = comm::FormatParamImageText(Header(7, 2500), a, v, 1208);
  ASSERT_TRUE(text);
  const QStringList lines = text->split(u'\n');
  ASSERT_EQ(lines.size(), 5);  // header, three blocks, the empty rest after the last line end
  EXPECT_EQ(lines[0], QStringLiteral("00 07 09 C4 00 00 00 00 00 00 00 00 00 00 00 00 00 00 AB CD "));
  EXPECT_EQ(lines[0].size(), 60);
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("02 58 01 00 F0 00 01 01 F0 01 ")));
  EXPECT_EQ(lines[1].size(), 600 * 3 + 6);
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("02 58 01 96 F0 96 ")));
  EXPECT_EQ(lines[3], QStringLiteral("00 08 02 2C F1 2C 02 2D F1 2D "));
  EXPECT_EQ(lines[4], QString());

  const auto parsed = comm::ParseParamImageText(*text);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed.image.header[1], 2500);
  EXPECT_EQ(parsed.image.addresses, a);
  EXPECT_EQ(parsed.image.values, v);
}

TEST(ParamImageText, RestoreTextNeedsAWholeImage) {
  const std::vector<uint16_t> a(3, 1), v(3, 2);
  EXPECT_FALSE(comm::FormatParamImageText(std::vector<uint16_t>(9, 0), a, v, 12));
  EXPECT_FALSE(comm::FormatParamImageText(Header(1, 1), a, v, 16));  // four entries named, three held
  EXPECT_FALSE(comm::FormatParamImageText(Header(1, 1), a, std::vector<uint16_t>(2, 0), 12));
  EXPECT_FALSE(comm::FormatParamImageText(Header(1, 1), a, v, 6));
  EXPECT_FALSE(comm::FormatParamImageText(Header(1, 1), a, v, -4));
  const auto empty = comm::FormatParamImageText(Header(0, 1), a, v, 0);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), 61);
}

// A backup text of `entries` pairs with header word 0 = `w0`.
QString Backup(int entries, uint16_t w0, uint16_t w1 = 2500) {
  std::vector<uint16_t> a, v;
  for (int k = 0; k < entries; ++k) {
    a.push_back(static_cast<uint16_t>(k));
    v.push_back(static_cast<uint16_t>(k * 3));
  }
  return *comm::FormatParamImageText(Header(w0, w1), a, v, entries * 4);
}

TEST(ParamImageText, BadBackupTextsAreRefusedWhole) {
  const QString good = Backup(160, 4);  // two blocks: 150 and 10 entries
  ASSERT_TRUE(comm::ParseParamImageText(good).ok());
  auto replaced = [&](qsizetype pos, const char* with) {
    QString t = good;
    t.replace(pos, static_cast<qsizetype>(std::strlen(with)), QString::fromLatin1(with));
    return t;
  };
  struct C {
    QString text;
    ImageTextStatus status;
  } cases[] = {
      {good.left(199), ImageTextStatus::TooShort},
      {QString(), ImageTextStatus::TooShort},
      {replaced(3, "G"), ImageTextStatus::BadHeader},
      {replaced(2, "-"), ImageTextStatus::BadHeader},
      {replaced(60, " "), ImageTextStatus::BadHeader},
      {replaced(61, "02 59 "), ImageTextStatus::BadBlock},      // not a multiple of 4
      {replaced(61, "02 5C "), ImageTextStatus::BadBlock},      // longer than the line
      {replaced(61 + 6 + 4, "x"), ImageTextStatus::BadBlock},   // a bad digit in an entry
      {replaced(61 + 1806, " "), ImageTextStatus::BadBlock},    // no line end where the length says
      {good.left(good.size() - 13), ImageTextStatus::BadBlock},  // the last block cut
      {good + QStringLiteral("00 04 00 01 00 02 \n"), ImageTextStatus::TrailingText},
      {Backup(160, 3), ImageTextStatus::TrailingText},        // header announces one block
      {Backup(160, 7), ImageTextStatus::BadBlock},            // header announces three blocks
  };
  for (const C& c : cases) {
    const auto r = comm::ParseParamImageText(c.text);
    EXPECT_EQ(r.status, c.status) << c.text.left(80).toStdString();
    EXPECT_TRUE(r.image.addresses.empty());
    EXPECT_TRUE(r.image.values.empty());
  }
  // The last line end may be missing; trailing white space is fine.
  EXPECT_TRUE(comm::ParseParamImageText(good.chopped(1)).ok());
  EXPECT_TRUE(comm::ParseParamImageText(good + QStringLiteral("\n \r\n")).ok());
  // Lower-case digits read as well.
  EXPECT_TRUE(comm::ParseParamImageText(good.toLower()).ok());
}

TEST(ParamImageText, BlockCountFromHeaderWordZero) {
  // Word 0 / 3 rounded up: 4 -> 2 blocks; 0 -> none.
  const auto two = comm::ParseParamImageText(Backup(160, 4));
  ASSERT_TRUE(two.ok());
  EXPECT_EQ(two.image.addresses.size(), 160u);
  QString none = Backup(0, 0);
  none += QString(200, u' ');
  const auto zero = comm::ParseParamImageText(none);
  ASSERT_TRUE(zero.ok());
  EXPECT_TRUE(zero.image.addresses.empty());
}

TEST(ParamImageText, ModelOfTheData) {
  struct C {
    uint16_t word1, model;
  } cases[] = {{21001, 2}, {22999, 2}, {11000, 0}, {11550, 0}, {11040, 1}, {11200, 200}, {7000, 200},
               {300, 101},  {700, 102},  {2500, 100}, {3200, 103}, {3700, 104}, {4500, 105}, {5650, 107},
               {1500, 100}, {0, 100},    {5001, 100}, {6999, 100}};
  for (const C& c : cases) EXPECT_EQ(comm::BackupModelCode(c.word1), c.model) << c.word1;
}

}  // namespace
