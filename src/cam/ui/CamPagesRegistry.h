#pragma once
// Registers the electronic cam page's form class ("CEcamFormView") with the
// shell's form registry. `profile` (kept, may be nullptr) remembers the
// folder of the page's file dialogs.

namespace platform {
class Profile;
}

namespace camui {

void RegisterCamPages(platform::Profile* profile);

}  // namespace camui
