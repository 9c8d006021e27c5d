#pragma once
// What the built-in PLC page and the factory configuration dialog share
// about files: the file choosers they ask their view for, the folder those
// open in (remembered in the profile), the checks that a file opens, and
// the messages every one of their boxes uses.

#include "platform/MessageService.h"

#include <QString>

namespace platform {
class Profile;
}
namespace runtime {
struct Interlocks;
}

namespace plc {

// One file chooser as a model asks for it.
struct FileChoice {
  bool save = false;  // a save dialog (with an overwrite question), else an open dialog of existing files
  QString title;
  QString filter;     // "程序文件(*.txt)"
  QString folder;     // the folder it opens in
};

// The view's file choosers: the chosen path, or an empty text for Cancel.
class IFileChooser {
 public:
  virtual ~IFileChooser() = default;
  virtual QString Choose(const FileChoice& choice) = 0;
};

// The folder of the PLC file dialogs: the profile's "Vek_DefaultPath" /
// "SPLC_ProjectPath"; when that is empty (or there is no profile) the
// user's documents folder + "/Velmora", made when missing.
QString PlcFolder(const platform::Profile* profile);
// Writes the folder of a chosen file, with its trailing separator, back to
// the same profile entry.
void RememberPlcFolder(platform::Profile* profile, const QString& chosenPath);

// Whether the file at `path` opens for reading (an empty path does not).
bool FileOpens(const QString& path);

// The checks before a download that follow the page's own: a drive fault,
// an oscilloscope, a status or IO monitor scan, the IO force mode. Shows
// the first that holds and returns true; false when none does.
bool RefusedByInterlocks(const runtime::Interlocks& facts);

// "请编译后再下载！" / "Download after compiling!"
void TellCompileFirst();

// Shows an information box of the PLC page or dialog in the language in use.
void Tell(const QString& zh, const QString& en);
int Ask(const msg::Bilingual& question);

}  // namespace plc
