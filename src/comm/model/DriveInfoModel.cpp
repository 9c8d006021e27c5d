#include "comm/model/DriveInfoModel.h"

#include "comm/CommMessages.h"
#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"
#include "core/DeviceModels.h"

#include <cstdio>

namespace comm {

QString DriveInfoModel::ModelName(uint16_t idValue) {
  const std::optional<uint16_t> code = devmodel::ModelCodeOfIdValue(idValue);
  // The dialog names the five inverter models QX71, QB4L, QB4H, RW18 and
  // RM44 (codes 100-104), by the picture name of their first node text.
  if (!code || *code < 100 || *code > 104) return {};
  for (const devmodel::ModelNode& n : devmodel::ModelNodes())
    if (n.code == *code) return devmodel::NodePictureName(QString::fromLatin1(n.text));
  return {};
}

QString DriveInfoModel::VersionText(uint16_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value * 0.01);
  return QString::fromLatin1(text);
}

DriveInfoModel::Refresh DriveInfoModel::Update(bool quiet) {
  if (busy_) return Refresh::Busy;
  // A message box of the reads serves the UI thread: an Update meanwhile
  // finds the model busy.
  struct BusyScope {
    bool& busy;
    explicit BusyScope(bool& b) : busy(b) { busy = true; }
    ~BusyScope() { busy = false; }
  } scope(busy_);
  if (g_DriveConnected.load() == 0) {
    commtext::Say(commtext::NoDtu());
    return Refresh::NotConnected;
  }
  RegisterOps ops(link_);
  const OpResult model = ops.ReadRegisters(0x06, 0x27, 1);
  if (!model.ok()) {
    commtext::Say(commtext::CommErrorCheck());
    return Refresh::Failed;
  }
  if (const QString name = ModelName(model.Value(0)); !name.isEmpty()) model_ = name;
  const OpResult version = ops.ReadRegisters(0x01, 0x05, 1);
  if (!version.ok()) {
    commtext::Say(commtext::CommErrorCheck());
    return Refresh::Failed;
  }
  version_ = VersionText(version.Value(0));
  if (!quiet) commtext::Say(commtext::B("驱动器信息更新成功！", "Drive information update successfully!"));
  return Refresh::Updated;
}

}  // namespace comm
