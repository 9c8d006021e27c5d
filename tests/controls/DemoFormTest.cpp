// A small page made of every control, grabbed to controls_demo.png in the
// build folder so the look can be checked by eye.

#include "cam/core/CamTable.h"
#include "controls/CColourPicker.h"
#include "controls/base/CDrawEdit.h"
#include "controls/CListCtrlEx.h"
#include "controls/CReportCtrl.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CWEComboBox.h"
#include "controls/base/FontMap.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

namespace {

// A 16 x 16 button picture on the transparent key colour.
QImage ArrowPicture(bool up, QColor colour) {
  // This format has no alpha channel, so transparency has to come from the green key colour filled
  // in next.
  QImage img(16, 16, QImage::Format_RGB32);
  img.fill(qRgb(0, 255, 0));
  QPainter p(&img);
  // Smoothed edges would blend the arrow with the key green, and such mixed pixels would no longer
  // match the key and would show as a green fringe.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  // The tip is at (8, 1), the head widens down to y = 8 and the shaft runs from x = 5 to 11. The
  // other branch is the same outline with y replaced by 16 - y.
  QPainterPath path;
  if (up) {
    path.moveTo(8, 1);
    path.lineTo(15, 8);
    path.lineTo(11, 8);
    path.lineTo(11, 15);
    path.lineTo(5, 15);
    path.lineTo(5, 8);
    path.lineTo(1, 8);
  } else {
    path.moveTo(8, 15);
    path.lineTo(15, 8);
    path.lineTo(11, 8);
    path.lineTo(11, 1);
    path.lineTo(5, 1);
    path.lineTo(5, 8);
    path.lineTo(1, 8);
  }
  path.closeSubpath();
  p.drawPath(path);
  return img;
}

// The parent owns the label and deletes it; the rectangle is in the parent's coordinates.
QLabel* Label(const QString& text, QWidget* parent, QRect r) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(r);
  return l;
}

// The page lives on the stack and the controls are its children or its group box's, so the raw
// pointers need no delete. The controls are put into varied states first, since the one picture
// taken at the end has to show them all.
TEST(DemoForm, RendersEveryControl) {
  QWidget page;
  page.setFont(DialogFont());
  page.setAutoFillBackground(true);
  QPalette pal = page.palette();
  // A fixed window colour keeps the page background independent of the desktop theme.
  pal.setColor(QPalette::Window, QColor(240, 240, 240));
  page.setPalette(pal);
  page.resize(860, 520);
  page.setWindowTitle(QStringLiteral("功能码参数"));

  auto* list = new CReportCtrl(&page);
  list->setObjectName("1054");
  list->setGeometry(10, 10, 520, 300);
  // Full-row selection, grid lines and check boxes are switched on here, so that the ticks and the
  // selected row set further down have something to show.
  list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES);
  list->InsertColumn(0, QStringLiteral("功能码"), LVCFMT_LEFT, 80);
  list->InsertColumn(1, QStringLiteral("名称"), LVCFMT_LEFT, 150);
  list->InsertColumn(2, QStringLiteral("设定值"), LVCFMT_RIGHT, 80);
  list->InsertColumn(3, QStringLiteral("单位"), LVCFMT_CENTER, 60);
  list->InsertColumn(4, QStringLiteral("范围"), LVCFMT_LEFT, 130);
  const char* rows[][5] = {
      {"F0.00", "控制方式", "1", "", "0~2"},       {"F0.01", "运行命令通道", "0", "", "0~2"},
      {"F0.03", "最大输出频率", "50.00", "Hz", "10.00~600.00"}, {"F0.08", "加速时间1", "10.0", "s", "0.1~3600.0"},
      {"F0.09", "减速时间1", "10.0", "s", "0.1~3600.0"},  {"F1.00", "电机额定功率", "7.5", "kW", "0.1~1000.0"},
      {"F1.01", "电机额定电压", "380", "V", "0~1500"},    {"F1.02", "电机额定电流", "15.4", "A", "0.1~2000.0"},
      {"F2.00", "Speed loop Kp", "30", "", "1~100"},      {"F2.01", "Speed loop Ti", "0.50", "s", "0.01~10.00"},
  };
  // The count must match the ten entries of rows. Column 0 gets its text from InsertRow, so the
  // inner loop starts at 1. The literals are UTF-8, hence the explicit conversion for the Chinese
  // names.
  for (int r = 0; r < 10; ++r) {
    list->InsertRow(r, rows[r][0]);
    for (int c = 1; c < 5; ++c) list->SetItemText(r, c, QString::fromUtf8(rows[r][c]));
  }
  list->SetCheck(1, true);
  list->SetCheck(3, true);
  list->SetCellBackColor(2, 3, 0xA5F92D);
  list->SetCellBackColor(2, 5, 0x00FFFF);
  list->PaintColumn4TextRed(7);
  list->SetRowStates(4, RS_SELECTED | RS_FOCUSED);

  // Controls inside the group are placed relative to it: the edit at (90, 28) appears at (635, 38)
  // on the page.
  auto* group = new QGroupBox(QStringLiteral("通信设置"), &page);
  group->setGeometry(545, 10, 305, 190);
  Label(QStringLiteral("站号:"), group, QRect(12, 28, 70, 22));
  auto* station = new CDrawEdit(group);
  station->setObjectName("1887");
  station->setGeometry(90, 28, 120, 22);
  station->setText("1");
  station->AttachTipText(QStringLiteral("范围：1~247"));
  Label(QStringLiteral("波特率:"), group, QRect(12, 60, 70, 22));
  auto* baud = new CWEComboBox(group);
  baud->setObjectName("1021");
  baud->setGeometry(90, 60, 200, 24);
  baud->addItems({"9600", "19200", "38400", "115200"});
  // Index 1 selects 19200, the second entry.
  baud->setCurrentIndex(1);
  Label(QStringLiteral("校验:"), group, QRect(12, 94, 70, 22));
  auto* parity = new CWEComboBox(group);
  parity->setGeometry(90, 94, 200, 24);
  parity->addItems({QStringLiteral("无校验(N,8,1)"), QStringLiteral("偶校验(E,8,1)")});
  Label(QStringLiteral("端子状态:"), group, QRect(12, 128, 70, 22));
  auto* di1 = new CDrawEditSIO(group);
  di1->setGeometry(90, 128, 40, 22);
  di1->setText("DI1");
  // Two boxes side by side show a green and a grey background. Both values read the same with the
  // red and blue bytes swapped, so this picture cannot reveal a mix-up of the byte order.
  di1->ApplyBackColor(0x00FF00);
  auto* di2 = new CDrawEditSIO(group);
  di2->setGeometry(136, 128, 40, 22);
  di2->setText("DI2");
  di2->ApplyBackColor(0xC0C0C0);
  Label(QStringLiteral("曲线颜色:"), group, QRect(12, 158, 70, 22));
  auto* colour = new CColourPicker(group);
  // 21 is the height the picker gives itself, so the requested rectangle is also the final one.
  colour->setGeometry(90, 158, 80, 21);
  colour->ApplyColour(MakeColorRef(255, 0, 0));

  // The buttons stand 75 pixels apart, 70 wide with a gap of 5. Together they use three forms of
  // AttachStateBitmaps: NormalFrom::Grey, NormalFrom::Darker and a second picture, passed here as
  // a null image.
  auto* upload = new CButtonST(QStringLiteral("上载"), &page);
  upload->setObjectName("1012");
  upload->setGeometry(545, 215, 70, 54);
  upload->AttachStateBitmaps(ArrowPicture(true, QColor(0, 110, 200)), CButtonST::NormalFrom::Grey);
  upload->AlignImageAboveText();
  upload->AttachTipText(QStringLiteral("从驱动器读取参数"));
  auto* download = new CButtonST(QStringLiteral("下载"), &page);
  download->setObjectName("1013");
  download->setGeometry(620, 215, 70, 54);
  download->AttachStateBitmaps(ArrowPicture(false, QColor(0, 140, 60)), CButtonST::NormalFrom::Darker);
  download->AlignImageAboveText();
  auto* save = new CButtonST(QStringLiteral("保存"), &page);
  save->setGeometry(695, 215, 70, 54);
  save->AttachStateBitmaps(ArrowPicture(false, QColor(200, 120, 0)), QImage());
  save->AlignImageAboveText();
  // One button is disabled to get that look into the picture as well.
  save->setEnabled(false);
  auto* monitor = new CButtonST(QStringLiteral("监视"), &page);
  // This button has the check-box style and is put in its checked state, next to the plain push
  // buttons.
  monitor->ApplyTemplateStyle(CButtonST::BS_AUTOCHECKBOX);
  monitor->setGeometry(770, 215, 80, 28);
  monitor->AttachStateBitmaps(ArrowPicture(true, QColor(180, 0, 0)), CButtonST::NormalFrom::Grey);
  monitor->SetCheck(1);

  auto* cam = new ListCtrlEx::CListCtrlEx(&page);
  cam->setObjectName("1500");
  cam->setGeometry(10, 320, 520, 190);
  cam->InsertTypedColumn(0, QStringLiteral("序号"), 60, ListCtrlEx::CT_EDIT, LVCFMT_CENTER);
  cam->InsertTypedColumn(1, QStringLiteral("主轴位置"), 120, ListCtrlEx::CT_EDIT, LVCFMT_CENTER);
  cam->InsertTypedColumn(2, QStringLiteral("从轴位置"), 120, ListCtrlEx::CT_EDIT, LVCFMT_CENTER);
  cam->InsertTypedColumn(3, QStringLiteral("类型"), 80, ListCtrlEx::CT_EDIT, LVCFMT_CENTER);
  auto camTable = std::make_shared<cam::CamTable>();
  // The first value rises evenly by 100 while the second wraps below 1000, which gives uneven test
  // data: i = 5 gives 500 and 925, i = 6 gives 600 and 1332 % 1000 = 332.
  for (int i = 0; i < 12; ++i) camTable->Points().push_back({i * 100, (i * i * 37) % 1000, 0});
  // FillRows is given no data, so the points must be in the table and the rules attached before it
  // is called.
  cam->SetTableRules(cam::BindTableRules(camTable));
  cam->FillRows();
  // The first pair of flags is the new state and the second the mask of bits to change; a bit
  // missing from the mask would be left as it was.
  cam->SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

  // A second list with one column for each of four further cell types, as the list above has only
  // edit cells.
  auto* kinds = new ListCtrlEx::CListCtrlEx(&page);
  kinds->setGeometry(545, 280, 305, 230);
  kinds->InsertTypedColumn(0, QStringLiteral("启用"), 70, ListCtrlEx::CT_CHECKBOX);
  kinds->InsertTypedColumn(1, QStringLiteral("方式"), 70, ListCtrlEx::CT_RADIO);
  kinds->InsertTypedColumn(2, QStringLiteral("选择"), 80, ListCtrlEx::CT_COMBO);
  kinds->InsertTypedColumn(3, QStringLiteral("进度"), 80, ListCtrlEx::CT_PROGRESS);
  kinds->displayFlags = 1;
  for (int r = 0; r < 6; ++r) {
    // InsertItem supplies the text of column 0, DO1 to DO6, and creates the row, so it has to come
    // before the calls that fill the other columns.
    kinds->InsertItem(r, QStringLiteral("DO%1").arg(r + 1));
    kinds->SetItemText(r, 1, r % 2 ? QStringLiteral("电平") : QStringLiteral("脉冲"));
    kinds->SetItemText(r, 2, r % 3 ? QStringLiteral("常开") : QStringLiteral("常闭"));
    // The bars run from 0 in row 0 to 5 * 20 = 100 in row 5, so both the empty and the full bar
    // appear.
    kinds->CellInfoAt(r, 3)->progressPos = r * 20;
  }
  kinds->SetCellCheck(1, 0, true);
  kinds->SetCellCheck(4, 0, true);
  kinds->SetCellCheck(2, 1, true);
  // Clears the enabled bit alone and keeps the cell's other flags, so one cell is disabled while
  // the rest of its row is not.
  kinds->CellInfoAt(5, 0)->flags &= ~ListCtrlEx::CELL_ENABLED;

  page.show();
  const QImage shot = page.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  // On a scaled display the grab has more pixels than the page has units: at a ratio of 2 it is
  // 1720 x 1040, and dividing brings it back to 860 x 520.
  EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(860, 520));
  // Something was drawn in each quarter: not a blank window.
  for (const QRect q : {QRect(0, 0, 430, 260), QRect(430, 0, 430, 260), QRect(0, 260, 430, 260), QRect(430, 260, 430, 260)}) {
    QSet<QRgb> colours;
    // Every third pixel each way is enough here and reads about a ninth of the area.
    for (int y = q.top(); y < q.bottom(); y += 3)
      for (int x = q.left(); x < q.right(); x += 3) colours.insert(shot.pixel(x, y));
    // An evenly filled area would give a single colour; at least nine are needed to pass. The
    // quarter's corner is printed to show where drawing failed.
    EXPECT_GT(colours.size(), 8) << q.x() << "," << q.y();
  }
  // The picture is written only if this variable is set; without it the checks above still run and
  // no file is left behind.
  const QByteArray bin = qgetenv("VELMORA_BIN_DIR");
  if (!bin.isEmpty()) {
    // The file goes one level above the named folder, so a value of /build/bin puts it in /build.
    const QString path = QDir(QString::fromLocal8Bit(bin)).absoluteFilePath(QStringLiteral("../controls_demo.png"));
    // A failed write fails the test, so an old picture is not mistaken for a new one.
    EXPECT_TRUE(shot.save(path));
  }
}

}  // namespace
