// Fault and protection, electromagnetic brake tab: So-02, So-16 and So-03,
// checked in that order but read and written in register order (So-02,
// So-03, So-16), under the page's picture.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoSteps.h"

namespace pages::servo {

using project::FieldId;

namespace brake_page {
namespace {

// Three whole-number settings are described here as tables and handed to the page engine through
// one descriptor. The table order sets the order of the checks, while the step lists name
// registers themselves, so moving an entry does not alter a transfer. Limits are in the unit
// shown: 500 in units of 10ms is 5 s, and 30000 in units of 0.1r/min is 3000 r/min.
constexpr ValueSpec kBrakeRaw[] = {
    Edit(1452, "So-02", FieldId::S159, 0, 0, 500, Unit("10ms"))
        .At(SoRegister(2))
        .Shows(Format::Fixed, Parse::Integer)
        .Normalized(Normalize::StripZeros),
    Edit(1453, "So-16", FieldId::S160, 0, 0, 30000, Unit("0.1r/min"))
        .At(SoRegister(16))
        .Shows(Format::Fixed, Parse::Integer)
        .Normalized(Normalize::StripZeros),
    Edit(1451, "So-03", FieldId::S161, 0, 10, 100, Unit("10ms"))
        .At(SoRegister(3))
        .Shows(Format::Fixed, Parse::Integer)
        .Normalized(Normalize::StripZeros),
};
constexpr CaptionOf kBrakeCaptions[] = {{1452, 1114}, {1453, 1115}, {1451, 1116}};
constexpr auto kBrakeValues = WithCaptions(kBrakeRaw, kBrakeCaptions);
constexpr LabelSpec kBrakeLabels[] = {Label(1114, 1), Label(1115, 2), Label(1116, 3)};
constexpr PictureSpec kBrakePictures[] = {{2198, "Servo", "SMSPTBO", true}};
constexpr GroupSpec kBrakeGroups[] = {Group(1, 0)};
constexpr CellSpec kBrakeCells[] = {FieldAt(1452, 1, 0), FieldAt(1453, 1, 1), FieldAt(1451, 1, 2),
                                    PictureAt(2198, 0, 1, 0)};

// SoRegister gives 802, 803 and 816 for the three codes, each read on its own.
constexpr Step kBrakeUpload[] = {Locks(kServoPageLocks),   Do(Op::Connected),        PlainRead(SoRegister(2)),
                                 PlainRead(SoRegister(3)), PlainRead(SoRegister(16)), Do(Op::Done)};
// Both checks come before the connection, so bad input is caught before anything is sent. The
// count of 2 covers So-02 and So-03. So-16 needs its own write, because a longer run would also
// overwrite So-04 to So-15, of which So-04 and So-05 belong to the braking resistor tab.
constexpr Step kBrakeDownload[] = {Locks(kServoPageLocks),    Do(Op::EmptyCheck), Do(Op::CheckRanges),
                                   Do(Op::Connected),         ServoWrite(SoRegister(2), 2),
                                   ServoWrite(SoRegister(16)), Do(Op::Done)};
constexpr Plan kBrakeUploads[] = {{1454, kBrakeUpload}};
constexpr Plan kBrakeDownloads[] = {{1455, kBrakeDownload}};

}  // namespace
}  // namespace brake_page

const PageDescriptor kServoBrakePage{
    .formClass = "CSMSPTBOFormView",
    .textKey = "SMSPTBO",
    .rows = 4,
    .dialogTemplate = 422,
    .models = Only(0, 1, 2),
    .labels = brake_page::kBrakeLabels,
    .values = brake_page::kBrakeValues,
    .uploads = brake_page::kBrakeUploads,
    .downloads = brake_page::kBrakeDownloads,
    .pictures = brake_page::kBrakePictures,
    .groups = brake_page::kBrakeGroups,
    .cells = brake_page::kBrakeCells,
};

}  // namespace pages::servo
