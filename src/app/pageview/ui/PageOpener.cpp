/*
 * Holds the page opener and the model switcher under one mutex. Each is copied under the lock and
 * called after it is released, because the callback may run long or install another one.
 */
#include "app/pageview/ui/PageOpener.h"

#include <mutex>

namespace pageview {

namespace {

std::mutex g_openerMutex;
PageOpener g_opener;
ModelSwitcher g_switcher;

}  // namespace

void SetPageOpener(PageOpener opener) {
  std::lock_guard lock(g_openerMutex);
  g_opener = std::move(opener);
}

QWidget* OpenPageOfKind(int kind) {
  PageOpener opener;
  {
    std::lock_guard lock(g_openerMutex);
    opener = g_opener;
  }
  return opener ? opener(kind) : nullptr;
}

void SetModelSwitcher(ModelSwitcher switcher) {
  std::lock_guard lock(g_openerMutex);
  g_switcher = std::move(switcher);
}

// The local copy keeps the callable alive even if SetModelSwitcher replaces it during the switch.
QWidget* SwitchProjectModel(uint16_t model) {
  ModelSwitcher switcher;
  {
    std::lock_guard lock(g_openerMutex);
    switcher = g_switcher;
  }
  return switcher ? switcher(model) : nullptr;
}

}  // namespace pageview
