#include "dtutool/ui/CDtuIdDlg.h"

#include "dtutool/core/DtuMessages.h"
#include "dtutool/ui/CDrawEdit.h"
#include "dtutool/ui/DtuControls.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

using dtu::text::Tr;

CDtuIdDlg::CDtuIdDlg(CDtuLink& link, QWidget* parent) : QDialog(parent), model_(link) {
  setObjectName(QStringLiteral("CDtuIdDlg"));
  setWindowTitle(Tr(QStringLiteral("密码修改"), QStringLiteral("Change Password")));
  dtu::ui::PaintWhite(this);
  model_.InitDialog();

  auto* label = dtu::ui::MakeLabel(this, Tr(QStringLiteral("用户操作密码"), QStringLiteral("Operation Password")));
  label->setFocusPolicy(Qt::ClickFocus);
  label_ = label;
  password1029_ = new dtu::ui::CDrawEdit(this);
  password1029_->setObjectName(QStringLiteral("1029"));
  password1029_->setMaxLength(6);
  password1029_->AttachTipText(Tr(QStringLiteral("请输入6位数字"), QStringLiteral("Please enter 6 digits")));
  password1029_->setText(model_.password);
  password1029_->setMinimumWidth(120);
  connect(password1029_, &dtu::ui::CDrawEdit::focusIn, this, [this] { model_.OnPasswordFocus(true); });
  connect(password1029_, &dtu::ui::CDrawEdit::focusOut, this, [this] { model_.OnPasswordFocus(false); });
  auto* note = dtu::ui::MakeLabel(
      this, Tr(QStringLiteral("(注：请输入6位数字)"), QStringLiteral("(Note: please enter 6 digits)")), "1019",
      dtu::ui::kNoteColour);
  set1031_ = dtu::ui::MakeButton(this, "1031", Tr(QStringLiteral("设置"), QStringLiteral("Set")), dtu::ui::Picture::Write);
  set1031_->setMinimumSize(72, 60);
  connect(set1031_, &QPushButton::clicked, this, &CDtuIdDlg::SendPassword);

  auto* root = new QGridLayout(this);
  root->setContentsMargins(16, 16, 16, 12);
  root->addWidget(label, 0, 0);
  root->addWidget(password1029_, 0, 1);
  root->addWidget(note, 1, 1);
  root->addWidget(set1031_, 2, 0, 1, 2, Qt::AlignHCenter);
}

CDtuIdDlg::~CDtuIdDlg() { model_.OnClose(); }

void CDtuIdDlg::SendPassword() {
  model_.password = password1029_->text();
  model_.SendPassword();
}

void CDtuIdDlg::done(int r) {
  model_.OnClose();
  QDialog::done(r);
}

void CDtuIdDlg::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void CDtuIdDlg::mouseReleaseEvent(QMouseEvent* e) {
  QDialog::mouseReleaseEvent(e);
  label_->setFocus(Qt::OtherFocusReason);
}
