#pragma once
// Runs modal dialogs and file choosers, and hands documents to the desktop's
// viewer. The program runs them for real; tests install a scripted handler
// that answers each one without a window ever blocking or a viewer starting.

#include <QDialog>
#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

namespace dlg {

class IDialogHandler {
 public:
  virtual ~IDialogHandler() = default;
  virtual int Run(QDialog& dialog) = 0;
  // Shows a modeless dialog (Open); by default answered as a modal one.
  virtual void Show(QDialog& dialog) { Run(dialog); }
  // A chosen path, or an empty text for Cancel.
  virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) = 0;
  // The name as typed; `selectedFilter` holds the filter's first entry and
  // may be set to the entry the user chose.
  virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                               QString* selectedFilter) = 0;
  virtual QString ExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) = 0;
  // Whether the document was opened.
  virtual bool OpenDocument(const QString& path) = 0;
};

// Installs the handler (not owned); nullptr restores the real dialogs.
void SetHandler(IDialogHandler* handler);

// Runs the dialog modally; returns QDialog::Accepted or Rejected (or the
// value given to done()).
int Exec(QDialog& dialog);
// How every modal dialog and message box of the program runs (Exec without
// the tests' handler, the file choosers, the message boxes): shown, with an
// event loop of its own that ends when the dialog ends, its result (as
// QDialog::exec gives it) returned. Meanwhile the dialog takes the input,
// Escape and Enter included, and stays on top of the other windows, which
// take none: no click, key, wheel, shortcut or menu of theirs does
// anything, but a press or release meant for a control that stops the
// drive (platform::MarkAsStop), which goes through as it would without the
// dialog. A click that made another window the active one leaves the
// dialog the keyboard to take back once its release went through, never
// between the press and the release (the focus would leave a stop held
// there, which would then come up unclicked). A dialog run from within
// another one takes the input from it until it ends. Qt's own modality is
// not used: it would swallow the stop controls' clicks.
// Once the window system is gone (platform::WindowSystemGone) a dialog is
// rejected at once, never shown.
int RunInPlace(QDialog& dialog);
// The dialog or box that takes the input now: the innermost one running in
// place, or else a modal window of Qt's own; nullptr when there is none.
// Once the window system is gone no run in place is ever returned to: the
// runner looks at none of them (they may go while their runs stand below).
QWidget* ActiveDialog();
// Whether a run in place is still on the UI thread's stack: from the
// dialog's show until RunInPlace returned, so also once the dialog ended
// or hid and its event loop is about to return. What would end what the
// code that opened the dialog holds (a window's close that waits for the
// page's work) waits until this is false.
bool RunningInPlace();
// Shows the dialog modeless and returns at once: the rest of the program's
// windows take input while it is open. Whoever opens it hears its end from
// QDialog::finished. With the tests' handler its answer works it at once;
// a dialog still open after its answer is accepted or rejected as the
// answer says, or left open, shown modeless, for the test to work on
// (kLeaveOpen).
void Open(QDialog& dialog);
inline constexpr int kLeaveOpen = -1;
QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
// A save chooser: a name typed without an extension gets the extension of
// the chosen filter entry ("inv1" under "Project File(*.vpj)" is
// "inv1.vpj"); a typed extension is kept. The real dialog asks before
// overwriting the name with its extension.
QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir);
// Opens the file at `path` (a PDF) in the desktop's viewer; whether one took
// it.
bool OpenDocument(const QString& path);
// What every file chooser of the program gets before it is shown: Qt's own
// dialog, its detail view's sizes and dates in the default locale (the
// program's language), its size, type and date columns as wide as what
// they show.
void PrepareFileChooser(QFileDialog& dialog);

// "text|pattern|text|pattern||" as a chooser's filter ("text;;text").
QString ChooserFilter(const QString& filter);

// The entries of a chooser's filter ("a (*.x);;b (*.y)").
QStringList FilterEntries(const QString& filter);
// The extension a filter entry names with its first pattern: ".vpj" for
// "Project File(*.vpj)" or "*.vpj", ".xls" for "Sheet (*.xls *.xlsx)";
// empty where the pattern names none ("*", "*.*", "BMP Files").
QString FilterExtension(const QString& entry);
// `path` with the entry's extension appended when its file name has no
// dot; otherwise (or for an empty path or entry without extension) as it is.
QString WithFilterExtension(const QString& path, const QString& entry);

// The tests' handler. Dialog answers are taken in order: each is a function
// that may work the dialog's controls and returns the result. With no answer
// queued a dialog is rejected. File choosers take queued paths ("" = Cancel).
class ScriptedDialogs : public IDialogHandler {
 public:
  ScriptedDialogs();   // installs itself
  ~ScriptedDialogs() override;  // restores the previous handler
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  void OnNextDialog(std::function<int(QDialog&)> answer);
  // The next file chooser answers `path` as typed; a save chooser with the
  // filter's entry `filterEntry` chosen (the first by default).
  void AnswerFile(const QString& path, int filterEntry = 0);

  // Class names (or object names where set) of the dialogs run, in order.
  const QStringList& ran() const { return ran_; }
  // Captions and filters of the file choosers shown, in order.
  const QStringList& fileCaptions() const { return fileCaptions_; }
  const QStringList& fileFilters() const { return fileFilters_; }
  // The documents handed to the viewer, in order; each counts as opened
  // unless SetDocumentsOpen(false).
  const QStringList& documents() const { return documents_; }
  void SetDocumentsOpen(bool open) { documentsOpen_ = open; }

  int Run(QDialog& dialog) override;
  // The next answer works the dialog; with none queued it is rejected.
  void Show(QDialog& dialog) override;
  QString OpenFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) override;
  QString SaveFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter,
                       QString* selectedFilter) override;
  QString ExistingDirectory(QWidget*, const QString& caption, const QString& dir) override;
  bool OpenDocument(const QString& path) override;

 private:
  struct FileAnswer {
    QString path;
    int filterEntry = 0;
  };
  FileAnswer NextFile(const QString& caption, const QString& filter);

  std::deque<std::function<int(QDialog&)>> answers_;
  std::deque<FileAnswer> files_;
  QStringList ran_, fileCaptions_, fileFilters_, documents_;
  bool documentsOpen_ = true;
  IDialogHandler* previous_ = nullptr;
};

}  // namespace dlg
