#pragma once
// The oscilloscope page's state besides its settings and samples, shared by
// its input handling, runs and files: the channel checks, zero rows and
// speed unit, the highlighted and selected channels, the marker being
// dragged, the cursors, the vertical zoom and time shift, and the sweep
// shown of a recording.

#include "scope/core/ScopeFamily.h"
#include "scope/core/ScopeView.h"
#include "scope/model/OscCursors.h"

#include <array>

namespace scope {

struct OscViewState {
  std::array<bool, kChannels> shown = {true, true, true, true};
  std::array<bool, kChannels> everDrawn{};  // drew in the recording shown
  std::array<float, kChannels> zeroY = kDefaultZeroRows;
  bool savedShow4 = true;  // channel 4's check while capture mode leaves it out
  int speedUnit = 0;       // 0: 0.1 rpm, 1: 1 rpm
  int active = 0;          // highlighted channel, 0 none
  int selected = 1;
  int drag = 0;  // channel whose marker is dragged
  OscCursors cursors;
  ZoomState zoom;
  ShiftState shift;
  bool shiftShown = false;
  int page = 0;  // the sweep shown
  int lastSweep = 0;
  bool sweepBarEnabled = false;

  static std::size_t Index(int k) { return static_cast<std::size_t>(k - 1); }
  bool Shown(int k) const { return shown[Index(k)]; }

  // The state of a page just opened; capture mode leaves channel 4 out.
  void Reset(bool captureMode) {
    *this = OscViewState{};
    shown[3] = !captureMode;
  }
  // The shown sweep is drawn again: the shift is no longer drawn, and
  // without a zoom it is undone.
  void DropShift() {
    shiftShown = false;
    if (!zoom.zoomed) shift.back = 0;
  }
  // No zoom and no shift.
  void ResetZoomAndShift() {
    zoom.Reset();
    shift = ShiftState{};
    shiftShown = false;
  }
};

}  // namespace scope
