// Multi-step position: the drive's internal position sequence of up to
// eight segments (target, speed, acceleration, deceleration and the interval
// after it), the run conditions (control mode and forward direction in
// Po001, the function and the segment count in Po348, the Po341 option, the
// speed unit Po338) and the cycle count Po349. The run control of the page
// (Servo ON/OFF, Start/Stop) is its extension (MultiStepRun.h), which
// refuses the Download while the page holds the servo.
//
// The segment count is stored as the list row and written as row + 2 in
// Po348's high byte; an uploaded byte below 2 wraps in 8 bits (1 reads 255
// and shows the first row). Every edit is range-checked by the download, an
// empty one too, so an emptied speed or position is refused with its range
// rather than written as 0. The download brackets its writes with Po505
// when the drive reads it 1, and writes Po119 := 0x0100 every time.
#include "pages/servo/model/MultiStepRun.h"
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoSteps.h"

namespace pages::servo {

using project::FieldId;

namespace multi_step_position_page {
namespace {

// The tooltips end with the code.
constexpr Text2 kCodeNote = Same(" {code}");

constexpr ValueSpec Whole(int id, const char* code, FieldId field, int low, int high, UnitHint unit) {
  return Edit(id, code, field, 0, low, high, unit, kRangeMessageWithoutCode)
      .Shows(Format::Fixed, Parse::Integer)
      .Normalized(Normalize::StripZeros)
      .Group(1);
}
constexpr ValueSpec Position(int id, const char* code, FieldId field) {
  return Edit(id, code, field, 0, -kPairMax, kPairMax, Unit("N/A").Note(kCodeNote), kRangeMessageWithoutCode)
      .Register(Reg{0, 0, 32, -1, true})
      .Shows(Format::Fixed, Parse::Integer)
      .Normalized(Normalize::Signed)
      .Group(1);
}
// The speed tooltips follow the unit chosen on list 2222.
constexpr HintSpec kSpeedHints[] = {{IfValue(2222, 1), -1, Same("0.01KHz （{low}～{high}） {code}")},
                                    {{}, -1, Same("0.1r/min （{low}～{high}） {code}")}};
constexpr ValueSpec Speed(int id, const char* code, FieldId field) {
  return Whole(id, code, field, 1, 65535, kNoHint).Hints(kSpeedHints);
}
constexpr ValueSpec Time(int id, const char* code, FieldId field) {
  return Whole(id, code, field, 0, 32000, Unit("ms").Note(kCodeNote));
}

constexpr ListEntry kSegmentCounts[] = {Row(25, 0), Row(26, 1), Row(27, 2), Row(28, 3), Row(29, 4), Row(30, 5), Row(31, 6)};
constexpr ListEntry kFunctions[] = {Row(32, 0), Row(33, 1)};
constexpr ListEntry kPo341Options[] = {Row(34, 0), Row(35, 1)};
constexpr ListEntry kSpeedUnits[] = {Row(36, 0), Row(37, 1)};
constexpr ListEntry kDirections[] = {Row(38, 0), Row(39, 1)};
constexpr ListEntry kControlModes[] = {
    Row(40, 0),
    Row(41, 1),
    Row(42, 2),
    Row(43, 3),
    Row(44, 4),
    Row(45, 5),
    Row(46, 6),
    Row(47, 7),
    Row(48, 8),
    Row(49, 9),
    Row(50, 10),
    Row(51, 11),
    Row(52, 12),
    Row(53, 13),
    Row(54, 14),
    Row(55, 15),
    Row(56, 16),
    Row(57, 17),
    Row(58, 18),
    Row(59, 19),
    Row(60, 20),
    Row(61, 21),
    Row(62, 22),
};

constexpr ValueSpec kRaw[] = {
    List(2471, "Po001", FieldId::S214, {kControlModes, 1, 1}).Register(Reg{0x0001, 0, 8}),
    List(2472, "Po001", FieldId::S215, {kDirections, 1, 1}).Register(Reg{0x0001, 8, 8}),
    List(2118, "Po348", FieldId::S6, {kFunctions, 0, 0}).Register(Reg{348, 0, 8}),
    List(2076, "Po348", FieldId::S5, {kSegmentCounts, 0, 0}).Register(Reg{348, 8, 8}).OffsetBy(2),
    List(2119, "Po341", FieldId::S7, {kPo341Options, 0, 0}).Register(Reg{341, 0, 8}),
    List(2222, "Po338", FieldId::S8, {kSpeedUnits, 0, 0}).Register(Reg{338, 0, 8}),
    Whole(2077, "Po349", FieldId::S9, 0, 30000,
          Unit("N/A").Note({"(注:0代表持续循环)", "(Note: 0 representative cycle)"})),

    Position(2078, "Po350", FieldId::S10),
    Position(2079, "Po352", FieldId::S11),
    Position(2080, "Po354", FieldId::S12),
    Position(2081, "Po356", FieldId::S13),
    Position(2082, "Po358", FieldId::S14),
    Position(2083, "Po360", FieldId::S15),
    Position(2084, "Po362", FieldId::S16),
    Position(2085, "Po364", FieldId::S17),
    Speed(2086, "Po330", FieldId::S18),
    Speed(2087, "Po331", FieldId::S19),
    Speed(2088, "Po332", FieldId::S20),
    Speed(2089, "Po333", FieldId::S21),
    Speed(2090, "Po334", FieldId::S22),
    Speed(2091, "Po335", FieldId::S23),
    Speed(2092, "Po336", FieldId::S24),
    Speed(2093, "Po337", FieldId::S25),
    Time(2094, "Po310", FieldId::S26),
    Time(2095, "Po312", FieldId::S27),
    Time(2096, "Po314", FieldId::S28),
    Time(2097, "Po316", FieldId::S29),
    Time(2098, "Po318", FieldId::S30),
    Time(2099, "Po320", FieldId::S31),
    Time(2100, "Po322", FieldId::S32),
    Time(2101, "Po324", FieldId::S33),
    Time(2102, "Po311", FieldId::S34),
    Time(2103, "Po313", FieldId::S35),
    Time(2104, "Po315", FieldId::S36),
    Time(2105, "Po317", FieldId::S37),
    Time(2106, "Po319", FieldId::S38),
    Time(2107, "Po321", FieldId::S39),
    Time(2108, "Po323", FieldId::S40),
    Time(2109, "Po325", FieldId::S41),
    Time(2110, "Po366", FieldId::S42),
    Time(2111, "Po367", FieldId::S43),
    Time(2112, "Po368", FieldId::S44),
    Time(2113, "Po369", FieldId::S45),
    Time(2114, "Po370", FieldId::S46),
    Time(2115, "Po371", FieldId::S47),
    Time(2116, "Po372", FieldId::S48),
    Time(2117, "Po373", FieldId::S49),
};
constexpr CaptionOf kCaptions[] = {
    {2471, 1566}, {2472, 1567}, {2118, 1563}, {2076, 1116}, {2119, 1564}, {2222, 1565}, {2077, 1117},
    // The segment table: each edit named by its row's label, its column
    // heading above it.
    {2078, 1124, 1119}, {2086, 1124, 1120}, {2094, 1124, 1121}, {2102, 1124, 1122}, {2110, 1124, 1123},
    {2079, 1125, 1119}, {2087, 1125, 1120}, {2095, 1125, 1121}, {2103, 1125, 1122}, {2111, 1125, 1123},
    {2080, 1126, 1119}, {2088, 1126, 1120}, {2096, 1126, 1121}, {2104, 1126, 1122}, {2112, 1126, 1123},
    {2081, 1127, 1119}, {2089, 1127, 1120}, {2097, 1127, 1121}, {2105, 1127, 1122}, {2113, 1127, 1123},
    {2082, 1129, 1119}, {2090, 1129, 1120}, {2098, 1129, 1121}, {2106, 1129, 1122}, {2114, 1129, 1123},
    {2083, 1130, 1119}, {2091, 1130, 1120}, {2099, 1130, 1121}, {2107, 1130, 1122}, {2115, 1130, 1123},
    {2084, 1131, 1119}, {2092, 1131, 1120}, {2100, 1131, 1121}, {2108, 1131, 1122}, {2116, 1131, 1123},
    {2085, 1132, 1119}, {2093, 1132, 1120}, {2101, 1132, 1121}, {2109, 1132, 1122}, {2117, 1132, 1123},
};
constexpr auto kValues = WithCaptions(kRaw, kCaptions);

constexpr LabelSpec kLabels[] = {
    Title(1114, 0),
    Label(1115, 1), Label(1116, 2), Label(1117, 3), Label(1118, 4), Label(1119, 5), Label(1120, 6), Label(1121, 7), Label(1122, 8), Label(1123, 9), Label(1124, 10), Label(1125, 11), Label(1126, 12), Label(1127, 13), Label(1129, 14), Label(1130, 15), Label(1131, 16), Label(1132, 17), Label(1561, 18), Label(1562, 19), Label(1563, 20), Label(1564, 21), Label(1565, 22), Label(1566, 23), Label(1567, 24),
};
// The run conditions, the segment table (a column heading over each
// column, a row label before each segment), then the Servo ON/OFF and the
// run frames side by side; the picture on the right.
constexpr GroupSpec kGroups[] = {
    Group(1, 0, 0, 1115).Span(1, 2), Group(2, 1, 0).Span(1, 2), Group(3, 2, 0, 1561), Group(4, 2, 1, 1562),
};
constexpr CellSpec kCells[] = {
    FieldAt(2471, 1, 0), FieldAt(2472, 1, 1), FieldAt(2118, 1, 2), FieldAt(2076, 1, 3),
    FieldAt(2119, 1, 4), FieldAt(2222, 1, 5), FieldAt(2077, 1, 6),
    LabelAt(1118, 2, 0, 0), LabelAt(1119, 2, 0, 1), LabelAt(1120, 2, 0, 2), LabelAt(1121, 2, 0, 3),
    LabelAt(1122, 2, 0, 4), LabelAt(1123, 2, 0, 5),
    LabelAt(1124, 2, 1, 0), ValueAt(2078, 2, 1, 1), ValueAt(2086, 2, 1, 2), ValueAt(2094, 2, 1, 3), ValueAt(2102, 2, 1, 4), ValueAt(2110, 2, 1, 5),
    LabelAt(1125, 2, 2, 0), ValueAt(2079, 2, 2, 1), ValueAt(2087, 2, 2, 2), ValueAt(2095, 2, 2, 3), ValueAt(2103, 2, 2, 4), ValueAt(2111, 2, 2, 5),
    LabelAt(1126, 2, 3, 0), ValueAt(2080, 2, 3, 1), ValueAt(2088, 2, 3, 2), ValueAt(2096, 2, 3, 3), ValueAt(2104, 2, 3, 4), ValueAt(2112, 2, 3, 5),
    LabelAt(1127, 2, 4, 0), ValueAt(2081, 2, 4, 1), ValueAt(2089, 2, 4, 2), ValueAt(2097, 2, 4, 3), ValueAt(2105, 2, 4, 4), ValueAt(2113, 2, 4, 5),
    LabelAt(1129, 2, 5, 0), ValueAt(2082, 2, 5, 1), ValueAt(2090, 2, 5, 2), ValueAt(2098, 2, 5, 3), ValueAt(2106, 2, 5, 4), ValueAt(2114, 2, 5, 5),
    LabelAt(1130, 2, 6, 0), ValueAt(2083, 2, 6, 1), ValueAt(2091, 2, 6, 2), ValueAt(2099, 2, 6, 3), ValueAt(2107, 2, 6, 4), ValueAt(2115, 2, 6, 5),
    LabelAt(1131, 2, 7, 0), ValueAt(2084, 2, 7, 1), ValueAt(2092, 2, 7, 2), ValueAt(2100, 2, 7, 3), ValueAt(2108, 2, 7, 4), ValueAt(2116, 2, 7, 5),
    LabelAt(1132, 2, 8, 0), ValueAt(2085, 2, 8, 1), ValueAt(2093, 2, 8, 2), ValueAt(2101, 2, 8, 3), ValueAt(2109, 2, 8, 4), ValueAt(2117, 2, 8, 5),
    ControlAt(kMultiStepServoOn, 3, 0, 0), ControlAt(kMultiStepServoOff, 3, 0, 1),
    // Start and Stop share one place: one of them is shown.
    ControlAt(kMultiStepStart, 4, 0, 0), ControlAt(kMultiStepStop, 4, 0, 0),
    PictureAt(2208, 0, 0, 2).Span(3, 1),
};
constexpr PictureSpec kPictures[] = {{2208, "Servo", "SMP"}};

constexpr Step kUpload[] = {
    ServoLocks(),        Do(Op::Connected),       PlainRead(310, 32), Do(Op::Connected), PlainRead(348, 26),
    Do(Op::Connected),   PlainRead(0x0001),       Do(Op::MarkModified), Do(Op::Done),
};
// Po505's low byte read into page variable 0: while it is 1 the writes stand
// between Po505 := 0 and Po505 := 1.
constexpr Step kDownload[] = {
    ServoLocks(),
    Do(Op::CheckRanges),
    Do(Op::StoreLists),
    Do(Op::Connected),
    ReadVariable(505, 0).PlainLowByte(),
    WriteWord(Io::ServoQuiet, 505, 0, Fail::CommError).WhileVariable(0, 1),
    Write(Io::Block, 310, 16, Fail::CommError),
    Write(Io::Block, 330, 9, Fail::CommError),
    Write(Io::Block, 348, 26, Fail::CommError),
    Write(Io::ServoQuiet, 0x0001, 1, Fail::CommError),
    WriteWord(Io::ServoQuiet, 119, 0x0100, Fail::CommError),
    Write(Io::ServoQuiet, 341, 1, Fail::CommError),
    WriteWord(Io::ServoQuiet, 505, 1, Fail::CommError).WhileVariable(0, 1),
    Do(Op::Done),
};
constexpr Plan kUploads[] = {{kMultiStepUpload, kUpload}};
constexpr Plan kDownloads[] = {{kMultiStepDownload, kDownload}};

}  // namespace
}  // namespace multi_step_position_page

const PageDescriptor kMultiStepPositionPage{
    .formClass = "CSMPFormView",
    .textKey = "SMP",
    .rows = 63,
    .dialogTemplate = 765,
    .models = Only(0, 1, 2),
    .labels = multi_step_position_page::kLabels,
    .values = multi_step_position_page::kValues,
    .uploads = multi_step_position_page::kUploads,
    .downloads = multi_step_position_page::kDownloads,
    .openFlagKind = 82,
    .pictures = multi_step_position_page::kPictures,
    .groups = multi_step_position_page::kGroups,
    .cells = multi_step_position_page::kCells,
    .extension = MakeMultiStepRun,
};

}  // namespace pages::servo
