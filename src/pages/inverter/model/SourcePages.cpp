// The command-source page (start, stop and direction sources, jog values,
// two- or three-wire terminal control with its wiring picture) and the
// frequency-source page (main source X, auxiliary source Y shown only for a
// combined selection).
#include "pages/inverter/model/InverterPages.h"
#include "pages/inverter/model/PageTexts.h"

namespace pages::inverter {

using project::FieldId;

namespace source_pages {
namespace {

// --- command source ---

constexpr Models kFiveDirections = Only(100, 103, 104, 107);
// Named because four tables must agree on it: the value list, the captions, the cells and the
// picture conditions that follow the chosen mode.
constexpr int kTerminalMode = 1678;

// The first number is the text row, the second the register value. Row(14, 2) shows text 14 for a
// stored 2. The text rows carry on from the labels, which use 0 to 11.
constexpr ListEntry kStartSources[] = {Row(12, 0), Row(13, 1), Row(14, 2), Row(15, 3), Row(16, 4)};
constexpr ListEntry kStopSources[] = {Row(17, 0), Row(18, 1), Row(19, 2), Row(20, 3), Row(21, 4)};
// Three entries on the other models: a stored 3 or 4 shows none there.
constexpr ListEntry kDirections[] = {Row(22, 0), Row(23, 1), Row(24, 2), RowFor(25, 3, kFiveDirections),
                                     RowFor(26, 4, kFiveDirections)};
// Values 0 to 5 each have a wiring picture in kCommandPictures, so a new mode needs an entry in
// both tables.
constexpr ListEntry kTerminalModes[] = {Row(27, 0), Row(28, 1), Row(29, 2), Row(30, 3), Row(31, 4), Row(32, 5)};

// F124 has no fixed limits: its lower bound is the field V173 and its upper bound V172, named F112
// and F111 in the texts, so its range moves with them. F125 and F126 have fixed limits of 0.1 to
// 3000.0 seconds.
constexpr ValueSpec kCommandRaw[] = {
    Edit(1683, "F124", FieldId::V206, 2, Bound::OfField(FieldId::V173), Bound::OfField(FieldId::V172),
         Same("Hz（F112～F111）"), VELMORA_RANGE_MESSAGE("F124", "F112", "F111")),
    Edit(1332, "F125", FieldId::V207, 1, 0.1, Bound(3000.0).HintWrites(0), Unit("S").Tight())
        .Saved(102),
    Edit(1333, "F126", FieldId::V208, 1, 0.1, Bound(3000.0).HintWrites(0), Unit("S").Tight())
        .Saved(103),
    List(1684, "F200", FieldId::V202, {kStartSources, 4, 4}),
    List(1652, "F201", FieldId::V203, {kStopSources, 4, 4}),
    List(1677, "F202", FieldId::V204, {kDirections, 0, 0}),
    List(kTerminalMode, "F208", FieldId::V205, {kTerminalModes, 0, 0}),
};
// Each pair is a value's control followed by its label. Pairs are matched by control, not by
// position: this table starts with 1684, the value table with 1683.
constexpr CaptionOf kCommandCaptions[] = {{1684, 1116}, {1652, 1117}, {1677, 1119}, {1683, 1121},
                                          {1332, 1122}, {1333, 1123}, {kTerminalMode, 1125}};
constexpr auto kCommandValues = WithCaptions(kCommandRaw, kCommandCaptions);
// Start and stop sources, direction, jog, terminal control with its wiring
// picture, and the fixed picture.
constexpr GroupSpec kCommandGroups[] = {Group(1, 0, 0, 1115), Group(2, 1, 0, 1118), Group(3, 2, 0, 1120),
                                        Group(4, 3, 0, 1124)};
// Group 4 has the mode list in row 0 and the wiring picture under it across three columns. Picture
// 1763 uses group 0 and row 4, below the four groups in rows 0 to 3.
constexpr CellSpec kCommandCells[] = {
    FieldAt(1684, 1, 0), FieldAt(1652, 1, 1), FieldAt(1677, 2, 0), FieldAt(1683, 3, 0),
    FieldAt(1332, 3, 1), FieldAt(1333, 3, 2), FieldAt(kTerminalMode, 4, 0),
    PictureAt(1685, 4, 1, 0).Span(1, 3), PictureAt(1763, 0, 4, 0),
};
constexpr LabelSpec kCommandLabels[] = {
    Title(1114, 0),  Label(1115, 1), Label(1116, 2), Label(1117, 3), Label(1118, 4),  Label(1119, 5),
    Label(1120, 6),  Label(1121, 7), Label(1122, 8), Label(1123, 9), Label(1124, 10), Label(1125, 11),
};
// The wiring of the terminal mode the page holds; mode 0 has one picture
// for both languages.
constexpr PictureSpec kCommandPictures[] = {
    {1685, "Inverter", "ICS0", false, kAnyModel, IfValue(kTerminalMode, 0)},
    {1685, "Inverter", "ICS1", true, kAnyModel, IfValue(kTerminalMode, 1)},
    {1685, "Inverter", "ICS2", true, kAnyModel, IfValue(kTerminalMode, 2)},
    {1685, "Inverter", "ICS3", true, kAnyModel, IfValue(kTerminalMode, 3)},
    {1685, "Inverter", "ICS4", true, kAnyModel, IfValue(kTerminalMode, 4)},
    {1685, "Inverter", "ICS5", true, kAnyModel, IfValue(kTerminalMode, 5)},
    {1763, "Inverter", "ICS6", true},
};
// A register address is the parameter number with its last two digits in hex: F124 is 0x0118, as
// 24 is 0x18. The first read covers 0x0200 to 0x0208, so it also fetches F203 to F207, which
// belong to the frequency page. The second fetches F124 to F126, after a fresh connection check.
constexpr Step kCommandUpload[] = {Locks(kFaultLock), Do(Op::Connected), Read(0x0200, 9),
                                   Do(Op::Connected), Read(0x0118, 3),   Do(Op::Done)};
// The edits are checked before the list choices are stored and before anything is sent. F208 has a
// write of its own because 0x0203 to 0x0207 lie between it and F202; one block of nine would also
// overwrite the frequency page's parameters.
constexpr Step kCommandDownload[] = {Locks(kFaultLock),
                                     Do(Op::DashCheck),
                                     Do(Op::Validate),
                                     Do(Op::StoreLists),
                                     Do(Op::Connected),
                                     Write(Io::Block, 0x0200, 3, Fail::RunStateCheck),
                                     Write(Io::Block, 0x0118, 3, Fail::RunStateCheck),
                                     Write(Io::Quiet, 0x0208, 1, Fail::RunStateCheck),
                                     Do(Op::Done)};
constexpr Plan kCommandUploads[] = {{1681, kCommandUpload}};
constexpr Plan kCommandDownloads[] = {{1682, kCommandDownload}};

// --- frequency source ---

constexpr int kSelection = 1655;
// Lists, labels and download steps share this one condition, so what is hidden is also not sent.
// Selection 0 hides the auxiliary values, 1 to 8 show them.
constexpr ShowWhen kAuxiliary = UnlessValue(kSelection, 0);

// Guards both of the last two entries, so 7 and 8 appear together or not at all.
constexpr Models kNineSelections = Except(101, 102, 104);
// Seven entries on 101, 102 and 104: a stored 7 or 8 shows none there.
constexpr ListEntry kSelections[] = {
    Row(9, 0),  Row(10, 1), Row(11, 2), Row(12, 3), Row(13, 4), Row(14, 5), Row(15, 6), RowFor(16, 7, kNineSelections),
    ListEntry{-1, 8, Same("8:Y*(F111+X)/F111"), kNoModel, kNineSelections}};
// The number in each reserved text must equal the value of the entry it stands in for.
constexpr Text2 kReserved2{"2:保留", "2:Reserved"};
constexpr Text2 kReserved3{"3:保留", "3:Reserved"};
constexpr Text2 kReserved6{"6:保留", "6:Reserved"};
// RowOr keeps an entry in the list on models that lack the source and only changes its text, so
// the values 0 to 10 stay without gaps. Model 101 shows text 20 for 3 but the reserved texts for 2
// and 6; model 107 shows its own text for all three.
constexpr ListEntry kMainSources[] = {
    Row(17, 0),
    Row(18, 1),
    RowOr(19, 2, Only(107), kReserved2),
    RowOr(20, 3, Only(101, 102, 107), kReserved3),
    Row(21, 4),
    Row(22, 5),
    RowOr(23, 6, Only(103, 104, 107), kReserved6),
    Row(24, 7),
    Row(25, 8),
    Row(26, 9),
    Row(27, 10),
};
// Value 6 is named on model 107 only, while the main source also names it on 103 and 104, so the
// two tables can't share their entries.
constexpr ListEntry kAuxSources[] = {
    Row(28, 0),
    Row(29, 1),
    RowOr(30, 2, Only(107), kReserved2),
    RowOr(31, 3, Only(101, 102, 107), kReserved3),
    Row(32, 4),
    Row(33, 5),
    RowOr(34, 6, Only(107), kReserved6),
};
constexpr ListEntry kAuxRanges[] = {Row(35, 0), Row(36, 1)};

// F206 appears twice on the same control and field, with upper limits of 150 for model 107 and 100
// for the rest. The two model sets complement each other, so exactly one applies: 120 is in range
// on 107 and out of range on 100.
constexpr ValueSpec kFrequencyRaw[] = {
    List(kSelection, "F207", FieldId::V209, {kSelections, 0, 0}),
    List(1688, "F203", FieldId::V210, {kMainSources, 0, 0}),
    List(1689, "F204", FieldId::V211, {kAuxSources, 0, 0}).When(kAuxiliary),
    List(1690, "F205", FieldId::V212, {kAuxRanges, 0, 0}).When(kAuxiliary),
    Edit(1691, "F206", FieldId::V213, 0, 0, 150, Unit("%").Tight())
        .For(Only(107))
        .When(kAuxiliary),
    Edit(1691, "F206", FieldId::V213, 0, 0, 100, Unit("%").Tight())
        .For(Except(107))
        .When(kAuxiliary),
};
// The single pair for 1691 serves both versions of F206, since they share the control.
constexpr CaptionOf kFrequencyCaptions[] = {{kSelection, 1116}, {1688, 1118}, {1689, 1120}, {1690, 1121},
                                            {1691, 1122}};
constexpr auto kFrequencyValues = WithCaptions(kFrequencyRaw, kFrequencyCaptions);
// The selection, the main frequency X and the auxiliary Y (in its box,
// shown unless the selection is X alone).
constexpr GroupSpec kFrequencyGroups[] = {Group(1, 0, 0, 1115), Group(2, 1, 0, 1117),
                                          Group(3, 2, 0, 1119).Boxed(1123)};
constexpr CellSpec kFrequencyCells[] = {FieldAt(kSelection, 1, 0), FieldAt(1688, 2, 0), FieldAt(1689, 3, 0),
                                        FieldAt(1690, 3, 1),       FieldAt(1691, 3, 2)};
constexpr LabelSpec kFrequencyLabels[] = {
    Title(1114, 0),
    Label(1115, 1),
    Label(1116, 2),
    Label(1117, 3),
    Label(1118, 4),
    Label(1119, 5).When(kAuxiliary),
    Label(1120, 6).When(kAuxiliary),
    Label(1121, 7).When(kAuxiliary),
    Label(1122, 8).When(kAuxiliary),
    FixedLabel(1123, Same("")).When(kAuxiliary),  // box of the auxiliary group
};
// One read covers 0x0203 to 0x0207. It carries no condition, so the auxiliary parameters are
// fetched even when the selection hides them, unlike in the download.
constexpr Step kFrequencyUpload[] = {Locks(kFaultLock), Do(Op::Connected), Read(0x0203, 5), Do(Op::Done)};
// The auxiliary values go only with a combined selection, each write after
// its own connection check.
constexpr Step kFrequencyDownload[] = {
    Locks(kFaultLock),
    Do(Op::StoreLists),
    Do(Op::Validate),
    Do(Op::Connected),
    Write(Io::Quiet, 0x0207, 1, Fail::RunStateCheck),
    Do(Op::Connected),
    Write(Io::Quiet, 0x0203, 1, Fail::RunStateCheck),
    Do(Op::Connected).When(kAuxiliary),
    Write(Io::Quiet, 0x0204, 1, Fail::RunStateCheck).When(kAuxiliary),
    Do(Op::Connected).When(kAuxiliary),
    Write(Io::Quiet, 0x0205, 1, Fail::RunStateCheck).When(kAuxiliary),
    Do(Op::Connected).When(kAuxiliary),
    Write(Io::Quiet, 0x0206, 1, Fail::RunStateCheck).When(kAuxiliary),
    Do(Op::Done),
};
constexpr Plan kFrequencyUploads[] = {{1764, kFrequencyUpload}};
constexpr Plan kFrequencyDownloads[] = {{1687, kFrequencyDownload}};

}  // namespace
}  // namespace source_pages

// The row count must cover the highest text row used: the terminal modes end at 32, and counting
// from 0 gives 33.
const PageDescriptor kCommandSourcePage{.formClass = "CICSFormView",
                                  .textKey = "ICS",
                                  .rows = 33,
                                  .dialogTemplate = 456,
                                  .labels = source_pages::kCommandLabels,
                                  .values = source_pages::kCommandValues,
                                  .uploads = source_pages::kCommandUploads,
                                  .downloads = source_pages::kCommandDownloads,
                                  .openFlagKind = 118,
                                  .pictures = source_pages::kCommandPictures,
    .groups = source_pages::kCommandGroups,
    .cells = source_pages::kCommandCells};

// The auxiliary ranges end at text row 36, hence 37 rows. Selection 8 carries its own text and
// needs no row.
const PageDescriptor kFrequencySourcePage{.formClass = "CIFSFormView",
                                    .textKey = "IFS",
                                    .rows = 37,
                                    .dialogTemplate = 457,
                                    .labels = source_pages::kFrequencyLabels,
                                    .values = source_pages::kFrequencyValues,
                                    .uploads = source_pages::kFrequencyUploads,
                                    .downloads = source_pages::kFrequencyDownloads,
                                    .openFlagKind = 117,
    .groups = source_pages::kFrequencyGroups,
    .cells = source_pages::kFrequencyCells};

}  // namespace pages::inverter
