#pragma once
// The trigger settings dialog of the oscilloscope's triggered capture
// (CSOSCSetDlg): sample time, trigger object, value and mode, over the
// widget-free TriggerSettingsModel. It edits the project's trigger settings
// (g_ScopeTrigger*): each edit is checked when it loses the focus, OK
// stores object, mode and the value in the drive's unit, Cancel puts back
// what the dialog found.

#include "controls/base/FormKit.h"
#include "scope/core/TriggerSettingsRules.h"

#include <functional>
#include <optional>

class CDrawEdit;
class CWEComboBox;

namespace comm {
class IRegisterLink;
}
namespace platform {
class WorkerRunner;
}

namespace scope {

class CSOSCSetDlg : public kit::FormDialog {
  Q_OBJECT
 public:
  // `f153`: the drive's F153, which bounds an inverter's sample time
  // (none: not read, or unreadable).
  explicit CSOSCSetDlg(QWidget* parent = nullptr, std::optional<uint16_t> f153 = std::nullopt);

  // What the dialog needs before it opens: an inverter's F153, read from
  // `ops` (nullptr: the process's register link) on `worker` as a sequence
  // of the program's; `done` runs on this thread with the value once the
  // read ended (with none after a failed read, which says so itself). A
  // servo reads nothing, and while another sequence runs the read is not
  // made and the user is told so: `done` then runs at once, with none.
  static void ReadBeforeOpening(platform::WorkerRunner& worker, comm::IRegisterLink* ops,
                                std::function<void(std::optional<uint16_t> f153)> done);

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
