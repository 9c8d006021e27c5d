/*
 * Checks the text form of a cam table in both directions, and the messages and titles that go with
 * it. A point is one line of three numbers; CamFileText builds the bytes, ParseCamFile reads them
 * from memory, and WriteCamFile and ReadCamFile do the same through a path. Import is looser than
 * export: it accepts other spacing and missing third numbers, sorts, and forces masters to 0 where
 * needed. When an import is refused, its point list is empty and the status says why.
 */
#include "cam/core/CamFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using namespace cam;

// The view does not own the bytes, so the string must outlive it. Callers pass named strings and
// not temporaries.
QByteArrayView View(const std::string& s) { return QByteArrayView(s.data(), static_cast<qsizetype>(s.size())); }

TEST(CamFile, WrittenBytes) {
  // A blank follows every number, the last one included, and lines end in CR LF. An empty table
  // gives no bytes at all.
  EXPECT_EQ(CamFileText({{0, 0, 0}}), QByteArray("0 0 0 \r\n"));
  EXPECT_EQ(CamFileText({{0, 0, 0}, {100, 50, 0}}), QByteArray("0 0 0 \r\n100 50 0 \r\n"));
  EXPECT_EQ(CamFileText({{2147483647, std::numeric_limits<int32_t>::min(), -7}}),
            QByteArray("2147483647 -2147483648 -7 \r\n"));
  EXPECT_EQ(CamFileText({}), QByteArray());
}

TEST(CamFile, ImportRules) {
  using P = std::vector<CamPoint>;
  struct Case {
    const char* what;
    std::string text;
    CamImportStatus status;
    P points;
    int badLine;
  };
  // Two rows bend the input instead of refusing it: a first master of 50 becomes 0, and so does a
  // master of -20. The second leaves two points at master 0, so a successful import may hold
  // duplicates that curve generation refuses later. A bad line anywhere discards the points read
  // before it. Line numbers count from 1, and badLine stays 0 for the other statuses.
  const Case cases[] = {
      {"sorted by master", "0 0 0 \r\n300 9 1 \r\n200 8 2 \r\n", CamImportStatus::Ok, P{{0, 0, 0}, {200, 8, 2}, {300, 9, 1}}, 0},
      {"first master forced to 0", "50 7 3 \r\n60 1 1 \r\n", CamImportStatus::Ok, P{{0, 7, 3}, {60, 1, 1}}, 0},
      {"negative master", "0 0 0 \n-20 5 0 \n", CamImportStatus::Ok, P{{0, 0, 0}, {0, 5, 0}}, 0},
      {"several blanks", "0 0 0 \n10   20   30 \n", CamImportStatus::Ok, P{{0, 0, 0}, {10, 20, 30}}, 0},
      {"fourth number ignored", "0 0 0 \n7 8 9 10 \n", CamImportStatus::Ok, P{{0, 0, 0}, {7, 8, 9}}, 0},
      {"two numbers", "0 0 0 \n7 8 \n", CamImportStatus::Ok, P{{0, 0, 0}, {7, 8, 0}}, 0},
      {"empty lines skipped", "0 0 0 \r\n\r\n\r\n5 6 7 \r\n", CamImportStatus::Ok, P{{0, 0, 0}, {5, 6, 7}}, 0},
      {"no trailing blank", "0 0 0 \n5 6 7", CamImportStatus::Ok, P{{0, 0, 0}, {5, 6, 7}}, 0},
      {"one number", "0 0 0 \n7 \n1 1 1 \n", CamImportStatus::BadLine, P{}, 2},
      {"bad token", "0 0 0 \n1 1 1 \n7 x 1 \n", CamImportStatus::BadLine, P{}, 3},
      {"bad third token", "0 0 0 \n7 8 9z \n", CamImportStatus::BadLine, P{}, 2},
      {"third beyond 32 bits", "0 0 0 \n7 8 2147483648 \n", CamImportStatus::BadLine, P{}, 2},
      {"master beyond 32 bits", "4294967296 0 0 \n", CamImportStatus::BadLine, P{}, 1},
      {"no point", "\r\n\r\n", CamImportStatus::Empty, P{}, 0},
  };
  for (const Case& c : cases) {
    const CamImport got = ParseCamFile(View(c.text));
    EXPECT_EQ(got.status, c.status) << c.what;
    EXPECT_EQ(got.points, c.points) << c.what;
    EXPECT_EQ(got.badLine, c.badLine) << c.what;
  }
}

TEST(CamFile, AtMost450Points) {
  std::string text;
  for (int i = 0; i < 450; ++i) text += std::to_string(i * 3) + " " + std::to_string(-i) + " " + std::to_string(i) + " \r\n";
  const CamImport full = ParseCamFile(View(text));
  ASSERT_TRUE(full.ok());
  ASSERT_EQ(full.points.size(), 450u);
  // The last point comes from i = 449, with master 449 * 3 = 1347.
  EXPECT_EQ(full.points[449], (CamPoint{1347, -449, 449}));
  // The 451st point turns the whole import into an overflow; the first 450 are not kept.
  text += "2000 1 1 \r\n";
  const CamImport over = ParseCamFile(View(text));
  EXPECT_EQ(over.status, CamImportStatus::Overflow);
  EXPECT_TRUE(over.points.empty());
}

TEST(CamFile, RefusalMessages) {
  CamImport bad;
  bad.status = CamImportStatus::BadLine;
  bad.badLine = 17;
  EXPECT_EQ(CamImportMessage(bad).zh, QStringLiteral("数据文件读取失败！（第17行）"));
  EXPECT_EQ(CamImportMessage(bad).en, QStringLiteral("Data file read failed! (line 17)"));
  struct Case {
    CamImportStatus status;
    const char16_t* zh;
  };
  // These statuses have no line to point at, so badLine does not show up in their text.
  const Case cases[] = {
      {CamImportStatus::Overflow, u"数据文件读取溢出！"},
      {CamImportStatus::Unreadable, u"数据文件读取失败！"},
      {CamImportStatus::Empty, u"数据文件读取失败！"},
  };
  for (const Case& c : cases) {
    CamImport r;
    r.status = c.status;
    EXPECT_EQ(CamImportMessage(r).zh, QString::fromUtf16(c.zh));
  }
  EXPECT_EQ(CamSaveFailedMessage().en, QStringLiteral("File saved failed!"));
}

TEST(CamFile, ExportThenImportGivesTheSameTable) {
  testsupport::TempDir dir;
  const QString path = QString::fromStdString(dir.file("table.ecam"));
  // The masters start at 0 and ascend, so neither the forced first master nor the sorting changes
  // the table on its way back. The other values sit at the 32-bit limits.
  const std::vector<CamPoint> table{{0, 0, 0},
                                    {1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()},
                                    {500, -3, std::numeric_limits<int32_t>::min()},
                                    {2147483647, std::numeric_limits<int32_t>::max(), 12}};
  ASSERT_TRUE(WriteCamFile(path, table));
  const CamImport back = ReadCamFile(path);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.points, table);
  // Compares raw bytes, which would expose any translation of the line ends on the way to disk.
  EXPECT_EQ(QByteArray::fromStdString(testsupport::ReadFileBytes(dir.file("table.ecam"))), CamFileText(table));

  // A write that cannot complete leaves the old file whole.
  EXPECT_FALSE(WriteCamFile(QString::fromStdString(dir.file("missing/x.ecam")), table));
  EXPECT_FALSE(WriteCamFile(QString(), table));
  EXPECT_EQ(ReadCamFile(QString::fromStdString(dir.file("none.ecam"))).status, CamImportStatus::Unreadable);
  ASSERT_TRUE(WriteCamFile(path, {{0, 0, 0}}));
  // The new table is shorter than the old one, so an exact match also shows that no tail of the
  // old content remains.
  EXPECT_EQ(testsupport::ReadFileBytes(dir.file("table.ecam")), std::string("0 0 0 \r\n"));
}

TEST(CamFile, FileTitles) {
  // The title is the part after the last slash or backslash, without surrounding blanks and cut at
  // its last dot. A name without a dot gives an empty title, and a dot in a folder name, as in
  // u.d, does not count.
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("/home/u/cams/cam1.rev.ecam"), QStringLiteral("cam1.rev")},
      {QStringLiteral("/home/u/cams/cam"), QString()},
      {QStringLiteral("/home/u/cams/ spaced name.ecam "), QStringLiteral("spaced name")},
      {QStringLiteral("C:\\data\\profile.ecam"), QStringLiteral("profile")},
      {QStringLiteral("/home/u.d/cam"), QString()},
  };
  for (const auto& [path, title] : cases) EXPECT_EQ(CamFileTitle(path), title) << path.toStdString();
}

}  // namespace
