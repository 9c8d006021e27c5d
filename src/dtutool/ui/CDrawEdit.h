#pragma once
// The DTU tool's edit: a thin blue frame, a tooltip, and a character filter
// that follows the process-wide flags g_DtuEditFilter and
// g_DtuEditDigitsOnly:
//   filter 0             every ASCII character
//   filter 1, digits 1   "0"-"9"
//   filter 1, digits 0   "0"-"9" and "A"-"Z"
// Typed, pasted and composed text all pass the filter; control keys
// (backspace, delete, arrows) always work.

#include <QLineEdit>

namespace dtu::ui {

class CDrawEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit CDrawEdit(QWidget* parent = nullptr);

  // Sets the tooltip; a null text changes nothing.
  void AttachTipText(const QString& text);

  // Whether the filter lets `c` through now.
  static bool Allows(QChar c);
  // `text` without the characters the filter holds back.
  static QString Filtered(const QString& text);

 signals:
  void focusIn();
  void focusOut();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void PasteFiltered();
};

}  // namespace dtu::ui
