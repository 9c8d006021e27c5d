#pragma once
// The About box: the program's name and version and two lines on its
// makers, with an OK button.

#include <QDialog>

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};
