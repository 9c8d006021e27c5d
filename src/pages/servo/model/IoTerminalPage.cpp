// The servo IO terminal page: one function list and one logic list per
// terminal, bound to the bytes of the assignment groups (function k at byte
// k, logic at byte 8 + k), written as the terminal registers' low and high
// bytes. Upload reads the 19 registers 0x0197-0x01A9 in one plain read;
// download takes the function lists (a code the model's list lacks gives
// 0; a logic byte no item has is kept), reads the bracket word 0x01F9 and,
// when it is 1, sets it to 0 around the two block writes and back to 1
// afterwards, also when a block write failed. The live monitor and the
// forcing are the page's extension (IoPanel.h).
#include "core/SharedTables.h"
#include "pages/servo/model/IoPanel.h"
#include "pages/servo/model/IoTerminal.h"
#include "pages/servo/model/ServoPages.h"
#include "project/ProjectStore.h"

#include <array>

namespace pages::servo {

namespace io_terminal_page {
namespace {

using namespace io;

// The function items of the three models, stored as their code.
template <std::size_t N>
constexpr std::array<ListEntry, N> FunctionItems(std::initializer_list<std::array<int, 3>> models) {
  std::array<ListEntry, N> out{};
  std::size_t k = 0;
  for (const std::array<int, 3>& m : models) {
    // {model, first row, count}
    for (int c = 0; c < m[2]; ++c) out[k++] = RowFor(m[1] + c, c, Only(m[0]));
  }
  return out;
}
constexpr auto kDiItems = FunctionItems<34 + 36 + 36>({{0, 13, 34}, {1, 68, 36}, {2, 121, 36}});
constexpr auto kDoItems = FunctionItems<15 + 17 + 14>({{0, 47, 15}, {1, 104, 17}, {2, 157, 14}});
constexpr ListEntry kLogicItems[] = {Row(62, 0), Row(63, 1)};

// Access slots: DI functions 0-7, DI logic 8-15, DO functions 16-20, DO logic 21-25.
Access Byte(std::array<uint8_t, 16>& bytes, std::size_t k) {
  return Access{[&bytes, k] { return static_cast<double>(bytes[k]); },
                [&bytes, k](double v) { bytes[k] = static_cast<uint8_t>(v); }};
}
const Access kIoAccess[] = {
    Byte(g_ServoDiAssign, 0),  Byte(g_ServoDiAssign, 1),  Byte(g_ServoDiAssign, 2),  Byte(g_ServoDiAssign, 3),
    Byte(g_ServoDiAssign, 4),  Byte(g_ServoDiAssign, 5),  Byte(g_ServoDiAssign, 6),  Byte(g_ServoDiAssign, 7),
    Byte(g_ServoDiAssign, 8),  Byte(g_ServoDiAssign, 9),  Byte(g_ServoDiAssign, 10), Byte(g_ServoDiAssign, 11),
    Byte(g_ServoDiAssign, 12), Byte(g_ServoDiAssign, 13), Byte(g_ServoDiAssign, 14), Byte(g_ServoDiAssign, 15),
    Byte(g_ServoDoAssign, 0),  Byte(g_ServoDoAssign, 1),  Byte(g_ServoDoAssign, 2),  Byte(g_ServoDoAssign, 3),
    Byte(g_ServoDoAssign, 4),  Byte(g_ServoDoAssign, 8),  Byte(g_ServoDoAssign, 9),  Byte(g_ServoDoAssign, 10),
    Byte(g_ServoDoAssign, 11), Byte(g_ServoDoAssign, 12),
};

// A terminal's list: a byte of its register (shift 0 the function, 8 the
// logic), kept in access slot `slot`; shown on `shown` models only (every
// model has it, so a download writes every terminal).
constexpr ValueSpec TerminalList(int id, int slot, uint16_t address, int shift, ListSpec list, Models shown) {
  ValueSpec v = List(id, "", project::FieldId{}, list).Accessed(slot).ShownFor(shown);
  v.reg.address = address;
  v.reg.width = 8;
  v.reg.shift = static_cast<uint8_t>(shift);
  return v;
}
// A function list: a code no item has shows item 0 (a code the model's
// list lacks but another model's has shows no item); no selection stores 0.
constexpr ListSpec FunctionList(std::span<const ListEntry> items) { return ListSpec{items, 0, 0}; }
// A logic list: a byte above 1 shows the terminal's default and stays
// stored until this list is chosen in.
constexpr ListSpec LogicList(int fallback) {
  ListSpec l{kLogicItems, static_cast<uint8_t>(fallback), static_cast<uint8_t>(fallback)};
  l.keepsUnlisted = true;
  return l;
}

constexpr Models kAllTerminals = Only(0, 1);
constexpr Models Shown(int k, int shownOnModel2) { return k < shownOnModel2 ? kAnyModel : kAllTerminals; }

constexpr std::array<ValueSpec, 26> MakeValues() {
  std::array<ValueSpec, 26> v{};
  for (int k = 0; k < kDiCount; ++k) {
    const auto a = static_cast<uint16_t>(kDiRegister + k);
    v[static_cast<std::size_t>(k)] =
        TerminalList(kDiFunctionIds[k], k, a, 0, FunctionList(kDiItems), Shown(k, 5)).Captioned(kDiPinIds[k]);
    v[static_cast<std::size_t>(8 + k)] =
        TerminalList(kDiLogicIds[k], 8 + k, a, 8, LogicList(DiDefaultLogic(k)), Shown(k, 5)).Captioned(kDiPinIds[k]);
  }
  for (int k = 0; k < kDoCount; ++k) {
    const auto a = static_cast<uint16_t>(kDoRegister + k);
    v[static_cast<std::size_t>(16 + k)] =
        TerminalList(kDoFunctionIds[k], 16 + k, a, 0, FunctionList(kDoItems), Shown(k, 4)).Captioned(kDoPinIds[k]);
    v[static_cast<std::size_t>(21 + k)] =
        TerminalList(kDoLogicIds[k], 21 + k, a, 8, LogicList(1), Shown(k, 4)).Captioned(kDoPinIds[k]);
  }
  return v;
}
constexpr auto kIoValues = MakeValues();

constexpr Models kModel0 = Only(0);
constexpr Models kModels01 = Only(0, 1);
constexpr LabelSpec kIoLabels[] = {
    HiddenLabel(1114, 2),
    Label(1115, 3, kModel0), Label(1116, 4, kModel0), Label(1117, 5),
    Label(1118, 6, kModel0), Label(1119, 7, kModel0), Label(1120, 8),
    Label(1121, 9), Label(1122, 10),
    // The terminals' pins.
    FixedLabel(9351, Same("（DI1）CN3-18")), FixedLabel(9352, Same("（DI2）CN3-19")),
    FixedLabel(9353, Same("（DI3）CN3-20")), FixedLabel(9354, Same("（DI4）CN3-21")),
    FixedLabel(9355, Same("（DI5）CN3-22")), FixedLabel(1125, Same("（DI6）CN3-38"), kModels01),
    FixedLabel(1126, Same("（DI7）CN3-39"), kModels01), FixedLabel(1127, Same("（DI8）CN3-13,14"), kModels01),
    FixedLabel(9356, Same("（DO1）CN3-9,10")), FixedLabel(9357, Same("（DO2）CN3-26,11")),
    FixedLabel(9358, Same("（DO3）CN3-41,42")), FixedLabel(1129, Same("（DO4）CN3-31,32")),
    FixedLabel(1130, Same("（ALM）CN3-7,8"), kModels01),
    // The connector's further pins, by model.
    FixedLabel(1131, Same("（AS1,AGND）CN3-23,40"), kModel0),
    FixedLabel(1132, Same("（AS2,AGND）CN3-25,40"), kModel0),
    FixedLabel(1562, Same("（PULS,/PULS）CN3-44,15"), kModel0),
    FixedLabel(1562, Same("（PULS,/PULS）CN3-20,7"), Only(2)),
    FixedLabel(1561, Same("（PL2）CN3-43"), kModel0),
    FixedLabel(1123, Same("（SIGN,/SIGN）CN3-12,27"), kModel0),
    FixedLabel(1123, Same("（SIGN,/SIGN）CN3-19,6"), Only(2)),
    FixedLabel(1124, Same("（PL1）CN3-28"), kModel0),
    FixedLabel(1563, Same("（HPULS+,HPULS-）CN3-4,3"), kModels01),
    FixedLabel(1564, Same("（GND）CN3-24"), kModels01),
    FixedLabel(1565, Same("（HSIGN+,HSIGN-）CN3-5,6"), kModels01),
    FixedLabel(1566, Same("（GND）CN3-24"), kModels01),
};

// The inputs down the left, the outputs down the right, each terminal's
// row led by its force button and its pin, which names the lists after it
// (state, logic, function);
// under them the connector's further pins, the command values with their
// units, the legend and the mode buttons. The mode buttons stand in a
// column of their own (group 5) across the rows beside them, so that the
// command rows a model lacks take no room.
constexpr GroupSpec kIoGroups[] = {
    Group(1, 0, 0), Group(2, 0, 1), Group(3, 1, 0), Group(4, 1, 1), Group(5, 0, 3).In(4).Span(5, 1).Unframed(),
};
constexpr std::array<CellSpec, 8 * 5 + 5 * 5 + 10 + 9 + 4 + 3> MakeCells() {
  std::array<CellSpec, 8 * 5 + 5 * 5 + 10 + 9 + 4 + 3> c{};
  std::size_t n = 0;
  for (int k = 0; k < kDiCount; ++k) {
    c[n++] = ControlAt(kDiForceIds[k], 1, k, 0);
    c[n++] = LabelAt(kDiPinIds[k], 1, k, 1);
    c[n++] = ControlAt(kDiStateIds[k], 1, k, 2);
    c[n++] = ValueAt(kDiLogicIds[k], 1, k, 3);
    c[n++] = ValueAt(kDiFunctionIds[k], 1, k, 4);
  }
  for (int k = 0; k < kDoCount; ++k) {
    c[n++] = ControlAt(kDoForceIds[k], 2, k, 0);
    c[n++] = LabelAt(kDoPinIds[k], 2, k, 1);
    c[n++] = ControlAt(kDoStateIds[k], 2, k, 2);
    c[n++] = ValueAt(kDoLogicIds[k], 2, k, 3);
    c[n++] = ValueAt(kDoFunctionIds[k], 2, k, 4);
  }
  constexpr int kFurther[] = {1131, 1132, 1562, 1561, 1123, 1124, 1563, 1564, 1565, 1566};
  for (int k = 0; k < 10; ++k) c[n++] = LabelAt(kFurther[k], 3, k / 2, k % 2);
  // Each command value between its caption and its unit.
  constexpr int kCommand[3][3] = {{1115, kSpeedCommandId, 1118},
                                  {1116, kTorqueCommandId, 1119},
                                  {1117, kPositionCommandId, 1120}};
  for (int k = 0; k < 3; ++k) {
    c[n++] = LabelAt(kCommand[k][0], 4, k, 0);
    c[n++] = ControlAt(kCommand[k][1], 4, k, 1);
    c[n++] = LabelAt(kCommand[k][2], 4, k, 2);
  }
  // Each legend patch beside the level it names.
  c[n++] = ControlAt(kHighPatchId, 4, 3, 0);
  c[n++] = LabelAt(1121, 4, 3, 1);
  c[n++] = ControlAt(kLowPatchId, 4, 4, 0);
  c[n++] = LabelAt(1122, 4, 4, 1);
  c[n++] = ControlAt(kMonitorButton, 5, 0, 0);
  c[n++] = ControlAt(kForceButton, 5, 1, 0);
  c[n++] = ControlAt(kExitButton, 5, 2, 0);
  return c;
}
constexpr auto kIoCells = MakeCells();

constexpr LockText kIoLockTexts[] = {
    {Lock::IoScan, {"请先停止IO状态监控扫描！", "Please stop IO status monitoring!"}},
};

constexpr Step kIoUpload[] = {
    Locks(kUploadLocks),
    Do(Op::Connected),
    Read(kDiRegister, 19, Io::Plain).Failing(Fail::CommError),
    Do(Op::Done),
};
// Variable 0: the bracket word as read.
constexpr Step kIoDownload[] = {
    Locks(kDownloadLocks),
    Do(Op::StoreLists),
    ReadVariable(kBracketRegister, 0),
    WriteWord(Io::Quiet, kBracketRegister, 0, Fail::CommError).WhileVariable(0, 1),
    Write(Io::Block, kDiRegister, kDiCount, Fail::CommError),
    Write(Io::Block, kDoRegister, kDoCount, Fail::CommError),
    WriteWord(Io::Quiet, kBracketRegister, 1, Fail::CommError).WhileVariable(0, 1).EvenAfterFailure(),
    Do(Op::Done),
};
constexpr Plan kIoUploads[] = {{kUploadButton, kIoUpload}};
constexpr Plan kIoDownloads[] = {{kDownloadButton, kIoDownload}};

constexpr int kIoSetKind = 65;

std::unique_ptr<PageExtension> MakeIoPanel(SettingPage& page) { return std::make_unique<IoPanel>(page); }

}  // namespace
}  // namespace io_terminal_page

namespace io {

QString DiSignalName(uint16_t model, int code) {
  const QStringList& names = ServoDiTable(model);
  return code >= 0 && code < names.size() ? names.at(code) : QString(QChar(0x2013));
}
QString DoSignalName(uint16_t model, int code) {
  const QStringList& names = ServoDoTable(model);
  return code >= 0 && code < names.size() ? names.at(code) : QString(QChar(0x2013));
}

}  // namespace io

const PageDescriptor kServoIoPage{
    .formClass = "CSIOSetFormView",
    .textKey = "SIOSET",
    .rows = 171,
    .dialogTemplate = 351,
    .models = Only(0, 1, 2),
    .labels = io_terminal_page::kIoLabels,
    .values = io_terminal_page::kIoValues,
    .uploads = io_terminal_page::kIoUploads,
    .downloads = io_terminal_page::kIoDownloads,
    .lockTexts = io_terminal_page::kIoLockTexts,
    .openFlagKind = io_terminal_page::kIoSetKind,
    .access = io_terminal_page::kIoAccess,
    .groups = io_terminal_page::kIoGroups,
    .cells = io_terminal_page::kIoCells,
    .extension = io_terminal_page::MakeIoPanel,
};

}  // namespace pages::servo
