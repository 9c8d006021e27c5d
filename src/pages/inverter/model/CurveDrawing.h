#pragma once
// The drawings of the two curve pages into their chart, as pure functions
// of the stored values and a selection.
//
// Field-weakening curves: three curves of 29 coefficients over the speeds
// 250..7250, each a polyline through the origin and its points, then a
// small ellipse of 58 points around the origin and each point whose
// captions give that point's coordinates. Selection 0 draws all three
// (series 0, 31, 62, each followed by its 30 ellipses), 1 the excitation
// curve, 2 the forward and 3 the reverse torque curve alone (series 0..30).
//
// Torque input curves: the line of each analog input (two end points, or
// five points in the three-point mode) and a marker of 2(n-1) points
// around each point. Selection 0 draws both inputs (AI1 from series 0, AI2
// right after AI1's markers), 1 AI1 alone, 2 AI2 alone.
//
// The caption of polyline point i goes to point i (every point shows its
// own coordinates).

#include "controls/core/ChartModel.h"

#include <array>
#include <cstdint>

namespace pages::inverter {

inline constexpr uint32_t kCurveRed = 0x0000FF;      // RGB(0xFF, 0x00, 0x00)
inline constexpr uint32_t kCurveBlue = 0xD27244;     // RGB(0x44, 0x72, 0xD2)
inline constexpr uint32_t kCurveMagenta = 0xFF00FF;  // RGB(0xFF, 0x00, 0xFF)

// The caption of a point: "X:%.2f \nY:%.2f".
QString PointText(double x, double y);

struct FieldWeakeningCurves {
  std::array<double, 29> excitation{};
  std::array<double, 29> forward{};
  std::array<double, 29> reverse{};
};

// The chart's first set-up: both axes set up, a red baseline (0,0)-(7250,0).
void SetUpFieldWeakeningChart(chart::ChartModel& chart);
void DrawFieldWeakeningCurves(const FieldWeakeningCurves& curves, int selection, chart::ChartModel& chart);

// The values of the torque input page the drawing uses.
struct TorqueInputCurves {
  // F400..F411 in order.
  std::array<double, 12> ends{};
  // F462..F473 in order.
  std::array<double, 12> inserted{};
  int ai1Mode = 0;  // F460: any non-zero value draws five points
  int ai2Mode = 0;  // F461
};

// The chart's first set-up: both axes set up, a red baseline (0,0)-(10,0).
void SetUpTorqueInputChart(chart::ChartModel& chart);
void DrawTorqueInputCurves(const TorqueInputCurves& curves, int selection, chart::ChartModel& chart);

}  // namespace pages::inverter
