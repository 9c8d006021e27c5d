#pragma once
// The servo list's print preview: the list's header and rows drawn as a
// ruled table in the list's own coordinates (9-point "宋体" unless a font is
// given, rules with a black pen of m_nPenWidth), under the caption of
// "SPARAPP" row 0. The vertical scroll bar moves the table up and down; the
// drawing itself stays that of an unscrolled list.

#include "params/servo/model/ServoPrint.h"

#include <QDialog>
#include <QFont>

#include <vector>

class QScrollBar;
class QTableView;

namespace paramsui {

class CSParaPrePrintDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CSParaPrePrintDlg(QWidget* parent = nullptr);

  int m_bUseLogFont = 0;  // non-zero: draw with m_LogFont
  int m_nPenWidth = 0;    // 0 or less: the painter's own pen
  QFont m_LogFont;
  QTableView* m_pList = nullptr;  // nothing is drawn while null

  // Runs the dialog modally (through the dialog runner).
  int DoModal();

  // What a paint draws now, in the list's coordinates.
  std::vector<params::servo::PreviewOp> Operations() const;
  // The drawing's font.
  QFont DrawFont() const;
  QScrollBar* scrollBar() const { return scroll_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  void UpdateScrollRange();

  QScrollBar* scroll_ = nullptr;
};

}  // namespace paramsui
