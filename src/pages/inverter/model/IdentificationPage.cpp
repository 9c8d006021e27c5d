// The parameter identification page: the motor data the drive needs, the
// overheat protection mode, the identification method, and the five
// parameters the drive identifies. Besides upload and download, its start
// button runs the identification: the checks, the run state (a drive that
// runs refuses), F800 by the method, the start command, then the waiting
// dialog over the identification watch, and only when the drive finished
// the read-back of the five identified values.
//
// F801-F806 and F810 here are the page's own values, not the motor-1
// values of the motor pages: on this model they mean other things (poles,
// maximum speed).
#include "pages/inverter/model/IdentificationWatch.h"
#include "pages/inverter/model/InverterPages.h"
#include "pages/inverter/model/PageTexts.h"

#include "comm/RegisterOps.h"
#include "core/RuntimeFlags.h"

namespace pages::inverter {

using project::FieldId;

namespace identification_page {
namespace {

constexpr int kMethod = 1798;
constexpr int kStartButton = 1800;
constexpr int kReadBackPlan = 1801;

// The range message of the motor's current, inductances and resistances
// and of the base frequency: no blank before the English colon.
constexpr Text2 kMessageTightColon{COMMTEXT_RANGE_ZH("{code}", "{low}～{high}"),
                                   COMMTEXT_RANGE_EN("{code}", ":", "{low}～{high}")};

constexpr ListEntry kOverheatModes[] = {Row(18, 0), Row(19, 1)};
constexpr ListEntry kMethods[] = {Row(20, 0), Row(21, 1)};

constexpr ValueSpec kRawValues[] = {
    Edit(2073, "F801", FieldId::V349, 1, 0.4, 315.0, Unit("kW")),
    Edit(1783, "F802", FieldId::V350, 0, 220, 460, Unit("V")),
    Edit(1785, "F803", FieldId::V351, 1, 0.1, 6500.0, Unit("A"), kMessageTightColon),
    Edit(1787, "F804", FieldId::V352, 0, 2, 100, Unit("N/A")),
    Edit(1864, "F805", FieldId::V353, 0, 1, 4000, Unit("RPM")),
    Edit(1867, "F806", FieldId::V354, 0, 1, 4000, Unit("RPM")),
    Edit(1782, "F810", FieldId::V355, 2, 1.0, 600.0, Unit("Hz"), kMessageTightColon),
    Edit(1789, "FB42", FieldId::V356, 0, 1, 20, Unit("N/A")),
    Edit(1790, "F815", FieldId::V358, 2, 0.0, 650.0, Unit("mH"), kMessageTightColon),
    Edit(1792, "F816", FieldId::V359, 0, 0, 9999, Unit("V")),
    Edit(1794, "F817", FieldId::V360, 0, 0, 100, Unit("N/A")),
    Edit(1870, "F907", FieldId::V361, 2, 0.0, 650.0, Unit("mH"), kMessageTightColon),
    Edit(1872, "F910", FieldId::V362, 3, 0.001, 65.0, Unit("ohm"), kMessageTightColon),
    List(1874, "F704", FieldId::V357, {kOverheatModes, 0, 0, true}),
    // The method lives on the page only: the start writes F800 by it.
    List(kMethod, "", FieldId::V363, {kMethods, 0, 0, false, ListView::RadioColumn}).Register(Reg{0, 0, 8}),
};

constexpr CaptionOf kCaptions[] = {
    {2073, 1116}, {1783, 1117}, {1785, 1118}, {1787, 1119}, {1864, 1120}, {1867, 1121}, {1782, 1122},
    {1789, 1123}, {1874, 1124}, {1790, 1126}, {1870, 1127}, {1792, 1129}, {1872, 1130}, {1794, 1131},
    {kMethod, 1125},
};
constexpr auto kValues = WithCaptions(kRawValues, kCaptions);

constexpr LabelSpec kLabels[] = {
    Title(1114, 0),  Label(1115, 1),  Label(1116, 2),  Label(1117, 3),  Label(1118, 4),  Label(1119, 5),
    Label(1120, 6),  Label(1121, 7),  Label(1122, 8),  Label(1123, 9),  Label(1124, 10), Label(1125, 11),
    Label(1126, 12), Label(1127, 13), Label(1129, 14), Label(1130, 15), Label(1131, 16), Label(1132, 17),
};

// The motor data in two columns, the identified parameters, the method
// with the start button.
constexpr GroupSpec kGroups[] = {Group(1, 0, 0, 1115), Group(2, 1, 0, 1132), Group(3, 2, 0)};
constexpr CellSpec kCells[] = {
    FieldAt(2073, 1, 0, 0), FieldAt(1787, 1, 0, 2), FieldAt(1783, 1, 1, 0), FieldAt(1864, 1, 1, 2),
    FieldAt(1785, 1, 2, 0), FieldAt(1867, 1, 2, 2), FieldAt(1782, 1, 3, 0), FieldAt(1789, 1, 3, 2),
    FieldAt(1874, 1, 4, 0), FieldAt(1790, 2, 0, 0), FieldAt(1870, 2, 0, 2), FieldAt(1792, 2, 1, 0),
    FieldAt(1872, 2, 1, 2), FieldAt(1794, 2, 2, 0), FieldAt(kMethod, 3, 0, 0), ControlAt(kStartButton, 3, 0, 2),
};

constexpr Step kUpload[] = {
    Locks(kFaultScopeLocks), Do(Op::Connected), Read(0x0704),        Do(Op::Connected), Read(0x0801, 17),
    Do(Op::Connected),       Read(0x0907, 4),   Do(Op::Connected),   Read(0x0B2A),      Do(Op::MarkModified),
    Do(Op::Done),
};

// Fourteen reported writes, each after its connection check, then the run
// state says how the download closes.
constexpr Step WriteOne(uint16_t address) { return Write(Io::Reported, address, 1, Fail::Silent); }
constexpr Step kDownload[] = {
    Locks(kFaultScopeLocks), Do(Op::EmptyCheck), Do(Op::Validate), Do(Op::MarkModified),
    Do(Op::Connected), WriteOne(0x0801), Do(Op::Connected), WriteOne(0x0802), Do(Op::Connected), WriteOne(0x0803),
    Do(Op::Connected), WriteOne(0x0804), Do(Op::Connected), WriteOne(0x0805), Do(Op::Connected), WriteOne(0x0806),
    Do(Op::Connected), WriteOne(0x080A), Do(Op::Connected), WriteOne(0x0B2A), Do(Op::Connected), WriteOne(0x0704),
    Do(Op::Connected), WriteOne(0x080F), Do(Op::Connected), WriteOne(0x0810), Do(Op::Connected), WriteOne(0x0811),
    Do(Op::Connected), WriteOne(0x0907), Do(Op::Connected), WriteOne(0x090A), Do(Op::RunState),
};

// The run state read by the start, kept where the other pages look for it.
bool StoreRunState(StepContext& c) {
  g_DriveRunState.store(c.env.variables[0] & 0xFF);
  return true;
}
bool DriveNotIdle(const PageEnv& e) { return (e.variables[0] & 0xFF) != 0; }


constexpr Lock kStartLocks[] = {Lock::StatusScan, Lock::ScopeOrTrace, Lock::Connected, Lock::Fault};
constexpr LockText kStartTexts[] = {{Lock::Connected, Of(commtext::kConnectServoPlease)}};
constexpr Step kStart[] = {
    Locks(kStartLocks).Texts(kStartTexts),
    ReadVariable(0x1005, 0),
    Hook(StoreRunState),
    RefuseIf(DriveNotIdle, Text2{"驱动器无法进行参数辨识,请检查！", "The driver was unable to identify parameters!"}),
    // A start that ends short of its command (the drive did not take it, a
    // stop or a close cut it) gets F800 back at 0, so that the drive's next
    // run command does not identify; a start command that got no answer may
    // have started the drive: the identification's stop goes first, unless
    // a stop that cut the start went out already.
    WriteWord(Io::Reported, 0x0800, 1, Fail::CommError).When(IfValue(kMethod, 0)).TakenBackBy(0),
    WriteWord(Io::Reported, 0x0800, 2, Fail::CommError).When(UnlessValue(kMethod, 0)).TakenBackBy(0),
    WriteWord(Io::Reported, 0x2000, 1, Fail::Silent).StoppedBy(3),
};

constexpr Step kReadBack[] = {
    Do(Op::Connected), Read(0x080F, 3), Do(Op::Connected), Read(0x0907, 4), Do(Op::MarkModified), Do(Op::Done),
};

constexpr Plan kUploads[] = {{1796, kUpload}};
constexpr Plan kDownloads[] = {{1797, kDownload}};
constexpr int kIdentificationDialog = 720;
const Plan kCommands[] = {
    {.button = kStartButton,
     .steps = kStart,
     .tip = Text2{"参数辨识", "Para. Tuning"},
     .dialog = kIdentificationDialog,
     .then = kReadBackPlan,
     .watch = MakeIdentificationWatch,
     .watchKey = "TIP",
     .watchName = "CTipDlg",
     .stopOperation = StopIdentification},
    {.button = kReadBackPlan,
     .steps = kReadBack,
     .done = Text2{"参数辨识完成！", "Parameter identification is completed!"},
     .chained = true},
};

}  // namespace
}  // namespace identification_page

const PageDescriptor kIdentificationPage{
    .formClass = "CSPIFormView",
    .textKey = "SPI",
    .rows = 22,
    .dialogTemplate = 717,
    .labels = identification_page::kLabels,
    .values = identification_page::kValues,
    .uploads = identification_page::kUploads,
    .downloads = identification_page::kDownloads,
    .commands = identification_page::kCommands,
    .openFlagKind = 129,
    .groups = identification_page::kGroups,
    .cells = identification_page::kCells,
};

}  // namespace pages::inverter
