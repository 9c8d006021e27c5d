// Geometry of the IO trace display: rows, grid, sample positions, the live
// and stored windows with their time labels, and the printed page.

#include "scope/core/IoTraceView.h"

#include <gtest/gtest.h>

namespace {

using namespace scope;

// A client of 575 x 300 pixels: a plot 500 wide (L 45, R 545), T 10, B 270.
IoTraceGeometry Geometry() { return IoTraceGeometry({0, 0, 575, 300}); }

TEST(IoTraceGeometry, RowsGridAndLabels) {
  const IoTraceGeometry g = Geometry();
  EXPECT_EQ(g.plot(), (IoRect{45, 10, 545, 270}));
  EXPECT_EQ(g.stepX(), 5);
  EXPECT_EQ(g.gridStepX(), 10);
  EXPECT_EQ(g.rowHeight(), -23);  // -260 / 11 toward zero
  EXPECT_EQ(g.RowLineY(1), 247);
  EXPECT_EQ(g.GridLineX(5), 95);
  EXPECT_TRUE(IoTraceGeometry::IsMajorGridLine(5));
  EXPECT_FALSE(IoTraceGeometry::IsMajorGridLine(4));
  EXPECT_EQ(g.LabelRect(0), (IoRect{15, 247, 40, 270}));
  EXPECT_EQ(g.LabelRect(10), (IoRect{15, 270 - 253, 40, 270 - 230}));
  // OP1 high five pixels below its upper line, low on the lower one; RLY low.
  EXPECT_EQ(g.ChannelY(0, true), 270 - 23 + 5);
  EXPECT_EQ(g.ChannelY(0, false), 270);
  EXPECT_EQ(g.ChannelY(10, false), 270 - 230);
  EXPECT_EQ(g.TimeLabelRect(545), (IoRect{520, 275, 570, 320}));
}

// Whatever the display's height, each label's box is its channel's row:
// between the row's grid lines, its middle between the channel's high and
// low levels, the boxes stacked without overlap from OP1 at the bottom.
TEST(IoTraceGeometry, LabelsFollowTheRows) {
  for (int height : {348, 377, 300, 200}) {
    const IoTraceGeometry g({0, 0, 1090, height});
    for (int c = 0; c < kIoChannels; ++c) {
      const IoRect r = g.LabelRect(c);
      const int middle = (r.top + r.bottom) / 2;
      EXPECT_GE(r.top, g.RowLineY(c + 1)) << height << " channel " << c;
      EXPECT_LE(r.bottom, g.RowLineY(c)) << height << " channel " << c;
      EXPECT_GE(middle, g.ChannelY(c, true)) << height << " channel " << c;
      EXPECT_LE(middle, g.ChannelY(c, false)) << height << " channel " << c;
      if (c > 0) {
        EXPECT_LE(r.bottom, g.LabelRect(c - 1).top) << height << " channel " << c;
      }
    }
  }
}

TEST(IoTraceWindows, LiveShowsTheNewestHundredIntervals) {
  const IoTraceGeometry g = Geometry();
  EXPECT_EQ(IoLiveWindow(0, g).count, 0u);
  const IoViewWindow one = IoLiveWindow(1, g);
  EXPECT_EQ(one.count, 0u);
  EXPECT_TRUE(one.labels.empty());
  const IoViewWindow w = IoLiveWindow(150, g);
  EXPECT_EQ(w.first, 49u);
  EXPECT_EQ(w.count, 101u);
  EXPECT_EQ(g.SampleX(0, 101), 45);         // sample 49 at the left edge
  EXPECT_EQ(g.SampleX(100, 101), 45 + 500);  // sample 149 at the right
  ASSERT_EQ(w.labels.size(), 11u);
  EXPECT_EQ(w.labels[0].sample, 149u);
  EXPECT_EQ(w.labels[0].x, 545);
  EXPECT_EQ(w.labels[10].sample, 49u);
  EXPECT_EQ(w.labels[10].x, 45);
  const IoViewWindow two = IoLiveWindow(2, g);
  EXPECT_EQ(two.count, 2u);
  EXPECT_EQ(two.labels.size(), 1u);
}

TEST(IoTraceWindows, StoredPagesOfAHundred) {
  const IoTraceGeometry g = Geometry();
  struct Case {
    std::size_t n;
    int page;
    std::size_t first, count;
  };
  const Case cases[] = {
      {150, 0, 0, 50},   {150, 1, 50, 100}, {100, 0, 0, 0},   {100, 1, 0, 100}, {200, 0, 0, 100},
      {200, 1, 100, 100}, {250, 2, 150, 100}, {1, 0, 0, 1},   {0, 0, 0, 0},     {200, 2, 0, 0},
  };
  for (const Case& c : cases) {
    const IoViewWindow w = IoStoredWindow(c.n, c.page, g);
    EXPECT_EQ(w.first, c.first) << c.n << " page " << c.page;
    EXPECT_EQ(w.count, c.count) << c.n << " page " << c.page;
  }
  // One sample: no line, one label on the right edge.
  const IoViewWindow one = IoStoredWindow(1, 0, g);
  ASSERT_EQ(one.labels.size(), 1u);
  EXPECT_EQ(one.labels[0].x, 545);
  // 150 samples: the stored page 0 ends where the live view does.
  EXPECT_EQ(g.SampleX(49, 50), 545);
  EXPECT_EQ(IoStoredWindow(150, 0, g).labels.size(), 5u);
}

TEST(IoTracePrint, PageLayoutAndTexts) {
  const IoPrintLayout p = IoPrintLayoutOf(700, 300, 600, 600, 96, 96);
  EXPECT_EQ(p.sx, 5);  // (600 - 100) / 96
  EXPECT_EQ(p.sy, 6);
  EXPECT_EQ(p.dateX, 3500 - 1400);
  EXPECT_EQ(p.lineX2, 3600);
  EXPECT_EQ(p.image, (IoRect{100, 300, 3600, 2100}));
  EXPECT_EQ(p.signatureX, 2000);
  EXPECT_EQ(p.signatureY, (std::array<int, 3>{2300, 2450, 2600}));
  EXPECT_EQ(IoPrintLayoutOf(10, 10, 300, 300, 0, 0).sx, 2);  // no screen resolution: 96
  EXPECT_EQ(IoPrintDateText(0, 2024, 5, 6, 7, 8, 9), QStringLiteral("打印日期：2024年05月06日  07:08:09"));
  EXPECT_EQ(IoPrintDateText(1, 2024, 5, 6, 7, 8, 9), QStringLiteral("Data:2024.05.06 07:08:09"));
  EXPECT_EQ(IoPrintTitle(1), "Real Time Trace");
}

}  // namespace
