#pragma once
// The electronic cam page (321): the point list 1000 (the typed list over
// the page's cam table) on the left and the position, speed and
// acceleration charts 1001-1003 stacked on the right, laid out by integer
// fractions of the page's size. The behaviour is the page model's
// (cam::CamPage); this view runs its commands from the list menu, the chart
// menu and the keys (PgUp, PgDn and the arrows drive the charts while the
// page is the active view), keeps the list showing the table, and runs the
// two dialogs, the file choosers and the long transfer. The long-transfer
// dialog is modeless (the window's Stop stays reachable): while it is open,
// or another sequence of exchanges with the drive runs, the list menu's
// Download is greyed.
//
// Escape is swallowed and Enter does nothing. Closing the page's frame asks
// about a changed table first; Cancel keeps the page. The shell asks the
// same through queryClose() before it closes pages together.

#include "app/pageview/ui/FrameCloseGuard.h"
#include "cam/model/CamPage.h"
#include "controls/TransferHost.h"

#include <QWidget>

#include <array>

class CTChart0;
class QMenu;

namespace ListCtrlEx {
class CListCtrlEx;
}
namespace platform {
class Profile;
}

namespace camui {

class DialogCamFileChooser : public cam::ICamFileChooser {
 public:
  explicit DialogCamFileChooser(QWidget* parent) : parent_(parent) {}
  QString Choose(const cam::CamFileChoice& choice) override;

 private:
  QWidget* parent_;
};

class CEcamFormView : public QWidget {
  Q_OBJECT
  // The current row (the last added, clicked or edited; -1 for none).
  Q_PROPERTY(int currentRow READ currentRow)
 public:
  // `profile` (may be nullptr) keeps the folder of the file dialogs.
  explicit CEcamFormView(platform::Profile* profile, QWidget* parent = nullptr);
  ~CEcamFormView() override;

  cam::CamPage& page() { return page_; }
  ListCtrlEx::CListCtrlEx* list() const { return list_; }
  CTChart0* chart(int i) const { return charts_[static_cast<std::size_t>(i)]; }
  int currentRow() const;

  // Runs a page command by either of its ids.
  Q_INVOKABLE void OnCommand(int id);
  // The list menu or the chart menu in the page's language, as the context
  // menu shows it.
  QMenu* BuildMenu(bool listMenu);

  // Whether the page may close; asks about a changed table (Cancel: false).
  Q_INVOKABLE bool queryClose();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void Layout();
  void SetUpColumns(int numberWidth, int valueWidth);
  void ShowMenu(bool listMenu, const QPoint& globalPos);
  void ShowTable(int selectRow);  // rebuilds the rows from the table
  void SyncChecks();
  void ApplyCommand(const cam::CamCommand& c);
  void AddRows();
  void DeleteCheckedRows();
  void CheckAll(bool checked);
  void Download();
  void AfterFileCommand();

  DialogCamFileChooser chooser_;
  cam::CamPage page_;
  ListCtrlEx::CListCtrlEx* list_ = nullptr;
  std::array<CTChart0*, 3> charts_{};
  bool columnsSet_ = false;
  // The Download's long-transfer dialog while it is open.
  controls::TransferHost transfer_{this, controls::TransferHost::Place::Child};
  pageview::FrameCloseGuard* closeGuard_;  // the frame asks queryClose() first
  bool settled_ = false;  // the close question was answered
};

}  // namespace camui
