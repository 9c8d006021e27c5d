/*
 * Turns the page's buttons, wheel, mouse and channel controls into changes of the view, the
 * settings and the sample store. Most handlers return a Repaint telling the page how much to draw
 * again: changes that affect a stopped recording usually ask for Redraw, those made while sampling
 * for Present. view_.active is the channel the gestures act on, with 0 for none, and a left press
 * sets it anew. Mouse handling depends on the order press, move, release, with the last point and
 * the held marker or cursor kept in between.
 */
#include "scope/model/OscGestures.h"

#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "scope/core/ScopeTexts.h"

namespace scope {

namespace {

void SaySelectChannel() {
  msg::Say(g_LanguageType.load(), ScopeText("请在左侧选择通道对象！", "Please select the channel object on the left!"));
}

}  // namespace

Repaint OscGestures::ToggleCursors() {
  view_.cursors.Toggle();
  return Repaint::Present;
}

Repaint OscGestures::AmplitudeCursorCommand() {
  view_.cursors.AmplitudeCommand();
  return Repaint::Present;
}

Repaint OscGestures::TimeCursorCommand() {
  view_.cursors.TimeCommand();
  return Repaint::Present;
}

// A result outside 1 to kChannels keeps the present channel. A marker drag ends in either case, so
// the mouse cannot go on moving the previous channel.
Repaint OscGestures::ChannelSwitch() {
  const int next = NextShownChannel(view_.active, view_.shown);
  if (next >= 1 && next <= kChannels) view_.active = view_.selected = next;
  view_.drag = 0;
  return Repaint::Present;
}

// Shared end of ScaleStep and Wheel. On a stopped recording the zoom and shift made for the old
// scale are dropped; while sampling they are left alone.
Repaint OscGestures::AfterScaleChange() {
  g_ProjectModified.store(1);
  if (!Stopped()) return Repaint::Present;
  view_.zoom.Reset();
  view_.DropShift();
  return Repaint::Redraw;
}

Repaint OscGestures::ScaleStep(int delta) {
  if (view_.active == 0) {
    SaySelectChannel();
    return Repaint::None;
  }
  settings_.SetScaleIndex(view_.active, StepScaleIndex(settings_.ScaleIndex(view_.active), delta));
  return AfterScaleChange();
}

// Only the sign of delta counts: -120 steps the index by 1, 120 by -1, and a larger turn is still
// one step. Unlike ScaleStep, it says nothing when no channel is active and just returns false.
bool OscGestures::Wheel(int delta, Repaint& repaint) {
  repaint = Repaint::None;
  if (view_.active == 0 || delta == 0) return false;
  // A turn towards the user scales up, away from the user down.
  settings_.SetScaleIndex(view_.active, StepScaleIndex(settings_.ScaleIndex(view_.active), delta < 0 ? 1 : -1));
  repaint = AfterScaleChange();
  return true;
}

Repaint OscGestures::MoveZero(Direction d) {
  if (view_.active == 0) return Repaint::None;
  float& zero = view_.zeroY[OscViewState::Index(view_.active)];
  zero = MoveZeroRow(zero, d);
  if (!Stopped()) return Repaint::Present;
  view_.DropShift();
  return Repaint::Redraw;
}

Repaint OscGestures::Zoom(ZoomDirection d) {
  // No vertical zoom while sampling.
  if (busy_() || view_.active == 0) return Repaint::None;
  const int index = settings_.ScaleIndex(view_.active);
  ZoomStep(view_.zoom, view_.active, index, d);
  // Follows ZoomStep because it works on the zoom that step has just changed. The store counts
  // channels from 0, the view from 1.
  ZoomAnchor(view_.zoom, index, store_.Values(view_.active - 1));
  view_.shiftShown = false;
  return Repaint::Redraw;
}

Repaint OscGestures::Shift(ShiftDirection d) {
  if (busy_()) return Repaint::None;
  ShiftStep(view_.shift, view_.active, settings_.timeGainIndex(), d, settings_.Layout(), view_.page, store_.Count());
  view_.shiftShown = true;
  return Repaint::Redraw;
}

// The message about a missing channel belongs to the first press only; HeldRepeat does not show
// it, so holding a button cannot bring it up again and again.
bool OscGestures::HeldPress(int button, Repaint& repaint) {
  repaint = Repaint::None;
  if (view_.active == 0) {
    SaySelectChannel();
    return false;
  }
  repaint = HeldRepeat(button);
  return true;
}

Repaint OscGestures::HeldRepeat(int button) {
  switch (button) {
    case 1900: return MoveZero(Direction::Up);
    case 1897: return MoveZero(Direction::Down);
    case 1892: return Zoom(ZoomDirection::In);
    case 1893: return Zoom(ZoomDirection::Out);
    case 1912: return Shift(ShiftDirection::Back);
    case 1913: return Shift(ShiftDirection::Ahead);
    default: return Repaint::None;
  }
}

Repaint OscGestures::SetTimeGain(int index) {
  if (busy_()) return Repaint::None;
  settings_.SetTimeGainIndex(index);
  const SweepLayout layout = settings_.Layout();
  // The index has to be set first, since the layout is taken from the settings. A new time gain
  // divides the samples into sweeps differently, so the old page number means nothing and the view
  // returns to the first sweep.
  view_.lastSweep = store_.Relayout(layout.samplesPerSweep, layout.left, layout.right);
  view_.page = 0;
  view_.sweepBarEnabled = true;
  g_ProjectModified.store(1);
  view_.DropShift();
  return Repaint::Redraw;
}

Repaint OscGestures::SweepBar(SweepBarAction a, int thumb) {
  view_.page = SweepBarPosition(a, view_.page, thumb, view_.lastSweep);
  g_ProjectModified.store(1);
  view_.DropShift();
  return Repaint::Redraw;
}

Repaint OscGestures::LeftPress(int x, int y) {
  leftDown_ = true;
  // Cleared before the hit test, so a press beside the markers leaves no active channel, while
  // `selected` keeps the last one.
  view_.active = 0;
  std::array<float, kChannels> rows{};
  for (std::size_t k = 0; k < kChannels; ++k) rows[k] = MarkerRow(view_.zeroY[k]);
  const int hit = HitMarker(x, y, rows, view_.shown, view_.selected);
  if (hit != 0) view_.drag = view_.active = view_.selected = hit;
  view_.cursors.Grab(x, y);
  lastX_ = x;
  lastY_ = y;
  return Repaint::Present;
}

// The middle button takes precedence over the left, and each move is one zoom step whatever its
// length. With the left button a held marker goes before a held cursor, as LeftPress may have
// taken both.
Repaint OscGestures::MouseMove(int x, int y) {
  Repaint r = Repaint::None;
  if (middleDown_) {
    if (view_.active != 0) r = Zoom(y < lastY_ ? ZoomDirection::In : ZoomDirection::Out);
  } else if (leftDown_) {
    const auto dx = static_cast<float>(x - lastX_);
    const auto dy = static_cast<float>(y - lastY_);
    if (view_.drag != 0) {
      float& zero = view_.zeroY[OscViewState::Index(view_.drag)];
      zero = DragZeroRow(zero, dy);
      r = Repaint::Present;
      if (Stopped()) {
        view_.DropShift();
        r = Repaint::Redraw;
      }
    } else if (view_.cursors.Drag(dx, dy)) {
      r = Repaint::Present;
    }
  }
  // Updated on every move, even with no button down, so a drag adds up small differences: from y
  // 100 to 103 moves the row by 3, not by the distance from the press.
  lastX_ = x;
  lastY_ = y;
  return r;
}

void OscGestures::LeftRelease() {
  leftDown_ = false;
  view_.drag = 0;
  view_.cursors.Release();
}

Repaint OscGestures::ShowChannel(int k, bool on) {
  view_.shown[OscViewState::Index(k)] = on;
  g_ProjectModified.store(1);
  return Repaint::Present;
}

Repaint OscGestures::ChannelObject(int k, int selection) {
  // A selection outside the list counts as object 0: with 10 objects, both -1 and 10 give 0.
  const int object = selection >= 0 && selection < settings_.objectCount() ? selection : 0;
  if (object == settings_.Object(k)) return Repaint::None;
  settings_.SetObject(k, object);
  g_ProjectModified.store(1);
  if (busy_()) return Repaint::Present;
  // The stored samples were taken from the previous object, so on a stopped recording this channel
  // is emptied; the other channels keep theirs.
  store_.ClearChannel(k - 1);
  view_.DropShift();
  return Repaint::Redraw;
}

void OscGestures::SetSpeedUnit(int selection) {
  view_.speedUnit = selection == 1 ? 1 : 0;
  g_ProjectModified.store(1);
}

void OscGestures::SetCaptureMode(bool capture) {
  // The check for an unchanged mode also protects savedShow4: entering capture mode twice would
  // overwrite it with the false set below.
  if (!HasCapture(settings_.family()) || busy_() || settings_.captureMode() == capture) return;
  g_ProjectModified.store(1);
  settings_.SetCaptureMode(capture);
  // The other mode's recording is not this one's: an empty plot.
  store_.Reset({}, kPlotLeft);
  view_.everDrawn = {};
  view_.page = view_.lastSweep = 0;
  view_.sweepBarEnabled = false;
  view_.ResetZoomAndShift();
  if (capture) {
    // Channel 4 is hidden during capture mode, and its earlier state comes back on leaving: shown
    // before means shown again, hidden stays hidden.
    view_.savedShow4 = view_.shown[3];
    view_.shown[3] = false;
  } else {
    view_.shown[3] = view_.savedShow4;
  }
}

}  // namespace scope

