/*
 * Registers a factory that captures the profile pointer itself, so a non-null profile must outlive
 * the forms made with it.
 */
#include "plc/ui/PlcPagesRegistry.h"

#include "app/pageview/ui/FormRegistry.h"
#include "plc/ui/CSPLCFormView.h"

namespace plcui {

void RegisterPlcPages(platform::Profile* profile) {
  pageview::RegisterForm(QStringLiteral("CSPLCFormView"),
                         [profile](QWidget* parent) -> QWidget* { return new CSPLCFormView(profile, parent); });
}

}  // namespace plcui
