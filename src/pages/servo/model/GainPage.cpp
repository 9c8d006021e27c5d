// Gain adjustment: the rigidity level Po010 (a list of the numbers 1 to 30,
// 1 to 19 on model 2, "6" for a level no entry has) and fifteen gains and
// filter times. Three buttons: Upload (beside the title) reads five blocks
// and marks the project modified; the rigidity download (beside its group,
// as the gain download beside its own, each with its own tooltip) writes
// the level and then the
// command word 11 to the servo command register; the gain download refuses
// a saved text still "-", checks and stores the fifteen values, marks the
// project modified and writes each register with its own reported write
// (the write reports its own failure). Po107 and Po108 are hidden on model
// 2 but still read and written, as stored.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoSteps.h"

namespace pages::servo {

using project::FieldId;

namespace gain_page {
namespace {

constexpr ListEntry kRigidityLevels[] = {
    Fixed(Same("1"), 1),
    Fixed(Same("2"), 2),
    Fixed(Same("3"), 3),
    Fixed(Same("4"), 4),
    Fixed(Same("5"), 5),
    Fixed(Same("6"), 6),
    Fixed(Same("7"), 7),
    Fixed(Same("8"), 8),
    Fixed(Same("9"), 9),
    Fixed(Same("10"), 10),
    Fixed(Same("11"), 11),
    Fixed(Same("12"), 12),
    Fixed(Same("13"), 13),
    Fixed(Same("14"), 14),
    Fixed(Same("15"), 15),
    Fixed(Same("16"), 16),
    Fixed(Same("17"), 17),
    Fixed(Same("18"), 18),
    Fixed(Same("19"), 19),
    ListEntry{-1, 20, Same("20"), kNoModel, Except(2)},
    ListEntry{-1, 21, Same("21"), kNoModel, Except(2)},
    ListEntry{-1, 22, Same("22"), kNoModel, Except(2)},
    ListEntry{-1, 23, Same("23"), kNoModel, Except(2)},
    ListEntry{-1, 24, Same("24"), kNoModel, Except(2)},
    ListEntry{-1, 25, Same("25"), kNoModel, Except(2)},
    ListEntry{-1, 26, Same("26"), kNoModel, Except(2)},
    ListEntry{-1, 27, Same("27"), kNoModel, Except(2)},
    ListEntry{-1, 28, Same("28"), kNoModel, Except(2)},
    ListEntry{-1, 29, Same("29"), kNoModel, Except(2)},
    ListEntry{-1, 30, Same("30"), kNoModel, Except(2)},
};

constexpr ValueSpec GainEdit(int id, const char* code, FieldId field, int low, int high, UnitHint unit) {
  return Edit(id, code, field, 0, low, high, unit)
      .Shows(Format::Fixed, Parse::Integer)
      .Normalized(Normalize::StripZeros);
}
constexpr ValueSpec GainSaved(int id, const char* code, FieldId field, int saved, int low, int high, UnitHint unit) {
  return Edit(id, code, field, 0, low, high, unit)
      .Saved(saved)
      .Shows(Format::Fixed, Parse::Integer)
      .Normalized(Normalize::Signed);
}

constexpr ValueSpec GainEdit(int id, const char* code, FieldId field, const SharedRange& r) {
  return GainEdit(id, code, field, r.low, r.high, r.unit);
}
constexpr ValueSpec GainSaved(int id, const char* code, FieldId field, int saved, const SharedRange& r) {
  return GainSaved(id, code, field, saved, r.low, r.high, r.unit);
}

constexpr ValueSpec kGainRaw[] = {
    GainEdit(2131, "Po013", FieldId::S179, 1, 30000, Unit("0.01")),
    GainEdit(2132, "Po101", FieldId::S180, 0, 30000, Unit("0.1Hz")),
    GainEdit(2133, "Po102", FieldId::S181, 0, 10000, Unit("0.1ms")),
    GainEdit(2120, "Po103", FieldId::S182, 0, 30000, Unit("0.1Hz")),
    GainEdit(2121, "Po104", FieldId::S183, 0, 30000, Unit("0.1ms")),
    GainSaved(2122, "Po105", FieldId::S136, 106, kPo105Range),
    GainSaved(2123, "Po106", FieldId::S137, 107, kPo106Range),
    GainEdit(2134, "Po107", FieldId::S134, kPo107Range)
        .ShownFor(Except(2)),
    GainEdit(2135, "Po108", FieldId::S135, kPo108Range)
        .ShownFor(Except(2)),
    GainSaved(2125, "Po200", FieldId::S184, 108, 10, 3000, Unit("Hz")),
    GainSaved(2126, "Po201", FieldId::S185, 109, 10, 3000, Unit("Hz")),
    GainSaved(2127, "Po301", FieldId::S186, 110, 1, 30000, Unit("N/A")),
    GainSaved(2128, "Po302", FieldId::S187, 111, 1, 30000, Unit("N/A")),
    GainEdit(2129, "Po303", FieldId::S188, kPo303Range),
    GainEdit(2124, "Po326", FieldId::S127, kPo326Range),
    List(2139, "Po010", FieldId::S178, {kRigidityLevels, 5, 5}),
};
constexpr CaptionOf kGainCaptions[] = {
    {2139, 1116}, {2131, 1118}, {2132, 1119}, {2133, 1120}, {2120, 1121}, {2121, 1122}, {2122, 1123}, {2123, 1124},
    {2134, 1125}, {2135, 1126}, {2125, 1127}, {2126, 1129}, {2127, 1130}, {2128, 1131}, {2129, 1132}, {2124, 1561},
};
constexpr auto kGainValues = WithCaptions(kGainRaw, kGainCaptions);
constexpr LabelSpec kGainLabels[] = {
    Title(1114, 0),  Label(1115, 1),  Label(1116, 2),  Label(1117, 3),  Label(1118, 4),
    Label(1119, 5),  Label(1120, 6),  Label(1121, 7),  Label(1122, 8),  Label(1123, 9),
    Label(1124, 10), Label(1125, 11, Except(2)), Label(1126, 12, Except(2)), Label(1127, 13), Label(1129, 14),
    Label(1130, 15), Label(1131, 16), Label(1132, 17), Label(1561, 18),
};
// The rigidity group, then the gain group in two columns, each with its
// download button over its top right corner (groups 3 and 4 hold a group
// and its button, without a frame of their own): the button takes no
// width beside the group, and the page keeps to the window's width.
constexpr GroupSpec kGainGroups[] = {
    Group(3, 0, 0).Unframed(), Group(1, 1, 0, 1115).In(3),
    Group(4, 1, 0).Unframed(), Group(2, 1, 0, 1117).In(4),
};
constexpr CellSpec kGainCells[] = {
    ControlAt(2137, 3, 0, 0).AtRight(), ControlAt(2138, 4, 0, 0).AtRight(),
    FieldAt(2139, 1, 0),    FieldAt(2131, 2, 0),    FieldAt(2132, 2, 1),    FieldAt(2133, 2, 2),
    FieldAt(2120, 2, 3),    FieldAt(2121, 2, 4),    FieldAt(2122, 2, 5),    FieldAt(2123, 2, 6),
    FieldAt(2124, 2, 7),    FieldAt(2125, 2, 0, 3), FieldAt(2126, 2, 1, 3), FieldAt(2127, 2, 2, 3),
    FieldAt(2128, 2, 3, 3), FieldAt(2129, 2, 4, 3), FieldAt(2134, 2, 5, 3), FieldAt(2135, 2, 6, 3),
};

constexpr Step kGainUpload[] = {
    Locks(kServoPageLocks), Do(Op::Connected), PlainRead(0x000A, 4), PlainRead(0x0065, 8), PlainRead(0x00C8, 2),
    PlainRead(0x012D, 3),   PlainRead(0x0146), Do(Op::MarkModified), Do(Op::Done),
};
constexpr Step kRigidityDownload[] = {
    Locks(kServoPageLocks), Do(Op::StoreLists), Do(Op::Connected), ServoWrite(0x000A),
    WriteWord(Io::Servo, 0x0063, 11, Fail::CommError), Do(Op::Done),
};
constexpr Step GainWrite(uint16_t address, int count = 1) { return Write(Io::Reported, address, count, Fail::Silent); }
constexpr Step kGainDownload[] = {
    Locks(kServoPageLocks), Do(Op::DashCheck),  Do(Op::CheckRanges), Do(Op::MarkModified),
    Do(Op::Connected),      GainWrite(0x000D),  Do(Op::Connected),   GainWrite(0x0065),
    Do(Op::Connected),      GainWrite(0x0066),  Do(Op::Connected),   GainWrite(0x0067),
    Do(Op::Connected),      GainWrite(0x0068),  Do(Op::Connected),   GainWrite(0x0069),
    Do(Op::Connected),      GainWrite(0x006A),  Do(Op::Connected),   GainWrite(0x006B),
    Do(Op::Connected),      GainWrite(0x006C),  Do(Op::Connected),   GainWrite(0x00C8),
    Do(Op::Connected),      GainWrite(0x00C9),  Do(Op::Connected),   GainWrite(0x012D),
    Do(Op::Connected),      GainWrite(0x012E),  Do(Op::Connected),   GainWrite(0x012F),
    Do(Op::Connected),      GainWrite(0x0146),  Do(Op::Done),
};
constexpr Plan kGainUploads[] = {{2136, kGainUpload}};
// Each download's tooltip names what it writes.
constexpr Plan kGainDownloads[] = {
    {.button = 2138, .steps = kGainDownload, .tip = {"增益参数下载", "Gain Parameter Download"}},
    {.button = 2137, .steps = kRigidityDownload, .tip = {"刚性参数下载", "Rigidity Parameter Download"}},
};

}  // namespace
}  // namespace gain_page

const PageDescriptor kServoGainPage{
    .formClass = "CSGAFormView",
    .textKey = "SGA",
    .rows = 19,
    .dialogTemplate = 775,
    .models = Only(0, 1, 2),
    .labels = gain_page::kGainLabels,
    .values = gain_page::kGainValues,
    .uploads = gain_page::kGainUploads,
    .downloads = gain_page::kGainDownloads,
    .openFlagKind = 21,
    .groups = gain_page::kGainGroups,
    .cells = gain_page::kGainCells,
    // The edits of the templates' width, two columns of them side by side.
    .editWidth = 50,
};

}  // namespace pages::servo
