/*
 * Turns the list's cells into drawing operations for paper and for the preview, without touching a
 * device. LayOutPrint first places the columns, then works out the room each has, and only then
 * emits texts, since Fit cuts every cell to that room; the closing rule and footer hang on the
 * last row's position. LayOutPreview starts from rectangles the caller measured, and PreviewExtent
 * takes the height from its result.
 */
#include "params/servo/model/ServoPrint.h"

#include <algorithm>
#include <numeric>

namespace params::servo {

namespace {

// Page coordinates of the heading and the footer.
constexpr int kLeft = 52;
constexpr int kRuleRight = 4432;
constexpr int kTitleY = 12;
constexpr int kDateX = 702;
constexpr int kDeviceY = 132;
constexpr int kRuleY = 112;
constexpr int kHeaderY = 282;
constexpr int kFooterX = 2802;

struct Column {
  int column = 0;
  int x = 0;
  QString header;
};

PrintOp Text(int x, int y, const QString& text) {
  PrintOp op;
  op.kind = PrintOp::Kind::Text;
  op.x = x;
  op.y = y;
  op.text = text;
  return op;
}

PrintOp Line(int x, int y, int x2, int y2) {
  PrintOp op;
  op.kind = PrintOp::Kind::Line;
  op.x = x;
  op.y = y;
  op.x2 = x2;
  op.y2 = y2;
  return op;
}

// The longest leading part of `text` no wider than `room` (never a half of
// a surrogate pair).
QString Fit(const QString& text, int room, const std::function<int(const QString&)>& widthOf) {
  if (room <= 0) return {};
  if (widthOf(text) <= room) return text;
  // Halving search in which the first lo characters are known to fit; it relies on a longer start
  // never being narrower. Rounding mid up lets the loop end when hi is lo + 1. At 40 a character
  // and a room of 250, ten characters are cut to 6.
  qsizetype lo = 0, hi = text.size();
  while (lo < hi) {
    const qsizetype mid = (lo + hi + 1) / 2;
    if (widthOf(text.left(mid)) <= room) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  if (lo > 0 && text.at(lo - 1).isHighSurrogate()) --lo;
  return text.left(lo);
}

}  // namespace

QString PrintTitle() { return QStringLiteral("所有参数"); }

QString PrintDateText(const QDateTime& time) {
  const QDate d = time.date();
  const QTime t = time.time();
  return QString::asprintf("%4d", d.year()) + QStringLiteral("年") + QString::asprintf("%02d", d.month()) +
         QStringLiteral("月") + QString::asprintf("%02d", d.day()) + QStringLiteral("日 ") +
         QString::asprintf(" %02d:%02d:%02d", t.hour(), t.minute(), t.second());
}

QString PrintRefusalText(uint8_t language) {
  if (language == 0) return QStringLiteral("字段太多，无法在一行内打印，请试用较大的纸，或横向打印。 ");
  if (language == 1)
    return QStringLiteral("The words are too many to print in a line, please use the larger size paper, or print horizontal ");
  return {};
}

PrintLayout LayOutPrint(const PrintInput& in) {
  PrintLayout out;
  const int n = static_cast<int>(in.headers.size());
  const int w = in.metrics.width, h = in.metrics.height, th = in.metrics.textHeight, aw = in.metrics.averageWidth;
  std::vector<int> order = in.order;
  // An order that is not a permutation of the columns is not the list's:
  // the columns stand in their own order then.
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> identity(static_cast<std::size_t>(std::max(n, 0)));
  std::iota(identity.begin(), identity.end(), 0);
  // The comparison also catches an empty order, duplicates and numbers out of range, which the
  // indexing below could not use.
  if (sorted != identity) order = identity;

  // Every column in display order but the last two, side by side from 2·aw.
  std::vector<Column> cols;
  int running = 2 * aw;
  for (int i = 0; i + 2 < n; ++i) {
    Column c;
    c.column = order[static_cast<std::size_t>(i)];
    c.x = running;
    c.header = in.headers[c.column].left(100);
    running += static_cast<int>(c.header.size()) * aw;
    cols.push_back(c);
    if (running > w) {
      out.status = PrintStatus::TooManyFields;
      return out;
    }
  }
  // th is tested first because the division needs it above 0. With h = 600 and th = 120 the page
  // gives 5 - 3 = 2 lines and is refused.
  if (th <= 0 || h / th - 3 < 3) {
    out.status = PrintStatus::PageTooShort;
    return out;
  }
  const int lines = h / th - 3;  // L

  // The free width spread over the columns, then the fixed offsets.
  const int spreadCount = n - 6;
  // Column k moves right by k shares, so the gaps grow evenly. For n = 10, w = 4800, aw = 40 and
  // headings of four characters, running ends at 1360 and extra is 840; after kShift the five
  // printed columns stand at 80, 610, 1130, 3580 and 4330.
  if (spreadCount > 0) {
    const int extra = (w - 2 * aw - running) / spreadCount;
    for (int k = 1; k <= spreadCount && k < static_cast<int>(cols.size()); ++k) cols[static_cast<std::size_t>(k)].x += k * extra;
  }
  constexpr int kShift[] = {0, -470, -950, 500, 250};
  for (std::size_t k = 1; k < std::size(kShift) && k < cols.size(); ++k) cols[k].x += kShift[k];
  const int printed = std::clamp(n - 5, 0, static_cast<int>(cols.size()));

  // Where each printed column's text must end: one average character
  // before the nearest printed column to its right, or the page's edge.
  const std::function<int(const QString&)> widthOf =
      in.textWidth ? in.textWidth : [aw](const QString& t) { return static_cast<int>(t.size()) * aw; };
  std::vector<int> room(static_cast<std::size_t>(printed));
  for (int c = 0; c < printed; ++c) {
    Column& col = cols[static_cast<std::size_t>(c)];
    col.x = std::max(col.x, 0);
  }
  for (int c = 0; c < printed; ++c) {
    const int x = cols[static_cast<std::size_t>(c)].x;
    int limit = w;
    // Searched by x, not by index, because the shifts can put a later column left of an earlier
    // one. In the example above column 0 must end at 610 - 40 = 570, so its room is 490.
    for (int d = 0; d < printed; ++d) {
      const int other = cols[static_cast<std::size_t>(d)].x;
      if (other > x) limit = std::min(limit, other - aw);
    }
    room[static_cast<std::size_t>(c)] = limit - x;
  }
  auto cell = [&](int c, int y, const QString& text) {
    const Column& col = cols[static_cast<std::size_t>(c)];
    return Text(col.x, y, Fit(text, room[static_cast<std::size_t>(c)], widthOf));
  };
  auto line = [&](int x, int y, const QString& text) { return Text(x, y, Fit(text, w - x, widthOf)); };
  const int ruleRight = std::min(kRuleRight, w);

  out.pages.emplace_back();
  auto* page = &out.pages.back();
  page->push_back(line(kLeft, kTitleY, PrintTitle()));
  page->push_back(line(kDateX, kTitleY, QStringLiteral("打印日期：") + in.date));
  page->push_back(line(kLeft, kDeviceY, in.deviceType));
  page->push_back(Line(kLeft, kRuleY, ruleRight, kRuleY));
  for (int c = 0; c < printed; ++c) page->push_back(cell(c, kHeaderY, cols[static_cast<std::size_t>(c)].header));

  int p = 1;
  int lastY = kHeaderY;  // the headings' line
  for (int r = 0; r < static_cast<int>(in.rows.size()); ++r) {
    // i is the row's line relative to the headings. With lines = 10, rows 0 to 7 take i = 1 to 8
    // on the first page; row 8 would get 9, so it opens page 2 at i = -1, one line above kHeaderY.
    int i = r + 1 - (p - 1) * lines;
    if (i > lines - 2) {
      out.pages.emplace_back();
      // Taken again after each emplace_back, which may move the pages in memory.
      page = &out.pages.back();
      ++p;
      i = r + 1 - (p - 1) * lines;
    }
    const QStringList& cells = in.rows[static_cast<std::size_t>(r)];
    lastY = kHeaderY + i * th;
    for (int c = 0; c < printed; ++c) page->push_back(cell(c, lastY, cells.value(cols[static_cast<std::size_t>(c)].column)));
  }

  // The closing rule and the footer one line under the last printed line;
  // on a new page (where its first row would stand) when it does not fit.
  int rule = lastY + 2 * th;
  if (rule + 4 * th > h) {
    out.pages.emplace_back();
    page = &out.pages.back();
    rule = kHeaderY - th;
  }
  page->push_back(Line(kLeft, rule, ruleRight, rule));
  page->push_back(line(kFooterX, rule + th, QStringLiteral("姓名：") + in.name));
  page->push_back(line(kFooterX, rule + 2 * th, QStringLiteral("公司：") + in.company));
  page->push_back(line(kFooterX, rule + 3 * th, QStringLiteral("部门：") + in.department));
  return out;
}

// ---- preview ----------------------------------------------------------------------

std::vector<PreviewOp> LayOutPreview(const PreviewInput& in) {
  std::vector<PreviewOp> ops;
  const int n = static_cast<int>(in.headerRects.size());
  for (int i = 0; i < n; ++i) {
    const QRect& h = in.headerRects[static_cast<std::size_t>(i)];
    PreviewOp r;
    r.kind = PreviewOp::Kind::Rect;
    // Each column moves left by its index so that borders overlap: cells at 0 and 100, 100 and 80
    // wide, become 0 to 100 and 99 to 179, sharing the line at 99.
    r.left = h.x() - i;
    r.top = h.y();
    r.right = h.x() + h.width() - i;
    r.bottom = h.y() + h.height();
    ops.push_back(r);
    PreviewOp t;
    t.kind = PreviewOp::Kind::Text;
    t.left = r.left + 2;
    t.top = r.top + 2;
    t.text = in.headings.value(i).left(255);
    ops.push_back(t);
  }
  for (int j = 0; j < static_cast<int>(in.rowRects.size()); ++j) {
    const QRect& b = in.rowRects[static_cast<std::size_t>(j)];
    PreviewOp r;
    r.kind = PreviewOp::Kind::Rect;
    r.left = b.x();
    // Rows close up the same way: at y = 30 and 50, 20 high, they run 27 to 47 and 46 to 66. The
    // right edge gives up n - 1 to match the shifted last header cell.
    r.top = b.y() - (3 + j);
    r.right = b.x() + b.width() - (n - 1);
    r.bottom = b.y() + b.height() - (3 + j);
    ops.push_back(r);
    const QStringList cells = j < static_cast<int>(in.cells.size()) ? in.cells[static_cast<std::size_t>(j)] : QStringList();
    for (int i = 0; i < n; ++i) {
      const QRect& h = in.headerRects[static_cast<std::size_t>(i)];
      PreviewOp l;
      l.kind = PreviewOp::Kind::Line;
      // One less than the header rectangle's right edge, which lies outside the cell, so rule and
      // header border line up: 99 and 178 in the example.
      l.left = h.x() + h.width() - i - 1;
      l.top = r.top;
      l.bottom = r.bottom;
      ops.push_back(l);
      PreviewOp t;
      t.kind = PreviewOp::Kind::Text;
      t.left = h.x();
      t.top = r.top;
      t.text = cells.value(i);
      ops.push_back(t);
    }
  }
  return ops;
}

int PreviewExtent(const std::vector<PreviewOp>& ops) {
  int bottom = 0;
  // Text operations set only top, so their bottom is still 0 and cannot be used.
  for (const PreviewOp& op : ops) bottom = std::max(bottom, op.kind == PreviewOp::Kind::Text ? op.top : op.bottom);
  return bottom;
}

}  // namespace params::servo
