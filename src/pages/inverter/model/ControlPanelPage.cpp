// The control panel: the drive's status (the status panel, ControlPanel.h),
// its everyday commands with the two held jog buttons, and six common
// parameters with the scan period.
//
// The common parameters are checked on focus loss: empties refilled in
// field order, then (with sane limits) the period, the two frequencies
// against F112..F111 and the four times. Limits with F111 below F112 refuse
// every pass and every write until a read brings sane ones. The set
// buttons refuse a "-" among the values they write.
#include "pages/inverter/model/ControlPanel.h"
#include "pages/inverter/model/InverterPages.h"
#include "pages/inverter/model/PageTexts.h"

#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "pages/engine/model/SettingPage.h"
#include "platform/MessageService.h"
#include "project/ProjectNames.h"

namespace pages::inverter {

using project::FieldId;

namespace control_panel_page {
namespace {

constexpr Models k200 = Only(200);
constexpr Models kNot200 = Except(200);
// The models that write the six parameters one by one whatever the button.
constexpr Models kSingles = Only(104, 200);
constexpr Models kBlocks = Except(104, 200);

// Change groups: F113-F115, F124-F126, the period.
constexpr int kFirstGroup = 1, kJogGroup = 2, kPeriodGroup = 3;

// Range messages name the value by its caption. A time: in thousandths up to
// 32 s on model 200, in tenths up to 3000 s on the others; its English
// message has no blank before the colon.
#define VELMORA_CP_TIMES(id, code, field, saved, group, zh, en)                                          \
  Edit(id, code, FieldId::field, 3, 0.001, 32.0, Unit("S"), VELMORA_NAMED_RANGE_MESSAGE(zh, en, ":"))    \
      .Saved(saved).Group(group).For(k200),                                                              \
      Edit(id, code, FieldId::field, 1, 0.1, 3000.0, Unit("S"), VELMORA_NAMED_RANGE_MESSAGE(zh, en, ":")) \
          .Saved(saved).Group(group).For(kNot200)

constexpr Bound kF112 = Bound::OfField(FieldId::V173);
constexpr Bound kF111 = Bound::OfField(FieldId::V172);

constexpr ValueSpec kValuesRaw[] = {
    Edit(kCpTarget, "F113", FieldId::V174, 2, kF112, kF111, Unit("Hz"),
         VELMORA_NAMED_RANGE_MESSAGE("目标频率", "target frequency", " :")).Group(kFirstGroup),
    VELMORA_CP_TIMES(kCpAccel, "F114", V158, 100, kFirstGroup, "加速时间", "AccTime"),
    VELMORA_CP_TIMES(kCpDecel, "F115", V159, 101, kFirstGroup, "减速时间", "DecTime"),
    Edit(kCpJogFreq, "F124", FieldId::V206, 2, kF112, kF111, Unit("Hz"),
         VELMORA_NAMED_RANGE_MESSAGE("点动频率", "Jog frequency", " :")).Group(kJogGroup),
    VELMORA_CP_TIMES(kCpJogAccel, "F125", V207, 102, kJogGroup, "点动加速时间", "Jog AccTime"),
    VELMORA_CP_TIMES(kCpJogDecel, "F126", V208, 103, kJogGroup, "点动减速时间", "Jog DecTime"),
    Edit(kCpPeriod, "ScanTime", {}, 0, 5, 3600, Text2{"设置范围：{low}～{high}", "Set range: {low}～{high}"},
         VELMORA_NAMED_RANGE_MESSAGE("扫描周期", "ScanTime", " :")).SavedOnly(104).Group(kPeriodGroup),
    // The limits, read at opening and by Read; no control.
    Shown(0, "F111", FieldId::V172, 2, {}),
    Shown(0, "F112", FieldId::V173, 2, {}),
    // The words the lamps and bars show.
    Shown(kCpLampWord, "", {}, 0, {}).Local().Hidden(),
    Shown(kCpBarWord, "", {}, 0, {}).Local().Hidden(),
};
constexpr CaptionOf kCaptions[] = {{kCpTarget, 1131, 9821}, {kCpAccel, 1132, 9822},   {kCpDecel, 1561, 9823},
                                   {kCpJogFreq, 1562, 9824}, {kCpJogAccel, 1563, 9825}, {kCpJogDecel, 1564, 9826},
                                   {kCpPeriod, 1589, 9827}};
constexpr auto kValues = WithCaptions(kValuesRaw, kCaptions);
// The period first, then the frequencies, then the times.
constexpr int kRangeOrder[] = {kCpPeriod, kCpTarget, kCpJogFreq, kCpAccel, kCpDecel, kCpJogAccel, kCpJogDecel};

// Limits the drive reported with F111 below F112: no frequency can be
// checked against them, so nothing is taken until a read brings sane ones.
bool LimitsSane(SettingPage&) {
  if (g_UpperLimitFreqF111 >= g_LowerLimitFreqF112) return true;
  msg::Say(g_LanguageType.load(), QStringLiteral("下限频率（F112）小于上限频率（F111）,数据异常！"),
           QStringLiteral("The lower limit frequency F112 is less than the upper limit frequency F111, and the data "
                          "is abnormal!"));
  return false;
}

// Apply's text says whether the panel's own scan runs.
bool PeriodApplied(StepContext&) {
  if (runtime::MonitorRunning(runtime::MonitorOwner::ControlPanel)) {
    msg::Say(g_LanguageType.load(), commtext::kSetRestartScan.Zh(), commtext::kSetRestartScan.En());
  } else {
    msg::Say(g_LanguageType.load(), commtext::kSetDone.Zh(), commtext::kSetDone.En());
  }
  return true;
}

constexpr PageHooks kHooks{.beforeRanges = LimitsSane};

// --- labels ---

constexpr Text2 kHz = Same("Hz"), kVolt = Same("V"), kCelsius = Same("℃"), kSecond = Same("S");
constexpr LabelSpec kLabels[] = {
    Title(1114, 0), Label(1115, 1), Label(1116, 2),
    Label(1117, 3), Label(1118, 4), Label(1119, 5, Except(101, 102)), Label(1120, 6), Label(1121, 7),
    Label(1122, 8), Label(1123, 9, k200), Label(1124, 10), Label(1125, 11, Except(107)),
    Label(1126, 12, Except(103, 104, 107)), Label(1127, 13), Label(1129, 14, Except(107)),
    Label(1130, 15), Label(1131, 16), Label(1132, 17), Label(1561, 18), Label(1562, 19), Label(1563, 20),
    Label(1564, 21),
    Label(1565, 22), Label(1566, 23), Label(1567, 24), Label(1568, 25), Label(1569, 26), Label(1570, 27),
    Label(1571, 28),
    Label(1572, 29), Label(1573, 30), Label(1574, 31), Label(1589, 32),
    // Units of the status rows.
    FixedLabel(9811, kHz), FixedLabel(9812, kVolt), FixedLabel(9813, kVolt), FixedLabel(9814, kCelsius),
    FixedLabel(9815, kVolt), FixedLabel(1585, kVolt, Except(107)), FixedLabel(1587, kVolt, Except(103, 104, 107)),
    FixedLabel(1576, kVolt, k200), FixedLabel(1578, Same("%"), kNot200), FixedLabel(1577, kVolt, k200),
    FixedLabel(1579, Same("%"), Except(200, 107)), FixedLabel(1588, Same("RPM"), Except(101, 102)),
    FixedLabel(9816, Same("A")), FixedLabel(1575, kCelsius, k200),
    // Units of the common parameters and the period.
    FixedLabel(9821, kHz), FixedLabel(9822, kSecond), FixedLabel(9823, kSecond), FixedLabel(9824, kHz),
    FixedLabel(9825, kSecond), FixedLabel(9826, kSecond), FixedLabel(9827, kSecond),
    // Terminal captions.
    FixedLabel(9835, Same("D  O  1")), FixedLabel(1580, Same("D  O  2"), Except(101, 104, 107)),
    FixedLabel(1580, Same("R L Y2"), Only(104)), FixedLabel(9836, Same("R  L  Y")),
    FixedLabel(9831, Same("D  I  1")), FixedLabel(9832, Same("D  I  2")), FixedLabel(9833, Same("D  I  3")),
    FixedLabel(9834, Same("D  I  4")), FixedLabel(1581, Same("D  I  5"), Except(107)),
    FixedLabel(1582, Same("D  I  6"), Except(107)), FixedLabel(1583, Same("D  I  7"), Except(101, 104, 107)),
    FixedLabel(1584, Same("D  I  8"), Except(101, 104, 107)),
};

// --- lamps and bars ---

constexpr uint32_t kGreen = 0x00C000, kGrey = 0xC8C8C8, kCharcoal = 0x404040, kRed = 0xE00000;
constexpr LampSpec MakeLamp(int id, int bit, uint32_t on, Models m = kAnyModel) {
  LampSpec l;
  l.id = id;
  l.valueId = bit < 7 ? kCpLampWord : kCpBarWord;
  l.bit = static_cast<uint8_t>(bit < 7 ? bit : bit - 7);
  l.models = m;
  l.onColor = on;
  l.offColor = kGrey;
  return l;
}
// Bars are bits 7.. of this table's numbering: DI1..DI8, DO1, DO2, RLY.
constexpr int Bar(int bit) { return bit + 7; }
constexpr LampSpec kLamps[] = {
    MakeLamp(kRunLampId, kRunLamp, kGreen),        MakeLamp(kStopLampId, kStopLamp, kCharcoal),
    MakeLamp(kForwardLampId, kForwardLamp, kGreen), MakeLamp(kReverseLampId, kReverseLamp, kGreen),
    MakeLamp(kJogLampId, kJogLamp, kGreen),        MakeLamp(kFaultLampId, kFaultLamp, kRed),
    MakeLamp(kCommLampId, kCommLamp, kRed),
    MakeLamp(1835, Bar(0), kGreen), MakeLamp(1836, Bar(1), kGreen), MakeLamp(1837, Bar(2), kGreen),
    MakeLamp(1838, Bar(3), kGreen), MakeLamp(1839, Bar(4), kGreen, Except(107)), MakeLamp(1840, Bar(5), kGreen, Except(107)),
    MakeLamp(2275, Bar(6), kGreen, Except(101, 104, 107)), MakeLamp(2276, Bar(7), kGreen, Except(101, 104, 107)),
    MakeLamp(1841, Bar(kDo1Bit), kGreen), MakeLamp(1842, Bar(kDo2Bit), kGreen, Except(101, 107)),
    MakeLamp(1843, Bar(kRlyBit), kGreen),
};

// --- plans ---

constexpr Lock kScopeLock[] = {Lock::ScopeOrTrace};

constexpr Step kOpen[] = {Do(Op::IfConnected), Read(0x010B, 2).Failing(Fail::Silent)};

constexpr Text2 kReadDone{"常用参数上载成功！", "Common parameters upload successfully!"};
constexpr Text2 kSetAllDone = Of(commtext::kDownloadDonePage);
constexpr Text2 kSetDone{"参数设置成功！", "Set successfully!"};

constexpr Step kRead[] = {Locks(kFaultLock), Locks(kScopeLock), Do(Op::Connected), Read(0x010B, 16),
                          Do(Op::MarkModified), Do(Op::Done)};

// The six singles (104, 200) or the two blocks; a failed write has shown
// its own message and ends the plan.
#define VELMORA_CP_SIX                                                          \
  Write(Io::Reported, 0x010D, 1, Fail::Silent).For(kSingles),                   \
      Write(Io::Reported, 0x010E, 1, Fail::Silent).For(kSingles),               \
      Write(Io::Reported, 0x010F, 1, Fail::Silent).For(kSingles),               \
      Write(Io::Reported, 0x0118, 1, Fail::Silent).For(kSingles),               \
      Write(Io::Reported, 0x0119, 1, Fail::Silent).For(kSingles),               \
      Write(Io::Reported, 0x011A, 1, Fail::Silent).For(kSingles)

constexpr Step kSetAll[] = {
    Locks(kFaultLock), Locks(kScopeLock), Do(Op::DashCheck), Do(Op::Validate), Do(Op::MarkModified),
    Do(Op::Connected), VELMORA_CP_SIX,
    Write(Io::Block, 0x010D, 3, Fail::Silent).For(kBlocks), Write(Io::Block, 0x0118, 3, Fail::Silent).For(kBlocks),
    Do(Op::Done)};

#define VELMORA_CP_SET_ONE(name, address)                                                                   \
  constexpr Step name[] = {Locks(kFaultLock), Locks(kScopeLock),   Do(Op::DashCheck),                       \
                           Do(Op::MarkModified), Do(Op::Connected), VELMORA_CP_SIX,                         \
                           Write(Io::Reported, address, 1, Fail::Silent).For(kBlocks), Do(Op::Done)}
VELMORA_CP_SET_ONE(kSetAccel, 0x010E);
VELMORA_CP_SET_ONE(kSetDecel, 0x010F);
VELMORA_CP_SET_ONE(kSetJogFreq, 0x0118);
VELMORA_CP_SET_ONE(kSetJogAccel, 0x0119);
VELMORA_CP_SET_ONE(kSetJogDecel, 0x011A);
// The target frequency is checked and taken first.
constexpr Step kSetTarget[] = {Locks(kFaultLock), Locks(kScopeLock), Do(Op::DashCheck), Do(Op::CheckRanges),
                               Do(Op::MarkModified), Do(Op::Connected), VELMORA_CP_SIX,
                               Write(Io::Reported, 0x010D, 1, Fail::Silent).For(kBlocks), Do(Op::Done)};
constexpr Step kApply[] = {CheckRangeOf(kCpPeriod), Hook(PeriodApplied)};

// The commands: connection, scope or trace, fault (not the reset), the
// command sources, the write.
constexpr Step kForward[] = {Do(Op::Connected), Locks(kScopeLock), Locks(kFaultLock),
                             ReadVariable(0x0200, kF200Variable), RefuseIf(StartSourceRefuses, kF200Refused),
                             ReadVariable(0x0202, kF202Variable), RefuseIf(ForwardRefused, kF202Refused),
                             WriteWord(Io::Broadcast, kControlWord, 1)};
constexpr Step kReverse[] = {Do(Op::Connected), Locks(kScopeLock), Locks(kFaultLock),
                             ReadVariable(0x0200, kF200Variable), RefuseIf(StartSourceRefuses, kF200Refused),
                             ReadVariable(0x0202, kF202Variable), RefuseIf(ReverseRefused, kF202Refused),
                             WriteWord(Io::Broadcast, kControlWord, 2)};
constexpr Step kDecel[] = {Do(Op::Connected), Locks(kScopeLock), Locks(kFaultLock),
                           ReadVariable(0x0201, kF201Variable), RefuseIf(StopSourceRefuses, kF201Refused),
                           WriteWord(Io::Broadcast, kControlWord, 3)};
constexpr Step kCoast[] = {Do(Op::Connected), Locks(kScopeLock), Locks(kFaultLock),
                           ReadVariable(0x0201, kF201Variable), RefuseIf(StopSourceRefuses, kF201Refused),
                           WriteWord(Io::Broadcast, kControlWord, 4)};
// Run reads F202 only for the lamp it lights.
constexpr Step kRun[] = {Do(Op::Connected), Locks(kScopeLock), Locks(kFaultLock),
                         ReadVariable(0x0200, kF200Variable), RefuseIf(StartSourceRefuses, kF200Refused),
                         ReadVariable(0x0202, kF202Variable), WriteWord(Io::Broadcast, kControlWord, 8)};
constexpr Step kReset[] = {Do(Op::Connected), Locks(kScopeLock), WriteWord(Io::Broadcast, kControlWord, 9),
                           Hook(ResetClearsFault)};

constexpr Plan Button(int button, std::span<const Step> steps, Text2 tip, Text2 done = {}) {
  Plan p;
  p.button = button;
  p.steps = steps;
  p.tip = tip;
  p.done = done;
  return p;
}

// A button that stops the drive.
constexpr Plan StopButton(int button, std::span<const Step> steps, Text2 tip) {
  Plan p = Button(button, steps, tip);
  p.stop = true;
  return p;
}

// A set-one button: its caption names the parameter it sets.
constexpr Plan SetOne(int button, std::span<const Step> steps, Text2 tip, Text2 caption) {
  Plan p = Button(button, steps, tip, kSetDone);
  p.caption = caption;
  return p;
}

constexpr Plan kUploads[] = {Button(kCpRead, kRead, Text2{"常用参数读取", "Common Parameter Read"}, kReadDone)};
constexpr Plan kDownloads[] = {Button(kCpSetAll, kSetAll, Text2{"常用参数设置", "Common Parameter Set"}, kSetAllDone)};
constexpr Plan kCommands[] = {
    SetOne(kCpSetAccel, kSetAccel, Text2{"加速时间设置", "Common Parameter Set"}, Text2{"加速时间设置", "Acc Time Set"}),
    SetOne(kCpSetDecel, kSetDecel, Text2{"减速时间设置", "Common Parameter Set"}, Text2{"减速时间设置", "Dec Time Set"}),
    SetOne(kCpSetJogFreq, kSetJogFreq, Text2{"点动频率设置", "Common Parameter Set"},
           Text2{"点动频率设置", "Jog Freq Set"}),
    SetOne(kCpSetJogAccel, kSetJogAccel, Text2{"点动加速时间设置", "Common Parameter Set"},
           Text2{"点动加速时间设置", "Jog Acc Time Set"}),
    SetOne(kCpSetJogDecel, kSetJogDecel, Text2{"点动减速时间设置", "Common Parameter Set"},
           Text2{"点动减速时间设置", "Jog Dec Time Set"}),
    Button(kCpSetTarget, kSetTarget, Text2{"目标频率设置", "Freq Set"}, kSetDone),
    Button(kCpApply, kApply, Text2{"应 用", "Apply"}),
    Button(kCpForwardRun, kForward, kCaptionForwardRun),
    Button(kCpReverseRun, kReverse, kCaptionReverseRun),
    StopButton(kCpDecelStop, kDecel, kCaptionDecelStop),
    StopButton(kCpCoastStop, kCoast, kCaptionCoastStop),
    Button(kCpRun, kRun, kCaptionRun),
    Button(kCpFaultReset, kReset, kCaptionFaultReset),
};

constexpr Text2 kJogReadFailed{"通讯失败，请重试！", "Communication fail,please re-try"};
constexpr Step kForwardJogPress[] = {Do(Op::Connected), Locks(kScopeLock), Locks(kFaultLock),
                                     ReadVariable(0x0200, kF200Variable).FailingWith(kJogReadFailed),
                                     RefuseIf(StartSourceRefuses, kF200Refused),
                                     WriteWord(Io::Broadcast, kControlWord, 5)};
constexpr Step kReverseJogPress[] = {Do(Op::Connected), Locks(kScopeLock), Locks(kFaultLock),
                                     ReadVariable(0x0200, kF200Variable).FailingWith(kJogReadFailed),
                                     RefuseIf(StartSourceRefuses, kF200Refused),
                                     WriteWord(Io::Broadcast, kControlWord, 10)};
// A release checks nothing but the connection: a jog must always be ended.
constexpr Step kForwardJogRelease[] = {Do(Op::Connected), WriteWord(Io::Broadcast, kControlWord, 6)};
constexpr Step kReverseJogRelease[] = {Do(Op::Connected), WriteWord(Io::Broadcast, kControlWord, 11)};
constexpr HoldSpec kHolds[] = {
    {kCpForwardJog, kForwardJogPress, kForwardJogRelease, {}, kCaptionForwardJog, kCaptionForwardJog},
    {kCpReverseJog, kReverseJogPress, kReverseJogRelease, {}, kCaptionReverseJog, kCaptionReverseJog},
};

// --- layout ---

// 1 lamps, 2 status rows, 3 terminals, 4 common parameters, 5 commands,
// 6 the scan. The lamps with the scan beside them on top; the status rows
// down the left; the terminals across the rest, the common parameters and
// the commands below them.
constexpr GroupSpec kGroups[] = {Group(1, 0, 0, 1115).Span(1, 2), Group(6, 0, 2, 1574),
                                 Group(2, 1, 0, 1116).Span(2, 1), Group(3, 1, 1, 1572).Span(1, 2),
                                 Group(4, 2, 1, 1130),            Group(5, 2, 2, 1573)};
constexpr CellSpec kCells[] = {
    // Lamps over their captions; the jog lamp apart at the end.
    LampAt(kRunLampId, 1, 0, 0), LampAt(kStopLampId, 1, 0, 1), LampAt(kForwardLampId, 1, 0, 2),
    LampAt(kReverseLampId, 1, 0, 3), LampAt(kFaultLampId, 1, 0, 4), LampAt(kCommLampId, 1, 0, 5),
    LampAt(kJogLampId, 1, 0, 6),
    LabelAt(1565, 1, 1, 0), LabelAt(1566, 1, 1, 1), LabelAt(1567, 1, 1, 2), LabelAt(1568, 1, 1, 3),
    LabelAt(1570, 1, 1, 4), LabelAt(1571, 1, 1, 5), LabelAt(1569, 1, 1, 6),
    // Status rows: caption, value, unit.
    LabelAt(1117, 2, 0, 0), ControlAt(1876, 2, 0, 1), LabelAt(9811, 2, 0, 2),
    LabelAt(1118, 2, 1, 0), ControlAt(1805, 2, 1, 1), LabelAt(9813, 2, 1, 2),
    LabelAt(1119, 2, 2, 0), ControlAt(1806, 2, 2, 1), LabelAt(1588, 2, 2, 2),
    LabelAt(1120, 2, 3, 0), ControlAt(1807, 2, 3, 1), LabelAt(9816, 2, 3, 2),
    LabelAt(1121, 2, 4, 0), ControlAt(1869, 2, 4, 1), LabelAt(9812, 2, 4, 2),
    LabelAt(1122, 2, 5, 0), ControlAt(1791, 2, 5, 1), LabelAt(9814, 2, 5, 2),
    LabelAt(1124, 2, 6, 0), ControlAt(1810, 2, 6, 1), LabelAt(9815, 2, 6, 2),
    LabelAt(1125, 2, 7, 0), ControlAt(1811, 2, 7, 1), LabelAt(1585, 2, 7, 2),
    LabelAt(1126, 2, 8, 0), ControlAt(1793, 2, 8, 1), LabelAt(1587, 2, 8, 2),
    LabelAt(1127, 2, 9, 0), ControlAt(1873, 2, 9, 1), LabelAt(1576, 2, 9, 2).For(k200),
    LabelAt(1578, 2, 9, 2).For(kNot200),
    LabelAt(1129, 2, 10, 0), ControlAt(1795, 2, 10, 1), LabelAt(1577, 2, 10, 2).For(k200),
    LabelAt(1579, 2, 10, 2).For(kNot200),
    LabelAt(1123, 2, 11, 0), ControlAt(1871, 2, 11, 1), LabelAt(1575, 2, 11, 2),
    // Terminal bars over their captions: DO1, DO2, RLY, then DI1-DI8.
    LampAt(1841, 3, 0, 0), LampAt(1842, 3, 0, 1), LampAt(1843, 3, 0, 2),
    LampAt(1835, 3, 0, 3), LampAt(1836, 3, 0, 4), LampAt(1837, 3, 0, 5), LampAt(1838, 3, 0, 6),
    LampAt(1839, 3, 0, 7), LampAt(1840, 3, 0, 8), LampAt(2275, 3, 0, 9), LampAt(2276, 3, 0, 10),
    LabelAt(9835, 3, 1, 0), LabelAt(1580, 3, 1, 1), LabelAt(9836, 3, 1, 2),
    LabelAt(9831, 3, 1, 3), LabelAt(9832, 3, 1, 4), LabelAt(9833, 3, 1, 5), LabelAt(9834, 3, 1, 6),
    LabelAt(1581, 3, 1, 7), LabelAt(1582, 3, 1, 8), LabelAt(1583, 3, 1, 9), LabelAt(1584, 3, 1, 10),
    // Common parameters with their set buttons; Read above the values, Set
    // all above the set buttons.
    ControlAt(kCpRead, 4, 0, 1), ControlAt(kCpSetAll, 4, 0, 2),
    FieldAt(kCpTarget, 4, 1), ControlAt(kCpSetTarget, 4, 1, 2),
    FieldAt(kCpAccel, 4, 2), ControlAt(kCpSetAccel, 4, 2, 2),
    FieldAt(kCpDecel, 4, 3), ControlAt(kCpSetDecel, 4, 3, 2),
    FieldAt(kCpJogFreq, 4, 4), ControlAt(kCpSetJogFreq, 4, 4, 2),
    FieldAt(kCpJogAccel, 4, 5), ControlAt(kCpSetJogAccel, 4, 5, 2),
    FieldAt(kCpJogDecel, 4, 6), ControlAt(kCpSetJogDecel, 4, 6, 2),
    // Commands in three rows of two, the jog buttons below.
    ControlAt(kCpForwardRun, 5, 0, 0), ControlAt(kCpReverseRun, 5, 0, 1),
    ControlAt(kCpDecelStop, 5, 1, 0), ControlAt(kCpCoastStop, 5, 1, 1),
    ControlAt(kCpRun, 5, 2, 0), ControlAt(kCpFaultReset, 5, 2, 1),
    ControlAt(kCpForwardJog, 5, 3, 0), ControlAt(kCpReverseJog, 5, 3, 1),
    // The scan: Scan and Apply, the period under them.
    ControlAt(kCpScan, 6, 0, 0), ControlAt(kCpApply, 6, 0, 1), FieldAt(kCpPeriod, 6, 1),
};

// The six commands and Scan at 84 x 32 dialog units, the jog buttons at
// 83 x 30; the read, set and apply buttons as their captions need.
constexpr ButtonSize kButtonSizes[] = {
    {kCpForwardRun, {84, 32}}, {kCpReverseRun, {84, 32}}, {kCpDecelStop, {84, 32}}, {kCpCoastStop, {84, 32}},
    {kCpRun, {84, 32}},        {kCpFaultReset, {84, 32}}, {kCpScan, {84, 32}},
    {kCpForwardJog, {83, 30}}, {kCpReverseJog, {83, 30}},
};

}  // namespace
}  // namespace control_panel_page

const PageDescriptor kControlPanelPage{.formClass = "CCPFormView",
                                       .textKey = "CP",
                                       .rows = 33,
                                       .dialogTemplate = 716,
                                       .labels = control_panel_page::kLabels,
                                       .values = control_panel_page::kValues,
                                       .uploads = control_panel_page::kUploads,
                                       .downloads = control_panel_page::kDownloads,
                                       .commands = control_panel_page::kCommands,
                                       .openFlagKind = 128,
                                       .lamps = control_panel_page::kLamps,
                                       .openSteps = control_panel_page::kOpen,
                                       .hooks = &control_panel_page::kHooks,
                                       .groups = control_panel_page::kGroups,
                                       .cells = control_panel_page::kCells,
                                       .extension = MakeControlPanel,
                                       .holds = control_panel_page::kHolds,
                                       .rangeOrder = control_panel_page::kRangeOrder,
                                       .buttonSizes = control_panel_page::kButtonSizes};

}  // namespace pages::inverter
