#include "cam/ui/CEcamFormView.h"

#include "cam/core/CamTable.h"
#include "cam/ui/CamDialogs.h"
#include "comm/ui/CDlgDownLoad.h"
#include "controls/CListCtrlEx.h"
#include "controls/CTChart0.h"
#include "controls/DriveStarters.h"
#include "controls/base/FormKit.h"
#include "core/AppGlobals.h"
#include "core/Interlocks.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "platform/ui/DialogRunner.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>

namespace camui {

namespace {

// Columns of the point list: number with its check box, master, slave.
constexpr int kNumberWidth = 80;
constexpr int kValueWidth = 135;
constexpr int kBaseWidth = 888;
// The list's extended styles: grid lines, track-select, header
// drag-and-drop and 0x0200. A row's check is the check box of its number
// cell, so the list draws no second box of its own (0x0004).
constexpr uint32_t kListStyles = 0x0219;

uint8_t Language() { return g_LanguageType.load(); }

QString ItemText(const cam::CamMenuItem& item) {
  return QString::fromUtf8(Language() == 0 ? item.zh : item.en);
}

}  // namespace

QString DialogCamFileChooser::Choose(const cam::CamFileChoice& c) {
  return c.save ? dlg::GetSaveFileName(parent_, c.title, c.folder, c.filter)
                : dlg::GetOpenFileName(parent_, c.title, c.folder, c.filter);
}

CEcamFormView::CEcamFormView(platform::Profile* profile, QWidget* parent)
    : QWidget(parent), chooser_(this), page_(chooser_, profile),
      closeGuard_(new pageview::FrameCloseGuard(this, [this] { return settled_ || queryClose(); })) {
  setObjectName(QStringLiteral("CEcamFormView"));
  setFont(kit::FormFont());
  kit::PaintWhite(this);
  list_ = new ListCtrlEx::CListCtrlEx(this);
  list_->setObjectName(kit::IdName(1000));
  list_->SetExtendedStyle(list_->GetExtendedStyle() | kListStyles);
  cam::CamTable& table = page_.table();
  table.pointDialog = [this](double& master, double& slave) {
    CBoxEditDlg dialog(master, slave, this);
    if (dlg::Exec(dialog) != QDialog::Accepted) return false;
    master = dialog.master();
    slave = dialog.slave();
    return true;
  };
  list_->SetTableRules(cam::BindTableRules(page_.sharedTable()));
  connect(list_, &ListCtrlEx::CListCtrlEx::cellCheckToggled, this,
          [this](int row, int, int bit) { page_.table().SetChecked(row, bit != 0); });

  for (int i = 0; i < cam::CamCharts::kCount; ++i) {
    auto* c = new CTChart0(page_.charts().at(i), this);
    c->setObjectName(kit::IdName(1001 + i));
    charts_[static_cast<std::size_t>(i)] = c;
  }
  page_.charts().Reset();

  // The chart keys of the main frame, while the page is the active view.
  const std::pair<int, int> keys[] = {
      {Qt::Key_PageUp, cam::kCmdZoomIn},       {Qt::Key_PageDown, cam::kCmdZoomOut},
      {Qt::Key_Left, cam::kCmdShiftLeft},      {Qt::Key_Right, cam::kCmdShiftRight},
      {Qt::Key_Up, cam::kCmdShiftUp},          {Qt::Key_Down, cam::kCmdShiftDown},
  };
  for (const auto& [key, command] : keys) {
    auto* s = new QShortcut(QKeySequence(key), this);
    s->setContext(Qt::WidgetWithChildrenShortcut);
    const int id = command;
    connect(s, &QShortcut::activated, this, [this, id] { OnCommand(id); });
  }
  setFocusPolicy(Qt::StrongFocus);
  Layout();
}

CEcamFormView::~CEcamFormView() {
  delete closeGuard_;  // no close question while the page goes
  // A Download still running is asked to stop and waited for.
  transfer_.End();
  page_.table().pointDialog = nullptr;
  // The charts show models of the page: they go before it.
  for (CTChart0*& c : charts_) {
    delete c;
    c = nullptr;
  }
}

int CEcamFormView::currentRow() const { return list_->editRow(); }

void CEcamFormView::SetUpColumns(int numberWidth, int valueWidth) {
  const QStringList texts = langtext::PageTexts(QStringLiteral("ECAM"), 29);
  list_->InsertTypedColumn(0, texts.value(0), numberWidth, ListCtrlEx::CT_CHECKBOX, LVCFMT_LEFT);
  for (int c = 1; c <= 2; ++c) {
    list_->InsertTypedColumn(c, texts.value(c), valueWidth, ListCtrlEx::CT_EDIT, LVCFMT_CENTER);
  }
  // Headings can be neither clicked nor dragged; they are drawn as any
  // list's headings (a disabled header would draw them grey).
  list_->header()->setSectionsClickable(false);
  list_->header()->setSectionsMovable(false);
  list_->header()->setSectionResizeMode(QHeaderView::Fixed);
  columnsSet_ = true;
  ShowTable(-1);
}

void CEcamFormView::Layout() {
  const int w = width(), h = height();
  const int left = w * 6 / kBaseWidth;
  list_->setGeometry(left, 0, w * 293 / kBaseWidth - left, std::max(0, h - 5));
  // The columns share the list's inner width as 80 : 135 : 135, room kept
  // for the vertical scroll bar, so every column shows whole. (Taken from
  // the page's width, as 80/888 and 135/888 of it, they would be wider than
  // the list itself, 287/888, and the slave column would stand cut behind a
  // horizontal scroll bar.) Headings cannot be dragged, so the columns
  // follow the page as it is sized.
  const int inner = std::max(0, list_->width() - 2 * list_->frameWidth() -
                                    list_->verticalScrollBar()->sizeHint().width());
  const int total = kNumberWidth + 2 * kValueWidth;
  if (!columnsSet_) {
    SetUpColumns(inner * kNumberWidth / total, inner * kValueWidth / total);
  } else {
    list_->SetColumnWidth(0, inner * kNumberWidth / total);
    for (int c = 1; c <= 2; ++c) list_->SetColumnWidth(c, inner * kValueWidth / total);
  }
  const int chartLeft = w * 296 / kBaseWidth;
  const int tops[] = {0, h / 3, 2 * h / 3, h};
  for (int i = 0; i < cam::CamCharts::kCount; ++i) {
    charts_[static_cast<std::size_t>(i)]->setGeometry(chartLeft, tops[i], w - chartLeft, tops[i + 1] - tops[i]);
  }
}

void CEcamFormView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Layout();
}

void CEcamFormView::ShowTable(int selectRow) {
  list_->FillRows();
  SyncChecks();
  if (selectRow >= 0 && selectRow < list_->GetItemCount()) {
    list_->Rows().DeselectAll();
    list_->Rows().SetSelected(selectRow, true);
    list_->Rows().SetFocused(selectRow, true);
    list_->EnsureVisible(selectRow);
    list_->SetEditRow(selectRow);
  }
  list_->Refresh();
}

void CEcamFormView::SyncChecks() {
  for (int r = 0; r < list_->GetItemCount(); ++r) list_->SetCellCheck(r, 0, page_.table().IsChecked(r));
}

void CEcamFormView::ApplyCommand(const cam::CamCommand& c) {
  if (c.done) ShowTable(c.selectRow);
}

void CEcamFormView::AddRows() {
  CAddItem dialog(this);
  if (dlg::Exec(dialog) != QDialog::Accepted) return;
  const cam::CamCommand c = page_.table().AddRows(dialog.rowCount());
  if (c.message == cam::CamMessage::RowLimit) {
    msg::Say(Language(), cam::CamRowLimitMessage(true));
    return;
  }
  ApplyCommand(c);
}

void CEcamFormView::DeleteCheckedRows() {
  if (page_.table().CheckedCount() == 0) {
    msg::Say(Language(), cam::CamNothingCheckedMessage());
    return;
  }
  if (msg::Say(Language(), cam::CamDeleteQuestion()) != msg::kIdYes) return;
  page_.table().DeleteCheckedRows();
  ShowTable(-1);
}

void CEcamFormView::CheckAll(bool checked) {
  page_.table().CheckAll(checked);
  SyncChecks();
  list_->Refresh();
}

void CEcamFormView::Download() {
  // A command that came before the greying does nothing.
  if (transfer_.RaiseOpen() || controls::DriveBusy(this)) return;
  std::array<int32_t, 900> values{};
  int bytes = 0;
  if (!page_.Download(runtime::TakeInterlocks(), values, bytes)) return;
  // Modeless, so that the window's Stop stays reachable while it runs; the
  // table it sends was copied into it.
  auto transfer = std::make_unique<CDlgDownLoad>(1);
  transfer->m_nValues = values;
  transfer->m_nByteCount = bytes;
  transfer->m_strCaption = Language() == 0   ? QStringLiteral("参数下载")
                           : Language() == 1 ? QStringLiteral("Parameter Download")
                                             : QString();
  transfer->Prepare();
  transfer_.Open(std::move(transfer), [] {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  });
}

void CEcamFormView::AfterFileCommand() {
  if (!page_.windowTitle().isEmpty() && window() != this) window()->setWindowTitle(page_.windowTitle());
  setFocus(Qt::OtherFocusReason);
}

void CEcamFormView::OnCommand(int id) {
  switch (cam::CommandOf(id)) {
    case cam::kCmdEdit: list_->EditSelectedRow(); break;
    case cam::kCmdAddRow: {
      const cam::CamCommand c = page_.table().AddRow();
      if (c.message == cam::CamMessage::RowLimit) {
        msg::Say(Language(), cam::CamRowLimitMessage(false));
      } else {
        ApplyCommand(c);
      }
      break;
    }
    case cam::kCmdAddRows: AddRows(); break;
    case cam::kCmdDeleteChecked: DeleteCheckedRows(); break;
    case cam::kCmdCheckAll: CheckAll(true); break;
    case cam::kCmdUncheckAll: CheckAll(false); break;
    case cam::kCmdImport:
      if (page_.Import()) ShowTable(-1);
      list_->SetEditRow(-1);
      AfterFileCommand();
      break;
    case cam::kCmdExport:
      page_.SaveAs();
      AfterFileCommand();
      break;
    case cam::kCmdCurve: page_.CreateCurve(true); break;
    case cam::kCmdCurveNoLabel: page_.CreateCurve(false); break;
    case cam::kCmdDownload: Download(); break;
    case cam::kCmdZoomIn: page_.charts().ZoomIn(); break;
    case cam::kCmdZoomOut: page_.charts().ZoomOut(); break;
    case cam::kCmdShiftLeft: page_.charts().Shift(cam::ChartShift::Left); break;
    case cam::kCmdShiftRight: page_.charts().Shift(cam::ChartShift::Right); break;
    case cam::kCmdShiftUp: page_.charts().Shift(cam::ChartShift::Up); break;
    case cam::kCmdShiftDown: page_.charts().Shift(cam::ChartShift::Down); break;
    case cam::kCmdRestore: page_.charts().Restore(); break;
    case cam::kCmdClear: page_.charts().Clear(); break;
    default: break;
  }
}

QMenu* CEcamFormView::BuildMenu(bool listMenu) {
  auto* menu = new QMenu(this);
  menu->setObjectName(listMenu ? QStringLiteral("camListMenu") : QStringLiteral("camChartMenu"));
  menu->setTitle(listMenu ? cam::ListMenuTitle() : cam::ChartMenuTitle());
  for (const cam::CamMenuItem& item : listMenu ? cam::ListMenu() : cam::ChartMenu()) {
    QAction* a = menu->addAction(ItemText(item));
    const int id = item.command;
    a->setData(id);
    // Download starts a sequence of exchanges with the drive: greyed while
    // one runs or a transfer dialog (the page's own included) is open.
    if (cam::CommandOf(id) == cam::kCmdDownload) a->setEnabled(!controls::DriveBusy(this));
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    if (item.separatorAfter) menu->addSeparator();
  }
  return menu;
}

void CEcamFormView::ShowMenu(bool listMenu, const QPoint& globalPos) {
  if (listMenu && page_.rowCount() > 1) {
    const int row = list_->editRow();
    if (row >= 0 && row < list_->GetItemCount()) {
      list_->Rows().SetSelected(row, true);
      list_->Rows().SetFocused(row, true);
    } else if (row == -1) {
      // Index -1 addresses every row.
      for (int r = 0; r < list_->GetItemCount(); ++r) {
        list_->Rows().SetSelected(r, true);
        list_->Rows().SetFocused(r, true);
      }
    }
    list_->Refresh();
  }
  QMenu* menu = BuildMenu(listMenu);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(globalPos);
}

// A right click on the list marks itself; any other context menu request
// is the charts'.
void CEcamFormView::contextMenuEvent(QContextMenuEvent* e) {
  const bool listMenu = list_->TakeRightClick();
  ShowMenu(listMenu, e->globalPos());
  e->accept();
}

void CEcamFormView::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      e->accept();
      return;
    default: QWidget::keyPressEvent(e);
  }
}

bool CEcamFormView::queryClose() {
  const bool mayClose = page_.QueryClose();
  if (mayClose) settled_ = true;
  return mayClose;
}

void CEcamFormView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  Layout();
  closeGuard_->Follow();
}

}  // namespace camui
