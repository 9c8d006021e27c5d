#pragma once
// The manual frame dialog (resource 806): one Modbus read (function 3) or
// write (function 6) composed by hand, sent to a chosen station through the
// cloud tunnel, and logged with its reply; repeated on a timer over a range
// of stations (sequence scan) or a typed list (custom scan). Each frame's
// exchange runs on a worker while the dialog keeps painting and answering;
// Send is disabled until it ended and its line is logged. A scan tick that
// comes due meanwhile is sent once the exchange ended (ticks do not pile
// up). A scan is a poll: a tick whose read a stop cut on the line is
// skipped, logging nothing, and the scan goes on at its next tick. Closing
// the dialog waits for the exchange under way. CMenuRichEdit is its log
// with a small context menu.

#include "comm/model/ManualFrameModel.h"
#include "controls/base/FormKit.h"
#include "platform/WorkerRunner.h"

#include <QTextEdit>
#include <QTimer>

class CButtonST;
class CDrawEdit;
class CWEComboBox;
class CManualFramDlg;
class QCheckBox;
class QLabel;

class CMenuRichEdit : public QTextEdit {
  Q_OBJECT
 public:
  explicit CMenuRichEdit(CManualFramDlg* owner, QWidget* parent = nullptr);

  // The context menu's three commands: Select All (0x7400), Clear (0x0303),
  // Copy (0x0301). Exposed for tests; the menu calls them.
  void SelectAllText();
  void ClearLog();
  void CopySelection();
  // The menu as it would be shown now (nullptr for a language without one).
  QMenu* BuildMenu();

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  CManualFramDlg* owner_;
};

class CManualFramDlg : public kit::FormDialog {
  Q_OBJECT
 public:
  explicit CManualFramDlg(QWidget* parent = nullptr);
  ~CManualFramDlg() override;

  comm::ManualFrameModel m_model;
  QString m_strLog;
  int m_bScanning = 0;
  int m_bValidating = 1;
  int m_bHexFieldInvalid = 0;

  // Whether a frame's exchange is under way.
  bool Sending() const { return worker_.Running(); }

 public slots:
  void SendFrame();
  void OnScanStartStop();
  bool ValidateFields();
  bool CheckFields();
  void OnStationChanged(int index);
  void OnFunctionChanged(int index);
  void OnRadixChanged(int index);
  void OnSequenceScanClicked();
  void OnCustomScanClicked();

 protected:
  void done(int r) override;

 private:
  void OnScanTick();
  // Sends the next frame: a scan's tick (`tick`), or a press of Send.
  void SendNext(bool tick);
  // The frame's exchange ended: its line (empty for a skipped tick) logged.
  void Logged(const QString& line, bool ok);
  comm::ManualFrameModel::Fields ReadFields() const;
  void ShowFields(const comm::ManualFrameModel::Fields& f);
  void FocusField(comm::ManualFrameModel::Field f);
  void Say(const msg::Bilingual& b);
  void AppendLog(const QString& line, bool ok);

  QTimer timer1_;
  QString hint_;
  QLabel* labels_[14] = {};
  CWEComboBox* station2293_ = nullptr;
  CWEComboBox* function2299_ = nullptr;
  CWEComboBox* radix2300_ = nullptr;
  CDrawEdit* address2294_ = nullptr;
  CDrawEdit* data2301_ = nullptr;
  CDrawEdit* start2302_ = nullptr;
  CDrawEdit* end2303_ = nullptr;
  CDrawEdit* list2304_ = nullptr;
  CDrawEdit* period2306_ = nullptr;
  CButtonST* send2295_ = nullptr;
  CButtonST* scan2305_ = nullptr;
  QCheckBox* sequence2296_ = nullptr;
  QCheckBox* custom2297_ = nullptr;
  CMenuRichEdit* log2307_ = nullptr;
  bool tickDue_ = false;  // a scan tick came due while a frame was under way
  platform::WorkerRunner worker_;
};
