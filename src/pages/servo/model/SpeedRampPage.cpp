// The speed-loop ramp tab: acceleration and deceleration times, the S-curve
// time and its switch. Po111 and Po112 are the values the multi-step speed
// page shows too (one slot each in the project).
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoPattern.h"

namespace pages::servo {

using project::FieldId;

namespace speed_ramp_page {
namespace {

// Builds a tab of three typed times and a two-way switch held in four consecutive registers, 109
// to 112. Upload reads them one by one; download checks the typed texts, takes over the list
// choice, and connects after that, so a refused entry reaches no register. The switch comes last
// in the value table and the transfers, although its cell is the first in the box.
constexpr ListEntry kSCurve[] = {Row(5, 0), Row(6, 1)};

constexpr ValueSpec kValues[] = {
    MemberEdit(1394, "Po109", FieldId::S128, 1, 30000, Unit("ms")).Captioned(1115),
    MemberEdit(1395, "Po110", FieldId::S129, 1, 30000, Unit("ms")).Captioned(1116),
    MemberEdit(1396, "Po111", FieldId::S130, kPo111Range).Captioned(1117),
    RowList(1397, "Po112", FieldId::S131, kSCurve).Captioned(1114),
};
constexpr LabelSpec kLabels[] = {Label(1114, 1), Label(1115, 2), Label(1116, 3), Label(1117, 4)};
constexpr GroupSpec kGroups[] = {Group(1, 0)};
constexpr CellSpec kCells[] = {FieldAt(1397, 1, 0), FieldAt(1394, 1, 1), FieldAt(1395, 1, 2), FieldAt(1396, 1, 3),
                               PictureAt(2201, 0, 0, 1)};
constexpr PictureSpec kPictures[] = {{2201, "Servo", "SMSSRDT"}};

constexpr Step kUpload[] = {ServoLocks(),   Do(Op::Connected), PlainRead(109), PlainRead(110),
                            PlainRead(111), PlainRead(112),    Do(Op::Done)};
// Count 4 must match the run 109 to 112. If 111 fails, 109 and 110 are already written and 112 is
// not sent.
constexpr Step kDownload[] = {ServoLocks(),        Do(Op::EmptyCheck), Do(Op::CheckRanges), Do(Op::StoreLists),
                              Do(Op::Connected),   ServoWrite(109, 4), Do(Op::Done)};
constexpr Plan kUploads[] = {{1392, kUpload}};
constexpr Plan kDownloads[] = {{1393, kDownload}};

}  // namespace
}  // namespace speed_ramp_page

// Designated initializers must follow the member order of PageDescriptor, so openFlagKind has to
// stay between downloads and pictures.
const PageDescriptor kSpeedRampPage{
    .formClass = "CSMSSRDTFormView",
    .textKey = "SMSSRDT",
    .rows = 7,
    .dialogTemplate = 407,
    .labels = speed_ramp_page::kLabels,
    .values = speed_ramp_page::kValues,
    .uploads = speed_ramp_page::kUploads,
    .downloads = speed_ramp_page::kDownloads,
    .openFlagKind = kSpeedLoopKind,
    .pictures = speed_ramp_page::kPictures,
    .groups = speed_ramp_page::kGroups,
    .cells = speed_ramp_page::kCells,
};

}  // namespace pages::servo
