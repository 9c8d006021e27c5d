#pragma once
// Everything Velmora installs once its database is open and before the
// main frame is made: the cloud account and communication dialogs'
// commands, and the forms of every page family (setting, status and
// alarm-record pages, parameter lists, copy stick, oscilloscope, IO trace,
// built-in PLC, PLC data monitor, electronic cam).

class CDbInterface;
class QString;

namespace platform {
class Profile;
}

namespace programui {

// `profile` is the program's per-user profile, in which the PLC, PLC
// monitor, cam, oscilloscope and IO trace pages remember their folders; it
// must outlive every page opened.
void InstallPagesAndCommands(CDbInterface* db, const QString& configPath, platform::Profile& profile);

}  // namespace programui
