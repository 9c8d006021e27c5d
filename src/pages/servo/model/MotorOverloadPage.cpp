// Fault and protection, motor overload tab: the overload factor So-37 under
// the page's picture. The first tab of its container, so it clears the
// container's page-open flag when the frame closes.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoSteps.h"

namespace pages::servo {

namespace {

using project::FieldId;

constexpr ValueSpec kOverloadRaw[] = {
    Edit(1439, "So-37", FieldId::S152, 0, 1, 500, Same("% （1～500）"), VELMORA_SERVO_RANGE("So-37", "1", "500"))
        .At(SoRegister(37))
        .Shows(Format::Fixed, Parse::Integer)
        .Normalized(Normalize::StripZeros),
};
constexpr CaptionOf kOverloadCaptions[] = {{1439, 1114}};
constexpr auto kOverloadValues = WithCaptions(kOverloadRaw, kOverloadCaptions);
constexpr LabelSpec kOverloadLabels[] = {Label(1114, 1)};
constexpr PictureSpec kOverloadPictures[] = {{2200, "Servo", "SMSPTOL", true}};
constexpr GroupSpec kOverloadGroups[] = {Group(1, 0)};
constexpr CellSpec kOverloadCells[] = {FieldAt(1439, 1, 0), PictureAt(2200, 0, 1, 0)};

constexpr Step kOverloadUpload[] = {Locks(kServoPageLocks), Do(Op::Connected), PlainRead(SoRegister(37)),
                                    Do(Op::Done)};
constexpr Step kOverloadDownload[] = {Locks(kServoPageLocks), Do(Op::EmptyCheck), Do(Op::CheckRanges),
                                      Do(Op::Connected),      ServoWrite(SoRegister(37)), Do(Op::Done)};
constexpr Plan kOverloadUploads[] = {{1437, kOverloadUpload}};
constexpr Plan kOverloadDownloads[] = {{1438, kOverloadDownload}};

}  // namespace

const PageDescriptor kServoMotorOverloadPage{
    .formClass = "CSMSPTFormView",
    .textKey = "SMSPTOL",
    .rows = 2,
    .dialogTemplate = 394,
    .models = Only(0, 1, 2),
    .labels = kOverloadLabels,
    .values = kOverloadValues,
    .uploads = kOverloadUploads,
    .downloads = kOverloadDownloads,
    .openFlagKind = 53,
    .pictures = kOverloadPictures,
    .groups = kOverloadGroups,
    .cells = kOverloadCells,
};

}  // namespace pages::servo
