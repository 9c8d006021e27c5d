/*
 * Edits one parameter value, either by choosing from a list of options or by typing a number. The
 * constructor decides which of the two controls exists, from the record's code, the model and the
 * software version, and OnOk reads whichever one is there. Both ways pass through the same number
 * check against the record's limits. The result members are written only when that check succeeds,
 * so a caller that finds no value knows that nothing was confirmed.
 */
#include "params/servo/ui/CSParaSet1.h"

#include "comm/core/CommTexts.h"
#include "controls/base/CDrawEdit.h"
#include "controls/base/CWEComboBox.h"
#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "params/core/ServoEditors.h"
#include "platform/MessageService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace paramsui {

namespace {
constexpr char kTextKey[] = "SPARASET1";
constexpr int kTextRows = 286;
constexpr int kPo349NoteRow = 161;
}  // namespace

CSParaSet1::CSParaSet1(const SPARA& record, const QString& valueText, uint16_t model, uint16_t version,
                       QWidget* parent)
    : ParamEditorDialog(parent), record_(record), opened_(valueText) {
  setObjectName(QStringLiteral("CSParaSet1"));
  const QStringList texts = langtext::PageTexts(QString::fromLatin1(kTextKey), kTextRows);
  setWindowTitle(texts.value(0));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(18, 14, 18, 12);
  QLabel* title = kit::MakeLabel(this, 1133, record.code + u' ' + record.name);
  title->setAlignment(Qt::AlignCenter);
  root->addWidget(title);
  auto* row = new QHBoxLayout;
  // Either combo_ or edit_ is created, never both; OnOk relies on this and takes the edit field
  // when combo_ is null.
  const std::optional<int> first = params::servo::OptionFirstRow(record.code, model, version);
  if (first) {
    const params::servo::OptionSetup setup =
        params::servo::OptionSetupFor(*first, record.minimum, record.maximum, valueText);
    QStringList items;
    // The options are rows of this dialog's text table; a row beyond its end gives an empty item,
    // so the item positions still match setup.rows.
    for (int r : setup.rows) items << texts.value(r);
    combo_ = kit::MakeCombo(this, 1866, items, setup.selected);
    row->addWidget(combo_, 1);
  } else {
    row->addWidget(kit::MakeLabel(this, 1114, texts.value(1)));
    edit_ = kit::MakeEdit(this, 1135, kit::WithShortcuts(kit::Chars::SignedDecimal), 11);
    edit_->AttachTipText(record.unit + u' ' + record.minimum + QStringLiteral("～") + record.maximum);
    edit_->setText(valueText);
    edit_->setMinimumWidth(140);
    row->addWidget(edit_, 1);
  }
  root->addLayout(row);
  QLabel* note = kit::MakeLabel(this, 1134, texts.value(kPo349NoteRow));
  // The note is created for each record but shown for Po349 only.
  note->setVisible(record.code == u"Po349");
  root->addWidget(note);
  AddButtons(root);
  SetEnterKey(EnterKey::DefaultButton);
}

CSParaSet1::~CSParaSet1() = default;

void CSParaSet1::OnOk() {
  // An option's position is its value: choosing the third item gives "2", which is then checked
  // like typed text.
  const QString text = combo_ ? QString::number(combo_->currentIndex()) : edit_->text();
  const params::servo::NumberResult r = params::servo::CheckNumber(text, record_.minimum, record_.maximum,
                                                                   record_.size, record_.signedFlag);
  const uint8_t lang = g_LanguageType.load();
  // A failed check shows its message and returns without accepting, so the dialog stays open with
  // the entry still in place.
  if (r.check == params::servo::NumberCheck::NotValid) {
    msg::Say(lang, commtext::kEnterValidValue.Zh(), commtext::kEnterValidValue.En());
    return;
  }
  if (r.check == params::servo::NumberCheck::OutOfRange) {
    msg::Say(lang, commtext::kEnterInRange.Zh(), commtext::kEnterInRange.En());
    return;
  }
  value_ = r.value;
  text_ = text;
  // The texts are compared, not the numbers: "05" typed over an opening "5" counts as changed.
  changed_ = text != opened_;
  QDialog::accept();
}

}  // namespace paramsui
