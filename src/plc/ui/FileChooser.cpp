/*
 * Maps a file choice to the save or the open dialog and returns the dialog's answer unchanged.
 */
#include "plc/ui/FileChooser.h"

#include "platform/ui/DialogRunner.h"

namespace plcui {

QString DialogFileChooser::Choose(const plc::FileChoice& c) {
  return c.save ? dlg::GetSaveFileName(parent_, c.title, c.folder, c.filter)
                : dlg::GetOpenFileName(parent_, c.title, c.folder, c.filter);
}

}  // namespace plcui
