// Motor parameter tuning: the motor data (Ho001-Ho018), the inertia
// identification's type and motion settings (Po008, Po009, Po014, Po015),
// the angle identification setting (So-25) and the drive's inertia ratio.
// Ho012, Ho016 and Ho018 are one word on model 2 and a pair elsewhere (so
// are their ranges and tooltips); Po015 is hidden on model 2 but read and
// written as stored.
//
// Upload: three block reads, each after the connection step; the second
// brings the inertia ratio along. Download: a saved text still "-"
// refuses, the ranges are checked Po009, Po014, Po015 first, the values
// and lists are stored and the project marked modified; after the
// connection step the drive's parameter write-enable word goes to its
// register, then 17 single writes on model 2 or six blocks elsewhere, and
// So-25 last by a reported write.
//
// The identification runs (Servo ON/OFF, the FWD and REV Tuning hold
// buttons) are the page's extension (TuningRuns.h).
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoSteps.h"
#include "pages/servo/model/TuningRuns.h"

#include "comm/CommMessages.h"
#include "comm/RegisterOps.h"
#include "comm/core/CommTexts.h"
#include "comm/transfer/DriveConstants.h"
#include "core/AppGlobals.h"

namespace pages::servo {

using project::FieldId;

namespace tuning_page {
namespace {

constexpr uint16_t Ho(int n) { return static_cast<uint16_t>(600 + n); }

constexpr Reg kPair{.width = 32};
constexpr Reg kSignedPair{.width = 32, .isSigned = true};
constexpr Reg kSignedWord{.isSigned = true};
constexpr UnitHint kLines = Unit(Text2{"线", "line"});

constexpr ListEntry kInertiaTypes[] = {Row(4, 0), Row(5, 1), Row(6, 2)};
constexpr ListEntry kAngleModes[] = {Row(7, 0), Row(8, 1), Row(9, 2), Row(10, 3), Row(11, 4)};

// The motor data keep their texts with the project ("-" until known).
const ValueSpec kTuneRaw[] = {
    SavedEdit(1853, "Ho001", FieldId::S86, 0, 0, 30000, Unit("0.1A")),
    SavedEdit(1854, "Ho002", FieldId::S87, 1, 0, 32000, Unit("r/min")),
    SavedEdit(1855, "Ho003", FieldId::S88, 2, 0, 32000, Unit("r/min")),
    SavedEdit(1856, "Ho004", FieldId::S89, 3, 1, 30, Unit("pairs")),
    SavedEdit(1857, "Ho005", FieldId::S90, 4, 0, 65535, Unit("0.001ohm")),
    SavedEdit(1858, "Ho006", FieldId::S91, 5, 0, 65535, Unit("0.000001H")),
    SavedEdit(1859, "Ho007", FieldId::S92, 6, 0, 65535, Unit("0.000001H")),
    SavedEdit(1860, "Ho008", FieldId::S93, 7, 0, 30000, Unit("0.1V/1000 r/min")),
    SavedEdit(1861, "Ho011", FieldId::S94, 8, 0, 30000, Unit("0.01kW")),
    // One word on model 2, a pair elsewhere.
    SavedEdit(1862, "Ho012", FieldId::S95, 9, 0, 30000, Unit("1E-6Kg*m2")).For(Only(2)),
    SavedEdit(1862, "Ho012", FieldId::S95, 9, 0, kPairMax, Unit("1E-6Kg*m2")).Register(kPair).For(Except(2)),
    SavedEdit(2493, "Ho016", FieldId::S227, 10, 0, 32000, kLines).For(Only(2)),
    SavedEdit(2493, "Ho016", FieldId::S227, 10, 0, kPairMax, kLines).Register(kPair).For(Except(2)),
    SavedEdit(1902, "Ho018", FieldId::S219, 11, -30000, 30000, Unit("N/A")).Register(kSignedWord).For(Only(2)),
    SavedEdit(1902, "Ho018", FieldId::S219, 11, -kPairMax, kPairMax, Unit("N/A")).Register(kSignedPair).For(Except(2)),
    MemberEdit(2209, "Po009", FieldId::S96, 10, 2000, Unit("ms")),
    MemberEdit(2211, "Po014", FieldId::S97, 200, 5000, Unit("ms")),
    SavedEdit(2210, "Po015", FieldId::S98, 12, 200, kPairMax, Unit("N/A")).Register(kPair).ShownFor(Except(2)),
    List(kTuneInertiaType, "Po008", FieldId::S85, {kInertiaTypes, 0, 0, true}).At(0x0008),
    List(kTuneAngleMode, "So-25", FieldId::S84, {kAngleModes, 0, 0, true}).At(SoRegister(25)),
    // The drive's inertia ratio in percent, read by the upload and at
    // opening; the runs show it (TuningRuns).
    Shown(kTuneRatio, "", FieldId{}, 0, {}).Local().Hidden().At(0x000D),
};
constexpr CaptionOf kTuneCaptions[] = {
    {1853, 1120}, {1854, 1121}, {1855, 1122}, {1856, 1123}, {1857, 1124}, {1858, 1125},
    {1859, 1126}, {1860, 1127}, {1861, 1129}, {1862, 1130}, {2493, 1131}, {1902, 1565},
    {2209, 1562}, {2211, 1563}, {2210, 1564}, {kTuneInertiaType, 1115}, {kTuneAngleMode, 1116},
};
const auto kTuneValues = WithCaptions(kTuneRaw, kTuneCaptions);

constexpr LabelSpec kTuneLabels[] = {
    Title(1114, 0),  Label(1115, 1),  Label(1116, 2),  Label(1117, 3),  Label(1120, 14), Label(1121, 15),
    Label(1122, 16), Label(1123, 17), Label(1124, 18), Label(1125, 19), Label(1126, 20), Label(1127, 21),
    Label(1129, 22), Label(1130, 23), Label(1131, 24), Label(1132, 25), Label(1561, 26), Label(1562, 27),
    Label(1563, 28), Label(1564, 29, Except(2)), Label(1565, 30),
};

// The identification choice, the motor data in two columns, the runs.
constexpr GroupSpec kTuneGroups[] = {Group(1, 0, 0, 1132), Group(2, 1, 0, 1561), Group(3, 0, 1).Span(2, 1)};
constexpr CellSpec kTuneCells[] = {
    FieldAt(kTuneInertiaType, 1, 0), FieldAt(kTuneAngleMode, 1, 1),
    FieldAt(1853, 2, 0), FieldAt(1854, 2, 1), FieldAt(1855, 2, 2), FieldAt(1856, 2, 3),
    FieldAt(1857, 2, 4), FieldAt(2209, 2, 5), FieldAt(2211, 2, 6), FieldAt(2210, 2, 7),
    FieldAt(1858, 2, 0, 3), FieldAt(1859, 2, 1, 3), FieldAt(1860, 2, 2, 3), FieldAt(1861, 2, 3, 3),
    FieldAt(1862, 2, 4, 3), FieldAt(2493, 2, 5, 3), FieldAt(1902, 2, 6, 3),
    ControlAt(kTuneServoOn, 3, 0, 0).Span(1, 2), ControlAt(kTuneServoOff, 3, 1, 0).Span(1, 2),
    ControlAt(kTuneForward, 3, 2, 0).Span(1, 2), ControlAt(kTuneReverse, 3, 3, 0).Span(1, 2),
    LabelAt(1117, 3, 4, 0), ControlAt(kTuneRatioText, 3, 4, 1), ControlAt(kTuneStatus, 3, 5, 0).Span(1, 2),
};

constexpr Step kTuneUpload[] = {
    Locks(kServoPageLocks), Do(Op::Connected), Read(Ho(1), 19),        Do(Op::Connected), Read(0x0008, 9),
    Do(Op::Connected),      Read(SoRegister(25)), Do(Op::MarkModified), Do(Op::Done),
};

// The drive's parameter write-enable word into its register before the
// motor data; a failure ends the download.
bool WriteEnable(StepContext& c) {
  const uint16_t word = comm::ReadDriveConstants().paramWriteEnableWord;
  if (c.ops.WriteServoRegister(comm::kParamWriteEnableRegister >> 8, comm::kParamWriteEnableRegister & 0xFF,
                               word >> 8, word & 0xFF)
          .ok()) {
    return true;
  }
  msg::Say(g_LanguageType.load(), commtext::B(commtext::kCommErrorCheck));
  return false;
}

constexpr Step BlockWrite(uint16_t address, int count) {
  return Write(Io::Block, address, count, Fail::CommError).For(Except(2));
}
constexpr Step SingleWrites(uint16_t address, int count = 1) { return ServoWrite(address, count).For(Only(2)); }

constexpr Step kTuneDownload[] = {
    Locks(kServoPageLocks),
    Do(Op::DashCheck),
    // Po009, Po014 and Po015 first, each stored as it passes; then the motor data.
    CheckRangeOf(2209),
    CheckRangeOf(2211),
    CheckRangeOf(2210),
    Do(Op::CheckRanges),
    Do(Op::StoreLists),
    Do(Op::MarkModified),
    Do(Op::Connected),
    Hook(WriteEnable),
    // Model 2: one request per register.
    SingleWrites(Ho(1), 8),
    SingleWrites(Ho(11), 2),
    SingleWrites(Ho(16)),
    SingleWrites(Ho(18)),
    SingleWrites(0x0008, 2),
    SingleWrites(0x000E, 3),
    // The other models: six blocks.
    BlockWrite(Ho(1), 8),
    BlockWrite(Ho(11), 3),
    BlockWrite(Ho(16), 2),
    BlockWrite(Ho(18), 2),
    BlockWrite(0x0008, 2),
    BlockWrite(0x000E, 3),
    Write(Io::Reported, SoRegister(25), 1, Fail::Silent),
    Do(Op::Done),
};
// The ratio at opening, with a drive (a failed read says so itself).
constexpr Step kTuneOpen[] = {Do(Op::IfConnected), Read(0x000D).Failing(Fail::Silent)};

constexpr Plan kTuneUploads[] = {{1974, kTuneUpload}};
constexpr Plan kTuneDownloads[] = {{1863, kTuneDownload}};

// A tuning button: the drive must still be in its tuning mode (its test-mode
// word's low byte 1); the release stops the move whatever the fault flag says.
bool LeftTuneMode(const PageEnv& e) { return (e.variables[0] & 0xFF) != 1; }
constexpr Step kTunePress[] = {
    Do(Op::Connected),
    ReadVariable(0x0229, 0),
    RefuseIf(LeftTuneMode, Of(commtext::kLeftTuneMode)),
};
// The release sends nothing itself: the runs send the stop behind the last
// move command, on the worker that sends the moves.
constexpr std::span<const Step> kTuneRelease{};
constexpr LockText kTuneHoldTexts[] = {{Lock::Connected, Of(commtext::kPleaseConnectServo)}};
constexpr HoldSpec kTuneHolds[] = {
    {.button = kTuneForward, .press = kTunePress, .release = kTuneRelease, .caption = Text2{"正向辨识", "FWD Tuning"},
     .lockTexts = kTuneHoldTexts},
    {.button = kTuneReverse, .press = kTunePress, .release = kTuneRelease, .caption = Text2{"反向辨识", "REV Tuning"},
     .lockTexts = kTuneHoldTexts},
};

}  // namespace
}  // namespace tuning_page

const PageDescriptor kServoTuningPage{
    .formClass = "CSPSFormView",
    .textKey = "SPS",
    .rows = 31,
    .dialogTemplate = 385,
    .models = Only(0, 1, 2),
    .labels = tuning_page::kTuneLabels,
    .values = tuning_page::kTuneValues,
    .uploads = tuning_page::kTuneUploads,
    .downloads = tuning_page::kTuneDownloads,
    .openFlagKind = 98,
    .openSteps = tuning_page::kTuneOpen,
    .groups = tuning_page::kTuneGroups,
    .cells = tuning_page::kTuneCells,
    .extension = MakeTuningRuns,
    .holds = tuning_page::kTuneHolds,
};

}  // namespace pages::servo
