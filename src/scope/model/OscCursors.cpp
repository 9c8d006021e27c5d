#include "scope/model/OscCursors.h"

namespace scope {

namespace {

// Switches one readout of the cursors (value or time): back on, its two
// cursors stand at `shownAt` and 20 before it; off, both are hidden, and
// the cursors go off once the other readout is off too.
void SwitchReadout(bool& readoutOff, float& first, float& second, float shownAt, float hiddenAt, bool otherOff,
                   bool& cursorsOn) {
  if (readoutOff) {
    readoutOff = false;
    first = shownAt;
    second = first - 20.0f;
  } else {
    readoutOff = true;
    first = second = hiddenAt;
    if (otherOff) cursorsOn = false;
  }
}

}  // namespace

void OscCursors::Toggle() {
  cursors_ = ToggleCursors(cursors_);
  timeReadoutOff_ = valueReadoutOff_ = !cursors_.on;
}

void OscCursors::AmplitudeCommand() {
  SwitchReadout(valueReadoutOff_, cursors_.value1Y, cursors_.value2Y,
                kValueCursorMax - static_cast<float>(kPlotOffsetY) - 50.0f, kHiddenValueCursorY, timeReadoutOff_,
                cursors_.on);
}

void OscCursors::TimeCommand() {
  SwitchReadout(timeReadoutOff_, cursors_.time1X, cursors_.time2X,
                kTimeCursorMax - static_cast<float>(kCursorOffsetX) - 50.0f, kHiddenTimeCursorX, valueReadoutOff_,
                cursors_.on);
}

bool OscCursors::Drag(float dx, float dy) {
  switch (held_) {
    case 1: cursors_.time1X = DragTimeCursor(cursors_.time1X, dx); return true;
    case 2: cursors_.time2X = DragTimeCursor(cursors_.time2X, dx); return true;
    case 3: cursors_.value1Y = DragValueCursor(cursors_.value1Y, dy); return true;
    case 4: cursors_.value2Y = DragValueCursor(cursors_.value2Y, dy); return true;
    default: return false;
  }
}

}  // namespace scope
