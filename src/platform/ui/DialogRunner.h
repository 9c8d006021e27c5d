#pragma once
// Runs modal dialogs and file choosers. The program runs them for real;
// tests install a scripted handler that answers each one without a window
// ever blocking.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

namespace dlg {

class IDialogHandler {
 public:
  virtual ~IDialogHandler() = default;
  virtual int Run(QDialog& dialog) = 0;
  // A chosen path, or an empty text for Cancel.
  virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) = 0;
  virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) = 0;
  virtual QString ExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) = 0;
};

// Installs the handler (not owned); nullptr restores the real dialogs.
void SetHandler(IDialogHandler* handler);

// Runs the dialog modally; returns QDialog::Accepted or Rejected (or the
// value given to done()).
int Exec(QDialog& dialog);
QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir);

// "text|pattern|text|pattern||" as a chooser's filter ("text;;text").
QString ChooserFilter(const QString& filter);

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
  void AnswerFile(const QString& path);

  // Class names (or object names where set) of the dialogs run, in order.
  const QStringList& ran() const { return ran_; }
  // Captions and filters of the file choosers shown, in order.
  const QStringList& fileCaptions() const { return fileCaptions_; }
  const QStringList& fileFilters() const { return fileFilters_; }

  int Run(QDialog& dialog) override;
  QString OpenFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) override;
  QString SaveFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) override;
  QString ExistingDirectory(QWidget*, const QString& caption, const QString& dir) override;

 private:
  QString NextFile(const QString& caption, const QString& filter);

  std::deque<std::function<int(QDialog&)>> answers_;
  std::deque<QString> files_;
  QStringList ran_, fileCaptions_, fileFilters_;
  IDialogHandler* previous_ = nullptr;
};

}  // namespace dlg
