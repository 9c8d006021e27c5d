/*
 * Builds the inverter parameter list page as widgets and turns clicks into calls on page_, which
 * holds the rows and decides what each command may do. The constructor fixes the run mode and lays
 * out all controls; Open then loads a table, hangs a fresh model over it and, in a run mode,
 * starts the periodic panel reads. A transfer goes from a plan prepared by page_ to a modeless
 * dialog, whose end callback hands the result back to page_. Panel reads run on a worker thread
 * and reach the widgets only through delivered closures, so they are paused around run-mode
 * transfers and stopped before the page goes.
 */
#include "params/inverter/ui/CIParaFormView.h"

#include "app/pageview/ui/FormRegistry.h"
#include "controls/base/CButtonST.h"
#include "controls/base/FormKit.h"
#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "core/SystemSettings.h"
#include "params/inverter/ui/CIParaUDFormView.h"
#include "params/list/ui/CIParaUpDlg.h"
#include "params/servo/ui/CSParaFormView.h"
#include "params/inverter/ui/ListFileCommands.h"
#include "params/list/ui/ParamArt.h"
#include "params/list/ui/ParamEditorDialogs.h"
#include "params/list/ui/ParamListView.h"
#include "params/list/ui/ParamTableModel.h"
#include "controls/DriveStarters.h"
#include "platform/ui/DialogRunner.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTableView>

#include <mutex>

namespace paramsui {

namespace {

// Guards g_hooks; take it only for the copy or the swap, not while a hook runs.
std::mutex g_hooksMutex;
ParamListHooks g_hooks;

// Returns a copy, so the caller runs a hook with the mutex free. A hook may therefore call
// SetParamListHooks or open a dialog without blocking on this lock.
ParamListHooks Hooks() {
  std::lock_guard lock(g_hooksMutex);
  return g_hooks;
}

// One command button of the template: id, x in dialog units, picture,
// tooltip row of "IPARA".
struct ButtonSpec {
  int id;
  int x;
  ListGlyph glyph;
  int tipRow;
};
// Same glyphs and tooltip rows as kLarge under other ids; ApplyMode shows one set or the other, so
// a command added here needs its counterpart there.
constexpr ButtonSpec kSmall[] = {{1924, 13, ListGlyph::CheckAll, 1}, {1926, 33, ListGlyph::Invert, 2},
                                 {1930, 53, ListGlyph::Upload, 8},   {1929, 73, ListGlyph::Download, 9},
                                 {1197, 93, ListGlyph::Import, 4},   {1198, 113, ListGlyph::Export, 5}};
// Hidden in Build and left out of ApplyMode, which would otherwise make them visible again. They
// are still made and connected, so their commands can be triggered through the buttons.
constexpr ButtonSpec kNeverShown[] = {{1196, 133, ListGlyph::Save, 3},
                                      {1928, 153, ListGlyph::Compare, 6},
                                      {1931, 173, ListGlyph::NonDefault, 7}};
constexpr ButtonSpec kLarge[] = {{2316, 12, ListGlyph::CheckAll, 1}, {2315, 59, ListGlyph::Invert, 2},
                                 {2314, 107, ListGlyph::Upload, 8},  {2313, 155, ListGlyph::Download, 9},
                                 {2318, 203, ListGlyph::Import, 4},  {2317, 251, ListGlyph::Export, 5}};

// Headings (rows of "IPARA"), alignment and widths (not maximised: Chinese,
// English; maximised: the divisor of the container's width).
struct ColumnSpec {
  int headingRow;
  int alignment;
  int widthZh, widthEn, divisor;
};
// The order here is the column order of the model: headings, alignments and widths are all built
// by walking this table. Text row 16 is skipped on purpose of the numbering, so the heading row is
// not simply the column index plus 10.
constexpr ColumnSpec kColumns[] = {
    {10, Qt::AlignLeft, 50, 50, 16},     {11, Qt::AlignHCenter, 65, 65, 12}, {12, Qt::AlignLeft, 200, 300, 3},
    {13, Qt::AlignLeft, 100, 100, 8},    {14, Qt::AlignLeft, 100, 100, 8},   {15, Qt::AlignLeft, 100, 100, 8},
    {17, Qt::AlignLeft, 50, 50, 17},     {18, Qt::AlignLeft, 100, 150, 4},
};

// A rectangle in dialog units of the form font: a horizontal unit is a
// quarter of the average width of the Latin letters, a vertical one an
// eighth of the line height.
QRect Du(const QFont& font, int x, int y, int w, int h) {
  const QFontMetrics fm(font);
  // Adding 26 before dividing by 52 rounds the average letter width to the nearest pixel: an
  // advance of 338 is 6.5 per letter and gives 7. A left edge of 13 units is then 13 * 7 / 4 = 22
  // pixels, the fraction being cut. The lower bound of 1 keeps a font without metrics from
  // collapsing everything to 0.
  const int bx = std::max(1, (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) + 26) / 52);
  const int by = std::max(1, fm.height());
  return QRect(x * bx / 4, y * by / 8, std::max(1, w * bx / 4), std::max(1, h * by / 8));
}

QString Text16(const char16_t* zh, const char16_t* en) {
  return langtext::Pick(QString::fromUtf16(zh), QString::fromUtf16(en));
}

}  // namespace

// Replaces all three hooks at once. To change a single one, start from CurrentParamListHooks() and
// pass the others back, or they are cleared and their commands do nothing.
void SetParamListHooks(ParamListHooks hooks) {
  std::lock_guard lock(g_hooksMutex);
  g_hooks = std::move(hooks);
}

ParamListHooks CurrentParamListHooks() { return Hooks(); }

// The font has to be set before Build, which measures positions with it, and so has runMode_,
// which decides the visible controls and the list's layout. The mode is read once: a later change
// of g_RunMode does not alter a page already made.
CIParaFormView::CIParaFormView(QWidget* parent, comm::IRegisterLink* link) : QWidget(parent), page_(link) {
  setObjectName(QStringLiteral("CIParaFormView"));
  setFont(kit::FormFont());
  kit::PaintWhite(this);
  runMode_ = g_RunMode.load() != 0;
  Build();
}

// The dialog's end callback may call StartPanel, so the batch has to end before the worker is
// stopped; the other way round the reads could be started again on a page that is going.
CIParaFormView::~CIParaFormView() {
  // A transfer dialog still open ends its run first (its model's end runs).
  batch_.End();
  // A read in flight ends before the page goes; one asked for is dropped.
  panelWorker_.Stop(platform::PeriodicWorker::Pending::Drop);
  // The view lets go of the model before the model and the list go.
  list_->setModel(nullptr);
  model_.reset();
  g_PageOpenParaList = 0;
}

// Makes a button and files it under its id in buttons_. Build and ApplyMode look buttons up with
// operator[], which yields a null pointer for an id never made here, so each id they use must pass
// through this method first.
CButtonST* CIParaFormView::Button(int id, int glyph, bool large, const QString& tip) {
  const QImage art = ListButtonBitmap(static_cast<ListGlyph>(glyph), large ? 66 : 22);
  CButtonST* b = kit::MakeButton(this, id, QString(), art, art, kit::ImagePlace::Above);
  if (!tip.isEmpty()) b->AttachTipText(tip);
  buttons_[id] = b;
  return b;
}

// Works in a fixed order: buttons before the connections that look them up, the panel's statics,
// then the list, and last AttachModel and ApplyMode, which need all of these. AttachModel runs
// here without an open table so that the headings already show.
void CIParaFormView::Build() {
  const QStringList texts = langtext::PageTexts(QString::fromLatin1(params::inverter::kPageTextKey),
                                                params::inverter::kPageTextRows);
  const QFont f = font();
  // A row missing from the texts gives an empty string, and Button then attaches no tooltip.
  auto tip = [&texts](int row) { return texts.value(row); };
  for (const ButtonSpec& s : kSmall) {
    CButtonST* b = Button(s.id, static_cast<int>(s.glyph), false, tip(s.tipRow));
    // Above the list, which starts 31 pixels down at the least.
    b->setGeometry(Du(f, s.x, 0, 0, 0).left(), 1, 28, 28);
  }
  for (const ButtonSpec& s : kNeverShown) {
    CButtonST* b = Button(s.id, static_cast<int>(s.glyph), false, tip(s.tipRow));
    b->setGeometry(Du(f, s.x, 0, 0, 0).left(), 1, 28, 28);
    b->hide();
  }
  for (const ButtonSpec& s : kLarge) {
    CButtonST* b = Button(s.id, static_cast<int>(s.glyph), true, tip(s.tipRow));
    b->setGeometry(Du(f, s.x, 0, 0, 0).left(), 8, 76, 76);
  }
  connect(buttons_[1196], &QPushButton::clicked, this, &CIParaFormView::OnSaveData);
  connect(buttons_[1928], &QPushButton::clicked, this, &CIParaFormView::OnCompareSheet);
  connect(buttons_[1931], &QPushButton::clicked, this, &CIParaFormView::OnListNonDefault);
  connect(buttons_[1924], &QPushButton::clicked, this, &CIParaFormView::OnCheckAll);
  connect(buttons_[2316], &QPushButton::clicked, this, &CIParaFormView::OnCheckAll);
  connect(buttons_[1926], &QPushButton::clicked, this, &CIParaFormView::OnInvertChecks);
  connect(buttons_[2315], &QPushButton::clicked, this, &CIParaFormView::OnInvertChecks);
  connect(buttons_[1930], &QPushButton::clicked, this, &CIParaFormView::OnUpload);
  connect(buttons_[1929], &QPushButton::clicked, this, &CIParaFormView::OnDownload);
  connect(buttons_[2314], &QPushButton::clicked, this, &CIParaFormView::OnRunModeUpload);
  connect(buttons_[2313], &QPushButton::clicked, this, &CIParaFormView::OnRunModeDownload);
  controls::DisableWhileDriveBusy(this, {buttons_[1930], buttons_[1929], buttons_[2314], buttons_[2313]});
  // This snapshot decides only whether the import and export buttons are enabled. Hooks set after
  // the page was built do not enable them, while a click fetches the hooks anew and so runs the
  // current one, or nothing if it has been removed.
  const ParamListHooks hooks = Hooks();
  for (int id : {1197, 2318}) {
    buttons_[id]->setEnabled(static_cast<bool>(hooks.importList));
    connect(buttons_[id], &QPushButton::clicked, this, [this] {
      if (auto h = Hooks().importList) h(this);
    });
  }
  for (int id : {1198, 2317}) {
    buttons_[id]->setEnabled(static_cast<bool>(hooks.exportList));
    connect(buttons_[id], &QPushButton::clicked, this, [this] {
      if (auto h = Hooks().exportList) h(this);
    });
  }

  // The I/O panel, above the list (which starts 92 pixels down in a run
  // mode): columns in dialog units, rows in pixels.
  auto x = [&f](int du) { return Du(f, du, 0, 0, 0).left(); };
  const int lineH = QFontMetrics(f).height() + 4;
  auto* frame = kit::MakeGroup(this, 1120, QString());
  frame->setGeometry(x(487), 0, x(146), 88);
  panel_[1120] = frame;
  auto addLabel = [&](int id, const QString& text, int left, int top, int width, const QColor& colour,
                      bool centred) {
    QLabel* l = kit::MakeLabel(this, id, text, colour);
    l->setGeometry(left, top, width, lineH);
    if (centred) l->setAlignment(Qt::AlignCenter);
    panel_[id] = l;
  };
  const QColor labels = kit::NoteColour(), values = kit::LabelColour();
  addLabel(1114, QStringLiteral("DIG  IN           DIG  OUT"), x(518), 4, x(105), labels, false);
  addLabel(1115, QStringLiteral("AI1    AI2       AO1      AO2"), x(504), 42, x(117), labels, false);
  addLabel(1116, QStringLiteral("0000"), x(500), 62, x(21), values, true);
  addLabel(1117, QStringLiteral("0000"), x(528), 62, x(21), values, true);
  addLabel(1118, QStringLiteral("000.0%"), x(560), 62, x(32), values, true);
  addLabel(1119, QStringLiteral("000.0%"), x(597), 62, x(32), values, true);
  const QPixmap off = QPixmap::fromImage(LampBitmap(false));
  for (std::size_t k = 0; k < params::inverter::kLampIds.size(); ++k) {
    const int id = params::inverter::kLampIds[k];
    // Left edge in dialog units: the first eight lamps stand 10 apart from 494, so k = 3 lies at
    // 524 and k = 7 at 564. The ninth and tenth follow at 589 and 599, and any further one at 614.
    const int lx = k < 8 ? 494 + 10 * static_cast<int>(k) : k == 8 ? 589 : k == 9 ? 599 : 614;
    auto* lamp = new QLabel(this);
    lamp->setObjectName(kit::IdName(id));
    lamp->setPixmap(off);
    lamp->setGeometry(x(lx), 24, 10, 18);
    panel_[id] = lamp;
  }

  list_ = MakeParamListView(this, 1922);
  connect(list_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { OnDblclkParamList(i.row()); });
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint&) {
    // The menu is a child of the page, but the unique_ptr deletes it as soon as exec returns;
    // otherwise each right click would leave one more menu behind until the page is destroyed.
    std::unique_ptr<QMenu> menu(MakeContextMenu());
    if (menu) menu->exec(QCursor::pos());
  });
  AttachModel();
  ApplyMode();
}

// Run only from Build, so visibility follows the mode and the model code of that moment. The I/O
// panel appears as a whole in a run mode, except for its lamps, which also depend on the model.
void CIParaFormView::ApplyMode() {
  for (const ButtonSpec& s : kSmall) buttons_[s.id]->setVisible(!runMode_);
  for (const ButtonSpec& s : kLarge) buttons_[s.id]->setVisible(runMode_);
  const uint16_t model = g_DeviceModelCode.load();
  for (const auto& [id, w] : panel_) {
    bool shown = runMode_;
    // Only ids 2478 to 2488 are lamps; the frame and the labels must not be put to LampShown.
    if (id >= 2478 && id <= 2488) shown = shown && params::inverter::LampShown(id, model);
    w->setVisible(shown);
  }
}

// The model is attached anew even when loading fails, so the view does not go on showing a model
// made for the former state. The panel reads start only after a successful load.
bool CIParaFormView::Open(CDbInterface& db, std::optional<int> group) {
  const bool ok = page_.Open(db, group);
  AttachModel();
  if (ok && runMode_) {
    // The worker skips its reads while this flag is set, so a value left over from before would
    // keep the new page's panel from being read.
    g_ComSetDlgOpen = 0;
    StartPanel();
  }
  return ok;
}

bool CIParaFormView::Open(std::vector<IPARA> records, std::optional<int> group) {
  const bool ok = page_.Open(std::move(records), group);
  AttachModel();
  if (ok && runMode_) {
    g_ComSetDlgOpen = 0;
    StartPanel();
  }
  return ok;
}

// Rebuilds model_ over the list page_ holds now, and must follow each load for that reason.
// Without a loaded table it passes no list, which leaves the headings alone.
void CIParaFormView::AttachModel() {
  QStringList headings;
  std::vector<int> aligns;
  for (const ColumnSpec& c : kColumns) {
    headings << langtext::PageTexts(QString::fromLatin1(params::inverter::kPageTextKey),
                                    params::inverter::kPageTextRows)
                    .value(c.headingRow);
    aligns.push_back(c.alignment);
  }
  AttachListModel(list_, model_, page_.loaded() ? &page_.list() : nullptr, headings, aligns);
  // Widths by the main window's state when the page is set up; a column
  // never cuts its heading.
  const bool maximised = window() && window()->isMaximized();
  // Maximised widths are shares of the container: at 960 pixels the divisors 16, 12 and 3 give 60,
  // 80 and 320. Otherwise the fixed widths apply, the English ones for language 1 and the Chinese
  // ones for any other.
  const int w = parentWidget() ? parentWidget()->width() : width();
  const bool english = g_LanguageType.load() == 1;
  std::vector<int> widths;
  for (const ColumnSpec& s : kColumns) widths.push_back(maximised ? w / s.divisor : english ? s.widthEn : s.widthZh);
  SizeListColumns(list_, headings, widths);
  LayoutList();
}

void CIParaFormView::LayoutList() { LayoutListByDpi(this, list_, runMode_); }

// Qt may send a resize before Build has made the list, hence the check of list_.
void CIParaFormView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (list_) LayoutList();
}

// ---- commands ----------------------------------------------------------------

void CIParaFormView::OnSaveData() {
  // Takes the focus from the clicked button back to the list, as the other commands do, so that
  // keys act on the rows again.
  list_->setFocus();
  page_.Save();
}

void CIParaFormView::OnCompareSheet() {
  list_->setFocus();
  const QString path = dlg::GetOpenFileName(this, QString::fromUtf8("导入"), QString(), QStringLiteral("Excel(*.xls)"));
  // An empty path means no file was chosen, and nothing is compared.
  if (!path.isEmpty()) page_.CompareWithSheet(path);
}

void CIParaFormView::OnListNonDefault() {
  list_->setFocus();
  page_.ListNonDefault();
}

void CIParaFormView::OnCheckAll() {
  list_->setFocus();
  page_.CheckAll();
}

void CIParaFormView::OnInvertChecks() {
  list_->setFocus();
  page_.InvertChecks();
}

void CIParaFormView::RunTransfer(const params::inverter::TransferPlan& plan) {
  // Set before the dialog opens, because the end callback clears it; set afterwards, a run that
  // ended at once would leave it true and block PanelTick for good.
  transferring_ = true;
  // The plan is captured by value: the dialog is modeless, so this method and Transfer, whose
  // local plan is passed in, have returned long before the callback runs.
  OpenBatchDialog(batch_, std::make_unique<CIParaUpDlg>(plan.job, plan.title),
                  [this, plan](const params::list::RunResult& r) {
                    transferring_ = false;
                    if (plan.download) {
                      page_.FinishDownload(plan, r);
                    } else {
                      page_.FinishUpload(plan, r);
                    }
                    // The result is recorded in either case, but while the host is going the panel
                    // is not restarted and the list gets no focus.
                    if (batch_.going()) return;
                    // Only the run-mode commands pause the worker, so a transfer started by the
                    // small buttons does not start any panel reads here.
                    if (panelWorker_.Paused()) StartPanel();
                    list_->setFocus();
                  });
}

// Returns true once the dialog is open, not when the transfer has succeeded; the outcome arrives
// later in RunTransfer's callback. False means that a dialog was open already and has been raised,
// or that page_ gave no plan.
bool CIParaFormView::Transfer(bool download) {
  if (batch_.RaiseOpen()) return false;
  list_->setFocus();
  const params::list::ListFacts facts = params::list::CurrentListFacts(page_.comparing);
  auto plan = download ? page_.PrepareDownload(facts) : page_.PrepareUpload(facts);
  if (!plan) return false;
  RunTransfer(*plan);
  return true;
}

void CIParaFormView::OnUpload() { Transfer(false); }

void CIParaFormView::OnDownload() { Transfer(true); }

void CIParaFormView::OnRunModeUpload() {
  // The panel pauses for the transfer, whatever its outcome; the dialog's
  // end lets it go on.
  if (batch_.RaiseOpen()) return;
  // Reached only when no dialog is open. Without that earlier check, a second click would make
  // Transfer return false, and the StartPanel below would resume the reads in the middle of the
  // running transfer.
  panelWorker_.Pause();
  if (!Transfer(false)) StartPanel();
}

void CIParaFormView::OnRunModeDownload() {
  if (batch_.RaiseOpen()) return;
  panelWorker_.Pause();
  if (!Transfer(true)) StartPanel();
}

// Three steps, each of which can end the edit: page_ may give no request for the row, and the
// editor may return no outcome. Only a complete outcome reaches FinishEdit, together with the
// request it belongs to.
void CIParaFormView::OnDblclkParamList(int row) {
  const std::optional<params::inverter::EditRequest> req = page_.BeginEdit(row);
  if (!req) return;
  const std::optional<params::inverter::EditOutcome> outcome = RunParamEditor(req->kind, req->input, this);
  if (outcome) page_.FinishEdit(*req, *outcome);
}

// The user-list command is no group and is therefore tested first; a number that matches neither
// it nor a group is ignored.
void CIParaFormView::OnGroupCommand(int command) {
  if (command == params::inverter::kAddToUserDefinedCommand) {
    if (auto h = Hooks().addToUserDefined) h(this);
    return;
  }
  for (const params::inverter::GroupEntry& g : params::inverter::Groups()) {
    if (g.command == command) {
      page_.ShowGroup(g.filter);
      return;
    }
  }
}

// Builds the menu anew for each right click, so the check mark follows the current filter and the
// user-list entry follows the hook present now. That entry is left out in a run mode. Callers must
// cope with nullptr.
QMenu* CIParaFormView::MakeContextMenu() {
  const uint8_t lang = g_LanguageType.load();
  if (g_DeviceModelCode.load() == 200 || lang > 1) return nullptr;
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("表右键操作"));
  const int current = page_.groupFilter();
  for (const params::inverter::GroupEntry& g : params::inverter::Groups()) {
    QAction* a = menu->addAction(Text16(g.zh, g.en));
    a->setObjectName(QString::number(g.command));
    a->setCheckable(true);
    a->setChecked(g.filter == current);
    const int command = g.command;
    connect(a, &QAction::triggered, this, [this, command] { OnGroupCommand(command); });
  }
  if (!runMode_) {
    QAction* a = menu->addAction(Text16(u"添加到自定义", u"Add to User-defined"));
    a->setObjectName(QString::number(params::inverter::kAddToUserDefinedCommand));
    a->setEnabled(static_cast<bool>(Hooks().addToUserDefined));
    connect(a, &QAction::triggered, this, [this] { OnGroupCommand(params::inverter::kAddToUserDefinedCommand); });
  }
  return menu;
}

void CIParaFormView::contextMenuEvent(QContextMenuEvent* e) {
  std::unique_ptr<QMenu> menu(MakeContextMenu());
  if (menu) menu->exec(QCursor::pos());
  // Accepted even when there is no menu, so that the event does not travel on to the parent
  // widget.
  e->accept();
}

// ---- the I/O panel ---------------------------------------------------------------

void CIParaFormView::StartPanel() {
  if (panelWorker_.Running()) {
    panelWorker_.Resume();
    return;
  }
  platform::PeriodicWorker::Options options;
  // The first read comes one period after the start, not at once.
  options.firstTickAtOnce = false;
  // Evaluated by the worker, so it may touch only the global flag and no widget.
  options.busy = [] { return g_ComSetDlgOpen.load() != 0; };
  panelWorker_.Start(panelPeriod_, [this](const platform::PeriodicTick&) { return ReadPanel(); }, std::move(options));
}

// Kept for a Start still to come and also passed on to the worker, so the call works before and
// after the page is opened.
void CIParaFormView::SetPanelPeriod(std::chrono::milliseconds period) {
  panelPeriod_ = period;
  panelWorker_.SetPeriod(period);
}

// Runs on the worker thread: the register read happens here, and the widgets are touched only in
// the delivered closure, which holds its own copy of the state. After a failed read the panel
// keeps its former values, but panelShown is still emitted, so a listener learns that the read has
// ended.
platform::PeriodicResult CIParaFormView::ReadPanel() {
  const std::optional<params::inverter::IoPanelState> s = page_.ReadPanel();
  return platform::Deliver([this, s] {
    if (s) ShowPanel(*s);
    emit panelShown();
  });
}

void CIParaFormView::PanelTick() {
  if (!runMode_ || transferring_ || g_ComSetDlgOpen.load() != 0 || panelAsked_) return;
  // Takes Post's answer, so a refused request does not leave the flag set and block later ticks.
  // The flag is cleared in the delivered closure on the UI thread, which keeps both accesses on
  // one thread.
  panelAsked_ = panelWorker_.Post([this] {
    platform::PeriodicResult r = ReadPanel();
    // Wraps the delivery made by ReadPanel. The flag is cleared before shown() runs, because that
    // emits panelShown and a slot connected to it may ask for the next read straight away.
    r.deliver = [this, shown = std::move(r.deliver)] {
      panelAsked_ = false;
      shown();
    };
    return r;
  });
}

// Lamp states and lamp ids are matched by index, so s.lamps must keep the order of kLampIds. The
// analog outputs arrive without a unit: "12.5" is shown as "12.5%".
void CIParaFormView::ShowPanel(const params::inverter::IoPanelState& s) {
  auto set = [this](int id, const QString& t) {
    if (auto* l = qobject_cast<QLabel*>(panel_[id])) l->setText(t);
  };
  set(1116, s.ai1);
  set(1117, s.ai2);
  set(1118, s.ao1 + u'%');
  set(1119, s.ao2 + u'%');
  const QPixmap on = QPixmap::fromImage(LampBitmap(true)), off = QPixmap::fromImage(LampBitmap(false));
  for (std::size_t k = 0; k < params::inverter::kLampIds.size(); ++k) {
    auto* lamp = qobject_cast<QLabel*>(panel_[params::inverter::kLampIds[k]]);
    lamp->setPixmap(s.lamps[k] ? on : off);
    // Lets the lamp's state be read back without comparing pixmaps.
    lamp->setProperty("lit", s.lamps[k]);
  }
}

// ---- registration ----------------------------------------------------------------

void RegisterParamPages(CDbInterface* db) {
  // Build enables import and export by the hooks it finds, so whatever sets them has to run before
  // the shell can make a page.
  InstallListFileCommands();
  pageview::RegisterForm(
      QStringLiteral("CIParaFormView"),
      pageview::FormFactoryWithArgs([db](QWidget* parent, const pageview::FormOpenArgs& args) -> QWidget* {
        // Inverter projects only; other lines get the shell's empty form.
        if (g_ProductLine.load() != 1) return nullptr;
        auto* view = new CIParaFormView(parent);
        // The result is not used: a page whose table could not be read is still returned, without
        // rows. The factory keeps the bare db pointer, so the database must outlive the
        // registration.
        if (db) view->Open(*db, args.groupFilter);
        return view;
      }));
  RegisterServoListPage(db);
  RegisterUserListPage(db);
}

}  // namespace paramsui
