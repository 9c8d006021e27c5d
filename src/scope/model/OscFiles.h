#pragma once
// The oscilloscope page's files: the file dialogs' folder (remembered in
// the profile), default names, titles and filters; saving and importing
// waveform files (.vog) with the page's settings, and exporting the
// samples to a data sheet (.xls), each with its messages. Nothing of it
// acts while a run or capture samples.

#include "pages/engine/model/SettingPage.h"
#include "scope/core/SampleStore.h"
#include "scope/core/WaveformFile.h"
#include "scope/model/OscRecording.h"
#include "scope/model/OscSettings.h"
#include "scope/model/OscViewState.h"

#include <QString>

#include <functional>

namespace platform {
class Profile;
}

namespace scope {

// File kinds of the page's commands.
enum class FileKind { Waveform, Sheet, Picture };

class OscFiles {
 public:
  // `form` shows the period an import brings; `busy`: a run or capture is
  // sampling.
  OscFiles(OscSettings& settings, OscViewState& view, OscRecording& recording, SampleStore& store,
           pages::SettingPage& form, std::function<bool()> busy)
      : settings_(settings), view_(view), recording_(recording), store_(store), form_(form), busy_(std::move(busy)) {}

  // The profile the folder is remembered in (nullptr: none).
  void SetProfile(platform::Profile* profile) { profile_ = profile; }
  // The file dialog's start folder and default name (the first number
  // whose file does not exist in the folder).
  QString StartFolder() const;
  void RememberFolder(const QString& chosenPath);
  QString DefaultFileName(FileKind kind, const QString& folder) const;
  QString FileTitle(FileKind kind, bool save) const;
  QString FileFilter(FileKind kind, bool save) const;

  // Save, import and export with their messages. An import of a file that
  // is refused changes nothing; an imported recording shows from its first
  // sweep, stopped, in the file's mode.
  bool SaveWaveform(const QString& path);
  bool ImportWaveform(const QString& path);
  bool ExportSheet(const QString& path);

  // The settings a waveform file keeps, as the page has them now.
  WaveformSettings CurrentSettings() const;

 private:
  void ApplySettings(const WaveformSettings& s);

  OscSettings& settings_;
  OscViewState& view_;
  OscRecording& recording_;
  SampleStore& store_;
  pages::SettingPage& form_;
  std::function<bool()> busy_;
  platform::Profile* profile_ = nullptr;
};

}  // namespace scope
