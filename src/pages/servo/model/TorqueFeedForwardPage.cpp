// The speed-loop torque feed-forward tab (not on model 2): gain and filter,
// the values the gain adjustment page shows too.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoPattern.h"

namespace pages::servo {

using project::FieldId;

namespace torque_feed_forward_page {
namespace {

// Sets up a tab of two typed values in adjacent registers, offered on models other than 2. Upload
// reads 107 and 108 singly after connecting; download checks both texts before it connects and
// then writes the pair in ascending order.
constexpr ValueSpec kValues[] = {
    MemberEdit(1404, "Po107", FieldId::S134, kPo107Range).Captioned(1114),
    MemberEdit(1405, "Po108", FieldId::S135, kPo108Range).Captioned(1115),
};
constexpr LabelSpec kLabels[] = {Label(1114, 1), Label(1115, 2)};
constexpr GroupSpec kGroups[] = {Group(1, 0)};
constexpr CellSpec kCells[] = {FieldAt(1404, 1, 0), FieldAt(1405, 1, 1)};

constexpr Step kUpload[] = {ServoLocks(), Do(Op::Connected), PlainRead(107), PlainRead(108), Do(Op::Done)};
// No StoreLists step is needed, as the tab has no list; adding one would call for it before the
// connection.
constexpr Step kDownload[] = {ServoLocks(),      Do(Op::EmptyCheck), Do(Op::CheckRanges),
                              Do(Op::Connected), ServoWrite(107, 2), Do(Op::Done)};
constexpr Plan kUploads[] = {{1402, kUpload}};
constexpr Plan kDownloads[] = {{1403, kDownload}};

}  // namespace
}  // namespace torque_feed_forward_page

const PageDescriptor kTorqueFeedForwardPage{
    .formClass = "CSMSSRTFFormView",
    .textKey = "SMSSRTF",
    .rows = 3,
    .dialogTemplate = 409,
    .models = Except(2),
    .labels = torque_feed_forward_page::kLabels,
    .values = torque_feed_forward_page::kValues,
    .uploads = torque_feed_forward_page::kUploads,
    .downloads = torque_feed_forward_page::kDownloads,
    .groups = torque_feed_forward_page::kGroups,
    .cells = torque_feed_forward_page::kCells,
};

}  // namespace pages::servo
