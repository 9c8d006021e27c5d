/*
 * Moves the DTU's settings between a decoded read reply, the dialog's fields and the write
 * request, and runs the read, write and reboot commands over the shared link. InitDialog resets
 * the process-wide g_Dtu values, fills the lists from them and tries to open the port. A read then
 * stores the reply in both the globals and the fields. A write goes the other way: the lists
 * update the globals, and the request is built from globals and fields together. The model number
 * kept by the last read decides how the write payload is laid out.
 */
#include "dtutool/core/TessfigModel.h"

#include "dtutool/core/DtuGlobals.h"
#include "dtutool/core/DtuMessages.h"

#include <QStringView>

#include <chrono>
#include <mutex>

namespace dtu {

using text::Tr;

QStringList BaudRateEntries() {
  return {QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
          QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600")};
}

QStringList ParityEntries() {
  return {Tr(QStringLiteral("无校验"), QStringLiteral("None")), Tr(QStringLiteral("奇校验"), QStringLiteral("Odd")),
          Tr(QStringLiteral("偶校验"), QStringLiteral("Even"))};
}

QStringList DataBitsEntries() { return {QStringLiteral("7"), QStringLiteral("8")}; }
QStringList StopBitsEntries() { return {QStringLiteral("1"), QStringLiteral("2")}; }
QStringList TransferModeEntries() { return {QStringLiteral("ASCII"), QStringLiteral("RTU"), QStringLiteral("TCP")}; }

QStringList IpModeEntries() {
  return {Tr(QStringLiteral("静态"), QStringLiteral("Static")), Tr(QStringLiteral("动态"), QStringLiteral("Dynamic"))};
}

// The position in the list is what counts: the DTU's value is the index plus one, so the order of
// the entries must not change.
QStringList WorkModeEntries(uint8_t model) {
  switch (model) {
    case kModelWifi: return {QStringLiteral("WIFI"), QStringLiteral("RJ45")};
    case kModelGprs: return {QStringLiteral("GPRS"), QStringLiteral("RJ45")};
    case kModel4g: return {QStringLiteral("4G")};
    // Two blank entries, not an empty list, so that index 0 or 1 can still be selected before a
    // model is known.
    default: return {QString(), QString()};
  }
}

QString ModelName(uint8_t model) {
  switch (model) {
    case kModelWifi: return QStringLiteral("LW9-W");
    case kModelGprs: return QStringLiteral("LW9-GS");
    case kModel4g: return QStringLiteral("LW9-4G");
    default: return QStringLiteral("未识别");
  }
}

std::optional<std::array<uint8_t, 4>> ParseIpOctets(const QString& text) {
  const QStringList fields = text.split(QLatin1Char('.'));
  if (fields.size() > 4) return std::nullopt;
  std::array<uint8_t, 4> o{};
  for (qsizetype i = 0; i < fields.size(); ++i) {
    const QString f = fields[i].trimmed();
    // The array starts zeroed, so skipping an empty field leaves its octet at 0; toUInt would fail
    // on it and reject the whole text.
    if (f.isEmpty()) continue;
    bool ok = false;
    const uint v = f.toUInt(&ok, 10);
    if (!ok || v > 255) return std::nullopt;
    o[static_cast<std::size_t>(i)] = static_cast<uint8_t>(v);
  }
  return o;
}

QString IpText(const std::array<uint8_t, 4>& o) {
  return QStringLiteral("%1.%2.%3.%4").arg(o[0]).arg(o[1]).arg(o[2]).arg(o[3]);
}

// Each byte becomes the character with the same code, up to the first zero byte or n bytes,
// whichever comes first. TextBytes is the way back.
QString BytesText(const uint8_t* bytes, std::size_t n) {
  QString s;
  for (std::size_t i = 0; i < n && bytes[i] != 0; ++i) s.append(QChar(static_cast<char16_t>(bytes[i])));
  return s;
}

namespace {

QByteArray TextBytes(const QString& s) {
  // One byte per character: the character's code.
  QByteArray b;
  b.reserve(s.size());
  for (QChar c : s) b.append(static_cast<char>(c.unicode() & 0xFF));
  return b;
}

// No selection (-1) counts as the first entry, so the request carries a mode of 1 or 2 whatever
// the list shows.
int ClampModeIndex(int selection) { return selection < 0 || selection > 1 ? 0 : selection; }

int BaudListIndex(uint32_t baud) { return IndexOfBaud(baud); }

}  // namespace

CTessfigModel::CTessfigModel(CDtuLink& link) : link_(link) {}

int CTessfigModel::WorkModeIndex() const { return ClampModeIndex(workMode.index); }
int CTessfigModel::IpModeIndex() const { return ClampModeIndex(ipMode.index); }

// Both sides are made int before subtracting, so the result goes below zero, and does not wrap,
// when the two texts together exceed the room.
int CTessfigModel::WifiRoomLeft() const {
  return static_cast<int>(kWifiTextRoom) - static_cast<int>(wifiAccount.size() + wifiPassword.size());
}

// Shows the serial settings held in the globals, so these must have their values before the call.
void CTessfigModel::FillSerialCombos() {
  const uint32_t tm = g_DtuTransferMode;
  // The global counts from 0 as the list does: 0 is ASCII, 2 is TCP, and everything else shows as
  // RTU.
  transfer.Set(TransferModeEntries(), tm == 0 ? 0 : tm == 2 ? 2 : 1);
  parity.Set(ParityEntries(), static_cast<int>(g_DtuParity));
  // Set leaves nothing selected when the global is not an entry's index; the first entry then
  // stands in.
  if (parity.index < 0) parity.Select(0);
  baud.Set(BaudRateEntries(), BaudListIndex(g_DtuBaudRate.load()));
  dataBits.Set(DataBitsEntries(), g_DtuDataBits == 7 ? 0 : 1);
  // The list index is one less than the number of stop bits: 1 gives index 0 and 2 gives index 1.
  // Zero is caught first, as it would give -1 and select nothing.
  stopBits.Set(StopBitsEntries(), g_DtuStopBits == 0 ? 0 : static_cast<int>(g_DtuStopBits) - 1);
}

void CTessfigModel::InitDialog() {
  // Comes first, because FillSerialCombos and the opening of the port below read these globals.
  ResetDtuGlobals();
  deviceModel.clear();
  dtuId.clear();
  operationPassword.clear();
  firmware.clear();
  wifiAccount.clear();
  wifiPassword.clear();
  writeBusy = readBusy = rebootBusy = 0;
  workMode.Set(WorkModeEntries(0), 0);
  ipMode.Set(IpModeEntries(), 0);
  FillSerialCombos();
  ip = QStringLiteral("192.168.1.100");
  mask = QStringLiteral("255.255.255.0");
  gateway = QStringLiteral("192.168.1.1");
  // The port opens at start-up without a handshake; the user connects
  // through the connection dialog. A failure says nothing, unless the port
  // the tool was started with is no device at all: then it is named, as the
  // connection dialog still offers it first.
  if (!link_.OpenRaw(g_DtuComPortName)) {
    // Asked before Close, so that the answer is about the failed open.
    const bool missing = CDtuLink::IsMissingDevice(link_.LastOpenErrno());
    link_.Close();
    g_DtuConnected = 0;
    const QString started = StartedDtuPortName();
    if (missing && !started.isEmpty() && started == g_DtuComPortName) text::Say(text::StartedPortMissing(started));
  } else if (!link_.ApplyPortSettings()) {
    // A port that opens but refuses its settings is closed again, and the tool starts unconnected
    // without a message.
    link_.Close();
    g_DtuConnected = 0;
  }
}

// Stores the reply's serial values in the globals first and then selects the matching list
// entries. Values outside the known range fall back to a default entry and do not leave a list
// blank.
void CTessfigModel::ApplyReadout(const DtuReadout& r) {
  g_DtuModel = r.model;
  // A whole part of 2 and hundredths of 7 make 207, shown as "2.07".
  firmware = QString::asprintf("%.2f", (r.versionWhole * 100 + r.versionHundredths) * 0.01);
  // The reply counts modes from 1, the lists from 0. The cast wraps a 0 to 255, so the tests below
  // catch it together with the values that are too high and make it 0.
  int work = static_cast<uint8_t>(r.workMode - 1);
  int ipm = static_cast<uint8_t>(r.ipMode - 1);
  if (work > 1) work = 0;
  if (ipm > 1) ipm = 0;
  ip = IpText(r.ip);
  mask = IpText(r.mask);
  gateway = IpText(r.gateway);
  dtuId = BytesText(r.id.data(), r.id.size());
  operationPassword = BytesText(r.password.data(), r.password.size());
  g_DtuBaudRate = BaudOfIndex(r.baudIndex);
  g_DtuStopBits = r.stopBits;
  g_DtuParity = r.parity;
  g_DtuTransferMode = static_cast<uint32_t>(r.transferMode) - 1;  // 0 becomes "any other value"
  g_DtuDataBits = r.dataBits;
  if (r.model == kModelWifi) {
    // An empty account or password in the reply leaves the text already in the field.
    if (!r.wifiAccount.empty()) wifiAccount = BytesText(r.wifiAccount.data(), r.wifiAccount.size());
    if (!r.wifiPassword.empty()) wifiPassword = BytesText(r.wifiPassword.data(), r.wifiPassword.size());
  }
  deviceModel = ModelName(r.model);

  const QStringList works = WorkModeEntries(r.model);
  // The 4G list has a single entry, so index 1 would select nothing.
  if (r.model == kModel4g) work = 0;
  workMode.Set(works, work);
  ipMode.Select(ipm);

  const uint32_t tm = g_DtuTransferMode;
  // The 4G model offers all three transfer modes, the others just ASCII and RTU. A stored 2
  // therefore selects TCP on a 4G model but RTU elsewhere.
  if (r.model == kModel4g) {
    transfer.Set(TransferModeEntries(), tm <= 2 ? static_cast<int>(tm) : 1);
  } else {
    transfer.Set(TransferModeEntries().mid(0, 2), tm == 0 ? 0 : 1);
  }
  parity.Select(r.parity == 1 ? 1 : r.parity == 2 ? 2 : 0);
  baud.Select(BaudListIndex(g_DtuBaudRate.load()));
  dataBits.Select(r.dataBits == 7 ? 0 : 1);
  stopBits.Select(r.stopBits == 2 ? 1 : 0);
}

// Writes the lists' choices to the globals first, then builds the request from them. Calling it
// changes process-wide state even if nothing is sent afterwards.
DtuWriteFields CTessfigModel::CollectWriteFields() {
  int baudIndex = baud.index;
  // Without a usable selection the request takes index 3, which is 9600 in BaudRateEntries.
  if (baudIndex < 0 || baudIndex > 6) baudIndex = 3;
  g_DtuDataBits = dataBits.Text().toUInt();
  g_DtuStopBits = stopBits.Text().toUInt();
  // Compared by text, not by index. When nothing is selected no branch matches, and the global
  // keeps its earlier value.
  const QString t = transfer.Text();
  if (t == QLatin1String("ASCII")) g_DtuTransferMode = 0;
  else if (t == QLatin1String("RTU")) g_DtuTransferMode = 1;
  else if (t == QLatin1String("TCP")) g_DtuTransferMode = 2;
  if (parity.index >= 0 && parity.index <= 2) g_DtuParity = static_cast<uint32_t>(parity.index);

  DtuWriteFields f;
  f.workMode = static_cast<uint8_t>(WorkModeIndex() + 1);
  f.ipMode = static_cast<uint8_t>(IpModeIndex() + 1);
  // An address that does not parse is sent as 0.0.0.0.
  f.ip = ParseIpOctets(ip).value_or(std::array<uint8_t, 4>{});
  f.mask = ParseIpOctets(mask).value_or(std::array<uint8_t, 4>{});
  f.gateway = ParseIpOctets(gateway).value_or(std::array<uint8_t, 4>{});
  f.baudIndex = static_cast<uint8_t>(baudIndex);
  f.stopBits = static_cast<uint8_t>(g_DtuStopBits);
  f.parity = static_cast<uint8_t>(g_DtuParity);
  // Undoes the subtraction in ApplyReadout: RTU is 1 in the global and 2 in the request.
  f.transferMode = static_cast<uint8_t>(g_DtuTransferMode + 1);
  f.dataBits = static_cast<uint8_t>(g_DtuDataBits);
  const QByteArray account = TextBytes(wifiAccount);
  const QByteArray password = TextBytes(wifiPassword);
  f.wifiAccount.assign(account.begin(), account.end());
  f.wifiPassword.assign(password.begin(), password.end());
  return f;
}

// Takes the link's lock, re-opens the port, asks for the parameters and decodes them; the first
// step that fails names the failure. The fields change only after a complete decode, so a failed
// read leaves them as they were.
CTessfigModel::ReadFailure CTessfigModel::ReadInto() {
  if (!g_DtuConnected) return ReadFailure::NotConnected;
  // Waits up to one second for the link and gives up if another holder keeps it that long.
  std::unique_lock lock(link_.m_Lock, std::chrono::milliseconds(1000));
  if (!lock.owns_lock()) return ReadFailure::Locked;
  if (link_.OpenAndReport(g_DtuComPortName) != kOk) return ReadFailure::Open;
  const Reply reply = DtuReadParameters(link_);
  if (reply.code != kOk) return ReadFailure::Transaction;
  const std::optional<DtuReadout> r = DecodeReadReply(reply.bytes);
  if (!r) return ReadFailure::Transaction;
  // The link is released before the fields change and the view is called, so that neither runs
  // under the lock.
  lock.unlock();
  ApplyReadout(*r);
  // The callback is optional, and calling an empty std::function would throw.
  if (FieldsChanged) FieldsChanged();
  return ReadFailure::None;
}

void CTessfigModel::OnRead() {
  if (readBusy) return;
  readBusy = 1;
  const ReadFailure f = ReadInto();
  // Cleared before the message shows, so the flag covers the read itself and not the time the
  // message is open.
  readBusy = 0;
  switch (f) {
    case ReadFailure::None: text::Say(text::ReadOk()); break;
    case ReadFailure::NotConnected: text::Say(text::NotConnected()); break;
    // A busy link, a failed open and a failed exchange all give the same communication message.
    default: text::Say(text::CommError()); break;
  }
}

// Also returns false when another read is already running.
bool CTessfigModel::ReadAfterConnect() {
  if (readBusy) return false;
  readBusy = 1;
  const ReadFailure f = ReadInto();
  readBusy = 0;
  return f == ReadFailure::None;
}

void CTessfigModel::OnWrite() {
  if (writeBusy) return;
  // Collected before the connection is checked, so the globals follow the lists even when the
  // write is refused.
  const DtuWriteFields fields = CollectWriteFields();
  writeBusy = 1;
  if (!g_DtuConnected) {
    text::Say(text::NotConnected());
    writeBusy = 0;
    return;
  }
  // The payload depends on the model from the last read. No payload is reported as WiFi texts that
  // are too long.
  const std::optional<std::vector<uint8_t>> payload = BuildWritePayload(g_DtuModel.load(), fields);
  if (!payload) {
    text::Say(text::WifiTooLong());
    writeBusy = 0;
    return;
  }
  const Reply reply =
      DtuSendCommand(link_, kCmdWriteParameters, static_cast<int>(payload->size()), payload->data());
  text::Say(reply.code == kOk ? text::WriteOk() : text::CommError());
  writeBusy = 0;
}

void CTessfigModel::OnReboot() {
  if (rebootBusy) return;
  rebootBusy = 1;
  if (!g_DtuConnected) {
    text::Say(text::NotConnected());
  } else {
    // The reboot command carries no data, hence length 0 and a null pointer.
    const Reply reply = DtuSendCommand(link_, kCmdReboot, 0, nullptr);
    text::Say(reply.code == kOk ? text::RebootOk() : text::CommError());
  }
  rebootBusy = 0;
}

// An index that is not an entry clears the selection, which WorkModeIndex then reports as 0.
void CTessfigModel::OnWorkModeSelected(int index) { workMode.Select(index); }

void CTessfigModel::OnIpModeSelected(int index) { ipMode.Select(index); }

}  // namespace dtu
