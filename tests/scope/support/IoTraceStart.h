#pragma once
// The IO trace page's Start as a press makes it, waited for.
#include "scope/model/IoTracePage.h"

namespace scopetest {

// Starts and waits for the identification read: whether the run began.
inline bool StartRun(scope::IoTracePage& page) {
  if (!page.Start()) return false;
  page.WaitForStart();
  return page.running();
}

}  // namespace scopetest
