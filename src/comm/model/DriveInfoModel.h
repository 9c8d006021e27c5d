#pragma once
// The drive information dialog's behaviour, free of widgets: the connected
// inverter's model name (by its identification value, register 0x0627) and
// software version (register 0x0105, in hundredths), read with their
// messages when the dialog opens and with its Update button.

#include "comm/RegisterLink.h"

#include <QString>

#include <cstdint>

namespace comm {

class DriveInfoModel {
 public:
  enum class Refresh {
    Busy,          // a refresh is under way (an Update while its message shows)
    NotConnected,  // no drive: "请连接驱动器！" was shown
    Failed,        // a read failed: "通讯错误，请检查！" was shown
    Updated,       // both values read: the texts are to be shown
  };

  explicit DriveInfoModel(IRegisterLink& link) : link_(link) {}

  // Reads both registers over the link with the register operations' own
  // messages and checks. `quiet`: no success message (the reads when the
  // dialog opens). A failed version read keeps the model name it read.
  Refresh Update(bool quiet);

  const QString& modelText() const { return model_; }
  const QString& versionText() const { return version_; }
  bool busy() const { return busy_; }

  // The name the dialog shows for an identification value: that of the
  // inverter models the model table identifies by it, empty for any other
  // value (the previous name stays then).
  static QString ModelName(uint16_t idValue);
  // The version text of the register's value: "%.2f" of value / 100.
  static QString VersionText(uint16_t value);

 private:
  IRegisterLink& link_;
  QString model_;
  QString version_;
  bool busy_ = false;
};

}  // namespace comm
