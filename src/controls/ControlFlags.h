#pragma once
// The shared state the typed-cell list decides by. The flags that the
// project reset clears (and g_ProjectModified, g_OpeningPageKind,
// g_CurParamCode) are the shell's, in core/RuntimeFlags.h. The character
// filter of an edit is part of its field's description (controls/input).
// All are atomic so that no thread ever reads a torn value; the controls
// read and write them on the UI thread only.

#include "core/RuntimeFlags.h"

#include <QString>

#include <atomic>

// Shared state of the shell, the copy stick, the DTU list and the cam page
// that the controls read or write. Held here until those subsystems are
// built; they move to their owners' headers then.
extern std::atomic<int> g_EditRowIndex;          // row last chosen for editing in a typed list
extern std::atomic<int> g_CamListRightClicked;   // a typed list saw a right click

