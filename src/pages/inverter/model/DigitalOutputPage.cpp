// The digital-output tab of the IO-terminal view: the function of DO1, DO2
// and the relays RLY, RLYA, RLYB (44 functions whose numbers skip 33 and
// 34), from five option blocks by model. RLYA and RLYB do not exist on
// models 101-104; hidden terminals keep their values and are still moved.
#include "pages/inverter/model/InverterPages.h"
#include "pages/inverter/model/PageTexts.h"

namespace pages::inverter {

using project::FieldId;

namespace digital_output_page {
namespace {

constexpr Models kRelaysAB = Except(101, 102, 103, 104);
constexpr Models kRelaysABShown = Except(101, 102, 103, 104, 107);
constexpr Models kDo2Shown = Except(101, 107);

// List position -> function number.
constexpr uint16_t FunctionNumber(int p) { return static_cast<uint16_t>(p <= 32 ? p : p + 2); }

constexpr int kFunctions = 44;
constexpr int kBlockCount = 5;
struct OptionBlock {
  int firstRow;
  Models models;
};
constexpr OptionBlock kBlocks[] = {
    {8, Except(101, 102, 103, 104, 107)}, {52, Only(101, 102)}, {96, Only(103)}, {140, Only(107)}, {184, Only(104)},
};
constexpr Text2 kReserved22{"22:保留", "22:Reserved"};

// The five option blocks of the language rows, each on the list of its
// models; `reserved22`: model 101 shows "22:保留" at position 22.
constexpr std::array<ListEntry, kBlockCount * kFunctions> MakeOptions(bool reserved22) {
  std::array<ListEntry, kBlockCount * kFunctions> entries{};
  for (int b = 0; b < kBlockCount; ++b) {
    for (int p = 0; p < kFunctions; ++p) {
      ListEntry& e = entries[static_cast<std::size_t>(b * kFunctions + p)];
      e.row = static_cast<int16_t>(kBlocks[b].firstRow + p);
      e.value = FunctionNumber(p);
      e.models = kBlocks[b].models;
      if (reserved22 && p == 22) {
        e.fixed = kReserved22;
        e.fixedFor = Only(101);
      }
    }
  }
  return entries;
}
constexpr std::array<ListEntry, kBlockCount * kFunctions> kOptions = MakeOptions(false);
constexpr std::array<ListEntry, kBlockCount * kFunctions> kOptionsReserved22 = MakeOptions(true);

constexpr ValueSpec kRawValues[] = {
    List(1555, "F301", FieldId::V98, {kOptionsReserved22, 14, 14}),
    List(1625, "F302", FieldId::V99, {kOptions, 5, 5}).ShownFor(kDo2Shown),
    List(2281, "F300", FieldId::V100, {kOptionsReserved22, 5, 5}),
    List(2282, "FF00", FieldId::V101, {kOptions, 5, 5}).For(kRelaysAB).ShownFor(kRelaysABShown),
    List(2283, "FF01", FieldId::V102, {kOptions, 5, 5}).For(kRelaysAB).ShownFor(kRelaysABShown),
};

constexpr CaptionOf kCaptions[] = {{1555, 1116}, {1625, 1117}, {2281, 1118}, {2282, 1119}, {2283, 1120}};
constexpr auto kValues = WithCaptions(kRawValues, kCaptions);
// The column headings, then a terminal a row.
constexpr GroupSpec kGroups[] = {Group(1, 0)};
constexpr CellSpec kCells[] = {
    LabelAt(1114, 1, 0, 0), LabelAt(1115, 1, 0, 1), FieldAt(1555, 1, 1), FieldAt(1625, 1, 2),
    FieldAt(2281, 1, 3),    FieldAt(2282, 1, 4),    FieldAt(2283, 1, 5),
};

constexpr LabelSpec kLabels[] = {
    Label(1114, 1),
    Label(1115, 2),
    Label(1116, 3),
    Label(1117, 4, Except(101, 104, 107)),
    FixedLabel(1117, Same("RLY2"), Only(104)),
    Label(1118, 5, Except(104)),
    FixedLabel(1118, Same("RLY"), Only(104)),
    Label(1119, 6, kRelaysABShown),
    Label(1120, 7, kRelaysABShown),
};

constexpr Step kUpload[] = {
    Locks(kFaultLock), Do(Op::Connected), Read(0x0300, 3), Read(0x0F00, 2).For(kRelaysAB), Do(Op::Done),
};
constexpr Step kDownload[] = {
    Locks(kFaultLock),
    Do(Op::StoreLists),
    Do(Op::Connected),
    Write(Io::Block, 0x0300, 3, Fail::CommError),
    Write(Io::Block, 0x0F00, 2, Fail::CommError).For(kRelaysAB),
    Do(Op::Done),
};
constexpr Plan kUploads[] = {{1556, kUpload}};
constexpr Plan kDownloads[] = {{1557, kDownload}};

}  // namespace
}  // namespace digital_output_page

const PageDescriptor kDigitalOutputPage{.formClass = "CIIOSetDOFormView",
                                  .textKey = "IIOSETDO",
                                  .rows = 228,
                                  .dialogTemplate = 437,
                                  .labels = digital_output_page::kLabels,
                                  .values = digital_output_page::kValues,
                                  .uploads = digital_output_page::kUploads,
                                  .downloads = digital_output_page::kDownloads,
    .groups = digital_output_page::kGroups,
    .cells = digital_output_page::kCells};

}  // namespace pages::inverter
