/*
 * Shows the PLC data points and turns each button press into a call on the page model, which
 * decides and says its own refusals. The view runs the dialog a command needs and hands the result
 * back. Changes return through the SetOnChanged callback, which refreshes the list and the scan
 * button, so handlers do not repaint by themselves. Read and write come in two halves: Prepare
 * before the modeless batch dialog opens, Finish from its end callback.
 */
#include "monitor/plcdm/ui/PlcDMForm.h"

#include "monitor/plcdm/model/PlcBatch.h"
#include "monitor/ui/MonitorArt.h"

#include "app/pageview/ui/FormRegistry.h"
#include "cloud/PlcDatum.h"
#include "cloud/ui/CloudDialogs.h"
#include "comm/CommSettings.h"
#include "controls/DriveStarters.h"
#include "controls/CReportCtrl.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "controls/base/FormKit.h"
#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "params/list/ui/CIParaUpDlg.h"
#include "params/list/ui/ParamEditorDialogs.h"
#include "platform/Profile.h"
#include "platform/ui/DialogRunner.h"
#include "project/CORVANProject.h"
#include "project/ProjectStore.h"

#include <QDir>
#include <QFile>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace monitorui {

namespace {

// Page texts by index: 0-8 caption the command buttons, 9 labels the period edit and 10-19 head
// the list columns.
constexpr int kTextRows = 20;
constexpr int kValueColumn = 2;
const QString kFolderSection = QStringLiteral("Vek_DefaultPath");
const QString kFolderEntry = QStringLiteral("PARA_ProjectPath");

// COLORREF (0x00BBGGRR) of a value cell.
uint32_t CellColour(monitor::PlcCellColour c) {
  // The bytes run blue, green, red: 0x00FFFF has no blue and full green and red, so it shows
  // yellow. Plain and White both take the default, so on screen they look alike.
  switch (c) {
    case monitor::PlcCellColour::Green:
      return 0xA5F92D;
    case monitor::PlcCellColour::Yellow:
      return 0x00FFFF;
    default:
      return 0xFFFFFF;
  }
}

bool LoggedIn() { return g_LoggedIn.load() != 0; }

// Passes a double-click on the list to a callback with the row under the mouse. The list is its
// QObject parent, so Qt deletes the filter together with the list and list_ cannot dangle.
class DoubleClick : public QObject {
 public:
  DoubleClick(CReportCtrl* list, std::function<void(int)> onRow) : QObject(list), list_(list), onRow_(std::move(onRow)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonDblClick)
      onRow_(list_->HitTest(static_cast<QMouseEvent*>(e)->position().toPoint()).row);
    // False lets the event travel on, so the list still gets its own double-click.
    return false;
  }

 private:
  CReportCtrl* list_;
  std::function<void(int)> onRow_;
};

}  // namespace

// Builds the controls from top to bottom and hooks up the model last. The texts and the model come
// first because the buttons, the headings and the first ShowRows need them.
CPlcDMFormView::CPlcDMFormView(uint16_t model, QWidget* parent, monitor::PlcPointReader reader,
                               monitor::ScanClock& clock, platform::Profile* profile)
    : QWidget(parent), profile_(profile) {
  setObjectName(QStringLiteral("CPlcDMFormView"));
  setFont(kit::FormFont());
  kit::PaintWhite(this);
  rows_ = langtext::PageTexts(QStringLiteral("PLCDM"), kTextRows);
  page_ = std::make_unique<monitor::PlcMonitorPage>(model, std::move(reader), clock);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 2);
  outer->setSpacing(4);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 4, 4, 0);
  bar->setSpacing(4);
  using Icon = CommandIcon;
  // A command button: its picture left of its caption.
  const auto makeButton = [this](int id, const QString& caption, Icon icon) {
    return kit::MakeButton(this, id, caption, CommandIconPicture(icon, true), CommandIconPicture(icon, false),
                           kit::ImagePlace::Left);
  };
  // One table row makes one button. tipRow indexes rows_ and serves as both caption and tooltip,
  // and handler is a member pointer called on this view, so a new command needs a table row and a
  // page text.
  struct Command {
    int id;
    int tipRow;
    Icon icon;
    void (CPlcDMFormView::*handler)();
  };
  const Command commands[] = {
      {2581, 0, Icon::CheckAll, &CPlcDMFormView::OnCheckAll}, {2582, 1, Icon::Invert, &CPlcDMFormView::OnInvert},
      {2587, 2, Icon::Add, &CPlcDMFormView::OnAdd},           {2589, 3, Icon::Delete, &CPlcDMFormView::OnDelete},
      {2588, 4, Icon::Edit, &CPlcDMFormView::OnEdit},         {2583, 5, Icon::Read, &CPlcDMFormView::OnRead},
      {2584, 6, Icon::Write, &CPlcDMFormView::OnWrite},       {2585, 7, Icon::Import, &CPlcDMFormView::OnImport},
      {2586, 8, Icon::Export, &CPlcDMFormView::OnExport},
  };
  for (const Command& c : commands) {
    CButtonST* b = makeButton(c.id, Row(c.tipRow), c.icon);
    b->setToolTip(Row(c.tipRow));
    // The handler is copied into the lambda because the table is local to the constructor and gone
    // by the time of a click.
    connect(b, &QAbstractButton::clicked, this, [this, h = c.handler] { (this->*h)(); });
    // Read once and Write start a sequence of exchanges with the drive.
    if (c.id == 2583 || c.id == 2584) controls::DisableWhileDriveBusy(this, {b});
    bar->addWidget(b);
  }
  struct CloudCommand {
    int id;
    const char* zh;
    const char* en;
    void (CPlcDMFormView::*handler)();
  };
  // Unlike the buttons above, these carry both languages in the code, with a tooltip longer than
  // the caption.
  const CloudCommand cloudCommands[] = {
      {2099, "上传配置数据到云端", "Upload to Cloud", &CPlcDMFormView::OnUpload},
      {2598, "云端配置数据下载到本地", "Download cloud configuration data to local", &CPlcDMFormView::OnDownload},
  };
  for (const CloudCommand& c : cloudCommands) {
    const QString tip = langtext::Pick(QString::fromUtf8(c.zh), QString::fromUtf8(c.en));
    CButtonST* b = makeButton(c.id,
                              c.id == 2099 ? langtext::Pick(QStringLiteral("上传"), QStringLiteral("Upload"))
                                           : langtext::Pick(QStringLiteral("下载"), QStringLiteral("Download")),
                              c.id == 2099 ? Icon::Upload : Icon::Download);
    b->setToolTip(tip);
    connect(b, &QAbstractButton::clicked, this, [this, h = c.handler] { (this->*h)(); });
    bar->addWidget(b);
  }
  // It starts without a caption; ShowScanButton at the end of the constructor gives it the text
  // for the scan's state.
  scan_ = makeButton(2591, QString(), Icon::Start);
  connect(scan_, &QAbstractButton::clicked, this, [this] { OnStartStop(); });
  bar->addWidget(scan_);
  bar->addSpacing(12);
  periodLabel_ = kit::MakeLabel(this, 1114, Row(9));
  // Labels take no focus by default. With click focus, a click here also takes the focus from the
  // period edit, and so has its text checked.
  periodLabel_->setFocusPolicy(Qt::ClickFocus);
  bar->addWidget(periodLabel_);
  period_ = kit::MakeEdit(this, 2592, kit::Only(kit::Chars::SignedDecimal), 10);
  period_->AttachTipText(langtext::Pick(QStringLiteral("设置范围：0～7200"), QStringLiteral("Set range: 0～7200")));
  period_->setText(g_SavedPageTexts[monitor::kPlcScanPeriodText]);
  period_->setFixedWidth(60);
  connect(period_, &CDrawEdit::focusOut, this, [this] { OnPeriodLeft(); });
  bar->addWidget(period_);
  bar->addWidget(kit::MakeLabel(this, 1115, QStringLiteral("S")));
  bar->addStretch(1);
  outer->addLayout(bar);

  list_ = new CReportCtrl(this);
  list_->setObjectName(kit::IdName(2580));
  list_->SetExtendedStyle(list_->GetExtendedStyle() | 0x227);
  list_->SetCheckStyle(RC_CHKBOX_NORMAL);
  // Widths in the column order of RowTexts, ten of each; a column added there needs a width here
  // and a heading text from index 20 on.
  const int widths[] = {50, 200, 80, 80, 80, 80, 50, 60, 60, 100};
  for (int c = 0; c < 10; ++c)
    list_->InsertColumn(c, Row(10 + c), c == 1 ? LVCFMT_CENTER : LVCFMT_LEFT, widths[c]);
  connect(list_, &CReportCtrl::checkChanged, this, [this](int row, int) {
    // Marks that ShowRows sets come from the model itself, so while showing_ is set they are not
    // sent back to it as the user's changes.
    if (showing_) return;
    page_->SetChecked(row, (list_->GetRowStates(row) & RS_CHECKED) != 0);
  });
  // The filter sits on the viewport because a scroll area's mouse events arrive there, not at the
  // list widget.
  list_->viewport()->installEventFilter(new DoubleClick(list_, [this](int row) { EditValue(row); }));
  outer->addWidget(list_, 1);

  page_->SetOnChanged([this] {
    ShowRows();
    ShowScanButton();
  });
  // The callback runs only on later changes, so the first fill is done by hand.
  ShowRows();
  ShowScanButton();
}

CPlcDMFormView::~CPlcDMFormView() {
  // Unhooked first: ending a batch changes rows, and ShowRows would then run on a view that is
  // being torn down.
  page_->SetOnChanged({});
  // A read or write dialog still open ends its run first (the page's end runs).
  batch_.End();
  // The model goes only now, because the batch's end callback calls FinishRead or FinishWrite on
  // it.
  page_.reset();
}

void CPlcDMFormView::ShowScanButton() {
  const bool running = page_->scanning();
  // This runs on every model change, so pictures are attached only when the state flips.
  // scanPictured_ forces the first attachment, when scanShowsStop_ may already equal the state.
  if (!scanPictured_ || running != scanShowsStop_) {
    const CommandIcon icon = running ? CommandIcon::Stop : CommandIcon::Start;
    scan_->AttachStateBitmaps(CommandIconPicture(icon, true), CommandIconPicture(icon, false));
    scanPictured_ = true;
    scanShowsStop_ = running;
  }
  scan_->setText(running ? langtext::Pick(QStringLiteral("停止"), QStringLiteral("Stop"))
                         : langtext::Pick(QStringLiteral("开始"), QStringLiteral("Start")));
}

// Brings the list in line with the model. Rows are made anew only when the count differs: going
// from 5 to 6 points deletes all and inserts six, while an equal count updates cells in place.
void CPlcDMFormView::ShowRows() {
  showing_ = true;
  const int count = page_->RowCount();
  if (list_->GetItemCount() != count) {
    list_->DeleteAllItems();
    for (int r = 0; r < count; ++r) {
      list_->InsertRow(r, QString::number(r + 1));
      list_->AttachRowColors(r);
    }
  }
  for (int r = 0; r < count; ++r) {
    const QStringList texts = page_->RowTexts(r);
    for (int c = 0; c < texts.size(); ++c) {
      // Comparing first means a scan pass that changed one value rewrites one cell's text and not
      // the whole table.
      if (list_->GetItemText(r, c) != texts[c]) list_->SetItemText(r, c, texts[c]);
    }
    list_->SetCellBackColor(kValueColumn, r, CellColour(page_->Colour(r)));
    list_->SetCheck(r, page_->Checked(r));
  }
  list_->viewport()->update();
  showing_ = false;
}

void CPlcDMFormView::SelectRow(int row) {
  // A negative row means that the refusal named none; selection and focus then stay as they are.
  if (row < 0) return;
  list_->SetRowStates(row, RS_SELECTED | RS_FOCUSED);
  list_->EnsureVisible(row);
  list_->setFocus();
}

void CPlcDMFormView::OnCheckAll() {
  list_->setFocus();
  page_->CheckAll();
}

void CPlcDMFormView::OnInvert() {
  list_->setFocus();
  page_->InvertChecks();
}

void CPlcDMFormView::OnAdd() {
  // Asked before the dialog opens, so nobody fills in a point that a full list or a running scan
  // would refuse.
  if (!page_->CanAdd()) return;
  cloudui::CMDateAddDlg dlg(false, this);
  if (dlg::Exec(dlg) != QDialog::Accepted) return;
  page_->Add(cloud::MonitorRecord(dlg.datum(), page_->model(), g_LanguageType.load()));
}

void CPlcDMFormView::OnEdit() {
  // The search stops at the first selected row: with rows 3 and 5 selected, 3 is edited. With
  // none, -1 goes to EditTarget, which says so.
  int selected = -1;
  for (int r = 0; r < page_->RowCount(); ++r) {
    if (list_->GetRowStates(r) & RS_SELECTED) {
      selected = r;
      break;
    }
  }
  const std::optional<int> row = page_->EditTarget(selected);
  if (!row) return;
  cloudui::CMDateAddDlg dlg(true, this, *row);
  if (dlg::Exec(dlg) != QDialog::Accepted) return;
  page_->ApplyEdit(*row, cloud::MonitorRecord(dlg.datum(), page_->model(), g_LanguageType.load()));
}

void CPlcDMFormView::OnDelete() { page_->Delete(); }

// Opens the editor with the shown value, minimum and maximum (columns 2, 7 and 8). The editor
// stores the accepted text in the point itself, so ValueEdited needs only the row.
void CPlcDMFormView::EditValue(int row) {
  if (!page_->BeginValueEdit(row)) return;
  const QStringList texts = page_->RowTexts(row);
  paramsui::CIParaSet1 editor(paramsui::PlcValueEdit{row, texts.value(2), texts.value(7), texts.value(8)}, this);
  editor.DoModal();
  if (editor.outcome().accepted) page_->ValueEdited(row);
}

void CPlcDMFormView::OnRead() {
  // While a batch dialog is open, the command ends here, before anything is prepared.
  if (batch_.RaiseOpen()) return;
  list_->setFocus();
  const std::optional<QStringList> entries = page_->PrepareRead(runtime::TakeInterlocks(), LoggedIn());
  if (!entries) return;
  monitor::PlcBatch batch;
  batch.download = false;
  batch.modelCode = page_->model();
  batch.entries = *entries;
  // The dialog is modeless and outlives this call, so the callback keeps its own copy of the
  // entries for FinishRead.
  paramsui::OpenBatchDialog(batch_,
                            std::make_unique<paramsui::CIParaUpDlg>(
                                std::make_shared<monitor::PlcBatchJob>(std::move(batch)),
                                langtext::Pick(QStringLiteral("数据读取"), QStringLiteral("Data Reading"))),
                            [this, entries = *entries](const params::list::RunResult& r) {
                              g_ParamTransferDlgOpen = 0;
                              page_->FinishRead(entries, r.end == params::list::RunEnd::Completed, r.failed);
                            });
}

void CPlcDMFormView::OnWrite() {
  if (batch_.RaiseOpen()) return;
  list_->setFocus();
  int refused = -1;
  // After success the points hold the texts to send, and only FinishWrite in the callback below
  // puts the shown values back; each path from here must reach it.
  const std::optional<QStringList> entries = page_->PrepareWrite(runtime::TakeInterlocks(), LoggedIn(), &refused);
  if (!entries) {
    SelectRow(refused);
    return;
  }
  monitor::PlcBatch batch;
  batch.download = true;
  batch.modelCode = page_->model();
  batch.entries = *entries;
  paramsui::OpenBatchDialog(batch_,
                            std::make_unique<paramsui::CIParaUpDlg>(
                                std::make_shared<monitor::PlcBatchJob>(std::move(batch)),
                                langtext::Pick(QStringLiteral("数据设置"), QStringLiteral("Data Setting"))),
                            [this, entries = *entries](const params::list::RunResult& r) {
                              g_ParamTransferDlgOpen = 0;
                              // An end other than Completed reaches the model as false, together
                              // with the entries that failed.
                              page_->FinishWrite(entries, r.end == params::list::RunEnd::Completed, r.failed);
                            });
}

// The last folder used, or a subfolder of Documents when there is no profile or nothing is stored.
// The folder is not created here.
QString CPlcDMFormView::FileFolder() const {
  QString folder;
  if (profile_) folder = profile_->GetProfileString(kFolderSection, kFolderEntry);
  if (folder.isEmpty())
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velmora");
  return folder;
}

void CPlcDMFormView::KeepFileFolder(const QString& path) {
  // For "C:/plc/list.xls" the last slash is at 6 and "C:/plc" is kept. A file directly under "/"
  // (index 0) or a path without a slash (-1) leaves the stored folder alone.
  const int slash = path.lastIndexOf(u'/');
  if (profile_ && slash > 0) profile_->WriteProfileString(kFolderSection, kFolderEntry, path.left(slash));
}

namespace {
QString FileFilter() {
  return langtext::Pick(QStringLiteral("参数文件 (*.xls *.xlsx);;参数文件 (*.par)"),
                        QStringLiteral("Parameter File (*.xls *.xlsx);;Parameter File (*.par)"));
}
}  // namespace

void CPlcDMFormView::OnImport() {
  list_->setFocus();
  // Checked before the file chooser, so the user does not pick a file only to be refused.
  if (page_->scanning()) {
    page_->Import(QString());  // the refusal's message
    return;
  }
  const QString path =
      dlg::GetOpenFileName(this, langtext::Pick(QStringLiteral("打开文件"), QStringLiteral("Open File")), FileFolder(),
                           FileFilter());
  if (path.isEmpty()) return;
  KeepFileFolder(path);
  page_->Import(path);
}

void CPlcDMFormView::OnExport() {
  list_->setFocus();
  const QString folder = FileFolder();
  // The callback tells the naming function which names the folder already holds.
  const QString name = monitor::PlcExportDefaultName(page_->model(), g_LanguageType.load(), [&](const QString& n) {
    return QFile::exists(folder + u'/' + n);
  });
  const QString path = dlg::GetSaveFileName(
      this, langtext::Pick(QStringLiteral("参数表保存"), QStringLiteral("Parameter List saves as")),
      folder + u'/' + name, FileFilter());
  if (path.isEmpty()) return;
  KeepFileFolder(path);
  QStringList columns;
  for (int c = 0; c < 10; ++c) columns.append(Row(10 + c));
  // Row() gives an empty text for a missing heading. One gap replaces all ten, so the sheet never
  // mixes two sets of headings.
  if (columns.contains(QString())) columns = monitor::PlcSheetColumns(g_LanguageType.load());
  page_->Export(path, columns);
}

void CPlcDMFormView::OnUpload() {
  list_->setFocus();
  page_->UploadConfig(LoggedIn(), g_pProject->m_strPath);
}

void CPlcDMFormView::OnDownload() {
  list_->setFocus();
  page_->DownloadConfig(LoggedIn(), g_pProject->m_strPath);
}

// The outcome is not needed here, since the button follows page_->scanning() in ShowScanButton.
void CPlcDMFormView::OnStartStop() { page_->StartStop(runtime::TakeInterlocks(), LoggedIn()); }

void CPlcDMFormView::OnPeriodLeft() {
  const QString shown = page_->ValidatePeriod(period_->text());
  if (shown != period_->text()) period_->setText(shown);
}

void CPlcDMFormView::mousePressEvent(QMouseEvent* e) {
  // A click on the bare page would not move the focus by itself. Handing it to the label makes the
  // period edit lose it, which runs OnPeriodLeft.
  if (e->button() == Qt::LeftButton) periodLabel_->setFocus(Qt::MouseFocusReason);
  QWidget::mousePressEvent(e);
}

void CPlcDMFormView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  page_->Resync();
}

// ActivationChange comes both when the window gains and when it loses activation; isActiveWindow()
// keeps only the gain.
void CPlcDMFormView::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // Not while a read or write runs over the rows (its dialog is modeless:
  // the window is activated again meanwhile).
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && !batch_.open()) page_->Resync();
}

void RegisterPlcMonitorPage(platform::Profile* profile) {
  pageview::RegisterForm(QStringLiteral("CPlcDMFormView"), [profile](QWidget* parent) -> QWidget* {
    // The model code is read when the shell creates the page, not at registration. The profile is
    // held as a bare pointer, so it must outlive the pages made here.
    return new CPlcDMFormView(g_DeviceModelCode.load(), parent, {}, monitor::SteadyScanClock(), profile);
  });
}

}  // namespace monitorui
