// The servo list's printout and preview layouts with fixed metrics: where
// every text and rule goes, the refusals, page breaks and the footer under
// the last printed row.
#include "params/servo/model/ServoPrint.h"

#include <gtest/gtest.h>

#include <ostream>
#include "support/Utf8.h"

namespace params::servo {
// Readable failures.
void PrintTo(const PrintOp& op, std::ostream* os) {
  *os << (op.kind == PrintOp::Kind::Line ? "line " : "text ") << op.x << "," << op.y;
  // The end point has a meaning for lines only, so it is left out for texts.
  if (op.kind == PrintOp::Kind::Line) *os << "-" << op.x2 << "," << op.y2;
  *os << " '" << op.text.toStdString() << "'";
}
void PrintTo(const PreviewOp& op, std::ostream* os) {
  *os << static_cast<int>(op.kind) << ":" << op.left << "," << op.top << "," << op.right << "," << op.bottom << " '"
      << op.text.toStdString() << "'";
}
}  // namespace params::servo

namespace {

using params::servo::PreviewOp;
using params::servo::PrintOp;
using params::servo::PrintStatus;

// The kind is not set here, so this relies on a new PrintOp being a text.
PrintOp T(int x, int y, const QString& text) {
  PrintOp op;
  op.x = x;
  op.y = y;
  op.text = text;
  return op;
}
PrintOp L(int x, int y, int x2, int y2) {
  PrintOp op;
  op.kind = PrintOp::Kind::Line;
  op.x = x;
  op.y = y;
  op.x2 = x2;
  op.y2 = y2;
  return op;
}

// A 600 dpi page (W 4800, H 6600), th 100, aw 40; the name column shown
// before the code column.
params::servo::PrintInput Input(int rows) {
  params::servo::PrintInput in;
  in.metrics = {4800, 6600, 100, 40};
  for (const char* h : {"索引", "功能码", "功能定义", "数值", "单位", "控制模式", "最小值", "最大值", "默认值", "生效方式"})
    in.headers << U(h);
  // Each entry names the column shown at that place. Here 2, the name, comes before 1, the code,
  // so a layout that ignored the order would fail.
  in.order = {0, 2, 1, 3, 4, 5, 6, 7, 8, 9};
  for (int r = 0; r < rows; ++r) {
    QStringList cells;
    // Each cell's text names its own row and column, so a swapped cell is plain to see in a
    // failure.
    for (int c = 0; c < 10; ++c) cells << QStringLiteral("r%1c%2").arg(r).arg(c);
    in.rows.push_back(cells);
  }
  in.date = QStringLiteral("D");
  in.deviceType = QStringLiteral("VT31-G");
  in.name = QStringLiteral("N");
  in.company = QStringLiteral("C");
  in.department = QStringLiteral("P");
  return in;
}

// Columns 0, 2, 1, 3, 4 stand at 80, 620, 1230, 3730 and 4490: 2·aw, then
// the headings side by side, the free width (3720) spread over four, and
// the fixed offsets -470, -950, +500, +250.
std::vector<PrintOp> RowOps(int r, int y) {
  const auto cell = [r](int c) { return QStringLiteral("r%1c%2").arg(r).arg(c); };
  // Five of the ten columns are printed. The order of these operations matters, since whole pages
  // are compared as lists.
  return {T(80, y, cell(0)), T(620, y, cell(2)), T(1230, y, cell(1)), T(3730, y, cell(3)), T(4490, y, cell(4))};
}

// Takes the y of the footer's rule. The three texts stand one, two and three text heights of 100
// below it.
std::vector<PrintOp> Footer(int rule) {
  return {L(52, rule, 4432, rule), T(2802, rule + 100, U("姓名：N")), T(2802, rule + 200, U("公司：C")),
          T(2802, rule + 300, U("部门：P"))};
}

void Append(std::vector<PrintOp>& to, const std::vector<PrintOp>& ops) { to.insert(to.end(), ops.begin(), ops.end()); }

TEST(ServoPrintTest, AShortListPrintsHeadingRowsAndFooterOnOnePage) {
  const params::servo::PrintLayout out = params::servo::LayOutPrint(Input(3));
  ASSERT_EQ(out.status, PrintStatus::Ok);
  ASSERT_EQ(out.pages.size(), 1u);
  // The page head is nine operations: title, date, device type, rule and five headings. Other
  // tests count on this nine and on the headings starting at index 4.
  std::vector<PrintOp> expected = {
      T(52, 12, U("所有参数")),   T(702, 12, U("打印日期：D")), T(52, 132, U("VT31-G")), L(52, 112, 4432, 112),
      T(80, 282, U("索引")),     T(620, 282, U("功能定义")),   T(1230, 282, U("功能码")), T(3730, 282, U("数值")),
      T(4490, 282, U("单位")),
  };
  // The headings stand at 282 and each row one text height lower, so row 0 is at 382 and row 2 at
  // 582.
  for (int r = 0; r < 3; ++r) Append(expected, RowOps(r, 382 + r * 100));
  Append(expected, Footer(782));  // one empty line under the last row (582)
  EXPECT_EQ(out.pages[0], expected);
}

TEST(ServoPrintTest, LongListsContinueWithoutHeadingAndTheFooterFollowsTheLastRow) {
  // L = 6600 / 100 - 3 = 63: page 1 holds rows 0..60 (lines 1..61), later
  // pages 63 rows from line -1.
  const params::servo::PrintLayout out = params::servo::LayOutPrint(Input(130));
  ASSERT_EQ(out.status, PrintStatus::Ok);
  ASSERT_EQ(out.pages.size(), 3u);
  // Nine operations for the head and five for each of the 61 rows, with no footer, as the list
  // goes on.
  EXPECT_EQ(out.pages[0].size(), 9u + 61 * 5);
  std::vector<PrintOp> second;
  for (int r = 61; r <= 123; ++r) Append(second, RowOps(r, 282 + (r + 1 - 63) * 100));
  EXPECT_EQ(out.pages[1], second);
  EXPECT_EQ(out.pages[1].front().y, 182);
  std::vector<PrintOp> third;
  for (int r = 124; r < 130; ++r) Append(third, RowOps(r, 282 + (r + 1 - 126) * 100));
  Append(third, Footer(682 + 200));
  EXPECT_EQ(out.pages[2], third);
}

TEST(ServoPrintTest, AFooterThatDoesNotFitGoesToANewPage) {
  // Row 60 stands at line 61 (y 6382): the rule would be at 6582.
  const params::servo::PrintLayout out = params::servo::LayOutPrint(Input(61));
  ASSERT_EQ(out.status, PrintStatus::Ok);
  ASSERT_EQ(out.pages.size(), 2u);
  // The first page ends with the last cell of row 60, so no part of the footer was left behind on
  // it.
  EXPECT_EQ(out.pages[0].back(), RowOps(60, 6382).back());
  // On a page of its own the footer starts at 182, the same y as the first row of a continued
  // page. After row 60 its last text would have been at 6882, below the page height of 6600.
  EXPECT_EQ(out.pages[1], Footer(182));
}

TEST(ServoPrintTest, AnEmptyListPrintsHeadingAndFooter) {
  const params::servo::PrintLayout out = params::servo::LayOutPrint(Input(0));
  ASSERT_EQ(out.status, PrintStatus::Ok);
  ASSERT_EQ(out.pages.size(), 1u);
  ASSERT_EQ(out.pages[0].size(), 9u + 4);
  // With no rows the footer takes its distance from the headings: 282 + 200 = 482.
  EXPECT_EQ(std::vector<PrintOp>(out.pages[0].end() - 4, out.pages[0].end()), Footer(482));
}

TEST(ServoPrintTest, RefusedLayoutsPrintNothing) {
  // The 23 in the width sum counts the characters of the first eight headings, though only five
  // are printed. A height of 599 gives 599 / 100 - 3 = 2 lines, which is too few. A text height of
  // 0 must be refused before the line count divides by it.
  struct Case {
    const char* what;
    params::servo::PrintMetrics m;
    PrintStatus status;
  } cases[] = {
      // The eight headings take 2·40 + 23·40 = 1000: wider than 999.
      {"narrow", {999, 6600, 100, 40}, PrintStatus::TooManyFields},
      {"just wide enough", {1000, 6600, 100, 40}, PrintStatus::Ok},
      {"short", {4800, 599, 100, 40}, PrintStatus::PageTooShort},
      {"no font", {4800, 6600, 0, 40}, PrintStatus::PageTooShort},
  };
  for (const Case& c : cases) {
    params::servo::PrintInput in = Input(5);
    in.metrics = c.m;
    const params::servo::PrintLayout out = params::servo::LayOutPrint(in);
    EXPECT_EQ(out.status, c.status) << c.what;
    // Pages must exist exactly when the status is Ok, so a refused layout leaves nothing half done
    // to print.
    EXPECT_EQ(out.pages.empty(), c.status != PrintStatus::Ok) << c.what;
  }
  // The argument is the language: 0 gives Chinese, 1 English and any other value tried here, 2, an
  // empty text. The space at the end belongs to both messages.
  EXPECT_EQ(params::servo::PrintRefusalText(0), U("字段太多，无法在一行内打印，请试用较大的纸，或横向打印。 "));
  EXPECT_EQ(params::servo::PrintRefusalText(1),
            U("The words are too many to print in a line, please use the larger size paper, or print horizontal "));
  EXPECT_TRUE(params::servo::PrintRefusalText(2).isEmpty());
}

TEST(ServoPrintTest, AnOrderThatIsNotTheListsFallsBackToColumnOrder) {
  params::servo::PrintInput in = Input(1);
  // Column 0 is named twice and column 2 is missing, so this is no permutation. The whole order is
  // dropped, not just the repeated entry.
  in.order = {0, 0, 1, 3, 4, 5, 6, 7, 8, 9};
  const params::servo::PrintLayout out = params::servo::LayOutPrint(in);
  ASSERT_EQ(out.status, PrintStatus::Ok);
  // Indexes 0 to 3 are the page head and 4 is the first heading, so 5 and 6 are the second and
  // third headings, now code before name.
  EXPECT_EQ(out.pages[0][5].text, U("功能码"));
  EXPECT_EQ(out.pages[0][6].text, U("功能定义"));
}

TEST(ServoPrintTest, TheDateReadsYearMonthDayAndTime) {
  // Single digits are filled up to two, and two spaces part the date from the time.
  EXPECT_EQ(params::servo::PrintDateText(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))), U("2026年03月04日  05:06:07"));
  EXPECT_EQ(params::servo::PrintTitle(), U("所有参数"));
}

// The kind is left at its default, so this relies on a new PreviewOp being a rectangle.
PreviewOp R(int l, int t, int r, int b) {
  PreviewOp op;
  op.left = l;
  op.top = t;
  op.right = r;
  op.bottom = b;
  return op;
}
// A vertical line keeps its x in left, and right must stay 0 because the operations are compared
// field by field.
PreviewOp VL(int x, int t, int b) {
  PreviewOp op = R(x, t, 0, b);
  op.kind = PreviewOp::Kind::Line;
  return op;
}
PreviewOp PT(int x, int y, const char* text) {
  PreviewOp op = R(x, y, 0, 0);
  op.kind = PreviewOp::Kind::Text;
  op.text = U(text);
  return op;
}

// Three header cells, 50, 80 and 100 wide and 20 high, with rows of 18 directly below them.
params::servo::PreviewInput Preview(int rows) {
  params::servo::PreviewInput in;
  in.headerRects = {QRect(0, 0, 50, 20), QRect(50, 0, 80, 20), QRect(130, 0, 100, 20)};
  in.headings = {U("索引"), U("功能码"), U("数值")};
  for (int j = 0; j < rows; ++j) {
    in.rowRects.emplace_back(0, 20 + j * 18, 230, 18);
    in.cells.push_back({QString::number(j), QStringLiteral("Po00%1").arg(j), QStringLiteral("v%1").arg(j)});
  }
  return in;
}

TEST(ServoPrintTest, ThePreviewOfAnEmptyListDrawsOnlyTheHeader) {
  const std::vector<PreviewOp> ops = params::servo::LayOutPreview(Preview(0));
  // Each cell is moved one further left than the one before, so that neighbours share a border:
  // the second starts at 49 instead of 50, the third at 128 instead of 130. The texts stand 2
  // inside their cell's corner.
  EXPECT_EQ(ops, (std::vector<PreviewOp>{R(0, 0, 50, 20), PT(2, 2, "索引"), R(49, 0, 129, 20), PT(51, 2, "功能码"),
                                         R(128, 0, 228, 20), PT(130, 2, "数值")}));
  EXPECT_EQ(params::servo::PreviewExtent(ops), 20);
}

TEST(ServoPrintTest, PreviewRowsShareTheirBorders) {
  const std::vector<PreviewOp> ops = params::servo::LayOutPreview(Preview(2));
  // Six operations for the header, then seven for each row: its frame and a line and a text for
  // each of three columns.
  ASSERT_EQ(ops.size(), 6u + 2 * 7);
  EXPECT_EQ(std::vector<PreviewOp>(ops.begin() + 6, ops.begin() + 13),
            (std::vector<PreviewOp>{R(0, 17, 228, 35), VL(49, 17, 35), PT(0, 17, "0"), VL(128, 17, 35),
                                    PT(50, 17, "Po000"), VL(227, 17, 35), PT(130, 17, "v0")}));
  // The first row spans 17 to 35 and the second starts at 34, one pixel back, so their borders
  // fall together. Its bottom, 52, is the lowest edge and so the extent.
  EXPECT_EQ(ops[13], R(0, 34, 228, 52));
  EXPECT_EQ(params::servo::PreviewExtent(ops), 52);
}

}  // namespace
