/*
 * Lets the user edit the capture trigger settings, which live in four project globals. The dialog
 * works on a TriggerSettingsModel made from a copy of them: the controls pass texts and selections
 * to the model, the model judges them, and Show and Store carry the outcome back to the fields and
 * the globals. For the inverter family a drive register can be read first, through
 * ReadBeforeOpening, and its value given to the constructor.
 */
#include "scope/ui/CSOSCSetDlg.h"

#include "comm/RegisterLink.h"
#include "comm/RegisterOps.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "controls/base/CWEComboBox.h"
#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "platform/WorkerRunner.h"
#include "project/ProjectNames.h"

#include <QEvent>
#include <QLabel>

namespace scope {

namespace {

TriggerSettings CurrentSettings() {
  TriggerSettings s;
  s.sampleTime = g_ScopeTriggerSampleTime;
  s.triggerObject = g_ScopeTriggerObject;
  s.triggerValue = g_ScopeTriggerValue;
  s.triggerMode = g_ScopeTriggerMode;
  return s;
}

}  // namespace

// Reads register 0x0135 on the worker and passes its value to `done`. For another family, or when
// the drive sequence is not granted, `done` runs at once inside this call with no value, so
// callers must cope with both timings.
void CSOSCSetDlg::ReadBeforeOpening(platform::WorkerRunner& worker, comm::IRegisterLink* ops,
                                    std::function<void(std::optional<uint16_t> f153)> done) {
  if (CaptureFamilyOfProductLine(g_ProductLine.load()) != CaptureFamily::Inverter) {
    done(std::nullopt);
    return;
  }
  drive::Sequence sequence = drive::DriveSequence::Instance().TryAcquireOrSay("scope settings");
  if (!sequence) {
    done(std::nullopt);
    return;
  }
  // The job's result, handed to `finished` with the job's end.
  auto f153 = std::make_shared<std::optional<uint16_t>>();
  // The job keeps a reference to this link, so the link must live until the job has ended.
  comm::IRegisterLink& link = ops ? *ops : comm::ActiveRegisterLink();
  auto job = sequence.Bind([&link, f153] {
    const comm::OpResult r = comm::RegisterOps(link).ReadRegisters(0x01, 0x35, 1);
    // A failed read leaves the optional empty, and `done` is then told that there is no value.
    if (r.ok()) *f153 = r.Value(0);
  });
  // The finish callback shares ownership of the sequence, which keeps the drive reserved after
  // this function has returned.
  auto held = std::make_shared<drive::Sequence>(std::move(sequence));
  worker.Start(std::move(job), [held, f153, done = std::move(done)] {
    // Released before `done` runs, so that whatever `done` starts can take the drive sequence
    // itself.
    held->Release();
    done(*f153);
  });
}

CSOSCSetDlg::CSOSCSetDlg(QWidget* parent, std::optional<uint16_t> f153) : kit::FormDialog(parent) {
  setObjectName(QStringLiteral("CSOSCSetDlg"));
  setFont(kit::FormFont());
  const CaptureFamily family = CaptureFamilyOfProductLine(g_ProductLine.load());
  // A register value handed in for another family is dropped, so the model sees one for the
  // inverter family only.
  model_.emplace(family, CurrentSettings(), family == CaptureFamily::Inverter ? f153 : std::nullopt);
  // The raise to the minimum sample time stays, whatever ends the dialog.
  g_ScopeTriggerSampleTime = model_->settings().sampleTime;

  // The variant says which caption rows and how many modes apply; the controls and their places
  // are the same for each family.
  const TriggerVariant& v = model_->variant();
  const QStringList texts = langtext::PageTexts(QStringLiteral("OSC"), v.textRows);
  setWindowTitle(texts.value(v.titleRow));
  resize(480, 250);

  // Labels 1114..1120: sample time, the total-time formula, "ms", the
  // trigger group, object, value, mode.
  const QRect labelRects[7] = {{16, 20, 80, 22},  {170, 20, 230, 22}, {450, 20, 30, 22}, {16, 60, 120, 22},
                               {30, 96, 80, 22},  {30, 132, 80, 22},  {30, 168, 80, 22}};
  // Control id, caption row and rectangle advance together: i = 2 is label 1116, the third caption
  // row and the third rectangle. The order of the rectangles therefore matters.
  for (int i = 0; i < 7; ++i) {
    QLabel* l = kit::MakeLabel(this, 1114 + i, texts.value(v.firstLabelRow + i));
    kit::Place(l, labelRects[i]);
    kit::FitCaption(l);
  }
  sampleTime_ = kit::MakeEdit(this, 1066, kit::Only(kit::Chars::Digits), 5);
  kit::Place(sampleTime_, QRect(100, 18, 64, 24));
  totalTime_ = kit::MakeEdit(this, 1068);
  totalTime_->setReadOnly(true);
  kit::Place(totalTime_, QRect(390, 18, 58, 24));
  object_ = kit::MakeCombo(this, 1069, TriggerObjectItems(v, texts, g_DeviceModelCode.load(), g_LanguageType.load()),
                           model_->objectSelection);
  kit::Place(object_, QRect(120, 94, 220, 24));
  value_ = kit::MakeEdit(this, 1070, kit::Only(kit::Chars::DigitsMinus), 7);
  kit::Place(value_, QRect(120, 130, 120, 24));
  QStringList modes;
  for (int i = 0; i < v.modeCount; ++i) modes << texts.value(v.firstModeRow + i);
  mode_ = kit::MakeCombo(this, 1071, modes, model_->modeSelection);
  kit::Place(mode_, QRect(120, 166, 220, 24));

  CButtonST* ok = kit::MakeButton(this, 1, langtext::Pick(QStringLiteral("确定"), QStringLiteral("OK")));
  CButtonST* cancel = kit::MakeButton(this, 2, langtext::Pick(QStringLiteral("取消"), QStringLiteral("Cancel")));
  kit::Place(ok, QRect(370, 130, 90, 30));
  kit::Place(cancel, QRect(370, 170, 90, 30));
  connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
  connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);

  // Connected after the combo has its first selection, so building the dialog does not run this.
  // The value's tip depends on the object chosen and is renewed with it.
  connect(object_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
    model_->objectSelection = i;
    value_->AttachTipText(model_->valueTooltip());
  });
  connect(mode_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
    model_->modeSelection = i;
    value_->setEnabled(model_->valueEnabled());
  });
  // Losing the focus is what starts the check of these two fields, by way of eventFilter.
  for (CDrawEdit* e : {sampleTime_, value_}) e->installEventFilter(this);
  SetFocusSink(kit::FindControl(this, 1114));
  Show();
}

// Brings the edits in line with the model, which may have changed the texts it was given. The
// combos are not touched: their selections flow from the control to the model.
void CSOSCSetDlg::Show() {
  sampleTime_->setText(model_->sampleTimeText);
  sampleTime_->AttachTipText(model_->sampleTimeTooltip());
  totalTime_->setText(model_->totalTimeText);
  value_->setText(model_->valueText);
  value_->AttachTipText(model_->valueTooltip());
  value_->setEnabled(model_->valueEnabled());
}

void CSOSCSetDlg::Store() {
  const TriggerSettings& s = model_->settings();
  g_ScopeTriggerSampleTime = s.sampleTime;
  g_ScopeTriggerObject = s.triggerObject;
  g_ScopeTriggerValue = s.triggerValue;
  g_ScopeTriggerMode = s.triggerMode;
}

// The event is passed on to the base class after the check, so the edit still gets its own focus
// handling.
bool CSOSCSetDlg::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusOut && (watched == sampleTime_ || watched == value_)) LeaveEdit();
  return kit::FormDialog::eventFilter(watched, e);
}

void CSOSCSetDlg::LeaveEdit() {
  // The check's own message box takes the focus: no second check then.
  if (checking_) return;
  checking_ = true;
  model_->sampleTimeText = sampleTime_->text();
  // Both texts go to the model, whichever field was left, so it judges them together.
  model_->valueText = value_->text();
  const std::optional<TriggerSettingsModel::Refusal> refused = model_->LeaveEdit();
  Show();
  // Each field is stored as soon as it was accepted.
  g_ScopeTriggerSampleTime = model_->settings().sampleTime;
  // The fields already show the model's texts when the message appears. The focus then returns to
  // the refused field, and checking_ is still set at that point, so the move cannot start another
  // check.
  if (refused) {
    msg::Say(g_LanguageType.load(), refused->message);
    (refused->focus == 1066 ? sampleTime_ : value_)->setFocus(Qt::OtherFocusReason);
  }
  checking_ = false;
}

// Leaves the dialog open when the model does not agree to close: the fields and globals then take
// the model's state before its message, if it has one, is shown.
void CSOSCSetDlg::accept() {
  if (checking_) return;
  model_->valueText = value_->text();
  model_->objectSelection = object_->currentIndex();
  model_->modeSelection = mode_->currentIndex();
  const TriggerSettingsModel::OkResult r = model_->Ok();
  if (!r.closed) {
    Show();
    Store();
    if (r.message) msg::Say(g_LanguageType.load(), *r.message);
    return;
  }
  Store();
  // The flag is only ever raised here, so changes noted elsewhere in the project are kept.
  if (r.modified) g_ProjectModified = 1;
  kit::FormDialog::accept();
}

// The model settles what remains after a cancel, and its sample time and trigger value are written
// back. The globals for object and mode are not written here, so a selection merely made in the
// combos is dropped.
void CSOSCSetDlg::reject() {
  model_->Cancel();
  g_ScopeTriggerSampleTime = model_->settings().sampleTime;
  g_ScopeTriggerValue = model_->settings().triggerValue;
  kit::FormDialog::reject();
}

}  // namespace scope
