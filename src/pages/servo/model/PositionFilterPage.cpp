// The position-loop command filter tab: filter time and FIR filter (not
// shown on model 2, where it is neither read nor written) in one box, the
// soft-start time in the other. A failed write leaves the register
// operation's own message; an empty text is refused with the range message.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoPattern.h"

namespace pages::servo {

using project::FieldId;

namespace position_filter_page {
namespace {

constexpr Models kFir = Except(2);

constexpr ValueSpec kValues[] = {
    MemberEdit(1379, "Po306", FieldId::S123, 1, 10000, Unit("ms")).Captioned(1115),
    MemberEdit(1999, "Po343", FieldId::S124, 0, 10000, Unit("ms")).Captioned(1117),
    MemberEdit(2254, "Po340", FieldId::S125, 0, 10000, Unit("0.1ms")).For(kFir).Captioned(1118),
};
// Rows 0 to 4: the two box titles and the three captions.
constexpr LabelSpec kLabels[] = {Label(1114, 0), Label(1115, 1), Label(1116, 2), Label(1117, 3),
                                 Label(1118, 4, kFir)};
constexpr GroupSpec kGroups[] = {Group(1, 0, 0, 1114), Group(2, 1, 0, 1116)};
constexpr CellSpec kCells[] = {FieldAt(1379, 1, 0), FieldAt(2254, 1, 1).For(kFir), FieldAt(1999, 2, 0),
                               PictureAt(2206, 0, 0, 1).Span(2, 1)};
constexpr PictureSpec kPictures[] = {{2206, "Servo", "SMSPRPCF"}};

constexpr Step kUpload[] = {ServoLocks(), Do(Op::Connected), PlainRead(306), PlainRead(340).For(kFir),
                            PlainRead(343), Do(Op::Done)};
constexpr Step kDownload[] = {ServoLocks(),
                              Do(Op::CheckRanges),
                              Do(Op::Connected),
                              Write(Io::Servo, 306, 1, Fail::Silent),
                              Write(Io::Servo, 340, 1, Fail::Silent).For(kFir),
                              Write(Io::Servo, 343, 1, Fail::Silent),
                              Do(Op::Done)};
constexpr Plan kUploads[] = {{1376, kUpload}};
constexpr Plan kDownloads[] = {{1377, kDownload}};

}  // namespace
}  // namespace position_filter_page

const PageDescriptor kPositionFilterPage{
    .formClass = "CSMSPRPCFFormView",
    .textKey = "SMSPRPCF",
    .rows = 5,
    .dialogTemplate = 402,
    .labels = position_filter_page::kLabels,
    .values = position_filter_page::kValues,
    .uploads = position_filter_page::kUploads,
    .downloads = position_filter_page::kDownloads,
    .pictures = position_filter_page::kPictures,
    .groups = position_filter_page::kGroups,
    .cells = position_filter_page::kCells,
};

}  // namespace pages::servo
