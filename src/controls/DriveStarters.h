#pragma once
// The one rule every view follows for the controls that start a sequence
// of exchanges with the drive (core/DriveSequence.h): greyed while a
// sequence runs anywhere in the program, live again when it has ended.

#include <QAbstractButton>
#include <QWidget>

#include <initializer_list>

namespace controls {

// Keeps `buttons` disabled while a sequence of exchanges with the drive
// runs (a setting page's transfer, a command of the main frame, a list's
// transfer), and enabled again when it has ended. The owner's own
// sequences disable it whole (a modal dialog, the view disabled), so the
// buttons need not tell its own sequence from another's. Listens as long
// as `owner` lives.
void DisableWhileDriveBusy(QWidget* owner, std::initializer_list<QAbstractButton*> buttons);

}  // namespace controls
