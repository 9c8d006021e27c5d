/*
 * Drives the DTU windows without widgets: the account's DTU list, the settings and ports of one
 * DTU, and the editor for a port. A user action checks login, selection and ids first, sends one
 * request through RunRequest and takes over new data only when it is accepted. Table rows are
 * plain texts, and their columns supply the ids for later requests. Reading a DTU's parameters
 * makes it the chosen DTU of the session, and SelectPort then probes one of its ports and hands it
 * over as connected.
 */
#include "cloud/DtuModels.h"

#include "core/RuntimeFlags.h"
#include "cloud/CloudSession.h"
#include "cloud/DialogRequest.h"
#include "cloud/PortProbe.h"

namespace cloud {

namespace {

void SayDtuIdAbnormal() { Say(commtext::kDtuIdAbnormal); }
void SaySelectDevice() { Say(commtext::kSelectDeviceFirst); }
void SaySelectDtuData() { Say(QStringLiteral("选中DTU数据异常！"), QStringLiteral("Select DTU data exception!")); }
void SayAccountAbnormal() { Say(commtext::kAccountAbnormal); }

// With say false the same test serves the quiet reads, which must not open a message.
bool LoggedIn(bool say = true) {
  if (g_LoggedIn.load() != 0) return true;
  if (say) Say(LoginFirstZh(), LoginFirstEn());
  return false;
}

}  // namespace

// Column 0 gets the number and the others stay empty: two rows of three columns are {"1", "", ""}
// and {"2", "", ""}. The empty id is how SelectedId and BeginOpen recognise a placeholder.
ListTexts PlaceholderRows(int count, int columns) {
  ListTexts rows;
  rows.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    QStringList r;
    r << QString::number(i + 1);
    for (int c = 1; c < columns; ++c) r << QString();
    rows.push_back(r);
  }
  return rows;
}

// ---------------------------------------------------------------------------
// CDtuInfoDlg
// ---------------------------------------------------------------------------

DtuListModel::DtuListModel(IRequestRunner& runner) : runner_(runner) {}

// The placeholders go in first, so they remain when the load is skipped or fails.
void DtuListModel::Init() {
  rows = PlaceholderRows(kPlaceholderRows, 3);
  LoadQuietly();
}


// Replaces the whole table. The order number, name, id is fixed: SelectedId and BeginOpen read the
// id from column 2, and BeginOpen reads the name from column 1.
void DtuListModel::Fill(const CloudReply& reply) {
  const std::vector<DtuEntry> list = ReadDtuList(reply.root);
  rows.clear();
  for (std::size_t i = 0; i < list.size(); ++i)
    rows.push_back(QStringList{QString::number(i + 1), list[i].name, list[i].id});
}

void DtuListModel::LoadQuietly() {
  if (g_LoggedIn.load() == 0) return;
  // One copy serves both the test and the request, so the name sent is the one found not empty.
  const QString user = g_UserName.get();
  if (user.isEmpty()) return;
  RequestStyle style = QuietStyle();
  // Turns the connectivity message back on: an unreachable server is reported, while a refusal
  // stays silent.
  style.sayUnreachable = true;
  const RequestResult r = RunRequest(runner_, ReadDtuRequest(user), style);
  if (r.accepted()) Fill(r.reply);
}

bool DtuListModel::UserNamePresent() {
  if (!g_UserName.isEmpty()) return true;
  SayAccountAbnormal();
  return false;
}

// An empty optional means that the reason has already been shown, so callers return without a
// message of their own.
std::optional<QString> DtuListModel::SelectedId(int selectedRow) {
  if (selectedRow < 0 || selectedRow >= static_cast<int>(rows.size())) {
    SaySelectDevice();
    return std::nullopt;
  }
  const QString id = rows[static_cast<std::size_t>(selectedRow)].value(2);
  if (id.isEmpty()) {
    SaySelectDtuData();
    return std::nullopt;
  }
  return id;
}

// The && stops at the first failed check, so a user who is not logged in does not also get the
// account message.
bool DtuListModel::CanBind() { return LoggedIn() && UserNamePresent(); }

// Makes no login or name check itself; CanBind is the test for both and has to come first.
void DtuListModel::Bind(const QString& name, const QString& id, const QString& password) {
  const RequestResult r =
      RunRequest(runner_, BindDtuRequest(g_UserName.get(), name, id, password),
                 AccountStyle(QStringLiteral("DTU绑定失败！"), QStringLiteral("Failed to bind the DTU!")));
  if (!r.accepted()) return;
  // The accepted reply itself carries the list after the change, so no second read is needed.
  Fill(r.reply);
  Say(QStringLiteral("DTU绑定成功！"), QStringLiteral("DTU binding successfully!"));
}

void DtuListModel::Unbind(int selectedRow) {
  if (!LoggedIn()) return;
  const std::optional<QString> id = SelectedId(selectedRow);
  // A missing id ends the test before UserNamePresent runs, so the selection message is not
  // followed by the account message.
  if (!id || !UserNamePresent()) return;
  const RequestResult r =
      RunRequest(runner_, UnbindDtuRequest(g_UserName.get(), *id),
                 AccountStyle(QStringLiteral("DTU解除绑定失败！"), QStringLiteral("DTU unbinding failure!")));
  if (!r.accepted()) return;
  Fill(r.reply);
  Say(QStringLiteral("DTU解除绑定成功！"), QStringLiteral("DTU unbinding success!"));
}

void DtuListModel::Read() {
  if (!LoggedIn() || !UserNamePresent()) return;
  const RequestResult r =
      RunRequest(runner_, ReadDtuRequest(g_UserName.get()),
                 AccountStyle(QStringLiteral("DTU信息读取失败！"), QStringLiteral("Failed to read the DTU information!")));
  if (!r.accepted()) return;
  Fill(r.reply);
  Say(QStringLiteral("DTU信息读取成功！"), QStringLiteral("DTU information read successfully!"));
}

void DtuListModel::Restart(int selectedRow) {
  if (!LoggedIn()) return;
  const std::optional<QString> id = SelectedId(selectedRow);
  if (!id || !UserNamePresent()) return;
  const RequestResult r = RunRequest(
      runner_, RestartDtuRequest(g_UserName.get(), *id),
      AccountStyle(QStringLiteral("DTU重启命令发送失败！"), QStringLiteral("DTU restart command sent failure!")));
  if (!r.accepted()) return;
  // The rows stay as they are, since a restart does not change which DTUs are bound.
  Say(QStringLiteral("DTU重启命令发送成功！"), QStringLiteral("DTU restart command sent successfully!"));
}

// A position outside the rows is ignored without a message, while an empty id is reported. Both
// outputs are already written in that second case, so they count only when the result is true.
bool DtuListModel::BeginOpen(int hitRow, QString& id, QString& name) {
  if (!LoggedIn()) return false;
  if (hitRow < 0 || hitRow >= static_cast<int>(rows.size())) return false;
  const QStringList& row = rows[static_cast<std::size_t>(hitRow)];
  id = row.value(2);
  name = row.value(1);
  if (id.isEmpty()) {
    SayDtuIdAbnormal();
    return false;
  }
  return true;
}

bool DtuListModel::VerifyPassword(const QString& id, const QString& password) {
  const RequestResult r = RunRequest(runner_, VerifyDtuPasswordRequest(id, password),
                                     AccountStyle(QStringLiteral("用户操作密码验证失败！"),
                                                  QStringLiteral("User operation password verification failed!")));
  return r.accepted();
}

// ---------------------------------------------------------------------------
// CDevAddDlg
// ---------------------------------------------------------------------------

const QStringList& ModelBoxEntries(int deviceType) {
  // The position in the array is the device type, 0 to 3; another value falls back to entry 0, so
  // the index stays in range. Being static, the lists outlive the returned reference.
  static const std::array<QStringList, 4> kEntries{
      QStringList{"QX71", "RM44"}, QStringList{"VT31"}, QStringList{"PK21", "PK23", "PK25", "PK40"},
      QStringList{"DVP"}};
  return kEntries[static_cast<std::size_t>(deviceType >= 0 && deviceType <= 3 ? deviceType : 0)];
}

// Compares whole names with their case: "PK21" is found, "pk21" falls through to the inverter
// type. The servo list holds more names than the model box offers; Init adds such a stored model
// to its box.
uint8_t DeviceTypeOfModel(const QString& model) {
  static const QStringList kServo{"VT31", "VT31-E", "VN26"};
  static const QStringList kPlc{"PK21", "PK23", "PK25", "PK40"};
  if (kServo.contains(model)) return kServoType;
  if (kPlc.contains(model)) return kPlcType;
  if (model == u"DVP") return kOtherPlcType;
  return kInverterType;  // the inverter models and anything else
}

// Fills the boxes from the stored fields, so these have to be set before the call. The texts are
// taken by position, and value() gives an empty string where one is missing.
void DevAddModel::Init(const QStringList& texts) {
  title = addMode ? texts.value(0) : texts.value(1);
  typeItems = QStringList{texts.value(7), texts.value(8), texts.value(9), texts.value(10)};
  typeSelection = deviceType >= 1 && deviceType <= 3 ? deviceType : 0;
  const int type = typeSelection;
  // Refills each box from the standard list, which also removes a model that an earlier Init had
  // appended.
  for (int b = 0; b < 4; ++b) {
    modelItems[static_cast<std::size_t>(b)] = ModelBoxEntries(b);
    modelSelection[static_cast<std::size_t>(b)] = 0;
  }
  const QString& stored = models[static_cast<std::size_t>(type)];
  QStringList& items = modelItems[static_cast<std::size_t>(type)];
  if (!stored.isEmpty()) {
    // A stored model that the list lacks is appended, so that it can be selected and accepted
    // unchanged. With "VT31-E" stored for type 1 the box holds VT31 and VT31-E, and the selection
    // is 1.
    if (!items.contains(stored)) items << stored;
    modelSelection[static_cast<std::size_t>(type)] = static_cast<int>(items.indexOf(stored));
  }
  visibleModelBox = type;
  // Values other than 0 and 2 select entry 1, the same fallback that ProtocolText uses.
  protocolSelection = protocol == 0 || protocol == 2 ? protocol : 1;
  prevDeviceType = deviceType;
}

void DevAddModel::OnDeviceTypeChange(int selection) {
  typeSelection = selection;
  deviceType = selection >= 0 && selection <= 3 ? static_cast<uint8_t>(selection) : 0;
  // Choosing the same type again keeps its model selection; a different type shows its own box at
  // the first entry. A selection outside 0 to 3, such as -1, counts as type 0.
  if (deviceType != prevDeviceType) {
    visibleModelBox = deviceType;
    modelSelection[deviceType] = 0;
    prevDeviceType = deviceType;
  }
}

void DevAddModel::OnModelChange(int box, int selection) {
  if (box < 0 || box > 3) return;
  modelSelection[static_cast<std::size_t>(box)] = selection;
  // The stored index falls back to 0 outside 0 to 10, while modelSelection keeps the raw value,
  // from which Accept derives the index again.
  modelIndex = selection >= 0 && selection <= 10 ? static_cast<uint8_t>(selection) : 0;
}

void DevAddModel::OnProtocolChange(int selection) {
  protocolSelection = selection;
  protocol = selection >= 0 && selection <= 2 ? static_cast<uint8_t>(selection) : 1;
}

// Derives the fields from the current selections instead of relying on the change handlers, so the
// result is right even when the user changed nothing.
void DevAddModel::Accept() {
  deviceType = typeSelection >= 0 && typeSelection <= 3 ? static_cast<uint8_t>(typeSelection) : 0;
  const int sel = modelSelection[deviceType];
  const QStringList& items = modelItems[deviceType];
  modelIndex = sel >= 0 && sel <= 10 ? static_cast<uint8_t>(sel) : 0;
  // With no usable selection (-1 or past the end) the model stored for this type stays.
  if (sel >= 0 && sel < items.size()) models[deviceType] = items[sel];
  protocol = protocolSelection >= 0 && protocolSelection <= 2 ? static_cast<uint8_t>(protocolSelection) : 1;
}

QString DevAddModel::ChosenModel() const { return models[deviceType <= 3 ? deviceType : 0]; }

QString DevAddModel::ProtocolText() const {
  if (protocol == 0) return QStringLiteral("false");
  if (protocol == 2) return QStringLiteral("tcp");
  return QStringLiteral("true");
}

// Must run before Init, which turns these fields into box selections.
void DevAddModel::PresetFromRow(const QString& name, const QString& model, const QString& number,
                                const QString& protocolName) {
  portName = name;
  portNumber = number;
  protocol = ProtocolModeFor(protocolName);
  // The type has to be known before the next line, because it picks the slot for the model: "PK23"
  // goes to the PLC slot and leaves the other three as they were.
  deviceType = DeviceTypeOfModel(model);
  models[deviceType] = model;
}

// ---------------------------------------------------------------------------
// CDevInfoDlg
// ---------------------------------------------------------------------------

DevInfoModel::DevInfoModel(QString id, QString name, IRequestRunner& runner)
    : dtuId(std::move(id)), dtuName(std::move(name)), runner_(runner) {}

void DevInfoModel::Init(const QStringList& texts) {
  portConnected = false;
  title = dtuName;
  // Both ends are included: rows(22, 28) yields the seven baud rate entries.
  auto rows = [&](int from, int to) {
    QStringList l;
    for (int i = from; i <= to; ++i) l << texts.value(i);
    return l;
  };
  boxItems[kWorkMode] = QStringList{texts.value(17), texts.value(18), QStringLiteral("4G"), texts.value(19)};
  boxItems[kTransferMode] = QStringList{texts.value(20), texts.value(21), QStringLiteral("TCP")};
  boxItems[kBaudRate] = rows(22, 28);
  boxItems[kDataBits] = rows(29, 30);
  boxItems[kCheckBit] = rows(31, 33);
  boxItems[kStopBits] = rows(34, 35);
  for (int p = 0; p < kDtuParamCount; ++p)
    boxSelection[static_cast<std::size_t>(p)] = DtuSelectionForCode(static_cast<DtuParam>(p), codes[static_cast<std::size_t>(p)]);
  titleOkSuffix = texts.value(36);
  titleFailSuffix = texts.value(37);
  ports = PlaceholderRows(kPlaceholderRows, 5);
}

// Parameters come first, since reading them makes this the chosen DTU. The port list is loaded
// even when that read fails.
void DevInfoModel::OnTimer() {
  ReadParams(true);
  LoadPortsQuietly();
}

// Builds the title from dtuName each time, so suffixes do not pile up over repeated reads.
void DevInfoModel::SetTitle(bool ok) { title = dtuName + (ok ? titleOkSuffix : titleFailSuffix); }

// quiet silences the checks and the success message, but the title still shows whether the read
// worked.
void DevInfoModel::ReadParams(bool quiet) {
  if (!LoggedIn(!quiet)) {
    SetTitle(false);
    return;
  }
  if (dtuId.isEmpty()) {
    if (!quiet) SaySelectDtuData();
    SetTitle(false);
    return;
  }
  const QString user = g_UserName.get();
  if (user.isEmpty()) {
    if (!quiet) SayAccountAbnormal();
    SetTitle(false);
    return;
  }
  RequestStyle style = quiet ? QuietStyle()
                             : DevInfoStyle(QStringLiteral("DTU信息读取失败！"), QStringLiteral("DTU information read failed!"));
  // For the quiet read a failed connectivity check is reported, whereas an answer missing after a
  // good check stays silent.
  if (quiet) {
    style.sayUnreachable = true;
    style.openFailure = OpenFailureMessage::None;
  }
  const RequestResult r = RunRequest(runner_, GetDtuParamsRequest(user, dtuId), style);
  // RunRequest has already reported this case; the title keeps its former text, because nothing
  // was sent to the DTU.
  if (r.outcome == RequestOutcome::Unreachable) return;
  if (!r.accepted()) {
    SetTitle(false);
    return;
  }
  const DtuParamCodes read = DtuCodesFromReply(r.reply.root);
  for (int p = 0; p < kDtuParamCount; ++p) boxSelection[static_cast<std::size_t>(p)] = read[static_cast<std::size_t>(p)];
  SetTitle(true);
  if (!quiet) Say(QStringLiteral("DTU信息读取成功！"), QStringLiteral("DTU information read successfully!"));
  // A DTU becomes the chosen one only after its parameters were read. If it differs from the one
  // before, ChooseDtu also drops the port and the connected state; a repeated read of the same DTU
  // leaves them alone.
  ChooseDtu(dtuId, dtuName);
}

void DevInfoModel::WriteParams() {
  if (!LoggedIn()) {
    SetTitle(false);
    return;
  }
  if (dtuId.isEmpty()) {
    SaySelectDtuData();
    return;
  }
  const QString user = g_UserName.get();
  if (user.isEmpty()) {
    SayAccountAbnormal();
    return;
  }
  // The box positions become codes first, because the wire values are built from the complete set.
  // codes therefore holds the values last sent, whether accepted or not.
  for (int p = 0; p < kDtuParamCount; ++p)
    codes[static_cast<std::size_t>(p)] =
        DtuCodeFromSelection(static_cast<DtuParam>(p), boxSelection[static_cast<std::size_t>(p)]);
  const DtuParamWire w = DtuWireFromCodes(codes);
  const RequestResult r = RunRequest(
      runner_,
      SetDtuParamsRequest(user, dtuId, w.workModule, w.isRtu, w.baudRate, w.dataBit, w.checkBit, w.stopBit),
      DevInfoStyle(QStringLiteral("DTU设置失败！"), QStringLiteral("DTU setting failure!")));
  if (r.outcome == RequestOutcome::Unreachable) return;
  if (!r.accepted()) {
    SetTitle(false);
    return;
  }
  Say(QStringLiteral("DTU设置成功！请重启DTU."), QStringLiteral("DTU setting successfully! Please Reboot DTU."));
  SetTitle(true);
}

void DevInfoModel::Restart() {
  if (!LoggedIn()) {
    SetTitle(false);
    return;
  }
  if (dtuId.isEmpty()) {
    SaySelectDtuData();
    return;
  }
  const QString user = g_UserName.get();
  if (user.isEmpty()) {
    SayAccountAbnormal();
    return;
  }
  const RequestResult r = RunRequest(
      runner_, RestartDtuRequest(user, dtuId),
      DevInfoStyle(QStringLiteral("DTU重启命令发送失败！"), QStringLiteral("DTU restart command sent failure!")));
  if (r.outcome == RequestOutcome::Unreachable) return;
  if (!r.accepted()) {
    SetTitle(false);
    return;
  }
  // Accepted means that the command went out; nothing here waits for the DTU to come back.
  Say(QStringLiteral("DTU重启命令发送成功！"), QStringLiteral("DTU restart command sent successfully!"));
  SetTitle(true);
}

// Replaces the whole table. Columns 1 to 4 are name, type, id and protocol, the positions from
// which BeginModify, DeletePort and SelectPort read.
void DevInfoModel::FillPorts(const CloudReply& reply) {
  const std::vector<PortEntry> list = ReadPortList(reply.root, reply.msg);
  ports.clear();
  for (std::size_t i = 0; i < list.size(); ++i)
    ports.push_back(QStringList{QString::number(i + 1), list[i].name, list[i].type, list[i].id, list[i].protocol});
}

void DevInfoModel::LoadPortsQuietly() {
  // The user name is not tested, because the port list is requested by the DTU's id alone.
  if (g_LoggedIn.load() == 0 || dtuId.isEmpty()) return;
  RequestStyle style = QuietStyle();
  style.sayUnreachable = true;
  style.openFailure = OpenFailureMessage::None;
  const RequestResult r = RunRequest(runner_, GetPortListRequest(dtuId), style);
  if (r.accepted()) FillPorts(r.reply);
}

void DevInfoModel::RefreshPorts() {
  if (!LoggedIn()) return;
  if (dtuId.isEmpty()) {
    SayDtuIdAbnormal();
    return;
  }
  const RequestResult r = RunRequest(runner_, GetPortListRequest(dtuId),
                                     DevInfoStyle(QStringLiteral("DTU下设备信息读取失败！"),
                                                  QStringLiteral("Failure of device information reading under DTU!")));
  if (!r.accepted()) return;
  FillPorts(r.reply);
  Say(QStringLiteral("驱动器信息读取成功！"), QStringLiteral("Drive information read successfully!"));
}

bool DevInfoModel::CanAddPort() {
  if (!LoggedIn()) return false;
  if (dtuId.isEmpty()) {
    SayDtuIdAbnormal();
    return false;
  }
  return true;
}

// Adding and modifying send the same request; add only decides whether success is announced. The
// editor needs its Accept first, since ChosenModel reads the accepted model and not the box
// selection.
void DevInfoModel::SendPort(const DevAddModel& editor, bool add) {
  const RequestResult r = RunRequest(
      runner_,
      SetPortInfoRequest(dtuId, editor.portNumber, editor.portName, editor.ChosenModel(), editor.ProtocolText()),
      DevInfoStyle(QStringLiteral("设备增加失败！"), QStringLiteral("Add device failure!")));
  if (!r.accepted()) return;
  // The reply carries the port list after the change, so the table is current without another
  // request.
  FillPorts(r.reply);
  if (add) Say(QStringLiteral("设备增加成功！"), QStringLiteral("Add device successfully!"));
}

std::optional<DevAddModel> DevInfoModel::BeginModify(int selectedRow) {
  if (!LoggedIn()) return std::nullopt;
  if (!ValidSelection(selectedRow)) {
    SaySelectDevice();
    return std::nullopt;
  }
  const QStringList& row = ports[static_cast<std::size_t>(selectedRow)];
  // An empty name marks a placeholder row, which has no device to modify.
  if (row.value(1).isEmpty()) {
    Say(QStringLiteral("设备异常！"), QStringLiteral("Device is abnormal, please check!"));
    return std::nullopt;
  }
  DevAddModel editor;
  editor.addMode = false;
  // Requests name a port by its number, so the number is locked here: a changed one would no
  // longer mean the selected device.
  editor.numberReadOnly = true;
  editor.PresetFromRow(row.value(1), row.value(2), row.value(3), row.value(4));
  return editor;
}

void DevInfoModel::DeletePort(int selectedRow) {
  if (!LoggedIn()) return;
  if (!ValidSelection(selectedRow)) {
    SaySelectDevice();
    return;
  }
  // Column 3 is the port number, which together with dtuId tells the server which device to
  // delete.
  const QString number = ports[static_cast<std::size_t>(selectedRow)].value(3);
  if (dtuId.isEmpty()) {
    SayDtuIdAbnormal();
    return;
  }
  const RequestResult r = RunRequest(runner_, DelPortInfoRequest(dtuId, number),
                                     DevInfoStyle(QStringLiteral("设备删除失败！"), QStringLiteral("Device deletion failure!")));
  if (!r.accepted()) return;
  FillPorts(r.reply);
  Say(QStringLiteral("设备删除成功！"), QStringLiteral("Device deletion successfully!"));
}

// Connects in steps: texts from the row, a read of the model register through the server, decoding
// of the reply, then the session. A return before ApplyPortSelection leaves the session's former
// selection untouched.
bool DevInfoModel::SelectPort(int hitRow) {
  if (!LoggedIn()) return false;
  if (!ValidSelection(hitRow)) return false;
  const QStringList& row = ports[static_cast<std::size_t>(hitRow)];
  const QString name = row.value(1), model = row.value(2), number = row.value(3), protocolName = row.value(4);
  // Set before the checks, so it holds the row last tried, even when the connection then fails.
  chosen = {name, model, number, protocolName};
  if (dtuId.isEmpty()) {
    SayDtuIdAbnormal();
    return false;
  }
  // An empty text means that there is no register to read for this model, so the attempt ends
  // before a request.
  const QString registerText = ModelRegisterTextFor(model);
  if (registerText.isEmpty()) {
    Say(commtext::kDeviceNotRecognized);
    return false;
  }
  const QString protocolText = ProtocolTextFor(protocolName);
  const RequestResult r =
      RunRequest(runner_, ScanModelRegisterRequest(dtuId, number, protocolText, registerText),
                 DevInfoStyle(commtext::kConnectionFailed.Zh(), commtext::kConnectionFailed.En()));
  if (!r.accepted()) return false;
  const uint8_t mode = ProtocolModeFor(protocolName);
  // Stays 500 for mode 2, whose reply is not decoded; for ASCII and RTU the value read from the
  // drive replaces it.
  uint16_t modelCode = 500;
  if (mode != 2) {
    // An accepted request only says that the server answered. The drive's own reply is in msg and
    // can still fail its check or report a communication failure, so it is tested separately.
    const ModelProbe probe = DecodeModelReply(r.reply.msg, mode);
    if (probe.status == ProbeStatus::CheckFailed) {
      Say(commtext::kCheckError);
      return false;
    }
    if (probe.status == ProbeStatus::CommFailed) {
      Say(commtext::kCommFailed);
      return false;
    }
    modelCode = ModelCodeFromRegisterValue(probe.value);
  }
  // Filled after the last failure exit and applied in one call, so that port, protocol and model
  // code come from the same attempt.
  PortSelection s;
  s.dtuId = dtuId;
  s.dtuName = dtuName;
  s.portId = number;
  s.protocolText = protocolText;
  s.modelRegisterText = registerText;
  s.protocolMode = mode;
  s.modelCode = modelCode;
  ApplyPortSelection(s);
  Say(commtext::kDeviceConnected);
  portConnected = true;
  return true;
}

}  // namespace cloud
