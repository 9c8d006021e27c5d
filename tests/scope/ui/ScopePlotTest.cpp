// The oscilloscope's plot offscreen: a redraw of any sweep (zoomed, shifted,
// samples beyond the pixel columns) has exactly the pixels of drawing every
// segment between consecutive samples, drawn here on a path of its own; a
// live run drawn piece by piece ends with the picture of a redraw of its
// last sweep; the frame holds the wave layer inside the grid band only. The
// grid those segments are drawn on, and a whole frame, are held to
// reference pictures (tests/pictures/ScopePictures).
#include "scope/ui/ScopePlot.h"

#include "scope/core/ScopeView.h"
#include "support/PictureCheck.h"
#include "support/ToolRun.h"

#include <QFile>
#include <QPainter>
#include <QDateTime>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

using namespace scope;

// Fills the store with n samples of four channels: random walks pulled back
// to 0 that now and then leave the grid, with x laid out for `perSweep`
// samples a sweep.
void Fill(SampleStore& store, int n, int perSweep, uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> step(0.0f, 6.0f);
  std::array<float, 4> v = {0, 10, -20, 40};
  std::vector<std::array<float, 4>> values(static_cast<std::size_t>(n) + 1);
  for (auto& row : values) {
    for (std::size_t k = 0; k < 4; ++k) {
      v[k] = 0.995f * v[k] + step(rng);
      row[k] = v[k];
    }
  }
  const SweepLayout layout{perSweep, kPlotLeft, kPlotRight};
  store.Assign(n, [&](int i, std::array<float, 4>& out, std::array<float, 4>& x) {
    out = values[static_cast<std::size_t>(i)];
    x.fill(layout.XOf(i));
  });
}

ScopeDisplay Display(int perSweep, int page) {
  ScopeDisplay d;
  const int scales[] = {5, 6, 7, 4};
  for (int k = 0; k < 4; ++k) {
    ChannelDisplay& c = d.channels[static_cast<std::size_t>(k)];
    c.drawn = c.everDrawn = true;
    c.zeroY = kDefaultZeroRows[static_cast<std::size_t>(k)];
    c.scaleIndex = scales[k];
  }
  d.layout = SweepLayout{perSweep, kPlotLeft, kPlotRight};
  d.page = page;
  d.msPerSample = 30;
  return d;
}

// Every segment of the shown sweep drawn one by one, each channel in the
// drawing order, onto a copy of the grid.
QImage EverySegment(const QImage& grid, const SampleStore& store, const ScopeDisplay& d) {
  QImage img = grid.copy();
  int first = 0, last = 0;
  if (!d.layout.Range(d.page, store.Count(), first, last)) return img;
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  for (int k : DrawingOrder(d.selected)) {
    const ChannelDisplay& c = d.channels[static_cast<std::size_t>(k - 1)];
    if (!c.everDrawn) continue;
    p.setPen(QPen(ScopePlot::ChannelColour(k), 1));
    const TraceMapping m = MappingFor(k, c.zeroY, c.scaleIndex, d.zoom);
    const int shift = d.shiftShown && k == d.selected ? d.shift.back : 0;
    const auto xs = store.Xs(k - 1);
    const auto vs = store.Values(k - 1);
    for (int i = first; i < last; ++i) {
      if (i - shift < 0 || i + 1 - shift > store.Count()) continue;
      const PlotPoint a = MapPoint(xs[static_cast<std::size_t>(i)], vs[static_cast<std::size_t>(i - shift)], m);
      const PlotPoint b =
          MapPoint(xs[static_cast<std::size_t>(i + 1)], vs[static_cast<std::size_t>(i + 1 - shift)], m);
      p.drawLine(a.x, a.y, b.x, b.y);
    }
  }
  return img;
}

int DifferentPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// Segments drawn with the plot's one-pixel pen have the pixels of the
// painter drawing each of them on its own (antialiasing off): along a
// column or a row and steps to the next column (filled directly on 32-bit
// images), single points, slanted ones, ends far outside the image, on
// every 32-bit format and with a colour that is not opaque; and a random
// mix of them at once.
TEST(RasterPlot, SegmentsHaveThePixelsOfThePainter) {
  const std::vector<PlotSegment> table = {
      {{10, 5}, {10, 40}},         {{10, 40}, {10, 5}},          {{20, 7}, {20, 7}},
      {{30, -50}, {30, 10}},       {{31, 90}, {31, 500}},        {{32, -1000}, {32, 1000000}},
      {{33, -1000000000}, {33, 1000000000}}, {{-1, 0}, {-1, 99}},   {{120, 0}, {120, 99}},
      {{119, 99}, {119, 99}},      {{0, 0}, {0, 0}},             {{5, 60}, {70, 60}},
      {{70, 61}, {5, 61}},         {{-40, 62}, {300, 62}},       {{10, -1}, {60, -1}},
      {{10, 100}, {60, 100}},      {{40, 10}, {41, 60}},         {{41, 60}, {42, 12}},
      {{50, 50}, {90, 53}},        {{60, 95}, {61, -1000000}},   {{62, 3}, {63, 1000000000}},
      {{118, 0}, {119, 99}},       {{119, 5}, {120, 30}},        {{30, 99}, {31, 150}},
      {{50, 0}, {51, -5}},         {{41, 60}, {40, 10}},         {{-1, 20}, {0, 40}},
      {{7, 44}, {8, 45}},          {{7, 45}, {8, 44}},
  };
  const QColor opaque(255, 255, 0), seeThrough(0, 0, 255, 120);
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> col(-5, 124), row(-20, 119), kind(0, 3);
  std::vector<PlotSegment> mix;
  for (int i = 0; i < 3000; ++i) {
    PlotPoint a{col(rng), row(rng)}, b{col(rng), row(rng)};
    if (kind(rng) == 0) b.x = a.x;
    else if (kind(rng) == 1) b.x = a.x + 1;
    else if (kind(rng) == 2) b.y = a.y;
    mix.push_back({a, b});
  }
  auto painted = [](QImage img, std::span<const PlotSegment> segs, const QColor& c) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(c, 1));
    for (const PlotSegment& s : segs) p.drawLine(s.a.x, s.a.y, s.b.x, s.b.y);
    return img;
  };
  for (QImage::Format f : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
    QImage blank(120, 100, f);
    blank.fill(QColor(40, 40, 40));
    for (const QColor& c : {opaque, seeThrough}) {
      for (const PlotSegment& s : table) {
        SCOPED_TRACE(QStringLiteral("format %1 alpha %2 (%3,%4)-(%5,%6)")
                         .arg(f).arg(c.alpha()).arg(s.a.x).arg(s.a.y).arg(s.b.x).arg(s.b.y).toStdString());
        QImage ours = blank.copy();
        RasterPlot::DrawSegments(ours, std::span<const PlotSegment>(&s, 1), c);
        EXPECT_EQ(DifferentPixels(ours, painted(blank, std::span<const PlotSegment>(&s, 1), c)), 0);
      }
      QImage ours = blank.copy();
      RasterPlot::DrawSegments(ours, mix, c);
      const QImage theirs = painted(blank, mix, c);
      EXPECT_EQ(DifferentPixels(ours, theirs), 0) << "the random mix, format " << f << " alpha " << c.alpha();
      EXPECT_GT(DifferentPixels(ours, blank), 3000) << "the mix was drawn";
    }
  }
  // Steps one column to the right from rows at the edges and inside to
  // every row of a plot-high image, both ways, each on its own.
  QImage blank(6, kPlotHeight, QImage::Format_RGB32);
  blank.fill(Qt::black);
  for (int y0 : {0, 1, 57, 233, kPlotHeight - 2, kPlotHeight - 1}) {
    for (int y1 = 0; y1 < kPlotHeight; ++y1) {
      const PlotSegment s{{2, y0}, {3, y1}};
      QImage ours = blank.copy();
      RasterPlot::DrawSegments(ours, std::span<const PlotSegment>(&s, 1), opaque);
      EXPECT_EQ(DifferentPixels(ours, painted(blank, std::span<const PlotSegment>(&s, 1), opaque)), 0)
          << "(2," << y0 << ")-(3," << y1 << ")";
    }
  }
}

TEST(ScopePlot, RedrawHasThePixelsOfEverySegment) {
  SampleStore store(40'001);
  struct Case {
    const char* what;
    int perSweep;
    int page;
    int samples;
    int zoomChannel;  // 0: no zoom
    int shift;        // of the selected channel (2)
  } cases[] = {
      {"fewer samples than columns", 200, 1, 1000, 0, 0},
      {"ten thousand samples into 752 columns", 10'000, 2, 40'000, 0, 0},
      {"the last sweep, part filled", 2'000, 19, 39'000, 0, 0},
      {"zoomed channel 3", 1'000, 4, 20'000, 3, 0},
      {"channel 2 shifted back", 500, 3, 5'000, 0, 50},
      {"channel 2 shifted ahead", 500, 3, 5'000, 0, -50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(store, c.samples, c.perSweep, static_cast<uint32_t>(c.samples + c.page));
    ScopeDisplay d = Display(c.perSweep, c.page);
    d.selected = 2;
    if (c.zoomChannel) {
      for (int i = 0; i < 12; ++i) ZoomStep(d.zoom, c.zoomChannel, d.channels[2].scaleIndex, ZoomDirection::In);
      d.zoom.offset = 37.0;
    }
    if (c.shift) {
      d.shift.channel = 2;
      d.shift.back = c.shift;
      d.shiftShown = true;
    }
    ScopePlot plot;
    plot.SetStore(&store);
    plot.SetDisplay(d);
    plot.Redraw();
    const QImage reference = EverySegment(plot.Grid(), store, d);
    EXPECT_EQ(DifferentPixels(plot.WaveLayer(), reference), 0);
    EXPECT_GT(DifferentPixels(plot.WaveLayer(), plot.Grid()), 500) << "the traces were drawn";
  }
}

// A sweep beyond the store shows the empty grid; a channel that never drew
// is not drawn.
TEST(ScopePlot, NothingToDraw) {
  SampleStore store(2'001);
  Fill(store, 2'000, 500, 7);
  ScopePlot plot;
  plot.SetStore(&store);
  ScopeDisplay d = Display(500, 5);
  plot.SetDisplay(d);
  plot.Redraw();
  EXPECT_EQ(DifferentPixels(plot.WaveLayer(), plot.Grid()), 0);
  EXPECT_EQ(plot.ShownSamplesText(), QString()) << "no sweep 5 in 2,000 samples";
  for (auto& c : d.channels) c.everDrawn = false;
  d.page = 1;
  plot.SetDisplay(d);
  plot.Redraw();
  EXPECT_EQ(DifferentPixels(plot.WaveLayer(), plot.Grid()), 0);
}

// A live run drawn in pieces as samples arrive: when the run has passed into
// its third sweep, the wave layer holds that sweep alone, pixel for pixel as
// a redraw of it.
TEST(ScopePlot, LiveDrawingEqualsARedrawOfTheLastSweep) {
  constexpr int kPerSweep = 400, kTotal = 1'000;
  SampleStore source(kTotal + 1), live(kTotal + 1);
  Fill(source, kTotal, kPerSweep, 11);
  ScopeDisplay d = Display(kPerSweep, 0);
  ScopePlot plot;
  plot.SetStore(&live);
  plot.SetDisplay(d);
  plot.BeginLive();
  live.Reset({source.Values(0)[0], source.Values(1)[0], source.Values(2)[0], source.Values(3)[0]}, kPlotLeft);
  int n = 0;
  for (int chunk : {1, 5, 37, 120, 300, 2, 90, 200, 245}) {
    for (int i = 0; i < chunk; ++i) {
      ++n;
      live.Append({source.Values(0)[n], source.Values(1)[n], source.Values(2)[n], source.Values(3)[n]},
                  source.Xs(0)[static_cast<std::size_t>(n)]);
    }
    plot.DrawNew();
  }
  ASSERT_EQ(n, kTotal);
  EXPECT_EQ(plot.ShownSamplesText(), QStringLiteral("800 1000")) << "the third sweep, drawn up to the newest sample";
  ScopeDisplay last = d;
  last.page = 2;
  ScopePlot whole;
  whole.SetStore(&live);
  whole.SetDisplay(last);
  whole.Redraw();
  EXPECT_EQ(DifferentPixels(plot.WaveLayer(), whole.WaveLayer()), 0);
  EXPECT_EQ(DifferentPixels(plot.WaveLayer(), EverySegment(plot.Grid(), live, last)), 0);
  EXPECT_EQ(whole.ShownSamplesText(), QStringLiteral("800 1000"));
  // Paged back, a redraw shows a whole earlier sweep.
  last.page = 1;
  whole.SetDisplay(last);
  whole.Redraw();
  EXPECT_EQ(whole.ShownSamplesText(), QStringLiteral("400 799"));
  EXPECT_EQ(DifferentPixels(whole.WaveLayer(), EverySegment(whole.Grid(), live, last)), 0);
}

// A sweep of 1000 samples: CH1 far above the grid, CH2 far below it (at 0.1
// a division), CH3 and CH4 on their zero rows; CH3 active.
struct FlatSweep {
  SampleStore store{1'001};
  ScopePlot plot;
  FlatSweep() {
    store.Assign(1'000, [](int i, std::array<float, 4>& v, std::array<float, 4>& x) {
      v = {1000.0f, -1000.0f, 0.0f, 0.0f};
      x.fill(SweepLayout{1'000, kPlotLeft, kPlotRight}.XOf(i));
    });
    ScopeDisplay d = Display(1'000, 0);
    d.channels[0].scaleIndex = 0;  // 0.1 a division: the trace leaves the band
    d.channels[1].scaleIndex = 0;
    d.active = 3;
    plot.SetStore(&store);
    plot.SetDisplay(d);
    plot.Redraw();
  }
};

// The grid every trace is drawn on (the tests above compare the traces with
// a copy of it) and a whole frame of the sweep above, each held to its
// reference picture: a grid of other dots, a missing line, another text or
// another trace colour fails.
TEST(ScopePictures, GridAndFrameKeepTheirPixels) {
  FlatSweep sweep;
  picturecheck::Pictures drawn;
  picturecheck::Add(drawn, "grid", sweep.plot.Grid());
  picturecheck::Add(drawn, "frame", sweep.plot.LastFrame());
  picturecheck::ExpectPictures("ScopePictures", drawn);
}

// The frame: the wave layer's band (rows 32..432) inside the grid's frame,
// the grid elsewhere; markers at their zero rows; the time base text.
TEST(ScopePlot, FrameComposition) {
  FlatSweep sweep;
  ScopePlot& plot = sweep.plot;
  const QImage& f = plot.LastFrame();
  // Rows outside the band hold the grid, whatever the wave layer holds.
  for (int y : {0, 31, 433, 467})
    for (int x = 62; x < 814; x += 50) EXPECT_EQ(f.pixel(x, y), plot.Grid().pixel(x, y)) << x << "," << y;
  // CH3's trace lies on its zero row, 244, in blue.
  EXPECT_EQ(f.pixel(400, 244), ScopePlot::ChannelColour(3).rgb());
  // Markers left of the plot at the zero rows, CH1 in red.
  EXPECT_EQ(f.pixel(47, 214), ScopePlot::ChannelColour(1).rgb());
  EXPECT_EQ(plot.readouts().timeBase, QStringLiteral("M: 2.000s/div"));
  EXPECT_EQ(plot.readouts().scaleTexts[0], QStringLiteral("CH1: 0.10/div"));
  EXPECT_EQ(plot.presentCount(), 1);

  // The last frame, saved as a bitmap and printed on a page.
  QTemporaryDir out;
  ASSERT_TRUE(plot.SaveBitmap(out.filePath(QStringLiteral("f.bmp"))));
  EXPECT_EQ(QImage(out.filePath(QStringLiteral("f.bmp"))).convertToFormat(QImage::Format_RGB32), plot.LastFrame());
  QPdfWriter pdf(out.filePath(QStringLiteral("f.pdf")));
  ASSERT_TRUE(plot.PrintLastFrame(pdf));
  EXPECT_GT(QFile(out.filePath(QStringLiteral("f.pdf"))).size(), 1000);
}

// The titled printout: the frame stretched by the device's resolution over
// the screen's below a title, a date and a rule, the footer labels under
// it; on a low-resolution device the frame keeps at least its own size.
// Printed to PDF, the texts are on the page.
TEST(ScopePlot, TitledPrintout) {
  SampleStore store(20'000);
  Fill(store, 1'000, 1'000, 9);
  ScopeDisplay d = Display(1'000, 0);
  d.channels[0].scaleIndex = 0;
  d.channels[1].scaleIndex = 0;
  d.active = 3;
  ScopePlot plot;
  plot.SetStore(&store);
  plot.SetDisplay(d);
  plot.Redraw();
  const QImage& f = plot.LastFrame();
  const PrintTitle texts{QStringLiteral("Real Time Trace"), QStringLiteral("Data:"),
                         RasterPlot::PrintDateText(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), 1),
                         {QStringLiteral("Name:"), QStringLiteral("Company:"), QStringLiteral("Department:")}};
  struct Case {
    int dpi, sx, sy;
  } cases[] = {{600, 5, 6}, {120, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    QImage page(c.sx * f.width() + 1600, c.sy * f.height() + 1000, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    plot.PaintTitledFrame(p, c.dpi, c.dpi, texts);
    p.end();
    for (const QPoint at : {QPoint(400, 244), QPoint(47, 214), QPoint(10, 10), QPoint(878, 467)})
      EXPECT_EQ(page.pixel(100 + c.sx * at.x() + c.sx / 2, 300 + c.sy * at.y() + c.sy / 2), f.pixel(at)) << at.x();
    EXPECT_EQ(page.pixel(100 + c.sx * f.width() / 2, 160), QColor(Qt::black).rgb()) << "the rule";
    EXPECT_EQ(page.pixel(100 + c.sx * f.width() + 10, 300 + c.sy * f.height() / 2), QColor(Qt::white).rgb())
        << "right of the frame";
  }
  EXPECT_EQ(RasterPlot::PrintDateText(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), 0),
            QStringLiteral("2026年03月04日  05:06:07"));
  EXPECT_EQ(texts.dateText, QStringLiteral("2026.03.04 05:06:07"));

  // At 1200 dpi (a high-resolution printer) the layout is wider than the
  // page: drawn smaller, its texts are still all on it.
  QTemporaryDir out;
  for (int dpi : {600, 1200}) {
    SCOPED_TRACE(dpi);
    const QString path = out.filePath(QStringLiteral("titled%1.pdf").arg(dpi));
    {
      QPdfWriter pdf(path);
      pdf.setResolution(dpi);
      ASSERT_TRUE(plot.PrintTitledFrame(pdf, texts));
    }
    QString pdftotext;
    ASSERT_TRUE(testsupport::FindTool("pdftotext", "poppler-utils", &pdftotext));
    const testsupport::ToolRun toText = testsupport::RunTool(pdftotext, {path, QStringLiteral("-")}, std::chrono::minutes(1));
    ASSERT_TRUE(toText.finished);
    const QString text = toText.output;
    for (const char* want : {"Real Time Trace", "Data:2026.03.04 05:06:07", "Name:", "Company:", "Department:"})
      EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want << " in " << text.toStdString();
  }
}

// The cursor readouts: a value cursor exactly 2 pixels above the selected
// channel's zero row reads 0; 25 pixels further one division.
TEST(ScopePlot, CursorReadouts) {
  SampleStore store(11);
  ScopePlot plot;
  plot.SetStore(&store);
  ScopeDisplay d = Display(10, 0);
  d.selected = 1;
  d.channels[0].unit = QStringLiteral("A");
  d.channels[0].scaleIndex = 7;  // 20 A a division
  d.cursors = ToggleCursors(d.cursors);
  d.cursors.value1Y = 212.0f;
  d.cursors.value2Y = 187.0f;
  d.cursors.time1X = 63.0f;
  d.cursors.time2X = 63.0f + 751.0f / 15.0f;  // one division later
  plot.SetDisplay(d);
  plot.Present();
  EXPECT_FLOAT_EQ(plot.readouts().value1, 0.0f);
  EXPECT_FLOAT_EQ(plot.readouts().value2, 20.0f);
  EXPECT_FLOAT_EQ(plot.readouts().valueDelta, 20.0f);
  // 10 samples a sweep of 30 ms: 20 ms a division.
  EXPECT_NEAR(plot.readouts().time1, 0.0, 1e-9);
  EXPECT_NEAR(plot.readouts().timeDelta, 0.020, 1e-6);
  EXPECT_EQ(plot.CursorReadoutsText(), QStringLiteral("0.000 0.020 0.020 0.00 20.00 20.00"));
  // A zoomed channel reads on its zoomed scale and offset.
  ZoomStep(d.zoom, 1, 7, ZoomDirection::In);
  d.zoom.offset = 5.0;
  plot.SetDisplay(d);
  plot.Present();
  EXPECT_NEAR(plot.readouts().value1, 5.0 * 18.0 / 25.0, 1e-4);
  // A channel that does not draw reads 0.
  d.channels[0].drawn = false;
  plot.SetDisplay(d);
  plot.Present();
  EXPECT_FLOAT_EQ(plot.readouts().value2, 0.0f);
  // With the cursors off there is nothing to read.
  d.cursors = ToggleCursors(d.cursors);
  plot.SetDisplay(d);
  plot.Present();
  EXPECT_EQ(plot.CursorReadoutsText(), QString());
}

}  // namespace
