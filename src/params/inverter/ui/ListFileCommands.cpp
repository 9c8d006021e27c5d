/*
 * Runs the inverter list's export and import around their dialogs and installs both as hooks of
 * the shared list page. Each command takes the folder from the profile, asks for a file, remembers
 * the chosen folder and then hands the path to the view's page, which does the file work.
 * Cancelling a dialog ends the command with the profile unchanged.
 */
#include "params/inverter/ui/ListFileCommands.h"

#include "app/pageview/ui/PageOpener.h"
#include "core/LanguageTexts.h"
#include "core/SystemSettings.h"
#include "params/list/model/ListFiles.h"
#include "params/inverter/ui/CIParaFormView.h"
#include "params/list/ui/CSParaSel.h"
#include "platform/Profile.h"
#include "platform/ui/DialogRunner.h"

#include <QDir>
#include <QTableView>

namespace paramsui {

namespace {

using langtext::Pick;

QString Entry() { return QString::fromUtf16(kListFolderEntry); }

// The search starts with the widget itself and gives nullptr when no ancestor is an inverter list
// view.
CIParaFormView* ViewOf(QWidget* w) {
  for (; w; w = w->parentWidget())
    if (auto* v = qobject_cast<CIParaFormView*>(w)) return v;
  return nullptr;
}

}  // namespace

void ExportInverterList(CIParaFormView& view) {
  const uint8_t mode = ChooseExportRows(&view);
  // Mode 0 stands for no choice; other values are passed on as the ParMode.
  if (mode == 0) return;
  view.listView()->setFocus();
  auto& page = view.page();
  const auto parMode = static_cast<params::list::ParMode>(mode);
  // Asked before the chooser opens, so a refused export never asks for a file name.
  if (!page.ExportAllowed(parMode)) return;
  platform::Profile profile;
  const QString folder = params::list::ListFolder(profile, Entry());
  // The proposed name carries no extension; run mode 0 adds ".xls", any other ".par".
  const QString ext = g_RunMode.load() != 0 ? QStringLiteral(".par") : QStringLiteral(".xls");
  const QString path = dlg::GetSaveFileName(&view, Pick("参数表保存", "Parameter List saves as"),
                                            QDir(folder).filePath(page.ProposedExportName(folder) + ext),
                                            dlg::ChooserFilter(page.ExportFilter()));
  if (path.isEmpty()) return;
  params::list::RememberListFolder(profile, Entry(), path);
  page.ExportList(path, parMode);
}

void ImportInverterList(CIParaFormView& view) {
  view.listView()->setFocus();
  auto& page = view.page();
  platform::Profile profile;
  const QString folder = params::list::ListFolder(profile, Entry());
  const QString path =
      dlg::GetOpenFileName(&view, Pick("打开文件", "Open File"), folder, dlg::ChooserFilter(page.ExportFilter()));
  if (path.isEmpty()) return;
  params::list::RememberListFolder(profile, Entry(), path);
  page.ImportList(path);
  // A copy stick's sheet of another model the user switched to: the
  // project switches (this page closes) and the new model's list takes the
  // values.
  if (std::optional<params::inverter::InverterListPage::ModelSwitch> sw = page.TakeModelSwitch()) {
    // The switch closes the page behind view and page, so only sw, a local value, may be used from
    // here on. If no inverter list view comes back, the entries are not applied.
    if (auto* next = qobject_cast<CIParaFormView*>(pageview::SwitchProjectModel(sw->model)))
      next->page().ApplyStickEntries(sw->entries);
  }
}

void InstallListFileCommands() {
  // Starts from the current hooks so that the add-to-user-defined hook is kept, whichever
  // registration runs first.
  ParamListHooks hooks = CurrentParamListHooks();
  hooks.exportList = [](QWidget* w) {
    if (auto* v = ViewOf(w)) ExportInverterList(*v);
  };
  hooks.importList = [](QWidget* w) {
    if (auto* v = ViewOf(w)) ImportInverterList(*v);
  };
  SetParamListHooks(std::move(hooks));
}

}  // namespace paramsui
