/*
 * Shows one password edit and a Set button over a CDtuIdModel that does the sending. The
 * constructor starts the model and copies its password into the edit. Set copies the edit back and
 * calls the model, so the two agree only at those moments.
 */
#include "dtutool/ui/CDtuIdDlg.h"

#include "comm/core/CommTexts.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "dtutool/core/DtuMessages.h"
#include "dtutool/ui/DtuPictures.h"

#include <QGridLayout>
#include <QLabel>

using dtu::text::Tr;

CDtuIdDlg::CDtuIdDlg(CDtuLink& link, QWidget* parent) : kit::FormDialog(parent), model_(link) {
  setObjectName(QStringLiteral("CDtuIdDlg"));
  setWindowTitle(Tr(QStringLiteral("密码修改"), QStringLiteral("Change Password")));
  kit::PaintWhite(this);
  SetEnterKey(EnterKey::Nothing);
  // Must run before the edit is filled below, as the edit shows the password the model holds after
  // its start.
  model_.InitDialog();

  QLabel* label = kit::MakeLabel(this, 0, Tr(QStringLiteral("用户操作密码"), QStringLiteral("Operation Password")));
  SetFocusSink(label);
  password1029_ = kit::MakeEdit(this, dtu::CDtuIdModel::kPasswordField);
  password1029_->AttachTipText(Tr(commtext::kSixDigitsDtu.Zh(), commtext::kSixDigitsDtu.En()));
  password1029_->setText(model_.password);
  password1029_->setMinimumWidth(120);
  auto* note = kit::MakeLabel(
      this, 1019, Tr(QStringLiteral("(注：请输入6位数字)"), QStringLiteral("(Note: please enter 6 digits)")),
      kit::NoteColour());
  set1031_ =
      dtu::ui::PictureButton(this, 1031, Tr(QStringLiteral("设置"), QStringLiteral("Set")), dtu::ui::Picture::Write);
  set1031_->setMinimumSize(72, 60);
  // The button sends but does not close, so another password can be set at once.
  connect(set1031_, &QPushButton::clicked, this, &CDtuIdDlg::SendPassword);

  auto* root = new QGridLayout(this);
  root->setContentsMargins(16, 16, 16, 12);
  root->addWidget(label, 0, 0);
  root->addWidget(password1029_, 0, 1);
  root->addWidget(note, 1, 1);
  root->addWidget(set1031_, 2, 0, 1, 2, Qt::AlignHCenter);
}

void CDtuIdDlg::SendPassword() {
  // The model takes no argument and works from its own copy, so the edit's text has to be stored
  // first.
  model_.password = password1029_->text();
  model_.SendPassword();
}
