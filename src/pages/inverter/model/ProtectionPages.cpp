// The six protection tabs: overload, phase loss (not on model 107),
// overheat, free stop, zero current and the other protections.
#include "pages/inverter/model/InverterPages.h"
#include "pages/inverter/model/PageTexts.h"

namespace pages::inverter {

using project::FieldId;

namespace protection_pages {
namespace {

// Splits the F706 rows of the overload tab: these two models take the 100-150 row and every other
// model the 120-190 row. The second row spells its set out as Except(101, 102), so a change to
// this list has to be made there too, or a model ends up with two F706 rows or none.
constexpr Models kLowRating = Only(101, 102);
constexpr Models kNoGroundProtection = Only(101, 102, 107);
// Names the same three models as the set above, turned round. It gates the F760 list, its box, its
// two labels and its register write on the last tab, so those five places stay in step as long as
// they all use this constant.
constexpr Models kGroundProtection = Except(101, 102, 107);

// --- overload ---

constexpr ValueSpec kOverloadRaw[] = {
    Edit(1464, "F704", FieldId::V1, 0, 50, 100, Unit("%").Gap(2)),
    Edit(1466, "F706", FieldId::V2, 0, 100, 150, Unit("%").Gap(2))
        .For(kLowRating),
    Edit(1466, "F706", FieldId::V2, 0, 120, 190, Unit("%").Gap(2))
        .For(Except(101, 102)),
    Edit(1465, "F705", FieldId::V3, 0, 50, 100, Unit("%").Gap(2)),
    Edit(2008, "F707", FieldId::V4, 0, 20, 100, Unit("%").Gap(2)),
};
// Captions are paired by control id, not by position. The single 1466 entry has to serve both F706
// rows, because the two share that id and only one of them applies to a given model.
constexpr CaptionOf kOverloadCaptions[] = {{1464, 1115}, {1466, 1116}, {1465, 1118}, {2008, 1119}};
constexpr auto kOverloadValues = WithCaptions(kOverloadRaw, kOverloadCaptions);
// The last argument is the heading label. 1114 and 1117 caption no value in the table above; they
// head the two boxes, F704 with F706 and F705 with F707.
constexpr GroupSpec kOverloadGroups[] = {Group(1, 0, 0, 1114), Group(2, 1, 0, 1117)};
// Cells are placed by group and row within it, which is why the order differs from the register
// order: F706 sits beside F704 in group 1, although F705 lies between them in the registers.
constexpr CellSpec kOverloadCells[] = {FieldAt(1464, 1, 0), FieldAt(1466, 1, 1), FieldAt(1465, 2, 0),
                                       FieldAt(2008, 2, 1)};
constexpr LabelSpec kOverloadLabels[] = {Label(1114, 1), Label(1115, 2), Label(1116, 3),
                                         Label(1117, 4), Label(1118, 5), Label(1119, 6)};
// The low byte of each address is the last two digits of the code, written in hex. Up to F709 both
// look alike (F704 is 0x0704); on the later tabs F724 becomes 0x0718, since 24 is 0x18.
constexpr Step kOverloadUpload[] = {Locks(kFaultLock), Do(Op::Connected), Read(0x0704), Read(0x0705),
                                    Read(0x0706),      Read(0x0707),      Do(Op::Done)};
// One block of four registers from 0x0704 covers F704 to F707 without a gap, so the count must
// change if a code is added or dropped. Validate stands before the write so that the ranges are
// checked while the inverter still holds its old values. There is no StoreLists step because this
// tab has no lists.
constexpr Step kOverloadDownload[] = {Locks(kFaultLock), Do(Op::Validate), Do(Op::Connected),
                                      Write(Io::Block, 0x0704, 4, Fail::RunStateCheck), Do(Op::Done)};
constexpr Plan kOverloadUploads[] = {{1460, kOverloadUpload}};
constexpr Plan kOverloadDownloads[] = {{1461, kOverloadDownload}};

// --- phase loss ---

constexpr ListEntry kPhaseLossOnOff[] = {Row(6, 0), Row(7, 1)};
// F728 has one row per model set on the same id and field. Model 101 takes one decimal from 0.1 to
// 60.0, the others whole numbers from 1 to 60, so 0.5 is in range on 101 only. The Only and Except
// sets must stay exact opposites.
constexpr ValueSpec kPhaseLossRaw[] = {
    List(1469, "F724", FieldId::V5, {kPhaseLossOnOff, 1, 1}),
    Edit(1470, "F728", FieldId::V7, 1, 0.1, 60.0, Unit("N/A").Gap(2))
        .For(Only(101)),
    Edit(1470, "F728", FieldId::V7, 0, 1, 60, Unit("N/A").Gap(2))
        .For(Except(101)),
    List(2000, "F727", FieldId::V6, {kPhaseLossOnOff, 0, 0}),
};
constexpr CaptionOf kPhaseLossCaptions[] = {{1469, 1115}, {1470, 1116}, {2000, 1118}};
constexpr auto kPhaseLossValues = WithCaptions(kPhaseLossRaw, kPhaseLossCaptions);
constexpr GroupSpec kPhaseLossGroups[] = {Group(1, 0, 0, 1114), Group(2, 1, 0, 1117)};
constexpr CellSpec kPhaseLossCells[] = {FieldAt(1469, 1, 0), FieldAt(1470, 1, 1), FieldAt(2000, 2, 0)};
// Labels use text rows 1 to 5 and the on/off list continues with 6 and 7. A label added here would
// shift the list rows, and the descriptor's row count with them.
constexpr LabelSpec kPhaseLossLabels[] = {Label(1114, 1), Label(1115, 2), Label(1116, 3), Label(1117, 4),
                                          Label(1118, 5)};
constexpr Step kPhaseLossUpload[] = {Locks(kFaultLock), Do(Op::Connected), Read(0x0718),
                                     Read(0x071B),      Read(0x071C),      Do(Op::Done)};
// StoreLists comes before the writes because two of the three values, F724 and F727, are picked
// from lists. The registers go out one at a time; 0x0718 is not adjacent to the other two, so one
// block over all three would also cover 0x0719 and 0x071A, and the latter is F726 of the overheat
// tab.
constexpr Step kPhaseLossDownload[] = {Locks(kFaultLock),
                                       Do(Op::Validate),
                                       Do(Op::StoreLists),
                                       Do(Op::Connected),
                                       Write(Io::Quiet, 0x0718, 1, Fail::RunStateCheck),
                                       Write(Io::Quiet, 0x071B, 1, Fail::RunStateCheck),
                                       Write(Io::Quiet, 0x071C, 1, Fail::RunStateCheck),
                                       Do(Op::Done)};
constexpr Plan kPhaseLossUploads[] = {{1462, kPhaseLossUpload}};
constexpr Plan kPhaseLossDownloads[] = {{1463, kPhaseLossDownload}};

// --- overheat ---

constexpr ListEntry kOverheatOnOff[] = {Row(5, 0), Row(6, 1)};
// The code F745 also appears on the pressure PID page, bound there to V335 with a range of 0 to
// 9999, while here it is V11 as a percentage. Look such values up by field, since the code alone
// does not tell them apart.
constexpr ValueSpec kOverheatRaw[] = {
    List(1475, "F747", FieldId::V8, {kOverheatOnOff, 1, 1}),
    List(1474, "F726", FieldId::V9, {kOverheatOnOff, 1, 1}),
    Edit(2009, "F730", FieldId::V10, 1, 0.1, 60.0, Unit("N/A").Gap(2)),
    // Read by Upload, never shown nor written, so never validated.
    Edit(1472, "F745", FieldId::V11, 0, 0, 100, Unit("%").Gap(2))
        .Hidden(),
};
constexpr CaptionOf kOverheatCaptions[] = {{1475, 1114}, {1474, 1115}, {2009, 1116}, {1472, 1117}};
constexpr auto kOverheatValues = WithCaptions(kOverheatRaw, kOverheatCaptions);
constexpr GroupSpec kOverheatGroups[] = {Group(1, 0)};
constexpr CellSpec kOverheatCells[] = {FieldAt(1475, 1, 0), FieldAt(1474, 1, 1), FieldAt(2009, 1, 2),
                                       FieldAt(1472, 1, 3)};
// The hidden label still holds text row 4, which is why the on/off list of this tab starts at row
// 5.
constexpr LabelSpec kOverheatLabels[] = {Label(1114, 1), Label(1115, 2), Label(1116, 3), HiddenLabel(1117, 4)};
// Four registers are read but only three are written below: 0x072D (F745) is fetched for the
// hidden value and left out of the download.
constexpr Step kOverheatUpload[] = {Locks(kFaultLock), Do(Op::Connected), Read(0x072F), Read(0x071A),
                                    Read(0x071E),      Read(0x072D),      Do(Op::Done)};
constexpr Step kOverheatDownload[] = {Locks(kFaultLock),
                                      Do(Op::Validate),
                                      Do(Op::StoreLists),
                                      Do(Op::Connected),
                                      Write(Io::Quiet, 0x072F, 1, Fail::RunStateCheck),
                                      Write(Io::Quiet, 0x071A, 1, Fail::RunStateCheck),
                                      Write(Io::Quiet, 0x071E, 1, Fail::RunStateCheck),
                                      Do(Op::Done)};
constexpr Plan kOverheatUploads[] = {{1473, kOverheatUpload}};
constexpr Plan kOverheatDownloads[] = {{1471, kOverheatDownload}};

// --- free stop ---

constexpr ListEntry kFreeStopModes[] = {Row(3, 0), Row(4, 1)};
// F701 runs from 0 to 60.0 with one decimal. MessageWrites(0) makes the range message give the
// lower limit as a plain 0 instead of 0.0; the decimals of the value itself are unaffected.
constexpr ValueSpec kFreeStopRaw[] = {
    List(1479, "F700", FieldId::V12, {kFreeStopModes, 0, 0}),
    Edit(1480, "F701", FieldId::V13, 1, Bound(0).MessageWrites(0), 60.0, Unit("s")),
};
constexpr CaptionOf kFreeStopCaptions[] = {{1479, 1114}, {1480, 1115}};
constexpr auto kFreeStopValues = WithCaptions(kFreeStopRaw, kFreeStopCaptions);
constexpr GroupSpec kFreeStopGroups[] = {Group(1, 0)};
constexpr CellSpec kFreeStopCells[] = {FieldAt(1479, 1, 0), FieldAt(1480, 1, 1)};
constexpr LabelSpec kFreeStopLabels[] = {Label(1114, 1), Label(1115, 2)};
constexpr Step kFreeStopUpload[] = {Locks(kFaultLock), Do(Op::Connected), Read(0x0700), Read(0x0701), Do(Op::Done)};
// F700 and F701 are neighbours, so one write of two registers carries both. This tab uses a
// reported write with silent failure handling, whereas the other five tabs pair their writes with
// RunStateCheck.
constexpr Step kFreeStopDownload[] = {Locks(kFaultLock), Do(Op::Validate), Do(Op::StoreLists), Do(Op::Connected),
                                      Write(Io::Reported, 0x0700, 2, Fail::Silent), Do(Op::Done)};
constexpr Plan kFreeStopUploads[] = {{1477, kFreeStopUpload}};
constexpr Plan kFreeStopDownloads[] = {{1478, kFreeStopDownload}};

// --- zero current ---

constexpr ValueSpec kZeroCurrentRaw[] = {
    Edit(1484, "F755", FieldId::V14, 1, Bound(0).MessageWrites(0), 60.0, Unit("s")),
    Edit(2012, "F754", FieldId::V15, 0, 0, 200, Unit("%")),
};
constexpr CaptionOf kZeroCurrentCaptions[] = {{2012, 1114}, {1484, 1115}};
constexpr auto kZeroCurrentValues = WithCaptions(kZeroCurrentRaw, kZeroCurrentCaptions);
constexpr GroupSpec kZeroCurrentGroups[] = {Group(1, 0)};
// F754 is shown first and F755 second, the reverse of the value table and of the transfer order.
// The cells and captions alone decide what the user sees, so the table can be reordered without
// moving anything on screen.
constexpr CellSpec kZeroCurrentCells[] = {FieldAt(2012, 1, 0), FieldAt(1484, 1, 1)};
constexpr LabelSpec kZeroCurrentLabels[] = {Label(1114, 1), Label(1115, 2)};
constexpr Step kZeroCurrentUpload[] = {Locks(kFaultLock), Do(Op::Connected), Read(0x0737), Read(0x0736),
                                       Do(Op::Done)};
constexpr Step kZeroCurrentDownload[] = {Locks(kFaultLock),
                                         Do(Op::Validate),
                                         Do(Op::Connected),
                                         Write(Io::Quiet, 0x0737, 1, Fail::RunStateCheck),
                                         Write(Io::Quiet, 0x0736, 1, Fail::RunStateCheck),
                                         Do(Op::Done)};
constexpr Plan kZeroCurrentUploads[] = {{1482, kZeroCurrentUpload}};
constexpr Plan kZeroCurrentDownloads[] = {{2018, kZeroCurrentDownload}};

// --- other protections ---

constexpr ListEntry kOtherOnOff[] = {Row(12, 0), Row(13, 1)};
// Values 0 to 4 take text rows 14 to 18, directly after the on/off rows 12 and 13. Row 18 is the
// last of the page's 19 rows, so another choice needs a larger row count as well.
constexpr ListEntry kAnalogLoss[] = {Row(14, 0), Row(15, 1), Row(16, 2), Row(17, 3), Row(18, 4)};
// F760 uses ShownFor where the rows of other tabs use For: there is no alternative row for the
// remaining models, and Upload reads its register on all of them. F732 is display only and hidden,
// yet keeps saved slot 21, clear of the slots 50-79 and 80-91 that the multi-step and pressure PID
// pages use.
constexpr ValueSpec kOtherRaw[] = {
    Edit(1467, "F738", FieldId::V18, 2, 0.50, 3.00, Unit("N/A").Gap(2)),
    Edit(2028, "F729", FieldId::V19, 0, 1, 3000, Unit("2ms").Gap(2)),
    Shown(1490, "F732", FieldId::V20, 0, Same("V  （0～1300）")).Saved(21).Hidden(),
    Edit(1468, "F742", FieldId::V22, 0, 1, 100, Unit("%").Gap(2)),
    List(2022, "F760", FieldId::V16, {kOtherOnOff, 1, 1}).ShownFor(kGroundProtection),
    List(1486, "F737", FieldId::V17, {kOtherOnOff, 1, 1}),
    List(1476, "F741", FieldId::V21, {kAnalogLoss, 0, 0}),
};
constexpr CaptionOf kOtherCaptions[] = {{2022, 1115}, {1486, 1117}, {1467, 1118}, {2028, 1120},
                                        {1490, 1121}, {1476, 1123}, {1468, 1124}};
constexpr auto kOtherValues = WithCaptions(kOtherRaw, kOtherCaptions);
// Ground protection (its own box, on the models that have it), overcurrent,
// undervoltage and analog signal loss.
constexpr GroupSpec kOtherGroups[] = {
    Group(1, 0, 0, 1114).Boxed(1125).For(kGroundProtection),
    Group(2, 1, 0, 1116),
    Group(3, 2, 0, 1119),
    Group(4, 3, 0, 1122),
};
constexpr CellSpec kOtherCells[] = {FieldAt(2022, 1, 0), FieldAt(1486, 2, 0), FieldAt(1467, 2, 1),
                                    FieldAt(2028, 3, 0), FieldAt(1490, 3, 1), FieldAt(1476, 4, 0),
                                    FieldAt(1468, 4, 1)};
constexpr LabelSpec kOtherLabels[] = {
    Label(1114, 1, kGroundProtection), Label(1115, 2, kGroundProtection), Label(1116, 3), Label(1117, 4),
    Label(1118, 5), Label(1119, 6), Label(1120, 7), HiddenLabel(1121, 8), Label(1122, 9), Label(1123, 10),
    Label(1124, 11), FixedLabel(1125, Same(""), kGroundProtection),  // group box of the ground protection
};
constexpr Step kOtherUpload[] = {Locks(kFaultLock), Do(Op::Connected), Read(0x073C), Read(0x0725), Read(0x0729),
                                 Read(0x0726),      Read(0x071D),      Read(0x0720), Read(0x072A), Do(Op::Done)};
// The blocks cover neighbouring codes: 0x0725 and 0x0726 are F737 and F738, 0x0729 and 0x072A are
// F741 and F742. F732 (0x0720) is read by Upload but has no write. The write of F760 is limited to
// the models that show it, so on 101, 102 and 107 a value the user cannot see is not sent.
constexpr Step kOtherDownload[] = {Locks(kFaultLock),
                                   Do(Op::Validate),
                                   Do(Op::StoreLists),
                                   Do(Op::Connected),
                                   Write(Io::Block, 0x0725, 2, Fail::RunStateCheck),
                                   Write(Io::Block, 0x0729, 2, Fail::RunStateCheck),
                                   Write(Io::Quiet, 0x071D, 1, Fail::RunStateCheck),
                                   Write(Io::Quiet, 0x073C, 1, Fail::RunStateCheck).For(kGroundProtection),
                                   Do(Op::Done)};
constexpr Plan kOtherUploads[] = {{1488, kOtherUpload}};
constexpr Plan kOtherDownloads[] = {{2026, kOtherDownload}};

// Checked at compile time, so an edit that drops 107 from the set or adds 100 to it stops the
// build.
static_assert(!kNoGroundProtection.Has(100) && kNoGroundProtection.Has(107));

}  // namespace
}  // namespace protection_pages

// The row count is one more than the highest text row in use, here label row 6; the same holds for
// the five descriptors below. Designated initializers must follow the member order of
// PageDescriptor, and members left out, such as the model set here, take their defaults.
const PageDescriptor kOverloadPage{.formClass = "CIMSPTOLFormView",
                             .textKey = "IMSPTOL",
                             .rows = 7,
                             .dialogTemplate = 421,
                             .labels = protection_pages::kOverloadLabels,
                             .values = protection_pages::kOverloadValues,
                             .uploads = protection_pages::kOverloadUploads,
                             .downloads = protection_pages::kOverloadDownloads,
                             .openFlagKind = 53,
    .groups = protection_pages::kOverloadGroups,
    .cells = protection_pages::kOverloadCells};

// The model set removes the whole tab on 107, so its value rows need no case for that model even
// though Except(101) would include it.
const PageDescriptor kPhaseLossPage{.formClass = "CIMSPTPLFormView",
                              .textKey = "IMSPTPL",
                              .rows = 8,
                              .dialogTemplate = 423,
                              .models = Except(107),
                              .labels = protection_pages::kPhaseLossLabels,
                              .values = protection_pages::kPhaseLossValues,
                              .uploads = protection_pages::kPhaseLossUploads,
                              .downloads = protection_pages::kPhaseLossDownloads,
    .groups = protection_pages::kPhaseLossGroups,
    .cells = protection_pages::kPhaseLossCells};

const PageDescriptor kOverheatPage{.formClass = "CIMSPTOHFormView",
                             .textKey = "IMSPTOH",
                             .rows = 7,
                             .dialogTemplate = 424,
                             .labels = protection_pages::kOverheatLabels,
                             .values = protection_pages::kOverheatValues,
                             .uploads = protection_pages::kOverheatUploads,
                             .downloads = protection_pages::kOverheatDownloads,
    .groups = protection_pages::kOverheatGroups,
    .cells = protection_pages::kOverheatCells};

const PageDescriptor kFreeStopPage{.formClass = "CIMSPTSWFormView",
                             .textKey = "IMSPTSW",
                             .rows = 5,
                             .dialogTemplate = 425,
                             .labels = protection_pages::kFreeStopLabels,
                             .values = protection_pages::kFreeStopValues,
                             .uploads = protection_pages::kFreeStopUploads,
                             .downloads = protection_pages::kFreeStopDownloads,
    .groups = protection_pages::kFreeStopGroups,
    .cells = protection_pages::kFreeStopCells};

const PageDescriptor kZeroCurrentPage{.formClass = "CIMSPTZCDFormView",
                                .textKey = "IMSPTZCD",
                                .rows = 3,
                                .dialogTemplate = 426,
                                .labels = protection_pages::kZeroCurrentLabels,
                                .values = protection_pages::kZeroCurrentValues,
                                .uploads = protection_pages::kZeroCurrentUploads,
                                .downloads = protection_pages::kZeroCurrentDownloads,
    .groups = protection_pages::kZeroCurrentGroups,
    .cells = protection_pages::kZeroCurrentCells};

const PageDescriptor kOtherProtectionsPage{.formClass = "CIMSPTOPFormView",
                                     .textKey = "IMSPTOP",
                                     .rows = 19,
                                     .dialogTemplate = 427,
                                     .labels = protection_pages::kOtherLabels,
                                     .values = protection_pages::kOtherValues,
                                     .uploads = protection_pages::kOtherUploads,
                                     .downloads = protection_pages::kOtherDownloads,
    .groups = protection_pages::kOtherGroups,
    .cells = protection_pages::kOtherCells};

}  // namespace pages::inverter
