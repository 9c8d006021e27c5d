#pragma once
// The one host of an owner's transfer dialogs (a list's batch dialog, the
// long-transfer dialog, the factory configuration, the copy stick's Backup
// and Restore). It runs them modeless, so that the rest of the window, the
// toolbar's Stop above all, takes input while a transfer goes on, one at a
// time per owner:
//
// - Open shows the dialog modeless (dlg::Open); while one is open another
//   Open, or RaiseOpen, brings that one to the front instead.
// - While a dialog is open the program's greying state counts it
//   (NoteTransferDialog): the main frame's commands that would close its
//   owner (New, Open and Close Project, the recent files, Language Setting,
//   Close All Windows) are greyed.
// - The owner hears when a dialog opened and when it closed (`shown`) and
//   greys its own controls meanwhile, its own way; a starter that
//   DisableWhileDriveBusy greys reads open() as its `held`.
// - A closed dialog is deleted later (at the next Open or with the host),
//   never inside its own finished signal.
// - End, for an owner that goes, ends a dialog still open: its own end
//   asks its run to stop and cuts it short (a read it waits on is
//   abandoned, its later requests are refused), so the wait for it lasts
//   at most a write on the line.
//
//   controls::TransferHost transfers_{this, TransferHost::Place::Child,
//                                     [this](bool open) { SetControlsEnabled(!open); }};
//   if (transfers_.RaiseOpen()) return;  // a second click
//   transfers_.Open(std::move(dialog), [this] { AfterTransfer(); });
//   ~Owner() { transfers_.End(); ... }

#include <QDialog>
#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace controls {

class TransferHost {
 public:
  // Where a dialog stands: a child window of the owner, for an owner that
  // greys its controls one by one (SequenceLock and the like leave child
  // windows live), or a window of its own over the owner's window (over
  // its parent's window when the owner is a window itself), for an owner
  // that disables itself whole, which would disable a child window too.
  enum class Place { Child, OverWindow };

  // `shown(true)` runs when a dialog opened, `shown(false)` once it closed
  // (not while the owner goes).
  TransferHost(QWidget* owner, Place place, std::function<void(bool open)> shown = {});
  ~TransferHost();  // End()
  TransferHost(const TransferHost&) = delete;
  TransferHost& operator=(const TransferHost&) = delete;

  // Opens `dialog` (taken over) modeless. `ended` runs once it closed
  // (QDialog::finished), with going() true when End closed it: it then does
  // only what the owner's model needs. `endNow` is how End ends it while
  // open (stops its run, waits for it and closes it); without one End
  // deletes it, and its destructor does that (no `ended` then). False, the
  // dialog deleted, when one is open already (raised instead) or the owner
  // goes.
  bool Open(std::unique_ptr<QDialog> dialog, std::function<void()> ended = {}, std::function<void()> endNow = {});
  // Brings the open dialog to the front; false when none is open.
  bool RaiseOpen();
  // The owner goes: a dialog still open ends its run and goes (going()
  // holds meanwhile).
  void End();

  bool open() const { return open_; }
  bool going() const { return going_; }
  QDialog* dialog() const { return dialog_.data(); }

 private:
  void Closed(QDialog* d);
  void Gone(QObject* d);
  void Forget();

  QWidget* owner_;
  Place place_;
  std::function<void(bool)> shown_;
  QPointer<QDialog> dialog_;    // the open one
  QObject* current_ = nullptr;  // the same, for its destroyed signal
  // The last one that closed: deleted at the next Open or with the host.
  QPointer<QDialog> spent_;
  bool open_ = false;
  bool going_ = false;
  std::function<void()> ended_;
  std::function<void()> endNow_;
  QMetaObject::Connection finished_;
  QMetaObject::Connection destroyed_;
};

// The host of the transfer dialogs a window opens for itself (the main
// frame's Backup and Restore): made at the first call, it goes with the
// window, ending a dialog still open.
TransferHost& WindowTransferHost(QWidget* window);

}  // namespace controls
