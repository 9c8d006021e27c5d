#include "controls/TransferHost.h"

#include "controls/DriveStarters.h"
#include "platform/ui/DialogRunner.h"

#include <utility>

namespace controls {

TransferHost::TransferHost(QWidget* owner, Place place, std::function<void(bool open)> shown)
    : owner_(owner), place_(place), shown_(std::move(shown)) {}

TransferHost::~TransferHost() { End(); }

bool TransferHost::Open(std::unique_ptr<QDialog> dialog, std::function<void()> ended, std::function<void()> endNow) {
  if (RaiseOpen() || going_ || !dialog) return false;
  // The last one closed may be the one whose end called this: it goes
  // after its signal.
  if (spent_) spent_->deleteLater();
  QDialog* d = dialog.release();
  QWidget* parent = owner_;
  if (place_ == Place::OverWindow) {
    parent = owner_->window();
    if (parent == owner_) parent = owner_->parentWidget() ? owner_->parentWidget()->window() : nullptr;
  }
  d->setParent(parent, d->windowFlags() | Qt::Dialog);
  dialog_ = d;
  current_ = d;
  open_ = true;
  ended_ = std::move(ended);
  endNow_ = std::move(endNow);
  // Both are cut when the dialog closes or goes, and before the host goes.
  finished_ = QObject::connect(d, &QDialog::finished, [this, d] { Closed(d); });
  destroyed_ = QObject::connect(d, &QObject::destroyed, [this, d] { Gone(d); });
  NoteTransferDialog(d, owner_, true);
  if (shown_) shown_(true);
  // A test's scripted answer may close it (even delete it) right here.
  dlg::Open(*d);
  return true;
}

bool TransferHost::RaiseOpen() {
  if (!open_) return false;
  if (QDialog* d = dialog_) {
    d->raise();
    d->activateWindow();
  }
  return true;
}

void TransferHost::Forget() {
  QObject::disconnect(finished_);
  QObject::disconnect(destroyed_);
  open_ = false;
  current_ = nullptr;
  endNow_ = nullptr;
}

void TransferHost::Closed(QDialog* d) {
  if (!open_ || current_ != d) return;
  Forget();
  dialog_ = nullptr;
  spent_ = d;
  std::function<void()> ended = std::move(ended_);
  ended_ = nullptr;
  NoteTransferDialog(d, owner_, false);
  if (shown_ && !going_) shown_(false);
  if (ended) ended();
}

void TransferHost::Gone(QObject* d) {
  // Deleted while open (its parent went): it ended without a result.
  if (!open_ || current_ != d) return;
  Forget();
  ended_ = nullptr;
  NoteTransferDialog(d, owner_, false);
  if (shown_ && !going_) shown_(false);
}

void TransferHost::End() {
  going_ = true;
  if (open_ && endNow_) {
    // It stops its run, waits for it and closes: Closed runs.
    std::function<void()> endNow = std::move(endNow_);
    endNow();
  }
  if (open_) {
    QDialog* d = dialog_;
    const QObject* noted = d;
    Forget();
    ended_ = nullptr;
    dialog_ = nullptr;
    // Its destructor stops its run and waits for it.
    delete d;
    NoteTransferDialog(noted, owner_, false);
  }
  delete spent_.data();
  // Ready again, for an owner that stays after its End (the main window's
  // host, whose close ends its dialogs).
  going_ = false;
}

namespace {

// The window's host, a child of the window: it goes with the window's
// children.
class WindowHost : public QObject {
 public:
  explicit WindowHost(QWidget* window) : QObject(window), host(window, TransferHost::Place::Child) {
    setObjectName(QString::fromLatin1(kName));
  }
  static constexpr const char* kName = "controls::WindowTransferHost";
  TransferHost host;
};

}  // namespace

TransferHost& WindowTransferHost(QWidget* window) {
  for (QObject* child : window->children()) {
    if (child->objectName() == QLatin1String(WindowHost::kName))
      if (auto* holder = dynamic_cast<WindowHost*>(child)) return holder->host;
  }
  return (new WindowHost(window))->host;
}

}  // namespace controls
