/*
 * Holds the arithmetic behind the plot's controls: zoom, time shift, zero rows, cursors, hit
 * tests, readouts and the sweep bar. The functions keep no state of their own; they return a value
 * or change the ZoomState or ShiftState passed in. ZoomAnchor relies on the previous scale that
 * ZoomStep saves, so it belongs after it, and MappingFor passes the resulting scale and offset on.
 * Cursor positions are held without the plot offsets, which the grip functions add for the hit
 * tests.
 */
#include "scope/core/ScopeView.h"

#include <algorithm>
#include <cmath>

namespace scope {

namespace {

int Cut(float v) { return static_cast<int>(v); }

// The plot lies 30 rows below the page's grip origin of the form's layout;
// the grips below are the page's, moved into plot coordinates.
constexpr int kMarkerGripDy = -8;
constexpr int kCursorGripDx = -9;
constexpr int kTimeCursorGripDy = 30;
constexpr int kValueCursorGripDy = 1;
constexpr int kPlotOriginInPageY = 30;

}  // namespace

int StepScaleIndex(int index, int delta) { return std::clamp(index + delta, 0, kScaleCount - 1); }

bool ZoomStep(ZoomState& z, int active, int scaleIndex, ZoomDirection dir) {
  z.zoomed = true;
  // The zoom belongs to one channel at a time, so a change of channel drops the earlier scales and
  // offset.
  if (active != z.channel) {
    z.offset = 0.0;
    z.scale = kScaleTable;
    z.prevScale = kScaleTable;
    z.channel = active;
  }
  if (active == 0 || !IsScaleIndex(scaleIndex)) return false;
  const auto i = static_cast<std::size_t>(scaleIndex);
  // Saved before the limit check: after a refused step both scales are equal and ZoomAnchor adds
  // 0.
  z.prevScale[i] = z.scale[i];
  const float next = z.scale[i] * (dir == ZoomDirection::In ? 0.9f : 1.1f);
  if (dir == ZoomDirection::In ? next < 0.01f : next > 2000.0f) return false;
  z.scale[i] = next;
  return true;
}

void ZoomAnchor(ZoomState& z, int scaleIndex, std::span<const float> values) {
  if (!IsScaleIndex(scaleIndex)) return;
  const auto it = std::find_if(values.begin(), values.end(), [](float v) { return v != 0.0f; });
  if (it == values.end()) return;
  const double v = *it;
  const auto i = static_cast<std::size_t>(scaleIndex);
  // One division is 25 pixels. Adding the change in the sample's height keeps its row fixed: for v
  // = 20 and a scale going from 10 to 9 the offset grows by 55.6 - 50 = 5.6.
  z.offset += v * 25.0 / z.scale[i] - v * 25.0 / z.prevScale[i];
}

float DisplayedScale(int channel, int scaleIndex, const ZoomState& z) {
  const auto i = static_cast<std::size_t>(std::clamp(scaleIndex, 0, kScaleCount - 1));
  return z.zoomed && channel == z.channel ? z.scale[i] : kScaleTable[i];
}

TraceMapping MappingFor(int channel, float zeroY, int scaleIndex, const ZoomState& z) {
  TraceMapping m;
  m.zeroY = zeroY;
  m.scale = DisplayedScale(channel, scaleIndex, z);
  m.zoomed = z.zoomed && channel == z.channel;
  m.offset = m.zoomed ? z.offset : 0.0;
  m.left = kPlotLeft;
  m.right = kPlotRight;
  return m;
}

// The row is not limited here; MarkerRow limits only the marker, while DragZeroRow limits the row
// itself.
float MoveZeroRow(float zeroY, Direction d) { return d == Direction::Up ? zeroY - kZeroRowStep : zeroY + kZeroRowStep; }

float MarkerRow(float zeroY) { return std::clamp(zeroY, kMarkerRowMin, kMarkerRowMax); }

float DragZeroRow(float zeroY, float dy) { return std::clamp(zeroY + dy, kMarkerRowMin, kMarkerRowMax); }

float DragTimeCursor(float x, float dx) {
  return std::clamp(x + dx, kTimeCursorMin - static_cast<float>(kCursorOffsetX) + 1.0f,
                    kTimeCursorMax - static_cast<float>(kCursorOffsetX));
}

float DragValueCursor(float y, float dy) {
  return std::clamp(y + dy, kValueCursorMin - 1.0f, kValueCursorMax - static_cast<float>(kPlotOffsetY) + 30.0f);
}

Cursors ToggleCursors(const Cursors& c) {
  Cursors out;
  if (c.on) return out;
  out.on = true;
  const float tx = kTimeCursorMax - static_cast<float>(kCursorOffsetX);
  const float vy = kValueCursorMax - static_cast<float>(kPlotOffsetY);
  out.time1X = tx - 50.0f;
  out.time2X = tx - 20.0f;
  out.value1Y = vy - 50.0f;
  out.value2Y = vy - 20.0f;
  return out;
}

int NextShownChannel(int active, const std::array<bool, kChannels>& shown) {
  const int start = active >= 1 && active <= kChannels ? active : 0;
  for (int step = 1; step <= kChannels; ++step) {
    // Wraps round after channel 4 and tries the active one last: from 3 the order is 4, 1, 2, 3.
    const int ch = (start + step - 1) % kChannels + 1;
    if (shown[static_cast<std::size_t>(ch - 1)]) return ch;
  }
  return active;
}

bool ShiftStep(ShiftState& s, int active, int timeGainIndex, ShiftDirection d, const SweepLayout& layout, int page,
               int count) {
  if (active != s.channel) {
    s.back = 0;
    s.channel = active;
  }
  const int g = static_cast<int>(kTimeGainTable[static_cast<std::size_t>(std::clamp(timeGainIndex, 0, kTimeGainCount - 1))]);
  const int step = g / 10;
  const int back = d == ShiftDirection::Back ? s.back + step : s.back - step;
  int first = 0, last = 0;
  // Gain position 3 steps by 100 samples. On a page starting at index 200, Back is taken to 100
  // and 200 but refused at 300, as 200 - 300 is below 0. A page beyond the store skips both
  // limits.
  if (layout.Range(page, count, first, last)) {
    if (d == ShiftDirection::Back && first - back < 0) return false;
    if (d == ShiftDirection::Ahead && last - back > count) return false;
  }
  s.back = back;
  return true;
}

PixelRect MarkerGrip(float markerRow) {
  const int left = Cut(kTimeCursorMin) - 21;
  const int top = Cut(markerRow) + kPlotOffsetY + kMarkerGripDy - kPlotOriginInPageY;
  return {left, top, left + 18, top + 9};
}

PixelRect TimeCursorGrip(float x) {
  const int left = Cut(x) + kCursorOffsetX + kCursorGripDx;
  return {left, Cut(kValueCursorMin) + kTimeCursorGripDy - kPlotOriginInPageY, left + 10,
          Cut(kValueCursorMax) + kTimeCursorGripDy - kPlotOriginInPageY};
}

PixelRect ValueCursorGrip(float y) {
  const int bottom = Cut(y) + kPlotOffsetY + kValueCursorGripDy - kPlotOriginInPageY;
  return {Cut(kTimeCursorMin), bottom - 10, Cut(kTimeCursorMax), bottom};
}

int HitMarker(int x, int y, const std::array<float, kChannels>& markerRows, const std::array<bool, kChannels>& shown,
              int selected) {
  static constexpr std::array<std::array<int, 4>, 5> kOrder = {{
      {3, 2, 1, 4},  // no channel selected
      {1, 3, 2, 4},
      {2, 3, 1, 4},
      {3, 2, 1, 4},
      {4, 3, 2, 1},
  }};
  const auto& order = kOrder[static_cast<std::size_t>(selected >= 1 && selected <= 4 ? selected : 0)];
  for (int ch : order) {
    const auto k = static_cast<std::size_t>(ch - 1);
    // The first grip that holds the point decides; a hidden channel there gives 0 and ends the
    // search.
    if (MarkerGrip(markerRows[k]).Contains(x, y)) return shown[k] ? ch : 0;
  }
  return 0;
}

// Where a time and a value cursor cross, the time cursor wins. c.on is not looked at here.
int HitCursor(int x, int y, const Cursors& c) {
  if (TimeCursorGrip(c.time1X).Contains(x, y)) return 1;
  if (TimeCursorGrip(c.time2X).Contains(x, y)) return 2;
  if (ValueCursorGrip(c.value1Y).Contains(x, y)) return 3;
  if (ValueCursorGrip(c.value2Y).Contains(x, y)) return 4;
  return 0;
}

double CaptureMsPerSample(Family f, int sampleTime) { return sampleTime * CaptureTimeUnitUs(f) / 1000.0; }

// A sweep is 15 divisions wide: 1000 samples of 0.1 ms give 6.67 ms per division.
double MsPerDivision(int samplesPerSweep, double msPerSample) { return samplesPerSweep * msPerSample / 15.0; }

QString TimeBaseText(double msPerDivision) { return QString::asprintf("M: %.3fs/div", msPerDivision * 0.001); }

double TimeReadoutSeconds(float cursorX, double msPerDivision) {
  // The 15 divisions span 751 pixels counted from x 63, so at 100 ms per division x 814 reads 1.5
  // s.
  const double msPerPixel = msPerDivision * 15.0 / 751.0;
  return (cursorX - 63.0) * msPerPixel / 1000.0;
}

float ValueReadout(float zeroY, float cursorY, float displayedScale, double zoomOffset, bool drawn) {
  if (!drawn) return 0.0f;
  // Rows grow downwards, hence zero row minus cursor: 214 - 2 - 162 = 50 pixels, or two divisions,
  // reads 20 at scale 10 without zoom.
  return static_cast<float>((zeroY - 2.0f - cursorY + zoomOffset) * (displayedScale / 25.0f));
}

QString ScaleText(int channel, float displayedScale, const QString& unit) {
  // The unit stays outside the format string, where a unit of "%" would be read as a conversion.
  return QString::asprintf("CH%d: %.2f", channel, displayedScale) + unit + QStringLiteral("/div");
}

int SweepBarPosition(SweepBarAction a, int current, int thumb, int lastSweep) {
  int pos = current;
  switch (a) {
    case SweepBarAction::LineLeft:
    case SweepBarAction::PageLeft:
    case SweepBarAction::Left: pos = current - 1; break;
    case SweepBarAction::LineRight:
    case SweepBarAction::PageRight:
    case SweepBarAction::Right: pos = current + 1; break;
    case SweepBarAction::Thumb: pos = thumb; break;
    case SweepBarAction::End: break;
  }
  // Line and page moves are one sweep each; the inner max keeps the range valid when lastSweep is
  // negative.
  return std::clamp(pos, 0, std::max(0, lastSweep));
}

}  // namespace scope
