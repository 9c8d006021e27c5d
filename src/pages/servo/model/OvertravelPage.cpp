// Fault and protection, overtravel tab: hardware overtravel (the inhibit
// lists So-17, So-18, the torque-limit choice Po216 and the limit Po207)
// and software overtravel (the alarm list So-39 and the forward and reverse
// travel ranges, each a 32-bit pulse count over two registers and a turn
// count). Upload reads each pair with one two-register read; Download
// writes eleven single registers, the lists first, each pair low word
// first. A pulse count read as 2^31 or more shows unsigned and is refused
// by its range check.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoSteps.h"

namespace pages::servo {

using project::FieldId;

namespace overtravel_page {
namespace {

constexpr Reg kPair{.width = 32};
constexpr HintSpec kInhibitTorqueHint[] = {{.row = 19, .text = kRangeAfterRow, .before = Same("1%")}};

constexpr ListEntry kInhibitItems[] = {Row(12, 0), Row(13, 1)};
constexpr ListEntry kTorqueChoiceItems[] = {Row(14, 0), Row(15, 1)};
constexpr ListEntry kAlarmItems[] = {Row(16, 0), Row(17, 1), Row(18, 2)};

constexpr ValueSpec kOvertravelRaw[] = {
    Edit(1459, "Po207", FieldId::S165, 0, 1, 300, kNoHint)
        .Shows(Format::Fixed, Parse::Integer)
        .Normalized(Normalize::StripZeros)
        .Hints(kInhibitTorqueHint),
    Edit(2003, "Po140", FieldId::S167, 0, 0, 2147483647, Unit("N/A"))
        .Register(kPair)
        .Shows(Format::Fixed, Parse::Integer)
        .Normalized(Normalize::StripZeros),
    Edit(1448, "Po142", FieldId::S168, 0, 0, 32000, Unit("N/A"))
        .Shows(Format::Fixed, Parse::Integer)
        .Normalized(Normalize::StripZeros),
    Edit(2005, "Po143", FieldId::S169, 0, 0, 2147483647, Unit("N/A"))
        .Register(kPair)
        .Shows(Format::Fixed, Parse::Integer)
        .Normalized(Normalize::StripZeros),
    Edit(1450, "Po145", FieldId::S170, 0, 0, 32000, Unit("N/A"))
        .Shows(Format::Fixed, Parse::Integer)
        .Normalized(Normalize::StripZeros),
    List(1458, "So-17", FieldId::S162, {kInhibitItems, 0, 0, true}).At(SoRegister(17)),
    List(2001, "So-18", FieldId::S163, {kInhibitItems, 0, 0, true}).At(SoRegister(18)),
    List(2007, "Po216", FieldId::S164, {kTorqueChoiceItems, 0, 0, true}),
    List(1446, "So-39", FieldId::S166, {kAlarmItems, 0, 0, true}).At(SoRegister(39)),
};
constexpr CaptionOf kOvertravelCaptions[] = {{1458, 1115}, {2001, 1116}, {2007, 1117}, {1459, 1118}, {1446, 1120},
                                             {2003, 1121}, {1448, 1122}, {2005, 1123}, {1450, 1124}};
constexpr auto kOvertravelValues = WithCaptions(kOvertravelRaw, kOvertravelCaptions);
constexpr LabelSpec kOvertravelLabels[] = {
    Label(1114, 1), Label(1115, 2), Label(1116, 3), Label(1117, 4),  Label(1118, 5),  Label(1119, 6),
    Label(1120, 7), Label(1121, 8), Label(1122, 9), Label(1123, 10), Label(1124, 11),
};
// The hardware group, then the software group, each under its title.
constexpr GroupSpec kOvertravelGroups[] = {Group(1, 0, 0, 1114), Group(2, 1, 0, 1119)};
constexpr CellSpec kOvertravelCells[] = {
    FieldAt(1458, 1, 0), FieldAt(2001, 1, 1), FieldAt(2007, 1, 2), FieldAt(1459, 1, 3), FieldAt(1446, 2, 0),
    FieldAt(2003, 2, 1), FieldAt(1448, 2, 2), FieldAt(2005, 2, 3), FieldAt(1450, 2, 4),
};

constexpr Step kOvertravelUpload[] = {
    Locks(kServoPageLocks),    Do(Op::Connected),      PlainRead(SoRegister(17)), PlainRead(SoRegister(18)),
    PlainRead(0x00D8),         PlainRead(SoRegister(39)), PlainRead(0x00CF),       PlainRead(0x008E),
    PlainRead(0x0091),         PlainRead(0x008C, 2),   PlainRead(0x008F, 2),      Do(Op::Done),
};
constexpr Step kOvertravelDownload[] = {
    Locks(kServoPageLocks),     Do(Op::EmptyCheck),        Do(Op::CheckRanges),  Do(Op::StoreLists),
    Do(Op::Connected),          ServoWrite(SoRegister(17), 2), ServoWrite(0x00D8),   ServoWrite(SoRegister(39)),
    ServoWrite(0x00CF),         ServoWrite(0x008E),        ServoWrite(0x0091),   ServoWrite(0x008C, 2),
    ServoWrite(0x008F, 2),      Do(Op::Done),
};
constexpr Plan kOvertravelUploads[] = {{1456, kOvertravelUpload}};
constexpr Plan kOvertravelDownloads[] = {{1457, kOvertravelDownload}};

}  // namespace
}  // namespace overtravel_page

const PageDescriptor kServoOvertravelPage{
    .formClass = "CSMSPTSPFormView",
    .textKey = "SMSPTSP",
    .rows = 20,
    .dialogTemplate = 418,
    .models = Only(0, 1),
    .labels = overtravel_page::kOvertravelLabels,
    .values = overtravel_page::kOvertravelValues,
    .uploads = overtravel_page::kOvertravelUploads,
    .downloads = overtravel_page::kOvertravelDownloads,
    .groups = overtravel_page::kOvertravelGroups,
    .cells = overtravel_page::kOvertravelCells,
};

}  // namespace pages::servo
