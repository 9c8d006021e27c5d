#include "platform/ui/DialogRunner.h"

#include <QFileDialog>

namespace dlg {

namespace {
IDialogHandler* g_handler = nullptr;  // UI thread only
}

void SetHandler(IDialogHandler* handler) { g_handler = handler; }

int Exec(QDialog& dialog) { return g_handler ? g_handler->Run(dialog) : dialog.exec(); }

QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
  if (g_handler) return g_handler->OpenFileName(parent, caption, dir, filter);
  return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
  if (g_handler) return g_handler->SaveFileName(parent, caption, dir, filter);
  return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString ChooserFilter(const QString& filter) {
  const QStringList parts = filter.split(u'|', Qt::SkipEmptyParts);
  QStringList names;
  for (qsizetype i = 0; i < parts.size(); i += 2) names << parts[i];
  return names.join(QStringLiteral(";;"));
}

QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) {
  if (g_handler) return g_handler->ExistingDirectory(parent, caption, dir);
  return QFileDialog::getExistingDirectory(parent, caption, dir);
}

ScriptedDialogs::ScriptedDialogs() : previous_(g_handler) { SetHandler(this); }

ScriptedDialogs::~ScriptedDialogs() { SetHandler(previous_); }

void ScriptedDialogs::OnNextDialog(std::function<int(QDialog&)> answer) { answers_.push_back(std::move(answer)); }

void ScriptedDialogs::AnswerFile(const QString& path) { files_.push_back(path); }

int ScriptedDialogs::Run(QDialog& dialog) {
  ran_ << (dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className()) : dialog.objectName());
  if (answers_.empty()) return QDialog::Rejected;
  auto answer = std::move(answers_.front());
  answers_.pop_front();
  const int result = answer(dialog);
  dialog.setResult(result);
  return result;
}

QString ScriptedDialogs::NextFile(const QString& caption, const QString& filter) {
  fileCaptions_ << caption;
  fileFilters_ << filter;
  if (files_.empty()) return {};
  QString p = files_.front();
  files_.pop_front();
  return p;
}

QString ScriptedDialogs::OpenFileName(QWidget*, const QString& caption, const QString&, const QString& filter) {
  return NextFile(caption, filter);
}

QString ScriptedDialogs::SaveFileName(QWidget*, const QString& caption, const QString&, const QString& filter) {
  return NextFile(caption, filter);
}

QString ScriptedDialogs::ExistingDirectory(QWidget*, const QString& caption, const QString&) {
  return NextFile(caption, {});
}

}  // namespace dlg
