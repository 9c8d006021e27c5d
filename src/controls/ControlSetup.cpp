/*
 * Gives the controls a callback that reads g_LanguageType at each call.
 */
#include "controls/ControlSetup.h"

#include "core/AppGlobals.h"
#include "controls/base/ControlLanguage.h"

void InstallVelmoraControlHooks() {
  SetControlLanguageSource([] { return static_cast<int>(g_LanguageType.load()); });
}
