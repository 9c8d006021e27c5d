#pragma once
// The PLC data monitor page, CPlcDMFormView (page key "PLCDM"): the data
// points of a PLC project in a report list (2580) with check boxes and a
// coloured value column, the command buttons, and the scan period edit
// (2592) on g_SavedPageTexts[104]. The command buttons carry pictures of
// ours (monitorui::CommandIconPicture) left of their captions. Everything it decides lives in the page
// model monitor::PlcMonitorPage; the view runs the dialogs (datum dialog,
// batch transfer dialog, value editor, file choosers) and shows the rows.

#include "controls/TransferHost.h"
#include "monitor/plcdm/model/PlcMonitorPage.h"
#include "params/list/ui/BatchTransferDialog.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class CButtonST;
class CDrawEdit;
class CReportCtrl;
class QLabel;

namespace platform {
class Profile;
}

namespace monitorui {

class CPlcDMFormView : public QWidget {
  Q_OBJECT
 public:
  // `reader` empty: ReadPlcItem; `profile` (may be null) keeps the files'
  // last folder.
  CPlcDMFormView(uint16_t model, QWidget* parent = nullptr, monitor::PlcPointReader reader = {},
                 monitor::ScanClock& clock = monitor::SteadyScanClock(), platform::Profile* profile = nullptr);
  ~CPlcDMFormView() override;

  monitor::PlcMonitorPage& page() { return *page_; }
  CReportCtrl* list() const { return list_; }

  // The commands.
  void OnCheckAll();
  void OnInvert();
  void OnAdd();
  void OnEdit();
  void OnDelete();
  void OnRead();
  void OnWrite();
  void OnImport();
  void OnExport();
  void OnStartStop();
  void OnUpload();    // the list to the cloud server
  void OnDownload();  // the list from the cloud server
  void OnPeriodLeft();
  // A double-click on a row: the value editor.
  void EditValue(int row);
  // Writes the model's rows into the list.
  void ShowRows();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  // Showing the page or activating its window takes a list that changed
  // meanwhile.
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  QString Row(int row) const { return rows_.value(row); }
  void SelectRow(int row);
  QString FileFolder() const;
  void KeepFileFolder(const QString& path);
  void ShowScanButton();

  QStringList rows_;
  std::unique_ptr<monitor::PlcMonitorPage> page_;
  platform::Profile* profile_ = nullptr;
  CReportCtrl* list_ = nullptr;
  CDrawEdit* period_ = nullptr;
  CButtonST* scan_ = nullptr;
  QLabel* periodLabel_ = nullptr;
  bool showing_ = false;
  bool scanPictured_ = false;  // the scan button has its picture
  bool scanShowsStop_ = false;
  // The read or write dialog while it is open, over the window; the page
  // is disabled meanwhile.
  controls::TransferHost batch_{this, controls::TransferHost::Place::OverWindow,
                                [this](bool open) { setEnabled(!open); }};
};

// Registers CPlcDMFormView with the shell's form registry.
void RegisterPlcMonitorPage(platform::Profile* profile);

}  // namespace monitorui
