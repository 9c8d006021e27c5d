// The pressure-control PID page: the stable zone F760 and two sets of
// rising and falling PID gains (F735-F746), whole numbers each. The gains
// keep their texts with the project ("-" until read or typed) and a "-"
// refuses the download; the download checks the ranges without moving the
// focus and writes each register with its own reported write.
#include "pages/inverter/model/InverterPages.h"
#include "pages/inverter/model/PageTexts.h"

namespace pages::inverter {

using project::FieldId;

namespace pressure_pid_page {
namespace {

constexpr ValueSpec Gain(int id, const char* code, FieldId field, int saved) {
  return Edit(id, code, field, 0, 0, 9999, Unit("N/A"))
      .Saved(saved)
      .Shows(Format::Fixed, Parse::Integer)
      .Normalized(Normalize::Signed);
}

constexpr ValueSpec kRawValues[] = {
    Edit(1759, "F760", FieldId::V324, 0, 0, 100, Unit("%")),
    Gain(1760, "F735", FieldId::V325, 80),
    Gain(1761, "F736", FieldId::V326, 81),
    Gain(1334, "F737", FieldId::V327, 82),
    Gain(1335, "F738", FieldId::V328, 83),
    Gain(1336, "F739", FieldId::V329, 84),
    Gain(1337, "F740", FieldId::V330, 85),
    Gain(1338, "F741", FieldId::V331, 86),
    Gain(1339, "F742", FieldId::V332, 87),
    Gain(1340, "F743", FieldId::V333, 88),
    Gain(1341, "F744", FieldId::V334, 89),
    Gain(1342, "F745", FieldId::V335, 90),
    Gain(1343, "F746", FieldId::V336, 91),
};

constexpr CaptionOf kCaptions[] = {
    {1759, 1115}, {1760, 1116}, {1761, 1117}, {1334, 1118}, {1335, 1119}, {1336, 1120}, {1337, 1121},
    {1338, 1122}, {1339, 1123}, {1340, 1124}, {1341, 1125}, {1342, 1126}, {1343, 1127},
};
constexpr auto kValues = WithCaptions(kRawValues, kCaptions);

constexpr LabelSpec kLabels[] = {
    Title(1114, 0),   Label(1115, 1),   Label(1116, 2),   Label(1117, 3),   Label(1118, 4),
    Label(1119, 5),   Label(1120, 6),   Label(1121, 7),   Label(1122, 8),   Label(1123, 9),
    Label(1124, 10),  Label(1125, 11),  Label(1126, 12),  Label(1127, 13),
};

constexpr PictureSpec kPictures[] = {{1848, "Servo", "SPL", true}};

// F760 above the rising and falling gains of set 1 on the left, set 2 on
// the right; the picture below.
constexpr GroupSpec kGroups[] = {Group(1, 0)};
constexpr CellSpec kCells[] = {
    FieldAt(1759, 1, 0, 0),
    FieldAt(1760, 1, 1, 0), FieldAt(1338, 1, 1, 2),
    FieldAt(1761, 1, 2, 0), FieldAt(1339, 1, 2, 2),
    FieldAt(1334, 1, 3, 0), FieldAt(1340, 1, 3, 2),
    FieldAt(1335, 1, 4, 0), FieldAt(1341, 1, 4, 2),
    FieldAt(1336, 1, 5, 0), FieldAt(1342, 1, 5, 2),
    FieldAt(1337, 1, 6, 0), FieldAt(1343, 1, 6, 2),
    PictureAt(1848, 1, 7, 0).Span(1, 4),
};

constexpr Step kUpload[] = {
    Locks(kFaultScopeLocks), Do(Op::Connected), Read(0x073C), Do(Op::Connected), Read(0x0723, 12),
    Do(Op::MarkModified),    Do(Op::Done),
};
constexpr Step kDownload[] = {
    Locks(kFaultScopeLocks),
    Do(Op::DashCheck),
    Do(Op::CheckRanges),
    Do(Op::MarkModified),
    Do(Op::Connected),
    Write(Io::Reported, 0x073C, 1, Fail::Silent),
    Write(Io::Reported, 0x0723, 1, Fail::Silent),
    Write(Io::Reported, 0x0724, 1, Fail::Silent),
    Write(Io::Reported, 0x0725, 1, Fail::Silent),
    Write(Io::Reported, 0x0726, 1, Fail::Silent),
    Write(Io::Reported, 0x0727, 1, Fail::Silent),
    Write(Io::Reported, 0x0728, 1, Fail::Silent),
    Write(Io::Reported, 0x0729, 1, Fail::Silent),
    Write(Io::Reported, 0x072A, 1, Fail::Silent),
    Write(Io::Reported, 0x072B, 1, Fail::Silent),
    Write(Io::Reported, 0x072C, 1, Fail::Silent),
    Write(Io::Reported, 0x072D, 1, Fail::Silent),
    Write(Io::Reported, 0x072E, 1, Fail::Silent),
    Do(Op::Done),
};
constexpr Plan kUploads[] = {{1757, kUpload}};
constexpr Plan kDownloads[] = {{1758, kDownload}};

}  // namespace
}  // namespace pressure_pid_page

const PageDescriptor kPressurePidPage{
    .formClass = "CSPLFormView",
    .textKey = "SPL",
    .rows = 14,
    .dialogTemplate = 460,
    .labels = pressure_pid_page::kLabels,
    .values = pressure_pid_page::kValues,
    .uploads = pressure_pid_page::kUploads,
    .downloads = pressure_pid_page::kDownloads,
    .openFlagKind = 90,
    .pictures = pressure_pid_page::kPictures,
    .groups = pressure_pid_page::kGroups,
    .cells = pressure_pid_page::kCells,
};

}  // namespace pages::inverter
