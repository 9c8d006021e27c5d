#pragma once
// Turns a run of stored samples into the line segments that draw it, with
// as few segments as the pixel grid allows.
//
// Every sample becomes a whole-pixel point (x limited to the plot's left and
// right, the row from the value and the channel's scale, cut towards zero).
// Consecutive points in the same pixel column are joined by vertical
// segments whose union is one vertical segment from the column's lowest to
// its highest row; so a column becomes that one segment, plus the segment
// that joins its last point to the first point of the next column. Drawn
// with any line rasteriser that covers both end points of a segment, the
// result has exactly the pixels of drawing every segment between
// consecutive samples, while more samples than columns cost one or two
// segments per column.

#include <cstdint>
#include <span>
#include <vector>

namespace scope {

struct PlotPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const PlotPoint&, const PlotPoint&) = default;
};

struct PlotSegment {
  PlotPoint a;
  PlotPoint b;
  friend bool operator==(const PlotSegment&, const PlotSegment&) = default;
};

// How values become pixel rows, and where x is limited.
struct TraceMapping {
  float zeroY = 214.0f;      // row of value 0
  float scale = 1.0f;        // value of one 25-pixel division
  double offset = 0.0;       // added to every row (vertical zoom)
  bool zoomed = false;       // rows unlimited (within the int range) when zoomed
  float left = 62.0f;
  float right = 814.0f;
};

inline constexpr float kRowMin = -1000.0f;
inline constexpr float kRowMax = 1000000.0f;

// Row of a value: zeroY - value x 25 / scale (+ offset), limited to
// kRowMin..kRowMax unless zoomed; a value that yields no number (NaN) lies
// at the lower limit.
float RowOf(float value, const TraceMapping& m);
PlotPoint MapPoint(float x, float value, const TraceMapping& m);

// Appends the segments of the polyline through the points (xs[i],
// values[i]), i = 0 .. n - 1 with n the shorter length. Fewer than two
// points draw nothing.
void DecimateTrace(std::span<const float> xs, std::span<const float> values, const TraceMapping& m,
                   std::vector<PlotSegment>& out);

// The segments of one channel over the store indexes first .. last, with x
// from index i and the value from index i - shiftBack (the time shift of
// the selected channel; 0 otherwise). `xs` and `values` are the store's
// entries 0 .. count; indexes whose value source lies outside them draw
// nothing.
void SweepTrace(std::span<const float> xs, std::span<const float> values, int first, int last, int shiftBack,
                const TraceMapping& m, std::vector<PlotSegment>& out);

}  // namespace scope
