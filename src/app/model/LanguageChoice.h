#pragma once
// What OK of the language dialog does with the chosen language.

#include <QString>

#include <cstdint>

namespace shell {

// What the choice asks of the main frame (and of start-up).
class ILanguageShell {
 public:
  virtual ~ILanguageShell() = default;
  virtual bool RunMode() const = 0;
  virtual bool ProjectOpen() const = 0;
  virtual QString ProjectPath() const = 0;
  virtual bool QueryCloseProject() = 0;
  virtual bool OpenProjectFile(const QString& path) = 0;
  virtual void ReloadMainMenu() = 0;
  virtual void LoadLanguageTable() = 0;
  virtual void OpenParameterList() = 0;
  // Stores the language in config.ini ("System", "LanguageType").
  virtual void WriteLanguage(int language) = 0;
};

enum class LanguageOutcome {
  Unchanged,  // the language in use was chosen, or the restart was declined: close
  Changed,    // set and written: close
  KeepOpen,   // the project could not be closed: the dialog stays open
};

// OK with the combo index `selected` (0 Chinese, 1 English, above 1 counts
// as 0) while g_LanguageType holds the language in use (10 at start-up).
// Sets g_LanguageType when the language changes.
LanguageOutcome ApplyLanguageChoice(ILanguageShell& shell, int selected);

}  // namespace shell
