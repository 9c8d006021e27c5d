#include "comm/DeviceCommands.h"

#include "core/DeviceModels.h"

#include "core/AppGlobals.h"
#include "comm/CommMessages.h"
#include "comm/CommSettings.h"
#include "comm/core/ModbusFrame.h"

namespace comm {

namespace {
bool In(uint32_t v, uint32_t lo, uint32_t hi) { return v >= lo && v <= hi; }
constexpr uint16_t kPlcModelRegister = 0x0E00;
constexpr uint16_t kOtherPlcModel = 500;
constexpr uint16_t kInverterModelRegister = 0x0627;
constexpr uint16_t kVoltageClassRegister = 0x0104;
}  // namespace

std::optional<uint16_t> ModelCodeFromIdValue(uint32_t v) { return devmodel::ModelCodeOfIdValue(v); }

std::optional<uint16_t> ServoModelFromRegister0296(uint16_t v) {
  const auto m = devmodel::ModelCodeOfIdValue(v);
  return m && *m <= 2 ? m : std::nullopt;
}

bool ConfirmsModel200(uint16_t v) { return In(v, 7000, 10000); }

std::optional<uint16_t> InverterModelFromRegister0627(uint16_t v) {
  const auto m = devmodel::ModelCodeOfIdValue(v);
  return m && *m >= 100 && *m <= 107 ? m : std::nullopt;
}

DriveCommands::DriveCommands() = default;
DriveCommands::DriveCommands(IRegisterLink& link) : link_(&link) {}

IRegisterLink& DriveCommands::Link() { return link_ ? *link_ : ActiveRegisterLink(); }

ConnectResult DriveCommands::OnDeviceConnect(const runtime::Interlocks& locks) {
  using commtext::Say;
  ConnectResult result;
  if (locks.AnyScope()) {
    Say(commtext::StopScopeFirst());
    return result;
  }
  if (locks.Monitoring()) {
    Say(commtext::StopMonitorFirst());
    return result;
  }
  if (locks.ioForceMode) {
    Say(commtext::ExitIoForceFirst());
    return result;
  }
  if (g_LoggedIn.load() == 0) {
    Say(commtext::LogInFirst());
    return result;
  }
  const QString registerText = g_ModelRegisterText.get();
  bool hexOk = false;
  const uint address = registerText.toUInt(&hexOk, 16);
  if (registerText.isEmpty() || !hexOk || address > 0xFFFF) {
    Say(commtext::FirstConnection());
    return result;
  }
  if (g_DtuId.isEmpty()) {
    Say(commtext::DtuIdAbnormal());
    return result;
  }

  // The answer is decoded in the framing of the port's protocol, the one
  // the request asks the server for.
  const QString portText = g_DtuPortProtocolText.get();
  LinkRequest q;
  q.function = kFnReadHolding;
  q.address = static_cast<uint16_t>(address);
  q.countOrValue = 1;
  q.protocol = ProtocolOfPortText(portText);
  q.isRtuText = portText;
  // Its failures: the exchange's report rules with the texts of Device
  // Connect; a frame that failed its check shows no server text.
  ExchangeReports reports = ExchangeReports::Loud(commtext::ConnectionFailed());
  reports.typeGuard = false;
  reports.noTargetText = commtext::DtuIdAbnormal();
  reports.checkShowsServerMsg = false;
  RegisterOps ops(Link());
  OpResult r;
  result.outcome = ConnectOutcome::Failed;
  if (!ops.Exchange(q, reports, r)) return result;
  if (InspectReply(r.payload(), kFnReadHolding, 1, false).shape != ReplyShape::Normal) {
    Say(commtext::CommFailed());
    return result;
  }
  const uint16_t value = ReplyValue(r.payload().data(), 0);
  result.value = value;
  std::optional<uint16_t> model;
  if (q.address == kPlcModelRegister) model = kOtherPlcModel;  // PLCs are not told apart by the value
  else model = ModelCodeFromIdValue(value);
  if (model == 100 && q.address == kInverterModelRegister) {
    // The RV90 shares the QX71's identification values; its voltage class
    // register (F104) tells them apart. A missing DTU or a serial failure
    // reads as a failed communication here.
    LinkRequest v = q;
    v.address = kVoltageClassRegister;
    ExchangeReports voltageReports = reports;
    voltageReports.noTargetText = commtext::CommFailed();
    voltageReports.linkFailureText = commtext::CommFailed();
    OpResult vr;
    if (!ops.Exchange(v, voltageReports, vr)) return result;
    if (InspectReply(vr.payload(), kFnReadHolding, 1, false).shape != ReplyShape::Normal) {
      Say(commtext::CommFailed());
      return result;
    }
    if (ReplyValue(vr.payload().data(), 0) >= 24) model = 106;
  }
  if (!model) {
    g_DriveConnected = 0;
    result.outcome = ConnectOutcome::Unknown;
    Say(commtext::DeviceNotRecognized());
    return result;
  }
  g_DriveConnected = 1;
  g_ConnectedModelCode = *model;
  g_ProtocolMode = ProtocolOfPortText(portText);
  result.outcome = ConnectOutcome::Connected;
  result.modelCode = *model;
  Say(commtext::ConnectSucceeded());
  return result;
}

bool DriveCommands::OnRunStop(const runtime::Interlocks& locks) {
  using commtext::Say;
  if (g_DriveConnected.load() == 0) {
    Say(commtext::NoDtu());
    return false;
  }
  if (locks.OtherOperation()) {
    Say(commtext::StopOtherOperation());
    return false;
  }
  if (locks.AnyScope()) {
    Say(commtext::StopScopeFirst());
    return false;
  }
  RegisterOps ops(Link());
  if (g_ProductLine.load() == 1) {
    const OpResult r = ops.ReadRegisterNoTypeCheck(0x02, 0x01);
    if (!r.ok()) {
      Say(commtext::CommErrorCheck());
      return false;
    }
    if (r.LowByte() > 2) {
      if (ops.WriteRegister(0x20, 0x00, 0x00, 0x04).ok()) Say(commtext::StopSent());
    } else {
      Say(commtext::F201Invalid());
    }
    return false;
  }
  if (g_ProductLine.load() == 0 && g_DeviceModelCode.load() <= 2) {
    const OpResult r = ops.ReadRegistersPlain(0x00, 0x64, 1);
    if (!r.ok()) {
      Say(commtext::CommErrorCheck());
      return false;
    }
    if (r.LowByte() == 0) {
      Say(commtext::ServoNotEnabled());
      return false;
    }
    if (!ops.WriteServoRegister(0x27, 0x79, 0x10, 0x00).ok()) return false;
    Say(commtext::StopSent());
    stopPollTicks_ = 0;
    return true;
  }
  return false;
}

bool DriveCommands::OnStopPollTimer() {
  RegisterOps ops(Link());
  const OpResult r = ops.ReadRegistersQuiet(0x00, 0x64, 1);
  if (!r.ok() || r.LowByte() == 0 || stopPollTicks_ >= 20) {
    ops.WriteServoRegisterQuiet(0x27, 0x79, 0x00, 0x00);
    return false;
  }
  ++stopPollTicks_;
  return true;
}

void DriveCommands::OnReset(const runtime::Interlocks& locks) {
  using commtext::Say;
  if (g_DriveConnected.load() == 0) {
    Say(commtext::NoDtu());
    return;
  }
  if (locks.OtherOperation()) {
    Say(commtext::StopOtherOperation());
    return;
  }
  if (locks.AnyScope()) {
    Say(commtext::StopScopeFirst());
    return;
  }
  RegisterOps ops(Link());
  if (g_DeviceModelCode.load() <= 2) {
    if (!ops.WriteRegister(0x27, 0x79, 0x00, 0x00).ok()) return;
    if (!ops.WriteRegister(0x00, 0x63, 0x00, 0x01).ok()) return;
    Say(commtext::ResetSent());
  } else {
    if (!ops.WriteRegister(0x20, 0x00, 0x00, 0x09).ok()) return;
    Say(commtext::FaultResetSent());
  }
  g_DriveFault = 0;
}

void DriveCommands::OnRun(const runtime::Interlocks& locks) {
  using commtext::Say;
  if (locks.AnyScope()) {
    Say(commtext::StopScopeFirst());
    return;
  }
  if (g_DriveConnected.load() == 0) {
    Say(commtext::NoDtu());
    return;
  }
  RegisterOps ops(Link());
  if (g_DeviceModelCode.load() <= 2) {
    if (ops.WriteRegister(0x00, 0x63, 0x00, 0x0A).ok()) Say(commtext::RestartSent());
    return;
  }
  const OpResult r = ops.ReadRegisterNoTypeCheck(0x02, 0x00);
  if (!r.ok()) {
    Say(commtext::CommErrorCheck());
    return;
  }
  if (r.LowByte() > 2) {
    if (ops.WriteRegister(0x20, 0x00, 0x00, 0x08).ok()) Say(commtext::RunSent());
  } else {
    Say(commtext::F200Invalid());
  }
}

}  // namespace comm
