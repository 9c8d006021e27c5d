#pragma once
// Entry points of the communication dialogs for the main frame's commands.
// Each runs its dialog modally through the dialog runner (dlg::Exec) and
// returns when it ends; the frame's own interlocks come first.

class QWidget;

// Communication settings (command 32777). `runMode` and `operatingMode` are
// g_RunMode and g_OperatingMode. Clears g_ComSetDlgOpen when the dialog ends.
void RunComSetDialog(QWidget* parent, int runMode, int operatingMode);

// Drive information (command 33033).
void RunDriveInfoDialog(QWidget* parent);

// Manual frames (command 33032).
void RunManualFrameDialog(QWidget* parent);

// The long-transfer dialog has no command of its own: its callers make a
// CDlgDownLoad (comm/ui/CDlgDownLoad.h) of their transfer's type, fill its
// members and call DoModal().
