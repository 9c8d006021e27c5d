#pragma once
// A push button that shows a colour swatch with a drop-down arrow; a click
// opens CColourPopup, a grid of 40 named colours with a default box above it
// and a more-colours box below it. The choice becomes the button's colour;
// every step is reported through the signals.

#include "controls/core/ColourTable.h"

#include <QPointer>
#include <QPushButton>

class CColourPopup;

// Codes of the picker's reports (the signals below), as the parent window
// knew them: WM_USER + 1001 .. 1005.
inline constexpr int WM_COLOURPICK_CHANGE = 0x7E9;
inline constexpr int WM_COLOURPICK_DROPDOWN = 0x7EA;
inline constexpr int WM_COLOURPICK_CLOSEUP = 0x7EB;
inline constexpr int WM_COLOURPICK_ACCEPT = 0x7EC;
inline constexpr int WM_COLOURPICK_CANCEL = 0x7ED;

class CColourPicker : public QPushButton {
  Q_OBJECT
 public:
  explicit CColourPicker(QWidget* parent = nullptr);
  ~CColourPicker() override;

  // Stores the colour and redraws at once.
  void ApplyColour(uint32_t colour);

  uint32_t m_crBack;  // the chosen colour; CLR_DEFAULT stands for the default colour
  uint32_t m_crText;  // caption colour
  bool m_bPopupOpen = false;
  QRect m_rcArrow;
  QString m_strDefaultText;
  QString m_strCustomText;

  // Arrow side: the larger of 5 edges and a scroll thumb (17 pixels).
  static int ArrowSide();
  CColourPopup* popup() const { return popup_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  void colourPickChange(uint32_t colour);    // the box under the mouse or keyboard changed
  void colourPickDropDown(uint32_t colour);  // the popup has opened
  void colourPickCloseUp(uint32_t colour);   // the popup has closed
  void colourPickAccept(uint32_t colour);    // the choice ended with a colour
  void colourPickCancel(uint32_t colour);    // the choice was cancelled (the colour it had)

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void nextCheckState() override {}

 private:
  friend class CColourPopup;
  void OnClicked();
  void OnPopupChange(uint32_t colour);
  void OnPopupAccept(uint32_t colour);
  void OnPopupCancel(uint32_t colour);

  QPointer<CColourPopup> popup_;
};

class CColourPopup : public QWidget {
  Q_OBJECT
 public:
  CColourPopup(QPoint screenPos, const QRect& pickerOnScreen, uint32_t colour, CColourPicker* picker,
               const QString& defaultText, const QString& customText);

  const ColourPopupLayout& layout() const { return layout_; }
  int m_nHotIndex = kBoxNone;
  int m_nChosenIndex = kBoxNone;
  uint32_t m_crInitial;
  uint32_t m_crChosen;
  bool m_bDialogOpen = false;

  // Makes the box hot and reports its colour to the picker.
  void SelectBox(int index);
  // Ends the choice (Enter, Space, a click inside) or cancels it.
  void EndSelection(bool ok);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void Cancel();
  void DrawCell(QPainter& p, int index);
  void DrawTextBox(QPainter& p, const QRect& box, int index, const QString& text, bool separator);

  QPointer<CColourPicker> picker_;
  ColourPopupLayout layout_;
  QString defaultText_, customText_;
  bool ended_ = false;
};
