#pragma once
// The user-defined parameter list page: a report list (1007) of entries
// with the value to download and the value read, check boxes and in-place
// editing, the six command buttons (1229-1234) and the row menu. The
// behaviour lives in params::inverter::UserListPage; this view shows its
// rows, forwards commands and edits, runs the transfers off the UI thread
// (the page is disabled meanwhile and shows each row as it is done) and the
// sheet files' choosers.
//
// The open page is the process-wide user-defined list: the inverter list's
// add command opens it through the project tree and appends its rows.

#include "core/DriveSequence.h"
#include "params/inverter/model/UserListPage.h"
#include "platform/WorkerRunner.h"

#include <QWidget>

#include <map>

class CDbInterface;
class CButtonST;
class CReportCtrl;
class QMenu;

namespace comm {
class IRegisterLink;
}

namespace paramsui {

class CIParaUDFormView : public QWidget {
  Q_OBJECT
 public:
  // `link` nullptr: the active register link of the process.
  explicit CIParaUDFormView(QWidget* parent = nullptr, comm::IRegisterLink* link = nullptr);
  ~CIParaUDFormView() override;

  bool Open(CDbInterface& db);
  void Open(const std::vector<IPARA>& records);

  params::inverter::UserListPage& page() { return page_; }
  CReportCtrl* list() const { return list_; }

  // The commands, as the buttons and the menu run them.
  void OnSelectAll();
  void OnInvertChecks();
  void OnImport();
  void OnExport();
  void OnDownload();
  void OnUpload();
  void OnAddRow();
  void OnInsertRow();
  void OnDeleteRow();
  void OnDeleteCheckedRows();
  // Appends a checked row with a code and value text (the inverter list).
  void AddParameterRow(const QString& code, const QString& value);

  // The row menu as the right button shows it; the caller owns it.
  QMenu* MakeContextMenu();
  // Whether a transfer runs; returns once it ended.
  bool transferring() const { return runner_.Running(); }
  void WaitForTransfer() { runner_.Join(); }
  // The frame may close only when no transfer runs.
  Q_INVOKABLE bool queryClose() { return !runner_.Running(); }

  // Writes the model's rows into the list.
  void ShowRows();

 signals:
  void transferDone();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void Build();
  void EndEdit(bool commit = true);
  int SelectedRow() const;
  void ShowRow(int row);
  void RunTransfer(const params::inverter::UserTransfer& transfer);

  params::inverter::UserListPage page_;
  CReportCtrl* list_ = nullptr;
  std::map<int, CButtonST*> buttons_;
  drive::Sequence sequence_;  // held while the list's transfer runs
  platform::WorkerRunner runner_;
  bool showing_ = false;
};

// The open user-defined list page; nullptr when none is open.
CIParaUDFormView* UserDefinedListPage();

// Registers CIParaUDFormView with the shell's form registry (inverter
// projects) and gives the inverter list its add-to-user-defined command.
void RegisterUserListPage(CDbInterface* db);

}  // namespace paramsui
