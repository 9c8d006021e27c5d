// Fault and protection, input phase loss tab: one list, So-06.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoSteps.h"

namespace pages::servo {

using project::FieldId;

namespace phase_loss_page {
namespace {

// Describes a tab with one two-way choice as constant tables, which the page descriptor at the end
// gathers. Ids tie the tables together: 2002 names the value, its caption pair and its cell, and
// 1114 names the label. Upload connects and then reads the register; download takes over the list
// choice, connects and writes that same register.
constexpr ListEntry kPhaseLossItems[] = {Row(2, 0), Row(3, 1)};
// SoRegister(6) gives 800 + 6 = 806, and this binding must name the same register as both plans.
constexpr ValueSpec kPhaseLossRaw[] = {
    List(2002, "So-06", FieldId::S155, {kPhaseLossItems, 0, 0, true}).At(SoRegister(6)),
};
constexpr CaptionOf kPhaseLossCaptions[] = {{2002, 1114}};
constexpr auto kPhaseLossValues = WithCaptions(kPhaseLossRaw, kPhaseLossCaptions);
constexpr LabelSpec kPhaseLossLabels[] = {Label(1114, 1)};
constexpr GroupSpec kPhaseLossGroups[] = {Group(1, 0)};
constexpr CellSpec kPhaseLossCells[] = {FieldAt(2002, 1, 0)};

constexpr Step kPhaseLossUpload[] = {Locks(kServoPageLocks), Do(Op::Connected), PlainRead(SoRegister(6)),
                                     Do(Op::Done)};
// There is no typed entry, so no empty or range check. StoreLists comes before the write so that
// the value sent is the current choice.
constexpr Step kPhaseLossDownload[] = {Locks(kServoPageLocks), Do(Op::StoreLists), Do(Op::Connected),
                                       ServoWrite(SoRegister(6)), Do(Op::Done)};
constexpr Plan kPhaseLossUploads[] = {{1444, kPhaseLossUpload}};
constexpr Plan kPhaseLossDownloads[] = {{1445, kPhaseLossDownload}};

}  // namespace
}  // namespace phase_loss_page

const PageDescriptor kServoPhaseLossPage{
    .formClass = "CSMSPTLPFormView",
    .textKey = "SMSPTLP",
    .rows = 4,
    .dialogTemplate = 419,
    .models = Only(0, 1),
    .labels = phase_loss_page::kPhaseLossLabels,
    .values = phase_loss_page::kPhaseLossValues,
    .uploads = phase_loss_page::kPhaseLossUploads,
    .downloads = phase_loss_page::kPhaseLossDownloads,
    .groups = phase_loss_page::kPhaseLossGroups,
    .cells = phase_loss_page::kPhaseLossCells,
};

}  // namespace pages::servo
