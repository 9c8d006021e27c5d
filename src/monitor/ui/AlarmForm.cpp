/*
 * Builds the alarm-record page and keeps its two lists in step with the page model. The
 * constructor loads the texts, creates the model and then sizes the lists from the layout the
 * model reports, so that order must stay. A click on the read button starts a read and disables
 * the page; the model's change callback rewrites the cells, and once the model is no longer
 * reading it enables the page and emits readEnded. Row labels are written once at construction,
 * value cells again on each change.
 */
#include "monitor/ui/AlarmForm.h"

#include "controls/CReportCtrl.h"
#include "controls/DriveStarters.h"
#include "controls/base/CButtonST.h"
#include "controls/base/FormKit.h"
#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "monitor/ui/MonitorArt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace monitorui {

namespace {

using monitor::AlarmLayout;
using monitor::AlarmList;

// Each count is one more than the highest text row the shapes below use: row 22 for servo, row 133
// for the inverter's model 106.
constexpr int kServoRows = 23;
constexpr int kInverterRows = 134;

// Column c takes its header from text row firstHeader + c, and list row r takes its label from
// labelRows[r]. The servo recent list has headers in rows 3 to 6, and its labels start at 7.
struct ListShape {
  int firstHeader;
  std::vector<int> widths;
  std::vector<int> labelRows;
};

// Headers, widths and row labels of the two lists by layout and model.
ListShape RecentShape(AlarmLayout layout) {
  if (layout == AlarmLayout::Servo) return {3, {150, 220, 220, 220}, {7, 8, 9}};
  return {3, {150, 200, 150, 150, 150}, {8, 9, 10}};
}

// Servo has ten labels, rows 13 to 22. The inverter has four, model 200 has five, and model 106
// has 27: the four plus rows 111 to 133. The row count must match monitor::ProtectionRows, because
// ShowRecords fills cells by that number.
ListShape ProtectionShape(AlarmLayout layout, uint16_t model) {
  if (layout == AlarmLayout::Servo) {
    ListShape s{10, {160, 230, 400}, {}};
    for (int r = 13; r <= 22; ++r) s.labelRows.push_back(r);
    return s;
  }
  ListShape s{11, {440, 350}, {13, 14, 15, 16}};
  if (model == 200) s.labelRows.push_back(17);
  if (model == 106) {
    for (int r = 111; r <= 133; ++r) s.labelRows.push_back(r);
  }
  return s;
}

// Columns go in before the rows. The minimum width is the column sum plus 4, so the servo recent
// list asks for 150 + 3 * 220 + 4 = 814.
CReportCtrl* MakeList(QWidget* parent, int id, const ListShape& shape, const QStringList& rows, int format) {
  auto* list = new CReportCtrl(parent);
  list->setObjectName(kit::IdName(id));
  list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES | LVS_EX_FULLROWSELECT);
  for (std::size_t c = 0; c < shape.widths.size(); ++c) {
    list->InsertColumn(static_cast<int>(c), rows.value(shape.firstHeader + static_cast<int>(c)), format,
                       shape.widths[c]);
  }
  for (std::size_t r = 0; r < shape.labelRows.size(); ++r)
    list->InsertItem(static_cast<int>(r), rows.value(shape.labelRows[r]));
  int width = 4;
  for (int w : shape.widths) width += w;
  list->setMinimumWidth(width);
  return list;
}

}  // namespace

CIARFormView::CIARFormView(uint8_t productLine, uint16_t model, QWidget* parent, monitor::IRegisterReader* reader)
    : QWidget(parent) {
  setObjectName(QStringLiteral("CIARFormView"));
  setFont(kit::FormFont());
  kit::PaintWhite(this);
  const uint8_t lang = g_LanguageType.load();
  rows_ = langtext::PageTexts(QStringLiteral("IIAR"), productLine == 1 ? kInverterRows : kServoRows);
  // A reader passed in stays the caller's and must outlive the page model, which works on a
  // reference to it.
  if (!reader) {
    ownReader_ = std::make_unique<monitor::ActiveRegisterReader>();
    reader = ownReader_.get();
  }
  page_ = std::make_unique<monitor::AlarmRecordPage>(productLine, model, rows_, *reader);
  const AlarmLayout layout = page_->layout();

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(20, 10, 20, 12);
  outer->setSpacing(8);
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  auto* icon = new QLabel(this);
  icon->setPixmap(QPixmap::fromImage(PageIconPicture(PageIcon::Alarm)));
  top->addWidget(icon);
  QLabel* title = kit::MakeLabel(this, 1114, Row(0), kit::NoteColour());
  title->setFont(kit::TitleFont());
  top->addWidget(title);
  top->addStretch(1);
  outer->addLayout(top);

  outer->addWidget(kit::MakeLabel(this, 1115, Row(1)));
  recent_ = MakeList(this, 1845, RecentShape(layout), rows_, LVCFMT_LEFT);
  // Three rows under the header, without a scroll bar.
  recent_->setFixedHeight(120);
  outer->addWidget(recent_, 0, Qt::AlignLeft);
  outer->addSpacing(12);
  outer->addWidget(kit::MakeLabel(this, 1116, Row(2)));
  protection_ = MakeList(this, 1846, ProtectionShape(layout, model), rows_, LVCFMT_CENTER);
  protection_->setFixedHeight(layout == AlarmLayout::Servo ? 231 : model == 106 ? 531 : 131);
  outer->addWidget(protection_, 0, Qt::AlignLeft);

  read_ = kit::MakeButton(this, 1847, QString(), ButtonPicture(ButtonArt::Update, true, lang),
                          ButtonPicture(ButtonArt::Update, false, lang));
  read_->setAccessibleName(ButtonWord(ButtonArt::Update, lang));
  read_->setFixedSize(80, 30);
  connect(read_, &QAbstractButton::clicked, this, [this] { ClickRead(); });
  controls::DisableWhileDriveBusy(this, {read_});
  outer->addWidget(read_, 0, Qt::AlignLeft);
  outer->addStretch(1);

  sink_ = title;
  sink_->setFocusPolicy(Qt::ClickFocus);
  // The page is enabled before the signal goes out, so a listener of readEnded finds it usable.
  // While the read still runs, only the cells are refreshed.
  page_->SetOnChanged([this] {
    ShowRecords();
    if (page_->reading()) return;
    setEnabled(true);
    emit readEnded();
  });
  ShowRecords();
}

// The callback goes first, so ending the model cannot call into a view that is being destroyed.
// The model goes before ownReader_, which it may still be using.
CIARFormView::~CIARFormView() {
  page_->SetOnChanged({});
  page_.reset();
}

void CIARFormView::leavePage() { page_->Leave(); }

void CIARFormView::ClickRead() {
  // The page is disabled only if the read started; after a refusal no end would come to enable it
  // again.
  if (page_->Read(runtime::TakeInterlocks())) setEnabled(false);
}

void CIARFormView::ShowRecords() {
  const monitor::AlarmCells& cells = page_->cells();
  const AlarmLayout layout = page_->layout();
  const int recentColumns = monitor::RecentColumns(layout);
  // Column 0 holds the row label, so the values start at column 1.
  for (int r = 0; r < monitor::kRecentRows; ++r) {
    for (int c = 1; c < recentColumns; ++c) recent_->SetItemText(r, c, cells.Cell(AlarmList::Recent, r, c));
  }
  const int rows = monitor::ProtectionRows(layout, page_->model());
  const int columns = monitor::ProtectionColumns(layout);
  for (int r = 0; r < rows; ++r) {
    for (int c = 1; c < columns; ++c) protection_->SetItemText(r, c, cells.Cell(AlarmList::Protection, r, c));
  }
}

void CIARFormView::mouseReleaseEvent(QMouseEvent* e) {
  QWidget::mouseReleaseEvent(e);
  if (e->button() == Qt::LeftButton && sink_ && isEnabled()) sink_->setFocus(Qt::MouseFocusReason);
}

}  // namespace monitorui
