// The analog-output tab of the IO-terminal view: signal, range, frequency
// window and compensation of AO1 and AO2 in one block from 0x0417, then the
// output percentage of an output whose signal is 7 (0x2002, 0x2003). The
// signal lists are shorter or carry reserved entries on some models; model
// 107 hides AO2 but still moves it.
#include "pages/inverter/model/InverterPages.h"
#include "pages/inverter/model/PageTexts.h"

namespace pages::inverter {

using project::FieldId;

namespace analog_output_page {
namespace {

constexpr Models kAo2 = Except(107);
constexpr Models kShortAo1 = Only(101, 102, 107);
constexpr Models kShortAo2 = Only(101, 102);
constexpr Text2 kReserved4{"4:保留", "4:Reserved"};
constexpr Text2 kReserved5{"5:保留", "5:Reserved"};
constexpr Text2 kReserved6{"6:保留", "6:Reserved"};

// Signal 7 brings up the output percentage.
constexpr uint32_t kPercentSignal = 1u << 7;
constexpr int kAo1Signal = 1530;
constexpr int kAo2Signal = 1538;

// Signals 0-10 from row 15; entries 9 and 10 are not on the shorter lists.
constexpr ListEntry kAo1Signals[] = {
    Row(15, 0),
    Row(16, 1),
    Row(17, 2),
    Row(18, 3),
    RowOr(19, 4, Only(107), kReserved4),
    RowOr(20, 5, kShortAo1, kReserved5),
    RowOr(21, 6, kShortAo1, kReserved6),
    Row(22, 7),
    Row(23, 8),
    RowFor(24, 9, Except(101, 102, 107)),
    RowFor(25, 10, Except(101, 102, 107)),
};
constexpr ListEntry kAo2Signals[] = {
    Row(15, 0),
    Row(16, 1),
    Row(17, 2),
    Row(18, 3),
    Row(19, 4),
    RowOr(20, 5, kShortAo2, kReserved5),
    RowOr(21, 6, kShortAo2, kReserved6),
    Row(22, 7),
    Row(23, 8),
    RowFor(24, 9, Except(101, 102)),
    RowFor(25, 10, Except(101, 102)),
};
constexpr ListEntry kAo1Ranges[] = {
    Fixed(Same("0: 0～5V"), 0),
    Fixed(Same("1: 0～10V/0～20mA"), 1),
    Fixed(Same("2: 4～20mA"), 2),
};
constexpr ListEntry kAo2Ranges[] = {
    Fixed(Same("0: 0～20mA"), 0),
    Fixed(Same("1: 4～20mA"), 1),
};

// Change groups: AO1's window and compensation; AO2's with both percentages.
constexpr int kAo1Group = 0;
constexpr int kAo2Group = 1;

// The output percentages: 0 written whole; no parameter code of their
// own, their messages name the output.
constexpr Bound kZeroPercent = Bound(0).Writes(0);

// The edits in checking order: F424, F425, F426, F428, F429, F430, then
// the two percentages.
constexpr ValueSpec kRawValues[] = {
    List(kAo1Signal, "F431", FieldId::V75, {kAo1Signals, 0, 0}),
    List(1531, "F423", FieldId::V76, {kAo1Ranges, 1, 1}),
    List(kAo2Signal, "F432", FieldId::V80, {kAo2Signals, 1, 0}).ShownFor(kAo2),
    List(1539, "F427", FieldId::V81, {kAo2Ranges, 0, 0}).ShownFor(kAo2),
    Edit(1532, "F424", FieldId::V77, 2, Bound(0).HintWrites(1).MessageWrites(0), Bound::OfValue(1622), Unit("Hz"))
        .Group(kAo1Group),
    Edit(1622, "F425", FieldId::V78, 2, Bound::OfValue(1532), kUpperLimitF111, Unit("Hz")).Group(kAo1Group),
    Edit(1534, "F426", FieldId::V79, 0, 0, 120, Unit("%")).Group(kAo1Group),
    Edit(1536, "F428", FieldId::V82, 2, Bound(0).HintWrites(1).MessageWrites(0), Bound::OfValue(1537), Unit("Hz"))
        .ShownFor(kAo2)
        .Group(kAo2Group),
    Edit(1537, "F429", FieldId::V83, 2, Bound::OfValue(1536), kUpperLimitF111, Unit("Hz"))
        .ShownFor(kAo2)
        .Group(kAo2Group),
    Edit(1535, "F430", FieldId::V84, 0, 0, 120, Unit("%")).ShownFor(kAo2).Group(kAo2Group),
    Edit(2309, "", FieldId::V368, 1, kZeroPercent, 100.0, Unit("%"),
         VELMORA_NAMED_RANGE_MESSAGE("AO1输出百分比", "AO1 out percent", " :"))
        .At(0x2002)
        .When(ShowWhen{kAo1Signal, kPercentSignal})
        .Group(kAo2Group),
    Edit(2310, "", FieldId::V369, 1, kZeroPercent, 100.0, Unit("%"),
         VELMORA_NAMED_RANGE_MESSAGE("AO2输出百分比", "AO2 out percent", " :"))
        .At(0x2003)
        .ShownFor(kAo2)
        .When(ShowWhen{kAo2Signal, kPercentSignal})
        .Group(kAo2Group),
};

constexpr CaptionOf kCaptions[] = {
    {kAo1Signal, 1115}, {1531, 1116}, {1534, 1117}, {1532, 1118}, {1622, 1119}, {2309, 1126},
    {kAo2Signal, 1121}, {1539, 1122}, {1535, 1123}, {1536, 1124}, {1537, 1125}, {2310, 1127},
};
constexpr auto kValues = WithCaptions(kRawValues, kCaptions);
constexpr GroupSpec kGroups[] = {Group(1, 0, 0, 1114), Group(2, 1, 0, 1120).Boxed(1129).For(kAo2)};
constexpr CellSpec kCells[] = {
    FieldAt(kAo1Signal, 1, 0), FieldAt(1531, 1, 1), FieldAt(1534, 1, 2), FieldAt(1532, 1, 3), FieldAt(1622, 1, 4),
    FieldAt(2309, 1, 5),
    FieldAt(kAo2Signal, 2, 0), FieldAt(1539, 2, 1), FieldAt(1535, 2, 2), FieldAt(1536, 2, 3), FieldAt(1537, 2, 4),
    FieldAt(2310, 2, 5),
};

constexpr LabelSpec kLabels[] = {
    Label(1114, 1),
    Label(1115, 2),
    Label(1116, 3),
    Label(1117, 4),
    Label(1118, 5),
    Label(1119, 6),
    Label(1120, 7, kAo2),
    Label(1121, 8, kAo2),
    Label(1122, 9, kAo2),
    Label(1123, 10, kAo2),
    Label(1124, 11, kAo2),
    Label(1125, 12, kAo2),
    Label(1126, 13).When(ShowWhen{kAo1Signal, kPercentSignal}),
    Label(1127, 14, kAo2).When(ShowWhen{kAo2Signal, kPercentSignal}),
    FixedLabel(1129, Same(""), kAo2),  // group box of AO2
};

constexpr Step kUpload[] = {Locks(kFaultLock), Do(Op::Connected), Read(0x0417, 10), Do(Op::Done)};
constexpr Step kDownload[] = {
    Locks(kFaultLock),
    Do(Op::Validate),
    Do(Op::MarkModified),
    Do(Op::StoreLists),
    Do(Op::Connected),
    Write(Io::Block, 0x0417, 10, Fail::CommError),
    Write(Io::Reported, 0x2002, 1, Fail::Silent).When(ShowWhen{kAo1Signal, kPercentSignal}),
    Write(Io::Reported, 0x2003, 1, Fail::Silent).When(ShowWhen{kAo2Signal, kPercentSignal}),
    Do(Op::Done),
};
constexpr Plan kUploads[] = {{1540, kUpload}};
constexpr Plan kDownloads[] = {{1624, kDownload}};

}  // namespace
}  // namespace analog_output_page

const PageDescriptor kAnalogOutputPage{.formClass = "CIIOSetAOFormView",
                                 .textKey = "IIOSETAO",
                                 .rows = 26,
                                 .dialogTemplate = 435,
                                 .labels = analog_output_page::kLabels,
                                 .values = analog_output_page::kValues,
                                 .uploads = analog_output_page::kUploads,
                                 .downloads = analog_output_page::kDownloads,
    .groups = analog_output_page::kGroups,
    .cells = analog_output_page::kCells};

}  // namespace pages::inverter
