#pragma once
// The curves of a cam table, computed without any chart: the slave position
// over the master position, its first and its second derivative, each
// sampled, rounded and given its axis range, with the point markers a
// labelled curve draws around the cam points.
//
// Between two neighbouring points the curve blends the parabolas through
// the three points on either side (a cubic Hermite segment); the table is one
// cycle of a repeating cam, so the points before the first and after the last
// are taken from the other end, shifted by one cycle.

#include "cam/core/CamTable.h"
#include "platform/MessageService.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace cam {

enum class CamCurveStatus {
  Ok,
  DuplicateMaster,  // two points share a master (checked first)
  TooFewPoints,     // fewer than five points
};

struct CamMarkerPoint {
  double x = 0;
  double y = 0;
};

// A ring around one cam point: the upper arc, then the lower arc, both from
// left to right; every point of it shows the text of the centre.
struct CamMarker {
  double centreX = 0;
  double centreY = 0;
  std::vector<CamMarkerPoint> points;
};

struct CamCurveTrace {
  std::vector<double> x;  // master position of each sample
  std::vector<double> v;  // the rounded curve value there
  double min = 0, max = 0;          // of v over all samples
  double axisMin = 0, axisMax = 0;  // the vertical range shown
  uint32_t colour = 0;              // 0x00BBGGRR
  std::vector<CamMarker> markers;   // one per cam point; empty without labels
};

enum CamCurveKind { kCamPosition = 0, kCamSpeed = 1, kCamAcceleration = 2 };

struct CamCurves {
  CamCurveStatus status = CamCurveStatus::Ok;
  bool perUnit = false;       // one sample per master unit (last master <= 10,000)
  int markerResolution = 0;   // N: 40, 30, 20 or 10 by the number of points
  int labelRoom = 0;          // room of the vertical axes' numbers, from the position range
  double xMin = 0, xMax = 0;  // the horizontal range of all three charts
  std::array<CamCurveTrace, 3> traces;  // by CamCurveKind
};

// The three curves of the points (kept sorted by master by their table).
// `labelled` adds the markers and widens the horizontal range by 0.5 % of
// the last master on each side.
CamCurves GenerateCamCurves(const std::vector<CamPoint>& points, bool labelled);

// The tip text of a curve point: "X:%.5f \nY:%.5f".
QString CamPointText(double x, double y);

// The refusal of a generation, in both languages (empty texts for Ok).
msg::Bilingual CamCurveRefusal(CamCurveStatus status);

// Samples of one segment for decimated sampling: `first` for the segment
// starting at the first point, `length` its master length.
int64_t CamSegmentSamples(int64_t length, bool first);

}  // namespace cam
