#pragma once
// Process-wide input-mode flags of the drawn edit and the shared state the
// typed-cell list decides by. All are ints used as booleans (0 or 1) unless
// noted, atomic so that no thread ever reads a torn value; the controls read
// and write them on the UI thread only.

#include <QString>

#include <atomic>

// Input-mode flags of the drawn edit's character filter. Dialogs switch them
// while a field has the focus or for their whole life.
extern std::atomic<int> g_EditAccountMode;        // DTU binding, operation password
extern std::atomic<int> g_EditAlnumOnly;          // a DTU id field has the focus
extern std::atomic<int> g_EditDigitsOnly;         // a password or code field has the focus
extern std::atomic<int> g_EditIdentifierMode;     // name fields (DTU port editor, PLC datum)
extern std::atomic<int> g_EditIntegerMode;        // number fields (DTU port, PLC address)
extern std::atomic<int> g_EditSignedDecimalMode;  // PLC datum minimum and maximum
extern std::atomic<int> g_EditTextMode;           // registration, password change
extern std::atomic<int> g_EditUnrestricted;       // login dialog, PLC datum unit
extern std::atomic<int> g_ManualFramDlgOpen;      // the manual-frame dialog is open
extern std::atomic<int> g_EditHexMode;            // manual frame: hexadecimal radix
extern std::atomic<int> g_EditCommaListMode;      // manual frame: station list field
extern std::atomic<int> g_EditSignedIntMode;      // value fields that take negative integers
extern std::atomic<int> g_CamPointEditActive;     // the cam-point dialog runs from its list
extern std::atomic<int> g_DeviceNameEditFocused;  // device-name field of the device selection

// Clears the flags that a new or opened project starts without:
// g_ManualFramDlgOpen, g_EditHexMode, g_EditCommaListMode,
// g_EditSignedIntMode, g_CamPointEditActive, g_DeviceNameEditFocused.
void ResetEditModeFlags();

// Shared state of the shell, the copy stick, the DTU list and the cam page
// that the controls read or write. Held here until those subsystems are
// built; they move to their owners' headers then.
extern std::atomic<int> g_OpeningPageKind;       // 257 while a one-parameter value editor is open
extern std::atomic<int> g_EditRowIndex;          // row last chosen for editing in a typed list
extern std::atomic<int> g_CopyStickViewOpen;     // a copy-stick page or dialog exists
extern std::atomic<int> g_DtuListDlgOpen;        // the DTU list dialog is open
extern std::atomic<int> g_CamListRightClicked;   // a typed list saw a right click
extern std::atomic<int> g_ProjectModified;       // the project has unsaved changes
extern std::atomic<double> g_CamEditMaster;      // point handed to the cam-point dialog
extern std::atomic<double> g_CamEditSlave;

// Current-parameter texts (UI thread only): the parameter being edited.
extern QString g_CurParamCode;
extern QString g_CurParamName;
extern QString g_CurParamValue;
extern QString g_CurParamMin;
extern QString g_CurParamMode;
