// The analog-input tab of the IO-terminal view: window, settings, gain and
// filter of AI1-AI3 in one block from 0x0400, and the three monitor words.
// The drive's second version number (F770) is read before each transfer
// and picks the register scale of the settings; model 107 has AI1 only,
// 103 and 104 AI1 and AI2, but every model moves all eighteen registers.
#include "pages/inverter/model/InverterPages.h"
#include "pages/inverter/model/PageTexts.h"

namespace pages::inverter {

namespace {
// The range message of the gains and filter times: the English text has
// the blank after the colon.
constexpr Text2 kMessageAfterColon{"{code}的输入值超限，请输入{low}～{high}的数据！",
                                   "The Value of {code} is out of range,Data Range is: {low}～{high}!"};
}  // namespace

using project::FieldId;

namespace analog_input_page {
namespace {

constexpr Models kAi2 = Except(107);
constexpr Models kAi3 = Except(103, 104, 107);
constexpr Models kFewInputs = Only(103, 104, 107);

// Page variable 0: F770 as read by the running transfer.
constexpr int kVersion = 0;
constexpr uint16_t kVersionRegister = 0x0746;

// Settings go in thousandths from version 5320 on, in hundredths before.
int SettingDecimals(const PageEnv& e) { return e.variables[kVersion] >= 5320 ? 3 : 2; }
// AI1's settings are in thousandths on model 107 whatever the version.
int Ai1SettingDecimals(const PageEnv& e) { return e.model == 107 ? 3 : SettingDecimals(e); }

// Change groups: one per input.
constexpr int kAi1 = 0, kAi2Group = 1, kAi3Group = 2;

constexpr ValueSpec kRawValues[] = {
    // AI1
    Edit(2050, "F400", FieldId::V57, 2, Bound(0).MessageWrites(0), Bound::OfValue(1518), Unit("V"))
        .Group(kAi1),
    Edit(2031, "F401", FieldId::V58, 2, Bound(0).Writes(0), 2.00, Unit("N/A"))
        .RegisterDecimalsBy(Ai1SettingDecimals)
        .Group(kAi1),
    Edit(1518, "F402", FieldId::V59, 2, Bound::OfValue(2050), 10.00, Unit("V"))
        .Group(kAi1),
    Edit(2033, "F403", FieldId::V60, 2, Bound::MaxOf(1.00, 2031), 2.00, Unit("N/A"))
        .RegisterDecimalsBy(Ai1SettingDecimals)
        .Group(kAi1),
    Edit(1507, "F404", FieldId::V61, 1, 0, 10.0, Unit("N/A"), kMessageAfterColon)
        .For(Except(107))
        .Group(kAi1),
    // Shown with one decimal, sent in hundredths.
    Edit(1507, "F404", FieldId::V61, 1, 0, 10.0, Unit("N/A"), kMessageAfterColon)
        .RegisterDecimals(2)
        .For(Only(107))
        .Group(kAi1),
    Edit(2034, "F405", FieldId::V62, 2, 0.01, 10.00, Unit("S"), kMessageAfterColon)
        .Group(kAi1),
    // AI2
    Edit(2052, "F406", FieldId::V63, 2, Bound(0).MessageWrites(0), Bound::OfValue(1520), Unit("V"))
        .ShownFor(kAi2)
        .Group(kAi2Group),
    Edit(2038, "F407", FieldId::V64, 2, Bound(0).Writes(0), 2.00, Unit("N/A"))
        .RegisterDecimalsBy(SettingDecimals)
        .ShownFor(kAi2)
        .Group(kAi2Group),
    Edit(1520, "F408", FieldId::V65, 2, Bound::OfValue(2052), 10.00, Unit("V"))
        .ShownFor(kAi2)
        .Group(kAi2Group),
    Edit(2041, "F409", FieldId::V66, 2, Bound::MaxOf(1.00, 2038), 2.00, Unit("N/A"))
        .RegisterDecimalsBy(SettingDecimals)
        .ShownFor(kAi2)
        .Group(kAi2Group),
    Edit(2037, "F410", FieldId::V67, 1, 0, 10.0, Unit("N/A"), kMessageAfterColon)
        .ShownFor(kAi2)
        .Group(kAi2Group),
    Edit(2042, "F411", FieldId::V68, 2, 0.01, 10.00, Unit("S"), kMessageAfterColon)
        .ShownFor(kAi2)
        .Group(kAi2Group),
    // AI3: the lower-limit setting is bounded by the upper-limit setting.
    Edit(2054, "F412", FieldId::V69, 2, Bound(0).MessageWrites(0), Bound::OfValue(1522), Unit("V"))
        .ShownFor(kAi3)
        .Group(kAi3Group),
    Edit(2048, "F413", FieldId::V70, 2, Bound(0).Writes(0), Bound::OfValue(2058), Unit("N/A"))
        .RegisterDecimalsBy(SettingDecimals)
        .ShownFor(kAi3)
        .Group(kAi3Group),
    Edit(1522, "F414", FieldId::V71, 2, Bound::OfValue(2054), 10.00, Unit("V"))
        .ShownFor(kAi3)
        .Group(kAi3Group),
    Edit(2058, "F415", FieldId::V72, 2, Bound::MaxOf(1.00, 2048), 2.00, Unit("N/A"))
        .RegisterDecimalsBy(SettingDecimals)
        .ShownFor(kAi3)
        .Group(kAi3Group),
    Edit(2046, "F416", FieldId::V73, 1, 0, 10.0, Unit("N/A"), kMessageAfterColon)
        .ShownFor(kAi3)
        .Group(kAi3Group),
    Edit(1524, "F417", FieldId::V74, 2, 0.01, 10.00, Unit("S"), kMessageAfterColon)
        .ShownFor(kAi3)
        .Group(kAi3Group),
    // Monitors: the raw words, only shown.
    Shown(1559, "F331", FieldId::V54, 0, {}),
    Shown(1586, "F332", FieldId::V55, 0, {}).ShownFor(kAi2),
    Shown(1528, "F333", FieldId::V56, 0, {}).ShownFor(kAi3),
};

constexpr CaptionOf kCaptions[] = {
    {1559, 1115}, {1586, 1116}, {1528, 1117},
    {2050, 1119}, {1518, 1120}, {1507, 1121}, {2031, 1122}, {2033, 1123}, {2034, 1124},
    {2052, 1126}, {1520, 1127}, {2037, 1129}, {2038, 1130}, {2041, 1131}, {2042, 1132},
    {2054, 1562}, {1522, 1563}, {2046, 1564}, {2048, 1565}, {2058, 1566}, {1524, 1567},
};
constexpr auto kValues = WithCaptions(kRawValues, kCaptions);

// The monitored values, then one box per input (AI2 and AI3 on the models
// that have them), two a row, and the picture with its text: beside AI3,
// or in its place.
constexpr GroupSpec kGroups[] = {
    Group(1, 0, 0, 1114),
    Group(2, 1, 0, 1118),
    Group(3, 1, 1, 1125).Boxed(1573).For(kAi2),
    Group(4, 2, 0, 1561).Boxed(1574).For(kAi3),
    Group(5, 2, 1).Unframed().For(kAi3),
    Group(6, 2, 0).Unframed().For(kFewInputs),
};
constexpr CellSpec kCells[] = {
    FieldAt(1559, 1, 0), FieldAt(1586, 1, 1), FieldAt(1528, 1, 2),
    FieldAt(2050, 2, 0), FieldAt(1518, 2, 1), FieldAt(1507, 2, 2), FieldAt(2031, 2, 3), FieldAt(2033, 2, 4),
    FieldAt(2034, 2, 5),
    FieldAt(2052, 3, 0), FieldAt(1520, 3, 1), FieldAt(2037, 3, 2), FieldAt(2038, 3, 3), FieldAt(2041, 3, 4),
    FieldAt(2042, 3, 5),
    FieldAt(2054, 4, 0), FieldAt(1522, 4, 1), FieldAt(2046, 4, 2), FieldAt(2048, 4, 3), FieldAt(2058, 4, 4),
    FieldAt(1524, 4, 5),
    PictureAt(2286, 5, 0, 0).Span(5, 1), LabelAt(1568, 5, 0, 1), LabelAt(1569, 5, 1, 1), LabelAt(1570, 5, 2, 1),
    LabelAt(1571, 5, 3, 1), LabelAt(1572, 5, 4, 1),
    PictureAt(2491, 6, 0, 0).Span(5, 1), LabelAt(1575, 6, 0, 1), LabelAt(1576, 6, 1, 1), LabelAt(1577, 6, 2, 1),
    LabelAt(1578, 6, 3, 1), LabelAt(1579, 6, 4, 1),
};

constexpr LabelSpec kLabels[] = {
    Label(1114, 1),
    Label(1115, 2),
    Label(1116, 3, kAi2),
    Label(1117, 4, kAi3),
    Label(1118, 5),
    Label(1119, 6),
    Label(1120, 7),
    Label(1121, 8),
    Label(1122, 9),
    Label(1123, 10),
    Label(1124, 11),
    Label(1125, 12, kAi2),
    Label(1126, 13, kAi2),
    Label(1127, 14, kAi2),
    Label(1129, 15, kAi2),
    Label(1130, 16, kAi2),
    Label(1131, 17, kAi2),
    Label(1132, 18, kAi2),
    Label(1561, 19, kAi3),
    Label(1562, 20, kAi3),
    Label(1563, 21, kAi3),
    Label(1564, 22, kAi3),
    Label(1565, 23, kAi3),
    Label(1566, 24, kAi3),
    Label(1567, 25, kAi3),
    // The text beside the picture: below AI3, or in its place.
    Label(1568, 26, kAi3),
    Label(1569, 27, kAi3),
    Label(1570, 28, kAi3),
    Label(1571, 29, kAi3),
    Label(1572, 30, kAi3),
    Label(1575, 26, kFewInputs),
    Label(1576, 27, kFewInputs),
    Label(1577, 28, kFewInputs),
    Label(1578, 29, kFewInputs),
    Label(1579, 30, kFewInputs),
    FixedLabel(1573, Same(""), kAi2),  // group box of AI2
    FixedLabel(1574, Same(""), kAi3),  // group box of AI3
};

constexpr PictureSpec kPictures[] = {
    {2286, "Inverter", "IOSETAI", false, kAi3},
    {2491, "Inverter", "IOSETAI", false, kFewInputs},
};

constexpr Step kUpload[] = {
    Locks(kFaultLock),      ReadVariable(kVersionRegister, kVersion), Do(Op::Connected), Read(0x0400, 18),
    Do(Op::Connected),      Read(0x031F, 3),                          Do(Op::Done),
};
constexpr Step kDownload[] = {
    Locks(kFaultLock),
    Do(Op::Validate),
    Do(Op::MarkModified),
    ReadVariable(kVersionRegister, kVersion),
    Do(Op::Connected),
    Write(Io::Block, 0x0400, 18, Fail::CommError),
    Do(Op::Done),
};
constexpr Plan kUploads[] = {{1526, kUpload}};
constexpr Plan kDownloads[] = {{1599, kDownload}};

}  // namespace
}  // namespace analog_input_page

const PageDescriptor kAnalogInputPage{.formClass = "CIIOSetAIFormView",
                                .textKey = "IIOSETAI",
                                .rows = 31,
                                .dialogTemplate = 434,
                                .labels = analog_input_page::kLabels,
                                .values = analog_input_page::kValues,
                                .uploads = analog_input_page::kUploads,
                                .downloads = analog_input_page::kDownloads,
                                .openFlagKind = 65,
                                .pictures = analog_input_page::kPictures,
    .groups = analog_input_page::kGroups,
    .cells = analog_input_page::kCells};

}  // namespace pages::inverter

#undef VELMORA_RANGE_MESSAGE_AFTER_COLON
