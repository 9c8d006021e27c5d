/*
 * Shows the servo parameter list with its command buttons and turns clicks, double clicks and menu
 * choices into calls on page_, which holds the data and the rules. Loading goes through Open,
 * which fills page_ and then has AttachModel build a fresh table model over it. Upload, compare
 * and download follow one path: page_ prepares a plan, a modeless dialog held by batch_ runs it,
 * and a completion callback hands the result back to page_. Edits run between BeginEdit and
 * FinishEdit with a modal editor in between. Compare results end in a separate listing dialog, and
 * a registration function makes the page available to the shell.
 */
#include "params/servo/ui/CSParaFormView.h"

#include "app/pageview/ui/FormRegistry.h"
#include "controls/base/CButtonST.h"
#include "controls/base/FormKit.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "core/SystemSettings.h"
#include "params/servo/model/ServoFiles.h"
#include "params/list/model/ListFiles.h"
#include "params/servo/ui/CSParaPrePrintDlg.h"
#include "params/list/ui/CSParaSel.h"
#include "params/servo/ui/CSParaSet1.h"
#include "params/servo/ui/ServoListPrinting.h"
#include "params/servo/ui/CSParaSet2.h"
#include "params/servo/ui/CSParaUpDlg.h"
#include "params/list/ui/ParamArt.h"
#include "params/list/ui/ParamListView.h"
#include "params/list/ui/ParamTableModel.h"
#include "controls/DriveStarters.h"
#include "platform/Profile.h"
#include "platform/ui/DialogRunner.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace paramsui {

namespace {

// The command buttons in their row: id, picture, tooltip row of "SPARA".
constexpr ListButtonSpec kButtons[] = {
    {1078, ListGlyph::CheckAll, 0}, {1083, ListGlyph::Invert, 1},  {1082, ListGlyph::Save, 2},
    {1084, ListGlyph::Import, 3},   {1074, ListGlyph::Export, 4},  {1905, ListGlyph::Compare, 5},
    {1081, ListGlyph::Upload, 6},   {1080, ListGlyph::Download, 7}, {1075, ListGlyph::Refresh, 8},
    {1076, ListGlyph::Print, 9},    {1077, ListGlyph::Preview, 10},
};

// Headings are rows 11..20 of "SPARA"; widths not maximised, and the share
// (percent) of the page's width when the main window is maximised.
struct ColumnSpec {
  int alignment;
  int width;
  int share;
};
// One entry for each list column, in column order. AttachModel pairs entry c with text row
// kFirstHeadingRow + c, so entry 3, the value column, takes its heading from row 14; adding or
// moving an entry shifts that pairing.
constexpr ColumnSpec kColumns[] = {
    {Qt::AlignHCenter, 50, 6}, {Qt::AlignHCenter, 65, 9}, {Qt::AlignLeft, 250, 25}, {Qt::AlignLeft, 100, 10},
    {Qt::AlignLeft, 50, 10},   {Qt::AlignLeft, 100, 8},   {Qt::AlignLeft, 100, 12}, {Qt::AlignLeft, 100, 12},
    {Qt::AlignLeft, 100, 10},  {Qt::AlignLeft, 100, 14},
};
constexpr int kFirstHeadingRow = 11;

QStringList PageTexts() {
  return langtext::PageTexts(QString::fromLatin1(params::servo::kPageTextKey), params::servo::kPageTextRows);
}

}  // namespace

CSParaFormView::CSParaFormView(QWidget* parent, comm::IRegisterLink* link) : QWidget(parent), page_(link) {
  setObjectName(QStringLiteral("CSParaFormView"));
  setFont(kit::FormFont());
  kit::PaintWhite(this);
  Build();
}

// The order matters: the run's end callback uses page_, the preview borrows list_, and the view
// lets go of the model before the model is freed.
CSParaFormView::~CSParaFormView() {
  // A transfer dialog still open ends its run first (its model's end runs).
  batch_.End();
  preview_.reset();
  list_->setModel(nullptr);
  model_.reset();
  g_PageOpenParaList = 0;
}

void CSParaFormView::Build() {
  const QStringList texts = PageTexts();
  // The buttons come back keyed by control id, so each connection below names the id listed in
  // kButtons; an id changed in one place must change in the other.
  buttons_ = MakeListButtonRow(this, kButtons, texts, 4);
  connect(buttons_[1078], &QPushButton::clicked, this, &CSParaFormView::OnCheckAll);
  connect(buttons_[1083], &QPushButton::clicked, this, &CSParaFormView::OnInvertChecks);
  connect(buttons_[1905], &QPushButton::clicked, this, &CSParaFormView::OnCompare);
  connect(buttons_[1081], &QPushButton::clicked, this, &CSParaFormView::OnUpload);
  connect(buttons_[1080], &QPushButton::clicked, this, &CSParaFormView::OnDownload);
  connect(buttons_[1082], &QPushButton::clicked, this, &CSParaFormView::OnSave);
  connect(buttons_[1084], &QPushButton::clicked, this, &CSParaFormView::OnImport);
  connect(buttons_[1074], &QPushButton::clicked, this, &CSParaFormView::OnExport);
  connect(buttons_[1076], &QPushButton::clicked, this, &CSParaFormView::OnPrint);
  connect(buttons_[1077], &QPushButton::clicked, this, &CSParaFormView::OnPrintPreview);
  // Compare, upload and download exchange data with the drive and are blocked while it is busy;
  // the file, print and check buttons stay usable.
  controls::DisableWhileDriveBusy(this, {buttons_[1905], buttons_[1081], buttons_[1080]});

  list_ = MakeParamListView(this, 1112);
  connect(list_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { OnListDblClk(i.row()); });
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint&) {
    // exec blocks until the menu closes, and the unique_ptr then deletes it, so menus do not pile
    // up as children of the page.
    std::unique_ptr<QMenu> menu(MakeContextMenu());
    if (menu) menu->exec(QCursor::pos());
  });
  // Nothing is loaded yet, so this first call attaches no list and only sets up headings,
  // alignments and widths. Open calls it again with data.
  AttachModel();
  preview_ = std::make_unique<CSParaPrePrintDlg>(this);
  // The preview asks the view for its model each time it draws, so this pointer stays good when
  // AttachModel replaces the model.
  preview_->m_pList = list_;
  preview_->m_bUseLogFont = 0;
}

bool CSParaFormView::Open(CDbInterface& db) {
  const bool ok = page_.Open(db);
  // The model is rebuilt even when opening failed, so that the view follows page_.loaded() and not
  // the list shown before.
  AttachModel();
  return ok;
}

bool CSParaFormView::Open(std::vector<SPARA> records) {
  const bool ok = page_.Open(std::move(records));
  AttachModel();
  return ok;
}

void CSParaFormView::AttachModel() {
  const QStringList texts = PageTexts();
  QStringList headings;
  std::vector<int> aligns;
  for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
    headings << texts.value(kFirstHeadingRow + c);
    aligns.push_back(kColumns[c].alignment);
  }
  // A page that is not loaded passes a null list.
  AttachListModel(list_, model_, page_.loaded() ? &page_.list() : nullptr, headings, aligns);
  const bool maximised = window() && window()->isMaximized();
  const int w = parentWidget() ? parentWidget()->width() : width();
  std::vector<int> widths;
  // With a parent 1200 pixels wide in a maximised window, the name column gets 1200 * 25 / 100 =
  // 300 pixels; in a normal window it gets its fixed 250.
  for (const ColumnSpec& s : kColumns) widths.push_back(maximised ? w * s.share / 100 : s.width);
  SizeListColumns(list_, headings, widths);
  LayoutList();
}

void CSParaFormView::LayoutList() { LayoutListByDpi(this, list_, false); }

void CSParaFormView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // A resize can only be laid out once Build has created the list.
  if (list_) LayoutList();
}

void CSParaFormView::OnCheckAll() {
  list_->setFocus();
  page_.CheckAll();
}

void CSParaFormView::OnInvertChecks() {
  list_->setFocus();
  page_.InvertChecks();
}

// ---- list files and printing ------------------------------------------------------

namespace {

QString FolderEntry() { return QStringLiteral("PARA_ProjectPath"); }

}  // namespace

void CSParaFormView::OnSave() {
  list_->setFocus();
  params::servo::SaveList(page_);
}

void CSParaFormView::OnImport() {
  list_->setFocus();
  platform::Profile profile;
  const QString folder = params::list::ListFolder(profile, FolderEntry());
  const QString path = dlg::GetOpenFileName(this, langtext::Pick(QStringLiteral("打开文件"), QStringLiteral("Open File")),
                                            folder, dlg::ChooserFilter(params::servo::ImportFilter()));
  // An empty path means that no file was chosen: the remembered folder and the list stay as they
  // are.
  if (path.isEmpty()) return;
  // The folder is remembered before the import runs, so it is kept whatever becomes of the import.
  params::list::RememberListFolder(profile, FolderEntry(), path);
  params::servo::ImportList(page_, path);
}

void CSParaFormView::OnExport() {
  const uint8_t choice = ChooseExportRows(this);
  // Only 1 to 3 are accepted as export modes; another answer ends the command, and the cast below
  // relies on that.
  if (choice < 1 || choice > 3) return;
  const auto mode = static_cast<params::list::ParMode>(choice);
  // Permission is asked before the file chooser opens, so a refused export never gets as far as a
  // file name.
  if (!params::servo::ExportAllowed(page_, mode)) return;
  list_->setFocus();
  platform::Profile profile;
  const QString folder = params::list::ListFolder(profile, FolderEntry());
  const QString path =
      dlg::GetSaveFileName(this, langtext::Pick(QStringLiteral("参数表保存"), QStringLiteral("Parameter List saves as")),
                           QDir(folder).filePath(params::servo::ProposedExportName(folder)),
                           dlg::ChooserFilter(params::servo::ExportFilter(mode)));
  if (path.isEmpty()) return;
  params::list::RememberListFolder(profile, FolderEntry(), path);
  params::servo::ExportList(page_, path, mode);
}

void CSParaFormView::OnPrint() {
  QPrinter printer(QPrinter::HighResolution);
  // The resolution is set before the dialog and the drawing, because PrintList scales its output
  // to it.
  printer.setResolution(kPrintResolution);
  printer.setDocName(params::servo::PrintTitle());
  printer.setCopyCount(1);
  // The printout is offered as a single page: the range is 1 to 1 here and in the dialog's limits
  // below.
  printer.setFromTo(1, 1);
  QPrintDialog dialog(&printer, this);
  dialog.setMinMax(1, 1);
  if (dlg::Exec(dialog) != QDialog::Accepted) return;
  // The printer keeps the resolution it was given: the printout scales to it.
  PrintList(printer, PrintInputOf(*list_));
}

void CSParaFormView::OnPrintPreview() {
  // A width above 0 makes the preview draw with its own black pen; with the member's initial 0 it
  // would keep the painter's pen.
  preview_->m_nPenWidth = 1;
  preview_->DoModal();
}

void CSParaFormView::OnUpload() { RunUpload(false); }

void CSParaFormView::OnCompare() { RunUpload(true); }

// Returns as soon as the modeless dialog is open; the rest happens in the callback when the run
// ends. With compare set the same transfer runs, and the differences are listed afterwards.
void CSParaFormView::RunUpload(bool compare) {
  // One transfer at a time: if a dialog is already open, RaiseOpen reports it and no second plan
  // is prepared.
  if (batch_.RaiseOpen()) return;
  list_->setFocus();
  const auto plan = page_.PrepareUpload(params::list::CurrentListFacts(), compare);
  // Without a plan there is nothing to transfer, and no dialog opens.
  if (!plan) return;
  // The callback keeps its own copy of the plan, since the local one is gone by the time the
  // dialog ends.
  OpenBatchDialog(batch_, std::make_unique<CSParaUpDlg>(plan->job, plan->title),
                  [this, plan = *plan](const params::list::RunResult& r) {
                    // The result is handed to page_ first, for an upload and a compare alike, and
                    // also when the host is going.
                    page_.FinishUpload(plan, r);
                    // No listing opens while the host is going, because it would be a modal child
                    // of a page on its way out. A plain upload ends here as well.
                    if (batch_.going() || !plan.compare) return;
                    const auto rows = page_.CompareRows(plan, r);
                    if (!rows.empty()) {
                      CSParaCompare listing(rows, this);
                      dlg::Exec(listing);
                    }
                  });
}

// Runs like RunUpload, with the same guard against a second transfer, but the callback only hands
// the result to page_.
void CSParaFormView::OnDownload() {
  if (batch_.RaiseOpen()) return;
  list_->setFocus();
  const auto plan = page_.PrepareDownload(params::list::CurrentListFacts());
  if (!plan) return;
  OpenBatchDialog(batch_, std::make_unique<CSParaUpDlg>(plan->job, plan->title),
                  [this, plan = *plan](const params::list::RunResult& r) { page_.FinishDownload(plan, r); });
}

void CSParaFormView::OnListDblClk(int row) {
  // An empty request means that this row cannot be edited now. Otherwise the request carries the
  // record, the editor kind, the present value and its text, and goes back to FinishEdit
  // unchanged.
  const std::optional<params::servo::EditRequest> req = page_.BeginEdit(row);
  if (!req) return;
  const SPARA& record = page_.table().Record(req->record);
  if (req->kind == 1) {
    CSParaSet1 editor(record, req->valueText, page_.model(), g_DriveSoftwareVersion.load(), this);
    editor.DoModal();
    // Cancelling leaves the editor without a value, and confirming the same text leaves changed()
    // false; neither reaches FinishEdit.
    if (editor.value() && editor.changed()) page_.FinishEdit(*req, *editor.value());
    return;
  }
  // Kinds 2 and 3 both deliver two bytes, so they share the comparison and storing below; an empty
  // result means that nothing was confirmed.
  std::optional<params::servo::Bytes> bytes;
  if (req->kind == 2) {
    CSParaSet2 editor(record.code, record.name, req->valueText, page_.model(), this);
    editor.DoModal();
    bytes = editor.result();
  } else {
    CSParaSet3 editor(record.code, record.name, req->valueText, page_.model(), this);
    editor.DoModal();
    bytes = editor.result();
  }
  if (!bytes) return;
  // High 0x12 and low 0x34 make 0x1234. The test below masks the old value to its low 16 bits, so
  // an old 0xFFFF1234 counts as unchanged.
  const uint32_t word = uint32_t{bytes->high} << 8 | bytes->low;
  // A parameter without value takes the chosen one; otherwise only a
  // changed value counts as an edit.
  if (!req->value || (*req->value & 0xFFFFu) != word) page_.FinishEdit(*req, word);
}

// Looks the command up in the same group table that MakeContextMenu builds its entries from. A
// command that is not in the table leaves the filter as it is.
void CSParaFormView::OnGroupCommand(int command) {
  for (const params::servo::GroupEntry& g : params::servo::Groups()) {
    if (g.command == command) {
      page_.ShowGroup(g.filter);
      return;
    }
  }
}

QMenu* CSParaFormView::MakeContextMenu() {
  const uint8_t lang = g_LanguageType.load();
  // Only languages 0 and 1 have menu texts; for others the result is null, which both callers test
  // before exec.
  if (lang > 1) return nullptr;
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("表右键操作"));
  for (const params::servo::GroupEntry& g : params::servo::Groups()) {
    QAction* a = menu->addAction(langtext::Pick(QString::fromUtf16(g.zh), QString::fromUtf16(g.en)));
    a->setObjectName(QString::number(g.command));
    a->setCheckable(true);
    // The tick is taken from the page's current filter. Since the menu is built anew for each
    // opening, it needs no updating when the filter changes.
    a->setChecked(g.filter == page_.groupFilter());
    // The lambda takes a copy of the number, as it runs after the loop has moved on.
    const int command = g.command;
    connect(a, &QAction::triggered, this, [this, command] { OnGroupCommand(command); });
  }
  return menu;
}

// Serves right clicks that reach the page itself; the list has its own connection in Build.
// Accepting the event keeps it from going on to the parent widget.
void CSParaFormView::contextMenuEvent(QContextMenuEvent* e) {
  std::unique_ptr<QMenu> menu(MakeContextMenu());
  if (menu) menu->exec(QCursor::pos());
  e->accept();
}

// ---- comparison listing ----------------------------------------------------------

CSParaCompare::CSParaCompare(const std::vector<params::servo::CompareRow>& rows, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CSParaCompare"));
  setWindowTitle(langtext::Pick(QStringLiteral("参数比较"), QStringLiteral("Parameter Compare")));
  const uint8_t lang = g_LanguageType.load();
  table_ = new QTableWidget(static_cast<int>(rows.size()), 5, this);
  table_->setObjectName(QStringLiteral("SPARACP"));
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  const QStringList texts = langtext::PageTexts(QStringLiteral("SPARACP"), 5);
  // The loaded headings are used only if there are exactly five, one for each column; otherwise
  // the built-in ones stand in, with the first and last left blank.
  table_->setHorizontalHeaderLabels(texts.size() == 5 ? texts
                                                      : QStringList{QString(), langtext::Pick(QStringLiteral("功能码"), QStringLiteral("Code")),
                                                                    langtext::Pick(QStringLiteral("列表值"), QStringLiteral("List")),
                                                                    langtext::Pick(QStringLiteral("驱动器值"), QStringLiteral("Drive")),
                                                                    QString()});
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const params::servo::CompareRow& c = rows[static_cast<std::size_t>(r)];
    // The number is the zero-based position in this listing, padded to four characters: the first
    // row reads "   0". It is not the parameter's row in the main list.
    const QString cells[] = {QString::asprintf("%4d", r), c.code, c.listText, c.driveText,
                             params::servo::VerdictText(c, lang)};
    for (int k = 0; k < 5; ++k) table_->setItem(r, k, new QTableWidgetItem(cells[k]));
    // The verdict cell must already be in the table here, so the colouring follows the loop that
    // creates the items.
    if (!c.same) table_->item(r, 4)->setForeground(QColor(255, 0, 0));
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  resize(520, 360);
}

void CSParaCompare::keyPressEvent(QKeyEvent* e) {
  // Return and the keypad's Enter stop here and do not reach QDialog. Other keys do, so Escape
  // still closes the listing.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

// The registered function keeps the db pointer and uses it each time a page is created, so the
// database must outlive the registration. With a null db the page opens without a list.
void RegisterServoListPage(CDbInterface* db) {
  InstallServoStickEditors();
  pageview::RegisterForm(QStringLiteral("CSParaFormView"), [db](QWidget* parent) -> QWidget* {
    // The product line is tested at each creation and not at registration, so a later change of
    // project takes effect; a value other than 0 yields no page.
    if (g_ProductLine.load() != 0) return nullptr;
    auto* view = new CSParaFormView(parent);
    if (db) view->Open(*db);
    return view;
  });
}

}  // namespace paramsui
