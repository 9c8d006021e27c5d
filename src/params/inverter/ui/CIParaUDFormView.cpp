/*
 * Shows the user-defined parameter list as a four-column report list over the model page_, which
 * holds the rows. A command normally closes the open cell edit, changes the model and then redraws
 * through ShowRows; check and cell changes made in the list travel back to the model through
 * signals. Uploads and downloads are prepared on the UI thread, run on a worker by RunTransfer,
 * and post each row's result back to the UI thread. The flag showing_ separates redraws from the
 * user's own check clicks. The code at the end registers the form and lets the inverter list
 * append its rows to the open page.
 */
#include "params/inverter/ui/CIParaUDFormView.h"

#include "app/pageview/ui/FormRegistry.h"
#include "app/pageview/ui/PageOpener.h"
#include "controls/CReportCtrl.h"
#include "controls/base/CButtonST.h"
#include "controls/base/FormKit.h"
#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "params/list/model/ListFiles.h"
#include "params/inverter/ui/CIParaFormView.h"
#include "params/inverter/ui/ListFileCommands.h"
#include "params/list/ui/ParamArt.h"
#include "params/list/ui/ParamListView.h"
#include "controls/DriveStarters.h"
#include "platform/Profile.h"
#include "platform/ui/DialogRunner.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QPointer>

namespace paramsui {

namespace {

// Set by the constructor and cleared by the destructor; as a QPointer it also turns null by itself
// when the widget is destroyed.
QPointer<CIParaUDFormView> g_userListPage;  // g_UserDefinedParamList's page; UI thread

constexpr int kListId = 1007;
constexpr int kUserDefinedKind = 20;

// The buttons: id, picture, tooltip row of "IPARAUD".
constexpr ListButtonSpec kButtons[] = {{1229, ListGlyph::CheckAll, 0}, {1230, ListGlyph::Invert, 1},
                                   {1231, ListGlyph::Import, 2},   {1232, ListGlyph::Export, 3},
                                   {1234, ListGlyph::Upload, 4},   {1233, ListGlyph::Download, 5}};

// The row menu: command, Chinese and English text.
struct MenuSpec {
  int command;
  const char* zh;
  const char* en;
};
constexpr MenuSpec kMenu[] = {{32976, "增加行", "Add single row"},
                              {33031, "增加当前行", "Add current row"},
                              {32979, "删除当前行", "Delete crurrent row"},
                              {32980, "删除选中行", "Delete number-selected row"}};

using langtext::Pick;

// The same profile entry serves the inverter list's file commands, so a folder chosen in one list
// is offered in the other.
QString FolderEntry() { return QString::fromUtf16(kListFolderEntry); }

}  // namespace

CIParaUDFormView* UserDefinedListPage() { return g_userListPage.data(); }

CIParaUDFormView::CIParaUDFormView(QWidget* parent, comm::IRegisterLink* link) : QWidget(parent), page_(link) {
  setObjectName(QStringLiteral("CIParaUDFormView"));
  setFont(kit::FormFont());
  kit::PaintWhite(this);
  Build();
  g_userListPage = this;
}

// The runner is abandoned first, because its job and posted results use page_, list_ and
// sequence_. The global pointer is cleared only while it still names this page, so a page built
// later keeps its registration.
CIParaUDFormView::~CIParaUDFormView() {
  runner_.Abandon();
  if (g_userListPage == this) g_userListPage = nullptr;
  g_PageOpenParaUD = 0;
}

void CIParaUDFormView::Build() {
  const QStringList texts =
      langtext::PageTexts(QString::fromLatin1(params::inverter::kUserPageTextKey), params::inverter::kUserPageTextRows);
  // Rows 0 to 5 of the texts are the tooltips named in kButtons, and rows 6 to 9 are the column
  // titles read below. The returned map is keyed by button id.
  buttons_ = MakeListButtonRow(this, kButtons, texts, 8);
  connect(buttons_[1229], &QPushButton::clicked, this, &CIParaUDFormView::OnSelectAll);
  connect(buttons_[1230], &QPushButton::clicked, this, &CIParaUDFormView::OnInvertChecks);
  connect(buttons_[1231], &QPushButton::clicked, this, &CIParaUDFormView::OnImport);
  connect(buttons_[1232], &QPushButton::clicked, this, &CIParaUDFormView::OnExport);
  connect(buttons_[1234], &QPushButton::clicked, this, &CIParaUDFormView::OnUpload);
  connect(buttons_[1233], &QPushButton::clicked, this, &CIParaUDFormView::OnDownload);
  // Only the two transfer buttons depend on the drive; the check and file commands stay usable
  // while it is busy.
  controls::DisableWhileDriveBusy(this, {buttons_[1234], buttons_[1233]});

  list_ = new CReportCtrl(this);
  list_->setObjectName(kit::IdName(kListId));
  // Grid lines, sub-item images, full-row select, check boxes.
  list_->SetExtendedStyle(list_->GetExtendedStyle() | 0x227);
  list_->SetCheckStyle(RC_CHKBOX_NORMAL);
  list_->SetEditable(true);
  const bool english = g_LanguageType.load() == 1;
  const int widths[] = {english ? 70 : 50, 200, 150, 150};
  for (int c = 0; c < 4; ++c)
    list_->InsertColumn(c, texts.value(6 + c), c == 0 ? LVCFMT_CENTER : LVCFMT_LEFT, widths[c]);
  // ShowRow sets checks from the model, which can raise this signal too; without the showing_ test
  // a redraw would write its own state back into the model.
  connect(list_, &CReportCtrl::checkChanged, this, [this](int row, int) {
    if (!showing_) page_.SetChecked(row, (list_->GetRowStates(row) & RS_CHECKED) != 0);
  });
  connect(list_, &CReportCtrl::cellEdited, this,
          [this](int row, int col) { page_.SetCell(row, col, list_->GetItemText(row, col)); });
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint&) {
    // MakeContextMenu builds a new menu on each call, so the pointer deletes it once exec returns
    // instead of leaving it as a child of the page.
    std::unique_ptr<QMenu> menu(MakeContextMenu());
    menu->exec(QCursor::pos());
  });
}

// The rows are shown whatever the result, so the list matches the model after a failed open as
// well.
bool CIParaUDFormView::Open(CDbInterface& db) {
  const bool ok = page_.Open(db);
  ShowRows();
  return ok;
}

void CIParaUDFormView::Open(const std::vector<IPARA>& records) {
  page_.Open(records);
  ShowRows();
}

void CIParaUDFormView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Left edge kept, 31 pixels down, 9 in from the right, 2 up from the bottom.
  list_->setGeometry(0, 31, std::max(1, width() - 9), std::max(1, height() - 33));
}

// ---- rows ---------------------------------------------------------------------------

void CIParaUDFormView::ShowRow(int row) {
  if (!page_.ValidRow(row)) return;
  showing_ = true;
  const params::inverter::UserRow& r = page_.Row(row);
  const QString cells[] = {r.number, r.entry, r.value, r.read};
  // Only cells whose text differs are written, so a redraw leaves unchanged cells alone.
  for (int c = 0; c < 4; ++c)
    if (list_->GetItemText(row, c) != cells[c]) list_->SetItemText(row, c, cells[c]);
  for (int c = 0; c < 4; ++c) list_->SetCellBackColor(c, row, r.colour);
  list_->SetCheck(row, r.checked);
  showing_ = false;
}

// List rows are rebuilt only when their count differs from the model's; otherwise the existing
// ones are refilled in place and keep their selection. A caller that needs fresh rows at an equal
// count must call DeleteAllItems first, as OnImport does.
void CIParaUDFormView::ShowRows() {
  showing_ = true;
  const int count = page_.RowCount();
  if (list_->GetItemCount() != count) {
    list_->DeleteAllItems();
    for (int r = 0; r < count; ++r) {
      list_->InsertRow(r, page_.Cell(r, 0));
      list_->AttachRowColors(r);
    }
  }
  // ShowRow raises and clears showing_ itself, so the guard is already down after the first row;
  // code that sets checks after this loop would need to raise it again.
  for (int r = 0; r < count; ++r) ShowRow(r);
  list_->viewport()->update();
  showing_ = false;
}

// Commands call this before they work on the model, so that no editor stays open over a row that
// is about to change or move. Passing false drops the typed text.
void CIParaUDFormView::EndEdit(bool commit) {
  if (list_->IsCellEditing()) list_->EndCellEdit(commit);
}

// Gives the topmost selected row, or -1 when none is selected; the insert and delete commands hand
// the -1 on to the model.
int CIParaUDFormView::SelectedRow() const {
  for (int r = 0; r < list_->GetItemCount(); ++r)
    if (list_->GetRowStates(r) & RS_SELECTED) return r;
  return -1;
}

// ---- commands ---------------------------------------------------------------------------

void CIParaUDFormView::OnSelectAll() {
  EndEdit();
  page_.CheckAll();
  ShowRows();
}

void CIParaUDFormView::OnInvertChecks() {
  EndEdit();
  page_.InvertChecks();
  ShowRows();
}

void CIParaUDFormView::OnAddRow() {
  EndEdit();
  page_.AddRow();
  ShowRows();
}

void CIParaUDFormView::OnInsertRow() {
  EndEdit();
  // Without a value the model took no row, and the list keeps its rows and selection.
  const std::optional<int> row = page_.InsertRowAfter(SelectedRow());
  if (!row) return;
  // The list takes the new row where the model put it, so that the
  // selection moves to it.
  list_->DeleteAllItems();
  ShowRows();
  list_->SetRowStates(*row, RS_SELECTED | RS_FOCUSED);
  list_->EnsureVisible(*row);
}

void CIParaUDFormView::OnDeleteRow() {
  // The row is read before the edit ends, because it decides between keeping and dropping the
  // typed text: with row 4 selected, an edit in row 4 is dropped and one in row 2 is committed.
  const int row = SelectedRow();
  // An edit in the deleted row goes with it; one elsewhere is kept.
  EndEdit(!(list_->IsCellEditing() && list_->model().editedRow() == row));
  if (!page_.DeleteRow(row)) return;
  list_->DeleteAllItems();
  ShowRows();
}

void CIParaUDFormView::OnDeleteCheckedRows() {
  // The open edit is dropped whichever row it is in, even when no row turns out to be checked.
  EndEdit(false);
  if (page_.DeleteCheckedRows() == 0) return;
  list_->DeleteAllItems();
  ShowRows();
}

void CIParaUDFormView::AddParameterRow(const QString& code, const QString& value) {
  EndEdit();
  page_.AddParameterRow(code, value);
  ShowRows();
}

// Runs a prepared transfer on the worker. The path is: take the drive sequence, disable the page,
// run the model's loop on the worker, post each row's result to the UI thread, then release and
// enable again in the finishing callback.
void CIParaUDFormView::RunTransfer(const params::inverter::UserTransfer& transfer) {
  // One sequence of exchanges with the drive at a time in the program.
  drive::Sequence sequence = drive::DriveSequence::Instance().TryAcquire("user list transfer");
  // When the sequence is held elsewhere the command ends here without a message, and the page
  // stays enabled.
  if (!sequence) return;
  ShowRows();
  // A disabled page gets no clicks or keys, so the user cannot edit or delete rows while the
  // worker goes through them.
  setEnabled(false);
  const params::inverter::UserListPage* page = &page_;
  platform::WorkerRunner* runner = &runner_;
  // The member keeps the sequence held after this function returns; it must be in place before
  // Bind and until the finishing callback releases it.
  sequence_ = std::move(sequence);
  const bool started = runner_.Start(
      sequence_.Bind([this, page, runner, transfer] {
        // The job holds its own copy of the transfer, since the caller's optional is gone long
        // before the worker finishes.
        page->Run(transfer, [this, runner](const params::inverter::UserRowResult& r) {
          // Widgets and rows may be touched only on the UI thread, so the result is captured by
          // value and applied there.
          runner->Post([this, r] {
            page_.ApplyRowResult(r);
            ShowRow(r.row);
            list_->EnsureVisible(r.row);
            list_->viewport()->update();
          });
        });
      }),
      [this] {
        // Released and enabled before transferDone is emitted, so that its receivers find the
        // sequence free and the page usable.
        sequence_.Release();
        setEnabled(true);
        list_->setFocus();
        emit transferDone();
      });
  // The finishing callback does not come for a job that never started, so its release and enabling
  // are done here; transferDone is not emitted.
  if (!started) {
    sequence_.Release();
    setEnabled(true);
  }
}

void CIParaUDFormView::OnDownload() {
  // A click that came before the greying does nothing.
  if (runner_.Running() || controls::DriveBusy(this)) return;
  EndEdit();
  list_->setFocus();
  // An empty result means there is nothing to send; the rows are then redrawn so the list shows
  // the state the preparation left in the model.
  if (auto t = page_.PrepareDownload(params::list::CurrentListFacts())) {
    RunTransfer(*t);
  } else {
    ShowRows();
  }
}

void CIParaUDFormView::OnUpload() {
  if (runner_.Running() || controls::DriveBusy(this)) return;
  EndEdit();
  list_->setFocus();
  if (auto t = page_.PrepareUpload(params::list::CurrentListFacts())) RunTransfer(*t);
}

void CIParaUDFormView::OnExport() {
  EndEdit();
  list_->setFocus();
  platform::Profile profile;
  const QString folder = params::list::ListFolder(profile, FolderEntry());
  const QString filter = Pick("参数文件 (*.xls)|*.xls||", "Parameter File (*.xls)|*.xls||");
  const QString path = dlg::GetSaveFileName(this, Pick("自定义参数表保存", "UD Parameter List saves as"),
                                            QDir(folder).filePath(page_.ProposedExportName(folder)),
                                            dlg::ChooserFilter(filter));
  // An empty path means the chooser was cancelled; the remembered folder changes only after a real
  // choice.
  if (path.isEmpty()) return;
  params::list::RememberListFolder(profile, FolderEntry(), path);
  page_.ExportSheet(path);
}

void CIParaUDFormView::OnImport() {
  EndEdit();
  list_->setFocus();
  platform::Profile profile;
  const QString folder = params::list::ListFolder(profile, FolderEntry());
  const QString filter = Pick("参数文件 (*.xls)|*.xls||", "Parameter File (*.xls)|*.xls||");
  const QString path = dlg::GetOpenFileName(this, Pick("打开文件", "Open File"), folder, dlg::ChooserFilter(filter));
  if (path.isEmpty()) return;
  params::list::RememberListFolder(profile, FolderEntry(), path);
  // An imported sheet may have as many rows as the old list, and ShowRows alone would then refill
  // the old rows with their selection; clearing first forces new ones.
  if (page_.ImportSheet(path)) {
    list_->DeleteAllItems();
    ShowRows();
  }
}

QMenu* CIParaUDFormView::MakeContextMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("375"));
  // Paired with kMenu by index, so both must keep the same order: entry 2, command 32979, runs
  // OnDeleteRow.
  void (CIParaUDFormView::*handlers[])() = {&CIParaUDFormView::OnAddRow, &CIParaUDFormView::OnInsertRow,
                                            &CIParaUDFormView::OnDeleteRow, &CIParaUDFormView::OnDeleteCheckedRows};
  for (std::size_t i = 0; i < std::size(kMenu); ++i) {
    QAction* a = menu->addAction(Pick(kMenu[i].zh, kMenu[i].en));
    a->setObjectName(QString::number(kMenu[i].command));
    a->setEnabled(!runner_.Running());
    const auto handler = handlers[i];
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  }
  return menu;
}

// Serves right clicks that reach the form itself, such as those beside the list; accepting the
// event keeps it from going on to the parent widget.
void CIParaUDFormView::contextMenuEvent(QContextMenuEvent* e) {
  std::unique_ptr<QMenu> menu(MakeContextMenu());
  menu->exec(QCursor::pos());
  e->accept();
}

// ---- registration -------------------------------------------------------------------------

namespace {

// Climbs from the given widget to the inverter list view that contains it, and does nothing
// outside one. The rows are collected first, so an empty choice does not open the page.
void AddToUserDefined(QWidget* w) {
  CIParaFormView* view = nullptr;
  for (; w && !view; w = w->parentWidget()) view = qobject_cast<CIParaFormView*>(w);
  if (!view) return;
  const auto rows = params::inverter::RowsForUserList(view->page());
  if (rows.empty()) return;
  pageview::OpenPageOfKind(kUserDefinedKind);
  // The page's constructor sets this pointer; it stays null when no page could be built, for
  // example when the factory below refuses the product line.
  CIParaUDFormView* target = UserDefinedListPage();
  if (!target) return;
  for (const auto& [code, value] : rows) target->AddParameterRow(code, value);
}

}  // namespace

void RegisterUserListPage(CDbInterface* db) {
  // The current hooks are read, one is replaced and the whole set is stored again, so hooks
  // installed by others survive.
  ParamListHooks hooks = CurrentParamListHooks();
  hooks.addToUserDefined = AddToUserDefined;
  SetParamListHooks(std::move(hooks));
  // The factory keeps the bare db pointer and uses it whenever a page is built, so the database
  // must outlive the registration. With null the page opens empty.
  pageview::RegisterForm(QStringLiteral("CIParaUDFormView"), [db](QWidget* parent) -> QWidget* {
    // Inverter projects only; other lines get the shell's empty form.
    if (g_ProductLine.load() != 1) return nullptr;
    auto* view = new CIParaUDFormView(parent);
    if (db) {
      view->Open(*db);
    } else {
      view->Open(std::vector<IPARA>{});
    }
    return view;
  });
}

}  // namespace paramsui
