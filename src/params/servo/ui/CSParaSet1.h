#pragma once
// The servo list's numeric editor: a typed value within the record's
// limits, or for a code with named values an option list. OK checks the
// text (params/core/ServoEditors.h) by the size and signed flag of the
// record and keeps the value for the caller; Cancel
// (and Escape) changes nothing. The typed value's field takes digits, "."
// and "-".

#include "nobra/Records.h"
#include "params/list/ui/ParamEditorDialogs.h"

#include <optional>

class CDrawEdit;
class CWEComboBox;

namespace paramsui {

class CSParaSet1 : public ParamEditorDialog {
  Q_OBJECT
 public:
  // `record` gives the code, name, unit and limits; `valueText` the row's
  // value text; `model` and `version` pick the option list.
  CSParaSet1(const SPARA& record, const QString& valueText, uint16_t model, uint16_t version,
             QWidget* parent = nullptr);
  ~CSParaSet1() override;

  bool optionMode() const { return combo_ != nullptr; }
  // Set by an OK that passed the checks.
  std::optional<uint32_t> value() const { return value_; }
  // The accepted text differs from the one the editor opened with.
  bool changed() const { return changed_; }
  QString text() const { return text_; }

 protected:
  void OnOk() override;

 private:
  SPARA record_;
  QString opened_;
  QString text_;
  CDrawEdit* edit_ = nullptr;
  CWEComboBox* combo_ = nullptr;
  std::optional<uint32_t> value_;
  bool changed_ = false;
};

}  // namespace paramsui
