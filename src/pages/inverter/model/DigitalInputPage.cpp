// The digital-input tab of the IO-terminal view: the function of DI1-DI8
// and DIA-DID (50 functions whose numbers skip 39-48, 50 and 52), the
// states of DI1-DI8 as lamps, and the drive's rating read at every opening
// (model 100 offers DI7 and DI8 only from 30.0 kW). DIA-DID do not exist on
// models 101-104; hidden terminals keep their values and are still moved.
#include "pages/inverter/model/InverterPages.h"
#include "pages/inverter/model/PageTexts.h"

#include "comm/RegisterOps.h"
#include "core/RuntimeFlags.h"

#include <cstdio>

namespace pages::inverter {

using project::FieldId;

namespace digital_input_page {
namespace {

constexpr Models kNoExtraInputs = Only(101, 102, 103, 104);
constexpr Models kExtraInputs = Except(101, 102, 103, 104);
constexpr Models kDi5Di6 = Except(107);
constexpr Models kDi7Di8 = Except(101, 104, 107);
constexpr Models kDiaDidShown = Except(101, 102, 103, 104, 107);

// List position -> function number.
constexpr uint16_t FunctionNumber(int p) {
  if (p <= 38) return static_cast<uint16_t>(p);
  if (p == 39) return 49;
  if (p == 40) return 51;
  return static_cast<uint16_t>(p + 12);
}

constexpr int kFunctions = 50;
struct OptionBlock {
  int firstRow;
  Models models;
};
constexpr OptionBlock kBlocks[] = {
    {18, Except(101, 102, 103, 104, 107)},
    {68, Only(101, 102)},
    {118, Only(103, 104)},
    {168, Only(107)},
};

// The four option blocks of the language rows, each on the list of its models.
constexpr std::array<ListEntry, 4 * kFunctions> MakeOptions() {
  std::array<ListEntry, 4 * kFunctions> entries{};
  for (int b = 0; b < 4; ++b) {
    for (int p = 0; p < kFunctions; ++p) {
      ListEntry& e = entries[static_cast<std::size_t>(b * kFunctions + p)];
      e.row = static_cast<int16_t>(kBlocks[b].firstRow + p);
      e.value = FunctionNumber(p);
      e.models = kBlocks[b].models;
    }
  }
  return entries;
}
constexpr std::array<ListEntry, 4 * kFunctions> kOptions = MakeOptions();
static_assert(FunctionNumber(41) == 53 && FunctionNumber(49) == 61);

// A terminal's list; its default number is its fallback (position = number
// below 39).
constexpr ValueSpec Terminal(int id, const char* code, FieldId field, int fallback) {
  return List(id, code, field, {kOptions, static_cast<uint8_t>(fallback), static_cast<uint8_t>(fallback)});
}

// DI7 and DI8 of model 100 need a drive of 30.0 kW or more.
bool RatingOffersDi7Di8(const PageEnv& e) { return e.model != 100 || g_DriveRatedPower.load() >= 30.0 - 1e-9; }

// The drive's rating, read each time the page opens: F103 in hundredths of
// a kW on model 101, tenths on the others, and the voltage class.
bool ReadRating(StepContext& c) {
  const comm::OpResult r = c.ops.ReadDriveRatingRegisters();
  if (!r.ok()) return false;
  const double power = r.Value(0) * (c.env.model == 101 ? 0.01 : 0.1);
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", power);
  g_DriveRatedPower = power;
  g_DriveRatedPowerText = QString::fromLatin1(text);
  g_DriveVoltageClass = r.Value(1);
  return true;
}

// The state byte has no control of its own: the lamps show its bits.
constexpr int kStates = 0x100B;

constexpr ValueSpec kRawValues[] = {
    Terminal(1550, "F316", FieldId::V86, 11),
    Terminal(1551, "F317", FieldId::V87, 9),
    Terminal(1601, "F318", FieldId::V88, 15),
    Terminal(1533, "F319", FieldId::V89, 16),
    Terminal(1552, "F320", FieldId::V90, 7).ShownFor(kDi5Di6),
    Terminal(1553, "F321", FieldId::V91, 8).ShownFor(kDi5Di6),
    Terminal(1623, "F322", FieldId::V92, 0).ShownFor(kDi7Di8).EnabledWhen(RatingOffersDi7Di8),
    Terminal(1541, "F323", FieldId::V93, 0).ShownFor(kDi7Di8).EnabledWhen(RatingOffersDi7Di8),
    Terminal(2277, "FF05", FieldId::V94, 0).For(kExtraInputs).ShownFor(kDiaDidShown),
    Terminal(2278, "FF06", FieldId::V95, 0).For(kExtraInputs).ShownFor(kDiaDidShown),
    Terminal(2279, "FF07", FieldId::V96, 0).For(kExtraInputs).ShownFor(kDiaDidShown),
    Terminal(2280, "FF08", FieldId::V97, 0).For(kExtraInputs).ShownFor(kDiaDidShown),
    Shown(kStates, "", FieldId::V85, 0, {}).Register(Reg{0x100B, 0, 8}).Hidden(),
};

// Row 16 for an active terminal, row 17 for an inactive one.
constexpr CaptionOf kCaptions[] = {
    {1550, 1117}, {1551, 1118}, {1601, 1119}, {1533, 1120}, {1552, 1121}, {1553, 1122},
    {1623, 1123}, {1541, 1124}, {2277, 1125}, {2278, 1126}, {2279, 1127}, {2280, 1129},
};
constexpr auto kValues = WithCaptions(kRawValues, kCaptions);

// One table: the column headings, then a terminal a row with its name, its
// function and (DI1-DI8) its state.
constexpr GroupSpec kGroups[] = {Group(1, 0)};
constexpr CellSpec kCells[] = {
    LabelAt(1114, 1, 0, 0), LabelAt(1115, 1, 0, 1), LabelAt(1116, 1, 0, 2),
    FieldAt(1550, 1, 1),    LampAt(1542, 1, 1, 2),  FieldAt(1551, 1, 2),    LampAt(1543, 1, 2, 2),
    FieldAt(1601, 1, 3),    LampAt(1544, 1, 3, 2),  FieldAt(1533, 1, 4),    LampAt(1545, 1, 4, 2),
    FieldAt(1552, 1, 5),    LampAt(1546, 1, 5, 2),  FieldAt(1553, 1, 6),    LampAt(1547, 1, 6, 2),
    FieldAt(1623, 1, 7),    LampAt(1548, 1, 7, 2),  FieldAt(1541, 1, 8),    LampAt(1549, 1, 8, 2),
    FieldAt(2277, 1, 9),    FieldAt(2278, 1, 10),   FieldAt(2279, 1, 11),   FieldAt(2280, 1, 12),
};

constexpr LampSpec kLamps[] = {
    {1542, kStates, 0, 16, 17},           {1543, kStates, 1, 16, 17},
    {1544, kStates, 2, 16, 17},           {1545, kStates, 3, 16, 17},
    {1546, kStates, 4, 16, 17, kDi5Di6},  {1547, kStates, 5, 16, 17, kDi5Di6},
    {1548, kStates, 6, 16, 17, kDi7Di8},  {1549, kStates, 7, 16, 17, kDi7Di8},
};

constexpr LabelSpec kLabels[] = {
    Label(1114, 1),
    Label(1115, 2),
    Label(1116, 3),
    Label(1117, 4),
    Label(1118, 5),
    Label(1119, 6),
    Label(1120, 7),
    Label(1121, 8, kDi5Di6),
    Label(1122, 9, kDi5Di6),
    Label(1123, 10, kDi7Di8),
    Label(1124, 11, kDi7Di8),
    Label(1125, 12, kDiaDidShown),
    Label(1126, 13, kDiaDidShown),
    Label(1127, 14, kDiaDidShown),
    Label(1129, 15, kDiaDidShown),
};

constexpr Step kUpload[] = {
    Locks(kFaultLock),
    Do(Op::Connected),
    Read(0x0310, 8),
    Do(Op::Connected),
    Read(0x100B, 1),
    Do(Op::Connected).For(kExtraInputs),
    Read(0x0F05, 4).For(kExtraInputs),
    Do(Op::Done),
};
constexpr Step kDownload[] = {
    Locks(kFaultLock),
    Do(Op::StoreLists),
    Do(Op::Connected),
    Write(Io::Block, 0x0310, 8, Fail::CommError),
    Write(Io::Block, 0x0F05, 4, Fail::CommError).For(kExtraInputs),
    Do(Op::Done),
};
constexpr Plan kUploads[] = {{1626, kUpload}};
constexpr Plan kDownloads[] = {{1554, kDownload}};
constexpr Step kOpening[] = {Hook(ReadRating)};

static_assert(kNoExtraInputs.Has(103) && !kExtraInputs.Has(103) && kExtraInputs.Has(107));

}  // namespace
}  // namespace digital_input_page

const PageDescriptor kDigitalInputPage{.formClass = "CIIOSetDIFormView",
                                 .textKey = "IIOSETDI",
                                 .rows = 218,
                                 .dialogTemplate = 436,
                                 .labels = digital_input_page::kLabels,
                                 .values = digital_input_page::kValues,
                                 .uploads = digital_input_page::kUploads,
                                 .downloads = digital_input_page::kDownloads,
                                 .lamps = digital_input_page::kLamps,
                                 .openSteps = digital_input_page::kOpening,
    .groups = digital_input_page::kGroups,
    .cells = digital_input_page::kCells};

}  // namespace pages::inverter
