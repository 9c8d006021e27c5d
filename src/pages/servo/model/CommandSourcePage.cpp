// The position-loop command source tab (model 0): two words of four
// two-way choices (hexadecimal digits), shown one word at a time as the
// mode selector chooses (view 1 Po374, view 2 Po375). A choice changes its
// word at once; a download writes both words whatever the selector shows.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoPattern.h"

namespace pages::servo {

using project::FieldId;

namespace command_source_page {
namespace {

// Two register words are edited through one set of four list controls, and the selector decides
// which word those controls stand for. Each control therefore has two value entries, one per view,
// with the same list and caption but a different register and project field. The transfers ignore
// the view and always handle both words.
constexpr int kSelector = 1977;
constexpr uint16_t kPo374 = 374, kPo375 = 375;
// View n is bit n, counted from 1, so the masks are 2 and 4 and bit 0 stays unused.
constexpr uint32_t kFirstWord = 1u << 1, kSecondWord = 1u << 2;

constexpr ListEntry kModes[] = {Row(7, 0), Row(8, 1)};
constexpr ListEntry kLowSpeed[] = {Row(9, 0), Row(10, 1)};
constexpr ListEntry kCounter[] = {Row(11, 0), Row(12, 1)};
constexpr ListEntry kInternal[] = {Row(13, 0), Row(14, 1)};
constexpr ListEntry kCam[] = {Row(15, 0), Row(16, 1)};

// Builds the entry for digit `k` of the word at `address`, active only in the views of the mask.
// The four entries of a word share one field, so a choice must replace its own digit and keep the
// other three. With all four choices at 1 the word is 0x1111.
constexpr ValueSpec Digit(int id, const char* code, FieldId field, std::span<const ListEntry> entries,
                          uint16_t address, int k, uint32_t view, int caption) {
  return RowList(id, code, field, entries).DigitAt(address, k, true).InViews(view).Captioned(caption);
}

constexpr ValueSpec kValues[] = {
    RowList(kSelector, "", FieldId::S110, kModes).Captioned(1114),
    Digit(1363, "Po374", FieldId::S111, kLowSpeed, kPo374, 0, kFirstWord, 1116),
    Digit(1971, "Po374", FieldId::S111, kCounter, kPo374, 1, kFirstWord, 1117),
    Digit(1972, "Po374", FieldId::S111, kInternal, kPo374, 2, kFirstWord, 1118),
    Digit(1973, "Po374", FieldId::S111, kCam, kPo374, 3, kFirstWord, 1119),
    Digit(1363, "Po375", FieldId::S112, kLowSpeed, kPo375, 0, kSecondWord, 1116),
    Digit(1971, "Po375", FieldId::S112, kCounter, kPo375, 1, kSecondWord, 1117),
    Digit(1972, "Po375", FieldId::S112, kInternal, kPo375, 2, kSecondWord, 1118),
    Digit(1973, "Po375", FieldId::S112, kCam, kPo375, 3, kSecondWord, 1119),
};
constexpr LabelSpec kLabels[] = {Label(1114, 1), Label(1115, 2), Label(1116, 3),
                                 Label(1117, 4), Label(1118, 5), Label(1119, 6)};
// Label 1115 heads the second group and is no field's caption, which is why the captions skip from
// 1114 to 1116.
constexpr GroupSpec kGroups[] = {Group(1, 0), Group(2, 1, 0, 1115)};
constexpr CellSpec kCells[] = {FieldAt(kSelector, 1, 0), FieldAt(1363, 2, 0), FieldAt(1971, 2, 1),
                               FieldAt(1972, 2, 2),      FieldAt(1973, 2, 3), PictureAt(2215, 0, 2, 0)};
constexpr PictureSpec kPictures[] = {{2215, "Servo", "SMSPRIG"}};

constexpr Step kUpload[] = {ServoLocks(), Do(Op::Connected), PlainRead(kPo374), PlainRead(kPo375), Do(Op::Done)};
// The values come from lists and are already in their words, so there is no check or store step.
// The count of 2 relies on Po374 and Po375 being neighbours.
constexpr Step kDownload[] = {ServoLocks(), Do(Op::Connected), ServoWrite(kPo374, 2),
                              Do(Op::Done)};
constexpr Plan kUploads[] = {{1979, kUpload}};
constexpr Plan kDownloads[] = {{1985, kDownload}};

}  // namespace
}  // namespace command_source_page

const PageDescriptor kCommandSourcePage{
    .formClass = "CSMSPRIGFormView",
    .textKey = "SMSPRIG",
    .rows = 17,
    .dialogTemplate = 400,
    .models = Only(0),
    .labels = command_source_page::kLabels,
    .values = command_source_page::kValues,
    .uploads = command_source_page::kUploads,
    .downloads = command_source_page::kDownloads,
    .openFlagKind = kPositionLoopKind,
    .pictures = command_source_page::kPictures,
    .views = 2,
    .groups = command_source_page::kGroups,
    .cells = command_source_page::kCells,
    .viewBy = command_source_page::kSelector,
};

}  // namespace pages::servo
