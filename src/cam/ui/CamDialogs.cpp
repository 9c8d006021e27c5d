/*
 * Collects the input for adding rows to a cam table and for editing one of its points. A derived
 * constructor makes its edits first and passes them to Build, which adds the labels and buttons,
 * fixes the size and fetches a background of that size. The OK button calls the virtual OnOk,
 * which either reports a refusal and leaves the dialog open, or stores the values and accepts. The
 * caller reads the getters after an accepted run.
 */
#include "cam/ui/CamDialogs.h"

#include "cam/core/CamTable.h"
#include "cloud/ui/CloudDialog.h"
#include "cloud/ui/CloudPictures.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "platform/MessageService.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace camui {

namespace {

// A hot picture number of 0 gives a plain button captioned by id: 1 is OK, any other id Cancel.
// Otherwise the caption comes from the hot picture, and the normal one supplies only its image.
CButtonST* PictureButton(QWidget* parent, int id, int hot, int normal) {
  if (hot == 0) return kit::MakeButton(parent, id, id == 1 ? QStringLiteral("OK") : QStringLiteral("Cancel"));
  const cloudui::ButtonPicture h = cloudui::PictureOf(hot);
  const cloudui::ButtonPicture n = cloudui::PictureOf(normal);
  return kit::MakeButton(parent, id, h.caption, h.image, n.image, kit::ImagePlace::Left);
}

// The text a value of the point dialog shows.
QString ValueText(double v) { return QString::number(v, 'g', 15); }

}  // namespace

CamDialog::CamDialog(QWidget* parent) : kit::FormDialog(parent) {
  setFont(kit::FormFont());
  setAttribute(Qt::WA_StyledBackground, false);
}

// Row 0 of the texts is the title and row i + 1 the label of edit i, so two labels need 3 rows.
// `edits` is indexed along with `labelIds` and must be at least as long.
void CamDialog::Build(const char* key, int rows, const std::vector<int>& labelIds, const std::vector<CDrawEdit*>& edits) {
  const QStringList texts = langtext::PageTexts(QString::fromLatin1(key), rows);
  setWindowTitle(texts.value(0));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(24, 20, 24, 14);
  root->setSpacing(14);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(10);
  QLabel* first = nullptr;
  for (std::size_t i = 0; i < labelIds.size(); ++i) {
    QLabel* label = kit::MakeLabel(this, labelIds[i], texts.value(static_cast<int>(i) + 1));
    label->setAttribute(Qt::WA_TranslucentBackground);
    if (!first) first = label;
    grid->addWidget(label, static_cast<int>(i), 0);
    edits[i]->setMinimumWidth(150);
    grid->addWidget(edits[i], static_cast<int>(i), 1);
  }
  grid->setColumnStretch(1, 1);
  root->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  CButtonST* ok = PictureButton(this, 1, cloudui::ByLanguage(590, 592), cloudui::ByLanguage(589, 591));
  CButtonST* cancel = PictureButton(this, 2, cloudui::ByLanguage(586, 588), cloudui::ByLanguage(585, 587));
  for (CButtonST* b : {ok, cancel}) {
    b->setMinimumSize(82, 36);
    kit::FitCaption(b);
    buttons->addWidget(b);
  }
  ok->setDefault(true);
  // The virtual call is made at click time, when the derived object is complete, so its own OnOk
  // runs.
  connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  root->addLayout(buttons);
  if (first) {
    first->setFocusPolicy(Qt::ClickFocus);
    SetFocusSink(first);
  }
  adjustSize();
  // At least 260 wide, with the height left to the hint: 220 x 130 becomes 260 x 130. The size
  // must be final before the background is fetched, since size() is passed to it.
  setFixedSize(sizeHint().expandedTo(QSize(260, 0)));
  background_ = cloudui::BackgroundPicture(size());
}

void CamDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // White goes down first, so the dialog still has a light ground when there is no picture.
  p.fillRect(rect(), Qt::white);
  if (!background_.isNull()) p.drawPixmap(rect(), background_);
}

CAddItem::CAddItem(QWidget* parent) : CamDialog(parent) {
  setObjectName(QStringLiteral("CAddItem"));
  edit_ = kit::MakeEdit(this, 1881, kit::WithShortcuts(kit::Chars::Digits), 10);
  edit_->setText(QStringLiteral("1"));
  Build("ECAMSET", 2, {1114}, {edit_});
  edit_->setFocus(Qt::OtherFocusReason);
  edit_->selectAll();
}

void CAddItem::OnOk() {
  bool ok = false;
  const QString text = edit_->text().trimmed();
  const long long n = text.toLongLong(&ok);
  // The text is parsed as 64 bits, so 3000000000 converts and is then refused by the range test
  // instead of being cut to an int. Zero passes here and reaches the caller.
  if (!ok || n > std::numeric_limits<int>::max() || n < std::numeric_limits<int>::min()) {
    msg::Say(g_LanguageType.load(), QStringLiteral("请输入一个整数。"), QStringLiteral("Please enter an integer."));
    edit_->setFocus(Qt::OtherFocusReason);
    return;
  }
  rowCount_ = static_cast<int>(n);
  accept();
}

// The opening values are kept apart from the results: a reset goes back to them, while master_ and
// slave_ change only on an accepted OK.
CBoxEditDlg::CBoxEditDlg(double master, double slave, QWidget* parent)
    : CamDialog(parent), openedMaster_(master), openedSlave_(slave), master_(master), slave_(slave) {
  setObjectName(QStringLiteral("CBoxEditDlg"));
  masterEdit_ = kit::MakeEdit(this, 1879, kit::WithShortcuts(kit::Chars::DigitsMinus), 11);
  slaveEdit_ = kit::MakeEdit(this, 1880, kit::WithShortcuts(kit::Chars::DigitsMinus), 11);
  masterEdit_->AttachTipText(QStringLiteral("0～2147483647"));
  slaveEdit_->AttachTipText(QStringLiteral("-2147483648～2147483647"));
  // Fifteen significant digits show a 32-bit value whole: -2147483648 appears without an exponent.
  masterEdit_->setText(ValueText(master));
  slaveEdit_->setText(ValueText(slave));
  Build("ECAMSET2", 3, {1114, 1115}, {masterEdit_, slaveEdit_});
  masterEdit_->setFocus(Qt::OtherFocusReason);
}

void CBoxEditDlg::OnOk() {
  const cam::CamEntry e = cam::CheckCamPointEntry(masterEdit_->text(), slaveEdit_->text());
  // Resets are applied before the message, so the restored value is already in the field when the
  // refusal is shown.
  if (e.resetMaster) masterEdit_->setText(ValueText(openedMaster_));
  if (e.resetSlave) slaveEdit_->setText(ValueText(openedSlave_));
  if (e.check != cam::CamEntryCheck::Ok) {
    msg::Say(g_LanguageType.load(), cam::CamEntryMessage(e.check));
    return;
  }
  master_ = e.master;
  slave_ = e.slave;
  accept();
}

}  // namespace camui
