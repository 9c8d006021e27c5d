#pragma once
// The one rule every view follows for the controls that start a sequence
// of exchanges with the drive (core/DriveSequence.h): greyed while a
// sequence runs anywhere in the program, live again when it has ended.

#include "platform/UiWait.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <vector>

namespace controls {

// The one greying state every view reads, the starters of the pages and
// dialogs, the main frame's drive commands and the commands that would
// close a page (New, Open, Close Project...): a sequence of exchanges with
// the drive or a stop runs anywhere in the program, or a transfer dialog is
// open. A page's periodic work (a monitor's scan, the toolbar Stop's poll of
// the drive's state) is no sequence and greys nothing.
//
// `asker`, the control or view that asks (none: the main frame's commands),
// is not greyed by the transfer dialogs it stands in: the dialog it is
// part of, and the dialogs that opened the dialog it is part of, one inside
// the other. The controls that stop the drive never read it: they are never
// greyed.
bool DriveBusy(const QWidget* asker = nullptr);
// `dialog`, a transfer dialog that `owner` opened, opened (`open`) or
// closed: the greying state follows (controls::TransferHost says so).
void NoteTransferDialog(const QObject* dialog, const QWidget* owner, bool open);
// `listener` runs on the UI thread whenever DriveBusy() may have changed.
int ListenToDriveBusy(std::function<void()> listener);
void UnlistenToDriveBusy(int id);

// Keeps `buttons` disabled while DriveBusy(owner) holds (a setting page's
// transfer, a command of the main frame, a list's transfer, a transfer
// dialog open), and enabled again when it has ended. The owner's own
// sequences disable it whole (a modal dialog, the view disabled), so the
// buttons need not tell its own sequence from another's. Listens as long
// as `owner` lives.
//
// An owner that keeps them disabled itself for a while (its modeless
// dialog open, whose sequence ends before the dialog does) says so with
// `held`: the buttons stay disabled while it is true. The returned call
// sets the buttons again as busy and `held` say now; the owner makes it
// when `held` changed or after it set their states itself. A stop among
// `buttons` (MarkStop) is left alone.
std::function<void()> DisableWhileDriveBusy(QWidget* owner, std::initializer_list<QAbstractButton*> buttons,
                                            std::function<bool()> held = {});

// A control that stops the drive (DEC STOP, FREE STOP, Servo OFF, a run's
// Stop, the forced IO's Exit): it is never greyed, its own view's sequence
// included, and a wait on the UI thread lets its input through. A button
// pushed with the mouse stays pushed when the focus leaves it before the
// release (a box or dialog that comes meanwhile takes the keyboard): the
// release decides, and over the button it clicks it. A press on it that
// closes an open pop-up (a menu, a list's drop-down) clicks it too
// (platform/ui/StopPastPopups.h).
void MarkStop(QWidget* control);
inline bool IsStop(const QWidget* control) { return platform::MarkedAsStop(control); }

// Disables a view while its own sequence runs, all but its stops: every
// control under the view is greyed except those MarkStop marked (and the
// frames holding them, whose other controls are greyed one by one), so a
// stop can still be pressed and the view keeps painting. Unlock enables
// again exactly what Lock disabled: a control that was disabled before
// stays disabled. Dialogs and other windows parented to the view are left
// alone.
//
//   controls::SequenceLock lock(view);
//   lock.Lock();    // the view's transfer starts
//   ...             // its owner changed some enabled states: lock.Lock() again
//   lock.Unlock();  // the transfer ended; the owner then refreshes its states
class SequenceLock {
 public:
  explicit SequenceLock(QWidget* view) : view_(view) {}
  // Greys what is live under the view now, the stops left out; while
  // locked, a second call greys what became live since.
  void Lock();
  void Unlock();
  bool locked() const { return locked_; }

 private:
  QWidget* view_;
  std::vector<QPointer<QWidget>> disabled_;
  bool locked_ = false;
};

}  // namespace controls
