// The user's input on the oscilloscope page: while a run or capture samples,
// the vertical zoom, time shift, time gain and mode stay as they are and a
// new channel object keeps the samples; a marker drag moves the zero row
// within the plot, drawing a stopped recording again without its shift;
// the middle button's drag zooms the highlighted channel.
#include "scope/model/OscGestures.h"

#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "project/ProjectNames.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace scope;

// The members are built in declaration order, and recording and gestures take the ones above them,
// so that order has to stay. Tests change view and busy directly and expect gestures to see it.
class OscGesturesTest : public ::testing::Test {
 protected:
  msg::MessageRecorder messages;
  SampleStore store{2001};
  OscSettings settings{0};
  OscViewState view;
  OscRecording recording{settings, view, store};
  bool busy = false;
  // The lambda reads busy at the moment it is called, so a test switches sampling on or off
  // without building gestures again.
  OscGestures gestures{settings, view, recording, store, [this] { return busy; }};

  // The settings are globals that outlive a test, so each starting value is written here. View,
  // busy and the recording's state are not reset.
  void SetUp() override {
    g_LanguageType = 0;
    g_DeviceModelCode = 0;
    g_ProductLine = 0;
    g_ScopeCaptureMode = 0;
    g_ScopeTimeGainIndex = 3;
    g_ScopeCh1Object = 0;
    g_ScopeCh2Object = 1;
    g_ScopeCh3Object = 2;
    g_ScopeCh4Object = 3;
    settings.DefaultScales();
    Fill();
  }

  // Values start at 1 to 4, so no sample is 0 and a cleared channel shows: channel 2 holds 11 at
  // index 9 until it is emptied.
  void Fill() {
    store.Assign(600, [](int i, std::array<float, 4>& v, std::array<float, 4>& x) {
      v = {1.0f + i, 2.0f + i, 3.0f + i, 4.0f + i};
      x.fill(kPlotLeft);
    });
  }

  // A recording that ended: the state the view actions redraw in.
  void Stop() {
    // Begin empties the store, so the samples must go in after it and before Ended.
    recording.Begin();
    Fill();
    recording.Ended(false);
  }

  // The grip is worked out from the channel's present zero row, so the press hits its middle
  // wherever the marker stands. k counts from 1.
  Repaint PressMarker(int k) {
    const PixelRect r = MarkerGrip(MarkerRow(view.zeroY[OscViewState::Index(k)]));
    pressX_ = (r.left + r.right) / 2;
    pressY_ = (r.top + r.bottom) / 2;
    return gestures.LeftPress(pressX_, pressY_);
  }
  // dy counts from the press point, not from the last move: MoveBy(-5) followed by MoveBy(5)
  // travels 10 down.
  Repaint MoveBy(int dy) { return gestures.MouseMove(pressX_, pressY_ + dy); }

 private:
  int pressX_ = 0, pressY_ = 0;
};

TEST_F(OscGesturesTest, SamplingKeepsZoomShiftTimeGainModeAndSamples) {
  struct Case {
    const char* what;
    std::function<Repaint(OscGestures&)> act;
    std::function<bool(const OscViewState&, const SampleStore&)> changed;
    Repaint idle, sampling;
  } cases[] = {
      {"zoom in", [](OscGestures& g) { return g.Zoom(ZoomDirection::In); },
       [](const OscViewState& v, const SampleStore&) { return v.zoom.zoomed; }, Repaint::Redraw, Repaint::None},
      {"shift back", [](OscGestures& g) { return g.Shift(ShiftDirection::Back); },
       [](const OscViewState& v, const SampleStore&) { return v.shiftShown; }, Repaint::Redraw, Repaint::None},
      {"time gain", [](OscGestures& g) { return g.SetTimeGain(0); },
       [](const OscViewState&, const SampleStore&) { return g_ScopeTimeGainIndex != 3u; }, Repaint::Redraw,
       Repaint::None},
      {"channel object", [](OscGestures& g) { return g.ChannelObject(2, 5); },
       [](const OscViewState&, const SampleStore& s) { return s.Values(1)[9] == 0.0f; }, Repaint::Redraw,
       Repaint::Present},
      {"capture mode",
       [](OscGestures& g) {
         // The lambda supplies the None itself, so only the changed check tells idle from sampling
         // in this case.
         g.SetCaptureMode(true);
         return Repaint::None;
       },
       [](const OscViewState&, const SampleStore& s) { return g_ScopeCaptureMode == 1 && s.Count() == 0; },
       Repaint::None, Repaint::None},
  };
  for (const bool sampling : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (sampling ? " while sampling" : " while idle"));
      // Earlier cases leave their mark on the globals and the store, such as time gain 0 or a
      // cleared channel 2, so both are set up again.
      SetUp();
      view = OscViewState{};
      view.active = view.selected = 2;
      busy = sampling;
      EXPECT_EQ(c.act(gestures), sampling ? c.sampling : c.idle);
      EXPECT_EQ(c.changed(view, store), !sampling);
    }
  }
}

// Channel 3 starts at row 244, so 50 down gives 294, while moves of 1000 either way are held at
// 430 and 40.
TEST_F(OscGesturesTest, MarkerDragMovesTheZeroRowWithinThePlot) {
  struct Case {
    const char* what;
    bool stopped;
    bool zoomed;
    int dy;
    float zero;  // CH3's zero row after the move, from 244
    Repaint repaint;
    int shiftBack;  // 7 before
  } cases[] = {
      {"down, never run", false, false, 50, 294, Repaint::Present, 7},
      {"past the bottom", false, false, 1000, 430, Repaint::Present, 7},
      {"past the top", false, false, -1000, 40, Repaint::Present, 7},
      {"stopped: redrawn without the shift", true, false, 50, 294, Repaint::Redraw, 0},
      {"stopped and zoomed: the shift stays", true, true, -20, 224, Repaint::Redraw, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The recording is shared by the cases and stays stopped from here on, so the never-run cases
    // must come first. The view is reset afterwards, which leaves only the recording's own state.
    if (c.stopped) Stop();
    view = OscViewState{};
    view.zoom.zoomed = c.zoomed;
    view.shift = {3, 7};
    view.shiftShown = true;
    PressMarker(3);
    EXPECT_EQ(view.active, 3);
    EXPECT_EQ(view.selected, 3);
    EXPECT_EQ(MoveBy(c.dy), c.repaint);
    EXPECT_FLOAT_EQ(view.zeroY[2], c.zero);
    EXPECT_EQ(view.shift.back, c.shiftBack);
    // A redraw ends the shown shift even when zoomed, where shift.back itself keeps its 7.
    EXPECT_EQ(view.shiftShown, c.repaint != Repaint::Redraw);
    EXPECT_FLOAT_EQ(view.zeroY[1], 224.0f) << "the other markers stay";

    gestures.LeftRelease();
    EXPECT_EQ(MoveBy(c.dy + 30), Repaint::None);
    EXPECT_FLOAT_EQ(view.zeroY[2], c.zero);
  }
}

// The middle button held: a move up zooms the highlighted channel in, down
// out; with no channel highlighted it does nothing.
TEST_F(OscGesturesTest, MiddleDragZoomsTheHighlightedChannel) {
  // The press highlights channel 2 and sets the point MoveBy counts from. Releasing it ends the
  // marker drag, so later moves can only zoom.
  PressMarker(2);
  gestures.LeftRelease();
  gestures.MiddlePress();
  const int scale = settings.ScaleIndex(2);
  const float base = DisplayedScale(2, scale, view.zoom);
  EXPECT_EQ(MoveBy(-5), Repaint::Redraw);
  EXPECT_FLOAT_EQ(DisplayedScale(2, scale, view.zoom), base * 0.9f);
  EXPECT_EQ(MoveBy(5), Repaint::Redraw);
  // The two steps do not cancel out: 0.9 x 1.1 leaves 0.99 of the starting scale.
  EXPECT_FLOAT_EQ(DisplayedScale(2, scale, view.zoom), base * 0.9f * 1.1f);
  gestures.MiddleRelease();
  EXPECT_EQ(MoveBy(-20), Repaint::None);

  // An active channel of 0 means none is highlighted.
  view.active = 0;
  gestures.MiddlePress();
  EXPECT_EQ(MoveBy(-40), Repaint::None);
  EXPECT_FLOAT_EQ(DisplayedScale(2, scale, view.zoom), base * 0.9f * 1.1f);
}

}  // namespace
