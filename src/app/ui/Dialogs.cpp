/*
 * Builds the modal dialogs for choosing a device, the language and the run mode, and the about
 * box. The constructors lay out the widgets from texts in the current language, and the results
 * leave when a dialog is confirmed: the device choice goes to project::ApplyDeviceChoice, the
 * language index to a handler that may refuse to let the dialog close, and the run mode straight
 * into g_OperatingMode. A device travels through the dialog as the text of its tree node, from
 * which picture, description and model code are looked up.
 */
#include "app/ui/Dialogs.h"

#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "project/ProjectCommands.h"
#include "app/model/DeviceChoice.h"
#include "app/model/ShellGlobals.h"
#include "app/ui/Icons.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "controls/base/CWEComboBox.h"
#include "controls/base/FormKit.h"
#include "nobra/DbInterface.h"
#include "platform/MessageService.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ui {

using langtext::Pick;

namespace {

// The picture of an OK (id "1") or Cancel (id "2") button: a check mark or
// a cross, drawn by us with the caption beside it as text.
QImage ButtonPicture(bool ok) {
  QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it is cleared first; the button's own background then
  // shows around the strokes.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(ok ? QColor(0x2E, 0x9E, 0x4F) : QColor(0xC8, 0x3A, 0x32), 2.4, Qt::SolidLine, Qt::RoundCap,
                Qt::RoundJoin));
  if (ok) {
    // The points keep a margin for the pen: its round caps reach 1.2 beyond them, so the check
    // mark spans about 1.8 to 14.2 of the 16 pixels in width.
    p.drawPolyline(QPolygonF{QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)});
  } else {
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
  }
  return img;
}

// OK (1) or Cancel (2) with its picture beside the caption.
QPushButton* Button(QWidget* parent, int id, const QString& text) {
  // Only id 1 gets the check mark; any other id would get the cross.
  const QImage pic = ButtonPicture(id == 1);
  CButtonST* b = kit::MakeButton(parent, id, text, pic, pic, kit::ImagePlace::Left);
  b->setMinimumWidth(88);
  b->setMinimumHeight(28);
  return b;
}

// Adds the subtree depth first. An item is created under its parent and so already belongs to the
// tree when it is expanded; the view keeps the expanded state, so this would have no effect on a
// detached item. Whether a node has children decides between the group and the leaf icon.
void AddNodes(QTreeWidgetItem* parent, const devmodel::TreeNode& node, const QIcon& group, const QIcon& leaf) {
  for (const devmodel::TreeNode& child : node.children) {
    auto* item = new QTreeWidgetItem(parent, QStringList{child.text});
    item->setIcon(0, child.children.empty() ? leaf : group);
    AddNodes(item, child, group, leaf);
    item->setExpanded(true);
  }
}

QPixmap StickPicture(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The drawing uses a grid of 70 by 70 units whatever the size: at size 35 the factor is 0.5, and
  // the body's left edge at 22 lands on pixel 11.
  p.scale(size / 70.0, size / 70.0);
  p.setPen(QPen(QColor(0x4A, 0x52, 0x5E), 1.5));
  p.setBrush(QColor(0xC9, 0xCF, 0xD6));
  p.drawRect(QRectF(27, 6, 16, 14));
  p.setBrush(QColor(0x4A, 0x52, 0x5E));
  p.drawRect(QRectF(31, 10, 3, 3));
  p.drawRect(QRectF(36, 10, 3, 3));
  QLinearGradient g(20, 0, 50, 0);
  g.setColorAt(0, QColor(0x3A, 0x7B, 0xD5));
  g.setColorAt(1, QColor(0x1F, 0x4E, 0x94));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(22, 20, 26, 44), 5, 5);
  p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(35, 32), QPointF(35, 52));
  p.drawLine(QPointF(35, 52), QPointF(30, 46));
  p.drawLine(QPointF(35, 52), QPointF(40, 46));
  return pm;
}

}  // namespace

// ---------------------------------------------------------------- CAddDevDlg

CAddDevDlg::CAddDevDlg(CDbInterface* db, const QString& appDir, bool runMode, QWidget* parent)
    : QDialog(parent), appDir_(appDir), runMode_(runMode) {
  setObjectName(QStringLiteral("CAddDevDlg"));
  // Taken before any choice can be applied, so cancelling leaves the previous code equal to the
  // one in force at opening.
  g_PrevDeviceModelCode.store(g_DeviceModelCode.load());
  const uint8_t lang = g_LanguageType.load();

  // The texts are read with value(), which gives an empty string past the end, so a short or empty
  // list leaves captions blank instead of failing.
  const QStringList texts = langtext::PageTexts(QStringLiteral("ADDDEV"), langtext::kAddDevRowLimit);
  if (runMode) {
    setWindowTitle(Pick("设备类型选择", "Drive type selection"));
  } else {
    setWindowTitle(texts.value(0));
  }

  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("DeviceTree"));
  tree_->setHeaderHidden(true);
  tree_->setIconSize(QSize(16, 16));
  tree_->setMinimumWidth(190);
  tree_->setStyleSheet(QStringLiteral("QTreeView::item { height: 20px; }"));
  // The node texts come in the current language and serve later as lookup keys, so they must stay
  // as the device tables know them.
  const devmodel::TreeNode root = shell::DeviceChoiceTree(runMode, lang);
  auto* top = new QTreeWidgetItem(tree_, QStringList{root.text});
  top->setIcon(0, TreeImage(0));
  AddNodes(top, root, TreeImage(1), TreeImage(12));
  top->setExpanded(true);

  auto* idLabel = new QLabel(texts.value(1), this);
  idLabel->setObjectName(QStringLiteral("1114"));
  auto* typeLabel = new QLabel(texts.value(2), this);
  typeLabel->setObjectName(QStringLiteral("1115"));
  auto* descLabel = new QLabel(texts.value(3), this);
  descLabel->setObjectName(QStringLiteral("1116"));

  // The edit's filter admits letters, digits, "-", "_" and Chinese; the
  // validator keeps the name to letters, digits, "-" and "_".
  CDrawEdit* idEdit = kit::MakeEdit(this, 1882, kit::Only(kit::Chars::Identifier));
  deviceId_ = idEdit;
  deviceId_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_-]*")), deviceId_));
  idEdit->AttachTipText(Pick("输入可支持数字、字母、横线和下划线。", "The input can support numbers, letters, lines and underline."));
  // Run mode asks for no device name; accept() then passes an empty one on.
  idLabel->setVisible(!runMode);
  deviceId_->setVisible(!runMode);

  picture_ = new QLabel(this);
  picture_->setObjectName(QStringLiteral("1884"));
  picture_->setFixedSize(kPictureSize);
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setFrameShape(QFrame::StyledPanel);

  description_ = new QPlainTextEdit(this);
  description_->setObjectName(QStringLiteral("1887"));
  description_->setReadOnly(true);
  description_->setMinimumHeight(90);

  auto* ok = Button(this, 1, Pick("确定", "OK"));
  auto* cancel = Button(this, 2, Pick("取消", "Cancel"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* right = new QVBoxLayout;
  right->addWidget(typeLabel);
  right->addWidget(picture_, 0, Qt::AlignHCenter);
  right->addWidget(descLabel);
  right->addWidget(description_, 1);
  auto* idRow = new QHBoxLayout;
  idRow->addWidget(idLabel);
  idRow->addWidget(deviceId_, 1);
  right->addLayout(idRow);
  auto* body = new QHBoxLayout;
  body->addWidget(tree_);
  body->addLayout(right, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(body, 1);
  outer->addLayout(buttons);
  resize(560, 420);

  // A null database counts as a failed read. The dialog still opens in that case, with its tree
  // usable but rows_ empty, so that no partly read rows are used for descriptions.
  const int got = !db ? 0 : (lang == 0 ? db->GetFullDevice_CH(rows_) : db->GetFullDevice_ENG(rows_));
  if (!got) {
    rows_.clear();
    msg::Bilingual b{QStringLiteral("读取设备信息失败!"), QStringLiteral("Failed to read device information!"),
                     msg::kTaskModal | msg::kIconError, msg::kDefaultFlags};
    msg::Say(lang, b);
  } else {
    description_->setPlainText(devmodel::InitialDescription(rows_));
  }
  ShowPicture(QStringLiteral("Orvan Drives"));
  // Connected only after the tree, picture and description have their first content, so filling
  // them does not run the handler.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OnSelectionChanged(); });
  tree_->setFocus();
}

// Compares the whole text at every depth and takes the first of equal matches. A changed current
// item goes through OnSelectionChanged, so picture and description follow as they do after a
// click.
bool CAddDevDlg::SelectNode(const QString& text) {
  const QList<QTreeWidgetItem*> found = tree_->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  if (found.isEmpty()) return false;
  tree_->setCurrentItem(found.first());
  return true;
}

QString CAddDevDlg::description() const { return description_->toPlainText(); }

// A bitmap in the Skin folder takes precedence; if it is missing or cannot be loaded, the picture
// comes from DevicePicture. The result is fitted into the label with its proportions kept, so it
// may leave a border on two sides.
void CAddDevDlg::ShowPicture(const QString& name) {
  const QString path = appDir_ + QStringLiteral("/Skin/") + name + QStringLiteral(".bmp");
  QPixmap pm;
  if (QFileInfo::exists(path)) pm.load(path);
  if (pm.isNull()) pm = DevicePicture(name, picture_->size());
  picture_->setPixmap(pm.scaled(picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void CAddDevDlg::OnSelectionChanged() {
  QTreeWidgetItem* item = tree_->currentItem();
  // The tree can report a change to no item at all; what is shown then stays.
  if (!item) return;
  const QString text = item->text(0);
  ShowPicture(devmodel::NodePictureName(text));
  // A node without a description leaves the previous text standing, although the picture has
  // already changed.
  if (const std::optional<QString> d = devmodel::NodeDescription(rows_, text, g_LanguageType.load())) {
    description_->setPlainText(*d);
  }
}

void CAddDevDlg::accept() {
  QTreeWidgetItem* item = tree_->currentItem();
  const QString text = item ? item->text(0) : QString();
  // The root and the groups choose no model ("Device List" and "Delta"
  // included, which would otherwise keep the previous model).
  const std::optional<uint16_t> code = devmodel::ModelCodeForNodeText(text);
  // Returning without QDialog::accept() keeps the dialog open, with selection and typed name
  // intact for another try.
  if (!item || devmodel::IsRefusedNodeText(text) || !code) {
    msg::Say(g_LanguageType.load(), QStringLiteral("请选择设备类型！"), QStringLiteral("Please select device type!"));
    return;
  }
  // The choice is applied before the dialog closes, so a caller finds it in place when the dialog
  // returns accepted.
  project::ApplyDeviceChoice(*code, text, runMode_ ? QString() : deviceId_->text(), runMode_);
  QDialog::accept();
}

// --------------------------------------------------------------- CLangSetDlg

CLangSetDlg::CLangSetDlg(OkHandler onOk, QWidget* parent) : QDialog(parent), onOk_(std::move(onOk)) {
  setObjectName(QStringLiteral("CLangSetDlg"));
  setWindowTitle(Pick("语言设置", "Language setting"));
  combo_ = new CWEComboBox(this);
  combo_->setObjectName(QStringLiteral("1613"));
  combo_->addItems({QStringLiteral("Chinese"), QStringLiteral("English")});
  // The combo's index equals the language value, 0 for Chinese and 1 for English. Any other value
  // preselects English, such as the 10 that start-up stores before it asks.
  combo_->setCurrentIndex(g_LanguageType.load() == 0 ? 0 : 1);
  combo_->setMinimumWidth(180);
  auto* ok = Button(this, 1, QStringLiteral("OK"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  // Moves the focus on after a pick, so that Enter confirms it. The preselection above does not
  // trigger this, as it comes before the connection.
  connect(combo_, &QComboBox::currentIndexChanged, ok, [ok] { ok->setFocus(); });

  auto* icon = new QLabel(this);
  icon->setPixmap(AppIcon().pixmap(40, 40));
  auto* row = new QHBoxLayout;
  row->addWidget(icon);
  row->addWidget(combo_, 1);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(row);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  outer->addLayout(buttons);
  // The fixed size is the larger of hint and minimum in each direction: a hint of 260 by 140 gives
  // 300 by 140.
  setFixedSize(sizeHint().expandedTo(QSize(300, 120)));
}

void CLangSetDlg::accept() {
  // The handler does the actual switch and gets the combo index as the language value. KeepOpen
  // leaves the dialog up; any other outcome closes it as accepted, as does having no handler.
  const shell::LanguageOutcome r = onOk_ ? onOk_(combo_->currentIndex()) : shell::LanguageOutcome::Unchanged;
  if (r == shell::LanguageOutcome::KeepOpen) return;
  QDialog::accept();
}

void CLangSetDlg::reject() {
  // Escape and the title bar's close button arrive here, since the dialog has no Cancel button.
  // The flag tells this ending apart from an OK.
  closed_ = true;
  QDialog::reject();
}

// --------------------------------------------------------------- CRunModeDlg

CRunModeDlg::CRunModeDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CRunModeDlg"));
  setWindowTitle(Pick("程序运行模式选择", "Program operating mode selection"));
  // Both button states get the same image, and the captions are separate labels in the grid row
  // below.
  auto makeButton = [this](const QString& id, const QPixmap& pm) {
    auto* b = new CButtonST(this);
    b->setObjectName(id);
    const QImage img = pm.toImage();
    b->AttachStateBitmaps(img, img);
    b->AlignImageAboveText();
    b->setFixedSize(86, 86);
    return b;
  };
  auto* drive = makeButton(QStringLiteral("819"), DevicePicture(QStringLiteral("QX71"), QSize(70, 70)));
  auto* stick = makeButton(QStringLiteral("841"), StickPicture(70));
  auto* driveLabel = kit::MakeLabel(this, 1114, Pick("驱动器模式", "Drive Online Mode"), kit::NoteColour());
  auto* stickLabel = kit::MakeLabel(this, 1115, Pick("拷贝U盘模式", "Copy Stick Mode"), kit::NoteColour());
  for (QLabel* l : {driveLabel, stickLabel}) l->setAlignment(Qt::AlignCenter);
  // The numbers are the values of g_OperatingMode: 1 for drive online, 2 for copy stick.
  connect(drive, &QPushButton::clicked, this, [this] { Choose(1); });
  connect(stick, &QPushButton::clicked, this, [this] { Choose(2); });
  auto* grid = new QGridLayout(this);
  grid->addWidget(drive, 0, 0, Qt::AlignHCenter);
  grid->addWidget(stick, 0, 1, Qt::AlignHCenter);
  grid->addWidget(driveLabel, 1, 0);
  grid->addWidget(stickLabel, 1, 1);
  grid->setHorizontalSpacing(40);
  setFixedSize(sizeHint().expandedTo(QSize(300, 160)));
}

// Only the two picture buttons lead here. Closing the dialog otherwise leaves chosen_ unset and
// g_OperatingMode at the 0 that InitInstance stored before, and start-up then ends.
void CRunModeDlg::Choose(uint8_t mode) {
  chosen_ = true;
  g_OperatingMode.store(mode);
  QDialog::accept();
}

// ----------------------------------------------------------------- CAboutDlg

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CAboutDlg"));
  const QStringList texts = langtext::PageTexts(QStringLiteral("ABOUT"), 6);
  setWindowTitle(texts.value(0));
  kit::PaintWhite(this);
  auto* logo = new QLabel(this);
  logo->setPixmap(AppIcon().pixmap(64, 64));
  auto* text = new QVBoxLayout;
  // Text 0 is the window title; texts 1 to 3 become the lines, with object names 1114 to 1116.
  // Only the first line is set bold and larger, as a heading.
  for (int i = 1; i <= 3; ++i) {
    auto* l = new QLabel(texts.value(i), this);
    l->setObjectName(QString::number(1113 + i));
    if (i == 1) {
      QFont f = l->font();
      f.setBold(true);
      f.setPointSizeF(f.pointSizeF() * 1.2);
      l->setFont(f);
    }
    text->addWidget(l);
  }
  auto* ok = Button(this, 1, Pick("确定", "OK"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* top = new QHBoxLayout;
  top->addWidget(logo, 0, Qt::AlignTop);
  top->addSpacing(12);
  top->addLayout(text, 1);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(top);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  outer->addLayout(buttons);
  setMinimumWidth(380);
}

}  // namespace ui
