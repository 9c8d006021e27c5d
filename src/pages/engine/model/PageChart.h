#pragma once
// A page's chart as the page model sees it (PageDescriptor::chart): the
// chart model, set up and drawn once when the page opens, redrawn by the
// chart's buttons from the values the page stored (never validated first).
// Uploads, edits and list changes do not redraw. The view shows the model
// (CTChart0) and forwards the buttons' clicks.

#include "controls/core/ChartModel.h"
#include "pages/engine/model/PageDescriptor.h"

namespace pages {

class PageChart {
 public:
  // `page` outlives the chart.
  explicit PageChart(const SettingPage& page);

  // Whether the page has a chart.
  bool Has() const { return spec_ != nullptr; }
  const ChartSpec* spec() const { return spec_; }
  // The first set-up and the first drawing (selection 0).
  void Open();
  // A chart button was clicked: the drawing of its selection; false for an
  // id that is no chart button of the page.
  bool Pressed(int button);
  // Draws with `selection`.
  void Draw(int selection);

  chart::ChartModel& model() { return model_; }
  const chart::ChartModel& model() const { return model_; }

 private:
  const SettingPage& page_;
  const ChartSpec* spec_;
  chart::ChartModel model_;
};

}  // namespace pages
