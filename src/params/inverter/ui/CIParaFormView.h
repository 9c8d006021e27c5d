#pragma once
// The inverter parameter list page: the list of every parameter of the
// project's model (a table view over the list engine, so the largest table
// fills at once), the command buttons (check all, invert, upload, download,
// import, export; the large run-mode set), the group-filter menu, the row
// editors on a double-click, the batch transfer dialog, and in a run mode
// the I/O panel read once a second on the periodic worker.
//
// The behaviour lives in params::inverter::InverterListPage; this view
// shows it and forwards clicks. Controls are named by their control ids.

#include "controls/TransferHost.h"
#include "params/inverter/model/InverterListPage.h"
#include "params/list/ui/BatchTransferDialog.h"
#include "platform/PeriodicWorker.h"

#include <QWidget>

#include <chrono>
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

  // The I/O panel, read on the periodic worker a period (1 s) after the
  // page opened in a run mode and once a period from then; no read while
  // the settings dialog is open, none during a run-mode transfer.
  // PanelTick asks for one read now, unless one it asked for has not been
  // shown yet, the settings dialog is open or a transfer runs.
  void PanelTick();
  // The period of the reads (tests give a long one and read by PanelTick).
  void SetPanelPeriod(std::chrono::milliseconds period);
  // The reads run: the page is open in a run mode and no transfer holds them.
  bool panelPolling() const { return panelWorker_.Running() && !panelWorker_.Paused(); }
  bool panelReading() const { return panelAsked_; }
  // Returns once a panel read running now has ended and been shown.
  void WaitForPanel() { panelWorker_.Flush(); }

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
  // Starts the reads, or lets them go on after a transfer.
  void StartPanel();
  // Worker thread: one read, shown on the UI thread.
  platform::PeriodicResult ReadPanel();
  // Opens the transfer dialog modeless; its end finishes the plan (and in a
  // run mode lets the panel go on). False: none opened (refused, or a
  // dialog is open already).
  bool Transfer(bool download);
  void RunTransfer(const params::inverter::TransferPlan& plan);
  CButtonST* Button(int id, int glyph, bool large, const QString& tip);

  params::inverter::InverterListPage page_;
  bool runMode_ = false;
  QTableView* list_ = nullptr;
  std::unique_ptr<QAbstractItemModel> model_;
  std::map<int, CButtonST*> buttons_;
  std::map<int, QWidget*> panel_;  // the panel's statics by id
  bool transferring_ = false;
  std::chrono::milliseconds panelPeriod_{1000};
  bool panelAsked_ = false;  // a read asked for by PanelTick is not shown yet
  // The transfer dialog while it is open, over the window; the page is
  // disabled meanwhile.
  controls::TransferHost batch_{this, controls::TransferHost::Place::OverWindow,
                                [this](bool open) { setEnabled(!open); }};
  platform::PeriodicWorker panelWorker_;  // the last member: it ends before the rest goes
};

// Registers CIParaFormView with the shell's form registry: inverter projects
// open it over the database's table.
void RegisterParamPages(CDbInterface* db);

}  // namespace paramsui
