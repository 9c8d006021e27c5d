#pragma once
// Registers the built-in PLC page's form class ("CSPLCFormView") with the
// shell's form registry. `profile` (kept, may be nullptr) remembers the
// folder of the page's file dialogs.

namespace platform {
class Profile;
}

namespace plcui {

void RegisterPlcPages(platform::Profile* profile);

}  // namespace plcui
