/*
 * Draws a drop-down colour button and runs the popup it opens. A click creates the popup, which
 * shows itself, grabs the mouse and reports back to the picker: a newly selected box through
 * OnPopupChange, the end through OnPopupAccept or OnPopupCancel. The picker passes these on as
 * signals, but takes over a colour only at the end. ended_ lets the choice end once, whether a
 * key, a click, a lost activation or a close comes first. The popup deletes itself when closed, so
 * both sides hold each other by QPointer.
 */
#include "controls/CColourPicker.h"

#include "core/AppGlobals.h"
#include "controls/base/SysColors.h"
#include "platform/ui/DialogRunner.h"
#include "core/LanguageTexts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionFocusRect>
#include <QToolTip>

namespace {
constexpr int kEdge = 2;    // SM_CXEDGE, SM_CYEDGE
constexpr int kThumb = 17;  // SM_CXHTHUMB, SM_CYVTHUMB

// The top and left lines stop one pixel short, so the top right and bottom left corners take the
// `br` colour. Two nested calls make the two-pixel edges below.
void Edge1(QPainter& p, const QRect& r, const QColor& tl, const QColor& br) {
  p.setPen(tl);
  p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
  p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
  p.setPen(br);
  p.drawLine(r.right(), r.top(), r.right(), r.bottom());
  p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}

void SunkenEdge(QPainter& p, const QRect& r) {
  Edge1(p, r, syscolor::BtnShadow(), syscolor::BtnHighlight());
  Edge1(p, r.adjusted(1, 1, -1, -1), syscolor::DarkShadow(), syscolor::Light3D());
}

void RaisedEdge(QPainter& p, const QRect& r) {
  Edge1(p, r, syscolor::Light3D(), syscolor::DarkShadow());
  Edge1(p, r.adjusted(1, 1, -1, -1), syscolor::BtnHighlight(), syscolor::BtnShadow());
}

void DrawDownArrowButton(QPainter& p, const QRect& r, bool pushed, bool inactive) {
  p.fillRect(r, syscolor::BtnFace());
  if (pushed)
    Edge1(p, r, syscolor::BtnShadow(), syscolor::BtnShadow());
  else
    RaisedEdge(p, r);
  const QPoint c = r.center() + (pushed ? QPoint(1, 1) : QPoint(0, 0));
  const QColor ink = inactive ? syscolor::BtnShadow() : syscolor::BtnText();
  p.setPen(ink);
  // Four rows, each a pixel shorter at both ends: 7, 5, 3 and 1 pixels wide, a triangle pointing
  // down.
  for (int i = 0; i < 4; ++i) p.drawLine(c.x() - 3 + i, c.y() - 1 + i, c.x() + 3 - i, c.y() - 1 + i);
}
}  // namespace

CColourPicker::CColourPicker(QWidget* parent)
    : QPushButton(parent),
      m_crBack(syscolor::ToColorRef(syscolor::BtnFace())),
      m_crText(syscolor::ToColorRef(syscolor::BtnText())) {
  m_strDefaultText = langtext::Pick(QStringLiteral("自动"), QStringLiteral("Automatic"));
  m_strCustomText = langtext::Pick(QStringLiteral("其他颜色..."), QStringLiteral("More Colours..."));
  // With an arrow side of 17 and edges of 2, the height is 21 and the least width 38.
  setFixedHeight(ArrowSide() + 2 * kEdge);
  setMinimumWidth(2 * ArrowSide() + 2 * kEdge);
  connect(this, &QPushButton::clicked, this, &CColourPicker::OnClicked);
}

CColourPicker::~CColourPicker() = default;

int CColourPicker::ArrowSide() { return std::max(std::max(5 * kEdge, kThumb), std::max(5 * kEdge, kThumb)); }

QSize CColourPicker::sizeHint() const {
  // The present width is part of the hint, and minimumSizeHint returns the same, so a layout sees
  // the width already reached as the minimum.
  return QSize(std::max(width(), 2 * ArrowSide() + 2 * kEdge), ArrowSide() + 2 * kEdge);
}

void CColourPicker::resizeEvent(QResizeEvent* e) {
  QPushButton::resizeEvent(e);
  const int side = ArrowSide();
  // QRect's corner points are inclusive, hence the - 1. At a width of 100 the arrow covers columns
  // 81 to 97, and 98 and 99 stay free for the edge.
  m_rcArrow = QRect(QPoint(width() - side - kEdge, kEdge), QPoint(width() - kEdge - 1, height() - kEdge - 1));
}

void CColourPicker::ApplyColour(uint32_t colour) {
  m_crBack = colour;
  repaint();
}

void CColourPicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect item = rect();
  const bool disabled = !isEnabled();
  // The arrow stays pushed as long as the popup is open, not just while the mouse button is down.
  DrawDownArrowButton(p, m_rcArrow, isDown() || m_bPopupOpen, disabled);
  SunkenEdge(p, item);
  QRect swatch = item.adjusted(kEdge, kEdge, -kEdge, -kEdge);
  swatch.setRight(m_rcArrow.left() - 1);
  // CLR_DEFAULT is a marker and no real colour, so it must not reach FromColorRef; the button face
  // stands in for it.
  const QColor fill = disabled || m_crBack == CLR_DEFAULT ? syscolor::BtnFace() : syscolor::FromColorRef(m_crBack);
  p.fillRect(swatch, fill);
  if (!text().isEmpty()) {
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    if (disabled) {
      // A disabled caption looks engraved: a light copy one pixel down and right, then the dark
      // text over it.
      p.setPen(syscolor::BtnHighlight());
      p.drawText(swatch.translated(1, 1), flags, text());
      p.setPen(syscolor::BtnShadow());
    } else {
      p.setPen(m_crText == CLR_DEFAULT ? QColor(Qt::black) : syscolor::FromColorRef(m_crText));
    }
    p.drawText(swatch, flags, text());
  }
  if (hasFocus()) {
    QPen pen(Qt::black, 1, Qt::DotLine);
    p.setPen(pen);
    p.drawRect(swatch.adjusted(1, 1, -2, -2));
  }
}

void CColourPicker::OnClicked() {
  // popup_ turns null by itself once the popup is deleted; until then a further click opens no
  // second one.
  if (popup_) return;
  m_bPopupOpen = true;
  update();
  const QRect onScreen(mapToGlobal(QPoint(0, 0)), size());
  popup_ = new CColourPopup(onScreen.bottomLeft() + QPoint(0, 1), onScreen, m_crBack, this, m_strDefaultText,
                            m_strCustomText);
  emit colourPickDropDown(m_crBack);
}

void CColourPicker::OnPopupChange(uint32_t colour) { emit colourPickChange(colour); }

// The state is brought up to date before the signals, so a slot already finds the new colour and a
// closed state. The popup calls this before its own close().
void CColourPicker::OnPopupAccept(uint32_t colour) {
  m_bPopupOpen = false;
  ApplyColour(colour);
  emit colourPickCloseUp(colour);
  emit colourPickAccept(colour);
}

void CColourPicker::OnPopupCancel(uint32_t colour) {
  m_bPopupOpen = false;
  ApplyColour(colour);
  emit colourPickCloseUp(colour);
  emit colourPickCancel(colour);
}

// ---- popup ---------------------------------------------------------------

CColourPopup::CColourPopup(QPoint, const QRect& pickerOnScreen, uint32_t colour, CColourPicker* picker,
                           const QString& defaultText, const QString& customText)
    : QWidget(picker, Qt::Popup | Qt::FramelessWindowHint),
      m_crInitial(colour),
      m_crChosen(colour),
      picker_(picker),
      defaultText_(defaultText),
      customText_(customText) {
  // The chosen colour starts as the initial one, so ending the choice without having touched a box
  // accepts the colour the popup opened with.
  setObjectName(QStringLiteral("CColourPopup"));
  setAttribute(Qt::WA_DeleteOnClose);
  setMouseTracking(true);
  setFont(QApplication::font());
  const QFontMetrics fm(font());
  // An empty caption leaves its size unset, which is how the layout is told that there is no such
  // box.
  std::optional<QSize> d, c;
  if (!defaultText_.isEmpty()) d = fm.size(Qt::TextSingleLine, defaultText_);
  if (!customText_.isEmpty()) c = fm.size(Qt::TextSingleLine, customText_);
  layout_ = LayoutColourPopup(18, kEdge, d, c);
  m_nChosenIndex = ChosenColourBox(colour, layout_.hasDefault, layout_.hasCustom);

  // Used only if no screen is found: large enough not to restrict the placement.
  QRect screen(0, 0, 1 << 20, 1 << 20);
  if (const QScreen* s = picker ? picker->screen() : QGuiApplication::primaryScreen()) screen = s->availableGeometry();
  setGeometry(PlaceColourPopup(pickerOnScreen, layout_.size, screen));
  // The popup must be visible before it can grab the mouse. The grab also brings it releases
  // outside its area, which cancel the choice; EndSelection and Cancel both give it up.
  show();
  setFocus(Qt::PopupFocusReason);
  grabMouse();
}

void CColourPopup::SelectBox(int index) {
  if (index >= kColourCount) index = kBoxCustom;
  m_nHotIndex = index;
  const uint32_t colour = ColourOfBox(index, m_crInitial);
  // The custom box has no colour of its own yet, so m_crChosen waits for the colour dialog.
  if (index != kBoxCustom) m_crChosen = colour;
  update();
  if (picker_) picker_->OnPopupChange(colour);
}

void CColourPopup::EndSelection(bool ok) {
  if (ended_) return;
  // Given up before the colour dialog opens, which needs the mouse itself.
  releaseMouse();
  if (ok && m_nHotIndex == kBoxCustom) {
    // Set before hide(), since hiding the popup and opening the dialog can deactivate it, and
    // event() would then cancel the choice.
    m_bDialogOpen = true;
    hide();
    // The dialog starts at black for CLR_DEFAULT. Rejecting it cancels the whole choice; the popup
    // does not come back.
    QColorDialog dialog(syscolor::FromColorRef(m_crInitial == CLR_DEFAULT ? 0 : m_crInitial), picker_);
    dialog.setObjectName(QStringLiteral("CColorDialog"));
    if (dlg::Exec(dialog) == QDialog::Accepted)
      m_crChosen = syscolor::ToColorRef(dialog.currentColor());
    else
      ok = false;
    m_bDialogOpen = false;
  }
  // Set before the report and close(), or closeEvent would cancel a choice that has just been
  // accepted.
  ended_ = true;
  if (!ok) {
    m_crChosen = m_crInitial;
    if (picker_) picker_->OnPopupCancel(m_crInitial);
  } else if (picker_) {
    picker_->OnPopupAccept(m_crChosen);
  }
  close();
}

void CColourPopup::Cancel() {
  if (ended_) return;
  // Set first, because close() below leads to closeEvent, which would otherwise call Cancel again.
  ended_ = true;
  m_crChosen = m_crInitial;
  releaseMouse();
  if (picker_) picker_->OnPopupCancel(m_crInitial);
  close();
}

void CColourPopup::closeEvent(QCloseEvent* e) {
  // Closed by anything but the end of a choice: the choice is cancelled.
  if (!ended_) Cancel();
  QWidget::closeEvent(e);
}

bool CColourPopup::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* h = static_cast<QHelpEvent*>(e);
    const auto box = ColourBoxAt(layout_, h->pos());
    // Only indices from 0 up have a named entry in the colour table; elsewhere a tip still showing
    // is removed.
    if (box && *box >= 0)
      QToolTip::showText(h->globalPos(), QString::fromLatin1(ColourTable()[static_cast<size_t>(*box)].name), this);
    else
      QToolTip::hideText();
    return true;
  }
  if (e->type() == QEvent::ApplicationDeactivate || e->type() == QEvent::WindowDeactivate) {
    if (!m_bDialogOpen) Cancel();
  }
  return QWidget::event(e);
}

void CColourPopup::mouseMoveEvent(QMouseEvent* e) {
  const auto box = ColourBoxAt(layout_, e->position().toPoint());
  // Between the boxes the last hot box stays hot, so a release there still ends with it. Moves
  // within one box report nothing.
  if (box && *box != m_nHotIndex) SelectBox(*box);
}

void CColourPopup::mousePressEvent(QMouseEvent* e) {
  e->accept();  // the choice ends when the button comes up
}

void CColourPopup::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // A release outside the popup cancels the choice.
  EndSelection(rect().contains(e->position().toPoint()));
}

void CColourPopup::keyPressEvent(QKeyEvent* e) {
  std::optional<ArrowKey> arrow;
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      EndSelection(true);
      return;
    case Qt::Key_Escape:
      Cancel();
      return;
    case Qt::Key_Left: arrow = ArrowKey::Left; break;
    case Qt::Key_Right: arrow = ArrowKey::Right; break;
    case Qt::Key_Up: arrow = ArrowKey::Up; break;
    case Qt::Key_Down: arrow = ArrowKey::Down; break;
    default:
      QWidget::keyPressEvent(e);
      return;
  }
  // `arrow` is set here, as every other key has returned above.
  SelectBox(NavigateColourBox(m_nHotIndex, *arrow, layout_.hasDefault, layout_.hasCustom, m_nChosenIndex));
}

void CColourPopup::DrawCell(QPainter& p, int index) {
  const QRect r = layout_.CellRect(index);
  const bool hot = index == m_nHotIndex, chosen = index == m_nChosenIndex;
  // Hot wins over chosen: a hot box looks raised, a chosen one that is not hot looks sunken on a
  // lighter face.
  p.fillRect(r, chosen && !hot ? syscolor::BtnHighlight() : syscolor::BtnFace());
  if (hot) Edge1(p, r, syscolor::BtnHighlight(), syscolor::BtnShadow());
  else if (chosen) Edge1(p, r, syscolor::BtnShadow(), syscolor::BtnHighlight());
  const int in = layout_.margin + 1;
  const QRect swatch = r.adjusted(in, in, -in, -in);
  p.fillRect(swatch, syscolor::FromColorRef(ColourTable()[static_cast<size_t>(index)].colour));
  p.setPen(syscolor::BtnShadow());
  p.drawRect(swatch.adjusted(0, 0, -1, -1));
}

void CColourPopup::DrawTextBox(QPainter& p, const QRect& box, int index, const QString& text, bool separator) {
  const bool hot = index == m_nHotIndex, chosen = index == m_nChosenIndex;
  QRect area = box;
  const int m = layout_.margin;
  if (separator) {
    p.setPen(syscolor::BtnShadow());
    p.drawLine(box.left() + 2 * m, box.top(), box.right() - 2 * m, box.top());
    p.setPen(syscolor::BtnHighlight());
    p.drawLine(box.left() + 2 * m, box.top() + 1, box.right() - 2 * m, box.top() + 1);
    // The separator takes the box's top two rows: with a top of 100 its lines lie at 100 and 101,
    // and the area starts at 102.
    area.setTop(box.top() + 2);
  }
  p.fillRect(area, syscolor::BtnFace());
  p.fillRect(area.adjusted(1, 1, -1, -1), chosen && !hot ? syscolor::Light3D() : syscolor::BtnFace());
  p.setPen(syscolor::BtnShadow());
  p.drawRect(area.adjusted(2 * m, 2 * m, -2 * m - 1, -2 * m - 1));
  if (hot) Edge1(p, area, syscolor::BtnHighlight(), syscolor::BtnShadow());
  else if (chosen) Edge1(p, area, syscolor::BtnShadow(), syscolor::BtnHighlight());
  p.setPen(syscolor::BtnText());
  p.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text);
}

void CColourPopup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), syscolor::BtnFace());
  if (layout_.hasDefault) DrawTextBox(p, layout_.defaultBox, kBoxDefault, defaultText_, false);
  for (int i = 0; i < kColourCount; ++i) DrawCell(p, i);
  if (layout_.hasCustom) DrawTextBox(p, layout_.customBox, kBoxCustom, customText_, true);
  // Drawn last, so the boxes' backgrounds cannot cover the edge.
  RaisedEdge(p, rect());
}
