#pragma once
// The export choice of the parameter lists: all rows, the modified rows or
// the checked rows. Radio buttons 2464 (all), 2466 (checked), 2465
// (modified), OK 1, Cancel 2; "all" is chosen when it opens. After the
// dialog, result() is 0 for Cancel, 1 modified, 2 all, 3 checked (the mode
// byte of a list file).

#include "controls/base/FormKit.h"

#include <cstdint>

namespace paramsui {

class CSParaSel : public kit::FormDialog {
  Q_OBJECT
 public:
  explicit CSParaSel(QWidget* parent = nullptr);

  uint8_t result() const { return result_; }

  void accept() override;

 private:
  uint8_t result_ = 0;
};

// Runs the choice (through the dialog runner) and returns its result.
uint8_t ChooseExportRows(QWidget* parent);

}  // namespace paramsui
