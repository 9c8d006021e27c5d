/*
 * Builds two combo box dialogs that turn a parameter's value text into list selections and, on OK,
 * the selections into two bytes. Each constructor picks a layout by code and model, parses the
 * text to a number and derives the starting indexes; OnOk passes the current indexes back through
 * the same layout_, which must therefore not change while the dialog lives. result_ stays empty
 * until an accepted OK, and the hooks installed at the end take an empty result as a cancel.
 */
#include "params/servo/ui/CSParaSet2.h"

#include "comm/core/CommTexts.h"
#include "controls/base/CWEComboBox.h"
#include "controls/core/TypedListHooks.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "params/core/ServoCodec.h"
#include "platform/MessageService.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace paramsui {

namespace {

void SayRange() {
  msg::Say(g_LanguageType.load(), commtext::kEnterInRange.Zh(), commtext::kEnterInRange.En());
}

// The value a composite text holds; a text without value (or unreadable)
// opens the editor at 0.
uint32_t ValueOf(const QString& text, params::servo::Kind kind, uint16_t model) {
  // Kind and model together select how the text is read. Because each status other than Ok gives
  // 0, callers cannot tell a real 0 from unreadable text.
  const params::servo::Parsed p = params::servo::Parse(text, params::servo::Type{kind, model});
  return p.status == params::servo::ParseStatus::Ok ? p.value : 0;
}

QLabel* Title(QWidget* parent, int id, const QString& code, const QString& name) {
  QLabel* l = kit::MakeLabel(parent, id, code + u' ' + name);
  l->setAlignment(Qt::AlignCenter);
  return l;
}

}  // namespace

CSParaSet2::CSParaSet2(const QString& code, const QString& name, const QString& valueText, uint16_t model,
                       QWidget* parent)
    : ParamEditorDialog(parent), layout_(params::servo::TwoParamLayoutFor(code, model)) {
  setObjectName(QStringLiteral("CSParaSet2"));
  const QStringList texts = langtext::PageTexts(QStringLiteral("SPARASET2"), 231);
  // value() gives an empty string for an index past the end, so a short text page leaves captions
  // blank instead of stopping the program.
  setWindowTitle(texts.value(0));
  // Worked out before the combos are made, since MakeCombo takes the starting index along with the
  // texts.
  const params::servo::TwoParamSelection sel =
      params::servo::TwoParamSelectionFor(layout_, ValueOf(valueText, params::servo::Kind::TwoParam, model));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(18, 14, 18, 12);
  root->addWidget(Title(this, 1138, code, name));
  auto* grid = new QGridLayout;
  // The low value's row above the high value's.
  grid->addWidget(kit::MakeLabel(this, 1140, texts.value(layout_.lowLabel)), 0, 0);
  low_ = kit::MakeCombo(this, 1786, params::servo::ComboTexts(layout_.low, texts), sel.low);
  grid->addWidget(low_, 0, 1);
  grid->addWidget(kit::MakeLabel(this, 1139, texts.value(layout_.highLabel)), 1, 0);
  high_ = kit::MakeCombo(this, 2074, params::servo::ComboTexts(layout_.high, texts), sel.high);
  grid->addWidget(high_, 1, 1);
  grid->setColumnStretch(1, 1);
  root->addLayout(grid);
  AddButtons(root);
  SetEnterKey(EnterKey::DefaultButton);
}

// The high index is passed first although the low list stands on top. A refused pair shows the
// range message and leaves the dialog open with result_ untouched.
void CSParaSet2::OnOk() {
  const auto bytes = params::servo::TwoParamResult(layout_, high_->currentIndex(), low_->currentIndex());
  if (!bytes) {
    SayRange();
    return;
  }
  result_ = bytes;
  QDialog::accept();
}

// model_ is kept, unlike in CSParaSet2, because FourParamResult needs the model again on OK.
CSParaSet3::CSParaSet3(const QString& code, const QString& name, const QString& valueText, uint16_t model,
                       QWidget* parent)
    : ParamEditorDialog(parent), layout_(params::servo::FourParamLayoutFor(code, model)), model_(model) {
  setObjectName(QStringLiteral("CSParaSet3"));
  const QStringList texts = langtext::PageTexts(QStringLiteral("SPARASET3"), 163);
  setWindowTitle(texts.value(0));
  const std::array<int, 4> sel = params::servo::FourParamSelectionFor(
      layout_, ValueOf(valueText, params::servo::Kind::FourParam, model), model);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(18, 14, 18, 12);
  root->addWidget(Title(this, 1151, code, name));
  auto* grid = new QGridLayout;
  // Digits D, C, B, A: D at the bottom, A at the top.
  constexpr int kCombos[4] = {2075, 1865, 1788, 1868};
  // Parallel to kCombos, fixed, layout_.labels, layout_.digits and sel: index 0 is D and index 3
  // is A in all of them, so a reordering must cover every one.
  constexpr int kLabels[4] = {1152, 1153, 1145, 1146};
  const QString fixed[4] = {QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")};
  for (int d = 0; d < 4; ++d) {
    const auto k = static_cast<std::size_t>(d);
    // A negative label index means the layout has no text of its own for this digit, and the plain
    // letter is shown.
    QString label = layout_.labels[k] >= 0 ? texts.value(layout_.labels[k]) : fixed[d];
    // Comes after the choice above so that it also blanks a label taken from the texts; D's list
    // is still shown.
    if (d == 0 && layout_.emptyLabelD) label.clear();
    // Turns the D-first order upside down: d = 0 lands in row 3, d = 3 in row 0.
    const int gridRow = 3 - d;
    grid->addWidget(kit::MakeLabel(this, kLabels[d], label), gridRow, 0);
    digits_[k] = kit::MakeCombo(this, kCombos[d], params::servo::ComboTexts(layout_.digits[k], texts), sel[k]);
    grid->addWidget(digits_[k], gridRow, 1);
  }
  grid->setColumnStretch(1, 1);
  root->addLayout(grid);
  AddButtons(root);
  SetEnterKey(EnterKey::DefaultButton);
}

void CSParaSet3::OnOk() {
  std::array<int, 4> idx{};
  for (std::size_t k = 0; k < 4; ++k) idx[k] = digits_[k]->currentIndex();
  const auto bytes = params::servo::FourParamResult(layout_, idx, model_);
  if (!bytes) {
    SayRange();
    return;
  }
  result_ = bytes;
  QDialog::accept();
}

// Writes into the shared hooks object, so a later installation replaces these two. The lambdas
// capture nothing and read the device model at each opening, which lets a model change take effect
// without installing again.
void InstallServoStickEditors() {
  ListCtrlEx::TypedListHooks& hooks = ListCtrlEx::SharedHooks();
  hooks.twoParamDialog = [](const ListCtrlEx::ParamTexts& p, int& x, int& y) {
    CSParaSet2 dlg(p.code, p.name, p.value, g_DeviceModelCode.load());
    dlg.DoModal();
    // On a cancel the caller's x and y keep their values.
    if (!dlg.result()) return false;
    x = dlg.result()->high;
    y = dlg.result()->low;
    return true;
  };
  hooks.fourParamDialog = [](const ListCtrlEx::ParamTexts& p, int& high, int& low) {
    CSParaSet3 dlg(p.code, p.name, p.value, g_DeviceModelCode.load());
    dlg.DoModal();
    if (!dlg.result()) return false;
    high = dlg.result()->high;
    low = dlg.result()->low;
    return true;
  };
}

}  // namespace paramsui
