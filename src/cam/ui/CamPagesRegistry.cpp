/*
 * Hands the shell a factory that builds a new page per call, each given the same captured profile
 * pointer.
 */
#include "cam/ui/CamPagesRegistry.h"

#include "app/pageview/ui/FormRegistry.h"
#include "cam/ui/CEcamFormView.h"

namespace camui {

void RegisterCamPages(platform::Profile* profile) {
  pageview::RegisterForm(QStringLiteral("CEcamFormView"),
                         [profile](QWidget* parent) -> QWidget* { return new CEcamFormView(profile, parent); });
}

}  // namespace camui
