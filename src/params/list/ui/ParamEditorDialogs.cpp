/*
 * Builds the modal editors for a single parameter, pairing Qt controls with a model object that
 * supplies start values and judges the entry. OK calls the class's OnOk, which hands the control
 * state to the model and the model's answer to Finish; only an answer with close set is stored and
 * ends the dialog. Cancel bypasses that path and leaves the outcome as constructed. RunParamEditor
 * picks the class by kind, runs it and returns the outcome. For a PLC point the number editor
 * works without its model and instead reads and writes g_PlcItems under the mutex.
 */
#include "params/list/ui/ParamEditorDialogs.h"

#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "controls/base/CWEComboBox.h"
#include "controls/base/WheelGuard.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/LanguageTexts.h"
#include "core/PlcItems.h"
#include "core/RuntimeFlags.h"
#include "params/core/InverterCodec.h"
#include "platform/ui/DialogRunner.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <mutex>

using langtext::Pick;
using params::inverter::EditInput;
using params::inverter::EditOutcome;

namespace paramsui {

namespace {

// The design texts of the bit boxes and labels, where no language row
// replaces them.
struct BitTemplate {
  // Entry b of boxIds and of design belongs to bit b, and the number that opens a design text is
  // that bit's weight: entry 0 is 1, entry 12 is 4096. Only the first count entries are filled;
  // the rest are zero or null and must not be used.
  int boxIds[13];
  const char16_t* design[13];
  const char16_t* label;
  int count;
};

constexpr BitTemplate kBits3{{1207, 1208, 1209, 1212, 1213, 1214, 1215, 1216, 1217, 1218, 1219, 1220, 1221},
                             {u"1：当前输出转速", u"2：输出电流", u"4：输出电压", u"8：直流母线电压", u"16：PID反馈值",
                              u"32：温度", u"64：计数值", u"128：线速度", u"256： PID设定值", u"512：显示纱长",
                              u"1024：摆频中心频率", u"2048：输出功率", u"4096：输出转矩"},
                             u"0：当前输出功率/功能码",
                             13};
// The ids are not consecutive, so a box's bit can't be computed from its id; the position in the
// table decides it.
constexpr BitTemplate kBits4{{1210, 1211, 1937, 1938, 1939, 1222, 1223, 1224, 1225, 1226},
                             {u"1：控制面板点动", u"2：目标转速", u"4：直流母线电压", u"8：PID反馈", u"16：温度",
                              u"32：计数值", u"64：PID设定值", u"128：显示纱长", u"256：摆频中心频率", u"512：设定转矩"},
                             u"0：频率/功能码",
                             10};
constexpr BitTemplate kBits5{{2264, 2265, 2266, 2267},
                             {u"1：控制面板点动", u"2：目标转速", u"4：直流母线电压", u"8：PID反馈"},
                             u"0：频率/功能码",
                             4};

// Any kind other than 3 or 4 falls to the four-box table; the classes built on BitMaskDialog pass
// 3, 4 or 5.
const BitTemplate& BitsOf(int kind) { return kind == 3 ? kBits3 : kind == 4 ? kBits4 : kBits5; }

QLabel* Heading(QWidget* parent, int id, const QString& text) {
  QLabel* l = kit::MakeLabel(parent, id, text);
  l->setAlignment(Qt::AlignCenter);
  return l;
}

}  // namespace

// ---- common -------------------------------------------------------------------

ParamEditorDialog::ParamEditorDialog(QWidget* parent) : kit::FormDialog(parent) {
  setFont(kit::FormFont());
  kit::PaintWhite(this);
}

// The return value only tells how the dialog ended; what was entered is read from outcome()
// afterwards.
int ParamEditorDialog::DoModal() { return dlg::Exec(*this); }

// OK is wired to OnOk and not to accept(), so an editor can refuse the entry and stay open. OnOk
// is virtual and is looked up at the click, when the derived object is complete.
void ParamEditorDialog::AddButtons(QBoxLayout* into) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  CButtonST* ok = kit::MakeButton(this, 1, Pick(QStringLiteral("确定"), QStringLiteral("OK")));
  CButtonST* cancel = kit::MakeButton(this, 2, Pick(QStringLiteral("取消"), QStringLiteral("Cancel")));
  for (CButtonST* b : {ok, cancel}) {
    b->setMinimumSize(82, 30);
    kit::FitCaption(b);
    row->addWidget(b);
  }
  ok->setDefault(true);
  // Kept for showEvent, which may move the focus here; a dialog that never calls AddButtons leaves
  // it null and that step is skipped.
  ok_ = ok;
  connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  into->addLayout(row);
}

void ParamEditorDialog::showEvent(QShowEvent* e) {
  // The dialog opens with the focus where its own code put it, or else on
  // the first control in the tab order, unless that is a list: a list holds
  // the focus only once the user clicks or tabs into it, so a wheel turn
  // over a list nobody chose scrolls past it and never changes the value.
  // OK takes the focus instead (Enter still confirms, Tab reaches the list).
  QWidget* first = focusWidget();
  // Runs only if no control was given the focus yet. The focus chain is a ring, so arriving back
  // at the dialog itself means that nothing suitable was found. isVisibleTo is used because the
  // children are not yet really visible while the dialog is being shown.
  for (QWidget* w = nextInFocusChain(); first == nullptr && w != this; w = w->nextInFocusChain()) {
    if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisibleTo(this) && w->isEnabled()) first = w;
  }
  bool list = false;
  // The parents are checked as well, since the focus may lie on an inner child of a list control,
  // such as its edit field.
  for (QWidget* w = first; w != nullptr && w != this && !list; w = w->parentWidget()) list = kit::IsWheelValueControl(w);
  if (list && ok_ != nullptr) ok_->setFocus(Qt::OtherFocusReason);
  kit::FormDialog::showEvent(e);
}

void ParamEditorDialog::Finish(const EditOutcome& o) {
  if (!o.close) return;  // refused: the message was shown, the dialog stays
  // Stored before accept() ends the modal loop, so the caller finds the outcome in place when
  // DoModal returns.
  outcome_ = o;
  QDialog::accept();
}

// ---- CIParaSet1 -------------------------------------------------------------------

CIParaSet1::CIParaSet1(const EditInput& input, QWidget* parent) : ParamEditorDialog(parent), editor_(input) {
  Build(editor_.Heading(), editor_.Hint(), input.valueText);
}

CIParaSet1::CIParaSet1(const PlcValueEdit& point, QWidget* parent)
    : ParamEditorDialog(parent), editor_(params::inverter::EditInput{}), plc_(true), point_(point) {
  // The model made from an empty input above is never consulted in this mode; it exists only
  // because the member needs a value.
  plcIndex_ = point.row;
  _Struct_PLCARRAY item;
  {
    // The item is copied under the lock and the widgets are built after it is released, so the
    // mutex is not held during UI work.
    std::lock_guard lock(PlcItemsMutex());
    if (plcIndex_ >= 0 && plcIndex_ < static_cast<int>(g_PlcItems.size()))
      item = g_PlcItems[static_cast<std::size_t>(plcIndex_)];
    else
      plcIndex_ = -1;
  }
  // The hint reads unit, space, then the range: a unit of Hz with limits 0 and 50 gives "Hz 0～50".
  // For a row outside the list the item stays default-constructed, and the index of -1 keeps OnOk
  // away from the list.
  Build(item[_Struct_PLCARRAY::kName],
        item[_Struct_PLCARRAY::kUnit] + u' ' + item[_Struct_PLCARRAY::kMinimum] + QStringLiteral("～") +
            item[_Struct_PLCARRAY::kMaximum],
        point.value);
}

CIParaSet1::~CIParaSet1() = default;

// Shared by both constructors. It reads plc_ to choose the permitted characters, so plc_ must be
// set beforehand, which the initializer lists do.
void CIParaSet1::Build(const QString& heading, const QString& hint, const QString& value) {
  setObjectName(QStringLiteral("CIParaSet1"));
  const QStringList texts = langtext::PageTexts(QString::fromLatin1(params::inverter::kNumberTextKey),
                                                params::inverter::kNumberTextRows);
  setWindowTitle(texts.value(0));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(18, 14, 18, 12);
  root->addWidget(Heading(this, 1936, heading));
  auto* row = new QHBoxLayout;
  QLabel* label = kit::MakeLabel(this, 1114, texts.value(1));
  // ClickFocus does not include the tab bit, so the search in showEvent passes over this label.
  label->setFocusPolicy(Qt::ClickFocus);
  SetFocusSink(label);
  row->addWidget(label);
  edit_ = kit::MakeEdit(this, 1932,
                        kit::WithShortcuts(plc_ ? kit::Chars::SignedDecimal : kit::Chars::DigitsDot), 11);
  edit_->AttachTipText(hint);
  edit_->setText(value);
  edit_->setMinimumWidth(140);
  row->addWidget(edit_, 1);
  root->addLayout(row);
  AddButtons(root);
  SetEnterKey(EnterKey::DefaultButton);
  setMinimumWidth(320);
  // Giving the field the focus here makes showEvent leave it alone, and with everything selected
  // the first key typed replaces the old value.
  edit_->setFocus();
  edit_->selectAll();
}

void CIParaSet1::OnOk() {
  if (!plc_) {
    Finish(editor_.Ok(edit_->text()));
    return;
  }
  // A PLC data point: its own decimals and limits.
  QString decimals;
  {
    // The list may have changed while the dialog was open, so the index is tested again. The lock
    // covers just this read and is gone before a message is shown.
    std::lock_guard lock(PlcItemsMutex());
    if (plcIndex_ >= 0 && plcIndex_ < static_cast<int>(g_PlcItems.size()))
      decimals = g_PlcItems[static_cast<std::size_t>(plcIndex_)][_Struct_PLCARRAY::kDecimals];
  }
  const params::inverter::PlcNumberResult r =
      params::inverter::CheckPlcNumber(edit_->text(), decimals, point_.minimum, point_.maximum);
  const uint8_t lang = g_LanguageType.load();
  if (r.check == params::inverter::NumberCheck::NotValid) {
    msg::Say(lang, params::inverter::EnterValidValueText());
    return;
  }
  if (r.check == params::inverter::NumberCheck::OutOfRange) {
    msg::Say(lang, params::inverter::OutOfRangeText());
    return;
  }
  EditOutcome o;
  o.close = true;
  // An unchanged text still closes the dialog but does not count as accepted: if the point showed
  // 5.00 and the checked text is 5.00 again, nothing is written to the list. The comparison is by
  // text, so a different spelling of the same number counts as a change.
  o.accepted = r.text != point_.value;
  o.text = r.text;
  if (o.accepted) {
    // The lock was dropped after the first read, so the range test is repeated; if the row has
    // gone, the write is skipped although the outcome still reports the text.
    std::lock_guard lock(PlcItemsMutex());
    if (plcIndex_ >= 0 && plcIndex_ < static_cast<int>(g_PlcItems.size()))
      g_PlcItems[static_cast<std::size_t>(plcIndex_)][_Struct_PLCARRAY::kCurrentValue] = r.text;
  }
  Finish(o);
}

// ---- CIParaSet2 -------------------------------------------------------------------

CIParaSet2::CIParaSet2(const EditInput& input, QWidget* parent) : ParamEditorDialog(parent), editor_(input) {
  setObjectName(QStringLiteral("CIParaSet2"));
  const QStringList texts = langtext::PageTexts(editor_.TextKey(), editor_.TextRows());
  setWindowTitle(texts.value(0));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(18, 14, 18, 12);
  root->addWidget(Heading(this, 1934, input.code + u' ' + input.name));
  auto* row = new QHBoxLayout;
  QLabel* label = kit::MakeLabel(this, 1114, texts.value(1));
  label->setFocusPolicy(Qt::ClickFocus);
  SetFocusSink(label);
  row->addWidget(label);
  // The items are built from the same texts as the title, and OnOk hands back only the row index,
  // so the order of the items must stay as the model gave it.
  combo_ = kit::MakeCombo(this, 1935, editor_.Items(texts), editor_.Selection());
  combo_->setMinimumWidth(220);
  row->addWidget(combo_, 1);
  root->addLayout(row);
  AddButtons(root);
  SetEnterKey(EnterKey::DefaultButton);
}

void CIParaSet2::OnOk() { Finish(editor_.Ok(combo_->currentIndex())); }

// ---- CIParaSet3, 4, 5 ---------------------------------------------------------------

BitMaskDialog::BitMaskDialog(int kind, const EditInput& input, QWidget* parent)
    : ParamEditorDialog(parent), editor_(kind, input) {
  setObjectName(QStringLiteral("CIParaSet%1").arg(kind));
  const params::inverter::BitLayout& layout = editor_.layout();
  const QStringList texts = langtext::PageTexts(layout.textKey, layout.textRows);
  setWindowTitle(texts.value(0));
  const BitTemplate& t = BitsOf(kind);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(18, 14, 18, 12);
  QString labelText = texts.value(layout.labelRow);
  // A missing row yields an empty string from value(), and the built-in design text takes its
  // place; the box captions below do the same.
  if (labelText.isEmpty()) labelText = QString::fromUtf16(t.label);
  QLabel* label = kit::MakeLabel(this, 1114, labelText);
  label->setFocusPolicy(Qt::ClickFocus);
  SetFocusSink(label);
  root->addWidget(label);
  auto* grid = new QGridLayout;
  const uint32_t checked = editor_.CheckedAtOpening();
  // Rounded up so that two columns hold all boxes, filled downwards: 13 boxes give 7 rows, with
  // bits 0 to 6 in the first column and 7 to 12 in the second; 10 give 5 rows and 4 give 2.
  const int rows = (t.count + 1) / 2;
  // Bounded by both tables, because the template supplies the ids and the layout supplies the
  // visibility.
  for (int b = 0; b < t.count && b < static_cast<int>(layout.boxes.size()); ++b) {
    QString caption = editor_.BoxText(b, texts);
    if (caption.isEmpty()) caption = QString::fromUtf16(t.design[b]);
    QCheckBox* box = kit::MakeCheck(this, t.boxIds[b], caption);
    box->setChecked((checked >> b & 1u) != 0);
    // A hidden box is still created, checked from the opening value and kept in boxes_, so its bit
    // passes through OK unchanged though the user can't see it.
    box->setVisible(layout.boxes[static_cast<std::size_t>(b)].visible);
    grid->addWidget(box, b % rows, b / rows);
    // Appended for each bit without gaps, so the index in boxes_ equals the bit number; OnOk
    // depends on this.
    boxes_.push_back(box);
  }
  root->addLayout(grid);
  AddButtons(root);
  SetEnterKey(EnterKey::DefaultButton);
}

void BitMaskDialog::OnOk() {
  // The mask is rebuilt from zero: boxes 0 and 3 checked give 1 + 8 = 9. Bits that have no box are
  // therefore not part of what the model receives.
  uint32_t checked = 0;
  for (std::size_t b = 0; b < boxes_.size(); ++b)
    if (boxes_[b]->isChecked()) checked |= 1u << b;
  Finish(editor_.Ok(checked));
}

// ---- CIParaSet6 -----------------------------------------------------------------------

CIParaSet6::CIParaSet6(const EditInput& input, QWidget* parent) : ParamEditorDialog(parent), editor_(input) {
  setObjectName(QStringLiteral("CIParaSet6"));
  const QStringList texts = langtext::PageTexts(QStringLiteral("IPARASET6"), 17);
  setWindowTitle(texts.value(0));
  const params::inverter::DigitLayout& l = editor_.layout();
  // Taken from the model before the lists are built, to preselect one entry in each; x and y are
  // separate indices.
  const params::inverter::DigitSelection sel = editor_.Selection();
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(18, 14, 18, 12);
  QLabel* heading = Heading(this, 2269, input.code + u' ' + input.name);
  heading->setFocusPolicy(Qt::ClickFocus);
  SetFocusSink(heading);
  root->addWidget(heading);
  auto* grid = new QGridLayout;
  grid->addWidget(kit::MakeLabel(this, 2271, texts.value(l.labelXRow)), 0, 0);
  x_ = kit::MakeCombo(this, 2272, editor_.XItems(texts), sel.x);
  grid->addWidget(x_, 0, 1);
  grid->addWidget(kit::MakeLabel(this, 2270, texts.value(l.labelYRow)), 1, 0);
  y_ = kit::MakeCombo(this, 2273, editor_.YItems(texts), sel.y);
  grid->addWidget(y_, 1, 1);
  for (CWEComboBox* c : {x_, y_}) c->setMinimumWidth(200);
  root->addLayout(grid);
  AddButtons(root);
  SetEnterKey(EnterKey::DefaultButton);
}

// The order matters: the x index goes first, then y, and swapping them would still compile as both
// are plain indices.
void CIParaSet6::OnOk() { Finish(editor_.Ok(x_->currentIndex(), y_->currentIndex())); }

// ---- by kind ------------------------------------------------------------------------------

std::optional<EditOutcome> RunParamEditor(int kind, const EditInput& input, QWidget* parent) {
  // The pointer owns the dialog even when it has a parent; deleting it on return also removes it
  // from the parent's children, so dialogs don't pile up there.
  std::unique_ptr<ParamEditorDialog> d;
  switch (kind) {
    case 1: d = std::make_unique<CIParaSet1>(input, parent); break;
    case 2: d = std::make_unique<CIParaSet2>(input, parent); break;
    case 3: d = std::make_unique<CIParaSet3>(input, parent); break;
    case 4: d = std::make_unique<CIParaSet4>(input, parent); break;
    case 5: d = std::make_unique<CIParaSet5>(input, parent); break;
    case 6: d = std::make_unique<CIParaSet6>(input, parent); break;
    // Returns before any dialog is shown, so an empty optional means that no editor exists, while
    // a cancelled editor still returns an outcome.
    default: return std::nullopt;
  }
  d->DoModal();
  // outcome() returns a reference into the dialog; the optional takes a copy before the dialog is
  // destroyed.
  return d->outcome();
}

}  // namespace paramsui
