// The torque tabs: torque reference (alone, with its own title, on model
// 200), bias torque, motoring and regenerative torque limits. Only the
// torque reference refuses while the oscilloscope or the IO trace runs and
// marks the project modified on its transfers.
#include "pages/inverter/model/InverterPages.h"
#include "pages/inverter/model/PageTexts.h"

namespace pages::inverter {

using project::FieldId;

namespace torque_pages {
namespace {

// Four settings pages are set up here purely as tables, with no logic of their own. For each page
// a raw value table ties a control to a parameter code and a project field, WithCaptions joins
// each control to its label, and the label and cell tables lay the page out. Step lists give the
// order of an upload or a download, plans bind them to a control id, and a descriptor at the end
// gathers everything. The tables of a page are linked by control and label ids, so an id changed
// in one must change in the others.
constexpr Models kGeneral = Except(200);
constexpr Models kModel200 = Only(200);
constexpr Text2 kReserved3{"3:保留", "3:Reserved"};
constexpr Text2 kReserved4{"4:保留", "4:Reserved"};

// Six channels from `first`; entries 3 and 4 read "reserved" on the models
// that lack them.
#define VELMORA_CHANNELS(first)                                                                 \
  {                                                                                             \
    Row(first, 0), Row(first + 1, 1), Row(first + 2, 2), RowOr(first + 3, 3, Only(103, 104), kReserved3), \
        RowOr(first + 4, 4, Only(101, 102), kReserved4), Row(first + 5, 5)                      \
  }

// --- torque reference ---

constexpr ListEntry kReferenceChannels[] = VELMORA_CHANNELS(4);
// Model 200 offers four channels, values 0 to 3, with texts of their own in rows 12 to 15. Row 15
// is the last of the page's 16 rows, so a fifth channel needs a larger row count too.
constexpr ListEntry kReferenceChannels200[] = {Row(12, 0), Row(13, 1), Row(14, 2), Row(15, 3)};
// Controls 1493 and 1494 each appear twice, and the model filters keep the two entries apart. FC06
// uses field V24 in both forms but sits at register 0x020C on model 200. Control 1494 stands for a
// different parameter there, so it also has a different field: FC07 in V25 up to 3.000, or FA23 in
// V27 up to 3.50. FC09 has no entry for model 200.
constexpr ValueSpec kReferenceRaw[] = {
    List(1493, "FC06", FieldId::V24, {kReferenceChannels, 0, 0}).For(kGeneral),
    List(1493, "FC06", FieldId::V24, {kReferenceChannels200, 0, 0}).At(0x020C).For(kModel200),
    Edit(1494, "FC07", FieldId::V25, 3, Bound(0).Writes(0), 3.000, Unit("N/A"))
        .For(kGeneral),
    Edit(2013, "FC09", FieldId::V26, 1, Bound(0).Writes(0), 300.0, Unit("%"))
        .For(kGeneral),
    Edit(1494, "FA23", FieldId::V27, 2, 0.00, 3.50, Unit("N/A"))
        .For(kModel200),
};
// Pairs run from value control to label control. 1493 and 1494 are listed once although the raw
// table holds them twice, because the caption goes with the control and not with the model.
constexpr CaptionOf kReferenceCaptions[] = {{1493, 1114}, {1494, 1115}, {2013, 1116}};
constexpr auto kReferenceValues = WithCaptions(kReferenceRaw, kReferenceCaptions);
constexpr GroupSpec kOneGroup[] = {Group(1, 0)};
constexpr CellSpec kReferenceCells[] = {FieldAt(1493, 1, 0), FieldAt(1494, 1, 1), FieldAt(2013, 1, 2)};
// Labels 1114 and 1115 take their texts from rows 1 and 2, or from rows 10 and 11 on model 200.
// The rows from 4 to 9 between them hold the channel texts of the other models.
constexpr LabelSpec kReferenceLabels[] = {
    Label(1114, 1, kGeneral),   Label(1115, 2, kGeneral), Label(1116, 3, kGeneral),
    Label(1114, 10, kModel200), Label(1115, 11, kModel200),
    FixedTitle(1117, Text2{"转矩控制", "Torque Control"}, kModel200),
};
// The low byte of a register is normally the number of its code: FC09 is 0x0C09 and FA23 is
// 0x0A17, as 23 is 0x17. FC06 on model 200 departs from this at 0x020C. Here the project is marked
// modified only after the reads.
constexpr Step kReferenceUpload[] = {
    Locks(kFaultScopeLocks),   Do(Op::Connected),         Read(0x0C06).For(kGeneral), Read(0x0C07).For(kGeneral),
    Read(0x0C09).For(kGeneral), Read(0x020C).For(kModel200), Read(0x0A17).For(kModel200), Do(Op::Done),
    Do(Op::MarkModified),
};
// The input is checked, the list choices stored and the project marked modified before the
// connection is looked at. Outside model 200 the first write covers 0x0C06 and 0x0C07 and the
// second starts at 0x0C09, so 0x0C08, which is not on this page, is left alone. Model 200 writes
// FA23 before FC06 and ends with RunState, since Done is limited to the other models.
constexpr Step kReferenceDownload[] = {
    Locks(kFaultScopeLocks),
    Do(Op::EmptyCheck),
    Do(Op::CheckRanges),
    Do(Op::StoreLists),
    Do(Op::MarkModified),
    Do(Op::Connected),
    Write(Io::Quiet, 0x0C06, 2, Fail::RunStateCheck).For(kGeneral),
    Write(Io::Quiet, 0x0C09, 1, Fail::RunStateCheck).For(kGeneral),
    Do(Op::Done).For(kGeneral),
    Write(Io::Quiet, 0x0A17, 1, Fail::Silent).For(kModel200),
    Write(Io::Reported, 0x020C, 1, Fail::Silent).For(kModel200),
    Do(Op::RunState).For(kModel200),
};
constexpr Plan kReferenceUploads[] = {{1491, kReferenceUpload}};
constexpr Plan kReferenceDownloads[] = {{1492, kReferenceDownload}};

// --- bias torque ---

constexpr ListEntry kBiasChannels[] = VELMORA_CHANNELS(5);
// The four codes are consecutive, and the download relies on that to send them as one block.
constexpr ValueSpec kBiasRaw[] = {
    List(1497, "FC14", FieldId::V28, {kBiasChannels, 0, 0}),
    Edit(1498, "FC15", FieldId::V29, 3, Bound(0).Writes(0), 0.500, Unit("N/A")),
    Edit(1499, "FC16", FieldId::V30, 1, Bound(0).Writes(0), 100.0, Unit("%")),
    Edit(2015, "FC17", FieldId::V31, 1, Bound(0).Writes(0), Bound(50.0).HintWrites(2), Unit("%")),
};
constexpr CaptionOf kBiasCaptions[] = {{1497, 1114}, {1498, 1115}, {1499, 1116}, {2015, 1117}};
constexpr auto kBiasValues = WithCaptions(kBiasRaw, kBiasCaptions);
constexpr CellSpec kBiasCells[] = {FieldAt(1497, 1, 0), FieldAt(1498, 1, 1), FieldAt(1499, 1, 2), FieldAt(2015, 1, 3)};
constexpr LabelSpec kBiasLabels[] = {Label(1114, 1), Label(1115, 2), Label(1116, 3), Label(1117, 4)};
constexpr Step kBiasUpload[] = {Locks(kFaultLock), Do(Op::Connected), Read(0x0C0E), Read(0x0C0F),
                                Read(0x0C10),      Read(0x0C11),      Do(Op::Done)};
// One block of 4 registers from 0x0C0E covers FC14 to FC17, as 14 is 0x0E and 17 is 0x11. The
// count has to follow the value table, and a code outside this run would need a write of its own.
constexpr Step kBiasDownload[] = {Locks(kFaultLock), Do(Op::Validate), Do(Op::StoreLists), Do(Op::Connected),
                                  Write(Io::Block, 0x0C0E, 4, Fail::RunStateCheck), Do(Op::Done)};
constexpr Plan kBiasUploads[] = {{1495, kBiasUpload}};
constexpr Plan kBiasDownloads[] = {{1496, kBiasDownload}};

// --- motoring torque limit ---

constexpr ListEntry kLimitChannels[] = VELMORA_CHANNELS(4);
constexpr ValueSpec kMotoringRaw[] = {
    List(1502, "FC28", FieldId::V32, {kLimitChannels, 0, 0}),
    Edit(1503, "FC29", FieldId::V33, 3, Bound(0).Writes(0), 3.000, Unit("N/A")),
    Edit(1504, "FC30", FieldId::V34, 1, Bound(0).Writes(0), 300.0, Unit("%")),
};
constexpr CaptionOf kMotoringCaptions[] = {{1502, 1114}, {1503, 1115}, {1504, 1116}};
constexpr auto kMotoringValues = WithCaptions(kMotoringRaw, kMotoringCaptions);
constexpr CellSpec kMotoringCells[] = {FieldAt(1502, 1, 0), FieldAt(1503, 1, 1), FieldAt(1504, 1, 2)};
// The regenerative page uses these labels as well, and kLimitChannels too. Both pages therefore
// need the same row layout: labels in rows 1 to 3 and channel texts from row 4.
constexpr LabelSpec kLimitLabels[] = {Label(1114, 1), Label(1115, 2), Label(1116, 3)};
constexpr Step kMotoringUpload[] = {Locks(kFaultLock), Do(Op::Connected), Read(0x0C1C),
                                    Read(0x0C1D),      Read(0x0C1E),      Do(Op::Done)};
// The block holds FC28 to FC30, registers 0x0C1C to 0x0C1E, the same three that the upload reads
// one by one.
constexpr Step kMotoringDownload[] = {Locks(kFaultLock), Do(Op::Validate), Do(Op::StoreLists), Do(Op::Connected),
                                      Write(Io::Block, 0x0C1C, 3, Fail::RunStateCheck), Do(Op::Done)};
constexpr Plan kMotoringUploads[] = {{1500, kMotoringUpload}};
constexpr Plan kMotoringDownloads[] = {{1501, kMotoringDownload}};

// --- regenerative torque limit ---

constexpr ValueSpec kRegenRaw[] = {
    List(2030, "FC33", FieldId::V35, {kLimitChannels, 0, 0}),
    Edit(1508, "FC34", FieldId::V36, 3, Bound(0).Writes(0), 3.000, Unit("N/A")),
    Edit(2032, "FC35", FieldId::V37, 1, Bound(0).Writes(0), 300.0, Unit("%")),
};
// The control ids do not form a run (2030, 1508, 2032), so the pairing and the order on the page
// come from these tables and not from the numbers.
constexpr CaptionOf kRegenCaptions[] = {{2030, 1114}, {1508, 1115}, {2032, 1116}};
constexpr auto kRegenValues = WithCaptions(kRegenRaw, kRegenCaptions);
constexpr CellSpec kRegenCells[] = {FieldAt(2030, 1, 0), FieldAt(1508, 1, 1), FieldAt(2032, 1, 2)};
constexpr Step kRegenUpload[] = {Locks(kFaultLock), Do(Op::Connected), Read(0x0C21),
                                 Read(0x0C22),      Read(0x0C23),      Do(Op::Done)};
// FC33 is 0x0C21, so three registers reach FC35 at 0x0C23.
constexpr Step kRegenDownload[] = {Locks(kFaultLock), Do(Op::Validate), Do(Op::StoreLists), Do(Op::Connected),
                                   Write(Io::Block, 0x0C21, 3, Fail::RunStateCheck), Do(Op::Done)};
constexpr Plan kRegenUploads[] = {{1505, kRegenUpload}};
constexpr Plan kRegenDownloads[] = {{1506, kRegenDownload}};

#undef VELMORA_CHANNELS

}  // namespace
}  // namespace torque_pages

// No model set is given, unlike on the other three pages, because this page also serves model 200.
// The filters on its values, labels and steps make the choice instead.
const PageDescriptor kTorqueReferencePage{.formClass = "CIMSTCTGFormView",
                                    .textKey = "IMSTCTG",
                                    .rows = 16,
                                    .dialogTemplate = 428,
                                    .labels = torque_pages::kReferenceLabels,
                                    .values = torque_pages::kReferenceValues,
                                    .uploads = torque_pages::kReferenceUploads,
                                    .downloads = torque_pages::kReferenceDownloads,
                                    .openFlagKind = 50,
    .groups = torque_pages::kOneGroup,
    .cells = torque_pages::kReferenceCells};

// The 11 rows are used up by labels in rows 1 to 4 and channels in rows 5 to 10. The fourth label
// is why this page's channel list starts at 5.
const PageDescriptor kBiasTorquePage{.formClass = "CIMSTCDMGFormView",
                               .textKey = "IMSTCDMG",
                               .rows = 11,
                               .dialogTemplate = 429,
                               .models = torque_pages::kGeneral,
                               .labels = torque_pages::kBiasLabels,
                               .values = torque_pages::kBiasValues,
                               .uploads = torque_pages::kBiasUploads,
                               .downloads = torque_pages::kBiasDownloads,
    .groups = torque_pages::kOneGroup,
    .cells = torque_pages::kBiasCells};

// With three labels the channels fill rows 4 to 9, which gives 10 rows.
const PageDescriptor kMotoringLimitPage{.formClass = "CIMSTCETLFormView",
                                  .textKey = "IMSTCETL",
                                  .rows = 10,
                                  .dialogTemplate = 430,
                                  .models = torque_pages::kGeneral,
                                  .labels = torque_pages::kLimitLabels,
                                  .values = torque_pages::kMotoringValues,
                                  .uploads = torque_pages::kMotoringUploads,
                                  .downloads = torque_pages::kMotoringDownloads,
    .groups = torque_pages::kOneGroup,
    .cells = torque_pages::kMotoringCells};

const PageDescriptor kRegenLimitPage{.formClass = "CIMSTCRTLFormView",
                               .textKey = "IMSTCRTL",
                               .rows = 10,
                               .dialogTemplate = 431,
                               .models = torque_pages::kGeneral,
                               .labels = torque_pages::kLimitLabels,
                               .values = torque_pages::kRegenValues,
                               .uploads = torque_pages::kRegenUploads,
                               .downloads = torque_pages::kRegenDownloads,
    .groups = torque_pages::kOneGroup,
    .cells = torque_pages::kRegenCells};

}  // namespace pages::inverter
