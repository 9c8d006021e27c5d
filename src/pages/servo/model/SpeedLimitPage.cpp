// The torque-loop speed limit tab (not on model 2): the limit mode, three
// entries whose captions differ on model 1, and the internal limit.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoPattern.h"

namespace pages::servo {

using project::FieldId;

namespace speed_limit_page {
namespace {

// Builds a tab with a mode list and a typed limit, where the list captions depend on the model but
// the stored values do not. Value 1 shows row 6 on model 1 and row 4 elsewhere; value 2 shows row
// 7 or row 5 in the same way. A new mode therefore needs one row per caption variant, with the
// same value in both.
constexpr ListEntry kLimitModes[] = {
    Row(3, 0),
    RowFor(4, 1, Except(1)), RowFor(6, 1, Only(1)),
    RowFor(5, 2, Except(1)), RowFor(7, 2, Only(1)),
};

constexpr ValueSpec kValues[] = {
    MemberEdit(1436, "Po211", FieldId::S150, 0, 32000, Unit("0.1r/min")).Captioned(1115),
    RowList(1435, "Po210", FieldId::S151, kLimitModes).Captioned(1114),
};
constexpr LabelSpec kLabels[] = {Label(1114, 1), Label(1115, 2)};
constexpr GroupSpec kGroups[] = {Group(1, 0)};
constexpr CellSpec kCells[] = {FieldAt(1435, 1, 0), FieldAt(1436, 1, 1)};

constexpr Step kUpload[] = {ServoLocks(), Do(Op::Connected), PlainRead(211), PlainRead(210), Do(Op::Done)};
// The limit goes out before the mode, so a failed write of 211 ends the plan with the mode
// unchanged. ServoWrite(210, 2) would reverse that order.
constexpr Step kDownload[] = {ServoLocks(),      Do(Op::EmptyCheck), Do(Op::CheckRanges), Do(Op::StoreLists),
                              Do(Op::Connected), ServoWrite(211),    ServoWrite(210),     Do(Op::Done)};
constexpr Plan kUploads[] = {{1433, kUpload}};
constexpr Plan kDownloads[] = {{1434, kDownload}};

}  // namespace
}  // namespace speed_limit_page

const PageDescriptor kSpeedLimitPage{
    .formClass = "CSMSCLSIFormView",
    .textKey = "SMSCLSI",
    .rows = 8,
    .dialogTemplate = 415,
    .models = Except(2),
    .labels = speed_limit_page::kLabels,
    .values = speed_limit_page::kValues,
    .uploads = speed_limit_page::kUploads,
    .downloads = speed_limit_page::kDownloads,
    .groups = speed_limit_page::kGroups,
    .cells = speed_limit_page::kCells,
};

}  // namespace pages::servo
