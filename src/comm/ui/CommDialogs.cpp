/*
 * Builds each dialog as a local object, so it is destroyed on return, once its modal loop has
 * ended.
 */
#include "comm/ui/CommDialogs.h"

#include "core/RuntimeFlags.h"
#include "comm/ui/CComSetDlg.h"
#include "comm/ui/CDriveInfoDlg.h"
#include "comm/ui/CManualFramDlg.h"
#include "platform/ui/DialogRunner.h"

void RunComSetDialog(QWidget* parent, int runMode, int operatingMode) {
  CComSetDlg dialog(runMode, operatingMode, parent);
  dlg::Exec(dialog);
  // Cleared whichever way the dialog ended.
  g_ComSetDlgOpen = 0;
}

void RunDriveInfoDialog(QWidget* parent) {
  CDriveInfoDlg dialog(parent);
  dlg::Exec(dialog);
}

void RunManualFrameDialog(QWidget* parent) {
  CManualFramDlg dialog(parent);
  dlg::Exec(dialog);
}
