/*
 * Hands the shell two callbacks that run later, whenever the page or dialog is asked for; both
 * keep only the `db` pointer, so the database must outlive them, and leave port and profile null.
 */
#include "params/stick/ui/CopyStickRegistry.h"

#include "app/pageview/ui/FormRegistry.h"
#include "app/model/CommandHooks.h"
#include "app/model/Commands.h"
#include "params/stick/ui/CUDCFormView.h"
#include "params/stick/ui/CUDCopyDlg.h"

namespace stickui {

void RegisterCopyStick(CDbInterface* db) {
  pageview::RegisterForm(QStringLiteral("CUDCFormView"), [db](QWidget* parent) -> QWidget* {
    StickServices s;
    s.db = db;
    return new CUDCFormView(s, parent);
  });
  shell::SetCommandHook(shell::cmd::kBackupRestore, [db](QWidget* mainWindow) {
    StickServices s;
    s.db = db;
    RunBackupRestoreDialog(s, mainWindow);
  });
}

}  // namespace stickui
