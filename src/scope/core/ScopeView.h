#pragma once
// The arithmetic of the oscilloscope's view: plot geometry, scales and the
// vertical zoom, zero lines, the time shift of one channel, channel
// switching, cursor grips and limits, the time base and the readouts. Pure
// functions on plain state; the page holds the state and draws.
//
// Coordinates are the plot's own pixels (879 x 468, origin top left).

#include "scope/core/SampleStore.h"
#include "scope/core/ScopeFamily.h"
#include "scope/core/TraceDecimation.h"

#include <QString>

#include <array>
#include <span>

namespace scope {

// Plot geometry.
inline constexpr float kPlotLeft = 62.0f;    // x of a sweep's first sample
inline constexpr float kPlotRight = 814.0f;  // a sweep ends before it
inline constexpr float kPlotTop = 33.0f;
inline constexpr float kPlotBottom = 435.0f;
inline constexpr float kTimeCursorMin = 65.0f;
inline constexpr float kTimeCursorMax = 817.0f;
inline constexpr float kValueCursorMin = 33.0f;
inline constexpr float kValueCursorMax = 435.0f;
inline constexpr int kCursorOffsetX = 3;
inline constexpr int kPlotOffsetY = 33;
inline constexpr int kPlotWidth = 879;
inline constexpr int kPlotHeight = 468;
inline constexpr float kPixelsPerDivision = 25.0f;
inline constexpr std::array<float, kChannels> kDefaultZeroRows = {214.0f, 224.0f, 244.0f, 254.0f};
inline constexpr float kMarkerRowMin = 40.0f;
inline constexpr float kMarkerRowMax = 430.0f;
inline constexpr float kZeroRowStep = 200.0f;  // move up / down
inline constexpr float kHiddenTimeCursorX = -20.0f;
inline constexpr float kHiddenValueCursorY = -100.0f;

// ---- scales and vertical zoom ----

// Scale index one step up (+1) or down (-1), limited to 0..13.
int StepScaleIndex(int index, int delta);

struct ZoomState {
  int channel = 0;  // 1..4 owns the zoom; 0 none
  bool zoomed = false;
  double offset = 0.0;  // pixels added to the zoomed channel's rows
  std::array<float, kScaleCount> scale = kScaleTable;
  std::array<float, kScaleCount> prevScale = kScaleTable;

  void Reset() { *this = ZoomState{}; }
};

enum class ZoomDirection { In, Out };

// One zoom step of the highlighted channel `active` (1..4; 0 none) whose
// scale index is `scaleIndex`: takes over the zoom for that channel (a new
// channel starts from the base scales and offset 0), then multiplies its
// zoomed scale by 0.9 (in) or 1.1 (out) in single precision; a result below
// 0.01 or above 2000 keeps the previous scale. Returns false when the scale
// did not change.
bool ZoomStep(ZoomState& z, int active, int scaleIndex, ZoomDirection dir);

// Keeps the first non-zero sample of the zoomed channel at its row across
// the last zoom step: offset += v x 25 / new scale - v x 25 / previous.
// With no non-zero sample the offset stays.
void ZoomAnchor(ZoomState& z, int scaleIndex, std::span<const float> values);

// The scale a channel (1..4) is drawn with.
float DisplayedScale(int channel, int scaleIndex, const ZoomState& z);

// The row mapping of a channel (1..4) for drawing.
TraceMapping MappingFor(int channel, float zeroY, int scaleIndex, const ZoomState& z);

// ---- zero lines and cursors ----

enum class Direction { Up, Down };
float MoveZeroRow(float zeroY, Direction d);  // 200 pixels, unlimited
float MarkerRow(float zeroY);                 // the zero row limited to 40..430
float DragZeroRow(float zeroY, float dy);     // moved and limited to 40..430
float DragTimeCursor(float x, float dx);      // limited to 63..814
float DragValueCursor(float y, float dy);     // limited to 32..432

struct Cursors {
  float time1X = kHiddenTimeCursorX;
  float time2X = kHiddenTimeCursorX;
  float value1Y = kHiddenValueCursorY;
  float value2Y = kHiddenValueCursorY;
  bool on = false;
};
// The cursors' on/off toggle: on puts the time cursors at 764 and 794 and
// the value cursors at 352 and 382; off hides them.
Cursors ToggleCursors(const Cursors& c);

// ---- channel switching ----

// The next shown channel after `active` in the cycle 1, 2, 3, 4, 1 ...
// (the first shown one when active is 0; active itself comes last);
// `active` when no channel is shown.
int NextShownChannel(int active, const std::array<bool, kChannels>& shown);

// ---- time shift of the selected channel ----

struct ShiftState {
  int channel = 0;  // channel whose shift this is
  int back = 0;     // samples the channel is drawn late; "ahead" is -back
};

enum class ShiftDirection { Back, Ahead };

// One shift step of a tenth of the time gain, on the shown sweep `page` of a
// store of `count` samples. A new highlighted channel starts from no shift.
// The step is undone (false) when the shown sweep would then read samples
// outside 0..count: Back when its first index minus the shift falls below 0,
// Ahead when its last index minus the shift passes count. A sweep beyond the
// store keeps the step.
bool ShiftStep(ShiftState& s, int active, int timeGainIndex, ShiftDirection d, const SweepLayout& layout, int page,
               int count);

// ---- cursor grips (hit tests) ----

struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // contains left and top, not right and bottom
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

PixelRect MarkerGrip(float markerRow);
PixelRect TimeCursorGrip(float x);
PixelRect ValueCursorGrip(float y);

// The channel (1..4) whose marker grip holds the point, testing the
// selected channel first (selected 1: 1, 3, 2, 4; 2: 2, 3, 1, 4; 3: 3, 2, 1,
// 4; 4: 4, 3, 2, 1; other: 3, 2, 1, 4). Only the first grip that holds the
// point counts: 0 when it is a hidden channel's or none holds it.
int HitMarker(int x, int y, const std::array<float, kChannels>& markerRows, const std::array<bool, kChannels>& shown,
              int selected);
// The cursor grip that holds the point: 1, 2 time cursors, 3, 4 value
// cursors, tested in that order; 0 none.
int HitCursor(int x, int y, const Cursors& c);

// ---- time base and readouts ----

// Milliseconds of one sample. Capture: the sample time in the family's
// unit (servo 100 us, inverter 10 us). Real time: the measured tick.
double CaptureMsPerSample(Family f, int sampleTime);
// Milliseconds of one of the 15 horizontal divisions.
double MsPerDivision(int samplesPerSweep, double msPerSample);
QString TimeBaseText(double msPerDivision);  // "M: %.3fs/div"
// Seconds of a time cursor from the plot's time origin.
double TimeReadoutSeconds(float cursorX, double msPerDivision);
// Reading of a value cursor on a channel: (zero row - 2 - y + zoom
// offset) x scale / 25; 0 when the channel does not draw.
float ValueReadout(float zeroY, float cursorY, float displayedScale, double zoomOffset, bool drawn);
// "CH1: %.2f" + unit + "/div" and the like.
QString ScaleText(int channel, float displayedScale, const QString& unit);

// ---- sweep bar ----

enum class SweepBarAction { LineLeft, LineRight, PageLeft, PageRight, Left, Right, Thumb, End };
// The new sweep position: one back or ahead, the thumb's, or unchanged;
// limited to 0..lastSweep.
int SweepBarPosition(SweepBarAction a, int current, int thumb, int lastSweep);

}  // namespace scope
