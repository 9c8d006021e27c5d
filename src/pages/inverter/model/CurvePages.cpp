// The two curve pages: the field-weakening curves (87 coefficients over 29
// speeds, three curves) and the torque analog-input curves (two inputs,
// their end points, gains, filters, modes and inserted points). Each has a
// chart drawn from the stored values when the page opens and on its chart
// buttons (CurveDrawing.h).
#include "pages/engine/model/SettingPage.h"
#include "pages/inverter/model/CurveDrawing.h"
#include "pages/inverter/model/InverterPages.h"
#include "pages/inverter/model/PageTexts.h"

namespace pages::inverter {

using project::FieldId;

namespace curve_pages {
namespace {

// The tree has both pages on model 106 only.
constexpr Models kCurveModels = Only(106);

// --- field weakening ---

// The code ("FB01".."FB89") of each coefficient, and the speed texts
// "250".."7250" of the speed column.
struct CoefText {
  // Four characters and the terminator, which comes from the zero initialisation because
  // MakeCoefTexts writes no end mark.
  char code[5]{};
  char speed[6]{};
};
// The index is the decimal number in the code, so entry 31 holds "FB31". Entries 0, 30 and 60
// belong to the start words and are not used for coefficients.
constexpr std::array<CoefText, 90> MakeCoefTexts() {
  std::array<CoefText, 90> out{};
  for (int n = 0; n < 90; ++n) {
    CoefText& t = out[static_cast<std::size_t>(n)];
    t.code[0] = 'F';
    t.code[1] = 'B';
    t.code[2] = static_cast<char>('0' + n / 10);
    t.code[3] = static_cast<char>('0' + n % 10);
    // The speed texts are read for entries 1 to 29 only, at most 7250, so four digits are enough
    // for them.
    const int speed = n * 250;
    int digits = speed >= 1000 ? 4 : (speed >= 100 ? 3 : (speed >= 10 ? 2 : 1));
    // Fills the digits from the right: 1250 writes '0', '5', '2', '1' into positions 3 down to 0.
    for (int k = digits - 1, v = speed; k >= 0; --k, v /= 10) t.speed[k] = static_cast<char>('0' + v % 10);
  }
  return out;
}
// Pointers into this table are handed to the value and label specs below; its static storage keeps
// them valid for the whole program.
constexpr std::array<CoefText, 90> kCoefTexts = MakeCoefTexts();

// Each curve owns 29 consecutive ids: 2324..2352, 2353..2381 and 2419..2447. The ids between the
// second and third run belong to the plans, charts and buttons of both pages and to edits of the
// torque page.
constexpr int kExcitationEdit = 2324, kForwardEdit = 2353, kReverseEdit = 2419;
constexpr int kSpeedLabel = 3101;  // the speed statics 250..7250, 3101..3129
constexpr int kFieldChart = 2413;
constexpr int kUpdateCurves = 2384;

// `i` must be 0 to 28 and is not checked: 29 on curve 0 would already give 2353, the first forward
// edit.
constexpr int EditOf(int curve, int i) {
  return (curve == 0 ? kExcitationEdit : curve == 1 ? kForwardEdit : kReverseEdit) + i;
}

// Coefficient i of curve 0 (excitation, FB01..), 1 (forward torque, FB31..)
// or 2 (reverse torque, FB61..).
constexpr ValueSpec Coefficient(int curve, int i) {
  // Codes step by 30 per curve because each block is preceded by its start word, while the stored
  // fields step by 29 without a gap. Curve 1, coefficient 0 is therefore "FB31" but lies 29 fields
  // after V370.
  const CoefText& t = kCoefTexts[static_cast<std::size_t>(curve * 30 + 1 + i)];
  return Edit(EditOf(curve, i), t.code, project::Next(FieldId::V370, static_cast<std::size_t>(curve * 29 + i)), 2, 0.0,
              curve == 0 ? 3.0 : 8.0, Unit(Same("{code} N/A")))
      .Captioned(kSpeedLabel + i);
}
// Lays the curves out one after another, so the position in this array equals the offset from
// V370; curve 2, coefficient 28 lands at 86, the last slot.
constexpr std::array<ValueSpec, 87> MakeCoefficients() {
  std::array<ValueSpec, 87> out{};
  for (int curve = 0; curve < 3; ++curve) {
    for (int i = 0; i < 29; ++i) out[static_cast<std::size_t>(curve * 29 + i)] = Coefficient(curve, i);
  }
  return out;
}
constexpr std::array<ValueSpec, 87> kCoefficients = MakeCoefficients();

// One title, nine labels from text rows 2 to 10 (ids 1115 to 1123) and 29 speed labels fill the 39
// slots exactly.
constexpr std::array<LabelSpec, 39> MakeFieldLabels() {
  std::array<LabelSpec, 39> out{};
  out[0] = Title(1114, 1);
  for (int row = 2; row <= 10; ++row) out[static_cast<std::size_t>(row - 1)] = Label(1113 + row, row);
  for (int i = 0; i < 29; ++i) {
    // Entry 0 is speed 0, which has no coefficient, so the first label takes entry 1, "250". The
    // number serves as the text of both languages.
    const char* speed = kCoefTexts[static_cast<std::size_t>(i + 1)].speed;
    out[static_cast<std::size_t>(10 + i)] = FixedLabel(kSpeedLabel + i, Text2{speed, speed});
  }
  return out;
}
constexpr std::array<LabelSpec, 39> kFieldLabels = MakeFieldLabels();

// The coefficient table (group 1, under its column headers, each row
// beside its speed) and the chart with its buttons and keys (group 2).
constexpr GroupSpec kFieldGroups[] = {Group(1, 0, 0, 1115), Group(2, 0, 1).Unframed()};
// The size counts four headings, 29 rows of a speed and three edits, and nine cells for the chart
// group. It has to follow the number of cells added below: one too many fails to compile, one too
// few leaves an empty cell at the end.
constexpr std::array<CellSpec, 4 + 29 * 4 + 9> MakeFieldCells() {
  std::array<CellSpec, 4 + 29 * 4 + 9> out{};
  std::size_t n = 0;
  out[n++] = LabelAt(1117, 1, 0, 0);
  out[n++] = LabelAt(1118, 1, 0, 1);
  out[n++] = LabelAt(1119, 1, 0, 2);
  out[n++] = LabelAt(1120, 1, 0, 3);
  for (int i = 0; i < 29; ++i) {
    // Row 0 holds the headings and column 0 the speeds, hence the + 1 on both the row and the
    // curve's column.
    out[n++] = LabelAt(kSpeedLabel + i, 1, i + 1, 0);
    for (int curve = 0; curve < 3; ++curve) out[n++] = ValueAt(EditOf(curve, i), 1, i + 1, curve + 1);
  }
  out[n++] = LabelAt(1116, 2, 0, 0).Span(1, 3);
  out[n++] = ControlAt(kFieldChart, 2, 1, 0).Span(1, 3);
  // Spans three rows so that the button stands beside all three colour keys, each of which has its
  // label to its right.
  out[n++] = ControlAt(kUpdateCurves, 2, 2, 0).Span(3, 1);
  out[n++] = ControlAt(2416, 2, 2, 1);
  out[n++] = LabelAt(1121, 2, 2, 2);
  out[n++] = ControlAt(2417, 2, 3, 1);
  out[n++] = LabelAt(1122, 2, 3, 2);
  out[n++] = ControlAt(2418, 2, 4, 1);
  out[n++] = LabelAt(1123, 2, 4, 2);
  return out;
}
constexpr auto kFieldCells = MakeFieldCells();

// Each curve is read in two parts, 16 + 13 = 29 registers, with a connection step before each
// part. The low byte of an address is the code's number in hex: FB31 is 0x0B1F. The start words
// 0x0B00, 0x0B1E and 0x0B3C are not read.
constexpr Step kFieldUpload[] = {
    Locks(kFaultLock), Do(Op::Connected), Read(0x0B01, 16),  Do(Op::Connected), Read(0x0B11, 13),
    Do(Op::Connected), Read(0x0B1F, 16),  Do(Op::Connected), Read(0x0B2F, 13),  Do(Op::Connected),
    Read(0x0B3D, 16),  Do(Op::Connected), Read(0x0B4D, 13),  Do(Op::Done),
};
// Each block of 29 coefficients is followed by its start word (FB00, FB30,
// FB60) := 1.
constexpr Step kFieldDownload[] = {
    Locks(kFaultLock),
    Do(Op::Validate),
    Do(Op::Connected),
    Write(Io::Block, 0x0B01, 29, Fail::CommError),
    WriteWord(Io::Quiet, 0x0B00, 1, Fail::CommError),
    Write(Io::Block, 0x0B1F, 29, Fail::CommError),
    WriteWord(Io::Quiet, 0x0B1E, 1, Fail::CommError),
    Write(Io::Block, 0x0B3D, 29, Fail::CommError),
    WriteWord(Io::Quiet, 0x0B3C, 1, Fail::CommError),
    Do(Op::Done),
};
constexpr Plan kFieldUploads[] = {{2382, kFieldUpload}};
constexpr Plan kFieldDownloads[] = {{2383, kFieldDownload}};

// Collects all three curves whatever the selection is; DrawFieldWeakeningCurves then picks the
// ones to draw. Values are fetched by edit id, so this relies on EditOf matching the ids given to
// the coefficients.
void DrawFieldChart(const SettingPage& page, int selection, chart::ChartModel& chart) {
  FieldWeakeningCurves curves;
  for (std::size_t i = 0; i < 29; ++i) {
    curves.excitation[i] = page.Value(EditOf(0, static_cast<int>(i)));
    curves.forward[i] = page.Value(EditOf(1, static_cast<int>(i)));
    curves.reverse[i] = page.Value(EditOf(2, static_cast<int>(i)));
  }
  DrawFieldWeakeningCurves(curves, selection, chart);
}

// The second member is the selection passed on to the drawing: 0 for all curves, 1 to 3 for one.
// The colours repeat those DrawFieldWeakeningCurves uses and must change with them. The three keys
// have no text of their own because labels 1121 to 1123 stand beside them.
constexpr ChartButton kFieldChartButtons[] = {
    {kUpdateCurves, 0, {"更新曲线", "Update Curve"}, {"更新曲线", "Update Curve"}},
    {2416, 1, {}, {}, true, kCurveRed},
    {2417, 2, {}, {}, true, kCurveBlue},
    {2418, 3, {}, {}, true, kCurveMagenta},
};
// SetUpFieldWeakeningChart needs no page values, whereas DrawFieldChart reads them afresh on each
// call.
constexpr ChartSpec kFieldChartSpec{kFieldChart, "系数", SetUpFieldWeakeningChart, DrawFieldChart, kFieldChartButtons};

// --- torque analog-input curves ---

constexpr int kTorqueChart = 2414;
constexpr int kAi1Mode = 2385, kAi2Mode = 2386;
// The edits of F400..F411 and F462..F473, in the page's validation order.
constexpr int kEndEdits[12] = {2392, 2390, 2391, 2395, 2398, 2405, 2387, 2388, 2389, 2404, 2399, 2406};
// The position carries the meaning, as the ids follow no order: even positions are voltages (x),
// odd ones settings (y), 0 to 5 for AI1 and 6 to 11 for AI2. InputPoints depends on this layout.
constexpr int kInsertedEdits[12] = {2396, 2400, 2408, 2397, 2402, 2411, 2407, 2401, 2409, 2410, 2403, 2412};

// One macro per kind of value keeps its range and unit in one place. The voltage range 0 to 10 and
// the coefficient and setting range 0 to 1 are also the spans the chart's axes cover, so a wider
// range here needs wider axes in DrawTorqueInputCurves.
#define VELMORA_VOLT(id, code, field) Edit(id, code, FieldId::field, 2, 0.00, 10.00, Unit("V"))
#define VELMORA_COEF(id, code, field) Edit(id, code, FieldId::field, 2, 0.00, 1.00, Unit("N/A"))
#define VELMORA_GAIN(id, code, field) Edit(id, code, FieldId::field, 1, 0.0, 10.0, Unit("N/A"))
#define VELMORA_FILTER(id, code, field) Edit(id, code, FieldId::field, 2, 0.01, 4.99, Unit("S"))
#define VELMORA_SETTING(id, code, field) Edit(id, code, FieldId::field, 2, 0.00, 1.00, Unit("%"))

// Entry 1 only for the value 1; any other value shows entry 0 and is kept
// as the drive holds it.
constexpr ListEntry kModeEntries[] = {Row(29, 0), Row(30, 1)};
constexpr ListSpec kModeList{kModeEntries, 0, 0, true};

// The two modes come last here, although their codes F460 and F461 precede F462 and their fields
// V457 and V458 precede V459.
constexpr ValueSpec kTorqueRaw[] = {
    VELMORA_VOLT(2392, "F400", V459),
    VELMORA_COEF(2390, "F401", V460),
    VELMORA_VOLT(2391, "F402", V461),
    VELMORA_COEF(2395, "F403", V462),
    VELMORA_GAIN(2398, "F404", V463),
    VELMORA_FILTER(2405, "F405", V464),
    VELMORA_VOLT(2387, "F406", V465),
    VELMORA_COEF(2388, "F407", V466),
    VELMORA_VOLT(2389, "F408", V467),
    VELMORA_COEF(2404, "F409", V468),
    VELMORA_GAIN(2399, "F410", V469),
    VELMORA_FILTER(2406, "F411", V470),
    VELMORA_VOLT(2396, "F462", V471),
    VELMORA_SETTING(2400, "F463", V472),
    VELMORA_VOLT(2408, "F464", V473),
    VELMORA_SETTING(2397, "F465", V474),
    VELMORA_VOLT(2402, "F466", V475),
    VELMORA_SETTING(2411, "F467", V476),
    VELMORA_VOLT(2407, "F468", V477),
    VELMORA_SETTING(2401, "F469", V478),
    VELMORA_VOLT(2409, "F470", V479),
    VELMORA_SETTING(2410, "F471", V480),
    VELMORA_VOLT(2403, "F472", V481),
    VELMORA_SETTING(2412, "F473", V482),
    List(kAi1Mode, "F460", FieldId::V457, kModeList),
    List(kAi2Mode, "F461", FieldId::V458, kModeList),
};
#undef VELMORA_VOLT
#undef VELMORA_COEF
#undef VELMORA_GAIN
#undef VELMORA_FILTER
#undef VELMORA_SETTING

// Pairs are matched by id, not by position: the modes lead here but close kTorqueRaw. The label
// ids skip 1128 and jump from 1132 to 1561, so they cannot be computed from the position.
constexpr CaptionOf kTorqueCaptions[] = {
    {kAi1Mode, 1117}, {kAi2Mode, 1118}, {2392, 1119}, {2390, 1120}, {2391, 1121}, {2395, 1122}, {2398, 1123},
    {2405, 1124},     {2387, 1125},     {2388, 1126}, {2389, 1127}, {2404, 1129}, {2399, 1130}, {2406, 1131},
    {2396, 1132},     {2400, 1561},     {2408, 1562}, {2397, 1563}, {2402, 1564}, {2411, 1565}, {2407, 1566},
    {2401, 1567},     {2409, 1568},     {2410, 1569}, {2403, 1570}, {2412, 1571},
};
constexpr auto kTorqueValues = WithCaptions(kTorqueRaw, kTorqueCaptions);

constexpr int kAi1Key = 2448, kAi2Key = 2449, kTorqueUpdate = 2415;
// These two labels have fixed texts, the same in both languages, and take no text row.
constexpr int kAi1KeyLabel = 3201, kAi2KeyLabel = 3202;
// Rows 0 to 28 are used here and rows 29 and 30 by kModeEntries, which together make the 31 rows
// the page descriptor states.
constexpr LabelSpec kTorqueLabels[] = {
    Title(1114, 0),
    Label(1115, 1),
    Label(1116, 2),
    Label(1117, 3),
    Label(1118, 4),
    Label(1119, 5),
    Label(1120, 6),
    Label(1121, 7),
    Label(1122, 8),
    Label(1123, 9),
    Label(1124, 10),
    Label(1125, 11),
    Label(1126, 12),
    Label(1127, 13),
    Label(1129, 14),
    Label(1130, 15),
    Label(1131, 16),
    Label(1132, 17),
    Label(1561, 18),
    Label(1562, 19),
    Label(1563, 20),
    Label(1564, 21),
    Label(1565, 22),
    Label(1566, 23),
    Label(1567, 24),
    Label(1568, 25),
    Label(1569, 26),
    Label(1570, 27),
    Label(1571, 28),
    FixedLabel(kAi1KeyLabel, Same("AI1")),
    FixedLabel(kAi2KeyLabel, Same("AI2")),
};

// AI1 on the left, AI2 on the right, one row each from the modes to the
// third inserted point; the chart with its buttons and keys under them.
constexpr GroupSpec kTorqueGroups[] = {Group(1, 0, 0, 1115), Group(2, 1, 0).Unframed()};
// The inputs start at columns 0 and 2, which leaves each field room for its caption and its edit.
// Each row pairs the same quantity of both inputs, for example F400 with F406, six codes apart.
constexpr CellSpec kTorqueCells[] = {
    FieldAt(kAi1Mode, 1, 0, 0),
    FieldAt(kAi2Mode, 1, 0, 2),
    FieldAt(2392, 1, 1, 0),
    FieldAt(2387, 1, 1, 2),
    FieldAt(2390, 1, 2, 0),
    FieldAt(2388, 1, 2, 2),
    FieldAt(2391, 1, 3, 0),
    FieldAt(2389, 1, 3, 2),
    FieldAt(2395, 1, 4, 0),
    FieldAt(2404, 1, 4, 2),
    FieldAt(2398, 1, 5, 0),
    FieldAt(2399, 1, 5, 2),
    FieldAt(2405, 1, 6, 0),
    FieldAt(2406, 1, 6, 2),
    FieldAt(2396, 1, 7, 0),
    FieldAt(2407, 1, 7, 2),
    FieldAt(2400, 1, 8, 0),
    FieldAt(2401, 1, 8, 2),
    FieldAt(2408, 1, 9, 0),
    FieldAt(2409, 1, 9, 2),
    FieldAt(2397, 1, 10, 0),
    FieldAt(2410, 1, 10, 2),
    FieldAt(2402, 1, 11, 0),
    FieldAt(2403, 1, 11, 2),
    FieldAt(2411, 1, 12, 0),
    FieldAt(2412, 1, 12, 2),
    LabelAt(1116, 2, 0, 0).Span(1, 3),
    ControlAt(kTorqueChart, 2, 1, 0).Span(3, 1),
    ControlAt(kTorqueUpdate, 2, 1, 1).Span(1, 2),
    ControlAt(kAi1Key, 2, 2, 1),
    LabelAt(kAi1KeyLabel, 2, 2, 2),
    ControlAt(kAi2Key, 2, 3, 1),
    LabelAt(kAi2KeyLabel, 2, 3, 2),
};

// The first block is F400 to F411. The second starts at F460 (60 is 0x3C) and its 14 registers
// cover both modes and the twelve inserted values up to F473.
constexpr Step kTorqueUpload[] = {
    Locks(kFaultLock), Do(Op::Connected), Read(0x0400, 12), Read(0x043C, 14), Do(Op::Done),
};
// A failed block shows the communication message at once (no run-state
// read) and nothing after it is sent.
constexpr Step kTorqueDownload[] = {
    Locks(kFaultLock),
    Do(Op::Validate),
    Do(Op::Connected),
    Write(Io::Block, 0x0400, 12, Fail::CommError),
    Write(Io::Block, 0x043C, 14, Fail::CommError),
    Do(Op::Done),
};
// The upload has the higher id here, 2394 against 2393 for the download; on the field-weakening
// page it is the other way round.
constexpr Plan kTorqueUploads[] = {{2394, kTorqueUpload}};
constexpr Plan kTorqueDownloads[] = {{2393, kTorqueDownload}};

// Copies the page's values into the layout the drawing expects, both inputs at a time, and leaves
// the choice between them to `selection`.
void DrawTorqueChart(const SettingPage& page, int selection, chart::ChartModel& chart) {
  TorqueInputCurves curves;
  for (std::size_t i = 0; i < 12; ++i) {
    // Index i is the distance from F400 and from F462, so both edit tables must stay in code
    // order. The gains and filters at 4, 5, 10 and 11 are copied along but not drawn.
    curves.ends[i] = page.Value(kEndEdits[i]);
    curves.inserted[i] = page.Value(kInsertedEdits[i]);
  }
  // The mode is passed on as a number and not reduced to 0 or 1, since the drawing only tests it
  // for zero.
  curves.ai1Mode = static_cast<int>(page.Value(kAi1Mode));
  curves.ai2Mode = static_cast<int>(page.Value(kAi2Mode));
  DrawTorqueInputCurves(curves, selection, chart);
}

// The selections 0, 1 and 2 stand for both inputs, AI1 and AI2, and the key colours have to match
// those in DrawTorqueInputCurves. The keys' names come from the labels beside them.
constexpr ChartButton kTorqueChartButtons[] = {
    {kTorqueUpdate, 0, {"更新曲线", "Update Curve"}, {"更新曲线", "Update Curve"}},
    {kAi1Key, 1, {}, {}, true, kCurveRed},
    {kAi2Key, 2, {}, {}, true, kCurveBlue},
};
constexpr ChartSpec kTorqueChartSpec{kTorqueChart, "设定", SetUpTorqueInputChart, DrawTorqueChart, kTorqueChartButtons};

}  // namespace
}  // namespace curve_pages

// Ties the tables above into one page. `.rows` is 11 because the highest text row used by
// kFieldLabels is 10; a new label row needs a higher count. The initialisers must keep the order
// in which PageDescriptor declares its members.
const PageDescriptor kFieldWeakeningPage{.formClass = "IMWMCFormView",
                                         .textKey = "IMWMC",
                                         .rows = 11,
                                         .dialogTemplate = 831,
                                         .models = curve_pages::kCurveModels,
                                         .labels = curve_pages::kFieldLabels,
                                         .values = curve_pages::kCoefficients,
                                         .uploads = curve_pages::kFieldUploads,
                                         .downloads = curve_pages::kFieldDownloads,
                                         .openFlagKind = 124,
                                         .groups = curve_pages::kFieldGroups,
                                         .cells = curve_pages::kFieldCells,
                                         .chart = &curve_pages::kFieldChartSpec};

// Its values come from kTorqueValues, the table with the captions joined in, and not from
// kTorqueRaw; FieldAt places these captioned values in the cells.
const PageDescriptor kTorqueInputPage{.formClass = "CITACFormView",
                                      .textKey = "ITAC",
                                      .rows = 31,
                                      .dialogTemplate = 833,
                                      .models = curve_pages::kCurveModels,
                                      .labels = curve_pages::kTorqueLabels,
                                      .values = curve_pages::kTorqueValues,
                                      .uploads = curve_pages::kTorqueUploads,
                                      .downloads = curve_pages::kTorqueDownloads,
                                      .openFlagKind = 125,
                                      .groups = curve_pages::kTorqueGroups,
                                      .cells = curve_pages::kTorqueCells,
                                      .chart = &curve_pages::kTorqueChartSpec};

}  // namespace pages::inverter
