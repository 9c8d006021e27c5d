#pragma once
// The edit box of nearly every page and dialog: a thin blue frame instead of
// the standard border, a tooltip with the value range or an input hint, and
// a character filter set by the process-wide input-mode flags. CDrawEditSIO
// is a plain edit that paints its own background colour (terminal states).

#include <QLineEdit>

#include <atomic>
#include <cstdint>

class CDrawEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit CDrawEdit(QWidget* parent = nullptr);

  // Sets the tooltip text; a null text does nothing, a later call replaces
  // the text. The tip shows over the whole edit, whatever its size.
  void AttachTipText(const QString& text);

  // Frame colour: COLORREF 0xD27244.
  static QColor FrameColour();

  // The character code the edit would receive for this key press (8 for
  // Backspace, 1..26 for Ctrl+letter), or -1 for a key that types nothing.
  static int CharCodeOf(const QKeyEvent& e);

 signals:
  void focusIn();
  void focusOut();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
};

// Keeps a process-wide input-mode flag set while the edit has the focus, as
// the pages do in their set-focus and kill-focus handlers.
void SetFlagWhileFocused(CDrawEdit* edit, std::atomic<int>& flag);

class CDrawEditSIO : public QLineEdit {
  Q_OBJECT
 public:
  explicit CDrawEditSIO(QWidget* parent = nullptr);

  // Stores the background colour (COLORREF) and repaints the edit with it.
  void ApplyBackColor(uint32_t colorRef);
  uint32_t backColor() const { return back_; }
  uint32_t textColor() const { return text_; }
  bool hasBrush() const { return hasBrush_; }

 private:
  uint32_t back_ = 0xFFFFFF;
  uint32_t text_ = 0x000000;  // the ordinary window text colour
  bool hasBrush_ = false;
};
