#pragma once
// The built-in PLC editor page, free of widgets: the program text kept in a
// text file, compiled into "ServoPLC.hex" with a listing, the checks before
// the image is downloaded, undo, find and replace, and the question before
// unsaved work is left.
//
// The editor shows one of three views:
//   Source    the program as written (writable)
//   Numbered  every line with its number, after a failed compile (writable;
//             Compile does nothing here, Save stores the text without numbers)
//   Listing   the compiled listing, after a successful compile (read-only;
//             Save, Save As, Undo and the close question do nothing)
//
// The view hands the editor's text and modified mark over before each
// command (SetEditor) and afterwards shows editorText() again whenever
// editorRevision() changed, with the modified mark editorModified() and the
// editor read-only in the listing. The commands that the page defines to
// take the editor's text (Save, Save As, Open, Download, Find, Replace and
// the close question) copy it into program(), the text Undo brings back.
//
// Files go through the view's file choosers; messages and questions through
// the message service in the language in use (for a language other than
// Chinese and English nothing is shown and questions count as answered No).

#include "plc/core/FindReplace.h"
#include "plc/model/PlcFiles.h"

#include <QString>

namespace runtime {
struct Interlocks;
}

namespace plc {

enum class EditorView { Source, Numbered, Listing };

// The page's commands (also sent by the editor's menu).
inline constexpr int kCmdCompile = 32907;
inline constexpr int kCmdDecompile = 32910;
inline constexpr int kCmdReplace = 32912;
inline constexpr int kCmdFind = 32914;
inline constexpr int kCmdUndo = 32916;
inline constexpr int kCmdDownload = 32918;
inline constexpr int kCmdOpen = 32923;
inline constexpr int kCmdSave = 32924;
inline constexpr int kCmdSaveAs = 32925;
inline constexpr int kCmdClose = 32926;

// What a request of the find dialog did.
struct FindResult {
  bool found = false;        // a match is selected
  bool changed = false;      // the text changed (Replace, Replace All)
  qsizetype replacedAt = -1; // Replace: where the replaced selection stood
  qsizetype replacedLength = 0;
  qsizetype count = 0;       // Replace All: matches replaced
  qsizetype selStart = 0, selEnd = 0;  // the editor's selection afterwards
};

enum class FindRequest { FindNext, Replace, ReplaceAll };

class SplcPage {
 public:
  // `profile` (may be nullptr) keeps the folder of the file dialogs.
  SplcPage(IFileChooser& chooser, platform::Profile* profile);

  // --- the editor -----------------------------------------------------------
  void SetEditor(const QString& text, bool modified);
  const QString& editorText() const { return editor_; }
  bool editorModified() const { return modified_; }
  int editorRevision() const { return revision_; }
  bool readOnly() const { return view_ == EditorView::Listing; }

  EditorView view() const { return view_; }
  bool compiled() const { return compiled_; }
  // The text last taken from the editor or loaded into it (m_strProgram).
  const QString& program() const { return program_; }

  // Commands that can be disabled: Download only after a compile, Undo not
  // in the listing; every other command is always enabled.
  bool CommandEnabled(int command) const;

  // --- commands ---------------------------------------------------------------
  // Stores the editor's text in the program file (asking for a file when
  // there is none yet). True when it was stored, or when there is nothing to
  // store (the listing); false when the user cancelled or storing failed
  // (after its message).
  bool Save();
  // Stores the editor's text in a file the user chooses, which becomes the
  // program file.
  bool SaveAs();
  // Asks to store unsaved work, then opens a program file chosen by the user.
  void Open();
  // Stores the program and compiles it: the listing on success, else the
  // numbered view with the compiler's message.
  void Compile();
  // Back to the program file's text in the source view; forgets the compile.
  void Decompile();
  // The download checks in their order, each refusal with its message; true
  // when the long transfer of the compiled image (type 2) is to run.
  bool Download(const runtime::Interlocks& facts);
  // Shows the text last taken from the editor or loaded into it.
  void Undo();
  // Find and Replace take the editor's text before the dialog shows.
  void BeginFind();
  // After the factory configuration dialog: stores the project file. True
  // when it was stored (the project is then no longer modified).
  bool AfterFactoryConfiguration();

  // The question before the page goes, when the editor holds unsaved work
  // (not in the listing): "是否保存当前程序?". With `canStay` the user may
  // cancel (Yes/No/Cancel) and false keeps the page; a page that goes
  // whatever the answer is asked Yes/No. Yes stores the program; when that
  // fails or is cancelled the page stays if it can. True: the page may go.
  bool QueryClose(bool canStay);
  // The page went: the program file is forgotten.
  void Closed();

  // --- find and replace -------------------------------------------------------
  // Runs a request of the find dialog on the editor's text and selection.
  // A search without a match reports the end message through the finder's
  // reporter (the message service unless the view sets its own).
  FindResult Find(FindRequest request, const QString& findText, const QString& replaceText, const FindOptions& options,
                  const QString& text, qsizetype selStart, qsizetype selEnd);
  FindReplaceModel& finder() { return finder_; }

  static msg::Bilingual SaveQuestion(bool canCancel);

 private:
  void ShowInEditor(QString text);
  bool Store(const QString& path);
  bool StoreAs(const QString& path);
  QString ChooseProgramFile(bool save, const QString& zhTitle, const QString& enTitle);
  // The program file in the view's form; an unreadable file gives an empty
  // text, a file too large to show gives its message and is forgotten.
  QString ReadProgram(bool numbered);

  IFileChooser& chooser_;
  platform::Profile* profile_;
  QString editor_;
  bool modified_ = false;
  int revision_ = 0;
  QString program_;
  EditorView view_ = EditorView::Source;
  bool compiled_ = false;
  FindReplaceModel finder_;
};

}  // namespace plc
