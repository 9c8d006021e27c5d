#include "plc/ui/CFacFramDlg01.h"

#include "comm/ui/CDlgDownLoad.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "controls/DriveStarters.h"
#include "core/Interlocks.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using langtext::Pick;
using plc::FactoryFile;

namespace {

constexpr int kCaptions[3] = {1114, 1115, 1116};
constexpr int kPaths[3] = {1089, 1090, 1096};
constexpr int kBrowse[3] = {1087, 1088, 1097};
constexpr int kChecks[3] = {1098, 1099, 1100};

}  // namespace

CFacFramDlg01::CFacFramDlg01(platform::Profile* profile, QWidget* parent)
    : kit::FormDialog(parent), chooser_(this), model_(chooser_, profile) {
  setObjectName(QStringLiteral("CFacFramDlg01"));
  setFont(kit::FormFont());
  kit::PaintWhite(this);
  SetEnterKey(EnterKey::Nothing);
  const QStringList t = plc::FactoryConfig::Texts();
  setWindowTitle(t.value(0));
  model_.Open();

  auto* rows = new QGridLayout;
  rows->setHorizontalSpacing(8);
  rows->setVerticalSpacing(10);
  for (int k = 0; k < 3; ++k) {
    const auto f = static_cast<FactoryFile>(k);
    QLabel* caption = kit::MakeLabel(this, kCaptions[k], t.value(1 + k), kit::LabelColour());
    paths_[k] = kit::MakeEdit(this, kPaths[k]);
    paths_[k]->setReadOnly(true);
    paths_[k]->setMinimumWidth(320);
    QPalette pal = paths_[k]->palette();
    pal.setColor(QPalette::Text, kit::NoteColour());
    pal.setColor(QPalette::Base, Qt::white);
    paths_[k]->setPalette(pal);
    CButtonST* browse = kit::MakeButton(this, kBrowse[k], QStringLiteral("..."));
    browse->AttachTipText(t.value(4 + k));
    browse->setFixedWidth(32);
    checks_[k] = kit::MakeCheck(this, kChecks[k]);
    connect(browse, &QPushButton::clicked, this, [this, f] { OnBrowse(f); });
    connect(checks_[k], &QCheckBox::clicked, this, [this, f] {
      model_.Toggle(f);
      Refresh();
    });
    rows->addWidget(caption, k, 0);
    rows->addWidget(paths_[k], k, 1);
    rows->addWidget(browse, k, 2);
    rows->addWidget(checks_[k], k, 3);
  }
  rows->setColumnStretch(1, 1);

  CButtonST* compile = kit::MakeButton(this, 1092, t.value(7));
  CButtonST* download = kit::MakeButton(this, 1094, t.value(8));
  connect(compile, &QPushButton::clicked, this, &CFacFramDlg01::OnCompile);
  connect(download, &QPushButton::clicked, this, &CFacFramDlg01::OnDownload);
  refreshDownload_ = controls::DisableWhileDriveBusy(this, {download}, [this] { return transfer_.open(); });
  // The hidden buttons of the form: OK, Cancel and the default 1093, which
  // does nothing.
  for (int id : {1, 2, 1093}) kit::MakeButton(this, id)->hide();

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(compile);
  buttons->addWidget(download);
  buttons->addStretch(1);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(16, 14, 16, 14);
  root->setSpacing(14);
  root->addLayout(rows);
  root->addLayout(buttons);
  Refresh();
}

CFacFramDlg01::~CFacFramDlg01() {
  // A transfer still running is asked to stop and waited for, before the
  // members its end touches go.
  transfer_.End();
}

void CFacFramDlg01::TransferShown(bool open) {
  if (open) {
    lock_.Lock();
    return;
  }
  lock_.Unlock();
  refreshDownload_();
}

void CFacFramDlg01::reject() {
  // Not closed under its running transfer (the close box, Escape): the
  // transfer comes to the front instead.
  if (transfer_.RaiseOpen()) return;
  kit::FormDialog::reject();
}

void CFacFramDlg01::Refresh() {
  for (int k = 0; k < 3; ++k) {
    const auto f = static_cast<FactoryFile>(k);
    paths_[k]->setText(model_.Path(f));
    checks_[k]->setChecked(model_.Included(f));
  }
}

void CFacFramDlg01::OnBrowse(FactoryFile f) {
  model_.Browse(f);
  Refresh();
}

void CFacFramDlg01::OnCompile() { model_.Compile(); }

void CFacFramDlg01::OnDownload() {
  // One transfer at a time; a click that came before the greying does
  // nothing.
  if (transfer_.RaiseOpen() || controls::DriveBusy(this)) return;
  if (!model_.Download(runtime::TakeInterlocks())) return;
  auto transfer = std::make_unique<CDlgDownLoad>(5);
  transfer->m_strCaption = Pick(QStringLiteral("参数下载"), QStringLiteral("Parameter Download"));
  transfer->Prepare();
  // The transfer runs on the long-transfer dialog's worker, the dialog
  // modeless so that the window's Stop stays reachable (its own Stop cuts
  // the transfer too); this dialog's controls wait disabled behind it.
  transfer_.Open(std::move(transfer));
}
