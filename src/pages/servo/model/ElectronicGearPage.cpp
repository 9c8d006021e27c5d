// The position-loop electronic gear tab: the gear selection, the first
// ratio (16-bit words) and the second ratio (32-bit pairs, low word at the
// code's register). Model 2 has the first ratio only: the others keep
// their values there and are neither shown, read nor written.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoPattern.h"

namespace pages::servo {

using project::FieldId;

namespace electronic_gear_page {
namespace {

constexpr Models kSecondRatio = Except(2);
constexpr Reg kPair{0, 0, 32};

constexpr ListEntry kGears[] = {Row(6, 0), Row(7, 1), Row(8, 2)};

constexpr ValueSpec kValues[] = {
    MemberEdit(1992, "Po304", FieldId::S113, 0, 65535, Unit("N/A")).Captioned(1115),
    MemberEdit(1995, "Po305", FieldId::S114, 1, 65535, Unit("N/A")).Captioned(1116),
    MemberEdit(1966, "Po344", FieldId::S115, 0, 2147483647, Unit("N/A"))
        .Register(kPair)
        .For(kSecondRatio)
        .Captioned(1117),
    MemberEdit(1968, "Po346", FieldId::S116, 1, 2147483647, Unit("N/A"))
        .Register(kPair)
        .For(kSecondRatio)
        .Captioned(1118),
    RowList(1367, "Po339", FieldId::S117, kGears).For(kSecondRatio).Captioned(1114),
};
constexpr LabelSpec kLabels[] = {Label(1114, 1, kSecondRatio), Label(1115, 2), Label(1116, 3),
                                 Label(1117, 4, kSecondRatio), Label(1118, 5, kSecondRatio)};
constexpr GroupSpec kGroups[] = {Group(1, 0)};
constexpr CellSpec kCells[] = {FieldAt(1367, 1, 0).For(kSecondRatio), FieldAt(1992, 1, 1), FieldAt(1995, 1, 2),
                               FieldAt(1966, 1, 3).For(kSecondRatio), FieldAt(1968, 1, 4).For(kSecondRatio),
                               PictureAt(2199, 0, 1, 0)};
constexpr PictureSpec kPictures[] = {{2199, "Servo", "SMSPREG"}};

constexpr Step kUpload[] = {ServoLocks(),
                            Do(Op::Connected),
                            PlainRead(339).For(kSecondRatio),
                            PlainRead(304),
                            PlainRead(305),
                            PlainRead(344, 2).For(kSecondRatio),
                            PlainRead(346, 2).For(kSecondRatio),
                            Do(Op::Done)};
constexpr Step kDownload[] = {ServoLocks(),
                              Do(Op::EmptyCheck),
                              Do(Op::CheckRanges),
                              Do(Op::StoreLists),
                              Do(Op::Connected),
                              ServoWrite(339).For(kSecondRatio),
                              ServoWrite(304, 2),
                              ServoWrite(344, 4).For(kSecondRatio),
                              Do(Op::Done)};
constexpr Plan kUploads[] = {{1365, kUpload}};
constexpr Plan kDownloads[] = {{1989, kDownload}};

}  // namespace
}  // namespace electronic_gear_page

const PageDescriptor kElectronicGearPage{
    .formClass = "CSMSPREGFormView",
    .textKey = "SMSPREG",
    .rows = 9,
    .dialogTemplate = 401,
    .labels = electronic_gear_page::kLabels,
    .values = electronic_gear_page::kValues,
    .uploads = electronic_gear_page::kUploads,
    .downloads = electronic_gear_page::kDownloads,
    // A tab on every servo model: its frame clears the position-loop flag.
    .openFlagKind = kPositionLoopKind,
    .pictures = electronic_gear_page::kPictures,
    .groups = electronic_gear_page::kGroups,
    .cells = electronic_gear_page::kCells,
};

}  // namespace pages::servo
