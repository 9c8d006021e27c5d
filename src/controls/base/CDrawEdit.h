#pragma once
// The edit box of the dialogs and pages of both programs: a thin blue frame
// instead of the standard border, a tooltip with the value range or an input
// hint, and a character filter the view injects (a fixed filter from the
// field's description, or a source asked at each character for filters that
// follow the program's state). Typed, pasted and composed text all pass the
// filter; keys that type nothing (arrows, Delete, Enter, Esc, Tab) always
// work. CDrawEditSIO is a plain edit that paints its own background colour
// (terminal states).

#include "controls/input/InputFilter.h"

#include <QLineEdit>

#include <cstdint>

class CDrawEdit : public QLineEdit {
  Q_OBJECT
 public:
  using FilterSource = kit::InputFilter (*)();

  explicit CDrawEdit(QWidget* parent = nullptr);

  // Sets the tooltip text; a null text does nothing, a later call replaces
  // the text. The tip shows over the whole edit, whatever its size.
  void AttachTipText(const QString& text);

  // The filter: a fixed one, or a source asked at each character. An edit
  // starts with kit::AnyText().
  void SetInputFilter(kit::InputFilter filter);
  void SetInputFilter(FilterSource source);
  // The filter in force now.
  kit::InputFilter inputFilter() const;
  // `text` without the characters the filter refuses.
  QString Filtered(const QString& text) const;

  // Frame colour: the label colour of the forms (COLORREF 0xD27244).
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
  void contextMenuEvent(QContextMenuEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void PasteFiltered();

  kit::InputFilter filter_ = kit::AnyText();
  FilterSource source_ = nullptr;
};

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
