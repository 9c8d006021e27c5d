#include "controls/base/CWEComboBox.h"

#include "controls/base/ControlLanguage.h"
#include "controls/base/FormStyle.h"
#include "controls/base/SysColors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using namespace wecombo;

namespace {
const QColor kFaceFill = syscolor::FromColorRef(0xFFFAF0);
const QColor kFaceFrame = syscolor::FromColorRef(0xDCD7C3);
const QColor kSelectedItem = kit::LabelColour();

// The program's style, but a list that drops below its face (above it where
// the screen ends there), at most maxVisibleItems() rows high with a scroll
// bar: a style whose lists pop up over the face (Fusion) would open a long
// list (the 247 station numbers) the whole height of the screen.
class ListBelowStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

// One for every list, made after the application's style and kept by the
// application (UI thread only).
QStyle* ListBelow() {
  static QPointer<QStyle> style;
  if (style.isNull() && QApplication::instance() != nullptr) {
    auto* s = new ListBelowStyle(QStyleFactory::create(QApplication::style()->name()));
    s->setParent(QApplication::instance());
    style = s;
  }
  return style.data();
}
}  // namespace

CWEComboBox::CWEComboBox(QWidget* parent) : QComboBox(parent), strip_(DefaultArrowStrip()) {
  // Before the list is first made: it takes its scrolling from the style.
  if (QStyle* s = ListBelow()) setStyle(s);
  setMouseTracking(true);
  setItemDelegate(new CWEComboItemDelegate(this));
  view()->setTextElideMode(Qt::ElideNone);
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(4);
  // The size hints follow the entries.
  QAbstractItemModel* m = model();
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(m, signal, this, [this] { updateGeometry(); });
  connect(m, &QAbstractItemModel::dataChanged, this, [this] { updateGeometry(); });
  connect(m, &QAbstractItemModel::modelReset, this, [this] { updateGeometry(); });
}

QImage CWEComboBox::DefaultArrowStrip() {
  QImage strip(kArrowStripWidth, kArrowStripHeight, QImage::Format_RGB32);
  QPainter p(&strip);
  p.setRenderHint(QPainter::Antialiasing, true);
  struct Look {
    QColor top, bottom, arrow;
  } looks[4] = {
      {QColor(0xA9, 0xC3, 0xE6), QColor(0x7E, 0xA2, 0xD4), QColor(0xFF, 0xFF, 0xFF)},  // normal: light on dark band
      {QColor(0xF2, 0xF7, 0xFD), QColor(0xD6, 0xE6, 0xF8), QColor(0x2C, 0x4F, 0x84)},  // hot
      {QColor(0xDE, 0xEA, 0xF8), QColor(0xC2, 0xD7, 0xF0), QColor(0x1E, 0x3A, 0x66)},  // pressed
      {QColor(0xE6, 0xE6, 0xE6), QColor(0xD4, 0xD4, 0xD4), QColor(0x9A, 0x9A, 0x9A)},  // disabled
  };
  for (int f = 0; f < 4; ++f) {
    const QRect band(f * kArrowFrameWidth, 0, kArrowFrameWidth, kArrowStripHeight);
    QLinearGradient g(band.topLeft(), band.bottomLeft());
    g.setColorAt(0, looks[f].top);
    g.setColorAt(1, looks[f].bottom);
    p.fillRect(band, g);
    const double cx = band.left() + band.width() / 2.0, cy = kArrowStripHeight / 2.0;
    QPainterPath tri;
    tri.moveTo(cx - 4, cy - 2);
    tri.lineTo(cx + 4, cy - 2);
    tri.lineTo(cx, cy + 3);
    tri.closeSubpath();
    p.fillPath(tri, looks[f].arrow);
  }
  return strip;
}

void CWEComboBox::SetArrowStrip(const QImage& strip) {
  strip_ = strip.isNull() ? DefaultArrowStrip() : strip;
  update();
}

QRect CWEComboBox::ArrowButtonRect() const {
  // The button of a drop-down list: inside the 1-pixel frame at the right.
  const int w = 17;
  return QRect(width() - 1 - w, 1, w, std::max(0, height() - 2));
}

QString CWEComboBox::FaceText() const {
  return currentText().left(FaceCharLimit(width(), ControlLanguage()));
}

int CWEComboBox::MeasureItemHeight(const QString& text) const {
  // A one-line row: the line of the font with a small margin above and
  // below, at least the base height.
  if (oneLineRows_) return std::max(BaseItemHeight(ControlLanguage()), fontMetrics().height() + 4);
  return ItemHeight(fontMetrics().horizontalAdvance(text), width(), ControlLanguage());
}

void CWEComboBox::SetOneLineRows(bool oneLine) {
  oneLineRows_ = oneLine;
  view()->doItemsLayout();
}

int CWEComboBox::WholeEntryWidth() const {
  const int language = ControlLanguage();
  const QFontMetrics fm = fontMetrics();
  int width = 0;
  for (int i = 0; i < count(); ++i) {
    const QString text = itemText(i);
    // Pixels: the face's left margin, the text, a gap, the arrow button and
    // the frame; the list's rows need the text within the width less 15.
    const int pixels = std::max(kFaceTextLeft + fm.horizontalAdvance(text) + 6 + 17 + 2,
                                fm.horizontalAdvance(text) + 15 + 4);
    width = std::max({width, pixels, FaceWidthFor(static_cast<int>(text.size()), language)});
  }
  return width;
}

QSize CWEComboBox::sizeHint() const {
  QSize s = QComboBox::sizeHint();
  s.setWidth(std::max(s.width(), WholeEntryWidth()));
  return s;
}

QSize CWEComboBox::minimumSizeHint() const {
  QSize s = QComboBox::minimumSizeHint();
  s.setWidth(std::max(s.width(), WholeEntryWidth()));
  return s;
}

void CWEComboBox::showPopup() {
  listOpen_ = true;
  update();
  // The list is as wide as the combo, so the measured heights hold.
  view()->setMinimumWidth(width());
  view()->setMaximumWidth(width());
  QComboBox::showPopup();
}

void CWEComboBox::hidePopup() {
  QComboBox::hidePopup();
  listOpen_ = false;
  update();
}

void CWEComboBox::SetTypable(bool typable) {
  setEditable(typable);
  if (!typable) return;
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);  // what is typed stays as typed
  QPalette pal = lineEdit()->palette();
  pal.setColor(QPalette::Base, kFaceFill);
  lineEdit()->setPalette(pal);
  lineEdit()->setFrame(false);
  PlaceEditor();
}

void CWEComboBox::PlaceEditor() {
  if (QLineEdit* edit = lineEdit())
    edit->setGeometry(QRect(kFaceTextLeft, 1, std::max(0, ArrowButtonRect().left() - kFaceTextLeft), height() - 2));
}

void CWEComboBox::resizeEvent(QResizeEvent* e) {
  QComboBox::resizeEvent(e);
  PlaceEditor();
}

void CWEComboBox::showEvent(QShowEvent* e) {
  QComboBox::showEvent(e);
  PlaceEditor();
}

void CWEComboBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect client = rect();
  const int frame = isEnabled() ? arrow_.ForPaint(listOpen_) : kArrowDisabled;
  p.fillRect(client, kFaceFill);
  p.setPen(kFaceFrame);
  p.drawRect(client.adjusted(0, 0, -1, -1));

  const QRect button = ArrowButtonRect();
  const int srcH = std::min(button.height(), strip_.height());
  const QRect src(frame * kArrowFrameWidth, 0, std::min(button.width(), strip_.width() - frame * kArrowFrameWidth), srcH);
  p.drawImage(QPoint(button.left(), button.top() + (button.height() - srcH) / 2), strip_, src);

  if (lineEdit()) return;  // the edit shows the text
  const QString full = currentText();
  const QString shown = FaceText();
  const QSize measured = fontMetrics().size(Qt::TextShowMnemonic, full);
  const QRect textRect(kFaceTextLeft, FaceTextTop(client.height()), measured.width(), measured.height());
  p.setClipRect(QRect(0, 0, button.left(), client.height()));
  p.setPen(isEnabled() ? syscolor::WindowText() : syscolor::GrayText());
  p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, shown);
}

void CWEComboBox::mouseMoveEvent(QMouseEvent* e) {
  arrow_.Hover(ArrowButtonRect().contains(e->position().toPoint()));
  update();
  QComboBox::mouseMoveEvent(e);
}

void CWEComboBox::leaveEvent(QEvent* e) {
  arrow_.Leave();
  update();
  QComboBox::leaveEvent(e);
}

void CWEComboItemDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  p->save();
  p->fillRect(option.rect, selected ? kSelectedItem : syscolor::Window());
  p->setPen(syscolor::WindowText());  // the context's own text colour in both states
  if (index.isValid())
    p->drawText(option.rect,
                combo_->oneLineRows() ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                index.data(Qt::DisplayRole).toString());
  p->restore();
}

QSize CWEComboItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const QString text = index.data(Qt::DisplayRole).toString();
  return QSize(combo_->width(), combo_->MeasureItemHeight(text));
}
