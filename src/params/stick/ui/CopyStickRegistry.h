#pragma once
// Registers the copy stick with the shell: the page's form class
// "CUDCFormView" and the hook of command 32985 (the backup-and-restore
// dialog). `db` is the parameter database (not owned).

class CDbInterface;

namespace stickui {

void RegisterCopyStick(CDbInterface* db);

}  // namespace stickui
