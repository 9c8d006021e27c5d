// The speed-loop page: the general layout (F813-F818, one block write) and
// the model-200 layout (F809, F812, F813, F814, reported single writes and
// the run state after success). Both refuse while the oscilloscope or the
// IO trace runs, and both transfers mark the project modified.
#include "pages/inverter/model/InverterPages.h"
#include "pages/inverter/model/PageTexts.h"

namespace pages::inverter {

using project::FieldId;

namespace speed_loop_page {
namespace {

constexpr Models kGeneral = Except(200);
constexpr Models kModel101 = Only(101);
constexpr Models kOtherGeneral = Except(101, 200);
constexpr Models kModel200 = Only(200);

// Change groups of the general layout: F813-F815 and F816-F818.
constexpr int kKpGroup = 0;
constexpr int kKiGroup = 1;

// Model 101's tooltip of F814 and F816 names 2.00 as the upper end, while
// 10.00 is checked.
constexpr Text2 kGainHint101 = Same("N/A （{low}～2.00）");
// F818's Chinese message has an ASCII comma.
constexpr Text2 kF818Message{"{code}的输入值超限,请输入{low}～{high}的数据！",
                             "The Value of {code} is out of range,Data Range is :{low}～{high}!"};

constexpr ValueSpec kRawValues[] = {
    // General layout. F813 and F815 hold the register value: hundredths on
    // model 101, whole numbers on the others.
    Edit(1510, "F813", FieldId::V38, 2, 0.00, 20.00, Unit("N/A")).For(kModel101).Group(kKpGroup),
    Edit(1510, "F813", FieldId::V38, 0, 1, 100, Unit("N/A")).For(kOtherGeneral).Group(kKpGroup),
    Edit(2036, "F814", FieldId::V39, 2, 0.01, 10.00, kGainHint101, {}).Saved(22).For(kModel101).Group(kKpGroup),
    Edit(2036, "F814", FieldId::V39, 2, 0.01, 10.00, Unit("N/A")).Saved(22).For(kOtherGeneral).Group(kKpGroup),
    Edit(2025, "F815", FieldId::V40, 2, 0.00, 20.00, Unit("N/A")).Saved(23).For(kModel101).Group(kKpGroup),
    Edit(2025, "F815", FieldId::V40, 0, 1, 100, Unit("N/A")).Saved(23).For(kOtherGeneral).Group(kKpGroup),
    Edit(2023, "F816", FieldId::V41, 2, 0.01, 10.00, kGainHint101, {}).Saved(24).For(kModel101).Group(kKiGroup),
    Edit(2023, "F816", FieldId::V41, 2, 0.01, 10.00, Unit("N/A")).Saved(24).For(kOtherGeneral).Group(kKiGroup),
    Edit(2027, "F817", FieldId::V42, 2, Bound(0).Writes(0), Bound::OfValue(1487), Unit("Hz"))
        .For(kGeneral)
        .Group(kKiGroup),
    Edit(1487, "F818", FieldId::V43, 2, Bound::OfValue(2027), kUpperLimitF111, Unit("Hz"), kF818Message)
        .For(kGeneral)
        .Group(kKiGroup),
    // Model-200 layout.
    Edit(1515, "F809", FieldId::V47, 2, 0.01, 99.99, Unit("(Kg*m2*10-3)")).Saved(25).For(kModel200),
    Edit(2044, "F812", FieldId::V48, 0, 1, 200, Unit("Hz")).For(kModel200),
    Edit(1489, "F813", FieldId::V49, 2, 0.01, 50.00, Unit("N/A")).Saved(26).For(kModel200),
    Edit(2029, "F814", FieldId::V50, 2, 0.01, 10.00, Unit("N/A")).Saved(27).For(kModel200),
};

// The same captions name the general and the model-200 layout's values.
constexpr CaptionOf kCaptions[] = {
    {1510, 1115}, {2036, 1116}, {2025, 1117}, {2023, 1118}, {2027, 1119}, {1487, 1120},
    {1515, 1115}, {2044, 1116}, {1489, 1117}, {2029, 1118},
};
constexpr auto kValues = WithCaptions(kRawValues, kCaptions);
constexpr GroupSpec kGroups[] = {Group(1, 0)};
constexpr CellSpec kCells[] = {
    FieldAt(1510, 1, 0), FieldAt(2036, 1, 1), FieldAt(2025, 1, 2), FieldAt(2023, 1, 3), FieldAt(2027, 1, 4),
    FieldAt(1487, 1, 5), FieldAt(1515, 1, 0), FieldAt(2044, 1, 1), FieldAt(1489, 1, 2), FieldAt(2029, 1, 3),
    PictureAt(2287, 0, 1, 0),
};

constexpr LabelSpec kLabels[] = {
    Title(1114, 0),
    Label(1115, 1, kGeneral), Label(1116, 2, kGeneral), Label(1117, 3, kGeneral),
    Label(1118, 4, kGeneral), Label(1119, 5, kGeneral), Label(1120, 6, kGeneral),
    Label(1115, 7, kModel200), Label(1116, 8, kModel200), Label(1117, 9, kModel200), Label(1118, 10, kModel200),
};

constexpr PictureSpec kPictures[] = {{2287, "Inverter", "IMSSR", true, kGeneral}};

constexpr Step kUpload[] = {
    Locks(kFaultScopeLocks),
    Do(Op::Connected),
    Read(0x080D).For(kGeneral),
    Read(0x080E).For(kGeneral),
    Read(0x080F).For(kGeneral),
    Read(0x0810).For(kGeneral),
    Read(0x0811).For(kGeneral),
    Read(0x0812).For(kGeneral),
    Read(0x0809).For(kModel200),
    Read(0x080C).For(kModel200),
    Read(0x080D).For(kModel200),
    Read(0x080E).For(kModel200),
    Do(Op::Done),
    Do(Op::MarkModified),
};
constexpr Step kDownload[] = {
    Locks(kFaultScopeLocks),
    Do(Op::DashCheck),
    Do(Op::Validate),
    Do(Op::MarkModified),
    Do(Op::Connected),
    Write(Io::Block, 0x080D, 6, Fail::CommError).For(kGeneral),
    Do(Op::Done).For(kGeneral),
    Write(Io::Reported, 0x0809, 1, Fail::Silent).For(kModel200),
    Write(Io::Reported, 0x080C, 3, Fail::Silent).For(kModel200),
    Do(Op::RunState).For(kModel200),
};
constexpr Plan kUploads[] = {{1512, kUpload}};
constexpr Plan kDownloads[] = {{2040, kDownload}};

}  // namespace
}  // namespace speed_loop_page

const PageDescriptor kSpeedLoopPage{.formClass = "CIMSSRFormView",
                              .textKey = "IMSSR",
                              .rows = 11,
                              .dialogTemplate = 432,
                              .labels = speed_loop_page::kLabels,
                              .values = speed_loop_page::kValues,
                              .uploads = speed_loop_page::kUploads,
                              .downloads = speed_loop_page::kDownloads,
                              .openFlagKind = 51,
                              .pictures = speed_loop_page::kPictures,
    .groups = speed_loop_page::kGroups,
    .cells = speed_loop_page::kCells};

}  // namespace pages::inverter
