/*
 * Builds both the find and the replace form in one constructor, whose flag decides which widgets
 * exist: the direction radios in the find form, the replacement edit and its two buttons in the
 * replace form. Pointers to widgets that were not built stay nullptr, and the methods test them
 * before use. Button clicks go out as signals without arguments. The getters read the widgets at
 * the moment of the call, so whoever handles a signal gets the current text and options.
 */
#include "plc/ui/FindReplaceDialog.h"

#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "core/LanguageTexts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

using langtext::Pick;

namespace plcui {

FindReplaceDialog::FindReplaceDialog(bool replace, QWidget* parent) : kit::FormDialog(parent), replace_(replace) {
  setObjectName(replace ? QStringLiteral("ReplaceDialog") : QStringLiteral("FindDialog"));
  setWindowTitle(replace ? Pick(QStringLiteral("替换"), QStringLiteral("Replace"))
                         : Pick(QStringLiteral("查找"), QStringLiteral("Find")));
  setModal(false);
  // Closing destroys the dialog, so a pointer to it kept elsewhere must notice that, as the page's
  // QPointer does.
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(kit::FormFont());
  kit::PaintWhite(this);

  auto* grid = new QGridLayout;
  // A label's "&" marks its key (Alt+N) once the label names the edit it
  // leads to; without its edit the label would show the "&" as it stands.
  QLabel* findLabel = kit::MakeLabel(this, 0, Pick(QStringLiteral("查找内容(&N):"), QStringLiteral("Fi&nd what:")));
  grid->addWidget(findLabel, 0, 0);
  find_ = kit::MakeEdit(this, 1152);
  find_->setMinimumWidth(220);
  findLabel->setBuddy(find_);
  grid->addWidget(find_, 0, 1);
  if (replace_) {
    QLabel* withLabel =
        kit::MakeLabel(this, 0, Pick(QStringLiteral("替换为(&P):"), QStringLiteral("Re&place with:")));
    grid->addWidget(withLabel, 1, 0);
    with_ = kit::MakeEdit(this, 1153);
    withLabel->setBuddy(with_);
    grid->addWidget(with_, 1, 1);
  }
  whole_ = kit::MakeCheck(this, 1040, Pick(QStringLiteral("全字匹配(&W)"), QStringLiteral("Match &whole word only")));
  case_ = kit::MakeCheck(this, 1041, Pick(QStringLiteral("区分大小写(&C)"), QStringLiteral("Match &case")));
  auto* options = new QHBoxLayout;
  auto* checks = new QVBoxLayout;
  checks->addWidget(whole_);
  checks->addWidget(case_);
  options->addLayout(checks);
  if (!replace_) {
    QGroupBox* direction = kit::MakeGroup(this, 1072, Pick(QStringLiteral("方向"), QStringLiteral("Direction")));
    up_ = kit::MakeRadio(direction, 1056, Pick(QStringLiteral("向上(&U)"), QStringLiteral("&Up")));
    down_ = kit::MakeRadio(direction, 1057, Pick(QStringLiteral("向下(&D)"), QStringLiteral("&Down")));
    // A radio button starts unchecked, so one direction has to be chosen here. Both radios have
    // the group box as parent, which makes them exclude each other.
    down_->setChecked(true);
    auto* row = new QHBoxLayout(direction);
    row->addWidget(up_);
    row->addWidget(down_);
    options->addWidget(direction);
  }
  auto* left = new QVBoxLayout;
  left->addLayout(grid);
  left->addLayout(options);
  left->addStretch(1);

  auto* buttons = new QVBoxLayout;
  next_ = kit::MakeButton(this, 1, Pick(QStringLiteral("查找下一个(&F)"), QStringLiteral("&Find Next")));
  next_->SetButtonType(CButtonST::BS_DEFPUSHBUTTON);
  next_->setDefault(true);
  buttons->addWidget(next_);
  if (replace_) {
    one_ = kit::MakeButton(this, 1024, Pick(QStringLiteral("替换(&R)"), QStringLiteral("&Replace")));
    all_ = kit::MakeButton(this, 1025, Pick(QStringLiteral("全部替换(&A)"), QStringLiteral("Replace &All")));
    buttons->addWidget(one_);
    buttons->addWidget(all_);
    connect(one_, &QPushButton::clicked, this, &FindReplaceDialog::replaceOne);
    connect(all_, &QPushButton::clicked, this, &FindReplaceDialog::replaceAll);
  }
  CButtonST* cancel = kit::MakeButton(this, 2, Pick(QStringLiteral("取消"), QStringLiteral("Cancel")));
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  connect(next_, &QPushButton::clicked, this, &FindReplaceDialog::findNext);
  // This must end in close(), since that is what sets off WA_DeleteOnClose.
  connect(cancel, &QPushButton::clicked, this, &QDialog::close);
  // textChanged also fires when code sets the text, so the buttons follow a text filled in by the
  // program as well as typing.
  connect(find_, &QLineEdit::textChanged, this, &FindReplaceDialog::UpdateButtons);

  auto* root = new QHBoxLayout(this);
  root->addLayout(left, 1);
  root->addLayout(buttons);
  // The edit has sent no change yet, so the first state of the buttons is set by hand. It has to
  // come after all of them are made.
  UpdateButtons();
}

QString FindReplaceDialog::findText() const { return find_->text(); }

// The find form has no replacement edit and answers with an empty string, the same as a replace
// form whose edit was left empty.
QString FindReplaceDialog::replaceText() const { return with_ ? with_->text() : QString(); }

plc::FindOptions FindReplaceDialog::options() const {
  plc::FindOptions o;
  // Without the Up radio, as in the replace form, the search runs down. In the find form it runs
  // down unless Up is checked.
  o.down = !up_ || !up_->isChecked();
  o.matchCase = case_->isChecked();
  o.wholeWord = whole_->isChecked();
  return o;
}

void FindReplaceDialog::UpdateButtons() {
  // Nothing to look for: no search, and no replace all that could not end.
  const bool any = !find_->text().isEmpty();
  next_->setEnabled(any);
  if (one_) one_->setEnabled(any);
  if (all_) all_->setEnabled(any);
}

}  // namespace plcui
