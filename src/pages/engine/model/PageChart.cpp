/*
 * Drives a page's chart through the functions of its ChartSpec; without a spec, opening, pressing
 * and drawing do nothing.
 */
#include "pages/engine/model/PageChart.h"

#include "pages/engine/model/SettingPage.h"

namespace pages {

PageChart::PageChart(const SettingPage& page) : page_(page), spec_(page.spec().chart) {
  if (spec_ != nullptr) model_.SetCaption(QString::fromUtf8(spec_->caption));
}

void PageChart::Open() {
  if (spec_ == nullptr) return;
  if (spec_->setUp != nullptr) spec_->setUp(model_);
  Draw(0);
}

bool PageChart::Pressed(int button) {
  if (spec_ == nullptr) return false;
  for (const ChartButton& b : spec_->buttons) {
    if (b.id == button) {
      // The press counts as handled even when the spec has no draw function and the model stays as
      // it was.
      Draw(b.selection);
      return true;
    }
  }
  return false;
}

void PageChart::Draw(int selection) {
  if (spec_ == nullptr || spec_->draw == nullptr) return;
  spec_->draw(page_, selection, model_);
}

}  // namespace pages
