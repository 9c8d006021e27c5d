// Multi-step speed: the internal speeds the drive's speed mode selects by
// its inputs (three on every model, eight on model 2), the S-curve time and
// switch, and the speed-reached range. Po111, Po112 and Po117 are the values
// the speed-loop tabs show too (one value, two project slots).
//
// A speed refused on focus loss names its code; the download's own check
// says the range alone. Every shown speed is checked, so an emptied speed
// of model 2 is refused with its range rather than written as 0. The
// download brackets its writes with Po505 when the drive reads it 1.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoSteps.h"

namespace pages::servo {

using project::FieldId;

namespace multi_step_speed_page {
namespace {

// The speeds' tooltip names 0 and ± the upper bound where the check takes
// the lower bound; their range messages name the code on focus loss only.
constexpr Text2 kSpeedHint = Same("0.1r/min（0～±{high}）");
constexpr Text2 kSpeedMessage{"{code} 请输入{low}～{high}的数据！", "{code} Plese input data, range:{low}～{high}!"};
constexpr Text2 kSpeedCheck{"请输入{low}～{high}的数据！", "Plese input data, range:{low}～{high}!"};

constexpr ValueSpec Speed(int id, const char* code, FieldId field, int group) {
  return Edit(id, code, field, 0, -32000, 32000, kSpeedHint, kSpeedMessage)
      .Register(Reg{0, 0, 16, -1, true})
      .Shows(Format::Fixed, Parse::Integer)
      .Normalized(Normalize::Signed)
      .DownloadMessage(kSpeedCheck)
      .Group(group);
}

constexpr ListEntry kSCurveSwitch[] = {Row(15, 1), Row(16, 0)};

constexpr ValueSpec kRaw[] = {
    Speed(1318, "Po113", FieldId::S51, 1),
    Speed(1319, "Po114", FieldId::S52, 1),
    Speed(1320, "Po115", FieldId::S53, 1),
    Speed(1321, "Po151", FieldId::S221, 2).For(Only(2)),
    Speed(1322, "Po152", FieldId::S222, 2).For(Only(2)),
    Speed(1323, "Po153", FieldId::S223, 2).For(Only(2)),
    Speed(1324, "Po154", FieldId::S224, 2).For(Only(2)),
    Speed(1325, "Po155", FieldId::S225, 2).For(Only(2)),
    // Po111's tooltip has no blank before its bracket here.
    MemberEdit(1950, "Po111", FieldId::S54, kPo111Range.low, kPo111Range.high, kPo111Range.unit.Tight()).Group(1),
    MemberEdit(1330, "Po117", FieldId::S55, kPo117Range).Group(1),
    List(1952, "Po112", FieldId::S56, {kSCurveSwitch, 0, 0}).ShownAs(ListView::RadioRow).Group(3),
};
constexpr CaptionOf kCaptions[] = {
    {1318, 1116}, {1319, 1117}, {1320, 1118}, {1321, 1125}, {1322, 1126}, {1323, 1129},
    {1324, 1130}, {1325, 1131}, {1952, 1120}, {1950, 1121}, {1330, 1123},
};
constexpr auto kValues = WithCaptions(kRaw, kCaptions);

constexpr LabelSpec kLabels[] = {
    Title(1114, 0),          Label(1115, 1),          Label(1116, 2),          Label(1117, 3),
    Label(1118, 4),          Label(1125, 5, Only(2)), Label(1126, 6, Only(2)), Label(1129, 7, Only(2)),
    Label(1130, 8, Only(2)), Label(1131, 9, Only(2)), Label(1119, 10),         Label(1120, 11),
    Label(1121, 12),         Label(1122, 13),         Label(1123, 14),         Label(1124, 17),
};
// The speeds on the left; the S-curve and the speed-reached range on the
// right, the explanation under its value; the picture below.
constexpr GroupSpec kGroups[] = {Group(1, 0, 0, 1115).Span(2, 1), Group(2, 0, 1, 1119), Group(3, 1, 1, 1122)};
constexpr CellSpec kCells[] = {
    FieldAt(1318, 1, 0), FieldAt(1319, 1, 1), FieldAt(1320, 1, 2), FieldAt(1321, 1, 3),
    FieldAt(1322, 1, 4), FieldAt(1323, 1, 5), FieldAt(1324, 1, 6), FieldAt(1325, 1, 7),
    FieldAt(1952, 2, 0), FieldAt(1950, 2, 1), FieldAt(1330, 3, 0), LabelAt(1124, 3, 1).Span(1, 3),
    PictureAt(1331, 0, 2, 0).Span(1, 2),
};
constexpr PictureSpec kPictures[] = {{1331, "Servo", "SMS"}};

constexpr Step kUpload[] = {
    ServoLocks(),   Do(Op::Connected),
    PlainRead(113), PlainRead(114),
    PlainRead(115), PlainRead(151).For(Only(2)),
    PlainRead(152).For(Only(2)), PlainRead(153).For(Only(2)),
    PlainRead(154).For(Only(2)), PlainRead(155).For(Only(2)),
    PlainRead(111), PlainRead(117),
    PlainRead(112), Do(Op::Done),
};
// Po505's low byte read into page variable 0: while it is 1 the writes stand
// between Po505 := 0 and Po505 := 1.
constexpr Step kDownload[] = {
    ServoLocks(),
    EmptyCheckOf(1318),
    EmptyCheckOf(1319),
    EmptyCheckOf(1320),
    EmptyCheckOf(1950),
    EmptyCheckOf(1330),
    Do(Op::CheckRanges),
    Do(Op::StoreLists),
    Do(Op::Connected),
    ReadVariable(505, 0).PlainLowByte(),
    WriteWord(Io::ServoQuiet, 505, 0, Fail::CommError).WhileVariable(0, 1),
    Write(Io::Block, 111, 5, Fail::CommError),
    Write(Io::Block, 151, 5, Fail::CommError).For(Only(2)),
    Write(Io::ServoQuiet, 117, 1, Fail::CommError),
    WriteWord(Io::ServoQuiet, 505, 1, Fail::CommError).WhileVariable(0, 1),
    Do(Op::Done),
};
constexpr Plan kUploads[] = {{1978, kUpload}};
constexpr Plan kDownloads[] = {{1953, kDownload}};

}  // namespace
}  // namespace multi_step_speed_page

const PageDescriptor kMultiStepSpeedPage{
    .formClass = "CSMSFormView",
    .textKey = "SMS",
    .rows = 18,
    .dialogTemplate = 379,
    .models = Only(0, 1, 2),
    .labels = multi_step_speed_page::kLabels,
    .values = multi_step_speed_page::kValues,
    .uploads = multi_step_speed_page::kUploads,
    .downloads = multi_step_speed_page::kDownloads,
    .openFlagKind = 81,
    .pictures = multi_step_speed_page::kPictures,
    .groups = multi_step_speed_page::kGroups,
    .cells = multi_step_speed_page::kCells,
};

}  // namespace pages::servo
