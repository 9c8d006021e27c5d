// Interrupt fixed length: the mode and the enable (two lists, the high and
// the low byte of Po388) and the move of internal position 1: its
// acceleration and deceleration times Po310 and Po311, its speed Po330 and
// its target Po350 (a signed 32-bit pair; a lone "-" is taken as 0).
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoSteps.h"

namespace pages::servo {

using project::FieldId;

namespace fixed_length_page {
namespace {

// A pair spans two registers, the low word at the code's own. A target of -100000 is 0xFFFE7960,
// so Po350 holds 0x7960 and the register after it 0xFFFE; without the sign flag the same bits
// would stand for 4294867296.
constexpr Reg kFixedLengthTarget{.width = 32, .isSigned = true};
// Each entry pairs a text row with the value it stands for. The title and labels take rows 0 to 6,
// so the two lists use 7 to 10 and fill the page's 11 rows.
constexpr ListEntry kFixedLengthModes[] = {Row(7, 0), Row(8, 1)};
constexpr ListEntry kFixedLengthEnables[] = {Row(9, 0), Row(10, 1)};

// The two Po388 lists share one word: mode 1 with enable 0 makes 0x0100, or 256, so a change to
// either list's bits must leave the other's byte alone. The speed counts tenths, so its top value
// 65535 is 6553.5 r/min.
constexpr ValueSpec kFixedLengthRaw[] = {
    Edit(1352, "Po310", FieldId::S78, 0, 0, 32000, Unit("ms"))
        .Shows(Format::Fixed, Parse::Integer)
        .Normalized(Normalize::StripZeros),
    Edit(1353, "Po311", FieldId::S79, 0, 0, 32000, Unit("ms"))
        .Shows(Format::Fixed, Parse::Integer)
        .Normalized(Normalize::StripZeros),
    Edit(1951, "Po330", FieldId::S80, 0, 1, 65535, Unit("0.1r/min"))
        .Shows(Format::Fixed, Parse::Integer)
        .Normalized(Normalize::StripZeros),
    Edit(1328, "Po350", FieldId::S81, 0, -kPairMax, kPairMax, kSignedPairHint, {})
        .Register(kFixedLengthTarget)
        .Shows(Format::Fixed, Parse::Integer)
        .Normalized(Normalize::Signed),
    List(1354, "Po388", FieldId::S82, {kFixedLengthModes, 0, 0, true}).Register(Reg{.shift = 8, .width = 8}),
    List(1293, "Po388", FieldId::S83, {kFixedLengthEnables, 0, 0, true}),
};
// Values and labels are matched by id, not by position: the raw table has its lists last, while
// these pairs follow the screen order.
constexpr CaptionOf kFixedLengthCaptions[] = {{1354, 1115}, {1293, 1116}, {1352, 1117},
                                              {1353, 1118}, {1951, 1119}, {1328, 1120}};
constexpr auto kFixedLengthValues = WithCaptions(kFixedLengthRaw, kFixedLengthCaptions);
constexpr LabelSpec kFixedLengthLabels[] = {Title(1114, 0), Label(1115, 1), Label(1116, 2), Label(1117, 3),
                                            Label(1118, 4), Label(1119, 5), Label(1120, 6)};
constexpr PictureSpec kFixedLengthPictures[] = {{2207, "Servo", "SIL", true}};
constexpr GroupSpec kFixedLengthGroups[] = {Group(1, 0)};
constexpr CellSpec kFixedLengthCells[] = {
    FieldAt(1354, 1, 0), FieldAt(1293, 1, 1), FieldAt(1352, 1, 2), FieldAt(1353, 1, 3),
    FieldAt(1951, 1, 4), FieldAt(1328, 1, 5), PictureAt(2207, 0, 0, 1),
};

constexpr Step kFixedLengthUpload[] = {
    Locks(kServoPageLocks), Do(Op::Connected),    PlainRead(0x0136), PlainRead(0x0137),
    PlainRead(0x014A),      PlainRead(0x015E, 2), PlainRead(0x0184), Do(Op::Done),
};
// The checks come before the first write. Po310 and Po311 are neighbours and go out in one step,
// as do both halves of the target; Po388, with the enable, goes last, after the values of the
// move.
constexpr Step kFixedLengthDownload[] = {
    Locks(kServoPageLocks), Do(Op::EmptyCheck),   Do(Op::CheckRanges),  Do(Op::StoreLists),
    Do(Op::Connected),      ServoWrite(0x0136, 2), ServoWrite(0x014A), ServoWrite(0x015E, 2),
    ServoWrite(0x0184),     Do(Op::Done),
};
constexpr Plan kFixedLengthUploads[] = {{1970, kFixedLengthUpload}};
constexpr Plan kFixedLengthDownloads[] = {{1351, kFixedLengthDownload}};

}  // namespace
}  // namespace fixed_length_page

const PageDescriptor kServoFixedLengthPage{
    .formClass = "CSILFormView",
    .textKey = "SIL",
    .rows = 11,
    .dialogTemplate = 383,
    .models = Only(0),
    .labels = fixed_length_page::kFixedLengthLabels,
    .values = fixed_length_page::kFixedLengthValues,
    .uploads = fixed_length_page::kFixedLengthUploads,
    .downloads = fixed_length_page::kFixedLengthDownloads,
    .openFlagKind = 87,
    .pictures = fixed_length_page::kFixedLengthPictures,
    .groups = fixed_length_page::kFixedLengthGroups,
    .cells = fixed_length_page::kFixedLengthCells,
};

}  // namespace pages::servo
