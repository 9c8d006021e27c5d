#pragma once
// The servo list's composite editors: CSParaSet2 (a two-parameter value,
// high and low value from two lists) and CSParaSet3 (a four-parameter
// value, digits D, C, B, A from four lists), laid out by code
// (params/core/ServoEditors.h). OK checks the selections and keeps the two
// bytes for the caller; Cancel (and Escape) changes nothing, also for a
// parameter without value. The copy stick's list opens them through
// InstallServoStickEditors.

#include "params/core/ServoEditors.h"
#include "params/list/ui/ParamEditorDialogs.h"

#include <array>
#include <optional>

class CWEComboBox;

namespace paramsui {

class CSParaSet2 : public ParamEditorDialog {
  Q_OBJECT
 public:
  CSParaSet2(const QString& code, const QString& name, const QString& valueText, uint16_t model,
             QWidget* parent = nullptr);
  std::optional<params::servo::Bytes> result() const { return result_; }

 protected:
  void OnOk() override;

 private:
  params::servo::TwoParamLayout layout_;
  CWEComboBox* high_ = nullptr;
  CWEComboBox* low_ = nullptr;
  std::optional<params::servo::Bytes> result_;
};

class CSParaSet3 : public ParamEditorDialog {
  Q_OBJECT
 public:
  CSParaSet3(const QString& code, const QString& name, const QString& valueText, uint16_t model,
             QWidget* parent = nullptr);
  std::optional<params::servo::Bytes> result() const { return result_; }

 protected:
  void OnOk() override;

 private:
  params::servo::FourParamLayout layout_;
  uint16_t model_;
  std::array<CWEComboBox*, 4> digits_{};
  std::optional<params::servo::Bytes> result_;
};

// Installs the two editors as the typed lists' composite-value dialogs
// (the copy stick), reading the code, name and value from the working
// texts; the dialogs there hand back the bytes without touching the image.
void InstallServoStickEditors();

}  // namespace paramsui
