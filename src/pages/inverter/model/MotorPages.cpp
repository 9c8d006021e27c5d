// The motor pages: the two motor parameter pages (the first tab of each
// motor's tabbed page), the two encoder pages (its second tab) and the
// motor selection page.
//
// Both motors share one table maker. The four internal resistances and
// inductances of an asynchronous motor come in two rows each, one for each
// power class of the drive: the row that applies gives the unit, decimals,
// range, message and register scale at once, for display, validation,
// upload and download alike.
//
// FE00 holds motor 2's control mode in the high nibble of its low byte and
// the motor selection in the low nibble: both pages that show one of them
// carry the other as a value without a control, so an upload takes both
// nibbles and a download writes both as the drive last gave them.
#include "pages/inverter/model/InverterPages.h"
#include "pages/inverter/model/PageTexts.h"

#include "core/RuntimeFlags.h"

namespace pages::inverter {

using project::FieldId;

namespace motor_pages {
namespace {

// The low power class: model 101 always, model 102 never, any other model
// while the drive's rated power is at most 15 kW.
bool LowPowerClass(const PageEnv& e) {
  // Models 101 and 102 are settled before the rated power is looked at, so the value of
  // g_DriveRatedPower has no effect on their class.
  if (e.model == 101) return true;
  if (e.model == 102) return false;
  // The small margin keeps a rated power of 15 kW in the low class even when its stored floating
  // value lies a hair above 15. A drive of 15.0 is low, one of 15.1 is high.
  return g_DriveRatedPower.load() <= 15.0 + 1e-9;
}
// Written as the negation of LowPowerClass so that exactly one of the two rows of a value is
// active for a given model and power. A separate threshold here could leave both rows active, or
// neither.
bool HighPowerClass(const PageEnv& e) { return !LowPowerClass(e); }

// Motor 1's enabling condition for its control mode list. It agrees with kMotor1Download, which
// leaves F106 unwritten on model 107.
bool NotModel107(const PageEnv& e) { return e.model != 107; }

// The second number of a row is its value, and the values are not consecutive: the fifth row,
// index 4 counted from 0, holds 6. No row holds the value 4, so the 4 in the conditions on this
// list matches that row's index. Moving or inserting a row changes which mode has index 4. Mode 1
// has a second wording tied to models 101 to 104 and keeps the value 1 under both.
constexpr ListEntry kMotor1Modes[] = {
    Row(19, 0), RowOr(20, 1, Only(101, 102, 103, 104), Text2{"1:保留", "1:Reserved"}), Row(21, 2), Row(22, 3), Row(23, 6),
};
// Same values in the same order as motor 1, because MotorValues and MotorLabels test both lists
// against the same 4.
constexpr ListEntry kMotor2Modes[] = {Row(19, 0), Row(20, 1), Row(21, 2), Row(22, 3), Row(23, 6)};
// The choices of F800. Both motor pages use this one list with the same code and the same field,
// V104, so the measurement mode is not kept per motor.
constexpr ListEntry kMeasureModes[] = {Row(24, 0), Row(25, 1), Row(26, 2)};
// The motor selection as the motor selection page lists it (rows of "ISM");
// the motor-2 page carries the value without showing it.
constexpr ListEntry kMotorSelections[] = {Row(2, 0), Row(3, 1), Row(4, 2)};

// What differs between the two motor parameter pages.
struct MotorSpec {
  // kMotor1 and kMotor2 fill this struct by position. Two of these ids exchanged would still
  // compile and would attach a code, range and caption to the wrong control.
  int controlMode, measureMode;
  int power, voltage, current, speed, frequency;
  int statorR, rotorR, leakageL, mutualL, noLoadI;
  int backEmf, dAxisL, qAxisL, syncStatorR;
  const char* controlCode;
  // An index here must mean the same quantity as in fields, since the edit helper in MotorValues
  // uses one index for both. The order is not that of the code numbers: index 3 is the speed (F805
  // for motor 1) and index 4 the frequency (F810).
  const char* codes[14];  // power, voltage, current, speed, frequency, then the internal fields in edit order
  FieldId controlField;
  FieldId fields[14];
  // The first of nine consecutive numbers: power, voltage, current and speed take +0 to +3, stator
  // and rotor resistance, leakage and mutual inductance and no-load current +4 to +8. The
  // frequency has none. Motor 1 starts at 28 and ends at 36, so motor 2 starts at 37; a tenth
  // saved field for motor 1 would collide with it.
  int savedBase;                    // the saved texts of the nine saved fields
  std::span<const ListEntry> modes;
  // Address, lowest bit, number of bits. Motor 1 has the eight low bits of 0x0106 to itself; motor
  // 2 has bits 4 to 7 of 0x0E00, so its mode 6 beside the motor selection 1 reads 0x61.
  Reg controlReg;
  Models internalShown;  // models that show the internal groups and the measurement
  // Set for motor 2 alone, whose control mode shares a register with the motor selection. Motor
  // 1's register has no second value to preserve.
  bool carriesSelection;
  // Motor 1 passes NotModel107; motor 2 passes nullptr and so brings no condition of its own.
  bool (*controlEnabled)(const PageEnv&);
};


// The digits after F1, F8 or FE are decimal while the register addresses are written in hex: F810
// is 0x080A, F844 is 0x082C and F870 is 0x0846. Keep this in mind when matching these codes to the
// upload and download steps.
constexpr MotorSpec kMotor1{
    1617, 2011, 1509, 1519, 2035, 1511, 2053, 1618, 1619, 2051, 2056, 2055, 1525, 1620, 1558, 1523,
    "F106",
    {"F801", "F802", "F803", "F805", "F810", "F806", "F807", "F808", "F809", "F844", "F870", "F871", "F872", "F873"},
    FieldId::V103,
    {FieldId::V105, FieldId::V106, FieldId::V107, FieldId::V108, FieldId::V109, FieldId::V110, FieldId::V111,
     FieldId::V112, FieldId::V113, FieldId::V114, FieldId::V115, FieldId::V116, FieldId::V117, FieldId::V118},
    28,
    kMotor1Modes,
    Reg{0x0106, 0, 8},
    Except(107),
    false,
    NotModel107,
};
// Same layout as kMotor1 with its own ids, codes and fields. The internal data is shown on any
// model, and the selection nibble of FE00 is carried along.
constexpr MotorSpec kMotor2{
    2060, 1709, 2064, 1707, 1711, 2066, 2062, 1713, 2070, 2068, 1717, 1715, 1721, 1720, 1719, 2072,
    "FE00",
    {"FE01", "FE02", "FE03", "FE05", "FE10", "FE06", "FE07", "FE08", "FE09", "FE11", "FE70", "FE71", "FE72", "FE73"},
    FieldId::V128,
    {FieldId::V129, FieldId::V130, FieldId::V131, FieldId::V132, FieldId::V133, FieldId::V134, FieldId::V135,
     FieldId::V136, FieldId::V137, FieldId::V138, FieldId::V139, FieldId::V140, FieldId::V141, FieldId::V142},
    37,
    kMotor2Modes,
    Reg{0x0E00, 4, 4},
    kAnyModel,
    true,
    nullptr,
};

// Seven rows of basic data, eight for the four quantities that depend on the power class, the
// no-load current, four synchronous values and the carried nibble. A further row in MotorValues
// does not compile until this count is raised.
constexpr int kMotorValues = 21;

// The values of a motor parameter page, in its edit order.
constexpr std::array<ValueSpec, kMotorValues> MotorValues(const MotorSpec& m) {
  // Both conditions look at the same control mode list and exclude each other, so a page shows
  // either the asynchronous or the synchronous internal data.
  const ShowWhen async = UnlessValue(m.controlMode, 4);
  const ShowWhen sync = IfValue(m.controlMode, 4);
  // Takes the code and the field by the same index, which keeps them paired: index 4 gives F810
  // with V109 for motor 1 and FE10 with V133 for motor 2.
  auto edit = [&](int id, int k, int decimals, Bound low, Bound high, UnitHint unit) {
    return Edit(id, m.codes[k], m.fields[k], decimals, low, high, unit);
  };
  // Adds what the internal rows have in common: the models that show them, the motor type
  // condition and the group, 2 for asynchronous and 3 for synchronous.
  auto internal = [&](ValueSpec v, ShowWhen w, int group) { return v.ShownFor(m.internalShown).When(w).Group(group); };
  // The two rows of a power-dependent value share control id, code, field and saved number, and
  // differ in decimals, limits and, for the resistances, unit. Their upper limits stay within 16
  // bits once the decimals are taken out: 65.53 with three decimals and 6553 with one both give
  // 65530. The no-load current has no fixed upper limit; it is bounded by the current field of the
  // same page. The last row exists for both motors to keep the array size equal, but applies to no
  // model on motor 1.
  return {
      List(m.controlMode, m.controlCode, m.controlField, {m.modes, 2, 2, true})
          .Register(m.controlReg)
          .EnabledWhen(m.controlEnabled),
      List(m.measureMode, "F800", FieldId::V104, {kMeasureModes, 0, 0, true}).ShownFor(m.internalShown),
      edit(m.power, 0, 1, 0.1, 1000.0, Unit("kW"))
          .Saved(m.savedBase)
          .Group(1),
      edit(m.voltage, 1, 0, 1, 1300, Unit("V")).Saved(m.savedBase + 1).Group(1),
      edit(m.current, 2, 1, 0.2, 6553.5, Unit("A"))
          .Saved(m.savedBase + 2)
          .Group(1),
      edit(m.speed, 3, 0, 1, 30000, Unit("rpm"))
          .Saved(m.savedBase + 3)
          .Group(1),
      edit(m.frequency, 4, 2, 1.0, 650.0, Unit("Hz")).Group(1),
      internal(edit(m.statorR, 5, 3, 0.001, Bound(65.53).Writes(2), Unit("ohm"))
                   .Saved(m.savedBase + 4)
                   .ActiveWhen(LowPowerClass),
               async, 2),
      internal(edit(m.statorR, 5, 1, 0.1, Bound(6553).Writes(0), Unit("m ohm"))
                   .Saved(m.savedBase + 4)
                   .ActiveWhen(HighPowerClass),
               async, 2),
      internal(edit(m.rotorR, 6, 3, 0.001, Bound(65.53).Writes(2), Unit("ohm"))
                   .Saved(m.savedBase + 5)
                   .ActiveWhen(LowPowerClass),
               async, 2),
      internal(edit(m.rotorR, 6, 1, 0.1, Bound(6553).Writes(0), Unit("m ohm"))
                   .Saved(m.savedBase + 5)
                   .ActiveWhen(HighPowerClass),
               async, 2),
      internal(edit(m.leakageL, 7, 2, 0.01, Bound(655.3).Writes(1), Unit("mH"))
                   .Saved(m.savedBase + 6)
                   .ActiveWhen(LowPowerClass),
               async, 2),
      internal(edit(m.leakageL, 7, 3, 0.001, Bound(65.53).Writes(2), Unit("mH"))
                   .Saved(m.savedBase + 6)
                   .ActiveWhen(HighPowerClass),
               async, 2),
      internal(edit(m.mutualL, 8, 1, 0.1, Bound(6553).Writes(0), Unit("mH"))
                   .Saved(m.savedBase + 7)
                   .ActiveWhen(LowPowerClass),
               async, 2),
      internal(edit(m.mutualL, 8, 2, 0.01, Bound(655.3).Writes(1), Unit("mH"))
                   .Saved(m.savedBase + 7)
                   .ActiveWhen(HighPowerClass),
               async, 2),
      internal(edit(m.noLoadI, 9, 1, 0.1, Bound::OfValue(m.current), Unit("A"))
                   .Saved(m.savedBase + 8),
               async, 2),
      internal(edit(m.backEmf, 10, 1, 0.1, 999.9, Unit("mV/rpm")), sync, 3),
      internal(edit(m.dAxisL, 11, 2, 0.01, 655.3, Unit("mH")), sync, 3),
      internal(edit(m.qAxisL, 12, 2, 0.01, 655.3, Unit("mH")), sync, 3),
      internal(edit(m.syncStatorR, 13, 3, 0.001, 65.53, Unit("ohm")),
               sync, 3),
      // The other nibble of FE00, carried as read.
      List(0, "", FieldId::V201, {kMotorSelections, 0, 0, true})
          .Register(Reg{0x0E00, 0, 4})
          .Hidden()
          .For(m.carriesSelection ? kAnyModel : kNoModel),
  };
}

constexpr std::array<CaptionOf, 16> MotorCaptions(const MotorSpec& m) {
  // One entry for each control, not for each row: the stator resistance is listed once, and
  // Captioned gives the caption to both of its power class rows.
  return {{{m.controlMode, 1115},
           {m.power, 1116},
           {m.voltage, 1117},
           {m.current, 1118},
           {m.frequency, 1119},
           {m.speed, 1120},
           {m.measureMode, 1121},
           {m.statorR, 1123},
           {m.rotorR, 1124},
           {m.leakageL, 1125},
           {m.mutualL, 1126},
           {m.noLoadI, 1127},
           {m.syncStatorR, 1130},
           {m.dAxisL, 1131},
           {m.qAxisL, 1132},
           {m.backEmf, 1561}}};
}

constexpr std::array<ValueSpec, kMotorValues> Captioned(const MotorSpec& m) {
  // Works on a copy at compile time, so the finished table costs nothing when the page opens.
  std::array<ValueSpec, kMotorValues> raw = MotorValues(m);
  const std::array<CaptionOf, 16> captions = MotorCaptions(m);
  // By reference, because the captioned row has to replace the plain one inside raw.
  for (ValueSpec& v : raw) {
    for (const CaptionOf& c : captions) {
      // Id 0 marks the carried nibble, which has no control and so gets no caption. There is no
      // early exit, so if an id stood twice in the captions, the later entry would be applied
      // last.
      if (v.id != 0 && v.id == c.value) v = v.Captioned(c.caption, c.unit);
    }
  }
  return raw;
}

constexpr auto kMotor1Values = Captioned(kMotor1);
constexpr auto kMotor2Values = Captioned(kMotor2);

constexpr std::array<LabelSpec, 21> MotorLabels(const MotorSpec& m) {
  // The same conditions as in MotorValues. A label follows its field only while both functions
  // test the same list for the same value, so change them together.
  const ShowWhen async = UnlessValue(m.controlMode, 4);
  const ShowWhen sync = IfValue(m.controlMode, 4);
  const Models in = m.internalShown;
  return {{
      Label(1114, 0),
      Label(1115, 1),
      Label(1116, 2),
      Label(1117, 3),
      Label(1118, 4),
      Label(1119, 5),
      Label(1120, 6),
      Label(1121, 7, in),
      Label(1122, 8, in).When(async),
      Label(1123, 9, in).When(async),
      Label(1124, 10, in).When(async),
      Label(1125, 11, in).When(async),
      Label(1126, 12, in).When(async),
      Label(1127, 13, in).When(async),
      FixedLabel(1562, Same(""), in).When(async),  // group box
      Label(1129, 14, in).When(sync),
      Label(1130, 15, in).When(sync),
      Label(1131, 16, in).When(sync),
      Label(1132, 17, in).When(sync),
      Label(1561, 18, in).When(sync),
      FixedLabel(1563, Same(""), in).When(sync),  // group box
  }};
}
constexpr auto kMotor1Labels = MotorLabels(kMotor1);
constexpr auto kMotor2Labels = MotorLabels(kMotor2);

// Three stacked groups of two label-and-field columns: the basic data,
// the asynchronous and the synchronous motor's internal data.
constexpr std::array<GroupSpec, 3> MotorGroups(const MotorSpec& m) {
  // The first number is the one the rows name with Group and the cells give as their second
  // argument. Boxes 1562 and 1563 are the two fixed labels of MotorLabels. For motor 1 on model
  // 107 only the first group remains.
  return {{Group(1, 0, 0, 1114), Group(2, 1, 0, 1122).Boxed(1562).For(m.internalShown),
           Group(3, 2, 0, 1129).Boxed(1563).For(m.internalShown)}};
}
constexpr auto kMotor1Groups = MotorGroups(kMotor1);
constexpr auto kMotor2Groups = MotorGroups(kMotor2);

constexpr std::array<CellSpec, 16> MotorCells(const MotorSpec& m) {
  // The numbers after the id are group, row and column. Fields start in column 0 or 2, leaving
  // room for the caption beside each. Only the measurement mode needs its own model limit, as it
  // sits in the group shown on every model; groups 2 and 3 already carry theirs.
  return {{
      FieldAt(m.controlMode, 1, 0, 0), FieldAt(m.power, 1, 0, 2),
      FieldAt(m.voltage, 1, 1, 0),     FieldAt(m.current, 1, 1, 2),
      FieldAt(m.frequency, 1, 2, 0),   FieldAt(m.speed, 1, 2, 2),
      FieldAt(m.measureMode, 1, 3, 0).For(m.internalShown),
      FieldAt(m.statorR, 2, 0, 0),     FieldAt(m.rotorR, 2, 0, 2),
      FieldAt(m.leakageL, 2, 1, 0),    FieldAt(m.mutualL, 2, 1, 2),
      FieldAt(m.noLoadI, 2, 2, 0),
      FieldAt(m.syncStatorR, 3, 0, 0), FieldAt(m.dAxisL, 3, 0, 2),
      FieldAt(m.qAxisL, 3, 1, 0),      FieldAt(m.backEmf, 3, 1, 2),
  }};
}
constexpr auto kMotor1Cells = MotorCells(kMotor1);
constexpr auto kMotor2Cells = MotorCells(kMotor2);

// 1617 repeats kMotor1.controlMode and has to change with it. With the same test as the display,
// the download sends the internal data of the motor type the page shows.
constexpr ShowWhen kMotor1Sync = IfValue(1617, 4);
constexpr ShowWhen kMotor1Async = UnlessValue(1617, 4);
// kReduced and kFull are complements, so a step limited by one of them never runs on the same
// model as a step limited by the other.
constexpr Models kReduced = Only(107);
constexpr Models kFull = Except(107);

// Motor 1: on model 107 only the nameplate, five quiet writes; elsewhere
// F800-F803 as one block, then each register alone, the internal data of
// the motor the control mode drives.
constexpr Step kMotor1Upload[] = {
    Locks(kFaultLock),
    Do(Op::Connected),
    Read(0x0106),
    Read(0x0800, 11),
    Read(0x082C).For(kFull),
    Read(0x0846, 4).For(kFull),
    Do(Op::Done),
};
// The checks stand before the connection step and the writes. The block of four from 0x0800
// carries the measurement mode, power, voltage and current; 0x0804 has no value on this page, so
// speed and frequency go out singly. 0x0846 to 0x0849 are F870 to F873, and 0x082C is F844. On
// model 107 neither list is written, hence no StoreLists there.
constexpr Step kMotor1Download[] = {
    Locks(kFaultLock),
    Do(Op::DashCheck),
    Do(Op::StoreLists).For(kFull),
    Do(Op::Validate),
    Do(Op::Connected),
    Write(Io::Quiet, 0x0801, 1, Fail::RunStateCheck).For(kReduced),
    Write(Io::Quiet, 0x0802, 1, Fail::RunStateCheck).For(kReduced),
    Write(Io::Quiet, 0x0803, 1, Fail::RunStateCheck).For(kReduced),
    Write(Io::Quiet, 0x0805, 1, Fail::RunStateCheck).For(kReduced),
    Write(Io::Quiet, 0x080A, 1, Fail::RunStateCheck).For(kReduced),
    Write(Io::Block, 0x0800, 4, Fail::RunStateCheck).For(kFull),
    Write(Io::Quiet, 0x0106, 1, Fail::RunStateCheck).For(kFull),
    Write(Io::Quiet, 0x0805, 1, Fail::RunStateCheck).For(kFull),
    Write(Io::Quiet, 0x080A, 1, Fail::RunStateCheck).For(kFull),
    Write(Io::Quiet, 0x0846, 1, Fail::RunStateCheck).For(kFull).When(kMotor1Sync),
    Write(Io::Quiet, 0x0847, 1, Fail::RunStateCheck).For(kFull).When(kMotor1Sync),
    Write(Io::Quiet, 0x0848, 1, Fail::RunStateCheck).For(kFull).When(kMotor1Sync),
    Write(Io::Quiet, 0x0849, 1, Fail::RunStateCheck).For(kFull).When(kMotor1Sync),
    Write(Io::Quiet, 0x0806, 1, Fail::RunStateCheck).For(kFull).When(kMotor1Async),
    Write(Io::Quiet, 0x0807, 1, Fail::RunStateCheck).For(kFull).When(kMotor1Async),
    Write(Io::Quiet, 0x0808, 1, Fail::RunStateCheck).For(kFull).When(kMotor1Async),
    Write(Io::Quiet, 0x0809, 1, Fail::RunStateCheck).For(kFull).When(kMotor1Async),
    Write(Io::Quiet, 0x082C, 1, Fail::RunStateCheck).For(kFull).When(kMotor1Async),
    Do(Op::Done),
};
constexpr Plan kMotor1Uploads[] = {{1615, kMotor1Upload}};
constexpr Plan kMotor1Downloads[] = {{1616, kMotor1Download}};

// 2060 repeats kMotor2.controlMode, as 1617 does for motor 1.
constexpr ShowWhen kMotor2Sync = IfValue(2060, 4);
constexpr ShowWhen kMotor2Async = UnlessValue(2060, 4);

// Motor 2: FE00 (both nibbles) to FE11 in one read, F800, FE70-FE73.
constexpr Step kMotor2Upload[] = {
    Locks(kFaultLock), Do(Op::Connected), Read(0x0E00, 12), Read(0x0800), Read(0x0E46, 4), Do(Op::Done),
};
// The block of four starts at FE00, so it also writes the motor selection. The hidden row of
// MotorValues supplies that nibble: with mode 2 chosen and selection 1 carried, the word is 0x21.
// F800 is the register motor 1's page writes too, so the last download of either page decides it.
// No step is limited by model.
constexpr Step kMotor2Download[] = {
    Locks(kFaultLock),
    Do(Op::DashCheck),
    Do(Op::StoreLists),
    Do(Op::Validate),
    Do(Op::Connected),
    Write(Io::Block, 0x0E00, 4, Fail::RunStateCheck),
    Write(Io::Quiet, 0x0800, 1, Fail::RunStateCheck),
    Write(Io::Quiet, 0x0E05, 1, Fail::RunStateCheck),
    Write(Io::Quiet, 0x0E0A, 1, Fail::RunStateCheck),
    Write(Io::Quiet, 0x0E46, 1, Fail::RunStateCheck).When(kMotor2Sync),
    Write(Io::Quiet, 0x0E47, 1, Fail::RunStateCheck).When(kMotor2Sync),
    Write(Io::Quiet, 0x0E48, 1, Fail::RunStateCheck).When(kMotor2Sync),
    Write(Io::Quiet, 0x0E49, 1, Fail::RunStateCheck).When(kMotor2Sync),
    Write(Io::Quiet, 0x0E06, 1, Fail::RunStateCheck).When(kMotor2Async),
    Write(Io::Quiet, 0x0E07, 1, Fail::RunStateCheck).When(kMotor2Async),
    Write(Io::Quiet, 0x0E08, 1, Fail::RunStateCheck).When(kMotor2Async),
    Write(Io::Quiet, 0x0E09, 1, Fail::RunStateCheck).When(kMotor2Async),
    Write(Io::Quiet, 0x0E0B, 1, Fail::RunStateCheck).When(kMotor2Async),
    Do(Op::Done),
};
constexpr Plan kMotor2Uploads[] = {{1770, kMotor2Upload}};
constexpr Plan kMotor2Downloads[] = {{1705, kMotor2Download}};

// --- encoders ---

constexpr ListEntry kPhases[] = {Row(2, 0), Row(3, 1)};

struct EncoderSpec {
  int lines, phase;
  const char* linesCode;
  // The phase sequence is addressed directly, while the line count finds its register through its
  // code.
  uint16_t phaseRegister;
  FieldId linesField, phaseField;
};
// F851 is 0x0833, three registers below the phase sequence at 0x0836. That is why the upload reads
// four registers from 0x0833: both values arrive in one exchange.
constexpr EncoderSpec kEncoder1{1635, 1627, "F851", 0x0836, FieldId::V153, FieldId::V152};
constexpr EncoderSpec kEncoder2{1692, 1766, "FE51", 0x0E36, FieldId::V155, FieldId::V154};

constexpr std::array<ValueSpec, 2> EncoderValues(const EncoderSpec& e) {
  // The line count is a whole number from 1 to 9999. One maker serves both encoders, so a changed
  // limit applies to both pages.
  return {{Edit(e.lines, e.linesCode, e.linesField, 0, 1, 9999, Unit("N/A")).Captioned(1114),
           List(e.phase, "", e.phaseField, {kPhases, 0, 0, true}).At(e.phaseRegister).Captioned(1115)}};
}
constexpr auto kEncoder1Values = EncoderValues(kEncoder1);
constexpr auto kEncoder2Values = EncoderValues(kEncoder2);
// Shared by both pages, which works because EncoderValues gives the captions 1114 and 1115
// whichever encoder it builds.
constexpr LabelSpec kEncoderLabels[] = {Label(1114, 0), Label(1115, 1)};
constexpr GroupSpec kEncoderGroups[] = {Group(1, 0)};
// These ids repeat those in kEncoder1, line count first and phase sequence second.
constexpr CellSpec kEncoder1Cells[] = {FieldAt(1635, 1, 0), FieldAt(1627, 1, 1)};
constexpr CellSpec kEncoder2Cells[] = {FieldAt(1692, 1, 0), FieldAt(1766, 1, 1)};

// The line count and the phase sequence, each write after its own
// connection check.
constexpr Step kEncoder1Upload[] = {Locks(kFaultLock), Do(Op::Connected), Read(0x0833, 4), Do(Op::Done)};
// Writes only the first and last of the four registers the upload reads; the two between them are
// not touched. Validation comes before the lists are stored here, the reverse of the motor pages.
constexpr Step kEncoder1Download[] = {
    Locks(kFaultLock),
    Do(Op::Validate),
    Do(Op::StoreLists),
    Do(Op::Connected),
    Write(Io::Quiet, 0x0833, 1, Fail::RunStateCheck),
    Do(Op::Connected),
    Write(Io::Quiet, 0x0836, 1, Fail::RunStateCheck),
    Do(Op::Done),
};
constexpr Step kEncoder2Upload[] = {Locks(kFaultLock), Do(Op::Connected), Read(0x0E33, 4), Do(Op::Done)};
// Mirrors encoder 1 with each address 0x0600 higher, 0x0833 becoming 0x0E33. Keep the two
// sequences in step.
constexpr Step kEncoder2Download[] = {
    Locks(kFaultLock),
    Do(Op::Validate),
    Do(Op::StoreLists),
    Do(Op::Connected),
    Write(Io::Quiet, 0x0E33, 1, Fail::RunStateCheck),
    Do(Op::Connected),
    Write(Io::Quiet, 0x0E36, 1, Fail::RunStateCheck),
    Do(Op::Done),
};
// The number is the id of the button that runs the steps.
constexpr Plan kEncoder1Uploads[] = {{1633, kEncoder1Upload}};
constexpr Plan kEncoder1Downloads[] = {{1634, kEncoder1Download}};
constexpr Plan kEncoder2Uploads[] = {{1694, kEncoder2Upload}};
constexpr Plan kEncoder2Downloads[] = {{1768, kEncoder2Download}};

// --- motor selection ---

// Motor 2's control mode as carried by the selection page (never shown).
constexpr ListEntry kCarriedModes[] = {
    Fixed(Same("0"), 0), Fixed(Same("1"), 1), Fixed(Same("2"), 2), Fixed(Same("3"), 3), Fixed(Same("6"), 6),
};

// Uses the same fields as motor 2's page, V201 for the selection and V128 for the control mode, so
// an upload on either page renews both. If the drive gave 0x62 and the user picks selection 1, the
// download writes 0x61 and mode 6 survives. The carried list therefore needs every value that
// kMotor2Modes has.
constexpr ValueSpec kSelectionValues[] = {
    List(1680, "", FieldId::V201, {kMotorSelections, 0, 0, true}).Register(Reg{0x0E00, 0, 4}).Captioned(1114),
    // The other nibble of FE00, carried as read.
    List(0, "FE00", FieldId::V128, {kCarriedModes, 2, 2, true}).Register(Reg{0x0E00, 4, 4}).Hidden(),
};
constexpr LabelSpec kSelectionLabels[] = {Title(1115, 0), Label(1114, 1)};
constexpr PictureSpec kSelectionPictures[] = {{2284, "Inverter", "ISM1", true}};
constexpr GroupSpec kSelectionGroups[] = {Group(1, 0)};
constexpr CellSpec kSelectionCells[] = {FieldAt(1680, 1, 0), PictureAt(2284, 1, 1, 0).Span(1, 3)};
constexpr Step kSelectionUpload[] = {Locks(kFaultLock), Do(Op::Connected), Read(0x0E00), Do(Op::Done)};
// There is no Validate step because the page has lists only and no typed number. The single write
// replaces both nibbles of FE00, so upload first: the control mode sent is the one last held in
// V128.
constexpr Step kSelectionDownload[] = {
    Locks(kFaultLock), Do(Op::StoreLists), Do(Op::Connected), Write(Io::Quiet, 0x0E00, 1, Fail::RunStateCheck),
    Do(Op::Done),
};
constexpr Plan kSelectionUploads[] = {{1654, kSelectionUpload}};
constexpr Plan kSelectionDownloads[] = {{1679, kSelectionDownload}};

}  // namespace
}  // namespace motor_pages

// The extern declaration in InverterPages.h gives this const object external linkage; without that
// include it would be private to this source file. The page itself has no model limit, as the
// parts that model 107 lacks are limited one by one in its tables.
const PageDescriptor kMotor1Page{
    .formClass = "CISMMPFormView1",
    .textKey = "ISMMP1",
    .rows = 27,
    .dialogTemplate = 450,
    .labels = motor_pages::kMotor1Labels,
    .values = motor_pages::kMotor1Values,
    .uploads = motor_pages::kMotor1Uploads,
    .downloads = motor_pages::kMotor1Downloads,
    .openFlagKind = 114,
    .groups = motor_pages::kMotor1Groups,
    .cells = motor_pages::kMotor1Cells,
};

const PageDescriptor kMotor2Page{
    .formClass = "CISMMPFormView2",
    .textKey = "ISMMP2",
    .rows = 27,
    .dialogTemplate = 459,
    .labels = motor_pages::kMotor2Labels,
    .values = motor_pages::kMotor2Values,
    .uploads = motor_pages::kMotor2Uploads,
    .downloads = motor_pages::kMotor2Downloads,
    .openFlagKind = 115,
    .groups = motor_pages::kMotor2Groups,
    .cells = motor_pages::kMotor2Cells,
};

// The whole page is limited by model here, so its values, cells and steps carry no limits of their
// own.
const PageDescriptor kEncoder1Page{
    .formClass = "CISMEPFormView1",
    .textKey = "ISMEP1",
    .rows = 4,
    .dialogTemplate = 451,
    .models = Except(101, 102, 103, 104, 107),
    .labels = motor_pages::kEncoderLabels,
    .values = motor_pages::kEncoder1Values,
    .uploads = motor_pages::kEncoder1Uploads,
    .downloads = motor_pages::kEncoder1Downloads,
    .groups = motor_pages::kEncoderGroups,
    .cells = motor_pages::kEncoder1Cells,
};

const PageDescriptor kEncoder2Page{
    .formClass = "CISMEPFormView2",
    .textKey = "ISMEP2",
    .rows = 4,
    .dialogTemplate = 458,
    .labels = motor_pages::kEncoderLabels,
    .values = motor_pages::kEncoder2Values,
    .uploads = motor_pages::kEncoder2Uploads,
    .downloads = motor_pages::kEncoder2Downloads,
    .groups = motor_pages::kEncoderGroups,
    .cells = motor_pages::kEncoder2Cells,
};

// Its list and motor 2's control mode live in the same register, so a change to either page's FE00
// handling has to be made in both.
const PageDescriptor kMotorSelectionPage{
    .formClass = "CISMSFormView",
    .textKey = "ISM",
    .rows = 5,
    .dialogTemplate = 455,
    .labels = motor_pages::kSelectionLabels,
    .values = motor_pages::kSelectionValues,
    .uploads = motor_pages::kSelectionUploads,
    .downloads = motor_pages::kSelectionDownloads,
    .openFlagKind = 113,
    .pictures = motor_pages::kSelectionPictures,
    .groups = motor_pages::kSelectionGroups,
    .cells = motor_pages::kSelectionCells,
};

}  // namespace pages::inverter
