/*
 * Builds the inverter and servo system-status pages and shows what the page model holds. The
 * shared base creates the model, and its helpers make captions, edits and lamps from the page spec
 * and enter the edits and lamps in maps by control id. Each change of the model calls ShowPage,
 * which walks those maps and writes what differs. Clicks go to the model first and the view is
 * refreshed from it afterwards. A page's constructor must lay out its controls before it calls
 * FinishBuild, which hides some by model and shows the first state.
 */
#include "monitor/ui/StatusForms.h"

#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "controls/base/FormKit.h"
#include "controls/DriveStarters.h"
#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "monitor/ui/MonitorArt.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace monitorui {

namespace {

using monitor::Lamp;
using monitor::StatusField;
using monitor::StatusPageKind;
using Outcome = monitor::SystemStatusPage::ScanOutcome;

// The result points into the spec, so it is good only as long as the spec is; null means the spec
// has no field with that edit.
const StatusField* FieldOf(const monitor::StatusPageSpec& spec, int editId) {
  for (const StatusField& f : spec.fields) {
    if (f.editId == editId) return &f;
  }
  return nullptr;
}

// The label remembers the bitmap number it shows, so a refresh with an unchanged state paints
// nothing. A new label has no such property, which reads as 0; the first call therefore draws the
// lamp as long as its number is not 0.
void ShowLamp(QLabel* label, Lamp lamp) {
  const int bitmap = monitor::LampBitmap(lamp);
  if (label->property("bitmap").toInt() == bitmap) return;
  label->setPixmap(QPixmap::fromImage(LampPicture(lamp)));
  label->setProperty("bitmap", bitmap);
}

// The hot picture goes first, the normal one second. The word exists only as pixels, so the
// accessible name has to change along with the pictures.
void AttachPictures(CButtonST* b, ButtonArt art, uint8_t lang) {
  b->AttachStateBitmaps(ButtonPicture(art, true, lang), ButtonPicture(art, false, lang));
  b->setAccessibleName(ButtonWord(art, lang));
  b->update();
}

}  // namespace

// --- the frame of both pages -------------------------------------------------

StatusFormBase::StatusFormBase(StatusPageKind kind, uint16_t model, QWidget* parent, monitor::IRegisterReader* reader,
                               monitor::ScanClock* clock)
    : QWidget(parent), lang_(g_LanguageType.load()) {
  setFont(kit::FormFont());
  kit::PaintWhite(this);
  const monitor::StatusPageSpec& spec = monitor::StatusSpecOf(kind);
  rows_ = langtext::PageTexts(spec.pageKey, spec.captionRows);
  // With no reader given, the form owns one. It must stay alive as long as page_, which keeps
  // working through it.
  if (!reader) {
    ownReader_ = std::make_unique<monitor::ActiveRegisterReader>();
    reader = ownReader_.get();
  }
  page_ = std::make_unique<monitor::SystemStatusPage>(kind, model, *reader, clock ? *clock : monitor::SteadyScanClock());
  // A listener of pageChanged finds the controls already refreshed.
  page_->SetOnChanged([this] {
    ShowPage();
    emit pageChanged();
  });
}

StatusFormBase::~StatusFormBase() {
  // The scan ends (a read in flight is waited for) before any control goes.
  page_->SetOnChanged({});
  // Done here and not left to the members, because the child widgets go only later, in QWidget's
  // destructor. The callback is dropped first, so a change reported while the scan ends does not
  // reach ShowPage.
  page_.reset();
}

// Goes from control id through the spec to a text row. An id without a caption entry, or a row
// beyond the loaded texts, gives an empty string.
QString StatusFormBase::CaptionText(int id) const {
  for (const monitor::CaptionRef& c : page_->spec().captions) {
    if (c.controlId == id) return rows_.value(c.row);
  }
  return {};
}

QLabel* StatusFormBase::MakeCaption(QWidget* parent, int id) { return kit::MakeLabel(parent, id, CaptionText(id)); }

// Entering the edit in edits_ is what keeps it live: ShowPage fills it with the model's text for
// the same id. An edit the user types in must stay out of that map.
CDrawEdit* StatusFormBase::MakeReadOnlyEdit(QWidget* parent, int id, int width) {
  CDrawEdit* e = kit::MakeEdit(parent, id);
  e->setReadOnly(true);
  e->setFixedWidth(width);
  edits_[id] = e;
  return e;
}

// Fills three grid columns: the caption at col, the edit at col + 1, the unit at col + 2. An id
// the spec does not have leaves the row empty. The grid must already belong to a widget, which
// becomes the parent of the controls.
void StatusFormBase::AddFieldRow(QGridLayout* grid, int row, int col, int editId) {
  const StatusField* f = FieldOf(page_->spec(), editId);
  if (!f) return;
  QWidget* parent = grid->parentWidget();
  grid->addWidget(MakeCaption(parent, f->captionId), row, col);
  // A 64-bit position needs room for twenty digits.
  grid->addWidget(MakeReadOnlyEdit(parent, f->editId, f->bits == 64 ? 160 : 110), row, col + 1);
  // A unit with a caption of its own is taken from the page texts; when that is missing or empty,
  // the fixed unit of the field is used.
  QString unit = f->unitId ? CaptionText(f->unitId) : QString();
  if (unit.isEmpty()) unit = f->unit;
  grid->addWidget(kit::MakeLabel(parent, f->unitId, unit), row, col + 2);
}

// A fixed caption replaces the page text, and captionId then only identifies the label. The lamp
// is entered in lamps_ for later refreshes and gets its present state at once.
QWidget* StatusFormBase::MakeLamp(QWidget* parent, int lampId, int captionId, const QString& fixedCaption) {
  auto* box = new QWidget(parent);
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(2, 2, 2, 2);
  v->setSpacing(4);
  auto* lamp = new QLabel(box);
  lamp->setObjectName(kit::IdName(lampId));
  lamp->setAlignment(Qt::AlignCenter);
  lamps_[lampId] = lamp;
  ShowLamp(lamp, page_->LampState(lampId));
  v->addWidget(lamp, 0, Qt::AlignHCenter);
  const QString text = fixedCaption.isEmpty() ? CaptionText(captionId) : fixedCaption;
  QLabel* caption = kit::MakeLabel(box, captionId, text);
  caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  if (!fixedCaption.isEmpty()) {
    // The terminal captions stand their letters one above the other.
    caption->setWordWrap(true);
    // Leaves room for one letter per line, so a text such as "D  O  1" wraps at its blanks into
    // three lines. The minimum height reserves those three lines.
    caption->setFixedWidth(caption->fontMetrics().horizontalAdvance(QStringLiteral("W")) + 4);
    caption->setMinimumHeight(caption->fontMetrics().height() * 3 + 4);
  }
  v->addWidget(caption, 0, Qt::AlignHCenter);
  return box;
}

QWidget* StatusFormBase::MakeTitle() {
  auto* row = new QWidget(this);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(8);
  auto* icon = new QLabel(row);
  icon->setPixmap(QPixmap::fromImage(PageIconPicture(PageIcon::Status)));
  h->addWidget(icon);
  QLabel* title = kit::MakeLabel(row, 1114, CaptionText(1114), kit::NoteColour());
  title->setFont(kit::TitleFont());
  h->addWidget(title);
  h->addStretch(1);
  // The title also serves as the place where the focus goes on a background click.
  sink_ = title;
  return row;
}

void StatusFormBase::FinishBuild() {
  // The list of hidden ids comes from the spec and the model. FindControl may return null for an
  // id this form did not build, hence the check.
  for (int id : monitor::HiddenControls(page_->spec(), page_->model())) {
    if (QWidget* w = kit::FindControl(this, id)) w->setVisible(false);
  }
  // A click on the background takes the focus from the edit being typed in.
  if (!sink_) sink_ = this;
  sink_->setFocusPolicy(Qt::ClickFocus);
  ShowPage();
}

// Runs on each change of the model, so it writes only what differs; an edit whose text is
// unchanged is left alone. The servo page's period edit is not in edits_, so a scan does not
// overwrite what is being typed there.
void StatusFormBase::ShowPage() {
  for (const auto& [id, edit] : edits_) {
    const QString t = page_->Text(id);
    if (edit->text() != t) edit->setText(t);
  }
  for (const auto& [id, lamp] : lamps_) ShowLamp(lamp, page_->LampState(id));
  const bool scanning = page_->scanning();
  // Until pictured_ is set, scanPicture_ means nothing, so the first call attaches the pictures
  // whatever the state. After that they are drawn again only when the scan starts or ends.
  if (scan_ && (!pictured_ || scanning != scanPicture_)) {
    AttachPictures(scan_, scanning ? ButtonArt::Stop : ButtonArt::Scan, lang_);
    scanPicture_ = scanning;
    pictured_ = true;
  }
  ShowExtras();
}

void StatusFormBase::leavePage() { page_->Leave(); }

// Serves the button under both its pictures. The period goes in as typed, without a click on
// Apply. The refresh comes before AfterScan, which may then rewrite the period edit and move the
// focus to it.
void StatusFormBase::ClickScan() {
  const Outcome outcome = page_->Scan(runtime::TakeInterlocks(), PeriodText());
  ShowPage();
  AfterScan(outcome);
}

// The isEnabled check keeps the focus where it is while the page is disabled.
void StatusFormBase::mouseReleaseEvent(QMouseEvent* e) {
  QWidget::mouseReleaseEvent(e);
  if (e->button() == Qt::LeftButton && sink_ && isEnabled()) sink_->setFocus(Qt::MouseFocusReason);
}

// --- inverter page -------------------------------------------------------------

CISSFormView::CISSFormView(uint16_t model, QWidget* parent, monitor::IRegisterReader* reader,
                           monitor::ScanClock* clock)
    : StatusFormBase(StatusPageKind::Inverter, model, parent, reader, clock) {
  setObjectName(QStringLiteral("CISSFormView"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(14, 10, 14, 10);
  outer->setSpacing(10);
  outer->addWidget(MakeTitle());

  QGroupBox* lampsGroup = kit::MakeGroup(this, 1115, CaptionText(1115));
  auto* lampRow = new QHBoxLayout(lampsGroup);
  lampRow->setSpacing(18);
  for (const monitor::StatusLamp& l : page_->spec().lamps) lampRow->addWidget(MakeLamp(lampsGroup, l.lampId, l.captionId));
  lampRow->addStretch(1);
  outer->addWidget(lampsGroup);

  QGroupBox* values = kit::MakeGroup(this, 1116, CaptionText(1116));
  auto* grid = new QGridLayout(values);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(6);
  // Edit ids in display order. The left block fills columns 0 to 2 and the right one 4 to 6;
  // column 3 is a gap at least 30 wide, and column 7 takes the spare width.
  const int left[] = {2462, 2450, 2451, 2452, 2453, 2454, 2455};
  const int right[] = {2456, 2457, 2458, 2459, 2460, 2461};
  for (int r = 0; r < 7; ++r) AddFieldRow(grid, r, 0, left[r]);
  for (int r = 0; r < 6; ++r) AddFieldRow(grid, r, 4, right[r]);
  grid->setColumnMinimumWidth(3, 30);
  grid->setColumnStretch(7, 1);
  outer->addWidget(values);

  // The Scan pictures are only a start: FinishBuild attaches those of the actual state and sets
  // the accessible name.
  scan_ = kit::MakeButton(this, 1612, QString(), ButtonPicture(ButtonArt::Scan, true, lang_),
                          ButtonPicture(ButtonArt::Scan, false, lang_));
  scan_->setFixedSize(84, 34);
  connect(scan_, &QAbstractButton::clicked, this, [this] { ClickScan(); });
  outer->addWidget(scan_, 0, Qt::AlignLeft);
  outer->addStretch(1);
  FinishBuild();
}

// --- servo page ------------------------------------------------------------------

CSSSFormView::CSSSFormView(uint16_t model, QWidget* parent, monitor::IRegisterReader* reader,
                           monitor::ScanClock* clock)
    : StatusFormBase(StatusPageKind::Servo, model, parent, reader, clock) {
  setObjectName(QStringLiteral("CSSSFormView"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(14, 10, 14, 10);
  outer->setSpacing(10);
  outer->addWidget(MakeTitle());
  auto* columns = new QHBoxLayout;
  columns->setSpacing(14);
  auto* left = new QVBoxLayout;
  left->setSpacing(10);
  auto* right = new QVBoxLayout;
  right->setSpacing(10);
  columns->addLayout(left);
  columns->addLayout(right);
  columns->addStretch(1);
  outer->addLayout(columns);
  outer->addStretch(1);

  // State lamps: bits 0-6 of the status word and the communication fault.
  QGroupBox* state = kit::MakeGroup(this, 1115, CaptionText(1115));
  auto* stateRow = new QHBoxLayout(state);
  stateRow->setSpacing(10);
  for (const monitor::StatusLamp& l : page_->spec().lamps) {
    // A lamp without a caption id is skipped here; the terminal lamps are built from their own
    // table below.
    if (l.captionId != 0) stateRow->addWidget(MakeLamp(state, l.lampId, l.captionId));
  }
  stateRow->addStretch(1);
  left->addWidget(state);

  // Terminal lamps, DO1-DO4, ALM, DI1-DI8 from left to right.
  QGroupBox* terminals = kit::MakeGroup(this, 1124, CaptionText(1124));
  auto* termRow = new QHBoxLayout(terminals);
  termRow->setSpacing(6);
  // The table order is the display order and does not follow the lamp ids: DI6 is lamp 2170 and
  // DI7 is 2169. The text goes in as the fixed caption, so it shows even where the caption id is
  // 0.
  const struct {
    int lamp;
    int caption;
    const char* text;
  } terms[] = {
      {2172, 0, "D  O  1"},    {2173, 0, "D  O  2"},    {2174, 0, "D  O  3"}, {2175, 0, "D  O  4"},
      {2176, 1588, "A  L  M"}, {2164, 0, "D  I  1"},    {2165, 0, "D  I  2"}, {2166, 0, "D  I  3"},
      {2167, 0, "D  I  4"},    {2168, 0, "D  I  5"},    {2170, 1584, "D  I  6"}, {2169, 1585, "D  I  7"},
      {2171, 1587, "D  I  8"},
  };
  for (const auto& t : terms) termRow->addWidget(MakeLamp(terminals, t.lamp, t.caption, QString::fromLatin1(t.text)));
  termRow->addStretch(1);
  left->addWidget(terminals);

  // System information, read by Update.
  QGroupBox* info = kit::MakeGroup(this, 1125, CaptionText(1125));
  auto* infoGrid = new QGridLayout(info);
  infoGrid->setHorizontalSpacing(10);
  infoGrid->setVerticalSpacing(6);
  // Pairs of caption id and edit id, one grid row each. The eight pairs take rows 0 to 7, which
  // leaves r at 8 for the Update button below the edits.
  const std::pair<int, int> infoRows[] = {{1126, 1727}, {1129, 1731}, {1130, 1730}, {1131, 1732},
                                          {1132, 1733}, {1573, 2197}, {1127, 1729}, {1576, 2463}};
  int r = 0;
  for (const auto& [caption, edit] : infoRows) {
    infoGrid->addWidget(MakeCaption(info, caption), r, 0);
    infoGrid->addWidget(MakeReadOnlyEdit(info, edit, 170), r, 1);
    ++r;
  }
  CButtonST* update = kit::MakeButton(info, 1726, QString(), ButtonPicture(ButtonArt::Update, true, lang_),
                                      ButtonPicture(ButtonArt::Update, false, lang_));
  update->setAccessibleName(ButtonWord(ButtonArt::Update, lang_));
  update->setFixedSize(62, 28);
  connect(update, &QAbstractButton::clicked, this, [this] { ClickUpdate(); });
  // Its reads would interleave with another sequence's requests.
  controls::DisableWhileDriveBusy(this, {update});
  infoGrid->addWidget(update, r, 1, Qt::AlignRight);
  infoGrid->setColumnStretch(2, 1);
  left->addWidget(info);

  // The scan period.
  auto* periodRow = new QHBoxLayout;
  periodRow->setSpacing(8);
  periodRow->addWidget(MakeCaption(this, 1589));
  // Made directly and not by MakeReadOnlyEdit, so it stays out of edits_ and only ShowPeriod
  // writes it.
  period_ = kit::MakeEdit(this, monitor::kScanPeriodEdit, kit::WithShortcuts(kit::Chars::DigitsDot), 8);
  period_->setFixedWidth(80);
  // The tip has texts for languages 0 and 1 only; with another language the edit gets none.
  if (lang_ <= 1) period_->AttachTipText(langtext::Pick(lang_, QStringLiteral("设置范围：5～3600"), QStringLiteral("Set range: 5～3600")));
  periodRow->addWidget(period_);
  periodRow->addWidget(kit::MakeLabel(this, 0, QStringLiteral("S")));
  CButtonST* apply = kit::MakeButton(this, 2558, QString(), ButtonPicture(ButtonArt::Apply, true, lang_),
                                     ButtonPicture(ButtonArt::Apply, false, lang_));
  apply->setAccessibleName(ButtonWord(ButtonArt::Apply, lang_));
  apply->setFixedSize(62, 28);
  connect(apply, &QAbstractButton::clicked, this, [this] { ClickApply(); });
  periodRow->addWidget(apply);
  periodRow->addStretch(1);
  left->addLayout(periodRow);
  left->addStretch(1);

  // Right: the scan button and the live values.
  QGroupBox* scanGroup = kit::MakeGroup(this, 1561, CaptionText(1561));
  auto* scanRow = new QHBoxLayout(scanGroup);
  scan_ = kit::MakeButton(scanGroup, 2163, QString(), ButtonPicture(ButtonArt::Scan, true, lang_),
                          ButtonPicture(ButtonArt::Scan, false, lang_));
  scan_->setFixedSize(84, 34);
  connect(scan_, &QAbstractButton::clicked, this, [this] { ClickScan(); });
  scanRow->addWidget(scan_);
  scanRow->addStretch(1);
  right->addWidget(scanGroup);

  QGroupBox* monitoring = kit::MakeGroup(this, 1562, CaptionText(1562));
  auto* grid = new QGridLayout(monitoring);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(6);
  grid->addWidget(MakeCaption(monitoring, 1563), 0, 0);
  grid->addWidget(MakeReadOnlyEdit(monitoring, monitor::kHostStateEdit, 110), 0, 1);
  grid->addWidget(MakeCaption(monitoring, 1564), 1, 0);
  grid->addWidget(MakeReadOnlyEdit(monitoring, monitor::kUserModeEdit, 110), 1, 1);
  // The host state and user mode take rows 0 and 1 and have no unit, so the fields start at row 2
  // and the twelve ids end at row 13.
  const int live[] = {2155, 2156, 2157, 2158, 2159, 2469, 2468, 2467, 2470, 2162, 2160, 2161};
  r = 2;
  for (int id : live) AddFieldRow(grid, r++, 0, id);
  grid->setColumnStretch(3, 1);
  right->addWidget(monitoring);
  right->addStretch(1);

  FinishBuild();
  // FinishBuild does not fill the period edit, so its first text is set here, without taking the
  // focus.
  ShowPeriod(false);
}

CSSSFormView::~CSSSFormView() {
  // Nothing calls back into the view while it goes; the base ends the scan
  // and a running Update (which then commits and says nothing).
  page_->SetOnChanged({});
}

// The text as typed, unchecked; the model judges it when a scan is asked for.
QString CSSSFormView::PeriodText() const { return period_->text(); }

// Replaces what was typed with the model's own text. With focus set, that text is selected as
// well, so the next key typed replaces it.
void CSSSFormView::ShowPeriod(bool focus) {
  period_->setText(page_->Text(monitor::kScanPeriodEdit));
  if (focus) {
    period_->setFocus(Qt::OtherFocusReason);
    period_->selectAll();
  }
}

// After a start the edit shows the period the model holds. A refused period is replaced by the
// model's text and selected for a new entry. With other outcomes the typed text stays.
void CSSSFormView::AfterScan(monitor::SystemStatusPage::ScanOutcome outcome) {
  if (outcome == Outcome::Started) ShowPeriod(false);
  else if (outcome == Outcome::PeriodRefused) ShowPeriod(true);
}

// The edit shows the model's text after either result; only a refusal takes the focus there.
void CSSSFormView::ClickApply() {
  const auto result = page_->Apply(period_->text());
  ShowPeriod(result == monitor::ScanPeriodSetting::ApplyResult::Refused);
}

// Disables the page only if the Update was taken on. The ShowPage that follows compares again
// through ShowExtras, so the page does not stay disabled if the model is no longer updating.
void CSSSFormView::ClickUpdate() {
  if (page_->Update(runtime::TakeInterlocks())) setEnabled(false);
  ShowPage();
}

void CSSSFormView::ShowExtras() {
  // The page is disabled while its Update runs.
  const bool updating = page_->updating();
  // Equal values mean the two disagree: enabled while updating, or disabled with no Update
  // running. Otherwise nothing is set, so the many refreshes of a scan leave the page's state
  // alone.
  if (isEnabled() == updating) setEnabled(!updating);
}

}  // namespace monitorui
