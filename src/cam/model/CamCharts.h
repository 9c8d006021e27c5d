#pragma once
// The three charts of the cam page, free of widgets: slave position, speed
// and acceleration over the master position, each a chart model of the one
// chart host. The charts start with their own captions, value format and
// colours; Reset gives each a flat line; the view commands zoom, shift,
// restore and clear them. Zooming takes one horizontal range from the
// position chart for all three, while each chart keeps its own vertical
// scale. The ranges of the last curve drawn are kept for Restore.

#include "cam/core/CamCurve.h"
#include "controls/core/ChartModel.h"

#include <array>
#include <cstdint>

namespace cam {

// Series colours (0x00BBGGRR).
inline constexpr uint32_t kPositionColour = 0x0000FF;
inline constexpr uint32_t kSpeedColour = 0xFF00FF;
inline constexpr uint32_t kAccelerationColour = 0x0061FF;

enum class ChartShift { Left, Right, Up, Down };

// The ranges of the last curve drawn; all 0 before the first.
struct CurveRanges {
  double xMin = 0, xMax = 0;
  std::array<double, 3> yMin{}, yMax{};  // position, speed, acceleration
};

class CamCharts {
 public:
  static constexpr int kCount = 3;
  static constexpr double kZoomIn = 0.2;
  static constexpr double kZoomOut = 0.333333;
  static constexpr double kShift = 0.05;

  CamCharts();

  // 0 position, 1 speed, 2 acceleration.
  chart::ChartModel& at(int i) { return charts_[static_cast<std::size_t>(i)]; }
  const chart::ChartModel& at(int i) const { return charts_[static_cast<std::size_t>(i)]; }
  static uint32_t ColourOf(int i);

  // Both axes set up; a new series 0 with the flat line (0, 0) - (1000, 0)
  // in the chart's colour; plain state.
  void Reset();
  void ZoomIn() { Zoom(-kZoomIn, false); }
  void ZoomOut() { Zoom(kZoomOut, true); }
  void Shift(ChartShift shift);
  // Back to the ranges of the last curve (nothing before the first).
  void Restore();
  // Restore, then every series removed and the flat lines back.
  void Clear();

  // Draws generated curves: every series goes; series 0 of each chart is
  // its curve (every sample, replaced in one go, its tip text made when
  // asked for), series
  // p + 1 the ring of cam point p (a mark) when the curves have markers; the axes
  // take the curves' ranges, which Restore keeps; the vertical axes get the
  // curves' label room; plain state. A refused generation draws nothing.
  void Draw(const CamCurves& curves);

  CurveRanges& ranges() { return ranges_; }
  const CurveRanges& ranges() const { return ranges_; }

 private:
  // Each end moves outwards by f times the span (inwards for f < 0).
  void Zoom(double f, bool limited);

  std::array<chart::ChartModel, kCount> charts_;
  CurveRanges ranges_;
};

}  // namespace cam
