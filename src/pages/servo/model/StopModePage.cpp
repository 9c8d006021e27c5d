// Fault and protection, servo-OFF stop mode tab: the stop mode So-07 (three
// items) and the dynamic brake delay So-08. The delay is checked, read and
// written before the mode.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoSteps.h"

namespace pages::servo {

using project::FieldId;

namespace stop_mode_page {
namespace {

// Builds a tab with a three-way mode list and a typed delay, each bound explicitly to its
// register. The raw values get their captions in a second step, by pairs of value id and label id,
// and the descriptor takes the captioned table. Both transfers handle the delay first and the mode
// second, the reverse of the order on screen.
constexpr ListEntry kStopModes[] = {Row(3, 0), Row(4, 1), Row(5, 2)};
constexpr ValueSpec kStopModeRaw[] = {
    Edit(1443, "So-08", FieldId::S153, 0, 100, 30000, Unit("0.1ms"))
        .At(SoRegister(8))
        .Shows(Format::Fixed, Parse::Integer)
        .Normalized(Normalize::StripZeros),
    List(1442, "So-07", FieldId::S154, {kStopModes, 0, 0, true}).At(SoRegister(7)),
};
constexpr CaptionOf kStopModeCaptions[] = {{1443, 1115}, {1442, 1114}};
constexpr auto kStopModeValues = WithCaptions(kStopModeRaw, kStopModeCaptions);
constexpr LabelSpec kStopModeLabels[] = {Label(1114, 1), Label(1115, 2)};
constexpr GroupSpec kStopModeGroups[] = {Group(1, 0)};
constexpr CellSpec kStopModeCells[] = {FieldAt(1442, 1, 0), FieldAt(1443, 1, 1)};

constexpr Step kStopModeUpload[] = {Locks(kServoPageLocks), Do(Op::Connected), PlainRead(SoRegister(8)),
                                    PlainRead(SoRegister(7)), Do(Op::Done)};
// StoreLists runs after the checks, so a refused delay stops the plan before the list choice is
// taken over. The registers descend, 808 then 807, so they need two writes; if the first fails,
// the mode is not sent.
constexpr Step kStopModeDownload[] = {Locks(kServoPageLocks),  Do(Op::EmptyCheck),     Do(Op::CheckRanges),
                                      Do(Op::StoreLists),      Do(Op::Connected),      ServoWrite(SoRegister(8)),
                                      ServoWrite(SoRegister(7)), Do(Op::Done)};
constexpr Plan kStopModeUploads[] = {{1440, kStopModeUpload}};
constexpr Plan kStopModeDownloads[] = {{1441, kStopModeDownload}};

}  // namespace
}  // namespace stop_mode_page

const PageDescriptor kServoStopModePage{
    .formClass = "CSMSPTSMFormView",
    .textKey = "SMSPTSM",
    .rows = 6,
    .dialogTemplate = 417,
    .models = Only(0, 1, 2),
    .labels = stop_mode_page::kStopModeLabels,
    .values = stop_mode_page::kStopModeValues,
    .uploads = stop_mode_page::kStopModeUploads,
    .downloads = stop_mode_page::kStopModeDownloads,
    .groups = stop_mode_page::kStopModeGroups,
    .cells = stop_mode_page::kStopModeCells,
};

}  // namespace pages::servo
