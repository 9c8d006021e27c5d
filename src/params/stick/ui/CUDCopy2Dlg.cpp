/*
 * Shows the cloud backups of a BackupListModel and turns button clicks into model calls. The model
 * is initialised first because the title, tips and headings come from its texts, and the rows it
 * then holds are shown at the end of the constructor. Refresh reloads the model and redraws the
 * list, while Restore and Delete hand the model the row selected at the moment of the click.
 */
#include "params/stick/ui/CUDCopy2Dlg.h"

#include "cloud/ui/CloudPictures.h"
#include "controls/CReportCtrl.h"
#include "controls/base/CButtonST.h"
#include "params/stick/ui/StickArt.h"

namespace stickui {

using kit::Place;

CUDCopy2Dlg::CUDCopy2Dlg(QWidget* parent) : CloudDialog(parent, QSize(440, 490)) {
  setObjectName(QStringLiteral("CUDCopy2Dlg"));
  model_.Init();
  const QStringList& t = model_.texts();
  setWindowTitle(t.value(0));
  Place(PictureButton(2517, 896, 896), QRect(12, 10, 40, 40))->AttachTipText(t.value(1));
  const QImage restore = StickPicture(447);
  Place(kit::MakeButton(this, 2518, QString(), restore, restore), QRect(56, 10, 40, 40))->AttachTipText(t.value(2));
  Place(PictureButton(2519, 805, 805), QRect(100, 10, 40, 40))->AttachTipText(t.value(3));
  CReportCtrl* list = MakeList(2520, QRect(12, 58, 416, 342), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  // Columns share the owner's width: a tenth, and thirteen twentieths.
  const int w = parent ? parent->width() : 440;
  // A parent 440 wide gives 44 and 286. The floor of 40 takes effect once the parent is narrower
  // than 400.
  list->InsertColumn(0, t.value(4), LVCFMT_CENTER, std::max(w / 10, 40));
  list->InsertColumn(1, t.value(5), LVCFMT_LEFT, w * 13 / 20);
  list->FitColumnsToHeadings();
  connect(OkButton(QRect(260, 410, 80, 64)), &QAbstractButton::clicked, this, &QDialog::accept);
  connect(CancelButton(QRect(348, 410, 80, 64)), &QAbstractButton::clicked, this, &QDialog::reject);
  SetEnterKey(EnterKey::Close);

  OnClick(Control(2517), [this] {
    model_.Refresh();
    Show();
  });
  OnClick(Control(2518), [this] { model_.Restore(SelectedRow(ControlAs<CReportCtrl>(2520))); });
  OnClick(Control(2519), [this] { model_.Delete(SelectedRow(ControlAs<CReportCtrl>(2520))); });
  Show();
}

// Copies the model's current rows into the list, so it has to follow a change of those rows to
// make it visible. Focus then returns to the list from the button clicked.
void CUDCopy2Dlg::Show() {
  CReportCtrl* list = ControlAs<CReportCtrl>(2520);
  FillList(list, model_.rows);
  list->setFocus(Qt::OtherFocusReason);
}

}  // namespace stickui
