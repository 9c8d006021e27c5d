#include "comm/ui/CDriveInfoDlg.h"

#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "controls/base/FormKit.h"
#include "core/DriveSequence.h"
#include "core/LanguageTexts.h"
#include "platform/WorkerRunner.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

CDriveInfoDlg::CDriveInfoDlg(QWidget* parent) : QDialog(parent), model_(comm::ActiveRegisterLink()) {
  setObjectName(QStringLiteral("CDriveInfoDlg"));
  kit::PaintWhite(this);
  kit::MakeLabel(this, 2321, QString())->lower();  // the picture

  const QStringList t = langtext::PageTexts(QStringLiteral("DRIVEINFO"), 3);
  setWindowTitle(t[0]);
  label1114_ = kit::MakeLabel(this, 1114, t[1]);
  label1114_->setFocusPolicy(Qt::ClickFocus);
  label1115_ = kit::MakeLabel(this, 1115, t[2]);
  model2322_ = kit::MakeEdit(this, 2322);
  model2322_->setReadOnly(true);
  version2323_ = kit::MakeEdit(this, 2323);
  version2323_->setReadOnly(true);
  refresh1962_ = kit::MakeButton(this, 1962, langtext::Pick("更新", "Update"));
  connect(refresh1962_, &QPushButton::clicked, this, &CDriveInfoDlg::OnRefresh);
  // Enter and Esc close the dialog through the hidden OK and Cancel.
  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->hide();
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("2"));
  cancel->hide();
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(label1114_, 0, 0);
  grid->addWidget(model2322_, 0, 1);
  grid->addWidget(label1115_, 1, 0);
  grid->addWidget(version2323_, 1, 1);
  grid->addWidget(refresh1962_, 0, 2, 2, 1);

  Show();
  if (g_DriveConnected.load() == 1) Refresh(true);
}

void CDriveInfoDlg::Show() {
  model2322_->setText(model_.modelText());
  version2323_->setText(model_.versionText());
}

void CDriveInfoDlg::OnRefresh() { Refresh(false); }

CDriveInfoDlg::~CDriveInfoDlg() { worker_.Abandon(); }

void CDriveInfoDlg::Refresh(bool quiet) {
  // The reads wait for the drive on a worker while the dialog takes its
  // input; their messages are shown on this thread as they come. The
  // model's values are handed over with the job's end.
  // One exchange with the drive at a time: the reads are a sequence of
  // their own. The first, quiet refresh says nothing when another one runs;
  // Update tells the user.
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  auto sequence = std::make_shared<drive::Sequence>(quiet ? owner.TryAcquire("drive information")
                                                           : owner.TryAcquireOrSay("drive information"));
  if (!*sequence) return;
  const bool started = worker_.Start(sequence->Bind([this, quiet] { result_ = model_.Update(quiet); }),
                                     [this, sequence] {
                                       sequence->Release();
                                       refresh1962_->setEnabled(true);
                                       if (result_ == comm::DriveInfoModel::Refresh::Updated) Show();
                                     });
  if (started) refresh1962_->setEnabled(false);
}

void CDriveInfoDlg::mouseReleaseEvent(QMouseEvent* e) {
  label1114_->setFocus(Qt::OtherFocusReason);
  QDialog::mouseReleaseEvent(e);
}
