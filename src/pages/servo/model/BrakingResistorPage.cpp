// Fault and protection, braking resistor tab: the resistance So-04 (a
// saved text, "-" until read) and the discharge duty So-05. Download
// refuses a resistance of "-"; an empty duty is refused by its range check
// instead of being written as 0.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoSteps.h"

namespace pages::servo {

using project::FieldId;

namespace braking_resistor_page {
namespace {

constexpr ValueSpec kResistorRaw[] = {
    Edit(1449, "So-04", FieldId::S156, 0, 8, 1000, Unit("ohm"))
        .At(SoRegister(4))
        .Saved(17)
        .Shows(Format::Fixed, Parse::Integer)
        .Normalized(Normalize::Signed),
    Edit(2006, "So-05", FieldId::S157, 0, 0, 100, Unit("%"))
        .At(SoRegister(5))
        .Shows(Format::Fixed, Parse::Integer)
        .Normalized(Normalize::StripZeros),
};
constexpr CaptionOf kResistorCaptions[] = {{1449, 1114}, {2006, 1115}};
constexpr auto kResistorValues = WithCaptions(kResistorRaw, kResistorCaptions);
constexpr LabelSpec kResistorLabels[] = {Label(1114, 1), Label(1115, 2)};
constexpr GroupSpec kResistorGroups[] = {Group(1, 0)};
constexpr CellSpec kResistorCells[] = {FieldAt(1449, 1, 0), FieldAt(2006, 1, 1)};

constexpr Step kResistorUpload[] = {Locks(kServoPageLocks), Do(Op::Connected), PlainRead(SoRegister(4)),
                                    PlainRead(SoRegister(5)), Do(Op::Done)};
constexpr Step kResistorDownload[] = {Locks(kServoPageLocks), Do(Op::DashCheck), Do(Op::CheckRanges),
                                      Do(Op::Connected),      ServoWrite(SoRegister(4), 2), Do(Op::Done)};
constexpr Plan kResistorUploads[] = {{1447, kResistorUpload}};
constexpr Plan kResistorDownloads[] = {{2004, kResistorDownload}};

}  // namespace
}  // namespace braking_resistor_page

const PageDescriptor kServoBrakingResistorPage{
    .formClass = "CSMSPTRBFormView",
    .textKey = "SMSPTRB",
    .rows = 3,
    .dialogTemplate = 420,
    .models = Only(0, 1),
    .labels = braking_resistor_page::kResistorLabels,
    .values = braking_resistor_page::kResistorValues,
    .uploads = braking_resistor_page::kResistorUploads,
    .downloads = braking_resistor_page::kResistorDownloads,
    .groups = braking_resistor_page::kResistorGroups,
    .cells = braking_resistor_page::kResistorCells,
};

}  // namespace pages::servo
