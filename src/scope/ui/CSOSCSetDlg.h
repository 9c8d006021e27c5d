#pragma once
// The trigger settings dialog of the oscilloscope's triggered capture
// (CSOSCSetDlg): sample time, trigger object, value and mode, over the
// widget-free TriggerSettingsModel. It edits the project's trigger settings
// (g_ScopeTrigger*): each edit is checked when it loses the focus, OK
// stores object, mode and the value in the drive's unit, Cancel puts back
// what the dialog found.

#include "controls/base/FormKit.h"
#include "scope/core/TriggerSettingsRules.h"

#include <optional>

class CDrawEdit;
class CWEComboBox;

namespace comm {
class IRegisterLink;
}

namespace scope {

class CSOSCSetDlg : public kit::FormDialog {
  Q_OBJECT
 public:
  // `ops`: the register link F153 is read from (inverters; nullptr: the
  // process's register link).
  explicit CSOSCSetDlg(QWidget* parent = nullptr, comm::IRegisterLink* ops = nullptr);

  TriggerSettingsModel& model() { return *model_; }

  void accept() override;
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Show();
  void LeaveEdit();
  void Store();

  std::optional<TriggerSettingsModel> model_;
  CDrawEdit* sampleTime_ = nullptr;
  CDrawEdit* totalTime_ = nullptr;
  CDrawEdit* value_ = nullptr;
  CWEComboBox* object_ = nullptr;
  CWEComboBox* mode_ = nullptr;
  bool checking_ = false;
};

}  // namespace scope
