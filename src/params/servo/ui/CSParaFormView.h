#pragma once
// The servo parameter list page: the list of every parameter of the
// project's servo model (a table view over the list engine), the command
// buttons (check all, invert, compare, upload, download), the group-filter
// menu, the transfer dialog and the comparison listing (CSParaCompare).
//
// The behaviour lives in params::servo::ServoListPage; this view shows it
// and forwards clicks. Controls are named by their control ids.

#include "controls/TransferHost.h"
#include "params/list/ui/BatchTransferDialog.h"
#include "params/servo/model/ServoListPage.h"

#include <QDialog>
#include <QWidget>

#include <map>
#include <memory>

class CDbInterface;
class CButtonST;
class QMenu;
class QTableView;
class QTableWidget;
class QAbstractItemModel;

namespace comm {
class IRegisterLink;
}

namespace paramsui {

class CSParaPrePrintDlg;

class CSParaFormView : public QWidget {
  Q_OBJECT
 public:
  // `link` nullptr: the active register link of the process.
  explicit CSParaFormView(QWidget* parent = nullptr, comm::IRegisterLink* link = nullptr);
  ~CSParaFormView() override;

  bool Open(CDbInterface& db);
  bool Open(std::vector<SPARA> records);

  params::servo::ServoListPage& page() { return page_; }
  QTableView* listView() const { return list_; }

  void OnCheckAll();
  void OnInvertChecks();
  // The list files and printing.
  void OnSave();
  void OnImport();
  void OnExport();
  void OnPrint();
  void OnPrintPreview();
  CSParaPrePrintDlg& previewDialog() { return *preview_; }
  void OnUpload();
  void OnCompare();
  // Upload, or with `compare` the comparison and its listing, once the
  // transfer dialog (modeless) ended.
  void RunUpload(bool compare);
  void OnDownload();
  void OnListDblClk(int row);
  void OnGroupCommand(int command);
  // The group-filter menu (nullptr in a language without menu). The caller
  // owns it.
  QMenu* MakeContextMenu();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void Build();
  void AttachModel();
  void LayoutList();

  params::servo::ServoListPage page_;
  QTableView* list_ = nullptr;
  std::unique_ptr<QAbstractItemModel> model_;
  std::map<int, CButtonST*> buttons_;
  std::unique_ptr<CSParaPrePrintDlg> preview_;
  // The transfer dialog while it is open, over the window; the page is
  // disabled meanwhile.
  controls::TransferHost batch_{this, controls::TransferHost::Place::OverWindow,
                                [this](bool open) { setEnabled(!open); }};
};

// The comparison listing of a Compare: "%4d", code, the list's text, the
// drive's text and the verdict ("不一致" in red). Enter does not close it.
class CSParaCompare : public QDialog {
  Q_OBJECT
 public:
  CSParaCompare(const std::vector<params::servo::CompareRow>& rows, QWidget* parent = nullptr);
  QTableWidget* table() const { return table_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QTableWidget* table_ = nullptr;
};

// Registers CSParaFormView with the shell's form registry: servo projects
// open it over the database's table.
void RegisterServoListPage(CDbInterface* db);

}  // namespace paramsui
