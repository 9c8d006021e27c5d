#pragma once
// What the oscilloscope's plot shows besides the stored samples: per
// channel its zero row, scale, unit and name and whether it draws; the
// selected and highlighted channels; the vertical zoom and the time shift;
// the cursors; the sweep shown and the time base. The page fills it, the
// plot draws from it.

#include "scope/core/SampleStore.h"
#include "scope/core/ScopeFamily.h"
#include "scope/core/ScopeView.h"

#include <QString>

#include <array>

namespace scope {

struct ChannelDisplay {
  bool drawn = false;      // takes part in the running sweep (its marker and texts show)
  bool everDrawn = false;  // drew since the run began: the redraws draw only these
  float zeroY = 214.0f;
  int scaleIndex = 0;
  QString unit;  // of the channel's object: "A"
  QString name;  // of the channel's object: "U-phase current"
};

struct ScopeDisplay {
  std::array<ChannelDisplay, kChannels> channels;
  int selected = 1;  // 1..4: drawn on top, named in the panel, measured by the value cursors
  int active = 0;    // 1..4: its marker is highlighted; 0 none
  ZoomState zoom;
  // The time shift of the selected channel, drawn while `shiftShown`.
  ShiftState shift;
  bool shiftShown = false;
  Cursors cursors;
  bool timeReadoutOff = false;
  bool valueReadoutOff = false;
  SweepLayout layout;
  int page = 0;              // the sweep a redraw shows
  double msPerSample = 0.0;  // 0: no time base (a model without oscilloscope)
  QString stamp;             // the run's date and time; empty: none
  uint8_t language = 0;      // 0 Chinese names font, 1 English
};

// The drawing order of the channels (1..4): all but the selected in
// ascending order, the selected one last.
inline std::array<int, kChannels> DrawingOrder(int selected) {
  std::array<int, kChannels> order{};
  std::size_t n = 0;
  for (int k = 1; k <= kChannels; ++k)
    if (k != selected) order[n++] = k;
  if (n < kChannels) order[n] = selected;
  return order;
}

}  // namespace scope
