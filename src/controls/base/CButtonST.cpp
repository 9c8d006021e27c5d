/*
 * Implements a flat button that draws itself entirely from its own state. Attaching pictures
 * stores keyed hot and normal images with their embossed versions, and the style setters decide
 * whether it acts as a check button. Mouse, focus and window events maintain hovered_, which
 * together with the pressed state selects frame and picture in paintEvent. ApplyTemplateStyle has
 * to make it a check button before SetCheck has an effect.
 */
#include "controls/base/CButtonST.h"

#include "controls/base/ButtonImages.h"
#include "controls/base/SysColors.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

using namespace buttonst;

namespace {
void Draw3dRect(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  p.setPen(topLeft);
  // These two lines stop one pixel short, so the top-right and bottom-left corners belong to the
  // second colour.
  p.drawLine(r.topLeft(), r.topRight() - QPoint(1, 0));
  p.drawLine(r.topLeft(), r.bottomLeft() - QPoint(0, 1));
  p.setPen(bottomRight);
  p.drawLine(r.topRight(), r.bottomRight());
  p.drawLine(r.bottomLeft(), r.bottomRight());
}
}  // namespace

CButtonST::CButtonST(QWidget* parent) : QPushButton(parent) { Init(); }

CButtonST::CButtonST(const QString& text, QWidget* parent) : QPushButton(text, parent) { Init(); }

CButtonST::~CButtonST() = default;

void CButtonST::Init() {
  // Without tracking, moves arrive only while a mouse button is held, and hovering would not be
  // noticed.
  setMouseTracking(true);
  setAutoDefault(false);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover, false);
}

void CButtonST::ApplyTemplateStyle(uint32_t style) {
  const uint32_t type = style & 0x0F;
  if (type == BS_DEFPUSHBUTTON) {
    defaultButton_ = true;
    setDefault(true);
  }
  // The test is on the bit, not on the named types: 0xB & 2 is 2, so an owner-drawn type becomes a
  // check button, while 0x9 & 2 is 0 and stays a push button.
  if (type & 0x2) {
    checkButton_ = true;
    setCheckable(true);
  }
  update();
}

// Other types leave the default flag as it was, and checkButton_ is not changed here in any case.
void CButtonST::SetButtonType(uint32_t type) {
  type &= 0x0F;
  if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
    defaultButton_ = type == BS_DEFPUSHBUTTON;
    setDefault(defaultButton_);
  }
  update();
}

void CButtonST::ReleaseImages() {
  hot_ = normal_ = hotDisabled_ = normalDisabled_ = QImage();
}

// Old pictures go first, so a null normal picture cannot leave an earlier one behind. Embossing
// works on the keyed images, whose key pixels have alpha 0 and therefore leave no mark. The system
// colours are read here, not at paint time. A normal picture is stored only along with a hot one,
// which lets paintEvent test hot_ alone.
int CButtonST::AttachStateBitmaps(const QImage& hot, const QImage& normal) {
  ReleaseImages();
  if (hot.isNull()) {
    update();
    return BTNST_OK;
  }
  hot_ = ApplyTransparencyKey(hot);
  hotDisabled_ = EmbossImage(hot_, syscolor::BtnHighlight(), syscolor::BtnShadow());
  if (!normal.isNull()) {
    normal_ = ApplyTransparencyKey(normal);
    normalDisabled_ = EmbossImage(normal_, syscolor::BtnHighlight(), syscolor::BtnShadow());
  }
  update();
  return BTNST_OK;
}

int CButtonST::AttachStateBitmaps(const QImage& hot, NormalFrom normal) {
  // The copies are made from the picture as given, key colour included.
  QImage copy;
  // Keying first would fail: the copy's RGB32 format would turn the cleared pixels into opaque
  // black, which no longer matches the key. With NormalFrom::None the copy stays null.
  if (!hot.isNull()) {
    if (normal == NormalFrom::Grey) copy = MakeGreyBitmap(hot);
    if (normal == NormalFrom::Darker) copy = MakeDarkerBitmap(hot);
  }
  return AttachStateBitmaps(hot, copy);
}

int CButtonST::AttachStateBitmaps(const QString& hotFile, const QString& normalFile) {
  // An empty hot name clears the pictures and counts as success, even when a normal file is named.
  if (hotFile.isEmpty()) return AttachStateBitmaps(QImage(), QImage());
  const QImage hot(hotFile);
  const QImage normal = normalFile.isEmpty() ? QImage() : QImage(normalFile);
  // Both files are checked before either is attached, so an unreadable normal file also discards a
  // good hot one.
  if (hot.isNull() || (!normalFile.isEmpty() && normal.isNull())) {
    ReleaseImages();
    update();
    return BTNST_INVALIDRESOURCE;
  }
  return AttachStateBitmaps(hot, normal);
}

int CButtonST::AlignImageAboveText() {
  SetImageAlignment(kImageAbove);
  return BTNST_OK;
}

void CButtonST::SetImageAlignment(int alignment) {
  // Any value other than kImageAbove falls back to left. The size hint depends on the alignment,
  // hence updateGeometry.
  align_ = alignment == kImageAbove ? kImageAbove : kImageLeft;
  updateGeometry();
  update();
}

void CButtonST::AttachTipText(const QString& text) {
  // Only a null string is ignored; an empty one passes and clears the tooltip.
  if (text.isNull()) return;
  setToolTip(text);
}

void CButtonST::SetCheck(int state) {
  if (!checkButton_) return;
  // State 2 is not kept apart: GetCheck returns 1 after SetCheck(2).
  setChecked(state == 1 || state == 2);
  update();
}

int CButtonST::GetCheck() const { return checkButton_ && isChecked() ? 1 : 0; }

bool CButtonST::isDrawnPressed() const { return isDown() || (checkButton_ && isChecked()); }

// Makes the same choice as DrawStateImage, so the two must change together. The reference is to a
// member, which the next attach replaces.
const QImage& CButtonST::currentImage() const {
  return ShowsNormalImage(!normal_.isNull(), isDrawnPressed(), checkButton_, hovered_) ? normal_ : hot_;
}

// Only the hot picture is measured. Left-aligned, a 16 x 16 picture with 40 x 15 text gives 3 + 16
// + 3 + 40 + 12 = 74 by 16 + 10 = 26. Small results are raised to 40 x 23.
QSize CButtonST::sizeHint() const {
  const QFontMetrics fm(font());
  const QSize textSize = text().isEmpty() ? QSize(0, 0) : fm.size(Qt::TextShowMnemonic, text());
  const QSize img = hot_.isNull() ? QSize(0, 0) : hot_.size();
  int w, h;
  if (align_ == kImageAbove) {
    w = std::max(img.width(), textSize.width()) + 12;
    h = kImageMarginY + img.height() + textSize.height() + 8;
  } else {
    w = kImageMarginX + img.width() + kImageMarginX + textSize.width() + 12;
    h = std::max(img.height(), textSize.height()) + 10;
  }
  return QSize(std::max(w, 40), std::max(h, 23));
}

// The base class paint is not called, so these steps make up the whole look. The face fills the
// full rectangle and must come first. The caption area starts as the whole item and is narrowed by
// DrawStateImage, so the caption comes last.
void CButtonST::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect item = rect();
  const bool pressed = isDrawnPressed();
  DrawFace(p, item, pressed);
  if (isEnabled()) DrawFrame(p, item, pressed);
  QRect caption = item;
  if (!hot_.isNull()) DrawStateImage(p, item, caption, pressed);
  if (!text().isEmpty()) DrawCaption(p, caption, pressed);
}

void CButtonST::DrawFace(QPainter& p, const QRect& r, bool) { p.fillRect(r, syscolor::BtnFace()); }

void CButtonST::DrawFrame(QPainter& p, const QRect& r, bool pressed) {
  // Pressed is tested before hovered, so a button held under the mouse looks sunken. In neither
  // state no frame is drawn.
  if (pressed)
    Draw3dRect(p, r, syscolor::BtnShadow(), syscolor::BtnHighlight());
  else if (hovered_)
    Draw3dRect(p, r, syscolor::BtnHighlight(), syscolor::BtnShadow());
}

void CButtonST::DrawStateImage(QPainter& p, const QRect& item, QRect& caption, bool pressed) {
  const bool normal = ShowsNormalImage(!normal_.isNull(), pressed, checkButton_, hovered_);
  const QImage& img = normal ? normal_ : hot_;
  // Placement uses the plain picture's size even when disabled: the embossed one is a pixel
  // larger, so its shadow lands where the picture would be and only the highlight extends beyond.
  const ImagePlacement place = PlaceImage(item, img.size(), !text().isEmpty(), align_, pressed && !checkButton_);
  caption = place.caption;
  if (isEnabled())
    p.drawImage(place.image, img);
  else
    p.drawImage(place.image, normal ? normalDisabled_ : hotDisabled_);
}

void CButtonST::DrawCaption(QPainter& p, const QRect& area, bool pressed) {
  QRect captionRect = area;
  // PlaceImage shifts only the image, so the caption gets its matching shift here; check buttons
  // move neither.
  if (pressed && !checkButton_) captionRect.translate(kPressedOffset, kPressedOffset);
  const int flags = Qt::AlignHCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
  // Measures the wrapped text first, then centres that box: an area from x 19, 81 wide, with
  // 40-wide text puts it at 19 + 20 = 39.
  QRect textRect = p.fontMetrics().boundingRect(captionRect, flags, text());
  textRect.moveTo(captionRect.left() + (captionRect.width() - textRect.width()) / 2,
                  captionRect.top() + (captionRect.height() - textRect.height()) / 2);
  // Highlight first, shadow over it, as in EmbossImage; returning here also skips the red bar.
  if (!isEnabled()) {
    p.setPen(syscolor::BtnHighlight());
    p.drawText(textRect.translated(1, 1), flags, text());
    p.setPen(syscolor::BtnShadow());
    p.drawText(textRect, flags, text());
    return;
  }
  p.setPen(syscolor::BtnText());
  p.drawText(textRect, flags, text());
  // The active button (hovered, pressed or focused) underlines its caption
  // with a red bar, so the button that Enter or Space works is plain to see.
  if (hovered_ || pressed || hasFocus()) {
    const QFontMetrics fm = p.fontMetrics();
    // The limit keeps the bar within a low button: at height 23 the bottom row is 22, so y is at
    // most 21.
    const int y = std::min(textRect.top() + fm.height() + 2, rect().bottom() - 1);
    // The mnemonic mark is not counted, so "&Open" is measured as "Open"; text() returns a copy,
    // and the caption itself keeps its mark.
    const int w = std::min(textRect.width(), fm.horizontalAdvance(text().remove(u'&')));
    const int x = textRect.left() + (textRect.width() - w) / 2;
    p.setPen(QPen(QColor(255, 0, 0), 2));
    p.drawLine(x, y, x + w, y);
  }
}

void CButtonST::mouseMoveEvent(QMouseEvent* e) {
  QPushButton::mouseMoveEvent(e);
  // Dragging onto the button with the left button held does not light it.
  if ((e->buttons() & Qt::LeftButton) && !hovered_) return;
  // While a button is held the widget goes on receiving moves from outside its area, so the
  // position has to be tested. A button already lit therefore loses its hover when dragged off.
  const bool inside = rect().contains(e->position().toPoint());
  if (inside && !hovered_) {
    hovered_ = true;
    update();
  } else if (!inside && hovered_) {
    DropHover();
  }
}

void CButtonST::leaveEvent(QEvent* e) {
  QPushButton::leaveEvent(e);
  DropHover();
}

void CButtonST::focusOutEvent(QFocusEvent* e) {
  QPushButton::focusOutEvent(e);
  DropHover();
}

void CButtonST::changeEvent(QEvent* e) {
  QPushButton::changeEvent(e);
  // A disabled button gets no mouse moves that could clear the flag. The event also comes on
  // enabling, hence the second test.
  if (e->type() == QEvent::EnabledChange && !isEnabled()) DropHover();
  if (e->type() == QEvent::ActivationChange && !isActiveWindow()) DropHover();
}

void CButtonST::DropHover() {
  // Callers need not check the state first; nothing is repainted when the button was not lit.
  if (!hovered_) return;
  hovered_ = false;
  update();
}
