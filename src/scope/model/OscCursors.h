#pragma once
// The oscilloscope's measuring cursors: two time cursors and two value
// cursors, switched on and off together, each pair's readout switched by
// the plot's context menu, and the grip the mouse holds while it drags one.

#include "scope/core/ScopeView.h"

namespace scope {

class OscCursors {
 public:
  const Cursors& positions() const { return cursors_; }
  bool on() const { return cursors_.on; }
  bool timeReadoutOff() const { return timeReadoutOff_; }
  bool valueReadoutOff() const { return valueReadoutOff_; }

  // The on/off button: on shows both pairs and their readouts, off hides them.
  void Toggle();
  // The context menu (only while the cursors are on): each command shows
  // its pair again 20 pixels apart near the plot's far edge, or hides it;
  // hiding the second pair turns the cursors off.
  void AmplitudeCommand();
  void TimeCommand();

  // A left press takes the grip under the point while the cursors are on
  // (1, 2 time cursors, 3, 4 value cursors; 0 none).
  void Grab(int x, int y) { held_ = cursors_.on ? HitCursor(x, y, cursors_) : 0; }
  int held() const { return held_; }
  // Moves the held cursor by the mouse's move, within its limits; false
  // when no cursor is held.
  bool Drag(float dx, float dy);
  void Release() { held_ = 0; }

 private:
  Cursors cursors_;
  bool timeReadoutOff_ = false;
  bool valueReadoutOff_ = false;
  int held_ = 0;
};

}  // namespace scope
