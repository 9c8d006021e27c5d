// A recording of the oscilloscope page: its start empties the store and
// lets the checked channels draw; its end shows the last sweep, and a run
// or capture that ended before it sampled anything gives back the state
// before it (a plot that never ran stays so).
#include "scope/model/OscRecording.h"

#include "core/AppGlobals.h"
#include "project/ProjectNames.h"

#include <gtest/gtest.h>

namespace {

using namespace scope;

class OscRecordingTest : public ::testing::Test {
 protected:
  SampleStore store{2001};
  OscViewState view;

  void SetUp() override {
    g_LanguageType = 0;
    g_ScopeCaptureMode = 0;
    g_ScopeTimeGainIndex = 3;  // 200 samples a sweep in real time
  }

  void Record(int samples) {
    for (int i = 0; i < samples; ++i) store.Append({1.0f * i, 0, 0, 0}, kPlotLeft);
  }
};

TEST_F(OscRecordingTest, BeginEmptiesTheStoreAndLetsTheCheckedChannelsDraw) {
  OscSettings settings(0);
  OscRecording recording(settings, view, store);
  Record(30);
  view.shown = {true, false, true, true};
  view.active = view.drag = 2;
  view.zoom.zoomed = true;
  view.shift = {2, 7};
  view.page = view.lastSweep = 4;
  view.sweepBarEnabled = true;
  recording.Begin();
  EXPECT_EQ(recording.state(), RunState::Running);
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(view.everDrawn, (std::array<bool, kChannels>{true, false, true, true}));
  EXPECT_EQ(view.active, 0);
  EXPECT_EQ(view.drag, 0);
  EXPECT_FALSE(view.zoom.zoomed);
  EXPECT_EQ(view.shift.back, 0);
  EXPECT_EQ(view.page, 0);
  EXPECT_FALSE(view.sweepBarEnabled);
  EXPECT_FALSE(recording.startText().isEmpty());
  EXPECT_EQ(recording.Stamp(0).size(), recording.startText().size()) << "the time now while running";

  recording.StartFailed();
  EXPECT_EQ(recording.state(), RunState::NeverRun) << "a start that did not go";
}

TEST_F(OscRecordingTest, EndShowsTheLastSweepOrGivesBackTheStateBefore) {
  struct Case {
    const char* what;
    bool recordedBefore;
    bool notStarted;
    int samples;
    RunState state;
    bool drawn;  // the channels keep drawing
    int lastSweep;
  } cases[] = {
      {"the first run ends before sampling", false, true, 0, RunState::NeverRun, false, 0},
      {"a later run ends before sampling", true, true, 0, RunState::Stopped, false, 0},
      {"not started, but samples came", false, true, 650, RunState::Stopped, true, 3},
      {"ended after sampling", false, false, 650, RunState::Stopped, true, 3},
      {"stopped before the first sample", false, false, 0, RunState::Stopped, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store.Reset({}, kPlotLeft);
    view = OscViewState{};
    OscSettings settings(0);
    OscRecording recording(settings, view, store);
    if (c.recordedBefore) {
      recording.Begin();
      Record(10);
      recording.Ended(false);
    }
    recording.Begin();
    Record(c.samples);
    recording.Ended(c.notStarted);
    EXPECT_EQ(recording.state(), c.state);
    EXPECT_EQ(view.everDrawn[0], c.drawn);
    EXPECT_EQ(view.lastSweep, c.lastSweep);
    EXPECT_EQ(view.page, c.lastSweep);
    EXPECT_TRUE(view.sweepBarEnabled);
    EXPECT_EQ(recording.Stamp(0), recording.startText()) << "the start's time once stopped";
  }
}

}  // namespace
