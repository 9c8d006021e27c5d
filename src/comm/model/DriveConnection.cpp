/*
 * Connects to the device by applying the serial settings to the port and then identifying the
 * device over the register link. Each connection begins with Start and ends in Fail or Succeed,
 * which keep the status text and the connected mark in step. Project mode demands the project's
 * own model, the drive-online connection adopts the model it finds, and the copy-stick one needs
 * only a block write to be accepted. Values read on the way go straight into the globals, so a
 * connection that fails late can leave some of them updated.
 */
#include "comm/model/DriveConnection.h"

#include "comm/CommMessages.h"
#include "comm/CommSettings.h"
#include "comm/DeviceCommands.h"
#include "comm/RegisterOps.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "core/Say.h"
#include "core/SharedTables.h"

#include <cstdio>

namespace comm {

namespace {

using commtext::B;

QString NotConnected() { return langtext::Pick("未连接成功，请重新设置！", "Connecting failed, configure again!"); }

}  // namespace

// On failure the status text is set and the port closed here, so callers just return an empty
// result without calling Fail.
bool DriveConnection::Start() {
  view_.SetStatus(langtext::Pick("正在连接......", "Connecting......"));
  if (serial_.ApplyPortSettings()) return true;
  view_.SetStatus(langtext::Pick(commtext::kSerialFailed.zh, commtext::kSerialFailed.en));
  serial_.Close();
  g_DriveConnected = 0;
  return false;
}

// A null status leaves the present status text standing. The dialog stays open for another try.
ConnectionResult DriveConnection::Fail(const QString& status) {
  if (!status.isNull()) view_.SetStatus(status);
  g_DriveConnected = 0;
  return {};
}

// With an empty name the message consists of the fixed text alone. The connected mark is set only
// after the message has been given, and the dialog is closed last.
ConnectionResult DriveConnection::Succeed(const QString& name, bool markModified) {
  const QString zh = name + commtext::kConnectedAfterName.Zh();
  const QString en = name + commtext::kConnectedAfterName.En();
  view_.SetStatus(langtext::Pick(zh, en));
  msg::Bilingual b;
  b.zh = zh;
  b.en = en;
  msg::Say(b);
  g_DriveConnected = 1;
  if (markModified) MarkModifiedWhenChanged(saved_);
  view_.CloseDialog();
  ConnectionResult r;
  r.connected = true;
  r.name = name;
  r.ratedPowerText = ratedPowerText_;
  // The power text is published only on success and only when the rating was read; ReadRating
  // itself just holds it in ratedPowerText_.
  if (ratedPowerText_) g_DriveRatedPowerText = *ratedPowerText_;
  return r;
}

bool DriveConnection::ReadRating(uint16_t model) {
  RegisterOps ops(idLink_);
  const OpResult r = ops.ReadDriveRatingRegisters();
  if (!r.ok()) return false;
  // Model 101 reports its power in hundredths, the others in tenths: a raw 75 is 7.5 for most
  // models, while 101 sends 750 for the same 7.5. The global keeps the full value; only the text
  // is rounded to one decimal.
  const double power = r.Value(0) * (model == 101 ? 0.01 : 0.1);
  g_DriveRatedPower = power;
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", power);
  ratedPowerText_ = QString::fromLatin1(text);
  g_DriveVoltageClass = r.Value(1);
  g_DriveSoftwareVersion = r.Value(2);
  return true;
}

ConnectionResult DriveConnection::Run(ComSetSituation s) {
  switch (s) {
    case ComSetSituation::Project: return ConnectProject();
    case ComSetSituation::DriveOnline: return ConnectDriveOnline();
    case ComSetSituation::CopyStick: return ConnectCopyStick();
  }
  return {};
}

// Takes one of three paths: model 200, the other inverters, or servo. The model found must equal
// the project's; a mismatch is reported and refused, and the project's model code is never changed
// here.
ConnectionResult DriveConnection::ConnectProject() {
  if (!Start()) return {};
  RegisterOps ops(idLink_);
  const uint16_t projectModel = g_DeviceModelCode.load();
  if (g_ProductLine.load() == 1 && projectModel == 200) {
    const OpResult id = ops.ReadIdRegister0627();
    if (!id.ok()) return Fail(NotConnected());
    if (ConfirmsModel200(id.Value(0))) return Succeed(ModelDisplayName(200), true);
    msg::Say(B(commtext::kUnknownModel));
    return Fail(NotConnected());
  }
  if (g_ProductLine.load() == 1) {
    const OpResult id = ops.ReadIdRegister0627Mapped();
    if (!id.ok()) return Fail(NotConnected());
    const uint16_t v = id.Value(0);
    const OpResult f104 = ops.ReadRegisters(0x01, 0x04, 1);
    if (!f104.ok()) return Fail(NotConnected());
    // Register 0x0104 takes precedence over the identification value: 24 or more means model 106
    // whatever 0x0627 held, while 23 leaves the decision to 0x0627.
    const std::optional<uint16_t> model =
        f104.Value(0) >= 24 ? std::optional<uint16_t>(106) : InverterModelFromRegister0627(v);
    if (!model) {
      msg::Say(B("变频器未知类型！", "Unknown inverter model!"));
      return Fail(NotConnected());
    }
    if (*model != projectModel) {
      msg::Say(B("工程类型和变频器类型不匹配！", "Project type and frequency converter type does not match!"));
      return Fail(NotConnected());
    }
    // The rating is read for every model that gets here, but a failed read ends the connection
    // only for 101; others go on without a power text.
    if (!ReadRating(*model) && *model == 101) return Fail(NotConnected());
    if (*model != 101) {
      // The old sub-version is saved before the read that replaces it. Swapping the two would make
      // both globals equal and lose the previous value.
      g_PrevDriveSoftwareSubVersion = g_DriveSoftwareSubVersion.load();
      const OpResult sub = ops.ReadRegisters(0x07, 0x46, 1);
      if (!sub.ok()) return Fail(NotConnected());
      g_DriveSoftwareSubVersion = sub.Value(0);
    }
    return Succeed(QString(), true);
  }
  const OpResult id = ops.ReadIdRegister0296();
  if (!id.ok()) return Fail(NotConnected());
  const std::optional<uint16_t> model = ServoModelFromRegister0296(id.Value(0));
  if (!model) return Fail(langtext::Pick("未知类型,未连接成功！", "Unknown model,Connecting failed!"));
  if (*model != projectModel) {
    msg::Say(B("工程类型和伺服类型不匹配！", "Project type and servo type does not match!"));
    return Fail(NotConnected());
  }
  // The servo's software version is read in project mode only; the drive-online connection does
  // without it.
  const OpResult version = ops.ReadRegistersPlain(0x03, 0x20, 1);
  if (!version.ok()) return Fail(NotConnected());
  g_DriveSoftwareVersion = version.Value(0);
  return Succeed(QString(), true);
}

// Follows the same paths as ConnectProject but compares nothing with the project, except that a
// model code of 200 must be confirmed. Several failures pass a null status, which leaves the text
// set by Start.
ConnectionResult DriveConnection::ConnectDriveOnline() {
  if (!Start()) return {};
  RegisterOps ops(idLink_);
  const QString unknown = langtext::Pick("未知类型，未连接成功！", "Unknown model,Connecting failed!");
  if (g_ProductLine.load() == 1 && g_DeviceModelCode.load() == 200) {
    const OpResult id = ops.ReadIdRegister0627();
    if (!id.ok() || !ConfirmsModel200(id.Value(0))) return Fail(QString());
    return Succeed(ModelDisplayName(200), true);
  }
  if (g_ProductLine.load() == 1) {
    const OpResult id = ops.ReadIdRegister0627Mapped();
    if (!id.ok()) return Fail(NotConnected());
    const std::optional<uint16_t> model = InverterModelFromRegister0627(id.Value(0));
    if (!model) return Fail(unknown);
    // Stored before the rating and sub-version reads, so the new model code remains even if one of
    // them then fails.
    g_DeviceModelCode = *model;
    if (!ReadRating(*model) && *model == 101) return Fail(QString());
    if (*model != 101) {
      g_PrevDriveSoftwareSubVersion = g_DriveSoftwareSubVersion.load();
      const OpResult sub = ops.ReadRegisters(0x07, 0x46, 1);
      if (!sub.ok()) return Fail(QString());
      g_DriveSoftwareSubVersion = sub.Value(0);
    }
    return Succeed(ModelDisplayName(*model), true);
  }
  const OpResult id = ops.ReadIdRegister0296();
  if (!id.ok()) return Fail(QString());
  const std::optional<uint16_t> model = ServoModelFromRegister0296(id.Value(0));
  if (!model) return Fail(unknown);
  g_DeviceModelCode = *model;
  return Succeed(ModelDisplayName(*model), true);
}

ConnectionResult DriveConnection::ConnectCopyStick() {
  if (!Start()) return {};
  RegisterOps ops(idLink_);
  static constexpr uint8_t kZeros[5] = {0, 0, 0, 0, 0};
  // The write doubles as the test for the stick: 0 is success, and any other result fails the
  // connection.
  if (ops.WriteRegisterBlock(std::span<const uint8_t>(kZeros, 5), 0x000A, 4) != 0) return Fail(QString());
  // False keeps this connection from marking the project as modified, even if the serial settings
  // differ from the saved ones.
  return Succeed(langtext::Pick("拷贝U盘", "Copy Stick"), false);
}

}  // namespace comm
