#include "pages/engine/ui/SettingForm.h"

#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "controls/base/CWEComboBox.h"
#include "controls/base/FormKit.h"
#include "core/AppGlobals.h"
#include "pages/engine/ui/FormBinder.h"
#include "pages/engine/ui/PageArt.h"
#include "pages/engine/ui/TransferJob.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace pagesui {

namespace {

using pages::Kind;
using pages::ValueSpec;

bool IsUploadButton(const pages::PageDescriptor& spec, int button) {
  for (const pages::Plan& p : spec.uploads) {
    if (p.button == button) return true;
  }
  return false;
}

// What an edit lets the user type: digits, a sign where the range reaches
// below zero or the register is signed, a point where the value has decimals.
kit::InputFilter FilterOf(const ValueSpec& v) {
  const bool sign = v.reg.isSigned || (v.low.from == pages::Bound::From::Number && v.low.number < 0);
  const bool point = v.decimals > 0;
  if (sign && point) return kit::WithShortcuts(kit::Chars::SignedDecimal);
  if (sign) return kit::WithShortcuts(kit::Chars::DigitsMinus);
  if (point) return kit::WithShortcuts(kit::Chars::DigitsDot);
  return kit::WithShortcuts(kit::Chars::Digits);
}

// A placed rectangle in dialog units as pixels of the form font.
QRect FromDialogUnits(const pages::Place& p, const QFont& font) {
  const QFontMetrics fm(font);
  const int bx = qMax(1, fm.averageCharWidth());
  const int by = qMax(1, fm.height());
  return QRect(p.x * bx / 4, p.y * by / 8, p.w * bx / 4, p.h * by / 8);
}

QString Pick(const pages::Text2& t) {
  const char* s = g_LanguageType.load() == 1 ? t.en : t.zh;
  return s ? QString::fromUtf8(s) : QString();
}

}  // namespace

SettingForm::SettingForm(const pages::PageDescriptor& spec, uint16_t model, QWidget* parent, comm::IRegisterLink* link)
    : QWidget(parent), page_(spec, model, link), job_(std::make_unique<TransferJob>(this)) {
  setObjectName(QString::fromUtf8(spec.formClass));
  setFont(kit::FormFont());
  binder_ = new FormBinder(this, page_, FormBinder::Scope::States);
  binder_->SetBusy([this] { return transferring_; });
  page_.Open();
  Build();
  Refresh();
  // Reads the page needs each time it opens run like a transfer, off the UI
  // thread, with the page disabled meanwhile.
  if (!spec.openSteps.empty()) {
    const pages::LockFacts facts = pages::CurrentLockFacts();
    RunJob([this, facts] { return page_.Prepare(facts); });
  }
}

SettingForm::~SettingForm() {
  // The job reaches the page model: it ends before the model goes.
  closePending_ = false;
  // Controls losing the focus while the form goes away commit nothing.
  for (const auto& [id, w] : binder_->controls()) w->removeEventFilter(binder_);
  binder_->SetBusy([] { return true; });
  if (guarded_) guarded_->removeEventFilter(this);
  guarded_ = nullptr;
  job_->Wait();
}

void SettingForm::Build() {
  const pages::PageDescriptor& spec = page_.spec();
  const uint16_t model = page_.model();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(12, 10, 12, 10);
  outer->setSpacing(10);

  // Title and transfer buttons on top.
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  std::vector<QLabel*> rowLabels;
  for (const pages::LabelSpec& l : spec.labels) {
    if (!l.models.Has(model) || controls_.count(l.id)) continue;
    QLabel* label = kit::MakeLabel(this, l.id, page_.Text(l.id));
    controls_[l.id] = label;
    binder_->Bind(l.id, label);
    if (l.title) {
      label->setFont(kit::TitleFont());
      top->addWidget(label);
    } else {
      rowLabels.push_back(label);
    }
  }
  top->addStretch(1);
  auto addButtons = [&](std::span<const pages::Plan> plans, bool upload) {
    for (const pages::Plan& plan : plans) {
      const QImage art = TransferBitmap(upload ? Arrow::Up : Arrow::Down);
      CButtonST* b = kit::MakeButton(this, plan.button, QString(), art, art, kit::ImagePlace::Above);
      b->setFixedSize(52, 34);
      const pages::Text2 tip = upload ? pages::Text2{"参数上载", "Parameter Upload"}
                                      : pages::Text2{"参数下载", "Parameter Download"};
      const int lang = g_LanguageType.load();
      if (lang == 0 || lang == 1) b->AttachTipText(Pick(tip));
      const int id = plan.button;
      connect(b, &QAbstractButton::clicked, this, [this, id] { StartTransfer(id); });
      top->addWidget(b);
    }
  };
  addButtons(spec.uploads, true);
  addButtons(spec.downloads, false);
  outer->addLayout(top);
  BuildViewButtons(outer);

  // Labels and value controls: placed where the descriptor says, else the
  // k-th label of the page beside its k-th value.
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(8);
  std::vector<QWidget*> rowValues;
  for (const ValueSpec& v : spec.values) {
    if (v.id == 0 || !v.models.Has(model) || controls_.count(v.id)) continue;
    QWidget* w = nullptr;
    if (v.kind == Kind::List) {
      CWEComboBox* box = kit::MakeCombo(this, v.id, page_.Items(v.id), page_.Selection(v.id));
      box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
      w = box;
    } else {
      CDrawEdit* edit = kit::MakeEdit(this, v.id, FilterOf(v), 12);
      edit->setMinimumWidth(110);
      if (v.kind == Kind::ReadOnly) edit->setReadOnly(true);
      w = edit;
    }
    controls_[v.id] = w;
    binder_->Bind(v.id, w);
    if (v.place.w > 0 && v.place.h > 0) {
      w->setGeometry(FromDialogUnits(v.place, font()));
    } else {
      rowValues.push_back(w);
    }
  }
  // Lamps: a label whose text and colour follow a bit of a value.
  for (const pages::LampSpec& lamp : spec.lamps) {
    if (!lamp.models.Has(model) || controls_.count(lamp.id)) continue;
    QLabel* label = kit::MakeLabel(this, lamp.id, page_.Text(lamp.id));
    label->setAutoFillBackground(true);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(60);
    controls_[lamp.id] = label;
    binder_->Bind(lamp.id, label);
    rowValues.push_back(label);
  }
  const std::size_t rows = std::max(rowLabels.size(), rowValues.size());
  for (std::size_t r = 0; r < rows; ++r) {
    if (r < rowLabels.size()) grid->addWidget(rowLabels[r], static_cast<int>(r), 0);
    if (r < rowValues.size()) grid->addWidget(rowValues[r], static_cast<int>(r), 1, Qt::AlignLeft);
  }
  grid->setColumnStretch(2, 1);
  outer->addLayout(grid);

  for (const pages::PictureSpec& pic : spec.pictures) {
    if (!pic.models.Has(model)) continue;
    auto* label = new QLabel(this);
    label->setObjectName(kit::IdName(pic.id));
    label->setPixmap(QPixmap::fromImage(
        PagePicture(pic.folder, pic.name, pic.perLanguage, g_LanguageType.load() == 1)));
    outer->addWidget(label, 0, Qt::AlignLeft);
  }
  outer->addStretch(1);
}

// One button per view, its caption drawn in the active language; a view
// without a caption shows its number.
void SettingForm::BuildViewButtons(QBoxLayout* into) {
  const pages::PageDescriptor& spec = page_.spec();
  if (spec.views <= 1) return;
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  for (int view = 1; view <= spec.views; ++view) {
    const auto k = static_cast<std::size_t>(view - 1);
    const pages::ViewSelector selector = k < spec.viewSelectors.size() ? spec.viewSelectors[k] : pages::ViewSelector{};
    QString caption = Pick(selector.caption);
    if (caption.isEmpty()) caption = QString::number(view);
    ViewButton vb;
    vb.normal = SelectorBitmap(caption, SelectorLook::Normal);
    vb.hover = SelectorBitmap(caption, SelectorLook::Hover);
    vb.selected = SelectorBitmap(caption, SelectorLook::Selected);
    vb.button = kit::MakeButton(this, selector.id, QString(), vb.hover, vb.normal, kit::ImagePlace::Left);
    if (selector.id == 0) vb.button->setObjectName(QStringLiteral("view%1").arg(view));
    vb.button->setFixedSize(116, 32);
    vb.button->setAccessibleName(caption);
    // The edit being typed in keeps the focus: the click commits it once,
    // and a refused entry keeps the view.
    vb.button->setFocusPolicy(Qt::NoFocus);
    connect(vb.button, &QAbstractButton::clicked, this, [this, view] { ShowView(view); });
    row->addWidget(vb.button);
    viewButtons_.push_back(vb);
  }
  row->addStretch(1);
  into->addLayout(row);
  ShowViewLooks();
}

void SettingForm::ShowViewLooks() {
  // Only the buttons whose look changes get new pictures (attaching one
  // embosses it pixel by pixel).
  for (std::size_t k = 0; k < viewButtons_.size(); ++k) {
    const int view = static_cast<int>(k) + 1;
    if (lookView_ != 0 && view != lookView_ && view != page_.view()) continue;
    ViewButton& vb = viewButtons_[k];
    if (view == page_.view()) {
      vb.button->AttachStateBitmaps(vb.selected, vb.selected);
    } else {
      vb.button->AttachStateBitmaps(vb.hover, vb.normal);
    }
    vb.button->update();
  }
  lookView_ = page_.view();
}

bool SettingForm::ShowView(int view) {
  if (transferring_) return false;
  if (Commit() == pages::Pass::Refused) return false;
  page_.SetView(view);
  Refresh();
  ShowViewLooks();
  return true;
}

void SettingForm::Refresh() { binder_->Refresh(); }

std::optional<pages::Pass> SettingForm::Commit() { return binder_->Commit(); }

bool SettingForm::StartTransfer(int button) {
  if (transferring_ || job_->running()) return false;
  const bool upload = IsUploadButton(page_.spec(), button);
  bool planned = upload;
  for (const pages::Plan& p : page_.spec().downloads) planned = planned || p.button == button;
  if (!planned) return false;
  binder_->ReadTexts();
  // The facts are taken here, on the UI thread; the worker gets a copy.
  const pages::LockFacts facts = pages::CurrentLockFacts();
  return RunJob([this, facts, upload, button] {
    return upload ? page_.Upload(facts, button) : page_.Download(facts, button);
  });
}

bool SettingForm::RunJob(std::function<pages::Outcome()> work) {
  transferring_ = true;
  setEnabled(false);
  const bool started = job_->Start(
      [this, work = std::move(work)] { lastOutcome_ = work(); },
      [this] {
        transferring_ = false;
        setEnabled(true);
        Refresh();
        emit transferEnded();
        if (closePending_ && guarded_) {
          closePending_ = false;
          QObject* frame = guarded_;
          QTimer::singleShot(0, frame, [frame] {
            if (auto* w = qobject_cast<QWidget*>(frame)) w->close();
          });
        }
      });
  if (!started) {
    transferring_ = false;
    setEnabled(true);
  }
  return started;
}

bool SettingForm::transferring() const { return transferring_; }

void SettingForm::WaitForTransfer() { job_->Wait(); }

void SettingForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  GuardFrame();
}

// The frame holding the form (its MDI window, else its top-level window)
// does not close while a transfer runs: the close waits for the end.
void SettingForm::GuardFrame() {
  QWidget* frame = nullptr;
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (qobject_cast<QMdiSubWindow*>(w)) {
      frame = w;
      break;
    }
  }
  if (!frame) frame = window();
  if (frame == this || frame == guarded_) return;
  if (guarded_) guarded_->removeEventFilter(this);
  guarded_ = frame;
  guarded_->installEventFilter(this);
  connect(frame, &QObject::destroyed, this, [this, frame] {
    if (guarded_ == frame) guarded_ = nullptr;
  });
}

bool SettingForm::eventFilter(QObject* watched, QEvent* e) {
  if (watched == guarded_ && e->type() == QEvent::Close && transferring_) {
    e->ignore();
    closePending_ = true;
    return true;
  }
  return QWidget::eventFilter(watched, e);
}

}  // namespace pagesui
