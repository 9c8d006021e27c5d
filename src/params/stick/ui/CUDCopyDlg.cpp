/*
 * Builds the backup-and-restore dialog over a StickModel and opens it through the window's
 * transfer host. One table describes two sets of buttons that share texts and handlers, and the
 * result of opening the model decides which of them stay visible. Handlers run through the gate,
 * which keeps the dialog disabled until the command reports its end; a backup that rebuilt the
 * rows or a successful import then refills the list. Closing is refused while a transfer dialog is
 * open, and destruction ends a running transfer before the binding goes.
 */
#include "params/stick/ui/CUDCopyDlg.h"

#include "cloud/ui/CloudPictures.h"
#include "comm/SerialLink.h"
#include "controls/CListCtrlEx.h"
#include "controls/TransferHost.h"
#include "controls/base/CButtonST.h"
#include "params/stick/ui/CUDCopy2Dlg.h"
#include "params/stick/ui/StickArt.h"
#include "platform/ui/DialogRunner.h"

#include <QLabel>

#include <memory>

namespace stickui {

namespace {

// Template 441 in pixels (dialog units x 1.75).
struct DialogButton {
  int id, bitmap, textRow;
  QRect place;
  // Holding the handler as a member pointer lets one loop connect the buttons and also tell file
  // commands from drive commands.
  void (CUDCopyDlg::*handler)();
};
// The first six entries are the small buttons and the last six the large ones. Both sets use text
// rows 1 to 6, so 1595 and 1602, for example, share row 5 and OnImport.
const DialogButton kDialogButtons[] = {
    {1591, 897, 1, QRect(135, 7, 25, 26), &CUDCopyDlg::OnCloudBackups},
    {1592, 461, 2, QRect(163, 7, 25, 26), &CUDCopyDlg::OnDisableStick},
    {1593, 448, 3, QRect(23, 7, 25, 26), &CUDCopyDlg::OnBackup},
    {1594, 447, 4, QRect(51, 7, 25, 26), &CUDCopyDlg::OnRestore},
    {1595, 445, 5, QRect(79, 7, 25, 26), &CUDCopyDlg::OnImport},
    {1596, 446, 6, QRect(107, 7, 25, 26), &CUDCopyDlg::OnExport},
    {1598, 828, 1, QRect(322, 219, 58, 66), &CUDCopyDlg::OnCloudBackups},
    {1599, 826, 2, QRect(388, 219, 58, 66), &CUDCopyDlg::OnDisableStick},
    {1600, 829, 3, QRect(23, 219, 63, 66), &CUDCopyDlg::OnBackup},
    {1601, 827, 4, QRect(98, 217, 63, 66), &CUDCopyDlg::OnRestore},
    {1602, 821, 5, QRect(173, 219, 63, 66), &CUDCopyDlg::OnImport},
    {1603, 822, 6, QRect(247, 219, 63, 66), &CUDCopyDlg::OnExport},
};

}  // namespace

CUDCopyDlg::CUDCopyDlg(StickServices services, QWidget* parent) : kit::FormDialog(parent), transfers_(this) {
  setObjectName(QStringLiteral("CUDCopyDlg"));
  setFont(kit::FormFont());
  setFixedSize(551, 557);
  // Without a port from the caller the dialog owns one over the shared drive link. Its member
  // stands before model_ in the class, so it outlives the model that holds its raw pointer.
  if (!services.port) {
    ownPort_ = std::make_unique<stick::SerialStickPort>(comm::g_DriveLink);
    services.port = ownPort_.get();
  }
  stick::StickModel::Services s;
  s.db = services.db;
  s.transfers = &transfers_;
  s.port = services.port;
  s.profile = services.profile;
  model_ = std::make_unique<stick::StickModel>(stick::StickModel::Kind::Dialog, s);

  auto* picture = kit::Place(kit::MakeLabel(this, 1597, QString()), rect());
  picture->setPixmap(cloudui::BackgroundPicture(size()));
  // The picture label covers the whole dialog, so it goes to the bottom of the stack; the command
  // buttons are raised for the same reason.
  picture->lower();
  for (int id : {1, 2}) kit::MakeButton(this, id)->hide();

  list_ = new ListCtrlEx::CListCtrlEx(this);
  list_->setObjectName(kit::IdName(1878));
  kit::Place(list_, QRect(2, 37, 547, 518));
  // Template texts come first: the list's headings need them.
  setUp_ = model_->Open();
  const QStringList& t = model_->texts();
  setWindowTitle(t.value(0));
  for (const DialogButton& b : kDialogButtons) {
    const QImage img = StickPicture(b.bitmap);
    CButtonST* button = kit::Place(kit::MakeButton(this, b.id, QString(), img, img), b.place);
    button->AttachTipText(t.value(b.textRow));
    button->raise();
    connect(button, &QAbstractButton::clicked, this, [this, h = b.handler] { (this->*h)(); });
    // Every command but the file ones (Import, Export) reaches the drive.
    if (b.handler != &CUDCopyDlg::OnImport && b.handler != &CUDCopyDlg::OnExport) gate_.GreyWhileDriveBusy({button});
  }
  binding_ = new StickListBinding(list_, *model_, this);
  // Columns share the main window's width: 60, 250 and 250 parts of 1304.
  const int w = parent ? parent->width() : 1304;
  // Multiplying before dividing matters: a parent 652 wide gives 30, 125 and 125, whereas 60 /
  // 1304 on its own would be 0 in integers.
  binding_->SetUp(model_->Headings(), {w * 60 / 1304, w * 250 / 1304, w * 250 / 1304});
  binding_->Fill();
  SetEnterKey(EnterKey::Close);

  // 1591 is hidden by the template; after a complete set-up only the four
  // small commands remain.
  Control(1591)->hide();
  // With these hidden, OnCloudBackups and OnDisableStick have no visible button left, while the
  // other four commands keep their small ones.
  if (setUp_) {
    for (int id : {1592, 1598, 1599, 1600, 1601, 1602, 1603}) Control(id)->hide();
  }
}

CUDCopyDlg::~CUDCopyDlg() {
  // A transfer under way ends first (its dialog waits for it).
  transfers_.host().End();
  // Must happen before the members are destroyed, because the binding was built on *model_.
  delete binding_;
  binding_ = nullptr;
}

void CUDCopyDlg::Refill() { binding_->Fill(); }

void CUDCopyDlg::reject() {
  // Not closed under its transfer (Escape, the close box).
  if (transfers_.host().RaiseOpen()) return;
  kit::FormDialog::reject();
}

void CUDCopyDlg::OnCloudBackups() {
  // Its Restore writes a cloud backup to the drive.
  gate_.RunNow(true, [this] {
    // The backup list lives on the stack, so it must be finished with by the time Exec returns.
    // The gate holds this dialog's other commands back until then.
    CUDCopy2Dlg d(this);
    dlg::Exec(d);
  });
}

void CUDCopyDlg::OnDisableStick() {
  gate_.RunNow(true, [this] { model_->DisableStick(); });
}

void CUDCopyDlg::OnBackup() {
  gate_.Run(true, [this](std::function<void()> ended) {
    // The callback must reach ended whether or not rows were rebuilt, or the dialog would remain
    // disabled. The list is refilled first, so the user does not get the dialog back with old
    // rows.
    model_->Upload([this, ended](bool rebuilt) {
      if (rebuilt) Refill();
      ended();
    });
  });
}

void CUDCopyDlg::OnRestore() {
  gate_.Run(true, [this](std::function<void()> ended) { model_->Download([ended](bool) { ended(); }); });
}

void CUDCopyDlg::OnImport() {
  gate_.RunNow(false, [this] {
    if (ImportWithChooser(this, *model_)) Refill();
  });
}

void CUDCopyDlg::OnExport() {
  gate_.RunNow(false, [this] { ExportWithChooser(this, *model_); });
}

void RunBackupRestoreDialog(StickServices services, QWidget* window) {
  controls::TransferHost& host = controls::WindowTransferHost(window);
  // An already open dialog is brought forward and the call ends here, before a second model and
  // port are made.
  if (host.RaiseOpen()) return;
  auto dialog = std::make_unique<CUDCopyDlg>(services, window);
  // The plain pointer is taken before the move, which leaves the unique_ptr empty. deleteLater
  // puts the deletion off until the event loop runs again, so the dialog is not destroyed in the
  // middle of its own close.
  CUDCopyDlg* d = dialog.get();
  // Closed, it goes (its list gives the list hooks back).
  host.Open(std::move(dialog), [d] { d->deleteLater(); });
}

}  // namespace stickui
