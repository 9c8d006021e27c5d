// The torque-loop limit tab, the only torque-loop tab on model 2: the
// analog limit switch (hidden on model 2, where it is still read and
// written as stored) and the three limits, whose tooltip names the rated
// torque from a caption row.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoPattern.h"

namespace pages::servo {

using project::FieldId;

namespace torque_limit_page {
namespace {

constexpr ListEntry kAnalogLimit[] = {Row(5, 0), Row(6, 1)};
constexpr HintSpec kLimitHint[] = {{{}, 7, kRangeAfterRow, kAnyModel, Same("1% ")}};

constexpr ValueSpec kValues[] = {
    MemberEdit(1431, "Po202", FieldId::S146, 0, 800, kNoHint).Hints(kLimitHint).Captioned(1115),
    MemberEdit(1429, "Po208", FieldId::S147, 0, 800, kNoHint).Hints(kLimitHint).Captioned(1116),
    MemberEdit(1430, "Po209", FieldId::S148, 0, 800, kNoHint).Hints(kLimitHint).Captioned(1117),
    RowList(1432, "Po203", FieldId::S149, kAnalogLimit).ShownFor(Except(2)).Captioned(1114),
};
constexpr LabelSpec kLabels[] = {Label(1114, 1, Except(2)), Label(1115, 2), Label(1116, 3), Label(1117, 4)};
constexpr GroupSpec kGroups[] = {Group(1, 0)};
constexpr CellSpec kCells[] = {FieldAt(1432, 1, 0).For(Except(2)), FieldAt(1431, 1, 1), FieldAt(1429, 1, 2),
                               FieldAt(1430, 1, 3)};

constexpr Step kUpload[] = {ServoLocks(),   Do(Op::Connected), PlainRead(202), PlainRead(208),
                            PlainRead(209), PlainRead(203),    Do(Op::Done)};
constexpr Step kDownload[] = {ServoLocks(),       Do(Op::EmptyCheck), Do(Op::CheckRanges), Do(Op::StoreLists),
                              Do(Op::Connected),  ServoWrite(202),    ServoWrite(208, 2),  ServoWrite(203),
                              Do(Op::Done)};
constexpr Plan kUploads[] = {{1427, kUpload}};
constexpr Plan kDownloads[] = {{1428, kDownload}};

}  // namespace
}  // namespace torque_limit_page

const PageDescriptor kTorqueLimitPage{
    .formClass = "CSMSCLLIFormView",
    .textKey = "SMSCLLI",
    .rows = 8,
    .dialogTemplate = 414,
    .labels = torque_limit_page::kLabels,
    .values = torque_limit_page::kValues,
    .uploads = torque_limit_page::kUploads,
    .downloads = torque_limit_page::kDownloads,
    // The only torque-loop tab on model 2; its frame clears the flag on
    // every model.
    .openFlagKind = kTorqueLoopKind,
    .groups = torque_limit_page::kGroups,
    .cells = torque_limit_page::kCells,
};

}  // namespace pages::servo
