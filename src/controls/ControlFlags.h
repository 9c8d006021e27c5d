#pragma once
// Process-wide input-mode flags of the drawn edit and the shared state the
// typed-cell list decides by. The flags that the project reset clears (and
// g_ProjectModified, g_OpeningPageKind, the g_CurParam texts) are the shell's,
// in core/RuntimeFlags.h. All are ints used as booleans (0 or 1) unless
// noted, atomic so that no thread ever reads a torn value; the controls read
// and write them on the UI thread only.

#include "core/RuntimeFlags.h"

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

// Clears the flags that a new or opened project starts without:
// g_ManualFramDlgOpen, g_EditHexMode, g_EditCommaListMode,
// g_EditSignedIntMode, g_CamPointEditActive, g_DeviceNameEditFocused.
void ResetEditModeFlags();

// Shared state of the shell, the copy stick, the DTU list and the cam page
// that the controls read or write. Held here until those subsystems are
// built; they move to their owners' headers then.
extern std::atomic<int> g_EditRowIndex;          // row last chosen for editing in a typed list
extern std::atomic<int> g_CamListRightClicked;   // a typed list saw a right click
extern std::atomic<double> g_CamEditMaster;      // point handed to the cam-point dialog
extern std::atomic<double> g_CamEditSlave;

