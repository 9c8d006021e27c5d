// The speed-loop filter tab: the two filter time constants, saved texts
// ("-" until a value is known); the values the gain adjustment page shows
// too.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoPattern.h"

namespace pages::servo {

using project::FieldId;

namespace speed_filter_page {
namespace {

constexpr ValueSpec kValues[] = {
    SavedEdit(1408, "Po105", FieldId::S136, 15, kPo105Range).Captioned(1114),
    SavedEdit(1409, "Po106", FieldId::S137, 16, kPo106Range).Captioned(1115),
};
constexpr LabelSpec kLabels[] = {Label(1114, 1), Label(1115, 2)};
constexpr GroupSpec kGroups[] = {Group(1, 0)};
constexpr CellSpec kCells[] = {FieldAt(1408, 1, 0), FieldAt(1409, 1, 1)};

constexpr Step kUpload[] = {ServoLocks(), Do(Op::Connected), PlainRead(105), PlainRead(106), Do(Op::Done)};
constexpr Step kDownload[] = {ServoLocks(),      Do(Op::DashCheck),  Do(Op::CheckRanges),
                              Do(Op::Connected), ServoWrite(105, 2), Do(Op::Done)};
constexpr Plan kUploads[] = {{1406, kUpload}};
constexpr Plan kDownloads[] = {{1407, kDownload}};

}  // namespace
}  // namespace speed_filter_page

const PageDescriptor kSpeedFilterPage{
    .formClass = "CSMSSRSFFormView",
    .textKey = "SMSSRSF",
    .rows = 3,
    .dialogTemplate = 411,
    .labels = speed_filter_page::kLabels,
    .values = speed_filter_page::kValues,
    .uploads = speed_filter_page::kUploads,
    .downloads = speed_filter_page::kDownloads,
    .groups = speed_filter_page::kGroups,
    .cells = speed_filter_page::kCells,
};

}  // namespace pages::servo
