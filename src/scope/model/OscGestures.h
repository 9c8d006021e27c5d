#pragma once
// The user's input on the oscilloscope page and what it asks of the view:
// the cursor buttons and menu, the channel switch, scale steps and the
// wheel, the held buttons (zero lines, vertical zoom, time shift), the time
// gain slider and the sweep bar, the marker and cursor drags and the middle
// button's zoom, and the channel controls (checks, objects, speed unit, the
// mode radios). Sampling keeps the zoom, shift and time gain as they are.

#include "scope/core/SampleStore.h"
#include "scope/core/ScopeView.h"
#include "scope/model/OscRecording.h"
#include "scope/model/OscSettings.h"
#include "scope/model/OscViewState.h"

#include <functional>

namespace scope {

// What an action asks of the view.
enum class Repaint {
  None,
  Present,  // compose the frame again (cursors, markers, texts)
  Redraw,   // draw the shown sweep from the store again, then present
};

class OscGestures {
 public:
  // `busy`: a run or capture is sampling.
  OscGestures(OscSettings& settings, OscViewState& view, const OscRecording& recording, SampleStore& store,
              std::function<bool()> busy)
      : settings_(settings), view_(view), recording_(recording), store_(store), busy_(std::move(busy)) {}

  // The page opened: no button is held.
  void Reset() { leftDown_ = middleDown_ = false; }

  Repaint ToggleCursors();
  Repaint AmplitudeCursorCommand();
  Repaint TimeCursorCommand();
  Repaint ChannelSwitch();
  Repaint ScaleStep(int delta);  // the message without a highlighted channel
  bool Wheel(int delta, Repaint& repaint);
  bool HeldPress(int button, Repaint& repaint);
  Repaint HeldRepeat(int button);
  Repaint MoveZero(Direction d);
  Repaint Zoom(ZoomDirection d);
  Repaint Shift(ShiftDirection d);
  Repaint SetTimeGain(int index);
  Repaint SweepBar(SweepBarAction a, int thumb);
  Repaint LeftPress(int x, int y);
  Repaint MouseMove(int x, int y);
  void LeftRelease();
  void MiddlePress() { middleDown_ = true; }
  void MiddleRelease() { middleDown_ = false; }

  Repaint ShowChannel(int k, bool on);
  Repaint ChannelObject(int k, int selection);
  void SetSpeedUnit(int selection);
  void SetCaptureMode(bool capture);

 private:
  bool Stopped() const { return recording_.state() == RunState::Stopped; }
  // A scale changed: marked modified; a stopped recording is drawn again
  // without zoom and shift.
  Repaint AfterScaleChange();

  OscSettings& settings_;
  OscViewState& view_;
  const OscRecording& recording_;
  SampleStore& store_;
  std::function<bool()> busy_;
  bool leftDown_ = false;
  bool middleDown_ = false;
  int lastX_ = 0, lastY_ = 0;
};

}  // namespace scope
