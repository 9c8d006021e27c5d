#pragma once
// The copy-stick page (form 840, page key "UDC"): the buttons Upload 1600,
// Download 1601, Import 1602, Export 1603 over the list 1878 of the stick's
// rows; Activate 1598 and Deactivate 1599 exist hidden (activation happens
// inside upload and download, deactivation when the page closes). While the
// page exists the stick's port settings are the project's; its close gives
// the project's back. Each command runs with the page disabled until it
// ended: the link is held on a worker, the transfer runs on the worker of
// the transfer dialog, which stands modeless over the window until it
// closed.

#include "params/stick/model/StickModel.h"
#include "params/stick/ui/StickViews.h"

#include <QWidget>

#include <memory>

namespace ListCtrlEx {
class CListCtrlEx;
}

namespace stickui {

class CUDCFormView : public QWidget {
  Q_OBJECT
 public:
  explicit CUDCFormView(StickServices services, QWidget* parent = nullptr);
  ~CUDCFormView() override;

  stick::StickModel& model() { return *model_; }
  // Shows the model's rows again.
  void Refill();

  void OnActivateStick();
  void OnDisableStick();
  void OnUpload();
  void OnDownload();
  void OnImport();
  void OnExport();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  std::unique_ptr<stick::IStickPort> ownPort_;
  DialogTransfers transfers_;
  std::unique_ptr<stick::StickModel> model_;
  ListCtrlEx::CListCtrlEx* list_ = nullptr;
  StickListBinding* binding_ = nullptr;
  // Runs a command with the page disabled until it ended (at once, or when
  // its transfer dialog closed); commands do not nest.
  StickCommandGate gate_{this, true};
};

}  // namespace stickui
