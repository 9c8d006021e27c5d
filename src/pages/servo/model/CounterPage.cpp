// The high-speed counter page: the counters' command source PL121, the
// pulse settings PL120 and Po300 and the two counters' settings PL100,
// PL101, PL110 and PL111, each a register of four hexadecimal digits shown
// as one list per digit (a digit beyond its list shows the list's fallback
// and is kept until its own list is chosen in); the counters' compare and
// period values (signed 32-bit pairs, a lone "-" taken as 0); and the
// count and capture values, read as signed pairs and kept as saved texts,
// never written. Upload reads the counter block and Po300 and marks the
// project modified; Download validates, marks the project modified, writes
// Po300 alone and the counter registers in three blocks.
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/ServoSteps.h"

namespace pages::servo {

using project::FieldId;

namespace counter_page {
namespace {

// The page is a set of tables over one run of registers, PL100 to PL121, plus Po300, which lies
// apart. A PL code's register is 1000 plus its number, so PL100 is 1100 or 0x044C. Settings go
// both ways, while the four readings only come in, so the upload takes the whole run at once and
// the download is cut into pieces around the readings. Values, captions and cells are joined by
// control id. The signed pair below is the register form shared by settings and readings, and each
// one takes up two addresses.
constexpr Reg kCounterSignedPair{.width = 32, .isSigned = true};

// Each list is named after the text row of its first entry, and its values count up from 0. This
// one ends at 2, so a digit of 5 read from the drive has no entry here and falls under the
// fallback rule.
constexpr ListEntry kCounterItems42[] = {Row(42, 0), Row(43, 1), Row(44, 2)};
constexpr ListEntry kCounterItems45[] = {Row(45, 0), Row(46, 1), Row(47, 2), Row(48, 3), Row(49, 4), Row(50, 5), Row(51, 6)};
constexpr ListEntry kCounterItems52[] = {Row(52, 0), Row(53, 1), Row(54, 2), Row(55, 3), Row(56, 4)};
// The longest list, with values 0 to 8; it still fits in a single hexadecimal digit.
constexpr ListEntry kCounterItems57[] = {Row(57, 0), Row(58, 1), Row(59, 2), Row(60, 3), Row(61, 4), Row(62, 5), Row(63, 6), Row(64, 7), Row(65, 8)};
constexpr ListEntry kCounterItems66[] = {Row(66, 0), Row(67, 1), Row(68, 2)};
constexpr ListEntry kCounterItems69[] = {Row(69, 0), Row(70, 1), Row(71, 2), Row(72, 3), Row(73, 4), Row(74, 5), Row(75, 6)};
constexpr ListEntry kCounterItems76[] = {Row(76, 0), Row(77, 1), Row(78, 2), Row(79, 3), Row(80, 4)};
constexpr ListEntry kCounterItems81[] = {Row(81, 0), Row(82, 1)};
constexpr ListEntry kCounterItems83[] = {Row(83, 0), Row(84, 1)};
constexpr ListEntry kCounterItems85[] = {Row(85, 0), Row(86, 1)};
constexpr ListEntry kCounterItems87[] = {Row(87, 0), Row(88, 1)};
constexpr ListEntry kCounterItems89[] = {Row(89, 0), Row(90, 1)};
// Serves four controls, the first two digits of both PL101 and PL111, so an edit here changes both
// counters.
constexpr ListEntry kCounterItems91[] = {Row(91, 0), Row(92, 1), Row(93, 2)};
constexpr ListEntry kCounterItems94[] = {Row(94, 0), Row(95, 1), Row(96, 2), Row(97, 3)};
constexpr ListEntry kCounterItems98[] = {Row(98, 0), Row(99, 1)};
constexpr ListEntry kCounterSources[] = {Row(40, 0), Row(41, 1)};

// Builds an editable compare or period value. The limits are symmetric, from -kPairMax to
// kPairMax, and the value is a whole number without a unit. The code names the first register of
// the pair: PL102 also takes up PL103, which is why the next value is PL104.
constexpr ValueSpec CounterValue(int id, const char* code, FieldId field) {
  return Edit(id, code, field, 0, -kPairMax, kPairMax, kSignedPairHint, {})
      .Register(kCounterSignedPair)
      .Shows(Format::Fixed, Parse::Integer)
      .Normalized(Normalize::Signed);
}
// A count or capture: the range of the pair in its tooltip only.
constexpr ValueSpec CounterReading(int id, const char* code, int savedText) {
  // The field id is left empty because a reading has no project field; `savedText` is the number
  // of the saved text that holds it.
  ValueSpec v = Shown(id, code, FieldId{}, 0, kSignedPairHint).SavedOnly(savedText).Register(kCounterSignedPair);
  // The limits are set by hand because Shown is given none.
  v.low = -kPairMax;
  v.high = kPairMax;
  return v;
}

// Control ids do not follow the codes: 2224 is PL112 but 2223 is PL114, and 2226 is PL116 while
// 2227 is PL108. Entries that share a register, such as the four of PL120, also share a project
// field and differ in the digit number. PL121 is the exception among the lists, as it fills its
// register alone and is placed with At.
constexpr ValueSpec kCounterRaw[] = {
    CounterValue(2256, "PL102", FieldId::S202),
    CounterValue(2257, "PL104", FieldId::S203),
    CounterValue(2224, "PL112", FieldId::S204),
    CounterValue(2223, "PL114", FieldId::S205),
    CounterReading(2225, "PL106", 112),
    CounterReading(2227, "PL108", 113),
    CounterReading(2226, "PL116", 114),
    CounterReading(2228, "PL118", 115),
    List(2253, "PL121", FieldId::S195, {kCounterSources, 0, 0, true}).At(0x0461),
    List(2229, "PL120", FieldId::S196, {kCounterItems42, 0, 0}).DigitAt(0x0460, 0, true),
    List(2230, "PL120", FieldId::S196, {kCounterItems45, 0, 0}).DigitAt(0x0460, 1, true),
    List(2231, "PL120", FieldId::S196, {kCounterItems52, 0, 0}).DigitAt(0x0460, 2, true),
    List(2232, "PL120", FieldId::S196, {kCounterItems57, 0, 0}).DigitAt(0x0460, 3, true),
    List(2233, "Po300", FieldId::S197, {kCounterItems66, 0, 0}).DigitAt(0x012C, 0, true),
    List(2234, "Po300", FieldId::S197, {kCounterItems69, 0, 0}).DigitAt(0x012C, 1, true),
    List(2235, "Po300", FieldId::S197, {kCounterItems76, 0, 0}).DigitAt(0x012C, 2, true),
    List(2236, "Po300", FieldId::S197, {kCounterItems81, 1, 1}).DigitAt(0x012C, 3, true),
    List(2237, "PL100", FieldId::S198, {kCounterItems83, 0, 0}).DigitAt(0x044C, 0, true),
    List(2238, "PL100", FieldId::S198, {kCounterItems85, 1, 1}).DigitAt(0x044C, 1, true),
    List(2239, "PL100", FieldId::S198, {kCounterItems87, 0, 0}).DigitAt(0x044C, 2, true),
    List(2240, "PL100", FieldId::S198, {kCounterItems89, 0, 0}).DigitAt(0x044C, 3, true),
    List(2241, "PL110", FieldId::S200, {kCounterItems83, 0, 0}).DigitAt(0x0456, 0, true),
    List(2242, "PL110", FieldId::S200, {kCounterItems85, 1, 1}).DigitAt(0x0456, 1, true),
    List(2243, "PL110", FieldId::S200, {kCounterItems87, 0, 0}).DigitAt(0x0456, 2, true),
    List(2244, "PL110", FieldId::S200, {kCounterItems89, 0, 0}).DigitAt(0x0456, 3, true),
    List(2245, "PL101", FieldId::S199, {kCounterItems91, 0, 0}).DigitAt(0x044D, 0, true),
    List(2246, "PL101", FieldId::S199, {kCounterItems91, 0, 0}).DigitAt(0x044D, 1, true),
    List(2247, "PL101", FieldId::S199, {kCounterItems94, 1, 1}).DigitAt(0x044D, 2, true),
    List(2248, "PL101", FieldId::S199, {kCounterItems98, 0, 0}).DigitAt(0x044D, 3, true),
    List(2249, "PL111", FieldId::S201, {kCounterItems91, 0, 0}).DigitAt(0x0457, 0, true),
    List(2250, "PL111", FieldId::S201, {kCounterItems91, 0, 0}).DigitAt(0x0457, 1, true),
    List(2251, "PL111", FieldId::S201, {kCounterItems94, 1, 1}).DigitAt(0x0457, 2, true),
    List(2252, "PL111", FieldId::S201, {kCounterItems98, 0, 0}).DigitAt(0x0457, 3, true),
};
// The order differs from the value table, so the pairs are matched by control id and not by
// position.
constexpr CaptionOf kCounterCaptions[] = {
    {2229, 1118}, {2230, 1119}, {2231, 1120}, {2232, 1121}, {2233, 1123}, {2234, 1124}, {2235, 1125}, {2236, 1126}, {2237, 1129}, {2238, 1130}, {2239, 1131}, {2240, 1132}, {2241, 1568}, {2242, 1569}, {2243, 1570}, {2244, 1571}, {2245, 1561}, {2246, 1562}, {2247, 1563}, {2248, 1564}, {2249, 1572}, {2250, 1573}, {2251, 1574}, {2252, 1575}, {2253, 1116}, {2256, 1565}, {2257, 1566}, {2224, 1576}, {2223, 1577}, {2225, 1579}, {2227, 1580}, {2226, 1581}, {2228, 1582},
};
constexpr auto kCounterValues = WithCaptions(kCounterRaw, kCounterCaptions);
// Rows 0 to 39 are used here and rows 40 to 99 by the lists, 100 in all. The labels that caption
// no value, 1115, 1117, 1122, 1127, 1567 and 1578, are the headings of the six groups.
constexpr LabelSpec kCounterLabels[] = {
    Title(1114, 0), Label(1115, 1), Label(1116, 2), Label(1117, 3), Label(1118, 4), Label(1119, 5), Label(1120, 6), Label(1121, 7), Label(1122, 8), Label(1123, 9), Label(1124, 10), Label(1125, 11), Label(1126, 12), Label(1127, 13), Label(1129, 14), Label(1130, 15), Label(1131, 16), Label(1132, 17), Label(1561, 18), Label(1562, 19), Label(1563, 20), Label(1564, 21), Label(1565, 22), Label(1566, 23), Label(1567, 24), Label(1568, 25), Label(1569, 26), Label(1570, 27), Label(1571, 28), Label(1572, 29), Label(1573, 30), Label(1574, 31), Label(1575, 32), Label(1576, 33), Label(1577, 34), Label(1578, 35), Label(1579, 36), Label(1580, 37), Label(1581, 38), Label(1582, 39),
};
// The command source across the page; pulse control and external pulses,
// then the two counters side by side; the viewing area at the bottom.
constexpr GroupSpec kCounterGroups[] = {
    Group(1, 0, 0, 1115).Span(1, 2), Group(2, 1, 0, 1117), Group(3, 1, 1, 1122), Group(4, 2, 0, 1127),
    Group(5, 2, 1, 1567),            Group(6, 3, 0, 1578).Span(1, 2),
};
// Groups 4 and 5 have the same ten lines in the same order, PL100 to PL104 on one side and PL110
// to PL114 on the other. In group 6 the last argument puts the second counter's readings, PL116
// and PL118, in a further column beside PL106 and PL108.
constexpr CellSpec kCounterCells[] = {
    FieldAt(2253, 1, 0),
    FieldAt(2229, 2, 0), FieldAt(2230, 2, 1), FieldAt(2231, 2, 2), FieldAt(2232, 2, 3),
    FieldAt(2233, 3, 0), FieldAt(2234, 3, 1), FieldAt(2235, 3, 2), FieldAt(2236, 3, 3),
    FieldAt(2237, 4, 0), FieldAt(2238, 4, 1), FieldAt(2239, 4, 2), FieldAt(2240, 4, 3),
    FieldAt(2245, 4, 4), FieldAt(2246, 4, 5), FieldAt(2247, 4, 6), FieldAt(2248, 4, 7),
    FieldAt(2256, 4, 8), FieldAt(2257, 4, 9),
    FieldAt(2241, 5, 0), FieldAt(2242, 5, 1), FieldAt(2243, 5, 2), FieldAt(2244, 5, 3),
    FieldAt(2249, 5, 4), FieldAt(2250, 5, 5), FieldAt(2251, 5, 6), FieldAt(2252, 5, 7),
    FieldAt(2224, 5, 8), FieldAt(2223, 5, 9),
    FieldAt(2225, 6, 0), FieldAt(2227, 6, 1), FieldAt(2226, 6, 0, 2), FieldAt(2228, 6, 1, 2),
};

// The 22 registers from 0x044C end at 0x0461, which is PL100 to PL121 with the readings included.
// Po300 at 0x012C is far outside that run and needs a second read, with the connection checked
// again before it. The project is marked modified only after both reads.
constexpr Step kCounterUpload[] = {
    Locks(kServoPageLocks), Do(Op::Connected), Read(0x044C, 22).Failing(Fail::CommError), Do(Op::Connected),
    Read(0x012C, 1).Failing(Fail::CommError), Do(Op::MarkModified), Do(Op::Done),
};
// Validation comes before the mark, so refused input does not mark the project. The first block is
// PL100 to PL105, two settings and two pairs, and the second is PL110 to PL115 in the same way.
// The last holds PL120 and PL121. The gaps, PL106 to PL109 and PL116 to PL119, are the count and
// capture pairs, so joining the blocks would write over them.
constexpr Step kCounterDownload[] = {
    Locks(kServoPageLocks), Do(Op::Validate),        Do(Op::MarkModified),
    Do(Op::Connected),      ServoWrite(0x012C),      Write(Io::Block, 0x044C, 6, Fail::CommError),
    Write(Io::Block, 0x0456, 6, Fail::CommError),    Write(Io::Block, 0x0460, 2, Fail::CommError),
    Do(Op::Done),
};
constexpr Plan kCounterUploads[] = {{2259, kCounterUpload}};
constexpr Plan kCounterDownloads[] = {{2258, kCounterDownload}};

}  // namespace
}  // namespace counter_page

const PageDescriptor kServoCounterPage{
    .formClass = "CSHSCFormView",
    .textKey = "SHSC",
    .rows = 100,
    .dialogTemplate = 776,
    .models = Only(0),
    .labels = counter_page::kCounterLabels,
    .values = counter_page::kCounterValues,
    .uploads = counter_page::kCounterUploads,
    .downloads = counter_page::kCounterDownloads,
    .openFlagKind = kHighSpeedCounterKind,
    .groups = counter_page::kCounterGroups,
    .cells = counter_page::kCounterCells,
};

}  // namespace pages::servo
