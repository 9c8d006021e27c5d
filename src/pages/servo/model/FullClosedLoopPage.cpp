// The full closed-loop page: the feedback source (moved first), the
// feedback ratio, the hybrid error clearing and alarm, and a button that
// opens the high-speed counter page.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoPattern.h"

namespace pages::servo {

using project::FieldId;

namespace full_closed_loop_page {
namespace {

// Text rows 6 to 8 follow the title and labels in rows 0 to 5, which makes up the page's 9 rows;
// an added source needs a new text row as well as an entry here.
constexpr ListEntry kSources[] = {Row(6, 0), Row(7, 1), Row(8, 2)};

// Po379 is the one edit that accepts 0, the other three start at 1. The source list stands last
// here although its register is the first of the block; its place on screen comes from the cells.
constexpr ValueSpec kValues[] = {
    MemberEdit(1961, "Po377", FieldId::S57, 1, 65535, Unit("N/A").Tight()).Captioned(1116),
    MemberEdit(1963, "Po378", FieldId::S58, 1, 65535, Unit("N/A").Tight()).Captioned(1117),
    MemberEdit(1965, "Po379", FieldId::S59, 0, 32000, Unit("N/A").Tight()).Captioned(1118),
    MemberEdit(1967, "Po380", FieldId::S60, 1, 65535, Unit("N/A").Tight()).Captioned(1119),
    RowList(1969, "Po376", FieldId::S61, kSources).Captioned(1115),
};
constexpr LabelSpec kLabels[] = {Title(1114, 0), Label(1115, 1), Label(1116, 2), Label(1117, 3),
                                 Label(1118, 4), Label(1119, 5)};
// The button carries its own text in both languages, so it takes none of the page's text rows.
constexpr LinkButton kLinks[] = {{2255, kHighSpeedCounterKind, Text2{"高速计数器", "High-speed counter"}}};
constexpr GroupSpec kGroups[] = {Group(1, 0)};
// Group 0 is the page itself: the first picture sits beside the value group, the second below both
// across two columns. The link button takes row 5 of the group, under the five fields.
constexpr CellSpec kCells[] = {FieldAt(1969, 1, 0),       FieldAt(1961, 1, 1),     FieldAt(1963, 1, 2),
                               FieldAt(1965, 1, 3),       FieldAt(1967, 1, 4),     ControlAt(2255, 1, 5, 0),
                               PictureAt(2203, 0, 0, 1),  PictureAt(2214, 0, 1, 0).Span(1, 2)};
constexpr PictureSpec kPictures[] = {{2203, "Servo", "SFCL"}, {2214, "Servo", "SFCL2"}};

constexpr Step kUpload[] = {ServoLocks(),   Do(Op::Connected), PlainRead(376), PlainRead(377), PlainRead(378),
                            PlainRead(379), PlainRead(380),    Do(Op::Done)};
// One write of five registers from 376 covers Po376 to Po380, which the upload reads singly. This
// works because the codes are consecutive and each fills one register; a value outside that run
// needs a step of its own.
constexpr Step kDownload[] = {ServoLocks(),      Do(Op::EmptyCheck), Do(Op::CheckRanges), Do(Op::StoreLists),
                              Do(Op::Connected), ServoWrite(376, 5), Do(Op::Done)};
constexpr Plan kUploads[] = {{1976, kUpload}};
constexpr Plan kDownloads[] = {{1344, kDownload}};

}  // namespace
}  // namespace full_closed_loop_page

const PageDescriptor kFullClosedLoopPage{
    .formClass = "CSFCLFormView",
    .textKey = "SFCL",
    .rows = 9,
    .dialogTemplate = 384,
    .labels = full_closed_loop_page::kLabels,
    .values = full_closed_loop_page::kValues,
    .uploads = full_closed_loop_page::kUploads,
    .downloads = full_closed_loop_page::kDownloads,
    .links = full_closed_loop_page::kLinks,
    .openFlagKind = kFullClosedLoopKind,
    .pictures = full_closed_loop_page::kPictures,
    .groups = full_closed_loop_page::kGroups,
    .cells = full_closed_loop_page::kCells,
};

}  // namespace pages::servo
