// The torque-loop rise and fall tab (not on model 2).
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoPattern.h"

namespace pages::servo {

using project::FieldId;

namespace torque_rise_page {
namespace {

// Both times count in 0.1 ms steps, so the limit of 30000 is 3000 ms, or 3 s, and 0 is allowed.
constexpr ValueSpec kValues[] = {
    MemberEdit(1421, "Po212", FieldId::S142, 0, 30000, Unit("0.1ms")).Captioned(1114),
    MemberEdit(1422, "Po213", FieldId::S143, 0, 30000, Unit("0.1ms")).Captioned(1115),
};
constexpr LabelSpec kLabels[] = {Label(1114, 1), Label(1115, 2)};
constexpr GroupSpec kGroups[] = {Group(1, 0)};
// Fields take the group's rows 0 and 1; id 2205 must also have an entry in kPictures, which names
// the image to place.
constexpr CellSpec kCells[] = {FieldAt(1421, 1, 0), FieldAt(1422, 1, 1), PictureAt(2205, 0, 1, 0)};
constexpr PictureSpec kPictures[] = {{2205, "Servo", "SMSCLOF"}};

// Each register has its own read here, while the download covers the same pair with one step.
constexpr Step kUpload[] = {ServoLocks(), Do(Op::Connected), PlainRead(212), PlainRead(213), Do(Op::Done)};
// Texts are checked before the drive is contacted. The write starts at 212 with count 2, so Po213
// goes along and the two registers must stay adjacent.
constexpr Step kDownload[] = {ServoLocks(),      Do(Op::EmptyCheck), Do(Op::CheckRanges),
                              Do(Op::Connected), ServoWrite(212, 2), Do(Op::Done)};
constexpr Plan kUploads[] = {{1419, kUpload}};
constexpr Plan kDownloads[] = {{1420, kDownload}};

}  // namespace
}  // namespace torque_rise_page

const PageDescriptor kTorqueRisePage{
    .formClass = "CSMSCLOFFormView",
    .textKey = "SMSCLOF",
    .rows = 3,
    .dialogTemplate = 413,
    .models = Except(2),
    .labels = torque_rise_page::kLabels,
    .values = torque_rise_page::kValues,
    .uploads = torque_rise_page::kUploads,
    .downloads = torque_rise_page::kDownloads,
    .openFlagKind = kTorqueLoopKind,
    .pictures = torque_rise_page::kPictures,
    .groups = torque_rise_page::kGroups,
    .cells = torque_rise_page::kCells,
};

}  // namespace pages::servo
