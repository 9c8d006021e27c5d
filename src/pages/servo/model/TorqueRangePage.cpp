// The torque-loop target range and filter tab (not on model 2).
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoPattern.h"

namespace pages::servo {

using project::FieldId;

namespace torque_range_page {
namespace {

// Limits count in steps of the shown unit: 1000 for Po238 is 100.0 Hz, and its minimum of 1 rules
// out 0, which Po237 accepts.
constexpr ValueSpec kValues[] = {
    MemberEdit(1425, "Po237", FieldId::S144, 0, 50, Unit("%")).Captioned(1114),
    MemberEdit(1426, "Po238", FieldId::S145, 1, 1000, Unit("0.1Hz")).Captioned(1115),
};
// These ids must match the Captioned ids of the values above.
constexpr LabelSpec kLabels[] = {Label(1114, 1), Label(1115, 2)};
constexpr GroupSpec kGroups[] = {Group(1, 0)};
constexpr CellSpec kCells[] = {FieldAt(1425, 1, 0), FieldAt(1426, 1, 1)};

constexpr Step kUpload[] = {ServoLocks(), Do(Op::Connected), PlainRead(237), PlainRead(238), Do(Op::Done)};
// The empty and range checks come before the connection step and the write, so a bad entry is
// caught before any value is sent. Count 2 from 237 covers Po238 too.
constexpr Step kDownload[] = {ServoLocks(),      Do(Op::EmptyCheck), Do(Op::CheckRanges),
                              Do(Op::Connected), ServoWrite(237, 2), Do(Op::Done)};
constexpr Plan kUploads[] = {{1423, kUpload}};
constexpr Plan kDownloads[] = {{1424, kDownload}};

}  // namespace
}  // namespace torque_range_page

// Three text rows are numbered 0 to 2; the labels use 1 and 2.
const PageDescriptor kTorqueRangePage{
    .formClass = "CSMSCLSOFormView",
    .textKey = "SMSCLSO",
    .rows = 3,
    .dialogTemplate = 416,
    .models = Except(2),
    .labels = torque_range_page::kLabels,
    .values = torque_range_page::kValues,
    .uploads = torque_range_page::kUploads,
    .downloads = torque_range_page::kDownloads,
    .groups = torque_range_page::kGroups,
    .cells = torque_range_page::kCells,
};

}  // namespace pages::servo
