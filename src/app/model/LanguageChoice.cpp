/*
 * Turns a dialog choice into a language switch, closing and reopening an open project around it.
 * Each path that has a project open closes it before setLanguage runs, so a refused close leaves
 * the global, Qt's texts and config.ini as they were.
 */
#include "app/model/LanguageChoice.h"

#include "core/AppGlobals.h"
#include "platform/MessageService.h"
#include "platform/QtLanguage.h"

namespace shell {

LanguageOutcome ApplyLanguageChoice(ILanguageShell& shell, int selected) {
  const uint8_t current = g_LanguageType.load();
  if (selected < 0) selected = 0;
  if (selected == current) return LanguageOutcome::Unchanged;
  // Compared again after folding: with 0 in use, a selection of 3 becomes 0 and changes nothing.
  const int s = selected > 1 ? 0 : selected;
  if (s == current) return LanguageOutcome::Unchanged;

  auto setLanguage = [&] {
    g_LanguageType.store(static_cast<uint8_t>(s));
    platform::FollowQtLanguage(static_cast<uint8_t>(s));  // Qt's own texts too
    shell.WriteLanguage(s);
  };

  if (current == 10) {  // start-up
    setLanguage();
    return LanguageOutcome::Changed;
  }
  if (shell.RunMode()) {
    // Taken before the close, because the same project is reopened by this path once the language
    // is set.
    const QString path = shell.ProjectPath();
    if (!shell.QueryCloseProject()) return LanguageOutcome::KeepOpen;
    setLanguage();
    shell.OpenProjectFile(path);
    shell.ReloadMainMenu();
    shell.OpenParameterList();
    return LanguageOutcome::Changed;
  }
  if (shell.ProjectOpen()) {
    msg::Bilingual q{QStringLiteral("语言切换需重启工程，是否继续?"),
                     QStringLiteral("Language switching needs to restart the project, continue?"),
                     msg::kYesNo | msg::kIconWarning, msg::kYesNo};
    if (msg::Say(current, q) != msg::kIdYes) return LanguageOutcome::Unchanged;
    const QString path = shell.ProjectPath();
    if (!shell.QueryCloseProject()) return LanguageOutcome::KeepOpen;
    setLanguage();
    shell.OpenProjectFile(path);
    shell.LoadLanguageTable();
    return LanguageOutcome::Changed;
  }
  setLanguage();
  shell.LoadLanguageTable();
  return LanguageOutcome::Changed;
}

}  // namespace shell
