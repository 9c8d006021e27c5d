#include "platform/ui/DialogRunner.h"

#include "platform/HeldBackInput.h"
#include "platform/UiWait.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <memory>
#include <vector>

namespace dlg {

namespace {
IDialogHandler* g_handler = nullptr;  // UI thread only
}

void SetHandler(IDialogHandler* handler) { g_handler = handler; }

int Exec(QDialog& dialog) { return g_handler ? g_handler->Run(dialog) : RunInPlace(dialog); }

namespace {

// A dialog running in place and the event loop that runs it.
struct InPlace {
  QPointer<QDialog> dialog;
  QEventLoop* loop = nullptr;
};

bool Inside(const QObject* o, const QObject* window) {
  for (; o != nullptr; o = o->parent()) {
    if (o == window) return true;
  }
  return false;
}

// On the application while a dialog runs in place: what Qt's modality does
// for an application-modal dialog, but for the stop controls.
class InPlaceGuard : public QObject {
 public:
  std::vector<InPlace> running;  // innermost last
  // Another window became the active one: the innermost dialog takes the
  // keyboard back once no mouse button is down.
  bool takeBackDue = false;

  QDialog* Innermost() const {
    // Without the window system no run in place is returned to: the
    // dialogs may go (with their pages) while their runs stand below.
    if (platform::WindowSystemGone()) return nullptr;
    for (auto it = running.rbegin(); it != running.rend(); ++it) {
      if (it->dialog && it->dialog->isVisible()) return it->dialog;
    }
    return nullptr;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (platform::WindowSystemGone()) return false;
    if (e->type() == QEvent::Hide) {
      // Hidden without ending (hide(), setVisible(false)): its run ends
      // too, as QDialog::exec's does.
      for (const InPlace& r : running) {
        if (r.dialog == watched && r.loop) r.loop->quit();
      }
      return false;
    }
    // The click that made another window active is done once its release
    // has been delivered.
    if (e->type() == QEvent::MouseButtonRelease && takeBackDue && watched->isWindowType()) TakeBackLater();
    QDialog* top = Innermost();
    if (top == nullptr || Inside(watched, top)) return false;
    // A modal window of Qt's own (a chooser's question) takes its input,
    // and so does a pop-up (a list's drop-down, a menu, a completer's list,
    // which hands its keys on to its field as it closes): only the dialog
    // opens one while the rest is held back.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && Inside(watched, modal)) return false;
    if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window()->windowType() == Qt::Popup) return false;
    switch (e->type()) {
      case QEvent::Close:
        // The window system's close of another window: as Qt drops it for
        // a window a modal dialog blocks (see app/ui/BlockedClose).
        if (e->spontaneous() && watched->isWidgetType()) {
          e->ignore();
          return true;
        }
        return false;
      case QEvent::WindowActivate:
        // A click on a stop of another window may have raised it (the
        // window system makes the window a press hits the active one): the
        // dialog comes back on top, with the keyboard, once the click is
        // done. Not while the button is still down: the keyboard leaving
        // the window would take the focus from the stop pressed there, and
        // a button that loses the focus while pushed comes up unclicked.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
          takeBackDue = true;
          TakeBackLater();
        }
        return false;
      default:
        return platform::HoldsBackInput(watched, e);
    }
  }

 private:
  // As an event of its own, after the one under way (a release: after its
  // click) has been delivered.
  void TakeBackLater() {
    QTimer::singleShot(0, this, [this] {
      if (!takeBackDue || QGuiApplication::mouseButtons() != Qt::NoButton) return;  // a release calls again
      takeBackDue = false;
      QDialog* top = Innermost();
      if (top == nullptr || QApplication::activePopupWidget()) return;
      top->raise();
      top->activateWindow();
    });
  }
};

// Made once, on the UI thread; on the application only while a dialog runs
// in place.
InPlaceGuard& Guard() {
  static auto* guard = new InPlaceGuard;
  return *guard;
}

}  // namespace

int RunInPlace(QDialog& dialog) {
  // Without the window system no dialog can show or end: it is dismissed.
  if (platform::WindowSystemGone()) return QDialog::Rejected;
  QPointer<QDialog> guarded(&dialog);
  InPlaceGuard& guard = Guard();
  QEventLoop loop;
  if (guard.running.empty()) {
    qApp->installEventFilter(&guard);
    guard.takeBackDue = false;
  }
  guard.running.push_back({guarded, &loop});
  struct Pop {
    InPlaceGuard& guard;
    ~Pop() {
      guard.running.pop_back();
      if (guard.running.empty()) qApp->removeEventFilter(&guard);
    }
  } pop{guard};
  QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  QObject::connect(&dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
  dialog.setWindowModality(Qt::NonModal);
  dialog.setResult(0);
  dialog.show();
  if (guarded && guarded->isVisible()) {
    guarded->raise();
    guarded->activateWindow();
    loop.exec(QEventLoop::DialogExec);
  }
  if (!guarded) return QDialog::Rejected;
  const int result = guarded->result();
  if (guarded->testAttribute(Qt::WA_DeleteOnClose)) delete guarded.data();
  return result;
}

bool RunningInPlace() { return !Guard().running.empty(); }

QWidget* ActiveDialog() {
  if (QDialog* top = Guard().Innermost()) return top;
  return QApplication::activeModalWidget();
}

void Open(QDialog& dialog) {
  if (g_handler) {
    g_handler->Show(dialog);
    return;
  }
  dialog.setWindowModality(Qt::NonModal);
  dialog.show();
  dialog.raise();
  dialog.activateWindow();
}

namespace {

// The file list's columns as the program's language writes them: Qt's file
// model writes sizes and dates in the system's locale (a Chinese program on
// an English system would show "14 Dec 2026"), so both come from the
// default locale here (set with the language), as the types already do.
class LocaleColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role == Qt::DisplayRole && files != nullptr && (index.column() == 1 || index.column() == 3)) {
      const QModelIndex source = mapToSource(index);
      if (index.column() == 3) return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
      if (!files->isDir(source)) return QLocale().formattedDataSize(files->size(source));
    }
    return QIdentityProxyModel::data(index, role);
  }
};

}  // namespace

void PrepareFileChooser(QFileDialog& dialog) {
  // Qt's own dialog (a desktop's native one follows the system's locale).
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto* files = dialog.findChild<QFileSystemModel*>();
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (files == nullptr || view == nullptr) return;
  dialog.setProxyModel(new LocaleColumns(&dialog));
  // The size, type and date columns as wide as what they show, each time a
  // folder's entries are in.
  QObject::connect(files, &QFileSystemModel::directoryLoaded, view, [view] {
    for (int column = 1; column <= 3; ++column) view->resizeColumnToContents(column);
  });
}

QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
  if (g_handler) return g_handler->OpenFileName(parent, caption, dir, filter);
  QFileDialog d(parent, caption, dir, filter);
  PrepareFileChooser(d);
  d.setFileMode(QFileDialog::ExistingFile);
  if (RunInPlace(d) != QDialog::Accepted) return {};
  return d.selectedFiles().value(0);
}

namespace {

// The save chooser itself. At Save it takes the chosen filter entry's
// extension as its default suffix, so that the name it asks about before
// overwriting is the name written.
class SaveChooser : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

 protected:
  void accept() override {
    setDefaultSuffix(FilterExtension(selectedNameFilter()).mid(1));
    QFileDialog::accept();
  }
};

QString RunSaveChooser(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                       QString* selectedFilter) {
  SaveChooser d(parent, caption, QString(), filter);
  PrepareFileChooser(d);
  d.setAcceptMode(QFileDialog::AcceptSave);
  d.setFileMode(QFileDialog::AnyFile);
  if (!dir.isEmpty()) {
    const QFileInfo start(dir);
    if (start.isDir()) {
      d.setDirectory(dir);
    } else {
      d.setDirectory(start.absolutePath());
      d.selectFile(start.fileName());
    }
  }
  if (RunInPlace(d) != QDialog::Accepted) return {};
  *selectedFilter = d.selectedNameFilter();
  return d.selectedFiles().value(0);
}

}  // namespace

QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
  QString entry = FilterEntries(filter).value(0);
  const QString typed = g_handler ? g_handler->SaveFileName(parent, caption, dir, filter, &entry)
                                  : RunSaveChooser(parent, caption, dir, filter, &entry);
  return WithFilterExtension(typed, entry);
}

QStringList FilterEntries(const QString& filter) {
  QStringList entries;
  for (const QString& e : filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts))
    if (!e.trimmed().isEmpty()) entries << e.trimmed();
  return entries;
}

QString FilterExtension(const QString& entry) {
  // The patterns stand in the last parentheses ("Sheet (*.xls *.xlsx)"), or
  // the entry is patterns only ("*.vpj").
  QString patterns = entry.trimmed();
  const qsizetype open = patterns.lastIndexOf(u'(');
  const qsizetype close = patterns.lastIndexOf(u')');
  if (open >= 0 && close > open) patterns = patterns.mid(open + 1, close - open - 1);
  else if (open >= 0 || close >= 0) return {};
  const QString first = patterns.split(u' ', Qt::SkipEmptyParts).value(0);
  if (!first.startsWith(QStringLiteral("*.")) || first.size() < 3) return {};
  const QString ext = first.mid(2);
  for (const QChar c : ext)
    if (c == u'*' || c == u'?' || c == u'[' || c == u']' || c == u'.' || c == u'/' || c.isSpace()) return {};
  return u'.' + ext;
}

QString WithFilterExtension(const QString& path, const QString& entry) {
  if (path.isEmpty()) return path;
  const QString name = QFileInfo(path).fileName();
  if (name.isEmpty() || name.contains(u'.')) return path;
  return path + FilterExtension(entry);
}

QString ChooserFilter(const QString& filter) {
  const QStringList parts = filter.split(u'|', Qt::SkipEmptyParts);
  QStringList names;
  for (qsizetype i = 0; i < parts.size(); i += 2) names << parts[i];
  return names.join(QStringLiteral(";;"));
}

QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) {
  if (g_handler) return g_handler->ExistingDirectory(parent, caption, dir);
  QFileDialog d(parent, caption, dir);
  PrepareFileChooser(d);
  d.setFileMode(QFileDialog::Directory);
  d.setOption(QFileDialog::ShowDirsOnly);
  if (RunInPlace(d) != QDialog::Accepted) return {};
  return d.selectedFiles().value(0);
}

bool OpenDocument(const QString& path) {
  if (g_handler) return g_handler->OpenDocument(path);
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

ScriptedDialogs::ScriptedDialogs() : previous_(g_handler) { SetHandler(this); }

ScriptedDialogs::~ScriptedDialogs() { SetHandler(previous_); }

void ScriptedDialogs::OnNextDialog(std::function<int(QDialog&)> answer) { answers_.push_back(std::move(answer)); }

void ScriptedDialogs::AnswerFile(const QString& path, int filterEntry) { files_.push_back({path, filterEntry}); }

int ScriptedDialogs::Run(QDialog& dialog) {
  ran_ << (dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className()) : dialog.objectName());
  if (answers_.empty()) return QDialog::Rejected;
  auto answer = std::move(answers_.front());
  answers_.pop_front();
  const int result = answer(dialog);
  dialog.setResult(result);
  return result;
}

void ScriptedDialogs::Show(QDialog& dialog) {
  ran_ << (dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className()) : dialog.objectName());
  QPointer<QDialog> open(&dialog);
  auto ended = std::make_shared<bool>(false);
  QObject::connect(&dialog, &QDialog::finished, &dialog, [ended] { *ended = true; });
  int result = QDialog::Rejected;
  if (!answers_.empty()) {
    auto answer = std::move(answers_.front());
    answers_.pop_front();
    result = answer(dialog);
  }
  // The dialog may have ended (or even gone) while the answer worked it.
  if (!open || *ended) return;
  if (result == kLeaveOpen) {
    // Shown as the program shows it, for the test to work on.
    open->setWindowModality(Qt::NonModal);
    open->show();
    return;
  }
  if (result == QDialog::Accepted) open->accept();
  else open->reject();
}

ScriptedDialogs::FileAnswer ScriptedDialogs::NextFile(const QString& caption, const QString& filter) {
  fileCaptions_ << caption;
  fileFilters_ << filter;
  if (files_.empty()) return {};
  FileAnswer a = files_.front();
  files_.pop_front();
  return a;
}

QString ScriptedDialogs::OpenFileName(QWidget*, const QString& caption, const QString&, const QString& filter) {
  return NextFile(caption, filter).path;
}

QString ScriptedDialogs::SaveFileName(QWidget*, const QString& caption, const QString&, const QString& filter,
                                      QString* selectedFilter) {
  const FileAnswer a = NextFile(caption, filter);
  const QStringList entries = FilterEntries(filter);
  if (a.filterEntry >= 0 && a.filterEntry < entries.size()) *selectedFilter = entries[a.filterEntry];
  return a.path;
}

QString ScriptedDialogs::ExistingDirectory(QWidget*, const QString& caption, const QString&) {
  return NextFile(caption, {}).path;
}

bool ScriptedDialogs::OpenDocument(const QString& path) {
  documents_ << path;
  return documentsOpen_;
}

}  // namespace dlg
