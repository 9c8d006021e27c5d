/*
 * Keeps one opener for the whole program and calls a copy after releasing the mutex, so an opener
 * may itself call SetPageOpener without deadlock.
 */
#include "app/pageview/PageOpener.h"

#include <mutex>

namespace pageview {

namespace {

std::mutex g_openerMutex;
PageOpener g_opener;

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

}  // namespace pageview
