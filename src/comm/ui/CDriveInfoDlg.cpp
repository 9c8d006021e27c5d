#include "comm/ui/CDriveInfoDlg.h"

#include "core/AppGlobals.h"
#include "comm/CommMessages.h"
#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "controls/base/FormKit.h"
#include "core/LanguageTexts.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <cstdio>

namespace {

// The model names this dialog knows, by the value of register 0x0627.
QString ModelName(uint16_t v) {
  if (v >= 1 && v <= 499) return QStringLiteral("QB4L");
  if (v >= 500 && v <= 999) return QStringLiteral("QB4H");
  if (v >= 2000 && v <= 2999) return QStringLiteral("QX71");
  if (v >= 3000 && v <= 3499) return QStringLiteral("RW18");
  if (v >= 3500 && v <= 3999) return QStringLiteral("RM44");
  return QString();
}

}  // namespace

CDriveInfoDlg::CDriveInfoDlg(QWidget* parent) : QDialog(parent) {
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

  m_bBusy = 0;
  m_bQuiet = 1;
  Show();
  if (g_DriveConnected.load() == 1) OnRefresh();
  m_bQuiet = 0;
}

void CDriveInfoDlg::Show() {
  model2322_->setText(m_strModel);
  version2323_->setText(m_strVersion);
}

void CDriveInfoDlg::OnRefresh() {
  if (m_bBusy) return;
  m_bBusy = 1;
  if (g_DriveConnected.load() == 0) {
    commtext::Say(commtext::NoDtu());
    m_bBusy = 0;
    return;
  }
  auto failure = [this] {
    commtext::Say(commtext::CommErrorCheck());
    m_bBusy = 0;
  };
  const comm::OpResult model = ReadRegisters(0x06, 0x27, 1);
  if (!model.ok()) return failure();
  if (const QString name = ModelName(model.Value(0)); !name.isEmpty()) m_strModel = name;
  const comm::OpResult version = ReadRegisters(0x01, 0x05, 1);
  if (!version.ok()) return failure();
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", version.Value(0) * 0.01);
  m_strVersion = QString::fromLatin1(text);
  if (!m_bQuiet) commtext::Say(commtext::B("驱动器信息更新成功！", "Drive information update successfully!"));
  m_bBusy = 0;
  Show();
}

void CDriveInfoDlg::mouseReleaseEvent(QMouseEvent* e) {
  label1114_->setFocus(Qt::OtherFocusReason);
  QDialog::mouseReleaseEvent(e);
}
