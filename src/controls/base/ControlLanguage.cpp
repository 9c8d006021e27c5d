/*
 * Asks one installed callback for the language at every call, caching nothing, and answers 0
 * without one.
 */
#include "controls/base/ControlLanguage.h"

#include <utility>

namespace {
std::function<int()>& Source() {
  static std::function<int()> source;
  return source;
}
}  // namespace

int ControlLanguage() {
  const auto& s = Source();
  return s ? s() : 0;
}

void SetControlLanguageSource(std::function<int()> source) { Source() = std::move(source); }
