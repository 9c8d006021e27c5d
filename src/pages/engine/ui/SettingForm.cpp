#include "pages/engine/ui/SettingForm.h"

#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "controls/base/CWEComboBox.h"
#include "controls/base/FormKit.h"
#include "controls/CTChart0.h"
#include "controls/HoldButton.h"
#include "core/AppGlobals.h"
#include "pages/engine/ui/FormBinder.h"
#include "pages/engine/ui/PageArt.h"
#include "pages/engine/ui/RadioRow.h"
#include "pages/engine/ui/TransferJob.h"
#include "core/DriveSequence.h"
#include "pages/engine/ui/WatchDialog.h"

#include "app/pageview/ui/PageOpener.h"
#include "pages/engine/model/PageChart.h"
#include "pages/engine/model/PageExtension.h"
#include "pages/engine/model/PageLayout.h"
#include "platform/UiWait.h"
#include "platform/ui/DialogRunner.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <set>
#include <tuple>

namespace pagesui {

namespace {

using pages::Kind;
using pages::ValueSpec;

enum class PlanKind { None, Upload, Download, Command };

// A button of the size its page gives it (0 x 0: as its caption needs).
void FixButtonSize(QWidget* b, pages::DialogSize size) {
  if (size.width > 0 && size.height > 0) b->setFixedSize(kit::DialogUnits(size.width, size.height));
}

PlanKind KindOf(const pages::PageDescriptor& spec, int button) {
  for (const pages::Plan& p : spec.uploads) {
    if (p.button == button) return PlanKind::Upload;
  }
  for (const pages::Plan& p : spec.downloads) {
    if (p.button == button) return PlanKind::Download;
  }
  for (const pages::Plan& p : spec.commands) {
    if (p.button == button) return PlanKind::Command;
  }
  return PlanKind::None;
}

const pages::Plan* CommandOf(const pages::PageDescriptor& spec, int button) {
  for (const pages::Plan& p : spec.commands) {
    if (p.button == button) return &p;
  }
  return nullptr;
}

// Whether the button's command stops the drive.
bool StopsTheDrive(const pages::PageDescriptor& spec, int button) {
  const pages::Plan* plan = CommandOf(spec, button);
  return plan != nullptr && plan->stop;
}

std::map<int, PageDialog>& PageDialogs() {
  static std::map<int, PageDialog> dialogs;
  return dialogs;
}

// What an edit lets the user type: digits, a sign where the range reaches
// below zero or the register is signed, a point where the value has decimals.
kit::InputFilter FilterOf(const ValueSpec& v) {
  const bool sign = v.reg.isSigned || (v.low.from == pages::Bound::From::Number && v.low.number < 0) ||
                    v.normalize == pages::Normalize::Signed || v.normalize == pages::Normalize::LoneMinus;
  const bool point = v.decimals > 0;
  if (sign && point) return kit::WithShortcuts(kit::Chars::SignedDecimal);
  if (sign) return kit::WithShortcuts(kit::Chars::DigitsMinus);
  if (point) return kit::WithShortcuts(kit::Chars::DigitsDot);
  return kit::WithShortcuts(kit::Chars::Digits);
}

QString Pick(const pages::Text2& t) {
  const char* s = g_LanguageType.load() == 1 ? t.en : t.zh;
  return s ? QString::fromUtf8(s) : QString();
}

// The label of a group box, which frames the group's grid: as large as the
// grid needs now (a label keeps the size its text needed).
class BoxLabel : public QLabel {
 public:
  using QLabel::QLabel;
  QSize sizeHint() const override { return QWidget::sizeHint(); }
  QSize minimumSizeHint() const override { return QWidget::minimumSizeHint(); }
};

}  // namespace

SettingForm::SettingForm(const pages::PageDescriptor& spec, uint16_t model, QWidget* parent, comm::IRegisterLink* link)
    : QWidget(parent),
      page_(spec, model, link),
      job_(std::make_unique<TransferJob>(this)) {
  setObjectName(QString::fromUtf8(spec.formClass));
  setFont(kit::FormFont());
  binder_ = new FormBinder(this, page_, FormBinder::Scope::States);
  binder_->SetBusy([this] { return transferring_; });
  page_.Open();
  if (spec.extension != nullptr) {
    extension_ = spec.extension(page_);
    if (extension_) {
      page_.SetExtension(extension_.get());
      extension_->SetHost([this] { RefreshExtension(); }, [this](int button) { return StartTransfer(button); });
      extension_->SetSequenceHost([this] { return pressSequence_.Tag(); });
    }
  }
  holds_ = std::make_unique<pages::PageHolds>(page_, [this](const pages::PageHolds::Told& t) { HoldTold(t); });
  if (spec.chart != nullptr) chart_ = std::make_unique<pages::PageChart>(page_);
  Build();
  Refresh();
  // The extension's buttons start as its state says (enabled, shown).
  RefreshExtension();
  // The chart's set-up and first drawing, from the stored values.
  if (chart_) chart_->Open();
  // While a sequence of exchanges runs elsewhere in the program or a
  // transfer dialog is open, the controls that would start another are
  // disabled.
  sequenceListener_ = controls::ListenToDriveBusy([form = QPointer<SettingForm>(this)] {
    if (form) form->RefreshStarters();
  });
  RefreshStarters();
  // Reads the page needs each time it opens run like a transfer, off the UI
  // thread, with the page disabled but for its stops meanwhile; after the
  // sequence that runs when it opens, if one does.
  if (!spec.openSteps.empty()) {
    lock_.Lock();
    drive::DriveSequence::Instance().WhenIdle([form = QPointer<SettingForm>(this)] {
      if (!form) return;
      const pages::LockFacts facts = pages::CurrentLockFacts();
      if (!form->RunPlan([form, facts] { return form->page_.BeginPrepare(facts); }) && !form->transferring_)
        form->UnlockPage();
    });
  }
}

bool SettingForm::OtherSequenceRuns() const {
  // The page's own transfer disables the whole page.
  return controls::DriveBusy(this) && !sequence_;
}

void SettingForm::RefreshStarters() {
  const bool other = OtherSequenceRuns();
  for (const QPointer<QAbstractButton>& b : starters_) {
    if (!b) continue;
    // A held press is let go as it is: a disabled hold button lets go.
    if (b->isDown()) continue;
    if (auto* hold = qobject_cast<HoldButton*>(b.data()); hold && hold->isHeld()) continue;
    if (b->testAttribute(Qt::WA_ForceDisabled) != other) b->setEnabled(!other);
  }
  // The extension's buttons: as the extension says, and greyed as above
  // where they start a sequence.
  if (extension_) {
    for (const auto& [id, b] : extensionButtons_) {
      const auto drive = extensionDrive_.find(id);
      const bool starts = drive != extensionDrive_.end() && drive->second == pages::PageExtension::Drive::Starts;
      const bool enabled = extension_->ButtonEnabled(id) && !(starts && other);
      if (b->testAttribute(Qt::WA_ForceDisabled) == enabled) b->setEnabled(enabled);
    }
  }
  // While the page's own plan runs, what was made live here is greyed
  // again (its stops excepted).
  if (lock_.locked()) lock_.Lock();
}

bool SettingForm::TakePressSequence(const char* what) {
  if (!pressSequence_) pressSequence_ = drive::DriveSequence::Instance().TryAcquire(what);
  return static_cast<bool>(pressSequence_);
}

void SettingForm::EndPressSequence() {
  if (!pressSequence_ || holds_->busy() || (extension_ && extension_->Exchanging())) return;
  pressSequence_.Release();
}

void SettingForm::leavePage() { CloseWork(); }

void SettingForm::CloseWork() {
  if (closing_) return;
  // From here on nothing a completion served by the waits below does opens
  // a dialog or goes on with a chain on this page.
  closing_ = true;
  // A held press is let go first: its release leaves before anything of
  // the page goes.
  closingHolds_ = true;
  holds_->Close();
  // The page's plan and a press of the page's still under way (a Servo ON)
  // are cut as the window's close cuts them: the write on the line
  // finishes, nothing of them follows (what they set is taken back through
  // the stop path) and nothing they say shows.
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  owner.Abandon(sequence_.Tag());
  owner.Abandon(pressSequence_.Tag());
  // A start written whose watch never came: the operation is stopped (a
  // close-time write, out before the page goes). One whose watch runs is
  // cancelled as its Cancel cancels it, whether or not its dialog's run is
  // ever returned to.
  if (chainPending_) {
    if (const pages::Plan* plan = CommandOf(page_.spec(), chainButton_)) StopStartedOperation(*plan);
  }
  chainPending_ = false;
  if (auto* watch = qobject_cast<WatchDialog*>(chainDialog_.data())) watch->CancelWatch();
  // The extension's close-time writes (a servo switched off, forcing
  // released, a forced STOP taken back).
  if (extension_) extension_->Close();
}

SettingForm::~SettingForm() {
  CloseWork();
  controls::UnlistenToDriveBusy(sequenceListener_);
  // The chart control listens to the page's chart model: it goes first.
  delete chartView_;
  chartView_ = nullptr;
  // The buttons go after the form's members: their last letting-go is not heard.
  for (const auto& [id, b] : holdButtons_) b->disconnect(this);
  // Controls losing the focus while the form goes away commit nothing.
  for (const auto& [id, w] : binder_->controls()) w->removeEventFilter(binder_);
  binder_->SetBusy([] { return true; });
  // The page's stops are out before the rest goes; what they hand back is
  // dropped from here on (it would reach the form).
  stops_.Close();
  job_->End();
  // Before the page model goes.
  if (extension_) {
    extension_->SetHost({}, {});
    extension_->SetSequenceHost({});
    page_.SetExtension(nullptr);
  }
}

void RegisterPageDialog(int dialog, PageDialog make) { PageDialogs()[dialog] = std::move(make); }

void SettingForm::Build() {
  const pages::PageDescriptor& spec = page_.spec();
  const uint16_t model = page_.model();
  const pages::PageLayout layout = pages::LayOut(spec, model);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(12, 10, 12, 10);
  outer->setSpacing(10);

  // The labels of the model's page, named by their ids.
  std::set<int> boxes;
  for (const pages::GroupSpec& g : layout.groups) boxes.insert(g.box);
  for (const pages::LabelSpec& l : spec.labels) {
    if (!l.models.Has(model) || controls_.count(l.id)) continue;
    QLabel* label = nullptr;
    if (boxes.count(l.id)) {
      label = new BoxLabel(page_.Text(l.id), this);
      label->setObjectName(kit::IdName(l.id));
      kit::SetTextColour(label, kit::LabelColour());
    } else {
      label = kit::MakeLabel(this, l.id, page_.Text(l.id));
    }
    if (l.title) label->setFont(kit::TitleFont());
    controls_[l.id] = label;
  }
  // Title and transfer buttons on top.
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  for (int id : layout.titles) top->addWidget(controls_.at(id));
  top->addStretch(1);
  // A transfer button a cell places stands there (beside the group it
  // transfers), the others beside the title; each with its plan's own
  // tooltip, else the upload's or download's.
  auto addButtons = [&](std::span<const pages::Plan> plans, bool upload) {
    for (const pages::Plan& plan : plans) {
      const QImage art = TransferBitmap(upload ? Arrow::Up : Arrow::Down);
      CButtonST* b = kit::MakeButton(this, plan.button, QString(), art, art, kit::ImagePlace::Above);
      b->setFixedSize(52, 34);
      const pages::Text2 tip = !plan.tip.empty() ? plan.tip
                               : upload          ? pages::Text2{"参数上载", "Parameter Upload"}
                                                 : pages::Text2{"参数下载", "Parameter Download"};
      const int lang = g_LanguageType.load();
      if (lang == 0 || lang == 1) b->AttachTipText(Pick(tip));
      const int id = plan.button;
      connect(b, &QAbstractButton::clicked, this, [this, id] { StartTransfer(id); });
      starters_.push_back(b);
      if (layout.Find(pages::Placement::What::Control, id) != nullptr) {
        viewControls_[id] = b;
        transferButtons_.insert(b);
      } else {
        top->addWidget(b);
      }
    }
  };
  addButtons(spec.uploads, true);
  addButtons(spec.downloads, false);
  outer->addLayout(top);
  // Command, link and extension controls the cells do not place stand in
  // a row of their own under the transfer buttons.
  auto* commandRow = new QHBoxLayout;
  commandRow->setSpacing(8);
  const int commandRowAt = outer->count();
  BuildViewControls();
  BuildChart();
  BuildHoldButtons();
  BuildViewButtons(outer);

  // The values after the buttons: the focus starts on the Upload button.
  for (const ValueSpec& v : spec.values) {
    if (v.id == 0 || !v.models.Has(model) || controls_.count(v.id)) continue;
    QWidget* w = nullptr;
    if (v.kind == Kind::List && v.list.view != pages::ListView::DropDown) {
      auto* radios = new RadioRow(this, v.list.view == pages::ListView::RadioRow ? Qt::Horizontal : Qt::Vertical);
      radios->setObjectName(kit::IdName(v.id));
      radios->Show(page_.Items(v.id), page_.Selection(v.id));
      w = radios;
    } else if (v.kind == Kind::List) {
      CWEComboBox* box = kit::MakeCombo(this, v.id, page_.Items(v.id), page_.Selection(v.id));
      // As wide as its entries when it first shows (a later change of the
      // entries widens it through FitLists and its own hints). Not
      // AdjustToContents: that resizes the list to its size hint on a timer
      // after each change of the entries, past the page's layout, so that on
      // a page laid out at its minimum size (one that scrolls) the list came
      // out a pixel wider or not, depending on whether the layout ran after
      // the timer.
      box->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
      w = box;
    } else {
      CDrawEdit* edit = kit::MakeEdit(this, v.id, FilterOf(v), 12);
      if (spec.editWidth > 0) edit->setFixedWidth(kit::DialogUnits(spec.editWidth, 0).width());
      else edit->setMinimumWidth(110);
      if (v.kind == Kind::ReadOnly) edit->setReadOnly(true);
      w = edit;
    }
    controls_[v.id] = w;
  }
  // Lamps: a label whose text and colour follow a bit of a value.
  for (const pages::LampSpec& lamp : spec.lamps) {
    if (!lamp.models.Has(model) || controls_.count(lamp.id)) continue;
    // Black on the state colour.
    QLabel* label = kit::MakeLabel(this, lamp.id, page_.Text(lamp.id), QColor(Qt::black));
    label->setAutoFillBackground(true);
    label->setAlignment(Qt::AlignCenter);
    // A lamp with a text of its own is wide enough for it; one without (its
    // caption stands beside or below) is a lamp of the templates' size, as
    // wide as its column.
    const QSize lampSize = kit::DialogUnits(21, 11);
    label->setMinimumWidth(page_.Text(lamp.id).isEmpty() ? lampSize.width() : 60);
    controls_[lamp.id] = label;
  }

  // The body scrolls when the page is larger than its frame.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("pageScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setWidgetResizable(true);
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("pageBody"));
  kit::PaintWhite(body);
  auto* bodyGrid = new QGridLayout(body);
  bodyGrid->setContentsMargins(0, 0, 0, 0);
  bodyGrid->setHorizontalSpacing(16);
  bodyGrid->setVerticalSpacing(10);
  bodyGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);

  // Groups: a framed grid each, in the body or in their parent group.
  std::map<int, QGridLayout*> grids{{0, bodyGrid}};
  for (const pages::GroupSpec& g : layout.groups) {
    QWidget* frame = nullptr;
    if (g.box != 0 && controls_.count(g.box)) {
      frame = controls_.at(g.box);
    } else {
      frame = new QFrame(body);
      frame->setObjectName(QStringLiteral("group%1").arg(g.number));
    }
    auto* f = static_cast<QFrame*>(frame);
    if (g.framed) {
      f->setFrameShape(QFrame::Box);
      QPalette pal = f->palette();
      pal.setColor(QPalette::WindowText, kit::LabelColour());
      f->setPalette(pal);
    } else {
      f->setFrameShape(QFrame::NoFrame);
    }
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(g.framed ? 10 : 0, g.framed ? 8 : 0, g.framed ? 10 : 0, g.framed ? 8 : 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A group-box label holds the grid: it is as large as the grid needs.
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    grids.at(g.parent)->addWidget(frame, g.row, g.col, g.rowSpan, g.colSpan, Qt::AlignLeft | Qt::AlignTop);
    grids[g.number] = grid;
    groupFrames_[g.number] = frame;
  }
  std::set<QWidget*> placed;
  std::map<std::tuple<int, int, int>, QHBoxLayout*> cellRows;
  for (const pages::Placement& p : layout.items) {
    QWidget* w = nullptr;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    switch (p.what) {
      case pages::Placement::What::Label:
      case pages::Placement::What::Value:
      case pages::Placement::What::Lamp:
        w = controls_.count(p.id) ? controls_.at(p.id) : nullptr;
        if (p.what == pages::Placement::What::Lamp) align = Qt::AlignVCenter;
        break;
      case pages::Placement::What::Picture:
        w = PictureControl(p.id);
        align = Qt::AlignLeft | Qt::AlignTop;
        break;
      case pages::Placement::What::Control:
        w = viewControls_.count(p.id) ? viewControls_.at(p.id) : nullptr;
        // A transfer button heads the group beside it.
        if (transferButtons_.count(w)) align = Qt::AlignLeft | Qt::AlignTop;
        if (p.atRight) align = Qt::AlignRight | Qt::AlignBottom;
        break;
      case pages::Placement::What::Unit: {
        auto* unit = new QLabel(page_.Hint(p.id), this);
        unit->setObjectName(QStringLiteral("unit%1").arg(p.id));
        kit::SetTextColour(unit, kit::LabelColour());
        units_[p.id] = unit;
        w = unit;
        break;
      }
    }
    if (w == nullptr || placed.count(w)) continue;
    placed.insert(w);
    // A value and what trails it (its unit) share their cell, side by side.
    const auto key = std::make_tuple(p.group, p.row, p.col);
    if (p.what == pages::Placement::What::Value || p.trailing) {
      auto it = cellRows.find(key);
      if (it == cellRows.end()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        grids.at(p.group)->addLayout(row, p.row, p.col, p.rowSpan, p.colSpan, Qt::AlignLeft | Qt::AlignVCenter);
        it = cellRows.emplace(key, row).first;
      }
      it->second->addWidget(w, 0, align);
      continue;
    }
    grids.at(p.group)->addWidget(w, p.row, p.col, p.rowSpan, p.colSpan, align);
  }
  for (auto& [key, row] : cellRows) row->addStretch(1);
  for (const auto& [id, w] : viewControlOrder_) {
    if (!placed.count(w)) commandRow->addWidget(w);
  }
  if (commandRow->count() > 0) {
    commandRow->addStretch(1);
    outer->insertLayout(commandRowAt, commandRow);
  } else {
    delete commandRow;
  }
  // Controls no cell places (never shown) stay in the form, out of sight.
  for (const auto& [id, w] : controls_) {
    bool isFrame = false;
    for (const auto& [n, frame] : groupFrames_) isFrame = isFrame || frame == w;
    if (placed.count(w) || isFrame || std::count(layout.titles.begin(), layout.titles.end(), id)) continue;
    bodyGrid->addWidget(w, bodyGrid->rowCount(), 0);
  }
  for (const pages::PictureSpec& pic : spec.pictures) {
    if (pic.models.Has(model) && !placed.count(PictureControl(pic.id))) {
      bodyGrid->addWidget(PictureControl(pic.id), bodyGrid->rowCount(), 0, 1, -1, Qt::AlignLeft | Qt::AlignTop);
    }
  }

  for (const auto& [id, w] : controls_) binder_->Bind(id, w);
  // A picture chosen by a value changes with the user's choice (and with
  // every refresh, an upload's among them).
  connect(binder_, &FormBinder::changed, this, [this] {
    // A choice may show or hide values: their units follow them.
    RefreshUnits();
    RefreshPictures();
    // An extension's texts may follow the values (a signal name beside its list).
    RefreshExtension();
  });
}

// The picture control of a picture id (one per id, whichever picture of it
// applies shows).
QLabel* SettingForm::PictureControl(int id) {
  auto it = pictures_.find(id);
  if (it != pictures_.end()) return it->second.label;
  auto* label = new QLabel(this);
  label->setObjectName(kit::IdName(id));
  pictures_[id] = PictureSlot{label, nullptr};
  ShowPicture(id);
  return label;
}

void SettingForm::ShowPicture(int id) {
  PictureSlot& slot = pictures_.at(id);
  const pages::PictureSpec* chosen = page_.PictureOf(id);
  if (chosen == slot.shown) return;
  slot.shown = chosen;
  // Which picture it shows, by its file ("Skin/Inverter/ICS3_EG.bmp").
  slot.label->setProperty("picture", page_.Picture(id));
  if (chosen == nullptr) {
    // None applies (a value without a picture): the control shows none.
    slot.label->setPixmap(QPixmap());
    return;
  }
  slot.label->setPixmap(QPixmap::fromImage(
      PagePicture(chosen->folder, chosen->name, chosen->perLanguage, g_LanguageType.load() == 1)));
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
    vb.button->setFixedSize(vb.normal.size());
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

void SettingForm::Refresh() {
  // A rule of the page environment may have changed since (a Device
  // Connect sets the drive's rating): the page shows its values again.
  if (!transferring_) page_.FollowRules();
  binder_->Refresh();
  RefreshUnits();
  RefreshPictures();
  FitLists();
  if (lock_.locked()) lock_.Lock();
}

void SettingForm::RefreshPictures() {
  for (const auto& [id, slot] : pictures_) ShowPicture(id);
}

// The unit and range beside an edit follow it: shown with it, its bounds
// (which may be other values) as they are now.
void SettingForm::RefreshUnits() {
  for (const auto& [id, unit] : units_) {
    unit->setText(page_.Hint(id));
    unit->setVisible(page_.Visible(id));
  }
}

// A list is as wide as its longest entry in the shown language: the face
// shows a whole entry and the drop-down needs no second line.
void SettingForm::FitLists() {
  for (const auto& [id, w] : controls_) {
    auto* box = qobject_cast<CWEComboBox*>(w);
    if (box == nullptr) continue;
    const int width = std::max(box->WholeEntryWidth(), 60);
    if (box->minimumWidth() != width) box->setMinimumWidth(width);
  }
}

std::optional<pages::Pass> SettingForm::Commit() { return binder_->Commit(); }

bool SettingForm::StartTransfer(int button) {
  // A stop is never refused nor held back: not by a plan of the page under
  // way, a hold, or a stop already out.
  if (KindOf(page_.spec(), button) == PlanKind::Command && StopsTheDrive(page_.spec(), button)) {
    SendStop(button);
    return true;
  }
  // No transfer or command while a hold moves the drive.
  if (holds_->busy() || transferring_ || job_->running()) return false;
  return StartPlan(button);
}

void SettingForm::SendStop(int button) {
  const pages::LockFacts facts = pages::CurrentLockFacts();
  // The page part here; the stop's requests on the stop line, going to the
  // drive right after the request on it and cutting what runs short; the
  // commit back here (its messages after those of a plan it cut short).
  auto run = std::make_shared<pages::PlanRun>(page_.BeginCommand(facts, button, true));
  stops_.Send({"page stop", [this, run]() -> drive::StopDelivery {
                 pages::SettingPage::RunRegisters(*run);
                 return [this, run] {
                   page_.Finish(*run);
                   if (!transferring_) EndPlans();
                 };
               }});
}

void SettingForm::UnlockPage() {
  lock_.Unlock();
  // The states the page's own rules give, greyed or not, again.
  Refresh();
  if (extension_) RefreshExtension();
  else RefreshStarters();
}

bool SettingForm::StartPlan(int button) {
  const PlanKind kind = KindOf(page_.spec(), button);
  if (kind == PlanKind::None) return false;
  binder_->ReadTexts();
  // The facts are taken here, on the UI thread; the worker gets a copy.
  const pages::LockFacts facts = pages::CurrentLockFacts();
  return RunPlan([this, facts, kind, button] {
    switch (kind) {
      case PlanKind::Upload: return page_.BeginUpload(facts, button);
      case PlanKind::Download: return page_.BeginDownload(facts, button);
      default: return page_.BeginCommand(facts, button);
    }
  });
}

// The modal step after a written plan: its dialog, and on acceptance the
// plan it names, with the page disabled until that one ended.
bool SettingForm::ContinueChain(int button) {
  const pages::Plan* plan = CommandOf(page_.spec(), button);
  if (plan == nullptr || plan->dialog == 0 || page_.ending() != pages::Ending::Written) return false;
  // A page that left meanwhile (its plan cut after its start was written)
  // opens nothing: what the start began is stopped.
  if (ChainEnds()) {
    StopStartedOperation(*plan);
    return false;
  }
  PageDialog make;
  if (const auto it = PageDialogs().find(plan->dialog); it != PageDialogs().end()) {
    make = it->second;
  } else if (plan->watch != nullptr) {
    // The plan's watch, shown as its waiting dialog.
    make = [watch = plan->watch, key = plan->watchKey, name = plan->watchName](QWidget* parent,
                                                                               pages::SettingPage& page) -> QDialog* {
      auto* dialog = new WatchDialog(parent, key, watch(page));
      dialog->setObjectName(QString::fromLatin1(name));
      return dialog;
    };
  } else {
    return false;
  }
  const int then = plan->then;
  chainPending_ = true;
  chainButton_ = button;
  // The dialog opens as an event of its own, never inside a wait in place;
  // a chain that ends instead (the page or the program closing, a stop)
  // ends at once, also inside a wait, which may be waiting for it.
  platform::WhenNotServing(
      this,
      [this, make = std::move(make), then, plan] {
        if (!chainPending_ || closing_) return;
        chainPending_ = false;
        if (ChainEnds()) {
          StopStartedOperation(*plan);
          EndPlans();
          return;
        }
        std::unique_ptr<QDialog> dialog(make(this, page_));
        chainDialog_ = dialog.get();
        const bool accepted = dialog && dlg::Exec(*dialog) == QDialog::Accepted;
        dialog.reset();
        if (!accepted || !StartPlan(then)) EndPlans();
      },
      [this] { return chainPending_ && ChainEnds(); });
  return true;
}

bool SettingForm::ChainEnds() const { return closing_ || sequence_.Cut(); }

void SettingForm::StopStartedOperation(const pages::Plan& plan) {
  if (plan.stopOperation == nullptr) return;
  // A close-time write: it cuts nothing, and goes out also once the
  // program leaves. The exchange owns what it uses; only its hand-back
  // reaches the form, while the form's path lives.
  // Whether a stop press that cut the plan reached the drive is asked on
  // the stop line, after that stop ran: one that wrote nothing stopped
  // nothing, and the operation's own stop goes.
  stops_.Send({.what = "operation stop",
               .exchange = [this, stop = plan.stopOperation, link = page_.link(),
                            plan = sequence_.Tag()]() -> drive::StopDelivery {
                 stop(link, plan.DriveStopped());
                 // The plans end once it is out (a close waiting for them goes on).
                 return [this] {
                   if (!transferring_) EndPlans();
                 };
               },
               .cutsRunning = false});
}

void SettingForm::EndPlans() {
  transferring_ = false;
  sequence_.Release();
  // A stop still on its way ends them.
  if (stops_.Pending()) return;
  // The release may have started the page's opening reads.
  if (!transferring_) UnlockPage();
  emit transferEnded();
}

void SettingForm::BuildViewControls() {
  const pages::PageDescriptor& spec = page_.spec();
  const uint16_t model = page_.model();
  const bool english = g_LanguageType.load() == 1;
  auto add = [this](int id, QWidget* w) {
    viewControls_[id] = w;
    viewControlOrder_.emplace_back(id, w);
  };
  for (const pages::Plan& plan : spec.commands) {
    if (plan.chained || !plan.models.Has(model)) continue;
    const pages::ButtonArt* art = nullptr;
    for (const pages::ButtonArt& a : plan.art) {
      if (art == nullptr && a.models.Has(model)) art = &a;
    }
    CButtonST* b = nullptr;
    if (art != nullptr) {
      const QImage normal = PagePicture(art->folder, art->normal, art->perLanguage, english);
      const QImage pressed = PagePicture(art->folder, art->pressed, art->perLanguage, english);
      b = kit::MakeButton(this, plan.button, QString(), pressed, normal, kit::ImagePlace::Above);
      if (!normal.isNull()) b->setFixedSize(normal.size());
    } else {
      b = kit::MakeButton(this, plan.button, Pick(plan.caption.empty() ? plan.tip : plan.caption));
      FixButtonSize(b, pages::ButtonSizeOf(spec, plan.button));
    }
    const QString tip = Pick(plan.tip);
    if (!tip.isEmpty()) b->AttachTipText(tip);
    const int id = plan.button;
    connect(b, &QAbstractButton::clicked, this, [this, id] { StartTransfer(id); });
    // A stop is never greyed, nor held back by a wait.
    if (plan.stop)
      controls::MarkStop(b);
    else
      starters_.push_back(b);
    add(id, b);
  }
  for (const pages::LinkButton& link : spec.links) {
    if (!link.models.Has(model)) continue;
    CButtonST* b = kit::MakeButton(this, link.id, Pick(link.caption));
    const int kind = link.kind;
    connect(b, &QAbstractButton::clicked, this, [kind] { pageview::OpenPageOfKind(kind); });
    add(link.id, b);
  }
  if (extension_) {
    for (const pages::PageExtension::Button& eb : extension_->Buttons()) {
      CButtonST* b = kit::MakeButton(this, eb.id, Pick(eb.other));
      // Room for either caption.
      const int otherWidth = eb.other.empty() ? 0 : b->sizeHint().width();
      b->setText(Pick(eb.caption));
      b->setMinimumWidth(std::max(otherWidth, b->sizeHint().width()));
      FixButtonSize(b, pages::ButtonSizeOf(spec, eb.id));
      const int id = eb.id;
      const bool starts = eb.drive == pages::PageExtension::Drive::Starts;
      connect(b, &QAbstractButton::clicked, this, [this, id, starts] {
        if (!extension_) return;
        // A sequence for what the press starts; a click that came before
        // the greying does nothing.
        if (starts && (transferring_ || !TakePressSequence("page command"))) return;
        extension_->Pressed(id);
        RefreshExtension();
      });
      extensionButtons_[id] = b;
      extensionDrive_[id] = eb.drive;
      if (eb.drive == pages::PageExtension::Drive::Stops) controls::MarkStop(b);
      add(id, b);
    }
    for (int id : extension_->StatusIds()) {
      // Room for the widest text it may show.
      QLabel* label = kit::MakeLabel(this, id, QString());
      int room = 0;
      for (const QString& text : extension_->WidestStatusTexts(id)) {
        label->setText(text);
        room = std::max(room, label->sizeHint().width());
      }
      label->setMinimumWidth(room);
      label->setText(extension_->StatusText(id));
      extensionTexts_[id] = label;
      add(id, label);
    }
  }
}

void SettingForm::BuildChart() {
  if (!chart_) return;
  const pages::ChartSpec& spec = *chart_->spec();
  auto add = [this](int id, QWidget* w) {
    viewControls_[id] = w;
    viewControlOrder_.emplace_back(id, w);
  };
  chartView_ = new CTChart0(chart_->model(), this);
  chartView_->setObjectName(kit::IdName(spec.id));
  chartView_->setMinimumSize(520, 300);
  add(spec.id, chartView_);
  const int lang = g_LanguageType.load();
  for (const pages::ChartButton& cb : spec.buttons) {
    CButtonST* b = nullptr;
    if (cb.keyed) {
      // A small square of the curve's colour.
      QImage key(16, 16, QImage::Format_RGB32);
      key.fill(QColor(static_cast<int>(cb.colour & 0xFF), static_cast<int>(cb.colour >> 8 & 0xFF),
                      static_cast<int>(cb.colour >> 16 & 0xFF)));
      b = kit::MakeButton(this, cb.id, QString(), key, key, kit::ImagePlace::Above);
      b->setFixedSize(24, 24);
    } else {
      b = kit::MakeButton(this, cb.id, Pick(cb.caption));
    }
    if ((lang == 0 || lang == 1) && !cb.tip.empty()) b->AttachTipText(Pick(cb.tip));
    const int id = cb.id;
    connect(b, &QAbstractButton::clicked, this, [this, id] {
      if (chart_) chart_->Pressed(id);
    });
    add(id, b);
  }
}

void SettingForm::RefreshExtension() {
  if (!extension_) return;
  // The press's sequence ends with the exchanges it started.
  EndPressSequence();
  RefreshStarters();
  for (const auto& [id, b] : extensionButtons_) {
    if (const bool shown = extension_->ButtonShown(id); b->isVisibleTo(this) != shown) b->setVisible(shown);
  }
  for (const auto& [id, label] : extensionTexts_) {
    label->setText(extension_->StatusText(id));
    const std::optional<uint32_t> colour = extension_->StatusColour(id);
    label->setAutoFillBackground(colour.has_value());
    if (colour) {
      QPalette pal = label->palette();
      pal.setColor(QPalette::Window, QColor::fromRgb(static_cast<QRgb>(*colour)));
      pal.setColor(QPalette::WindowText, Qt::black);
      label->setPalette(pal);
    }
  }
  // The extension may lock value controls or change values (a run ended).
  if (!transferring_) {
    binder_->Refresh();
    RefreshUnits();
  }
  // A button's caption may follow the extension's state (Scan / Stop).
  for (const pages::PageExtension::Button& eb : extension_->Buttons()) {
    const auto it = extensionButtons_.find(eb.id);
    if (it != extensionButtons_.end() && it->second->text() != Pick(eb.caption)) it->second->setText(Pick(eb.caption));
  }
}

bool SettingForm::RunPlan(const std::function<pages::PlanRun()>& begin) {
  if (job_->running()) return false;
  // One sequence of exchanges at a time in the program: a chained plan goes
  // on with the sequence of the plan before it.
  if (!sequence_) sequence_ = drive::DriveSequence::Instance().TryAcquire("page transfer");
  if (!sequence_) return false;
  transferring_ = true;
  lock_.Lock();
  // The page part runs here, with the page disabled but for its stops while
  // its messages show; the register part on the worker; the commit back here.
  auto run = std::make_shared<pages::PlanRun>(begin());
  const bool started = job_->Start(
      sequence_.Bind([run] { pages::SettingPage::RunRegisters(*run); }),
      [this, run] {
        // Under the sequence's name: a sequence a stop cut short ends
        // quietly, its messages here included.
        sequence_.Tag().Run([&] { lastOutcome_ = page_.Finish(*run); });
        RefreshExtension();
        // A plan with a modal step keeps the page disabled for it (and
        // one whose chain ends stops what it started).
        if (ContinueChain(run->button)) return;
        EndPlans();
      });
  if (!started) {
    lastOutcome_ = page_.Finish(*run);
    transferring_ = false;
    sequence_.Release();
    UnlockPage();
  }
  return started;
}

bool SettingForm::transferring() const { return transferring_ || stops_.Pending(); }

void SettingForm::WaitForTransfer() {
  job_->Wait();
  stops_.Flush();
}

// Back from a dialog (Device Connect): what the page shows may follow rules
// that changed meanwhile.
void SettingForm::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && !transferring_ && page_.FollowRules()) Refresh();
}

// The hold buttons, placed by cells like the command buttons (else in the
// row of the view's own controls). Nothing disables them during their own
// press; a press while a plan runs cannot come (the page is disabled).
void SettingForm::BuildHoldButtons() {
  const pages::PageDescriptor& spec = page_.spec();
  const uint16_t model = page_.model();
  const bool english = g_LanguageType.load() == 1;
  for (const pages::HoldSpec& h : spec.holds) {
    if (!h.models.Has(model) || viewControls_.count(h.button)) continue;
    const pages::ButtonArt* art = nullptr;
    for (const pages::ButtonArt& a : h.art) {
      if (art == nullptr && a.models.Has(model)) art = &a;
    }
    auto* b = new HoldButton(art != nullptr ? QString() : Pick(h.caption), this);
    b->setObjectName(kit::IdName(h.button));
    b->setAutoDefault(false);
    b->setDefault(false);
    if (art != nullptr) {
      const QImage normal = PagePicture(art->folder, art->normal, art->perLanguage, english);
      const QImage pressed = PagePicture(art->folder, art->pressed, art->perLanguage, english);
      if (!pressed.isNull()) b->AttachStateBitmaps(pressed, normal);
      if (!normal.isNull()) b->setFixedSize(normal.size());
    } else {
      FixButtonSize(b, pages::ButtonSizeOf(spec, h.button));
    }
    const QString tip = Pick(h.tip);
    if (!tip.isEmpty()) b->AttachTipText(tip);
    const int id = h.button;
    connect(b, &HoldButton::holdPressed, this, [this, id] {
      // A press is a sequence of its own, from the press until its release
      // ran; a press that came before the greying sends nothing.
      if (transferring_ || !TakePressSequence(hold::kSequenceName)) return;
      holds_->Press(id, pages::CurrentLockFacts(), pressSequence_.Tag());
      EndPressSequence();
    });
    connect(b, &HoldButton::holdReleased, this, [this, id](hold::LetGo why) {
      if (holds_->button() == id) holds_->Release(why);
    });
    holdButtons_[id] = b;
    starters_.push_back(b);
    viewControls_[id] = b;
    viewControlOrder_.emplace_back(id, b);
  }
}

void SettingForm::HoldTold(const pages::PageHolds::Told&) {
  if (closingHolds_) return;
  RefreshExtension();
  EndPressSequence();
  Refresh();
}

}  // namespace pagesui
