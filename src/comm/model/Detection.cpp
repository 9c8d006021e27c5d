/*
 * Searches for the serial settings a device answers on by writing each candidate into the global
 * settings, applying them to the port and reading one register back. Run picks the procedure for
 * the situation; the project and drive-online procedures walk the combinations through Scan and
 * OneAttempt, while the copy-stick one tries a fixed setting port by port. The globals are the
 * working state of the search, so the starting settings are copied to kept_ before the first
 * candidate is written. A success leaves the answering setting in the globals, and a search that
 * finds nothing or is stopped restores the copy. The stop flag is polled between attempts.
 */
#include "comm/model/Detection.h"

#include "comm/CommMessages.h"
#include "comm/CommSettings.h"
#include "comm/DeviceCommands.h"
#include "comm/RegisterOps.h"
#include "comm/core/ModbusFrame.h"
#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "core/Say.h"

namespace comm {

// The index tables are read from the back, so their last entry is the first rate tried. The
// general table gives 19200, 9600, 57600, 4800, 38400, 2400, 1200; the one for models 200 and
// 100-107 gives 9600, 19200, 57600, 38400, 4800, 2400, 1200. Each table must hold every index 0-6
// once, or a rate is never tried.
std::array<uint32_t, 7> DetectionBaudOrder(uint16_t model) {
  // Indexes into the baud texts (1200 ... 57600), walked from the last entry.
  static constexpr uint32_t kRates[7] = {1200, 2400, 4800, 9600, 19200, 38400, 57600};
  static constexpr int kGeneral[7] = {0, 1, 5, 2, 6, 3, 4};
  static constexpr int kInverter[7] = {0, 1, 2, 5, 6, 4, 3};
  const int* table = (model == 200 || (model >= 100 && model <= 107)) ? kInverter : kGeneral;
  std::array<uint32_t, 7> order{};
  for (int i = 0; i < 7; ++i) order[static_cast<std::size_t>(i)] = kRates[table[6 - i]];
  return order;
}

Detection::Detection(IComSetView& view, ComSetFlags& flags, CDriveLink& serial, IRegisterLink& idLink,
                     QStringList ports, ComSetSituation situation)
    : view_(view), flags_(flags), serial_(serial), idLink_(idLink), ports_(std::move(ports)), situation_(situation) {}

DetectEnd Detection::Run() {
  switch (situation_) {
    case ComSetSituation::Project: return DetectProject();
    case ComSetSituation::DriveOnline: return DetectDriveOnline();
    case ComSetSituation::CopyStick: return DetectCopyStick();
  }
  return DetectEnd::NotFound;
}

// Builds the request from the current globals, so the candidate setting must be stored there and
// applied to the port before the call. A link error, a faulty answer and an exception reply all
// give nullopt; the callers treat them alike as no device on this setting.
std::optional<uint16_t> Detection::Probe(uint16_t address) {
  const uint8_t protocol = g_ProtocolMode.load();
  const RequestPayload payload = MakeRequestPayload(g_StationAddress.load(), kFnReadHolding, address, 1);
  const bool ascii = protocol == kProtocolAscii;
  const uint32_t baud = g_BaudRate.load();
  ReplyWait wait;
  // The wait for the first byte includes the time the request itself needs on the line: 8 bytes in
  // RTU, or 17 characters in ASCII (colon, 12 hex digits, 2 for the LRC, CR and LF). At 1200 baud
  // this share is far larger than at 57600, so a fixed wait would cut slow rates short.
  wait.firstByteMs = (probeWait_ ? probeWait_(SerialSettings::FromGlobals()) : probeWaitMs_) +
                     FrameTimeMs(ascii ? 17 : 8, baud);
  // The reply with one register takes 7 bytes in RTU and 15 characters in ASCII; 50 ms of slack
  // are added on top.
  wait.totalMs = wait.firstByteMs + FrameTimeMs(ascii ? 15 : 7, baud) + 50;
  const LinkReply r = serial_.Transact(payload, protocol, wait);
  if (r.status != LinkStatus::Ok) return std::nullopt;
  // The length is capped at the buffer size so that the span cannot reach past the frame's bytes.
  const std::span<const uint8_t> reply(r.frame.bytes.data(), std::min(r.frame.payloadLen, r.frame.bytes.size()));
  ReplyInfo info;
  if (CheckAnswer(reply, payload, &info) != AnswerFault::None || info.shape != ReplyShape::Normal) return std::nullopt;
  // Station, function and byte count come first, so the value starts at byte 3, high byte first:
  // 0x01 0x2C gives 300.
  return static_cast<uint16_t>(reply[3] << 8 | reply[4]);
}

// Tries the setting now in the globals once. Next sends the scan on to another combination; the
// other three results end it. The stop flag is read before the port is touched, so a stop
// requested during a probe takes effect at the next attempt.
Detection::Attempt Detection::OneAttempt() {
  if (flags_.stopDetect.load() == 1) return Attempt::Stop;
  if (!serial_.ApplyPortSettings()) return Attempt::PortFailure;
  ++attempts_;
  const uint16_t model = g_DeviceModelCode.load();
  if (g_ProductLine.load() == 1) {
    if (model == 200) {
      const auto v = Probe(0x0627);
      if (!v) return Attempt::Next;
      // A device that answers but is not confirmed as model 200 does not end the search: after the
      // message the scan goes on with the next setting.
      if (ConfirmsModel200(*v)) return Attempt::Found;
      msg::Say(commtext::B(commtext::kUnknownModel));
      if (RunMode()) view_.KillTimer(kSearchTooLongTimer);
      return Attempt::Next;
    }
    if (model < 100 || model > 107) return Attempt::Next;
    if (!Probe(0x0627)) return Attempt::Next;
    // Only the low byte counts, and only 1 or 2 is taken: 0x0102 stores 2. A failed read here does
    // not undo the success, since the device has already answered. The value goes to the global
    // only; the port keeps the stop bits of this attempt until the settings are next applied.
    if (model != 105) {
      // The drive's stop bits (F902) when it tells them.
      if (const auto stop = Probe(0x0902); stop && ((*stop & 0xFF) == 1 || (*stop & 0xFF) == 2))
        g_StopBits = static_cast<uint8_t>(*stop & 0xFF);
    }
    return Attempt::Found;
  }
  return Probe(0x0296) ? Attempt::Found : Attempt::Next;
}

// Goes through 7 rates x 3 parities x 2 stop-bit counts x 2 protocols, at most 84 attempts, on the
// current port and station. It returns at the first result other than Next without touching the
// globals again, which is how a found setting stays in force.
Detection::Attempt Detection::Scan() {
  for (uint32_t baud : DetectionBaudOrder(g_DeviceModelCode.load())) {
    for (uint8_t parity = 0; parity <= 2; ++parity) {
      for (uint8_t stop = 1; stop <= 2; ++stop) {
        for (uint8_t protocol : {uint8_t{1}, uint8_t{0}}) {
          g_BaudRate = baud;
          g_ParityIndex = parity;
          g_StopBits = stop;
          g_ProtocolMode = protocol;
          g_DataBits = protocol == 1 ? 8 : 7;
          const Attempt a = OneAttempt();
          if (a != Attempt::Next) return a;
        }
      }
    }
  }
  return Attempt::Next;
}

// The copy in kept_ has to be taken before Scan runs, because the first combination already
// overwrites the globals.
void Detection::Begin() {
  view_.SetStatus(langtext::Pick("正在检测......", "Detecting......"));
  view_.EnableControls(false);
  kept_ = SerialSettings::FromGlobals();
}

// Fills the lists from what the search left behind, then clears the flags. In the run modes a 20
// ms timer then starts the connection, so the user need not press Connect.
DetectEnd Detection::Found(bool copyStick) {
  QString status;
  if (copyStick) status = langtext::Pick("拷贝U盘检测成功，参数已配置！", "The clone module detect successfully, parameters configured!");
  else if (g_ProductLine.load() == 1) status = langtext::Pick("检测成功，参数已配置！请点击连接!", "Detect successfully, parameters configured!");
  else status = langtext::Pick("检测成功！各参数已设置。", "Detect successfully, parameters configured!");
  view_.FillSettingLists();
  view_.EnableControls(true);
  if (!status.isNull()) view_.SetStatus(status);
  if (RunMode()) view_.KillTimer(kSearchTooLongTimer);
  flags_.keepSettings = 0;
  flags_.stopDetect = 0;
  flags_.detecting = 0;
  if (RunMode()) view_.StartTimer(kConnectTimer, 20);
  return DetectEnd::Found;
}

void Detection::PutBack() {
  // Compared before the copy is applied: afterwards both names would be the same and the port of
  // the start would not be reopened.
  const bool otherPort = kept_.port != g_ComPortName.get();
  kept_.ApplyToGlobals();
  bool ok = true;
  // A search over other ports ends on the port it started from.
  if (otherPort || !serial_.IsOpen()) {
    serial_.Close();
    ok = serial_.OpenRaw();
  }
  if (ok) ok = serial_.ApplyPortSettings();
  // A failure here is reported and clears the connected mark, but the caller still returns its own
  // result.
  if (!ok) {
    msg::Say(commtext::B(commtext::kSerialFailed));
    g_DriveConnected = 0;
  }
}

DetectEnd Detection::NotFound() {
  view_.EnableControls(true);
  view_.SetStatus(langtext::Pick("没有检测到合适的参数!", "Appropriate parameter not detected!"));
  if (RunMode()) view_.KillTimer(kSearchTooLongTimer);
  flags_.detecting = 0;
  flags_.stopDetect = 0;
  // No setting answered: the settings of the start stay in force.
  PutBack();
  return DetectEnd::NotFound;
}

DetectEnd Detection::Stopped() {
  if (RunMode()) view_.KillTimer(kSearchTooLongTimer);
  view_.EnableControls(true);
  view_.SetStatus(langtext::Pick("用户停止检测！", "User stop detecting!"));
  flags_.stopDetect = 0;
  flags_.detecting = 0;
  PutBack();
  return DetectEnd::Stopped;
}

// Unlike NotFound and Stopped, this does not reopen the port; it is left closed.
DetectEnd Detection::PortFailure() {
  if (RunMode()) view_.KillTimer(kSearchTooLongTimer);
  view_.EnableControls(true);
  view_.SetStatus(langtext::Pick("操作串口失败，停止检测！", "Serial port operation failed, Stop detecting!"));
  flags_.detecting = 0;
  flags_.stopDetect = 0;
  serial_.Close();
  return DetectEnd::PortFailure;
}

DetectEnd Detection::DetectProject() {
  Begin();
  switch (Scan()) {
    case Attempt::Found: return Found(false);
    case Attempt::Stop: return Stopped();
    case Attempt::PortFailure: return PortFailure();
    case Attempt::Next: break;
  }
  return NotFound();
}

// Searches in three stages: the chosen port and station, the other ports with the same station,
// then the remaining stations on all ports. Every stage repeats the full scan, so the last one can
// take very long, and the stop flag is the way out.
DetectEnd Detection::DetectDriveOnline() {
  Begin();
  view_.StartTimer(kSearchTooLongTimer, kSearchTooLongMs);
  const QString chosen = kept_.port;
  const uint8_t chosenStation = kept_.station;
  // Turns a scan's result into the end of the whole detection, running the matching closing steps;
  // nullopt means the search continues.
  auto end = [&](Attempt a) -> std::optional<DetectEnd> {
    switch (a) {
      case Attempt::Found: return Found(false);
      case Attempt::Stop: return Stopped();
      case Attempt::PortFailure: return PortFailure();
      case Attempt::Next: return std::nullopt;
    }
    return std::nullopt;
  };
  // Scans `port` after opening it; nullopt to go on.
  auto onPort = [&](const QString& port) -> std::optional<DetectEnd> {
    if (flags_.stopDetect.load() == 1) return Stopped();
    serial_.Close();
    g_ComPortName.set(port);
    // A port that does not open is skipped, not treated as a port failure, so one busy port does
    // not end the search.
    if (!serial_.OpenRaw()) {
      view_.SetStatus(langtext::Pick("串口打开失败！", "Serial port open failed!"));
      view_.KillTimer(kSearchTooLongTimer);
      return std::nullopt;
    }
    return end(Scan());
  };
  // The first scan opens nothing: it relies on the caller having opened the chosen port.
  if (auto e = end(Scan())) return *e;
  for (const QString& port : ports_) {
    if (port == chosen) continue;
    if (auto e = onPort(port)) return *e;
  }
  const int last = g_ProductLine.load() == 1 ? 255 : 254;
  for (int s = 1; s <= last; ++s) {
    if (s == chosenStation) continue;
    g_StationAddress = static_cast<uint8_t>(s);
    // The chosen port is included here, since it has been scanned with the chosen station only.
    for (const QString& port : ports_)
      if (auto e = onPort(port)) return *e;
  }
  return NotFound();
}

DetectEnd Detection::DetectCopyStick() {
  view_.SetStatus(langtext::Pick("正在检测......", "Detecting......"));
  view_.EnableControls(false);
  kept_ = SerialSettings::FromGlobals();
  view_.StartTimer(kSearchTooLongTimer, kSearchTooLongMs);
  g_BaudRate = 9600;
  g_ParityIndex = 0;
  g_DataBits = 8;
  g_StopBits = 2;
  g_ProtocolMode = 1;
  // Common end for the failures of this procedure. It restores the globals but, unlike PutBack,
  // neither reopens the port nor applies the settings to it.
  auto idle = [&](const QString& status) {
    // Nothing answered: the settings of the start stay in force.
    kept_.ApplyToGlobals();
    view_.EnableControls(true);
    if (!status.isNull()) view_.SetStatus(status);
    view_.KillTimer(kSearchTooLongTimer);
    flags_.detecting = 0;
    flags_.stopDetect = 0;
    return DetectEnd::NotFound;
  };
  if (serial_.OpenAndReport() != 0) return idle(langtext::Pick(commtext::kCommErrorCheck.zh, commtext::kCommErrorCheck.en));
  const uint16_t modelRegister = g_ProductLine.load() == 1 ? 0x0627 : 0x0296;
  RegisterOps ops(idLink_);
  static constexpr uint8_t kZeros[5] = {0, 0, 0, 0, 0};
  for (const QString& port : ports_) {
    if (flags_.stopDetect.load() == 1) return Stopped();
    serial_.Close();
    g_ComPortName.set(port);
    if (!serial_.OpenRaw()) return idle(langtext::Pick("串口打开失败！", "Serial port open failed!"));
    ++attempts_;
    // The stick must answer on this port, and match the project.
    if (!serial_.ApplyPortSettings() || !Probe(modelRegister)) continue;
    // The type test goes over the register link, not the serial line probed above; a result of 0
    // means it was accepted. Any other result moves on to the next port.
    if (ops.WriteRegisterBlock(std::span<const uint8_t>(kZeros, 5), 0x000A, 4) == 0) return Found(true);
  }
  return idle(langtext::Pick("没有检测到拷贝U盘!", "Not detected Copy Stick!"));
}

}  // namespace comm
