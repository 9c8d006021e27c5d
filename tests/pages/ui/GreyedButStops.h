#pragma once
// Whether a view is greyed as its own sequence greys it
// (controls::SequenceLock): every widget under it is disabled except its
// stops and the frames holding them. Fails naming the widgets still live.

#include "controls/DriveStarters.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace wtest {

inline ::testing::AssertionResult GreyedButStops(const QWidget& view) {
  const QList<QWidget*> all = view.findChildren<QWidget*>();
  // The stops and the widgets on the way to them may stay live.
  QList<const QWidget*> mayLive;
  for (const QWidget* w : all) {
    if (!controls::IsStop(w)) continue;
    for (const QWidget* up = w; up && up != &view; up = up->parentWidget()) mayLive.push_back(up);
  }
  std::string live;
  int greyed = 0;
  for (const QWidget* w : all) {
    if (w->window() != view.window() || mayLive.contains(w)) continue;
    if (w->isEnabled()) live += " " + (w->objectName().isEmpty() ? std::string(w->metaObject()->className())
                                                                 : w->objectName().toStdString());
    else ++greyed;
  }
  if (!live.empty()) return ::testing::AssertionFailure() << "live:" << live;
  if (greyed == 0) return ::testing::AssertionFailure() << "no control under the view";
  return ::testing::AssertionSuccess();
}

}  // namespace wtest
