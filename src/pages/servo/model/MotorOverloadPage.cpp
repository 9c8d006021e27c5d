// Fault and protection, motor overload tab: the overload factor So-37 under
// the page's picture. The first tab of its container, so it clears the
// container's page-open flag when the frame closes.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoSteps.h"

namespace pages::servo {

using project::FieldId;

namespace motor_overload_page {
namespace {

// Id 1439 ties this value to its caption pair and its cell below, so a changed id has to change in
// all three tables.
constexpr ValueSpec kOverloadRaw[] = {
    Edit(1439, "So-37", FieldId::S152, 0, 1, 500, Unit("%"))
        .At(SoRegister(37))
        .Shows(Format::Fixed, Parse::Integer)
        .Normalized(Normalize::StripZeros),
};
constexpr CaptionOf kOverloadCaptions[] = {{1439, 1114}};
// The descriptor takes this combined table, not kOverloadRaw; a caption reaches the page only
// through its pair in kOverloadCaptions, here edit 1439 with label 1114.
constexpr auto kOverloadValues = WithCaptions(kOverloadRaw, kOverloadCaptions);
constexpr LabelSpec kOverloadLabels[] = {Label(1114, 1)};
constexpr PictureSpec kOverloadPictures[] = {{2200, "Servo", "SMSPTOL", true}};
constexpr GroupSpec kOverloadGroups[] = {Group(1, 0)};
constexpr CellSpec kOverloadCells[] = {FieldAt(1439, 1, 0), PictureAt(2200, 0, 1, 0)};

// The upload reads the same register the edit is bound to, So-37, so the two must change together.
constexpr Step kOverloadUpload[] = {Locks(kServoPageLocks), Do(Op::Connected), PlainRead(SoRegister(37)),
                                    Do(Op::Done)};
// The empty and range checks stand before the write, so the input is checked before So-37 is
// written; the upload takes no input and has neither.
constexpr Step kOverloadDownload[] = {Locks(kServoPageLocks), Do(Op::EmptyCheck), Do(Op::CheckRanges),
                                      Do(Op::Connected),      ServoWrite(SoRegister(37)), Do(Op::Done)};
constexpr Plan kOverloadUploads[] = {{1437, kOverloadUpload}};
constexpr Plan kOverloadDownloads[] = {{1438, kOverloadDownload}};

}  // namespace
}  // namespace motor_overload_page

// Designated initializers must follow the member order of PageDescriptor, so a new entry goes at
// its declared place, not simply at the end.
const PageDescriptor kServoMotorOverloadPage{
    .formClass = "CSMSPTFormView",
    .textKey = "SMSPTOL",
    .rows = 2,
    .dialogTemplate = 394,
    .models = Only(0, 1, 2),
    .labels = motor_overload_page::kOverloadLabels,
    .values = motor_overload_page::kOverloadValues,
    .uploads = motor_overload_page::kOverloadUploads,
    .downloads = motor_overload_page::kOverloadDownloads,
    .openFlagKind = 53,
    .pictures = motor_overload_page::kOverloadPictures,
    .groups = motor_overload_page::kOverloadGroups,
    .cells = motor_overload_page::kOverloadCells,
};

}  // namespace pages::servo
