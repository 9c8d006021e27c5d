// The control-mode page: control mode, parameter measurement and the motor
// nameplate. Fixed Chinese captions in both languages, no focus-loss
// check: Download checks the ranges, stores the values (marking the project
// modified when one changed) and writes each register with its own
// reported write.
#include "pages/inverter/model/InverterPages.h"
#include "pages/inverter/model/PageTexts.h"

namespace pages::inverter {

using project::FieldId;

namespace control_mode_page {
namespace {

constexpr ListEntry kControlModes[] = {
    Fixed(Same("0: 无速度传感器矢量控制(SVC)"), 0), Fixed(Same("1: 闭环矢量控制（VC）"), 1),
    Fixed(Same("2: V/F控制"), 2),                  Fixed(Same("3: 矢量控制1"), 3),
    Fixed(Same("6: PMSM无速度传感器矢量控制"), 6),
};
constexpr ListEntry kMeasureModes[] = {
    Fixed(Same("不进行参数测量"), 0),
    Fixed(Same("旋转参数测量"), 1),
    Fixed(Same("静止参数测量"), 2),
};

// The nameplate's units and ranges stand in their unit labels, not as
// tooltips; F801 and F810 write their bounds with fixed decimals.
constexpr ValueSpec kRawValues[] = {
    List(1516, "F106", FieldId::V103, {kControlModes, 2, 2, true}),
    List(2010, "F800", FieldId::V104, {kMeasureModes, 0, 0, true}),
    Edit(2014, "F801", FieldId::V105, 1, 0.1, Bound(1000.0).Writes(1), Unit("kW").InLabel())
        .Shows(Format::Shortest, Parse::Exact),
    Edit(2016, "F802", FieldId::V106, 0, 1, 1300, Unit("V").InLabel()).Shows(Format::Fixed, Parse::Integer),
    Edit(2019, "F803", FieldId::V107, 1, 0.2, 6553.5, Unit("A").InLabel()).Shows(Format::Shortest, Parse::Exact),
    Edit(2020, "F805", FieldId::V108, 0, 1, 30000, Unit("rpm").Tight().InLabel()).Shows(Format::Fixed, Parse::Integer),
    Edit(2024, "F810", FieldId::V109, 2, Bound(1.0).HintWrites(2).MessageWrites(1),
         Bound(650.0).HintWrites(2).MessageWrites(1), Unit("Hz").InLabel())
        .Shows(Format::Shortest, Parse::Exact),
};

constexpr CaptionOf kCaptions[] = {
    {1516, 1116},       {2010, 1119},       {2014, 1120, 1125}, {2016, 1121, 1126},
    {2019, 1122, 1127}, {2020, 1123, 1129}, {2024, 1124, 1130},
};
constexpr auto kValues = WithCaptions(kRawValues, kCaptions);

// The control-mode box, then the motor box with the measurement and the
// nameplate.
constexpr GroupSpec kGroups[] = {Group(1, 0, 0, 1114).Boxed(1115), Group(2, 1, 0, 1117).Boxed(1118)};
constexpr CellSpec kCells[] = {
    FieldAt(1516, 1, 0), FieldAt(2010, 2, 0), FieldAt(2014, 2, 1), FieldAt(2016, 2, 2),
    FieldAt(2019, 2, 3), FieldAt(2020, 2, 4), FieldAt(2024, 2, 5),
};

constexpr LabelSpec kLabels[] = {
    FixedLabel(1114, Same("控制方式设置")),
    FixedLabel(1115, Same("")),  // group box
    FixedLabel(1116, Same("控制方式选择（F106）")),
    FixedLabel(1117, Same("电机参数识别")),
    FixedLabel(1118, Same("")),  // group box
    FixedLabel(1119, Same("电机参数选择（F800）")),
    FixedLabel(1120, Same("额定功率（F801）")),
    FixedLabel(1121, Same("额定电压（F802）")),
    FixedLabel(1122, Same("额定电流（F803）")),
    FixedLabel(1123, Same("额定转速（F805）")),
    FixedLabel(1124, Same("电机额定频率（F810）")),
    UnitLabel(1125), UnitLabel(1126), UnitLabel(1127), UnitLabel(1129), UnitLabel(1130),
};

constexpr Step kUpload[] = {
    Locks(kFaultLock), Do(Op::Connected), Read(0x0106), Read(0x0800), Read(0x0801), Read(0x0802),
    Read(0x0803),      Read(0x0805),      Read(0x080A), Do(Op::Done),
};
constexpr Step kDownload[] = {
    Locks(kFaultLock),
    Do(Op::CheckRanges),
    Do(Op::StoreLists),
    Do(Op::Connected),
    Write(Io::Reported, 0x0106, 1, Fail::Silent),
    Write(Io::Reported, 0x0800, 4, Fail::Silent),
    Write(Io::Reported, 0x0805, 1, Fail::Silent),
    Write(Io::Reported, 0x080A, 1, Fail::Silent),
    Do(Op::Done),
};
constexpr Plan kUploads[] = {{1514, kUpload}};
constexpr Plan kDownloads[] = {{2045, kDownload}};

}  // namespace
}  // namespace control_mode_page

const PageDescriptor kControlModePage{
    .formClass = "CIMSCFormView",
    .textKey = nullptr,
    .rows = 0,
    .dialogTemplate = 433,
    .labels = control_mode_page::kLabels,
    .values = control_mode_page::kValues,
    .uploads = control_mode_page::kUploads,
    .downloads = control_mode_page::kDownloads,
    .commitsOnEdit = false,
    .openFlagKind = 49,
    .groups = control_mode_page::kGroups,
    .cells = control_mode_page::kCells,
};

}  // namespace pages::inverter
