#include "pages/engine/ui/SettingPagesRegistry.h"

#include "app/pageview/FormRegistry.h"
#include "core/AppGlobals.h"
#include "pages/engine/ui/SettingForm.h"
#include "pages/inverter/InverterPages.h"

namespace pagesui {

void RegisterSettingPages() {
  for (const pages::PageDescriptor* spec : pages::AllPages()) {
    pageview::RegisterForm(QString::fromUtf8(spec->formClass), [spec](QWidget* parent) -> QWidget* {
      const uint16_t model = g_DeviceModelCode.load();
      // A model the page does not serve gets the shell's empty form.
      if (!spec->models.Has(model)) return nullptr;
      return new SettingForm(*spec, model, parent);
    });
  }
}

}  // namespace pagesui
