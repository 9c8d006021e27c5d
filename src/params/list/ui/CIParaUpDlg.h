#pragma once
// The inverter batch transfer dialog (also the PLC monitor's): the shell of
// the batch transfer dialogs with the controls of its template (progress
// bar 1956, Start/Stop 1227, Cancel 1006, the label 1114). While it is
// open g_ParamTransferDlgOpen is 1. The caller builds the run (an
// InverterBatchJob or a PlcBatchJob), opens the dialog through its
// transfer host (OpenBatchDialog) and takes its result once it closed.

#include "params/list/ui/BatchTransferDialog.h"

namespace paramsui {

class CIParaUpDlg : public BatchTransferDialog {
  Q_OBJECT
 public:
  CIParaUpDlg(std::shared_ptr<params::list::BatchJob> job, const QString& title, QWidget* parent = nullptr);

  // A dialog destroyed without closing (its owner went) is closed too.
  ~CIParaUpDlg() override;

 protected:
  void Closing() override;
};

}  // namespace paramsui
