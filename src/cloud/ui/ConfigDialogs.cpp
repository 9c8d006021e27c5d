#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "project/CORVANProject.h"
#include "cloud/ui/CloudDialogs.h"
#include "controls/CDrawEdit.h"
#include "controls/CReportCtrl.h"
#include "controls/ControlFlags.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CWEComboBox.h"
#include "platform/ui/DialogRunner.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace cloudui {

namespace {

QStringList Texts(const char* key, int limit) {
  langtext::FillPageTexts(QString::fromLatin1(key), limit);
  return g_PageTexts;
}

}  // namespace

// ---------------------------------------------------------------------------
// CConfigInfoDlg
// ---------------------------------------------------------------------------

CConfigInfoDlg::CConfigInfoDlg(QWidget* parent) : CloudDialog(parent, QSize(360, 430)) {
  setObjectName(QStringLiteral("CConfigInfoDlg"));
  const QStringList t = Texts("CONFIGINFO", 6);
  setWindowTitle(t.value(0));
  CButtonST* upload = MakeButton(2593, QRect(12, 10, 40, 40), 804, 804);
  upload->AttachTipText(t.value(3));
  upload->hide();
  MakeButton(2595, QRect(12, 10, 40, 40), 896, 896)->AttachTipText(t.value(5));
  MakeButton(2594, QRect(56, 10, 40, 40), 805, 805)->AttachTipText(t.value(4));
  CReportCtrl* list =
      MakeList(2597, QRect(12, 58, 336, 360), LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES | LVS_EX_FULLROWSELECT);
  list->InsertColumn(0, t.value(1), LVCFMT_LEFT, 40);
  list->InsertColumnColors(0);
  list->InsertColumn(1, t.value(2), LVCFMT_LEFT, 280);
  list->InsertColumnColors(1);
  MakeButton(1, QRect(0, 0, 1, 1), 0, 0)->hide();
  MakeButton(2, QRect(0, 0, 1, 1), 0, 0)->hide();
  SetEnterKey(EnterKey::Close);

  OnClick(Control(2595), [this] {
    model_.Refresh();
    Show();
  });
  OnClick(Control(2594), [this] {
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
  const QStringList t = Texts("CloudConfig", 14);
  setWindowTitle(t.value(0));
  const int buttons[] = {2561, 2562, 2564, 2565, 2563};
  const int bitmaps[] = {467, 469, 804, 805, 541};
  for (int i = 0; i < 5; ++i)
    MakeButton(buttons[i], QRect(12 + 44 * i, 10, 40, 40), bitmaps[i], bitmaps[i])->AttachTipText(t.value(1 + i));
  CReportCtrl* list = MakeList(2560, QRect(12, 58, 876, 450),
                               LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  const int parentWidth = parent ? parent->width() : 1304;
  const std::vector<int> widths = cloud::CloudConfigModel::ColumnWidths(parentWidth);
  for (int c = 0; c < 8; ++c) list->InsertColumn(c, t.value(6 + c), LVCFMT_LEFT, widths[static_cast<std::size_t>(c)]);
  MakeButton(1, QRect(0, 0, 1, 1), 0, 0)->hide();
  MakeButton(2, QRect(0, 0, 1, 1), 0, 0)->hide();
  SetEnterKey(EnterKey::Close);

  OnClick(Control(2561), [this] {
    PullChecks();
    model_.CheckAll();
    Show();
  });
  OnClick(Control(2562), [this] {
    PullChecks();
    model_.InvertChecks();
    Show();
  });
  OnClick(Control(2564), [this] { OnAddPoint(); });
  model_.Init();
  Show();
}

void CCloudConfigDlg::PullChecks() {
  CReportCtrl* list = ControlAs<CReportCtrl>(2560);
  model_.checks.assign(model_.rows.size(), false);
  for (int r = 0; r < list->GetItemCount() && r < static_cast<int>(model_.checks.size()); ++r)
    model_.checks[static_cast<std::size_t>(r)] = list->GetCheck(r);
}

void CCloudConfigDlg::Show() {
  CReportCtrl* list = ControlAs<CReportCtrl>(2560);
  FillList(list, model_.rows);
  for (std::size_t r = 0; r < model_.checks.size(); ++r) list->SetCheck(static_cast<int>(r), model_.checks[r]);
  list->setFocus(Qt::OtherFocusReason);
}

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

CMDateAddDlg::CMDateAddDlg(bool editMode, QWidget* parent) : CloudDialog(parent, QSize(340, 530)), m_EditMode(editMode) {
  setObjectName(QStringLiteral("CMDateAddDlg"));
  model_.editMode = editMode;
  model_.model = g_DeviceModelCode.load();
  model_.language = g_LanguageType.load();
  const QStringList t = Texts("MDateAdd", 25);
  setWindowTitle(t.value(0));
  const int rows[] = {20, 58, 96, 134, 172, 210, 248, 286, 324};
  for (int i = 0; i < 9; ++i) {
    QLabel* l = MakeLabel(1114 + i, QRect(20, rows[i], 80, 24), t.value(1 + i), kBlueText);
    if (i == 0) SetFocusLabel(l);
  }
  model_.Init(t);
  MakeCombo(cloud::kDatumTypeBox, QRect(105, 20, 215, 26));
  MakeCombo(cloud::kDatumBitZoneBox, QRect(105, 58, 70, 26));
  MakeCombo(cloud::kDatumWordZoneBox, QRect(105, 58, 70, 26));
  MakeCombo(cloud::kDatumZoneStandBy, QRect(105, 58, 70, 26));
  CDrawEdit* address = MakeEdit(cloud::kDatumAddressEdit, QRect(180, 58, 140, 26), 5);
  CDrawEdit* name = MakeEdit(cloud::kDatumNameEdit, QRect(105, 96, 215, 26), 35);
  CDrawEdit* unit = MakeEdit(cloud::kDatumUnitEdit, QRect(105, 134, 215, 26), 20);
  MakeCombo(cloud::kDatumAccessBox, QRect(105, 172, 215, 26));
  MakeCombo(cloud::kDatumAccessStandBy, QRect(105, 172, 215, 26));
  CDrawEdit* min = MakeEdit(cloud::kDatumMinEdit, QRect(105, 210, 215, 26), 11);
  CDrawEdit* max = MakeEdit(cloud::kDatumMaxEdit, QRect(105, 248, 215, 26), 11);
  MakeCombo(cloud::kDatumDecimalsBox, QRect(105, 286, 215, 26));
  MakeCombo(cloud::kDatumDecimalsStandBy, QRect(105, 286, 215, 26));
  remark_ = Make<QPlainTextEdit>(cloud::kDatumRemarkEdit, QRect(105, 324, 215, 100));
  SetFlagWhileFocused(address, g_EditIntegerMode);
  SetFlagWhileFocused(name, g_EditIdentifierMode);
  SetFlagWhileFocused(unit, g_EditUnrestricted);
  SetFlagWhileFocused(min, g_EditSignedDecimalMode);
  SetFlagWhileFocused(max, g_EditSignedDecimalMode);
  CButtonST* ok = MakeButton(1, QRect(80, 446, 80, 64), ByLanguage(590, 592), ByLanguage(589, 591));
  ok->setDefault(true);
  ok->setAutoDefault(true);
  MakeButton(2, QRect(180, 446, 80, 64), ByLanguage(586, 588), ByLanguage(585, 587));
  SetEnterKey(EnterKey::DefaultButton);

  const cloud::DatumResult& v = model_.v;
  FillCombo(ControlAs<CWEComboBox>(cloud::kDatumTypeBox), model_.TypeItems(), v.dataType);
  FillCombo(ControlAs<CWEComboBox>(cloud::kDatumAccessBox), model_.AccessItems(), v.access);
  FillCombo(ControlAs<CWEComboBox>(cloud::kDatumBitZoneBox), model_.BitZoneItems(), v.bitZone);
  FillCombo(ControlAs<CWEComboBox>(cloud::kDatumWordZoneBox), model_.WordZoneItems(), v.wordZone);
  FillCombo(ControlAs<CWEComboBox>(cloud::kDatumDecimalsBox), model_.DecimalsItems(), v.decimals);
  for (int id : {cloud::kDatumZoneStandBy, cloud::kDatumAccessStandBy, cloud::kDatumDecimalsStandBy})
    FillCombo(ControlAs<CWEComboBox>(id), model_.StandByItems(), 0);

  auto onBox = [this](int id, std::function<void(int)> handler) {
    connect(ControlAs<CWEComboBox>(id), &QComboBox::activated, this, [this, handler = std::move(handler)](int sel) {
      Pull();
      handler(sel);
      Show();
      FocusLabel();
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

CMDateAddDlg::~CMDateAddDlg() { model_.Destroy(); }

void CMDateAddDlg::Pull() {
  cloud::DatumResult& v = model_.v;
  auto sel = [this](int id) { return ControlAs<CWEComboBox>(id)->currentIndex(); };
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

void CMDateAddDlg::Show() {
  const cloud::DatumResult& v = model_.v;
  ApplyVisibility();
  ControlAs<CDrawEdit>(cloud::kDatumAddressEdit)->setToolTip(model_.addressHint);
  ControlAs<CDrawEdit>(cloud::kDatumAddressEdit)->setText(v.address);
  ControlAs<CDrawEdit>(cloud::kDatumNameEdit)->setText(v.name);
  ControlAs<CDrawEdit>(cloud::kDatumUnitEdit)->setText(v.unit);
  ControlAs<CDrawEdit>(cloud::kDatumMinEdit)->setText(v.min);
  ControlAs<CDrawEdit>(cloud::kDatumMaxEdit)->setText(v.max);
  if (remark_->toPlainText() != v.remark) remark_->setPlainText(v.remark);
}

void CMDateAddDlg::accept() {
  Pull();
  const std::optional<int> focus = model_.Validate();
  if (focus) {
    if (*focus != 0)
      if (QWidget* w = Control(*focus)) w->setFocus(Qt::OtherFocusReason);
    return;
  }
  Show();
  CloudDialog::accept();
}

}  // namespace cloudui
