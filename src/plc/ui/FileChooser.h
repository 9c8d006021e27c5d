#pragma once
// The file choosers of the built-in PLC page and dialog, through the
// program's dialog runner (which tests answer from a script).

#include "plc/model/PlcFiles.h"

class QWidget;

namespace plcui {

class DialogFileChooser : public plc::IFileChooser {
 public:
  explicit DialogFileChooser(QWidget* parent) : parent_(parent) {}
  QString Choose(const plc::FileChoice& choice) override;
  // The window the choosers belong to (nullptr: none).
  void SetParent(QWidget* parent) { parent_ = parent; }

 private:
  QWidget* parent_;
};

}  // namespace plcui
