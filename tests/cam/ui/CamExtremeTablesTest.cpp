// Every table the cam page accepts draws: masters up to 2^31 - 1, slaves
// over the whole 32-bit range, 5 to 450 points, with and without the point
// rings, equal slaves, one huge segment beside tiny ones. Through the page
// and its three chart controls offscreen, each table plain and then with its
// rings: each curve is drawn whole, the axes show the curve's ranges, zooming out stops
// at the 32-bit limits chart by chart, and at every change of an axis
// (drawing, zoom, shift, restore, clear) Qt lays out only a few ticks.
#include "cam/core/CamCurve.h"
#include "cam/model/CamPage.h"
#include "cam/ui/CEcamFormView.h"
#include "controls/CTChart0.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "support/ChartTicks.h"

#include <QApplication>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using camui::CEcamFormView;

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();
constexpr double kLimit = 2147483647.0;

struct ExtremeTable {
  const char* id;  // the test's name
  const char* name;
  std::vector<cam::CamPoint> points;
};

// Five points at these masters with these slaves.
std::vector<cam::CamPoint> Five(std::array<int32_t, 5> masters, std::array<int32_t, 5> slaves) {
  std::vector<cam::CamPoint> out;
  for (std::size_t i = 0; i < 5; ++i) out.push_back({masters[i], slaves[i], 0});
  return out;
}

// The most points, masters spread up to 2^31 - 1, slaves at both 32-bit ends.
std::vector<cam::CamPoint> Widest() {
  std::vector<cam::CamPoint> out;
  for (int i = 0; i < cam::kMaxCamPoints; ++i) {
    const int32_t master = i == cam::kMaxCamPoints - 1 ? kMaxInt : i * 4772185;
    out.push_back({master, i % 2 == 0 ? kMinInt : kMaxInt, 0});
  }
  return out;
}

void PrintTo(const ExtremeTable& t, std::ostream* os) { *os << t.name; }

std::vector<ExtremeTable> Tables() {
  const std::array<int32_t, 5> hundreds{0, 100, 200, 300, 400};
  return {
      {"FiveSquares", "five squares", Five(hundreds, {0, 100, 400, 900, 1600})},
      {"FirstSegment2M", "first segment 2,000,000", Five({0, 2000000, 2000100, 2000200, 2000300}, {0, 100, -100, 50, 0})},
      {"Slaves0To10k", "slaves 0 / 10,000", Five(hundreds, {0, 10000, 0, 10000, 0})},
      {"Slaves0To1p5e9", "slaves 0 / 1.5e9", Five(hundreds, {0, 1500000000, 0, 1500000000, 0})},
      {"SlavesBothEnds", "slaves at both 32-bit ends", Five(hundreds, {kMinInt, kMaxInt, kMinInt, kMaxInt, kMinInt})},
      {"TinyThenHugeSegment", "tiny segments, then one to 2^31 - 1", Five({0, 1, 2, 3, kMaxInt}, {0, 5, -5, 0, 1000})},
      {"HugeThenTinySegments", "one huge segment, then tiny ones at the top", Five({0, kMaxInt - 3, kMaxInt - 2, kMaxInt - 1, kMaxInt},
                                                           {0, 1, 2, 1, 0})},
      {"EqualSlavesAtTop", "equal slaves at the top, masters 0 to 4", Five({0, 1, 2, 3, 4}, {kMaxInt, kMaxInt, kMaxInt, kMaxInt, kMaxInt})},
      {"EqualSlavesAtBottom", "equal slaves at the bottom, masters to 2^31 - 1",
       Five({0, 1000, 2000, 3000, kMaxInt}, {kMinInt, kMinInt, kMinInt, kMinInt, kMinInt})},
      {"Widest450", "450 points over both whole ranges", Widest()},
  };
}

struct Range {
  double min = 0, max = 0;
};

Range Shown(const QValueAxis& axis) { return {axis.min(), axis.max()}; }

void ExpectRange(Range got, Range want, const char* what) {
  EXPECT_DOUBLE_EQ(got.min, want.min) << what;
  EXPECT_DOUBLE_EQ(got.max, want.max) << what;
}

class CamExtremeTablesTest : public ::testing::TestWithParam<ExtremeTable> {
 protected:
  void SetUp() override {
    g_LanguageType = 0;
    form_ = std::make_unique<CEcamFormView>(nullptr);
    form_->resize(888, 600);
    form_->show();
    QApplication::processEvents();
    for (int i = 0; i < 3; ++i) watches_[static_cast<std::size_t>(i)] = std::make_unique<charttest::TickWatch>(*Chart(i));
  }
  void TearDown() override { g_ProjectModified = 0; }

  CTChart0* Chart(int i) const { return form_->chart(i); }
  QValueAxis& X(int i) const { return *charttest::HorizontalAxis(*Chart(i)); }
  QValueAxis& Y(int i) const { return *charttest::VerticalAxis(*Chart(i)); }

  // Runs a page command; every axis change on the way laid out a few ticks.
  void Run(int command, const char* what) {
    for (auto& w : watches_) w->Reset();
    form_->OnCommand(command);
    QApplication::processEvents();
    for (int i = 0; i < 3; ++i) {
      EXPECT_LE(watches_[static_cast<std::size_t>(i)]->most(), chart::kMostTicks) << what << ", chart " << i;
      EXPECT_LE(charttest::ShownTexts(*Chart(i)), 2 * chart::kMostTicks + 4) << what << ", chart " << i;
      EXPECT_LE(Chart(i)->valueLabels().count(QLatin1Char('|')) + 1, chart::kMostTicks) << what << ", chart " << i;
    }
  }

  msg::MessageRecorder rec_;
  std::unique_ptr<CEcamFormView> form_;
  std::array<std::unique_ptr<charttest::TickWatch>, 3> watches_;
};

TEST_P(CamExtremeTablesTest, DrawsZoomsAndRestores) {
  const ExtremeTable& table = GetParam();
  for (bool labelled : {false, true}) {
    SCOPED_TRACE(labelled ? "with rings" : "plain");
    form_->page().table().Load(table.points);
    const cam::CamCurves curves = cam::GenerateCamCurves(table.points, labelled);
    ASSERT_EQ(curves.status, cam::CamCurveStatus::Ok);
    Run(labelled ? cam::kCmdCurve : cam::kCmdCurveNoLabel, "drawing");
    EXPECT_EQ(rec_.count(), 0u);

    // The curves whole, over the ranges of the last master and of each curve.
    const double last = table.points.back().master;
    const Range horizontal = labelled ? Range{-0.005 * last, 1.005 * last} : Range{0, last};
    std::array<Range, 3> vertical;
    for (int i = 0; i < 3; ++i) {
      const cam::CamCurveTrace& t = curves.traces[static_cast<std::size_t>(i)];
      std::size_t points = t.x.size();
      for (const cam::CamMarker& m : t.markers) points += m.points.size();
      EXPECT_EQ(Chart(i)->seriesCount(), labelled ? static_cast<int>(table.points.size()) + 1 : 1);
      EXPECT_EQ(Chart(i)->pointCount(), static_cast<int>(points));
      const double r = t.max - t.min;
      Range v{t.min - 0.1 * r, t.max + 0.1 * r};
      if (v.min == v.max) v = {t.min - 0.0005 * last, t.max + 0.0005 * last};
      vertical[static_cast<std::size_t>(i)] = v;
      ExpectRange(Shown(X(i)), horizontal, "horizontal");
      ExpectRange(Shown(Y(i)), v, "vertical");
    }

    // Zoom out: all charts take the position chart's new horizontal
    // range, each its own vertical one, unless a new range reaches a
    // 32-bit limit; then that chart stays as it is.
    constexpr double f = 0.333333;
    const Range h{horizontal.min - f * (horizontal.max - horizontal.min),
                  horizontal.max + f * (horizontal.max - horizontal.min)};
    Run(cam::kCmdZoomOut, "zoom out");
    for (int i = 0; i < 3; ++i) {
      const Range v0 = vertical[static_cast<std::size_t>(i)];
      const Range v{v0.min - f * (v0.max - v0.min), v0.max + f * (v0.max - v0.min)};
      const bool zooms = h.max < kLimit && v.max < kLimit && v.min > -kLimit;
      ExpectRange(Shown(X(i)), zooms ? h : horizontal, "zoomed out, horizontal");
      ExpectRange(Shown(Y(i)), zooms ? v : v0, "zoomed out, vertical");
    }
    // Zoomed in to about an eighth of the ranges and shifted, then back to the
    // curves' ranges.
    for (int command : {cam::kCmdZoomIn, cam::kCmdZoomIn, cam::kCmdZoomIn, cam::kCmdZoomIn, cam::kCmdShiftUp}) {
      Run(command, "zoom in and shift");
    }
    Run(cam::kCmdRestore, "restore");
    for (int i = 0; i < 3; ++i) {
      ExpectRange(Shown(X(i)), horizontal, "restored, horizontal");
      ExpectRange(Shown(Y(i)), vertical[static_cast<std::size_t>(i)], "restored, vertical");
    }
  }
  // Clear: the flat lines again, on the axes restore left.
  Run(cam::kCmdClear, "clear");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Chart(i)->seriesCount(), 1);
    EXPECT_EQ(Chart(i)->firstLine(), QStringLiteral("0.00,0.00 1000.00,0.00"));
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, CamExtremeTablesTest, ::testing::ValuesIn(Tables()),
                         [](const ::testing::TestParamInfo<ExtremeTable>& info) { return info.param.id; });

}  // namespace
