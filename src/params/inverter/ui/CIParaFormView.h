#pragma once
// The inverter parameter list page: the list of every parameter of the
// project's model (a table view over the list engine, so the largest table
// fills at once), the command buttons (check all, invert, upload, download,
// import, export; the large run-mode set), the group-filter menu, the row
// editors on a double-click, the batch transfer dialog, and in a run mode
// the I/O panel refreshed once a second off the UI thread.
//
// The behaviour lives in params::inverter::InverterListPage; this view
// shows it and forwards clicks. Controls are named by their control ids.

#include "params/inverter/model/InverterListPage.h"
#include "platform/WorkerRunner.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class CDbInterface;
class CButtonST;
class QLabel;
class QMenu;
class QTableView;
class QAbstractItemModel;

namespace comm {
class IRegisterLink;
}

namespace paramsui {

class ParamTableModel;

// Commands of the page that other parts of the program provide (list files,
// the user-defined list). A command without a hook is disabled.
struct ParamListHooks {
  std::function<void(QWidget* page)> importList;
  std::function<void(QWidget* page)> exportList;
  std::function<void(QWidget* page)> addToUserDefined;
};
void SetParamListHooks(ParamListHooks hooks);
ParamListHooks CurrentParamListHooks();

class CIParaFormView : public QWidget {
  Q_OBJECT
 public:
  // `link` nullptr: the active register link of the process.
  explicit CIParaFormView(QWidget* parent = nullptr, comm::IRegisterLink* link = nullptr);
  ~CIParaFormView() override;

  // The table of the project's model from the database, or the records
  // given; false when it could not be read (the page stays without rows).
  // `group`: the group the opener names (see InverterListPage::Open).
  bool Open(CDbInterface& db, std::optional<int> group = {});
  bool Open(std::vector<IPARA> records, std::optional<int> group = {});

  params::inverter::InverterListPage& page() { return page_; }
  QTableView* listView() const { return list_; }
  bool runMode() const { return runMode_; }

  // The commands, as the buttons and the menu run them.
  void OnCheckAll();
  // The Save and Compare commands (their buttons are never shown).
  void OnSaveData();
  void OnCompareSheet();
  // The non-default listing (its button is never shown either).
  void OnListNonDefault();
  void OnInvertChecks();
  void OnUpload();
  void OnDownload();
  void OnRunModeUpload();
  void OnRunModeDownload();
  void OnDblclkParamList(int row);
  void OnGroupCommand(int command);

  // The group-filter menu as the right button shows it (nullptr: none, on
  // model 200 and in a language without menu). The caller owns it.
  QMenu* MakeContextMenu();

  // The I/O panel: one timer tick (the 1 s timer calls it); a read runs
  // off the UI thread unless one runs already, the settings dialog is open
  // or a transfer runs.
  void PanelTick();
  QTimer& panelTimer() { return panelTimer_; }
  bool panelReading() const { return panelRunner_.Running(); }
  // Returns once a panel read running now has ended and been shown.
  void WaitForPanel() { panelRunner_.Join(); }

 signals:
  void panelShown();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void Build();
  void ApplyMode();
  void AttachModel();
  void LayoutList();
  void ShowPanel(const params::inverter::IoPanelState& s);
  void RunTransfer(const params::inverter::TransferPlan& plan);
  CButtonST* Button(int id, int glyph, bool large, const QString& tip);

  params::inverter::InverterListPage page_;
  bool runMode_ = false;
  QTableView* list_ = nullptr;
  std::unique_ptr<QAbstractItemModel> model_;
  std::map<int, CButtonST*> buttons_;
  std::map<int, QWidget*> panel_;  // the panel's statics by id
  QTimer panelTimer_;
  platform::WorkerRunner panelRunner_;
  bool transferring_ = false;
};

// Registers CIParaFormView with the shell's form registry: inverter projects
// open it over the database's table.
void RegisterParamPages(CDbInterface* db);

}  // namespace paramsui
