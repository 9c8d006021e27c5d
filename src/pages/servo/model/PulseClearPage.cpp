// The position-loop pulse clear and position error tab: four two-way
// choices packed as the digits of Po308 (hexadecimal; decimal on model 2),
// stored in the word at once, and the two saved-text edits. The Po309
// tooltip names the multiplier unit digit 2 chooses.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoPattern.h"

namespace pages::servo {

using project::FieldId;

namespace pulse_clear_page {
namespace {

// Builds a tab whose four lists share one register and one project field, next to two typed edits
// with registers of their own. Each list owns one digit of the word, so a single read of 308 feeds
// all four and a single write sends them together. The digit 2 list also steers the tooltip of
// Po309, which is why its id has a name.
constexpr uint16_t kPo308 = 308;
constexpr Models kDecimal = Only(2);
constexpr int kUnitDigit = 1369;

constexpr ListEntry kInhibit[] = {Row(8, 0), Row(9, 1)};
constexpr ListEntry kClear[] = {Row(10, 0), Row(11, 1)};
constexpr ListEntry kUnits[] = {Row(12, 0), Row(13, 1)};
// Rows 12 and 13 are also the captions of kUnits, so tooltip and list agree: row 12 while digit 2
// is 0, otherwise row 13 from the entry without a condition, which stands last as the fallback.
constexpr HintSpec kAlarmHint[] = {{IfValue(kUnitDigit, 0), 12, kRangeAfterRow},
                                   {{}, 13, kRangeAfterRow}};

// With digits 0 and 3 set to 1 and the others 0, the word is 0x1001 = 4097, but 1001 on model 2.
// Saved texts 13 and 14 must stay distinct from those of other pages; the speed filter tab uses 15
// and 16.
constexpr ValueSpec kValues[] = {
    SavedEdit(1371, "Po307", FieldId::S118, 13, 1, 32000, Unit("N/A").Gap(2)).Captioned(1119),
    SavedEdit(1998, "Po309", FieldId::S119, 14, 1, 32000, Unit("N/A").Gap(2)).Hints(kAlarmHint).Captioned(1120),
    RowList(1373, "Po308", FieldId::S120, kInhibit).DigitAt(kPo308, 0, true, kDecimal).Captioned(1115),
    RowList(1993, "Po308", FieldId::S120, kClear).DigitAt(kPo308, 1, true, kDecimal).Captioned(1116),
    RowList(kUnitDigit, "Po308", FieldId::S120, kUnits).DigitAt(kPo308, 2, true, kDecimal).Captioned(1117),
    RowList(1996, "Po308", FieldId::S120, kUnits).DigitAt(kPo308, 3, true, kDecimal).Captioned(1118),
};
constexpr LabelSpec kLabels[] = {Label(1114, 1), Label(1115, 2), Label(1116, 3), Label(1117, 4),
                                 Label(1118, 5), Label(1119, 6), Label(1120, 7)};
constexpr GroupSpec kGroups[] = {Group(1, 0, 0, 1114), Group(2, 1)};
constexpr CellSpec kCells[] = {FieldAt(1373, 1, 0), FieldAt(1993, 1, 1), FieldAt(kUnitDigit, 1, 2),
                               FieldAt(1996, 1, 3), FieldAt(1371, 2, 0), FieldAt(1998, 2, 1)};

constexpr Step kUpload[] = {ServoLocks(), Do(Op::Connected), PlainRead(307), PlainRead(308), PlainRead(309),
                            Do(Op::Done)};
// DashCheck stands where member-edit pages have EmptyCheck, because saved edits hold "-" until a
// value is known. The count 3 covers 307, 308 and 309.
constexpr Step kDownload[] = {ServoLocks(),      Do(Op::DashCheck),  Do(Op::CheckRanges), Do(Op::StoreLists),
                              Do(Op::Connected), ServoWrite(307, 3), Do(Op::Done)};
constexpr Plan kUploads[] = {{1374, kUpload}};
constexpr Plan kDownloads[] = {{1375, kDownload}};

}  // namespace
}  // namespace pulse_clear_page

const PageDescriptor kPulseClearPage{
    .formClass = "CSMSPRCPFormView",
    .textKey = "SMSPRCP",
    .rows = 14,
    .dialogTemplate = 405,
    .labels = pulse_clear_page::kLabels,
    .values = pulse_clear_page::kValues,
    .uploads = pulse_clear_page::kUploads,
    .downloads = pulse_clear_page::kDownloads,
    .groups = pulse_clear_page::kGroups,
    .cells = pulse_clear_page::kCells,
};

}  // namespace pages::servo
