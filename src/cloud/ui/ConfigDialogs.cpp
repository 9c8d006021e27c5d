/*
 * Two list dialogs and a form for one datum, each a thin view over its own model_. A handler
 * changes the model and then calls Show, which writes the model back to the controls. Where the
 * user can tick or type, PullChecks or Pull first copies the controls into the model, because Show
 * would otherwise put old values over that input. CCloudConfigDlg opens CMDateAddDlg and hands the
 * finished datum to its own model only when that form was accepted.
 */
#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "project/CORVANProject.h"
#include "cloud/ui/CloudDialogs.h"
#include "controls/CReportCtrl.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "controls/base/CWEComboBox.h"
#include "platform/ui/DialogRunner.h"

#include <QLabel>
#include <QPlainTextEdit>

using kit::Place;

namespace cloudui {

// ---------------------------------------------------------------------------
// CConfigInfoDlg
// ---------------------------------------------------------------------------

CConfigInfoDlg::CConfigInfoDlg(QWidget* parent) : CloudDialog(parent, QSize(360, 430)) {
  setObjectName(QStringLiteral("CConfigInfoDlg"));
  const QStringList t = langtext::PageTexts(QStringLiteral("CONFIGINFO"), 6);
  setWindowTitle(t.value(0));
  CButtonST* upload = Place(PictureButton(2593, 804, 804), QRect(12, 10, 40, 40));
  upload->AttachTipText(t.value(3));
  // The hidden upload button and the refresh button below share the rectangle at (12, 10), so only
  // one of the two may be visible at a time.
  upload->hide();
  Place(PictureButton(2595, 896, 896), QRect(12, 10, 40, 40))->AttachTipText(t.value(5));
  Place(PictureButton(2594, 805, 805), QRect(56, 10, 40, 40))->AttachTipText(t.value(4));
  CReportCtrl* list =
      MakeList(2597, QRect(12, 58, 336, 360), LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES | LVS_EX_FULLROWSELECT);
  list->InsertColumn(0, t.value(1), LVCFMT_LEFT, 40);
  list->InsertColumnColors(0);
  list->InsertColumn(1, t.value(2), LVCFMT_LEFT, 280);
  list->InsertColumnColors(1);
  list->FitColumnsToHeadings();
  HiddenOkCancel();
  SetEnterKey(EnterKey::Close);

  OnClick(Control(2595), [this] {
    model_.Refresh();
    Show();
  });
  OnClick(Control(2594), [this] {
    // The row is read at the click, before Show fills the list again, so it still refers to the
    // rows on screen.
    model_.Delete(SelectedRow(ControlAs<CReportCtrl>(2597)));
    Show();
  });
  OnClick(upload, [this] {
    model_.Upload(g_pProject->m_strPath);
    Show();
  });
  model_.Init();
  Show();
}

// Fills the list from model_.rows and gives it the focus back, which a click on a tool button may
// have taken.
void CConfigInfoDlg::Show() {
  CReportCtrl* list = ControlAs<CReportCtrl>(2597);
  FillList(list, model_.rows);
  list->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------
// CCloudConfigDlg
// ---------------------------------------------------------------------------

CCloudConfigDlg::CCloudConfigDlg(QWidget* parent) : CloudDialog(parent, QSize(900, 520)) {
  setObjectName(QStringLiteral("CCloudConfigDlg"));
  const QStringList t = langtext::PageTexts(QStringLiteral("CloudConfig"), 14);
  setWindowTitle(t.value(0));
  const int buttons[] = {2561, 2562, 2564, 2565, 2563};
  const int bitmaps[] = {467, 469, 804, 805, 541};
  // Tips are texts 1 to 5 and the column headings texts 6 to 13; with the title at 0 that uses all
  // 14 texts of the page. Button 2 stands at x = 12 + 44 * 2 = 100, which leaves 4 pixels between
  // buttons 40 wide.
  for (int i = 0; i < 5; ++i)
    Place(PictureButton(buttons[i], bitmaps[i], bitmaps[i]), QRect(12 + 44 * i, 10, 40, 40))
        ->AttachTipText(t.value(1 + i));
  CReportCtrl* list = MakeList(2560, QRect(12, 58, 876, 450),
                               LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  // The column widths follow the parent's width, with 1304 used when there is no parent.
  // ColumnWidths has to return at least eight entries, since the loop reads indexes 0 to 7.
  const int parentWidth = parent ? parent->width() : 1304;
  const std::vector<int> widths = cloud::CloudConfigModel::ColumnWidths(parentWidth);
  for (int c = 0; c < 8; ++c) list->InsertColumn(c, t.value(6 + c), LVCFMT_LEFT, widths[static_cast<std::size_t>(c)]);
  list->FitColumnsToHeadings();
  HiddenOkCancel();
  SetEnterKey(EnterKey::Close);

  OnClick(Control(2561), [this] {
    PullChecks();
    model_.CheckAll();
    Show();
  });
  OnClick(Control(2562), [this] {
    // Without this the inversion would start from the ticks of the last Show and not from those
    // the user sees now.
    PullChecks();
    model_.InvertChecks();
    Show();
  });
  OnClick(Control(2564), [this] { OnAddPoint(); });
  model_.Init();
  Show();
}

// Copies the ticks from the list into the model. The vector is first sized to the rows and
// cleared, so a row the list does not hold counts as not ticked: with five rows in the model and
// three in the list, entries 3 and 4 stay false.
void CCloudConfigDlg::PullChecks() {
  CReportCtrl* list = ControlAs<CReportCtrl>(2560);
  model_.checks.assign(model_.rows.size(), false);
  for (int r = 0; r < list->GetItemCount() && r < static_cast<int>(model_.checks.size()); ++r)
    model_.checks[static_cast<std::size_t>(r)] = list->GetCheck(r);
}

// The ticks are set after the rows are filled in, because SetCheck needs the row to be there. The
// loop runs over checks and not over rows, so the two must describe the same rows in the same
// order.
void CCloudConfigDlg::Show() {
  CReportCtrl* list = ControlAs<CReportCtrl>(2560);
  FillList(list, model_.rows);
  for (std::size_t r = 0; r < model_.checks.size(); ++r) list->SetCheck(static_cast<int>(r), model_.checks[r]);
  list->setFocus(Qt::OtherFocusReason);
}

// The ticks are saved before the form opens, so that the Show after AddPoint can restore them. A
// cancelled form returns early and leaves both the rows and the list as they were.
void CCloudConfigDlg::OnAddPoint() {
  PullChecks();
  CMDateAddDlg datum(false, this);
  if (dlg::Exec(datum) != QDialog::Accepted) return;
  model_.AddPoint(datum.datum(), g_DeviceModelCode.load(), g_LanguageType.load());
  Show();
}

// ---------------------------------------------------------------------------
// CMDateAddDlg
// ---------------------------------------------------------------------------

CMDateAddDlg::CMDateAddDlg(bool editMode, QWidget* parent, int editRow)
    : CloudDialog(parent, QSize(340, 530)), m_EditMode(editMode) {
  setObjectName(QStringLiteral("CMDateAddDlg"));
  model_.editMode = editMode;
  model_.editRow = editRow;
  model_.model = g_DeviceModelCode.load();
  model_.language = g_LanguageType.load();
  const QStringList t = langtext::PageTexts(QStringLiteral("MDateAdd"), 25);
  setWindowTitle(t.value(0));
  const int rows[] = {20, 58, 96, 134, 172, 210, 248, 286, 324};
  for (int i = 0; i < 9; ++i) {
    QLabel* l = Place(kit::MakeLabel(this, 1114 + i, t.value(1 + i)), QRect(20, rows[i], 80, 24));
    if (i == 0) SetFocusSink(l);
  }
  // Init has to come before the boxes are made: they take their items from the model and their
  // starting selection from v.
  model_.Init(t);
  const cloud::DatumResult& v = model_.v;
  using Model = cloud::PlcDatumModel;
  Place(kit::MakeCombo(this, cloud::kDatumTypeBox, model_.TypeItems(), v.dataType), QRect(105, 20, 215, 26));
  // The two zone boxes and the stand-by box lie on the same rectangle. ApplyVisibility decides
  // which of them shows; the access and decimals boxes further down are paired with their stand-by
  // boxes in the same way.
  Place(kit::MakeCombo(this, cloud::kDatumBitZoneBox, model_.BitZoneItems(), v.bitZone), QRect(105, 58, 70, 26));
  Place(kit::MakeCombo(this, cloud::kDatumWordZoneBox, model_.WordZoneItems(), v.wordZone), QRect(105, 58, 70, 26));
  Place(kit::MakeCombo(this, cloud::kDatumZoneStandBy, model_.StandByItems(), 0), QRect(105, 58, 70, 26));
  Place(kit::MakeEdit(this, Model::kAddressField), QRect(180, 58, 140, 26));
  Place(kit::MakeEdit(this, Model::kNameField), QRect(105, 96, 215, 26));
  Place(kit::MakeEdit(this, Model::kUnitField), QRect(105, 134, 215, 26));
  Place(kit::MakeCombo(this, cloud::kDatumAccessBox, model_.AccessItems(), v.access), QRect(105, 172, 215, 26));
  Place(kit::MakeCombo(this, cloud::kDatumAccessStandBy, model_.StandByItems(), 0), QRect(105, 172, 215, 26));
  Place(kit::MakeEdit(this, Model::kMinField), QRect(105, 210, 215, 26));
  Place(kit::MakeEdit(this, Model::kMaxField), QRect(105, 248, 215, 26));
  Place(kit::MakeCombo(this, cloud::kDatumDecimalsBox, model_.DecimalsItems(), v.decimals), QRect(105, 286, 215, 26));
  Place(kit::MakeCombo(this, cloud::kDatumDecimalsStandBy, model_.StandByItems(), 0), QRect(105, 286, 215, 26));
  remark_ = Place(kit::MakeTextBox(this, cloud::kDatumRemarkEdit), QRect(105, 324, 215, 100));
  CButtonST* ok = OkButton(QRect(80, 446, 80, 64));
  ok->setDefault(true);
  ok->setAutoDefault(true);
  CancelButton(QRect(180, 446, 80, 64));
  SetEnterKey(EnterKey::DefaultButton);

  // Ties a box to its model handler in a fixed order: Pull saves what was typed, the handler
  // adapts the model to the new choice, and Show puts the result on screen. The activated signal
  // comes only from a choice by the user, so setting an index in code does not start this chain.
  auto onBox = [this](int id, std::function<void(int)> handler) {
    connect(ControlAs<CWEComboBox>(id), &QComboBox::activated, this, [this, handler = std::move(handler)](int sel) {
      Pull();
      handler(sel);
      Show();
      FocusSink();
    });
  };
  onBox(cloud::kDatumTypeBox, [this](int sel) { model_.OnTypeChange(sel); });
  onBox(cloud::kDatumBitZoneBox, [this](int sel) { model_.OnBitZoneChange(sel); });
  onBox(cloud::kDatumWordZoneBox, [this](int sel) { model_.OnWordZoneChange(sel); });
  onBox(cloud::kDatumAccessBox, [this](int sel) { model_.OnAccessChange(sel); });
  onBox(cloud::kDatumDecimalsBox, [this](int sel) { model_.OnDecimalsChange(sel); });
  OnClick(ok, [this] { accept(); });
  OnClick(Control(2), [this] { reject(); });
  Show();
}

// Reads the form into model_.v. The hidden boxes are read too, so their selection is kept while
// another box covers their place.
void CMDateAddDlg::Pull() {
  cloud::DatumResult& v = model_.v;
  auto sel = [this](int id) { return ControlAs<CWEComboBox>(id)->currentIndex(); };
  // An index outside the range becomes 0, including the -1 Qt reports for a box without a
  // selection. For the data type (top 6) an index of 6 stays 6, while 7 or -1 gives 0.
  auto clamp = [](int s, int top) { return static_cast<uint8_t>(s >= 0 && s <= top ? s : 0); };
  v.dataType = clamp(sel(cloud::kDatumTypeBox), 6);
  v.bitZone = clamp(sel(cloud::kDatumBitZoneBox), 6);
  v.wordZone = clamp(sel(cloud::kDatumWordZoneBox), 6);
  v.access = clamp(sel(cloud::kDatumAccessBox), 2);
  v.decimals = clamp(sel(cloud::kDatumDecimalsBox), 4);
  v.address = ControlAs<CDrawEdit>(cloud::kDatumAddressEdit)->text();
  v.name = ControlAs<CDrawEdit>(cloud::kDatumNameEdit)->text();
  v.unit = ControlAs<CDrawEdit>(cloud::kDatumUnitEdit)->text();
  v.min = ControlAs<CDrawEdit>(cloud::kDatumMinEdit)->text();
  v.max = ControlAs<CDrawEdit>(cloud::kDatumMaxEdit)->text();
  v.remark = remark_->toPlainText();
}

void CMDateAddDlg::ApplyVisibility() {
  const cloud::PlcDatumModel::Visibility s = model_.VisibleSelectors();
  Control(cloud::kDatumBitZoneBox)->setVisible(s.bitZone);
  Control(cloud::kDatumWordZoneBox)->setVisible(s.wordZone);
  Control(cloud::kDatumZoneStandBy)->setVisible(s.zoneStandBy);
  Control(cloud::kDatumAccessBox)->setVisible(s.access);
  Control(cloud::kDatumAccessStandBy)->setVisible(s.accessStandBy);
  Control(cloud::kDatumDecimalsBox)->setVisible(s.decimals);
  Control(cloud::kDatumDecimalsStandBy)->setVisible(s.decimalsStandBy);
}

// Writes the texts, the address hint and the visibility from the model, but not the box
// selections, which stay as the user left them.
void CMDateAddDlg::Show() {
  const cloud::DatumResult& v = model_.v;
  ApplyVisibility();
  ControlAs<CDrawEdit>(cloud::kDatumAddressEdit)->setToolTip(model_.addressHint);
  ControlAs<CDrawEdit>(cloud::kDatumAddressEdit)->setText(v.address);
  ControlAs<CDrawEdit>(cloud::kDatumNameEdit)->setText(v.name);
  ControlAs<CDrawEdit>(cloud::kDatumUnitEdit)->setText(v.unit);
  ControlAs<CDrawEdit>(cloud::kDatumMinEdit)->setText(v.min);
  ControlAs<CDrawEdit>(cloud::kDatumMaxEdit)->setText(v.max);
  // Replaced only when it differs, because setPlainText moves the cursor to the start and clears
  // the undo history.
  if (remark_->toPlainText() != v.remark) remark_->setPlainText(v.remark);
}

// Validate returns no value when the datum may be taken. Otherwise the form stays open, and the
// value is the id of the control to focus, or 0 to leave the focus where it is.
void CMDateAddDlg::accept() {
  Pull();
  const std::optional<int> focus = model_.Validate();
  if (focus) {
    if (*focus != 0)
      if (QWidget* w = Control(*focus)) w->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Brings the form in line with v as it stands after validation, before the dialog closes.
  Show();
  CloudDialog::accept();
}

}  // namespace cloudui
