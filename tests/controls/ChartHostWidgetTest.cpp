// The chart control's axes over Qt Charts: whatever ranges a drawing or a
// range change gives them, one after another (wide after narrow, narrow
// after wide, narrow beside large ends, empty, beyond doubles), Qt lays out
// a few ticks at every step of the change, never a step left from the range
// before over the new one, and the axes show the ranges given; a range Qt
// cannot show leaves the axes as they were. A series of far more points
// than the plot area has pixels is handed to Qt as its outline, drawn as the
// whole series is (within the width of the pen), and outlined again over a
// zoomed range.
#include "controls/CTChart0.h"
#include "controls/base/FormStyle.h"
#include "controls/core/ChartModel.h"
#include "support/ChartTicks.h"
#include "support/PictureCheck.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <limits>
#include <utility>

namespace {

using chart::Axis;

constexpr double kTop = 2147483647.0, kBottom = -2147483648.0;

// Draws `count` series spanning the range (as a curve page draws), the
// axes set to it.
void Draw(chart::ChartModel& model, int count, double xMin, double xMax, double yMin, double yMax) {
  model.DropAllSeries();
  for (int i = 0; i < count; ++i) {
    chart::ChartSeries& s = *model.SeriesAt(model.AppendSeries(0));
    s.AppendPoint(xMin, yMin, QString(), 0x0000FF);
    s.AppendPoint(xMax, yMax, QString(), 0x0000FF);
  }
  model.SetAxisRange(Axis::Horizontal, xMin, xMax);
  model.SetAxisRange(Axis::Vertical, yMin, yMax);
  model.EndDraw();
}

TEST(ChartHostWidgetTest, EveryRangeChangeLaysOutAFewTicks) {
  chart::ChartModel model;
  model.SetValueFormat(Axis::Vertical, QStringLiteral("#,##0.#####"));
  CTChart0 view(model);
  view.resize(600, 200);
  view.show();
  // The flat line of a set-up: the axes span its points.
  chart::ChartSeries& flat = *model.SeriesAt(model.AppendSeries(0));
  flat.AppendPoint(0, 0, QString(), 0x0000FF);
  flat.AppendPoint(1000, 0, QString(), 0x0000FF);
  model.EndDraw();
  QApplication::processEvents();
  ASSERT_EQ(view.shownRanges(), QStringLiteral("0 1000 -1 1"));

  charttest::TickWatch watch(view);
  struct Step {
    double xMin, xMax, yMin, yMax;
    int drawing;  // series drawn; 0: the ranges alone change
  };
  const Step steps[] = {
      {0, 2000000, -1000, 11000, 1},
      {0, 1, 0, 1, 0},
      {-0.005 * kTop, 1.005 * kTop, -1.5e9, 3e9, 3},
      {0, 400, -160, 1760, 1},
      {-6.4e9, kTop - 1, kBottom, kTop, 0},
      {0, 4, kTop - 0.002, kTop + 0.002, 2},
      {-1, 1, kBottom * 1.2, kTop * 1.2, 0},
      {0, 4, kTop - 1e-6, kTop + 1e-6, 1},
      {0, 1e-310, 5, 5, 0},
      {0, kTop, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), 3},
      {0, 1000, -1, 1, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.xMin << " .. " << s.xMax << ", " << s.yMin << " .. " << s.yMax);
    watch.Reset();
    if (s.drawing > 0) {
      Draw(model, s.drawing, s.xMin, s.xMax, s.yMin, s.yMax);
    } else {
      model.SetAxisRange(Axis::Horizontal, s.xMin, s.xMax);
      model.SetAxisRange(Axis::Vertical, s.yMin, s.yMax);
      model.RangeChanged();
    }
    EXPECT_GT(watch.changes(), 0);
    EXPECT_LE(watch.most(), chart::kMostTicks);
    QApplication::processEvents();
    EXPECT_LE(watch.most(), chart::kMostTicks);
    const QValueAxis& x = *charttest::HorizontalAxis(view);
    const QValueAxis& y = *charttest::VerticalAxis(view);
    EXPECT_EQ(x.min(), s.xMin);
    EXPECT_EQ(x.max(), s.xMax);
    EXPECT_EQ(y.min(), s.yMin);
    EXPECT_EQ(y.max(), s.yMax);
    // The labels Qt holds: a few a tick and the axes' titles.
    EXPECT_LE(charttest::ShownTexts(view), 2 * chart::kMostTicks + 4);
    EXPECT_LE(view.valueLabels().count(QLatin1Char('|')) + 1, chart::kMostTicks);
  }

  // Ranges Qt cannot show change nothing.
  const QString shown = view.shownRanges();
  for (auto [lo, hi] : {std::pair{std::nan(""), 1.0}, {0.0, std::numeric_limits<double>::infinity()}, {3.0, -3.0}}) {
    model.SetAxisRange(Axis::Horizontal, lo, hi);
    model.SetAxisRange(Axis::Vertical, lo, hi);
    model.RangeChanged();
    EXPECT_EQ(view.shownRanges(), shown) << lo << " .. " << hi;
  }
}

QImage Picture(CTChart0& view) {
  QImage image(view.view()->size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  view.view()->render(&painter);
  return image;
}

// How far two drawings of a red line are apart: the pixels of the line in
// either with no pixel of it in the other within one pixel, sideways, up,
// down or across (the first of them in `first`).
//
// An outline keeps of each column (half a pixel, meeting the pixels'
// edges) the first, the lowest, the highest and the last point: its line
// lies where the whole series' does, moved sideways within a pixel, never
// up or down. Qt strokes each segment of a line on its own, its square caps
// reaching past the segment's ends by half the pen's width where the
// segment is steep and by up to the square root of two times that where it
// slants: where the outline leaves a crest slanting and the whole series
// leaves it steeply, the outline's stroke reaches up to 0.4 pixels higher.
// Each shift, under a pixel, moves an edge of the drawn line by a pixel at
// most; a point left out, or a column reaching into the next pixel, moves
// it further.
int Unlike(const QImage& a, const QImage& b, QPoint* first = nullptr) {
  constexpr int kReach = 1;
  const QRgb red = qRgb(0xFF, 0, 0);
  auto line = [&](const QImage& in, int x, int y) { return in.rect().contains(x, y) && in.pixel(x, y) == red; };
  auto near = [&](const QImage& in, int x, int y) {
    for (int dy = -kReach; dy <= kReach; ++dy) {
      for (int dx = -kReach; dx <= kReach; ++dx) {
        if (line(in, x + dx, y + dy)) return true;
      }
    }
    return false;
  };
  int unlike = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if ((line(a, x, y) && !near(b, x, y)) || (line(b, x, y) && !near(a, x, y))) {
        if (unlike++ == 0 && first != nullptr) *first = QPoint(x, y);
      }
    }
  }
  return unlike;
}

TEST(ChartHostWidgetTest, LongSeriesAreDrawnAsTheirOutlineAlike) {
  chart::ChartModel model;
  CTChart0 view(model);
  view.resize(600, 200);
  view.show();
  QApplication::processEvents();
  // 200,001 points of a wave with a ragged edge.
  constexpr int kPoints = 200001;
  chart::ChartSeries& s = *model.SeriesAt(model.AppendSeries(0));
  QList<QPointF> all;
  for (int i = 0; i < kPoints; ++i) {
    const double y = std::sin(i * 0.001) * 1000 + (i * 7919 % 101) - 50;
    s.AppendPoint(i, y, QString(), 0x0000FF);
    all.append(QPointF(i, y));
  }
  model.SetAxisRange(Axis::Horizontal, 0, kPoints - 1);
  model.SetAxisRange(Axis::Vertical, -1200, 1200);
  model.EndDraw();
  QApplication::processEvents();
  QLineSeries* shown = view.shownSeries().front();
  EXPECT_EQ(view.pointCount(), kPoints);
  // At most four points a column: two columns a pixel over the pixels the
  // plot area covers in whole or in part and three pixels past either side
  // (Qt draws a pixel past the sides, the pen strokes two further), and
  // the points beyond those on either side.
  auto most = [](double width) { return 4 * (2 * (std::ceil(width) + 1 + 2 * 3) + 2); };
  EXPECT_LE(shown->count(), most(view.chart()->plotArea().width()));
  EXPECT_GE(shown->count(), view.chart()->plotArea().width());

  // Where the crests and the column edges fall among the pixels follows
  // from the plot area's size, which the labels' fonts (and so the locale)
  // set: the view is sized to plot areas of several heights and widths,
  // whatever the labels take round them.
  const QSizeF around = QSizeF(view.size()) - view.chart()->plotArea().size();
  for (auto [plotWidth, plotHeight] : {std::pair{467, 107}, {430, 120}, {480, 135}}) {
    view.resize(QSizeF(plotWidth + around.width(), plotHeight + around.height()).toSize());
    QApplication::processEvents();
    const QRectF area = view.chart()->plotArea();
    SCOPED_TRACE(testing::Message() << "plot area " << area.width() << " x " << area.height() << " at " << area.x()
                                    << ", " << area.y());
    const double width = area.width();
    ASSERT_GT(width, 100);
    // All the points; a stretch of them over a pixel apart; all of them in
    // the middle fifth of the plot; and a stretch of about forty a pixel,
    // those beyond either side drawn in part.
    for (auto [from, to] :
         {std::pair{0.0, kPoints - 1.0}, {100000.0, 100400.0}, {-5e5, 5e5}, {150000.0, 150000.0 + 40 * width}}) {
      SCOPED_TRACE(testing::Message() << from << " .. " << to);
      model.SetAxisRange(Axis::Horizontal, from, to);
      model.RangeChanged();
      QApplication::processEvents();
      const QList<QPointF> outline = shown->points();
      EXPECT_LE(outline.size(), most(width));
      if (to - from > kPoints / 2) {
        EXPECT_GE(outline.size(), width);
      }
      const QImage outlined = Picture(view);
      shown->replace(all);
      const QImage whole = Picture(view);
      QPoint first;
      EXPECT_EQ(Unlike(outlined, whole, &first), 0)
          << outline.size() << " points; the first pixel apart at " << first.x() << ", " << first.y();
      shown->replace(outline);
    }
  }
}

// A wave through the plot area in red, with `rings` overlapping rings round
// points of it (the upper arc, then the lower, as the curve pages draw
// them) in two colours of their own, the first and last reaching over the
// plot area's sides and those on the crests over its top; each ring's
// points captioned with its number.
void DrawRinged(chart::ChartModel& model, int rings, bool marks) {
  model.DropAllSeries();
  auto wave = [](double x) { return std::sin(x * 0.03) * 80; };
  chart::ChartSeries& curve = *model.SeriesAt(model.AppendSeries(0));
  for (int i = 0; i <= 400; ++i) curve.AppendPoint(i, wave(i), QString(), 0x0000FF);
  for (int r = 0; r < rings; ++r) {
    const double cx = rings == 1 ? 200 : r * 400.0 / (rings - 1), cy = wave(cx);
    chart::ChartSeries& ring = *model.SeriesAt(model.AppendSeries(0));
    const uint32_t colour = r % 3 == 0 ? 0xFF00FF : 0x00A000;
    int k = 0;
    for (int half : {1, -1}) {
      for (int w = 1; w < 20; ++w) {
        const double dx = w - 10.0;
        ring.AppendPoint(cx + dx, cy + half * std::sqrt(100 - dx * dx) * 3, QString(), colour);
        ring.PointCaption(k++, QStringLiteral("ring %1").arg(r));
      }
    }
    ring.SetMark(marks);
  }
  model.SetAxisRange(Axis::Horizontal, 0, 400);
  model.SetAxisRange(Axis::Vertical, -100, 100);
  model.EndDraw();
}

int Differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  }
  return n;
}

int PixelsOf(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour ? 1 : 0;
  }
  return n;
}

// Marks are drawn by one item, yet look as they would as series of their
// own: the same pixels over the curve and each other, clipped at the plot
// area's edges alike, after a zoom and after a drawing with fewer of them;
// their points stand where the series' points would and keep their tips.
// The chart with its seven marks is held to its reference picture
// (tests/pictures/ChartPictures): a curve or its marks drawn thinner, an
// axis number missing, fail there where they fail on both sides here.
TEST(ChartHostWidgetTest, MarksLookAsSeriesOfTheirOwnWould) {
  // The program's font (named faces: the locale does not choose them).
  struct KeptFont {
    QFont was = QApplication::font();
    ~KeptFont() { QApplication::setFont(was); }
  } kept;
  QApplication::setFont(kit::UiFont());
  chart::ChartModel lines, marked;
  CTChart0 asLines(lines), asMarks(marked);
  for (CTChart0* v : {&asLines, &asMarks}) {
    v->resize(600, 200);
    v->show();
  }
  QApplication::processEvents();
  struct Step {
    int rings;
    double zoomFrom, zoomTo;  // the horizontal range zoomed to after the drawing; equal: none
  };
  picturecheck::Pictures held;
  for (const Step& step : {Step{40, 0, 0}, Step{40, 90, 170}, Step{7, 0, 0}, Step{1, -50, 450}, Step{0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << step.rings << " rings, zoom " << step.zoomFrom << " .. " << step.zoomTo);
    DrawRinged(lines, step.rings, false);
    DrawRinged(marked, step.rings, true);
    if (step.zoomFrom < step.zoomTo) {
      for (chart::ChartModel* m : {&lines, &marked}) {
        m->SetAxisRange(Axis::Horizontal, step.zoomFrom, step.zoomTo);
        m->RangeChanged();
      }
    }
    QApplication::processEvents();
    ASSERT_EQ(asLines.shownSeries().size(), static_cast<std::size_t>(1 + step.rings));
    EXPECT_EQ(asMarks.shownSeries().size(), 1u);
    EXPECT_EQ(asMarks.chart()->series().size(), 1);
    EXPECT_EQ(asMarks.seriesCount(), 1 + step.rings);
    EXPECT_EQ(asMarks.pointCount(), asLines.pointCount());

    const QImage expected = Picture(asLines), drawn = Picture(asMarks);
    EXPECT_GT(PixelsOf(expected, qRgb(0xFF, 0, 0)), 100);
    if (step.rings > 0) {
      EXPECT_GT(PixelsOf(expected, qRgb(0xFF, 0, 0xFF)), 20);
    }
    if (step.rings > 1) {
      EXPECT_GT(PixelsOf(expected, qRgb(0, 0xA0, 0)), 20);
    }
    EXPECT_EQ(Differing(expected, drawn), 0);
    if (step.rings == 7 && step.zoomFrom == step.zoomTo) picturecheck::Add(held, "seven marks", drawn);

    for (int r = 0; r < step.rings; r += 3) {
      const QPoint top = asMarks.PointPosition(1 + r, 9);
      EXPECT_EQ(top, asLines.PointPosition(1 + r, 9)) << "ring " << r;
      if (!asMarks.view()->viewport()->rect().contains(top)) continue;
      EXPECT_EQ(asMarks.CaptionAt(top), QStringLiteral("ring %1").arg(r));
      EXPECT_EQ(asLines.CaptionAt(top), QStringLiteral("ring %1").arg(r));
    }
  }
  picturecheck::ExpectPictures("ChartPictures", held);
}

// The numbers under the plot area, as the chart shows them, from left to
// right: every text item of the scene that stands below it, drawn in a
// colour that shows.
std::vector<std::string> BottomNumbers(const CTChart0& view) {
  const QRectF area = view.chart()->mapToScene(view.chart()->plotArea()).boundingRect();
  std::vector<std::pair<double, std::string>> found;
  for (QGraphicsItem* item : view.chart()->scene()->items()) {
    if (!item->isVisible()) continue;
    QString text;
    if (auto* t = dynamic_cast<QGraphicsTextItem*>(item); t && t->defaultTextColor().alpha() > 0)
      text = t->toPlainText();
    if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(item)) text = t->text();
    const QRectF box = item->sceneBoundingRect();
    if (text.isEmpty() || box.top() < area.bottom()) continue;
    found.emplace_back(box.center().x(), text.toStdString());
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (const auto& [x, text] : found) out.push_back(text);
  return out;
}

// The bottom axis writes each of its numbers in the same form, under its
// tick, whatever the range: no "1e+06" beside "500000", no "-0".
TEST(ChartHostWidgetTest, BottomAxisNumbersShareOneForm) {
  chart::ChartModel model;
  CTChart0 view(model);
  view.resize(600, 240);
  view.show();
  const struct {
    double min, max;
    std::vector<std::string> numbers;
  } cases[] = {
      {0, 1.5e6, {"0", "500000", "1000000", "1500000"}},
      {0, 1e12, {"0.0e+00", "2.0e+11", "4.0e+11", "6.0e+11", "8.0e+11", "1.0e+12"}},
      {-0.7, 0.3, {"-0.6", "-0.4", "-0.2", "0.0", "0.2"}},
      {0, 0.0001, {"0.00000", "0.00002", "0.00004", "0.00006", "0.00008", "0.00010"}},
      {-1.5e6, 0, {"-1500000", "-1000000", "-500000", "0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << " .. " << c.max);
    Draw(model, 1, c.min, c.max, 0, 1);
    QApplication::processEvents();
    EXPECT_EQ(BottomNumbers(view), c.numbers);
    // Each stands centred under its tick.
    const QRectF area = view.chart()->plotArea();
    const QStringList shown = view.axisLabels().split(QLatin1Char('|'));
    ASSERT_EQ(shown.size(), static_cast<qsizetype>(c.numbers.size()));
    const chart::AxisTicks ticks = chart::TicksOf(c.min, c.max);
    for (QGraphicsItem* item : view.chart()->scene()->items()) {
      auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(item);
      if (t == nullptr || !shown.contains(t->text()) || t->sceneBoundingRect().top() < area.bottom()) continue;
      const auto k = static_cast<std::size_t>(shown.indexOf(t->text()));
      const double x = area.left() + (ticks.values[k] - c.min) / (c.max - c.min) * area.width();
      EXPECT_NEAR(view.chart()->mapFromScene(t->sceneBoundingRect().center()).x(), x, 1.0) << t->text().toStdString();
    }
  }
}

}  // namespace
