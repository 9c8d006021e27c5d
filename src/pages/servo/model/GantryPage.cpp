// Gantry synchronisation: the feedback source Po382 (a list whose "no
// selection" stores 1), the gain Po381, the alarm pulse count Po383 and the
// 32-bit feedback ratio Po384 / Po386 over two registers each. A link
// button opens the high-speed counter page, offline and in fault too. The
// download's fault text in English is the page's own.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoSteps.h"

namespace pages::servo {

using project::FieldId;

namespace gantry_page {
namespace {

// The ratio halves are unsigned here, and their upper limit 2147483647 still fits a signed 32-bit
// number. With the low word first, 100000 (0x000186A0) puts 0x86A0 in the code's register and 1 in
// the next.
constexpr Reg kGantryPair{.width = 32};
constexpr ListEntry kGantrySources[] = {Row(6, 0), Row(7, 1)};

// Po384 spells out its hint with placeholders for the limits, the same text in both languages. In
// the Po382 list, the 1 stored without a selection is also the value of the second source, so the
// two cannot be told apart in the register.
constexpr ValueSpec kGantryRaw[] = {
    Edit(1345, "Po381", FieldId::S73, 0, 1, 30000, Unit("N/A"))
        .Shows(Format::Fixed, Parse::Integer)
        .Normalized(Normalize::StripZeros),
    Edit(1347, "Po383", FieldId::S74, 0, 10, 65535, Unit("N/A"))
        .Shows(Format::Fixed, Parse::Integer)
        .Normalized(Normalize::StripZeros),
    Edit(1348, "Po384", FieldId::S75, 0, 1, 2147483647, Same("N/A （{low}～{high} ）"), {})
        .Register(kGantryPair)
        .Shows(Format::Fixed, Parse::Integer)
        .Normalized(Normalize::StripZeros),
    Edit(1349, "Po386", FieldId::S76, 0, 1, 2147483647, Unit("N/A"))
        .Register(kGantryPair)
        .Shows(Format::Fixed, Parse::Integer)
        .Normalized(Normalize::StripZeros),
    List(1346, "Po382", FieldId::S77, {kGantrySources, 0, 1, true}),
};
constexpr CaptionOf kGantryCaptions[] = {{1346, 1115}, {1345, 1116}, {1347, 1117}, {1348, 1118}, {1349, 1119}};
constexpr auto kGantryValues = WithCaptions(kGantryRaw, kGantryCaptions);
constexpr LabelSpec kGantryLabels[] = {Title(1114, 0), Label(1115, 1), Label(1116, 2),
                                       Label(1117, 3), Label(1118, 4), Label(1119, 5)};
constexpr PictureSpec kGantryPictures[] = {{2213, "Servo", "SLM", true}};
constexpr LinkButton kGantryLinks[] = {
    {2260, kHighSpeedCounterKind, {"高速计数器设置", "High-speed counter settings"}},
};
constexpr GroupSpec kGantryGroups[] = {Group(1, 0)};
// The link button and the picture belong to group 0, the page, in rows 1 and 2, so they stack
// below the value group.
constexpr CellSpec kGantryCells[] = {
    FieldAt(1346, 1, 0),        FieldAt(1345, 1, 1), FieldAt(1347, 1, 2), FieldAt(1348, 1, 3),
    FieldAt(1349, 1, 4),        ControlAt(2260, 0, 1, 0), PictureAt(2213, 0, 2, 0),
};

// Addresses are the code numbers in hex: 0x017D is Po381 and 0x0182 is Po386. The two ratio values
// need a count of 2, or their high words would be left out.
constexpr Step kGantryUpload[] = {
    Locks(kServoPageLocks), Do(Op::Connected),   PlainRead(0x017D), PlainRead(0x017E),
    PlainRead(0x017F),      PlainRead(0x0180, 2), PlainRead(0x0182, 2), Do(Op::Done),
};
// Seven registers from Po381 hold all five values: three single words and two pairs, 381 to 387.
// Changing a width or adding a code in between changes this count. Both checks and the storing of
// the list come before the write.
constexpr Step kGantryDownload[] = {
    Locks(kServoPageLocks), Do(Op::EmptyCheck), Do(Op::CheckRanges), Do(Op::StoreLists), Do(Op::Connected),
    ServoWrite(0x017D, 7),  Do(Op::Done),
};
// This replaces the text for the fault lock alone, and only the download plan uses it; the upload
// plan names no texts of its own.
constexpr LockText kGantryDownloadTexts[] = {{Lock::Fault, Of(commtext::kDriveFailure)}};
constexpr Plan kGantryUploads[] = {{1360, kGantryUpload}};
constexpr Plan kGantryDownloads[] = {{.button = 1350, .steps = kGantryDownload, .lockTexts = kGantryDownloadTexts}};

}  // namespace
}  // namespace gantry_page

// The page is limited to model 0, so its values, cells and steps carry no conditions per model.
const PageDescriptor kServoGantryPage{
    .formClass = "CLMSyncFormView",
    .textKey = "SLM",
    .rows = 9,
    .dialogTemplate = 381,
    .models = Only(0),
    .labels = gantry_page::kGantryLabels,
    .values = gantry_page::kGantryValues,
    .uploads = gantry_page::kGantryUploads,
    .downloads = gantry_page::kGantryDownloads,
    .links = gantry_page::kGantryLinks,
    .openFlagKind = 86,
    .pictures = gantry_page::kGantryPictures,
    .groups = gantry_page::kGantryGroups,
    .cells = gantry_page::kGantryCells,
};

}  // namespace pages::servo
