#pragma once
// The servo batch transfer dialog: the shell of the batch transfer dialogs
// with the controls of its template (progress bar 1955, Start/Stop 1954,
// Cancel 1006, the label 1114, second "SPARAUP" text). Enter starts and
// stops like the Start/Stop button and never closes the dialog. While it
// is open g_ParamTransferDlgOpen is 1.

#include "params/list/ui/BatchTransferDialog.h"

namespace paramsui {

class CSParaUpDlg : public BatchTransferDialog {
  Q_OBJECT
 public:
  CSParaUpDlg(std::shared_ptr<params::list::BatchJob> job, const QString& title, QWidget* parent = nullptr);

  // A dialog destroyed without closing (its owner went) is closed too.
  ~CSParaUpDlg() override;

 protected:
  void Closing() override;
};

}  // namespace paramsui
