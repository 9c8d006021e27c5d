// The speed-loop speed arrival tab: the target speed range (the value the
// multi-step speed page shows too) and the rotation detection level.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoPattern.h"

namespace pages::servo {

using project::FieldId;

namespace speed_arrival_page {
namespace {

// Sets up a tab of two typed speeds with a picture beside them. Both edits rebuild their text from
// the value, so download checks for empty text and then for range before it connects. The tables
// refer to each other by id, and the descriptor at the end joins them into the page.
constexpr ValueSpec kValues[] = {
    MemberEdit(1412, "Po117", FieldId::S140, kPo117Range).Captioned(1114),
    MemberEdit(1413, "Po118", FieldId::S141, 0, 30000, Unit("0.1r/min")).Captioned(1115),
};
constexpr LabelSpec kLabels[] = {Label(1114, 1), Label(1115, 2)};
constexpr GroupSpec kGroups[] = {Group(1, 0)};
constexpr CellSpec kCells[] = {FieldAt(1412, 1, 0), FieldAt(1413, 1, 1), PictureAt(2204, 0, 1, 0)};
constexpr PictureSpec kPictures[] = {{2204, "Servo", "SMSSRSA"}};

constexpr Step kUpload[] = {ServoLocks(), Do(Op::Connected), PlainRead(117), PlainRead(118), Do(Op::Done)};
// Writes 117, then 118, one request each: if 118 fails, 117 has already been changed.
constexpr Step kDownload[] = {ServoLocks(),      Do(Op::EmptyCheck), Do(Op::CheckRanges),
                              Do(Op::Connected), ServoWrite(117, 2), Do(Op::Done)};
constexpr Plan kUploads[] = {{1410, kUpload}};
constexpr Plan kDownloads[] = {{1411, kDownload}};

}  // namespace
}  // namespace speed_arrival_page

const PageDescriptor kSpeedArrivalPage{
    .formClass = "CSMSSRSAFormView",
    .textKey = "SMSSRSA",
    .rows = 3,
    .dialogTemplate = 410,
    .labels = speed_arrival_page::kLabels,
    .values = speed_arrival_page::kValues,
    .uploads = speed_arrival_page::kUploads,
    .downloads = speed_arrival_page::kDownloads,
    .pictures = speed_arrival_page::kPictures,
    .groups = speed_arrival_page::kGroups,
    .cells = speed_arrival_page::kCells,
};

}  // namespace pages::servo
