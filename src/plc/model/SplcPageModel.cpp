/*
 * Moves a PLC program's text between an editor, a program file and a compiler. Text arrives
 * through SetEditor in editor_, is copied to program_, and Store writes program_ to disk. Loaded
 * or compiled text goes the other way through ShowInEditor, which raises the revision the view
 * watches. view_ decides which commands act, and the program and image paths live in the global
 * project, which must exist before a command uses them.
 */
#include "plc/model/SplcPageModel.h"

#include "core/AppGlobals.h"
#include "core/Interlocks.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "plc/core/PlcCompiler.h"
#include "plc/core/ProgramText.h"
#include "project/CORVANProject.h"

#include <QFileInfo>

namespace plc {

namespace {

// Returns a reference, so callers assign or clear the project's own path through it. g_pProject
// must not be null here.
QString& ProgramPath() { return g_pProject->m_strPlcProgramPath; }

}  // namespace

SplcPage::SplcPage(IFileChooser& chooser, platform::Profile* profile) : chooser_(chooser), profile_(profile) {
  finder_.setReporter([](const msg::Bilingual& b) { msg::Say(g_LanguageType.load(), b); });
}

msg::Bilingual SplcPage::SaveQuestion(bool canCancel) {
  msg::Bilingual b;
  b.zh = QStringLiteral("是否保存当前程序?");
  b.en = QStringLiteral("Save current program or not?");
  b.zhFlags = b.enFlags = msg::kTaskModal | msg::kIconQuestion | (canCancel ? msg::kYesNoCancel : msg::kYesNo);
  return b;
}

void SplcPage::SetEditor(const QString& text, bool modified) {
  editor_ = text;
  modified_ = modified;
}

bool SplcPage::CommandEnabled(int command) const {
  if (command == kCmdDownload) return compiled_;
  if (command == kCmdUndo) return view_ != EditorView::Listing;
  return true;
}

// For text that was loaded or generated rather than typed, hence the cleared mark. The revision
// rises even when the new text equals the old.
void SplcPage::ShowInEditor(QString text) {
  editor_ = std::move(text);
  modified_ = false;
  ++revision_;
}

QString SplcPage::ChooseProgramFile(bool save, const QString& zhTitle, const QString& enTitle) {
  FileChoice c;
  c.save = save;
  c.title = langtext::Pick(zhTitle, enTitle);
  c.filter = save ? langtext::Pick(QStringLiteral("程序文件(*.txt)"), QStringLiteral("Program File(*.txt)"))
                  : langtext::Pick(QStringLiteral("文件类型(*.txt)"), QStringLiteral("File Type(*.txt)"));
  c.folder = PlcFolder(profile_);
  return chooser_.Choose(c);
}

bool SplcPage::Store(const QString& path) {
  // The flag comes from view_, so view_ must still describe the form of program_ when this runs.
  // Switching the view before storing would hand the writer the wrong form.
  const ProgramWrite w = WriteProgramFile(path, program_, view_ == EditorView::Numbered);
  if (!w.ok()) {
    Ask(w.message);
    return false;
  }
  // Cleared only after a good write, so that after a failed one the close question still asks.
  modified_ = false;
  return true;
}

bool SplcPage::Save() {
  if (view_ == EditorView::Listing) return true;
  program_ = editor_;
  // A stored path whose file no longer opens is treated like no path: the user chooses a file
  // again.
  if (FileOpens(ProgramPath())) return Store(ProgramPath());
  return StoreAs(ChooseProgramFile(true, QStringLiteral("保存"), QStringLiteral("Save")));
}

bool SplcPage::StoreAs(const QString& path) {
  // The chosen file becomes the program file once the text is in it.
  if (path.isEmpty() || !Store(path)) return false;
  ProgramPath() = path;
  RememberPlcFolder(profile_, path);
  return true;
}

bool SplcPage::SaveAs() {
  if (view_ == EditorView::Listing) return true;
  program_ = editor_;
  return StoreAs(ChooseProgramFile(true, QStringLiteral("另存为"), QStringLiteral("Save As")));
}

void SplcPage::Open() {
  // Taken before the question, so Undo returns to this text even when the user cancels.
  program_ = editor_;
  if (modified_) {
    const int answer = Ask(SaveQuestion(true));
    if (answer == msg::kIdCancel) return;
    // Work the user asked to keep is not dropped when keeping it failed.
    if (answer == msg::kIdYes && !Save()) return;
  }
  const QString path = ChooseProgramFile(false, QStringLiteral("打开程序"), QStringLiteral("Open program"));
  if (path.isEmpty()) return;
  // Path, view and editor change only after this read succeeded, so a bad file leaves the current
  // program in place.
  const ProgramRead r = ReadProgramFile(path, false);
  if (r.status == ProgramReadStatus::TooLarge) {
    Tell(QStringLiteral("程序文件过大,无法打开！"), QStringLiteral("The program file is too large to open!"));
    return;
  }
  if (!r.ok()) {
    Tell(QStringLiteral("读取程序文件失败！"), QStringLiteral("Failed to read the program file!"));
    return;
  }
  ProgramPath() = path;
  // The image path follows the program file at once, although nothing is compiled here. Download
  // tests later whether a file opens there.
  g_pProject->m_strPlcImagePath = ImagePathFor(path, CompileVariant::Program);
  RememberPlcFolder(profile_, path);
  program_ = r.text;
  view_ = EditorView::Source;
  ShowInEditor(program_);
}

QString SplcPage::ReadProgram(bool numbered) {
  const QString path = ProgramPath();
  const ProgramRead r = ReadProgramFile(path, numbered);
  // An unset path or a missing file passes without a message; only a file that exists but fails to
  // read gets one.
  if (r.ok() || path.isEmpty() || !QFileInfo::exists(path)) return r.text;
  // A file that is there but cannot be shown is forgotten, so that storing
  // the empty text shown never replaces it.
  if (r.status == ProgramReadStatus::TooLarge) {
    Tell(QStringLiteral("程序文件过大,无法打开！"), QStringLiteral("The program file is too large to open!"));
  } else {
    Tell(QStringLiteral("读取程序文件失败！"), QStringLiteral("Failed to read the program file!"));
  }
  ProgramPath().clear();
  return QString();
}

void SplcPage::Compile() {
  if (view_ == EditorView::Numbered) return;
  // The result is not needed: if the user cancels or the store fails, the path stays empty and the
  // check below ends the command.
  if (ProgramPath().isEmpty()) Save();
  if (!FileOpens(ProgramPath())) {
    Ask(SourceUnreadableMessage(CompileVariant::Program));
    return;
  }
  // The editor's text goes into the file first; a failed store ends here.
  if (!Save()) return;
  // From the listing, the Save above returned true without writing, so this compiles the program
  // already on disk and not the listing text.
  const CompileResult r = CompileFile(ProgramPath(), CompileVariant::Program);
  switch (r.status) {
    case CompileStatus::Ok:
      g_pProject->m_strPlcImagePath = r.imagePath;
      compiled_ = true;
      view_ = EditorView::Listing;
      program_ = r.listing;
      ShowInEditor(program_);
      break;
    case CompileStatus::InstructionError:
    case CompileStatus::DataError:
      ReportCompileFailure(g_LanguageType.load(), r);
      view_ = EditorView::Numbered;
      // Reads the stored file again instead of numbering the editor's copy. If that read fails,
      // the path is cleared and the editor shows an empty text.
      program_ = ReadProgram(true);
      ShowInEditor(program_);
      break;
    case CompileStatus::SourceUnreadable:
    case CompileStatus::SourceTooLarge:
    case CompileStatus::ImageWriteFailed:
      // The view stays as it is; the image path still names the last image.
      ReportCompileFailure(g_LanguageType.load(), r);
      break;
  }
}

// Nothing is rebuilt from the image: the text is read again from the program file and replaces
// what the editor held.
void SplcPage::Decompile() {
  compiled_ = false;
  view_ = EditorView::Source;
  program_ = ReadProgram(false);
  ShowInEditor(program_);
}

bool SplcPage::Download(const runtime::Interlocks& facts) {
  if (!compiled_) {
    TellCompileFirst();
    return false;
  }
  // Comes after the compile check, so a program not yet compiled gets that message even while a
  // drive fault is present.
  if (RefusedByInterlocks(facts)) return false;
  program_ = editor_;
  // compiled_ only records that a compile succeeded. The image may have been moved or deleted
  // since, so the file itself is tried too.
  if (!FileOpens(g_pProject->m_strPlcImagePath)) {
    TellCompileFirst();
    return false;
  }
  return true;
}

void SplcPage::Undo() {
  if (view_ == EditorView::Listing) return;
  // The text comes back; what the user typed since stays marked unsaved.
  editor_ = program_;
  // Raised directly, because going through ShowInEditor would clear the modified mark.
  ++revision_;
}

// Makes the text before any replacement the one Undo returns to.
void SplcPage::BeginFind() { program_ = editor_; }

bool SplcPage::AfterFactoryConfiguration() {
  const QString path = g_pProject->m_strPath;
  if (path.isEmpty()) return false;
  if (!CZamrelDoc().OnSaveDocument(path)) return false;
  // Reached only after a successful save, so a project without a path or with a failed save keeps
  // its modified mark.
  g_ProjectModified.store(0);
  return true;
}

bool SplcPage::QueryClose(bool canStay) {
  program_ = editor_;
  if (view_ == EditorView::Listing || !modified_) return true;
  const int answer = Ask(SaveQuestion(canStay));
  // If the page can stay and the user answers Yes but cancels the file dialog, Save gives false
  // and so does this function. With canStay false the same answers give true.
  if (answer == msg::kIdCancel) return !canStay;
  if (answer == msg::kIdYes && !Save()) return !canStay;
  return true;
}

void SplcPage::Closed() { ProgramPath().clear(); }

// Works on the finder's copy of the text and leaves editor_ and program_ alone. The result tells
// the caller which edit to repeat in its own editor.
FindResult SplcPage::Find(FindRequest request, const QString& findText, const QString& replaceText,
                          const FindOptions& options, const QString& text, qsizetype selStart, qsizetype selEnd) {
  finder_.setText(text);
  finder_.setSelection(selStart, selEnd);
  finder_.setFindText(findText);
  finder_.setReplaceText(replaceText);
  finder_.setOptions(options);
  FindResult r;
  switch (request) {
    case FindRequest::FindNext:
      r.found = finder_.findNext();
      break;
    case FindRequest::Replace: {
      // Noted before the replacement, since the caller needs the extent of the old text: a
      // selection from 10 to 13 gives replacedAt 10 and replacedLength 3.
      const qsizetype at = finder_.selectionStart();
      const qsizetype length = finder_.selectionEnd() - at;
      if (finder_.replaceSelection()) {
        r.changed = true;
        r.replacedAt = at;
        r.replacedLength = length;
        r.count = 1;
      }
      // Searches on even when nothing was replaced, so Replace then acts like Find Next.
      r.found = finder_.findNext();
      break;
    }
    case FindRequest::ReplaceAll: {
      const ReplaceAllResult all = finder_.replaceAll();
      r.count = all.count;
      r.changed = all.count > 0;
      break;
    }
  }
  r.selStart = finder_.selectionStart();
  r.selEnd = finder_.selectionEnd();
  return r;
}

}  // namespace plc
