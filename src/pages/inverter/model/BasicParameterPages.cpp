// The three tabs of the basic parameters: acceleration and deceleration,
// start parameters (frequency limits, start, DC braking, torque
// compensation and the V/F curve) and stop mode with DC braking.
#include "pages/inverter/model/InverterPages.h"
#include "pages/inverter/model/PageTexts.h"

namespace pages::inverter {

using project::FieldId;

namespace basic_parameter_pages {
namespace {

// The two model conditions are complements. Where a control id stands twice in a value table, one
// row takes each condition, so a given model meets exactly one of them. Changing one set without
// the other would leave a model with two rows or none.
constexpr Models kModel107 = Only(107);
constexpr Models kNot107 = Except(107);

// --- acceleration and deceleration ---

// F119 offers a third entry on model 107.
constexpr ListEntry kTimeReference[] = {Row(9, 0), Row(10, 1)};
// Values 0 and 1 use the same text rows as the list for the other models, so a stored 0 or 1 reads
// alike everywhere; only value 2, with its fixed text, is particular to this list.
constexpr ListEntry kTimeReference107[] = {Row(9, 0), Row(10, 1),
                                           Fixed(Text2{"2:0～目标频率", "2:0~Target frequency"}, 2)};
constexpr ListEntry kRampMode[] = {Row(11, 0), Row(12, 1)};

// Change groups: F114-F116, then F117 with the S-curve.
constexpr int kFirstTimes = 0;
// The change groups don't follow the register blocks: F117 belongs to this group, yet the download
// sends it in one block with F114 to F116.
constexpr int kSecondTimes = 1;
// The acceleration and deceleration times: the tooltip writes 3000 without its decimal.
constexpr Bound kLongestTime = Bound(3000.0).HintWrites(0);

// F119 has two rows with the same control id and field, told apart by model, so the caption, cell
// and label tables need just one entry for 1632. The S-curve edits F304 and F305 share the limits
// 2.0 to 50.0.
constexpr ValueSpec kRampRaw[] = {
    Edit(1639, "F114", FieldId::V158, 1, 0.1, kLongestTime, Unit("S"))
        .Saved(100)
        .Group(kFirstTimes),
    Edit(1641, "F115", FieldId::V159, 1, 0.1, kLongestTime, Unit("S"))
        .Saved(101)
        .Group(kFirstTimes),
    Edit(1636, "F116", FieldId::V160, 1, 0.1, kLongestTime, Unit("S"))
        .Saved(46)
        .Group(kFirstTimes),
    Edit(1642, "F117", FieldId::V161, 1, 0.1, kLongestTime, Unit("S"))
        .Saved(47)
        .Group(kSecondTimes),
    Edit(1630, "F304", FieldId::V162, 1, 2.0, 50.0, Unit("%").Tight())
        .Group(kSecondTimes),
    Edit(32776, "F305", FieldId::V163, 1, 2.0, 50.0, Unit("%").Tight())
        .Group(kSecondTimes),
    List(1632, "F119", FieldId::V156, {kTimeReference, 0, 0}).For(kNot107),
    List(1632, "F119", FieldId::V156, {kTimeReference107, 0, 0}).For(kModel107),
    List(1645, "F306", FieldId::V157, {kRampMode, 0, 0}),
};
// Each pair joins a control id to the id of its label. The order differs from the value table
// (F116 comes before F115 here), so the pairs have to be matched by id and not by position.
constexpr CaptionOf kRampCaptions[] = {{1639, 1114}, {1636, 1115}, {1641, 1116}, {1642, 1117},
                                       {1645, 1118}, {1632, 1119}, {1630, 1120}, {32776, 1121}};
// The join is done at compile time. The page descriptor takes this table and not kRampRaw, so a
// new value needs its row above and its caption pair as well.
constexpr auto kRampValues = WithCaptions(kRampRaw, kRampCaptions);
constexpr GroupSpec kRampGroups[] = {Group(1, 0)};
// The last number is the place within group 1, counted from 0. It sets the layout independently of
// the value table: F116 sits at place 1, before F115 at place 2, though F115 comes first in
// kRampRaw.
constexpr CellSpec kRampCells[] = {FieldAt(1639, 1, 0), FieldAt(1636, 1, 1), FieldAt(1641, 1, 2),
                                   FieldAt(1642, 1, 3), FieldAt(1645, 1, 4), FieldAt(1632, 1, 5),
                                   FieldAt(1630, 1, 6), FieldAt(32776, 1, 7)};
// The second number is a text row of this page. The labels use rows 1 to 8 and the list entries go
// on from row 9, so inserting a label means shifting the rows in the lists too.
constexpr LabelSpec kRampLabels[] = {Label(1114, 1), Label(1115, 2), Label(1116, 3), Label(1117, 4),
                                     Label(1118, 5), Label(1119, 6), Label(1120, 7), Label(1121, 8)};
// A register's low byte is the parameter's last two digits in hexadecimal: F114 is 0x010E, since
// 14 is 0x0E. Six words from there reach 0x0113, which is F119, and take in F118 (0x0112), a value
// of the start tab. The second read covers F304 to F306.
constexpr Step kRampUpload[] = {Locks(kFaultLock), Do(Op::Connected), Read(0x010E, 6),
                                Do(Op::Connected), Read(0x0304, 3),   Do(Op::Done)};
// The block of four ends at 0x0111 (F117), and F119 follows on its own at 0x0113. Making it one
// block of six, like the read, would also write F118 at 0x0112, which this tab does not edit.
constexpr Step kRampDownload[] = {Locks(kFaultLock),
                                  Do(Op::StoreLists),
                                  Do(Op::DashCheck),
                                  Do(Op::Validate),
                                  Do(Op::Connected),
                                  Write(Io::Block, 0x010E, 4, Fail::RunStateCheck),
                                  Write(Io::Block, 0x0304, 3, Fail::RunStateCheck),
                                  Write(Io::Quiet, 0x0113, 1, Fail::RunStateCheck),
                                  Do(Op::Done)};
constexpr Plan kRampUploads[] = {{1637, kRampUpload}};
constexpr Plan kRampDownloads[] = {{1638, kRampDownload}};

// --- start parameters ---

constexpr ListEntry kTrackEnable[] = {Row(37, 0), Row(38, 1), Row(39, 2)};
constexpr ListEntry kTrackMode[] = {Row(40, 0), Row(41, 1), Row(42, 2)};
constexpr ListEntry kDcBrakeFunction[] = {Row(43, 0), Row(44, 1), Row(45, 2), Row(46, 3)};
constexpr ListEntry kTorqueComp[] = {Row(47, 0), Row(48, 1), Row(49, 2), Row(50, 3), Row(51, 4)};
// Model 107 is offered only values 0 to 2; these keep the text rows of the full list, so their
// meaning is the same on all models.
constexpr ListEntry kTorqueComp107[] = {Row(47, 0), Row(48, 1), Row(49, 2)};
// F139 stores the entry number: the first entry is 1.
constexpr ListEntry kPowerComp[] = {Row(52, 1), Row(53, 2), Row(54, 3), Row(55, 4), Row(56, 5), Row(57, 6)};

// Control ids of the values that other bounds name.
constexpr int kF111 = 1560, kF112 = 1629, kF113 = 1644, kF118 = 1631;
// These six are the frequencies of the V/F curve, and each is bounded by its neighbours in the
// value table, with F118 above the last. If F142 is 10.00 and F146 is 30.00, F144 may lie from
// 10.00 to 30.00. Removing or reordering a point means mending the bounds on both sides of it.
constexpr int kF140 = 1527, kF142 = 1521, kF144 = 2057, kF146 = 1600, kF148 = 1598, kF150 = 1529;
// F110's Chinese message has a blank after the range.
constexpr Text2 kF110Message{"{code}的输入值超限，请输入{low}～{high} 的数据！",
                             "The Value of {code} is out of range,Data Range is :{low}～{high}!"};

// In the order of the range checks; bounds that name a value take it as
// the pass has left it (checked before: the new value, after: the stored).
constexpr ValueSpec kStartRaw[] = {
    Edit(kF111, "F111", FieldId::V172, 2, Bound::OfValue(kF113), Bound(650.0).Writes(1), Unit("Hz")),
    Edit(kF112, "F112", FieldId::V173, 2, 0.0, Bound::OfValue(kF113), Unit("Hz")),
    Edit(kF113, "F113", FieldId::V174, 2, Bound::OfValue(kF112), Bound::OfValue(kF111), Unit("Hz")),
    Edit(kF118, "F118", FieldId::V175, 2, 15.0, Bound(650.0).Writes(1), Unit("Hz")),
    Edit(1643, "F109", FieldId::V176, 2, Bound(0.0).Writes(1), 10.0, Unit("Hz")),
    Edit(1646, "F110", FieldId::V177, 1, 0.0, 999.9, Unit("S"), kF110Message),
    Edit(1648, "F615", FieldId::V178, 0, 1, 100, Unit("N/A"))
        .For(kNot107),
    Edit(1649, "F601", FieldId::V179, 2, 0.2, 50.0, Unit("Hz")),
    Edit(1650, "F602", FieldId::V180, 0, 0, 250, Unit("%"))
        .For(kNot107),
    Edit(1650, "F602", FieldId::V180, 0, 0, 15, Unit("%"))
        .For(kModel107),
    Edit(2489, "F603", FieldId::V487, 0, 0, 250, Unit("%"))
        .For(kNot107),
    Edit(2489, "F603", FieldId::V487, 0, 0, 15, Unit("%"))
        .For(kModel107),
    Edit(1651, "F604", FieldId::V181, 2, Bound(0.0).HintWrites(0), 30.0, Unit("S")),
    Edit(2490, "F605", FieldId::V488, 2, Bound(0.0).HintWrites(0), 30.0, Unit("S")),
    Edit(2017, "F641", FieldId::V168, 0, 0, 100, Unit("N/A").Note(Text2{" 注：0为无效", " Action: '0' is invalid"}))
        .Saved(48)
        .For(kNot107),
    Edit(1621, "F138", FieldId::V182, 0, 1, 20, Unit("N/A")).Saved(49),
    Edit(kF140, "F140", FieldId::V183, 2, 0.0, Bound::OfValue(kF142), Unit("Hz")),
    Edit(2039, "F141", FieldId::V184, 0, 0, 30, Unit("%")),
    Edit(kF142, "F142", FieldId::V185, 2, Bound::OfValue(kF140), Bound::OfValue(kF144), Unit("Hz")),
    Edit(1513, "F143", FieldId::V186, 0, 0, 100, Unit("%")),
    Edit(kF144, "F144", FieldId::V187, 2, Bound::OfValue(kF142), Bound::OfValue(kF146), Unit("Hz")),
    Edit(2043, "F145", FieldId::V188, 0, 0, 100, Unit("%")),
    Edit(kF146, "F146", FieldId::V189, 2, Bound::OfValue(kF144), Bound::OfValue(kF148), Unit("Hz")),
    Edit(2047, "F147", FieldId::V190, 0, 0, 100, Unit("%")),
    Edit(kF148, "F148", FieldId::V191, 2, Bound::OfValue(kF146), Bound::OfValue(kF150), Unit("Hz")),
    Edit(2049, "F149", FieldId::V192, 0, 0, 100, Unit("%")),
    Edit(kF150, "F150", FieldId::V193, 2, Bound::OfValue(kF148), Bound::OfValue(kF118), Unit("Hz")),
    Edit(1517, "F151", FieldId::V194, 0, 0, 100, Unit("%")),
    List(1647, "F613", FieldId::V166, {kTrackEnable, 0, 0}).For(kNot107),
    List(1481, "F614", FieldId::V167, {kTrackMode, 0, 0}).For(kNot107),
    List(1485, "F600", FieldId::V169, {kDcBrakeFunction, 0, 0}),
    List(1483, "F137", FieldId::V170, {kTorqueComp, 0, 0}).For(kNot107),
    List(1483, "F137", FieldId::V170, {kTorqueComp107, 0, 0}).For(kModel107),
    List(2021, "F139", FieldId::V171, {kPowerComp, 0, 0}),
};
// The speed-tracking group (1121-1125 and its box 1584) is hidden on 107.
constexpr CaptionOf kStartCaptions[] = {
    {kF111, 1115}, {kF112, 1116}, {kF113, 1117}, {kF118, 1118}, {1643, 1119}, {1646, 1120},
    {1647, 1122},  {1481, 1123},  {1648, 1124},  {2017, 1125},
    {1485, 1127},  {1649, 1129},  {1650, 1130},  {1651, 1131}, {2489, 1583}, {2490, 1585},
    {1483, 1561},  {1621, 1562},  {2021, 1563},
    {kF140, 1565}, {2039, 1566},  {kF142, 1567}, {1513, 1568}, {kF144, 1569}, {2043, 1570},
    {kF146, 1571}, {2047, 1572},  {kF148, 1573}, {2049, 1574}, {kF150, 1575}, {1517, 1576},
};
// F602, F603 and F137 each have two rows by model in kStartRaw but a single pair in the caption
// table, because both rows carry the same control id.
constexpr auto kStartValues = WithCaptions(kStartRaw, kStartCaptions);
// Two columns: frequencies, speed tracking (not on model 107) and the
// picture on the left; DC braking, torque compensation and the V/F curve
// on the right.
constexpr GroupSpec kStartGroups[] = {
    Group(1, 0, 0, 1114),
    Group(2, 1, 0, 1121).Boxed(1584).For(kNot107),
    Group(3, 0, 1, 1126),
    Group(4, 1, 1, 1132),
    Group(5, 2, 1, 1564).Span(2, 1),
};
// The picture names group 0, which kStartGroups does not define: it is placed on the page grid
// itself, at row 2 of the left column, next to the V/F group that spans two rows on the right. In
// group 5 the even places hold the frequencies and the odd places the percentages, so each pair
// describes one point of the curve.
constexpr CellSpec kStartCells[] = {
    FieldAt(kF111, 1, 0), FieldAt(kF112, 1, 1), FieldAt(kF113, 1, 2), FieldAt(kF118, 1, 3), FieldAt(1643, 1, 4),
    FieldAt(1646, 1, 5),
    FieldAt(1647, 2, 0), FieldAt(1481, 2, 1), FieldAt(1648, 2, 2), FieldAt(2017, 2, 3),
    PictureAt(2285, 0, 2, 0),
    FieldAt(1485, 3, 0), FieldAt(1649, 3, 1), FieldAt(1650, 3, 2), FieldAt(1651, 3, 3), FieldAt(2489, 3, 4),
    FieldAt(2490, 3, 5),
    FieldAt(1483, 4, 0), FieldAt(1621, 4, 1), FieldAt(2021, 4, 2),
    FieldAt(kF140, 5, 0), FieldAt(2039, 5, 1), FieldAt(kF142, 5, 2), FieldAt(1513, 5, 3), FieldAt(kF144, 5, 4),
    FieldAt(2043, 5, 5), FieldAt(kF146, 5, 6), FieldAt(2047, 5, 7), FieldAt(kF148, 5, 8), FieldAt(2049, 5, 9),
    FieldAt(kF150, 5, 10), FieldAt(1517, 5, 11),
};
// The speed-tracking labels appear twice under complementary conditions, shown on the other models
// and hidden on 107, with the same text rows 8 to 12 both times. The box 1584 has a fixed empty
// text, so its hidden entry gives -1 where the others name a text row. A label added to this group
// needs both entries.
constexpr LabelSpec kStartLabels[] = {
    Label(1114, 1),  Label(1115, 2),  Label(1116, 3),  Label(1117, 4),  Label(1118, 5),  Label(1119, 6),
    Label(1120, 7),  Label(1121, 8, kNot107), Label(1122, 9, kNot107), Label(1123, 10, kNot107),
    Label(1124, 11, kNot107), Label(1125, 12, kNot107), HiddenLabel(1121, 8, kModel107),
    HiddenLabel(1122, 9, kModel107), HiddenLabel(1123, 10, kModel107), HiddenLabel(1124, 11, kModel107),
    HiddenLabel(1125, 12, kModel107), Label(1126, 13), Label(1127, 14), Label(1129, 15), Label(1130, 16),
    Label(1131, 17), Label(1132, 18), Label(1561, 19), Label(1562, 20), Label(1563, 21), Label(1564, 22),
    Label(1565, 23), Label(1566, 24), Label(1567, 25), Label(1568, 26), Label(1569, 27), Label(1570, 28),
    Label(1571, 29), Label(1572, 30), Label(1573, 31), Label(1574, 32), Label(1575, 33), Label(1576, 34),
    Label(1583, 35), Label(1585, 36),
    FixedLabel(1584, Same(""), kNot107),  // box of the speed-tracking group
    LabelSpec{1584, -1, Same(""), kModel107, false, true},
};
// The id must match the picture cell in kStartCells, which gives 2285 its place on the page.
constexpr PictureSpec kStartPictures[] = {{2285, "Inverter", "IBPSP", true}};
// The reads cover whole ranges: F109 to F118, F137 to F151 and F600 to F615. For the second, 0x25
// is 37 and fifteen words end at 0x33, which is 51. They also bring in values that this tab does
// not show, such as F114 to F117 of the ramp tab. F641 at 0x0629 lies outside the ranges and is
// read separately, except on model 107.
constexpr Step kStartUpload[] = {
    Locks(kFaultLock),
    Do(Op::Connected),
    Read(0x0109, 10),
    Do(Op::Connected),
    Read(0x0125, 15),
    Do(Op::Connected),
    Read(0x0600, 16),
    Do(Op::Connected).For(kNot107),
    Read(0x0629).For(kNot107),
    Do(Op::Done),
};
// The writes are narrower than the reads, so that values of other tabs are left alone. Five words
// from 0x0109 stop at F113, and F118 goes separately at 0x0112, which skips F114 to F117. Likewise
// F600 to F605 and F613 to F615 are two blocks, leaving out F606 to F612. The speed-tracking
// registers F613 to F615 and F641 are not written on model 107, where their group is hidden.
constexpr Step kStartDownload[] = {
    Locks(kFaultLock),
    Do(Op::DashCheck).For(kNot107),
    Do(Op::Validate),
    Do(Op::StoreLists),
    Do(Op::Connected),
    Write(Io::Block, 0x0109, 5, Fail::RunStateCheck),
    Write(Io::Block, 0x0600, 6, Fail::RunStateCheck),
    Write(Io::Block, 0x060D, 3, Fail::RunStateCheck).For(kNot107),
    Write(Io::Block, 0x0125, 15, Fail::RunStateCheck),
    Write(Io::Quiet, 0x0112, 1, Fail::RunStateCheck),
    Write(Io::Quiet, 0x0629, 1, Fail::RunStateCheck).For(kNot107),
    Do(Op::Done),
};
constexpr Plan kStartUploads[] = {{1640, kStartUpload}};
constexpr Plan kStartDownloads[] = {{1628, kStartDownload}};

// --- stop mode and DC braking ---

constexpr int kStopMode = 1675;
// One condition governs the DC-braking values, their labels and their writes, so what is hidden is
// also not sent. It depends on the value 2 of the stop-mode list; renumbering that list's entries
// would break all three.
constexpr ShowWhen kDcBraking = IfValue(kStopMode, 2);
// These models get the list without value 2, so the DC-braking box cannot be brought up by
// choosing from it. The other stop-mode row excludes the same two models by number, and both
// places must change together.
constexpr Models kTwoStopModes = Only(101, 102);

constexpr ListEntry kStopModes[] = {Row(8, 0), Row(9, 1), Row(10, 2)};
constexpr ListEntry kStopModes2[] = {Row(8, 0), Row(9, 1)};
// Same values 0 to 3 as the F600 list of the start tab, but with this page's own text rows. Both
// lists serve the field V169, so their values must stay in step.
constexpr ListEntry kStopDcBrakeFunction[] = {Row(11, 0), Row(12, 1), Row(13, 2), Row(14, 3)};

// F600 and F601 use the same fields as on the start tab (V169, V179), while F603 and F605 have
// fields of their own here (V198, V199). F603 carries a model condition and a stop-mode condition
// together, and a row counts only when both hold: with stop mode 2 its upper limit is 15 on model
// 107 and 100 on the others.
constexpr ValueSpec kStopRaw[] = {
    List(kStopMode, "F209", FieldId::V197, {kStopModes, 0, 0}).For(Except(101, 102)),
    List(kStopMode, "F209", FieldId::V197, {kStopModes2, 0, 0}).For(kTwoStopModes),
    List(1676, "F600", FieldId::V169, {kStopDcBrakeFunction, 0, 0}).When(kDcBraking),
    Edit(1653, "F601", FieldId::V179, 2, 0.2, 50.0, Unit("Hz").Tight())
        .When(kDcBraking),
    Edit(1672, "F603", FieldId::V198, 0, 0, 100, Unit("%").Tight())
        .For(kNot107)
        .When(kDcBraking),
    Edit(1672, "F603", FieldId::V198, 0, 0, 15, Unit("%").Tight())
        .For(kModel107)
        .When(kDcBraking),
    Edit(1673, "F605", FieldId::V199, 2, Bound(0.0).HintWrites(0), 30.0, Unit("S").Tight())
        .When(kDcBraking),
    Edit(1674, "F656", FieldId::V200, 2, Bound(0.0).HintWrites(0), 30.0, Unit("S").Tight())
        .When(kDcBraking),
};
// Label 1115 is missing here because it titles the DC-braking group as a whole and belongs to no
// single value; kStopGroups names it instead.
constexpr CaptionOf kStopCaptions[] = {{kStopMode, 1114}, {1676, 1116}, {1653, 1117},
                                       {1672, 1118},      {1673, 1119}, {1674, 1120}};
constexpr auto kStopValues = WithCaptions(kStopRaw, kStopCaptions);
// The stop mode, then the DC-braking box (shown for stop mode 2).
constexpr GroupSpec kStopGroups[] = {Group(1, 0), Group(2, 1, 0, 1115).Boxed(1121)};
constexpr CellSpec kStopCells[] = {FieldAt(kStopMode, 1, 0), FieldAt(1676, 2, 0), FieldAt(1653, 2, 1),
                                   FieldAt(1672, 2, 2),      FieldAt(1673, 2, 3), FieldAt(1674, 2, 4)};
// Only the stop-mode label is unconditional. That control has to stay visible in every mode, since
// choosing value 2 in it is what brings up the rest.
constexpr LabelSpec kStopLabels[] = {
    Label(1114, 1),
    Label(1115, 2).When(kDcBraking),
    Label(1116, 3).When(kDcBraking),
    Label(1117, 4).When(kDcBraking),
    Label(1118, 5).When(kDcBraking),
    Label(1119, 6).When(kDcBraking),
    Label(1120, 7).When(kDcBraking),
    FixedLabel(1121, Same("")).When(kDcBraking),  // box of the DC-braking group
};
// The reads do not depend on the stop mode, so the DC-braking values are fetched even while their
// box is hidden. The block of six from 0x0600 also brings F602 and F604, which this tab does not
// edit; that is why the download writes its registers one by one. F656 is at 0x0638, as 56 is
// 0x38.
constexpr Step kStopUpload[] = {Locks(kFaultLock), Do(Op::Connected), Read(0x0209),
                                Do(Op::Connected), Read(0x0600, 6),  Do(Op::Connected),
                                Read(0x0638),      Do(Op::Done)};
// The DC-braking values go only with stop mode 2, each write after its own
// connection check.
constexpr Step kStopDownload[] = {
    Locks(kFaultLock),
    Do(Op::StoreLists),
    Do(Op::Validate),
    Do(Op::Connected),
    Write(Io::Quiet, 0x0209, 1, Fail::RunStateCheck),
    Do(Op::Connected).When(kDcBraking),
    Write(Io::Quiet, 0x0603, 1, Fail::RunStateCheck).When(kDcBraking),
    Do(Op::Connected).When(kDcBraking),
    Write(Io::Quiet, 0x0605, 1, Fail::RunStateCheck).When(kDcBraking),
    Do(Op::Connected).When(kDcBraking),
    Write(Io::Quiet, 0x0638, 1, Fail::RunStateCheck).When(kDcBraking),
    Do(Op::Connected).When(kDcBraking),
    Write(Io::Quiet, 0x0600, 1, Fail::RunStateCheck).When(kDcBraking),
    Do(Op::Connected).When(kDcBraking),
    Write(Io::Quiet, 0x0601, 1, Fail::RunStateCheck).When(kDcBraking),
    Do(Op::Done),
};
constexpr Plan kStopUploads[] = {{1670, kStopUpload}};
constexpr Plan kStopDownloads[] = {{1671, kStopDownload}};

}  // namespace
}  // namespace basic_parameter_pages

// The row count is one more than the highest text row in use: labels take rows 1 to 8 and list
// entries 9 to 12, hence 13. It has to grow with any text row added to the tables.
const PageDescriptor kRampPage{.formClass = "CIBPDTFormView",
                         .textKey = "IBPDT",
                         .rows = 13,
                         .dialogTemplate = 452,
                         .labels = basic_parameter_pages::kRampLabels,
                         .values = basic_parameter_pages::kRampValues,
                         .uploads = basic_parameter_pages::kRampUploads,
                         .downloads = basic_parameter_pages::kRampDownloads,
                         .openFlagKind = 116,
    .groups = basic_parameter_pages::kRampGroups,
    .cells = basic_parameter_pages::kRampCells};

// Labels use text rows 1 to 36 and the lists rows 37 to 57, which gives 58. In C++ a
// namespace-scope const has internal linkage unless an extern declaration comes first, so the
// declaration in the header must be seen before this definition for the catalogue to link to it.
const PageDescriptor kStartPage{.formClass = "CIBPSPFormView",
                          .textKey = "IBPSP",
                          .rows = 58,
                          .dialogTemplate = 454,
                          .labels = basic_parameter_pages::kStartLabels,
                          .values = basic_parameter_pages::kStartValues,
                          .uploads = basic_parameter_pages::kStartUploads,
                          .downloads = basic_parameter_pages::kStartDownloads,
                          .pictures = basic_parameter_pages::kStartPictures,
    .groups = basic_parameter_pages::kStartGroups,
    .cells = basic_parameter_pages::kStartCells};

// Text rows run from 1 to 7 for the labels, 8 to 10 for the stop modes and 11 to 14 for the
// braking function, so the count is 15. The shorter stop-mode list reuses rows 8 and 9 and needs
// none of its own.
const PageDescriptor kStopPage{.formClass = "CIBPSDPFormView",
                         .textKey = "IBPSDP",
                         .rows = 15,
                         .dialogTemplate = 453,
                         .labels = basic_parameter_pages::kStopLabels,
                         .values = basic_parameter_pages::kStopValues,
                         .uploads = basic_parameter_pages::kStopUploads,
                         .downloads = basic_parameter_pages::kStopDownloads,
    .groups = basic_parameter_pages::kStopGroups,
    .cells = basic_parameter_pages::kStopCells};

}  // namespace pages::inverter
