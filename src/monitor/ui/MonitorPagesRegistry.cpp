/*
 * Registers a factory for each of the three monitor forms under its class name.
 */
#include "monitor/ui/MonitorPagesRegistry.h"

#include "app/pageview/ui/FormRegistry.h"
#include "core/AppGlobals.h"
#include "monitor/ui/AlarmForm.h"
#include "monitor/ui/StatusForms.h"

namespace monitorui {

// The factories read the globals when a page is opened, not here, so a page gets the product line
// and model of that moment. A null result means the form does not fit the product line.
void RegisterMonitorPages() {
  pageview::RegisterForm(QStringLiteral("CIARFormView"), [](QWidget* parent) -> QWidget* {
    return new CIARFormView(g_ProductLine.load(), g_DeviceModelCode.load(), parent);
  });
  pageview::RegisterForm(QStringLiteral("CISSFormView"), [](QWidget* parent) -> QWidget* {
    // The inverter page serves inverter projects only.
    if (g_ProductLine.load() != 1) return nullptr;
    return new CISSFormView(g_DeviceModelCode.load(), parent);
  });
  pageview::RegisterForm(QStringLiteral("CSSSFormView"), [](QWidget* parent) -> QWidget* {
    if (g_ProductLine.load() == 1) return nullptr;
    return new CSSSFormView(g_DeviceModelCode.load(), parent);
  });
}

}  // namespace monitorui
