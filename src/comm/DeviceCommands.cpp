/*
 * Carries out connect, stop, reset and run on a drive reached through a register link. Each
 * command has a Check step, which tests the interlocks and yields a plan or path, and an Exchange
 * step, which talks to the drive; connect and reset add a Commit step that writes the shared
 * state. The On... methods for these commands chain the steps in that order and stop at the first
 * that fails. A servo stop is followed by OnStopPollTimer, which shares a tick count with it.
 */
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

// Narrows the general lookup to model codes 0 to 2; a value that belongs to another model gives
// nullopt, just like an unknown one.
std::optional<uint16_t> ServoModelFromRegister0296(uint16_t v) {
  const auto m = devmodel::ModelCodeOfIdValue(v);
  return m && *m <= 2 ? m : std::nullopt;
}

// Both bounds count: 7000 and 10000 confirm, 6999 does not.
bool ConfirmsModel200(uint16_t v) { return In(v, 7000, 10000); }

std::optional<uint16_t> InverterModelFromRegister0627(uint16_t v) {
  const auto m = devmodel::ModelCodeOfIdValue(v);
  return m && *m >= 100 && *m <= 107 ? m : std::nullopt;
}

DriveCommands::DriveCommands() = default;
// Only the address of `link` is kept, so the link must outlive this object.
DriveCommands::DriveCommands(IRegisterLink& link) : link_(&link) {}

// Without a link of its own, the object asks for the active one at each call, so a change of link
// takes effect with the next command.
IRegisterLink& DriveCommands::Link() { return link_ ? *link_ : ActiveRegisterLink(); }

// A refused check returns before the commit, so the connection state stays as it was.
ConnectResult DriveCommands::OnDeviceConnect(const runtime::Interlocks& locks) {
  const std::optional<ConnectPlan> plan = CheckDeviceConnect(locks);
  if (!plan) return {};
  const ConnectResult result = ExchangeDeviceConnect(*plan);
  CommitDeviceConnect(result);
  return result;
}

// Sends nothing. The first check that fails shows its message and ends the attempt, so the order
// decides which message the user sees.
std::optional<ConnectPlan> DriveCommands::CheckDeviceConnect(const runtime::Interlocks& locks) {
  using commtext::Say;
  if (locks.AnyScope()) {
    Say(commtext::StopScopeFirst());
    return std::nullopt;
  }
  if (locks.Monitoring()) {
    Say(commtext::StopMonitorFirst());
    return std::nullopt;
  }
  if (locks.ioForceMode) {
    Say(commtext::ExitIoForceFirst());
    return std::nullopt;
  }
  if (g_LoggedIn.load() == 0) {
    Say(commtext::LogInFirst());
    return std::nullopt;
  }
  const QString registerText = g_ModelRegisterText.get();
  bool hexOk = false;
  // The text is read as hexadecimal: "627" gives 0x0627. Values above 0xFFFF are turned away
  // below, so the later cast to 16 bits loses nothing.
  const uint address = registerText.toUInt(&hexOk, 16);
  if (registerText.isEmpty() || !hexOk || address > 0xFFFF) {
    Say(commtext::FirstConnection());
    return std::nullopt;
  }
  if (g_DtuId.isEmpty()) {
    Say(commtext::DtuIdAbnormal());
    return std::nullopt;
  }

  // The answer is decoded in the framing of the port's protocol, the one
  // the request asks the server for.
  const QString portText = g_DtuPortProtocolText.get();
  ConnectPlan plan;
  LinkRequest& q = plan.request;
  q.function = kFnReadHolding;
  q.address = static_cast<uint16_t>(address);
  q.countOrValue = 1;
  q.protocol = ProtocolOfPortText(portText);
  // Passed on as it stands; the cloud tunnel derives this text from the protocol only when it is
  // empty.
  q.isRtuText = portText;
  return plan;
}

// Writes none of the connection globals itself; the result must go to CommitDeviceConnect to take
// effect.
ConnectResult DriveCommands::ExchangeDeviceConnect(const ConnectPlan& plan) {
  using commtext::Say;
  const LinkRequest& q = plan.request;
  // Its failures: the exchange's report rules with the texts of Device
  // Connect; a frame that failed its check shows no server text.
  ExchangeReports reports = ExchangeReports::Loud(commtext::ConnectionFailed());
  reports.typeGuard = false;
  reports.noTargetText = commtext::DtuIdAbnormal();
  reports.checkShowsServerMsg = false;
  RegisterOps ops(Link());
  OpResult r;
  ConnectResult result;
  // Stays in force until the model lookup is finished, so every early return below reports a
  // failure.
  result.outcome = ConnectOutcome::Failed;
  if (!ops.Exchange(q, reports, r)) return result;
  // The shape is checked before ReplyValue reads from the payload, so an exception or short reply
  // is not taken for a value.
  if (InspectReply(r.payload(), kFnReadHolding, 1, false).shape != ReplyShape::Normal) {
    Say(commtext::CommFailed());
    return result;
  }
  const uint16_t value = ReplyValue(r.payload().data(), 0);
  result.value = value;
  std::optional<uint16_t> model;
  // Any normal reply from 0x0E00 gives model 500, whatever value it holds.
  if (q.address == kPlcModelRegister) model = kOtherPlcModel;  // PLCs are not told apart by the value
  else model = ModelCodeFromIdValue(value);
  // An empty `model` compares unequal to 100, so an unrecognised value skips this second read.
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
    // If the second read fails the whole connect fails, rather than settling for model 100
    // unconfirmed.
    if (!ops.Exchange(v, voltageReports, vr)) return result;
    if (InspectReply(vr.payload(), kFnReadHolding, 1, false).shape != ReplyShape::Normal) {
      Say(commtext::CommFailed());
      return result;
    }
    // A value of 24 or more changes the model to 106; 23 leaves it at 100.
    if (ReplyValue(vr.payload().data(), 0) >= 24) model = 106;
  }
  if (!model) {
    result.outcome = ConnectOutcome::Unknown;
    return result;
  }
  result.outcome = ConnectOutcome::Connected;
  result.modelCode = *model;
  result.protocol = q.protocol;
  return result;
}

// An unrecognised device clears the connected flag, but a failed attempt changes nothing, so an
// earlier connection stays marked as connected.
void DriveCommands::CommitDeviceConnect(const ConnectResult& result) {
  using commtext::Say;
  switch (result.outcome) {
    case ConnectOutcome::Unknown:
      g_DriveConnected = 0;
      Say(commtext::DeviceNotRecognized());
      break;
    case ConnectOutcome::Connected:
      g_DriveConnected = 1;
      g_ConnectedModelCode = result.modelCode;
      g_ProtocolMode = result.protocol;
      Say(commtext::ConnectSucceeded());
      break;
    case ConnectOutcome::Refused:
    case ConnectOutcome::Failed:
      break;
  }
}

namespace {
// Checks 1-3 of Run/Stop and Reset, in their order.
bool DriveCommandAllowed(const runtime::Interlocks& locks) {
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
  return true;
}

// Looks at the model code alone, so every code above 2 takes the inverter path. CheckRunStop also
// looks at the product line.
CommandPath PathOfModel() { return g_DeviceModelCode.load() <= 2 ? CommandPath::Servo : CommandPath::Inverter; }
}  // namespace

// True only after a servo stop was accepted. An inverter stop returns false even when it succeeds,
// so false does not mean failure.
bool DriveCommands::OnRunStop(const runtime::Interlocks& locks) {
  const std::optional<CommandPath> path = CheckRunStop(locks);
  return path && ExchangeRunStop(*path);
}

std::optional<CommandPath> DriveCommands::CheckRunStop(const runtime::Interlocks& locks) {
  if (!DriveCommandAllowed(locks)) return std::nullopt;
  if (g_ProductLine.load() == 1) return CommandPath::Inverter;
  if (g_ProductLine.load() == 0 && g_DeviceModelCode.load() <= 2) return CommandPath::Servo;
  return std::nullopt;
}

bool DriveCommands::ExchangeRunStop(CommandPath path) {
  using commtext::Say;
  RegisterOps ops(Link());
  if (path == CommandPath::Inverter) {
    const OpResult r = ops.ReadRegisterNoTypeCheck(0x02, 0x01);
    if (!r.ok()) {
      Say(commtext::CommErrorCheck());
      return false;
    }
    // The stop is written only when the low byte read from F201 is above 2: 3 sends it, 2 shows
    // the F201 message instead.
    if (r.LowByte() > 2) {
      if (ops.WriteRegister(0x20, 0x00, 0x00, 0x04).ok()) Say(commtext::StopSent());
    } else {
      Say(commtext::F201Invalid());
    }
    return false;
  }
  const OpResult r = ops.ReadRegistersPlain(0x00, 0x64, 1);
  if (!r.ok()) {
    Say(commtext::CommErrorCheck());
    return false;
  }
  if (r.LowByte() == 0) {
    Say(commtext::ServoNotEnabled());
    return false;
  }
  // Sets 0x10 0x00 in the register that OnStopPollTimer and a servo reset later put back to zero.
  if (!ops.WriteServoRegister(0x27, 0x79, 0x10, 0x00).ok()) return false;
  Say(commtext::StopSent());
  // Starts the count afresh for this stop; ticks left from an earlier one would end the polling
  // too soon.
  stopPollTicks_.store(0);
  return true;
}

// One tick of the wait after a servo stop: true asks for another tick, false ends the polling.
bool DriveCommands::OnStopPollTimer() {
  RegisterOps ops(Link());
  const OpResult r = ops.ReadRegistersQuiet(0x00, 0x64, 1);
  // The count read and its increment are one step: a reset in between
  // would be lost otherwise.
  if (!r.ok() || r.LowByte() == 0 || stopPollTicks_.fetch_add(1) >= 20) {
    ops.WriteServoRegisterQuiet(0x27, 0x79, 0x00, 0x00);
    return false;
  }
  return true;
}

void DriveCommands::OnReset(const runtime::Interlocks& locks) {
  const std::optional<CommandPath> path = CheckReset(locks);
  // The fault flag is cleared only once every write of the reset has succeeded.
  if (path && ExchangeReset(*path)) CommitReset();
}

std::optional<CommandPath> DriveCommands::CheckReset(const runtime::Interlocks& locks) {
  if (!DriveCommandAllowed(locks)) return std::nullopt;
  return PathOfModel();
}

bool DriveCommands::ExchangeReset(CommandPath path) {
  using commtext::Say;
  RegisterOps ops(Link());
  if (path == CommandPath::Servo) {
    // Takes back the stop value first. If this write fails the reset itself is not sent; if the
    // next one fails, this one stays in effect.
    if (!ops.WriteRegister(0x27, 0x79, 0x00, 0x00).ok()) return false;
    if (!ops.WriteRegister(0x00, 0x63, 0x00, 0x01).ok()) return false;
    Say(commtext::ResetSent());
  } else {
    if (!ops.WriteRegister(0x20, 0x00, 0x00, 0x09).ok()) return false;
    Say(commtext::FaultResetSent());
  }
  return true;
}

void DriveCommands::CommitReset() { g_DriveFault = 0; }

void DriveCommands::OnRun(const runtime::Interlocks& locks) {
  if (const std::optional<CommandPath> path = CheckRun(locks)) ExchangeRun(*path);
}

// Tests the scope before the connection, the reverse of Run/Stop and Reset, and does not test
// OtherOperation.
std::optional<CommandPath> DriveCommands::CheckRun(const runtime::Interlocks& locks) {
  using commtext::Say;
  if (locks.AnyScope()) {
    Say(commtext::StopScopeFirst());
    return std::nullopt;
  }
  if (g_DriveConnected.load() == 0) {
    Say(commtext::NoDtu());
    return std::nullopt;
  }
  return PathOfModel();
}

void DriveCommands::ExchangeRun(CommandPath path) {
  using commtext::Say;
  RegisterOps ops(Link());
  if (path == CommandPath::Servo) {
    // Uses the same register as the servo reset, with 0x0A in place of 0x01, and reads nothing
    // beforehand.
    if (ops.WriteRegister(0x00, 0x63, 0x00, 0x0A).ok()) Say(commtext::RestartSent());
    return;
  }
  const OpResult r = ops.ReadRegisterNoTypeCheck(0x02, 0x00);
  if (!r.ok()) {
    Say(commtext::CommErrorCheck());
    return;
  }
  // Same rule as for the stop, here on F200: a low byte of 0 to 2 sends no run command.
  if (r.LowByte() > 2) {
    if (ops.WriteRegister(0x20, 0x00, 0x00, 0x08).ok()) Say(commtext::RunSent());
  } else {
    Say(commtext::F200Invalid());
  }
}

}  // namespace comm
