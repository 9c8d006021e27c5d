#pragma once
// The factory configuration dialog, free of widgets: up to three files of a
// drive's factory set-up (a built-in PLC program text, a custom factory
// value text and a cam point file), each with its check box; Compile turns
// the two texts into "ServoPLC1.hex" and "ServoPLC2.hex" beside them, and
// Download, after its checks, runs one long transfer (type 5) of what is
// ticked.
//
// The paths are project values (g_SavedPageTexts[18], [19], [20]); the
// check boxes are g_FactoryIncludePlcFile, g_FactoryIncludeValueFile and
// g_FactoryIncludeCamData, ticked at every opening. A compile holds for
// one opening of the dialog, and only for the files it compiled: choosing
// another program or value file asks for a new compile.

#include "plc/model/PlcFiles.h"

#include <QString>
#include <QStringList>

namespace plc {

enum class FactoryFile { Program = 0, Values = 1, Cam = 2 };

class FactoryConfig {
 public:
  // The dialog's texts: the "FAC1" language rows 0-8 (title; the captions
  // of the three rows; the tooltips of their browse buttons; Compile and
  // Download), a missing row an empty text.
  static QStringList Texts();
  static int SavedTextIndex(FactoryFile f) { return 18 + static_cast<int>(f); }

  FactoryConfig(IFileChooser& chooser, platform::Profile* profile);

  // Every opening: the three files ticked, nothing compiled.
  void Open();

  bool Included(FactoryFile f) const;
  void Toggle(FactoryFile f);
  QString Path(FactoryFile f) const;
  bool compiled() const { return compiled_; }

  // Lets the user choose the file of a row; true when one was chosen.
  bool Browse(FactoryFile f);
  // Compiles the ticked texts; true after "编译成功！". A compile that
  // fails leaves the dialog uncompiled.
  bool Compile();
  // The download checks, each refusal with its message; true when the
  // long transfer of the factory configuration (type 5) is to run.
  bool Download(const runtime::Interlocks& facts);

 private:
  IFileChooser& chooser_;
  platform::Profile* profile_;
  bool compiled_ = false;
};

}  // namespace plc
