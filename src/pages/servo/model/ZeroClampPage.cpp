// The speed-loop zero-speed clamp tab: the clamp switch and its speed.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoPattern.h"

namespace pages::servo {

using project::FieldId;

namespace zero_clamp_page {
namespace {

// Entries 3 and 4 carry the values 0 and 1.
constexpr ListEntry kClamp[] = {Row(3, 0), Row(4, 1)};

// The ids 1400 and 1401 tie these values to their cells in kCells, and the captions 1114 and 1115
// tie them to kLabels, so an id has to change in both places together.
constexpr ValueSpec kValues[] = {
    MemberEdit(1401, "Po126", FieldId::S132, 0, 30000, Unit("0.1r/min")).Captioned(1115),
    RowList(1400, "Po127", FieldId::S133, kClamp).Captioned(1114),
};
constexpr LabelSpec kLabels[] = {Label(1114, 1), Label(1115, 2)};
constexpr GroupSpec kGroups[] = {Group(1, 0)};
constexpr CellSpec kCells[] = {FieldAt(1400, 1, 0), FieldAt(1401, 1, 1), PictureAt(2202, 0, 1, 0)};
constexpr PictureSpec kPictures[] = {{2202, "Servo", "SMSSRZC"}};

constexpr Step kUpload[] = {ServoLocks(), Do(Op::Connected), PlainRead(126), PlainRead(127), Do(Op::Done)};
// EmptyCheck, CheckRanges and StoreLists stand ahead of Connected and ServoWrite, so the input is
// checked before the write step is reached.
constexpr Step kDownload[] = {ServoLocks(),      Do(Op::EmptyCheck), Do(Op::CheckRanges), Do(Op::StoreLists),
                              Do(Op::Connected), ServoWrite(126, 2), Do(Op::Done)};
constexpr Plan kUploads[] = {{1398, kUpload}};
constexpr Plan kDownloads[] = {{1399, kDownload}};

}  // namespace
}  // namespace zero_clamp_page

// The text indexes used above run from 0 (group) through 1 and 2 (labels) to 3 and 4 (list), which
// is why rows is 5.
const PageDescriptor kZeroClampPage{
    .formClass = "CSMSSRZCFormView",
    .textKey = "SMSSRZC",
    .rows = 5,
    .dialogTemplate = 408,
    .labels = zero_clamp_page::kLabels,
    .values = zero_clamp_page::kValues,
    .uploads = zero_clamp_page::kUploads,
    .downloads = zero_clamp_page::kDownloads,
    .pictures = zero_clamp_page::kPictures,
    .groups = zero_clamp_page::kGroups,
    .cells = zero_clamp_page::kCells,
};

}  // namespace pages::servo
