// The position-loop feed-forward tab: gain (this page's own Po303; the gain
// adjustment page keeps another) and the feed-forward filter (one value
// with the gain adjustment page's Po326).
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoPattern.h"

namespace pages::servo {

using project::FieldId;

namespace position_feed_forward_page {
namespace {

constexpr ValueSpec kValues[] = {
    MemberEdit(1382, "Po303", FieldId::S126, kPo303Range).Captioned(1114),
    MemberEdit(1383, "Po326", FieldId::S127, kPo326Range).Captioned(1115),
};
constexpr LabelSpec kLabels[] = {Label(1114, 1), Label(1115, 2)};
constexpr GroupSpec kGroups[] = {Group(1, 0)};
constexpr CellSpec kCells[] = {FieldAt(1382, 1, 0), FieldAt(1383, 1, 1)};

constexpr Step kUpload[] = {ServoLocks(), Do(Op::Connected), PlainRead(303), PlainRead(326), Do(Op::Done)};
constexpr Step kDownload[] = {ServoLocks(),      Do(Op::EmptyCheck), Do(Op::CheckRanges),
                              Do(Op::Connected), ServoWrite(303),    ServoWrite(326), Do(Op::Done)};
constexpr Plan kUploads[] = {{1380, kUpload}};
constexpr Plan kDownloads[] = {{1381, kDownload}};

}  // namespace
}  // namespace position_feed_forward_page

const PageDescriptor kPositionFeedForwardPage{
    .formClass = "CSMSPRSFFormView",
    .textKey = "SMSPRSF",
    .rows = 3,
    .dialogTemplate = 403,
    .labels = position_feed_forward_page::kLabels,
    .values = position_feed_forward_page::kValues,
    .uploads = position_feed_forward_page::kUploads,
    .downloads = position_feed_forward_page::kDownloads,
    .groups = position_feed_forward_page::kGroups,
    .cells = position_feed_forward_page::kCells,
};

}  // namespace pages::servo
