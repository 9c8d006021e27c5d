/*
 * Turns numeric alarm and fault codes into display text by two routes. Servo codes and general
 * inverter codes are clamped to a table slot, and the language then picks one of two parallel
 * tables. Models 106 and 200 instead map the fault byte through range lists to a row number, which
 * is looked up in the caption rows the caller passes in. Nothing here keeps state: the tables are
 * constant and each result is a fresh string or a small value struct.
 */
#include "monitor/model/AlarmTexts.h"

#include <algorithm>

namespace monitor {

// The position in the list is the alarm code, so removing or inserting an entry shifts every later
// text. One entry too many fails to compile, but one too few compiles and leaves an empty view in
// the last slot, which is where codes beyond the table land.
const std::array<std::u16string_view, kServoAlarmSlots> g_ServoAlarmTexts_CH = {
    u"",
    u"过流(AL-01)",
    u"过压(AL-02)",
    u"欠压(AL-03)",
    u"硬件错误(AL-04)",
    u"电角度识别错误(AL-05)",
    u"过载(AL-06)",
    u"超速(AL-07)",
    u"保留(AL-08)",
    u"位置环跟踪误差过大(AL-09)",
    u"编码器故障(AL-10)",
    u"紧急停止(AL-11)",
    u"驱动器过热(AL-12)",
    u"主电路电源缺相(AL-13)",
    u"能耗制动错误(AL-14)",
    u"保留(AL-15)",
    u"输入端子设置重复(AL-16)",
    u"编码器断线(AL-17)",
    u"转动惯量识别错误(AL-18)",
    u"编码器电池警告(AL-19)",
    u"电机eerom未初始化(AL-20)",
    u"AD零飘过大(AL-21)",
    u"保留(AL-22)",
    u"UVW断线(AL-23)",
    u"编码器电池报警(AL-24)",
    u"电机过热(AL-25)",
    u"温度断线(AL-26)",
    u"超程保护(AL-27)",
    u"EEROM错误(AL-28)",
    u"漏电保护(AL-29)",
    u"堵转保护(AL-30)",
    u"全闭环混合误差(AL-31)",
    u"龙门同步错误(AL-32)",
    u"电子凸轮错误(AL-33)",
    u"PLC指令错误(AL-34)",
    u"原点超时(AL-35)",
    u"参数拷贝错误(AL-36)",
    u"总线断线保护(AL-37)",
    u"未识别",
};

// Must stay in step with the Chinese table slot for slot, because the same slot number indexes
// both.
const std::array<std::u16string_view, kServoAlarmSlots> g_ServoAlarmTexts_EG = {
    u"",
    u"Overcurrent(AL-01)",
    u"Overvlotage(AL-02)",
    u"Undervoltage(AL-03)",
    u"Hardware failure(AL-04)",
    u"Electric angle recognition error(AL-05)",
    u"Overload(AL-06)",
    u"Overspeed(AL-07)",
    u"Reserved(AL-08)",
    u"Position loop trace error overflow(AL-09)",
    u"Encoder abnormal(AL-10)",
    u"Emergency stop(AL-11)",
    u"Servo drive overheat(AL-12)",
    u"Power supply phase loss of main circuit(AL-13)",
    u"Energy consumption error(AL-14)",
    u"Reserved(AL-15)",
    u"Wrong setting of input terminal(AL-16)",
    u"Disconnection of encoder line(AL-17)",
    u"Rotation inertia recognition wrong(AL-18)",
    u"Alarm of encoder battery(AL-19)",
    u"Uninitialized of E2ROM(AL-20)",
    u"AD zero drift across(AL-21)",
    u"Reserved(AL-22)",
    u"UVW disconnection(AL-23)",
    u"Battery undervoltage(AL-24)",
    u"Motor overheating(AL-25)",
    u"Temperature disconnection(AL-26)",
    u"Overtravel(AL-27)",
    u"E2ROM error(AL-28)",
    u"Ground protection(AL-29)",
    u"Motor locked-rotor protection(AL-30)",
    u"Mixed error of full closed-loop(AL-31)",
    u"Synchronism error of gantry(AL-32)",
    u"Electronic cam error(AL-33)",
    u"PLC command error(AL-34)",
    u"Home searching is overtime(AL-35)",
    u"Parameter copy error(AL-36)",
    u"Bus line break protection(AL-37)",
    u"Unidentified",
};

// Placeholder entries hold their place so that later codes keep their own index: 35 has to reach
// the PTC text although 33 and 34 are only reserved.
const std::array<std::u16string_view, kInverterFaultSlots> g_InverterFaultTexts_CH = {
    u"",                       // 0
    u"密码错误(Err1/Err0)",    // 1
    u"过电流(OC)",
    u"过电压(OE)",
    u"输入缺相(PF1)",
    u"变频器过载(OL1)",        // 5
    u"输入欠电压(LU)",
    u"变频器过热(OH)",
    u"电机过载(OL2)",
    u"外部干扰(Err)",
    u"上电时间到达(LL)",       // 10
    u"外部故障(ESP)",
    u"运行前电流故障(Err3)",
    u"参数测量错误(Err2)",
    u"接触器故障(CB)",
    u"电流检测故障(Err4)",     // 15
    u"过流保护1(OC1)",
    u"输出缺相(PF0)",
    u"断线保护(AErr)",
    u"欠载保护(EP3)",
    u"欠载保护(EP/EP2)",       // 20
    u"断线保护(PP)",
    u"压力控制保护(nP)",
    u"PID参数设置错误(Err5)",
    u"休眠保护(SLP)",
    u"保留",                   // 25
    u"接地保护(GP)",
    u"编码器故障(PG)",
    u"保留",
    u"保留",
    u"保留",                   // 30
    u"保留",
    u"PMSM失调故障(PCE)",
    u"保留",
    u"保留",
    u"PTC过热保护(OH1)",       // 35
    u"保留",
    u"保留",
    u"保留",
    u"保留",
    u"保留",                   // 40
    u"保留",
    u"频率跟随异常(Er42)",
    u"频率方向异常(Er43)",
    u"从机掉站故障(Er44)",
    u"通信超时故障(CE)",       // 45
    u"保留",
    u"EEPROM读写故障(EEEP)",
    u"保留",
    u"看门狗故障(Err6)",
    u"oPEn故障(oPEn)",         // 50
    u"快速限流故障(FCL)",
    u"掉载故障(LOSE)",
    u"面板断线故障",
    u"保留",
    u"保留",                   // 55
    u"保留",
    u"保留",
    u"保留",
    u"保留",
    u"保留",                   // 60
    u"保留",
    u"保留",
    u"保留",
    u"保留",
    u"保留",                   // 65
    u"保留",
    u"霍尔过流(OC2)",
    u"未识别",                 // 68
};

const std::array<std::u16string_view, kInverterFaultSlots> g_InverterFaultTexts_EG = {
    u"",                                          // 0
    u"Wrong password(Err1/Err0)",                 // 1
    u"Over current(OC)",
    u"Over voltage(OE)",
    u"Input Phase loss(PF1)",
    u"Inverter Overload(OL1)",                    // 5
    u"Under voltage(LU)",
    u"Radiator Overheat(OH)",
    u"Motor Overload(OL2)",
    u"External fault(Err)",
    u"Power up time arrival(LL)",                 // 10
    u"Emergency stop(ESP)",
    u"Current malfunction before running(Err3)",
    u"Parameters tuning wrong(Err2)",
    u"Contactor fault(CB)",
    u"Current Sample Fault(Err4)",                // 15
    u"Over current1(OC1)",
    u"Output Phase loss(PF0)",
    u"Line disconnected(AErr)",
    u"Under load(EP3)",
    u"Under load(EP/EP2)",                        // 20
    u"Line disconnected(PP)",
    u"Pressure control(nP)",
    u"PID parameters fault(Err5)",
    u"Dormant fault(SLP)",
    u"Reserved",                                  // 25
    u"Groud  protection(GP)",
    u"Encoder fault(PG)",
    u"Reserved",
    u"Reserved",
    u"Reserved",                                  // 30
    u"Reserved",
    u"PMSM distuning fault(PCE)",
    u"Reserved",
    u"Reserved",
    u"PTC overheat protection(OH1)",              // 35
    u"Reserved",
    u"Reserved",
    u"Reserved",
    u"Reserved",
    u"Reserved",                                  // 40
    u"Reserved",
    u"Freq follow abnormal(Er42)",
    u"Freq dir abnormal(Er43)",
    u"Slave lose station(Er44)",
    u"Communication timeout error(CE)",           // 45
    u"Reserved",
    u"EEPROM read/write fault(EEEP)",
    u"Reserved",
    u"Watchdog fault(Err6)",
    u"oPEn Err(oPEn)",                            // 50
    u"Current limit fault(FCL)",
    u"Load loss fault(LOSE)",
    u"Keypad disconnection protection",
    u"Reserved",
    u"Reserved",                                  // 55
    u"Reserved",
    u"Reserved",
    u"Reserved",
    u"Reserved",
    u"Reserved",                                  // 60
    u"Reserved",
    u"Reserved",
    u"Reserved",
    u"Reserved",
    u"Reserved",                                  // 65
    u"Reserved",
    u"Sensor over current(OC2)",
    u"Unidentified",                              // 68
};

namespace {

// The view's length is passed along, so no terminator is needed, and QString copies the
// characters. The cast relies on QChar having the size and layout of char16_t.
QString ToQString(std::u16string_view s) {
  return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

// A run of fault bytes that names consecutive caption rows.
struct RowRange {
  // Both ends are inclusive.
  uint8_t first;
  uint8_t last;
  int firstRow;
};

// The rows run on without a gap although the bytes do not: 1-8 fill rows 18-25, then 10-11 fill
// 26-27. Widening a range therefore moves the start row of all later ones, and the caption rows
// must be laid out to match.
constexpr RowRange kModel200Rows[] = {
    {1, 8, 18}, {10, 11, 26}, {13, 16, 28}, {55, 60, 32}, {100, 112, 38},
};
// The row right after the last mapped one, since byte 112 gives 38 + 12 = 50.
constexpr int kModel200OtherRow = 51;

// A lone byte is a range with equal ends, as for 10 and 47. Bytes in the gaps, such as 4 or 9,
// match nothing and get no row.
constexpr RowRange kModel106Rows[] = {
    {1, 3, 82},   {5, 8, 85},   {10, 10, 89},  {12, 18, 90},  {26, 27, 97},
    {35, 38, 99}, {41, 43, 103}, {47, 47, 106}, {70, 73, 107},
};

// N is deduced from the array, so one search serves both lists despite their different lengths.
template <std::size_t N>
std::optional<int> FindRow(const RowRange (&ranges)[N], uint8_t code) {
  // The first match wins, so ranges within a list must not overlap; their order is otherwise free.
  for (const RowRange& r : ranges) {
    // For model 200, byte 57 falls in 55-60, which starts at row 32, and gives 32 + (57 - 55) =
    // 34.
    if (code >= r.first && code <= r.last) return r.firstRow + (code - r.first);
  }
  return std::nullopt;
}

}  // namespace

// The comparison is made in int because the code and the slot count differ in type. Code 37 keeps
// slot 37, while 38 and 500 both give 38, so the result is a valid index for any code.
int ServoAlarmSlot(uint16_t code) { return std::min<int>(code, kServoAlarmSlots - 1); }
int InverterFaultSlot(uint8_t code) { return std::min<int>(code, kInverterFaultSlots - 1); }

// An empty text and nullopt mean different things: code 0 yields a present but empty string, which
// clears the caller's text, while an unsupported language yields nullopt, which leaves it alone.
std::optional<QString> ServoAlarmText(uint16_t code, uint8_t language) {
  const auto slot = static_cast<std::size_t>(ServoAlarmSlot(code));
  if (language == 0) return ToQString(g_ServoAlarmTexts_CH[slot]);
  if (language == 1) return ToQString(g_ServoAlarmTexts_EG[slot]);
  return std::nullopt;
}

std::optional<QString> InverterFaultText(uint8_t code, uint8_t language) {
  const auto slot = static_cast<std::size_t>(InverterFaultSlot(code));
  if (language == 0) return ToQString(g_InverterFaultTexts_CH[slot]);
  if (language == 1) return ToQString(g_InverterFaultTexts_EG[slot]);
  return std::nullopt;
}

ModelFaultRef Model200FaultRef(uint8_t code) {
  // Zero has to be caught first: no range contains it, so it would otherwise fall through to the
  // catch-all row and show a fault where none is recorded.
  if (code == 0) return {};
  return {ModelFaultRef::Kind::Row, FindRow(kModel200Rows, code).value_or(kModel200OtherRow)};
}

ModelFaultRef Model106FaultRef(uint8_t code) {
  // Without this early exit a zero byte would be reported as not defined, as it lies in no range.
  if (code == 0) return {};
  if (const std::optional<int> row = FindRow(kModel106Rows, code)) return {ModelFaultRef::Kind::Row, *row};
  return {ModelFaultRef::Kind::NotDefined, -1};
}

// Check this before calling ModelFaultText, which does not reject other models itself.
bool HasModelFaultRows(uint16_t model) { return model == 106 || model == 200; }

QString ModelFaultText(uint16_t model, uint8_t code, const QStringList& captionRows) {
  // Any model other than 200 is treated as 106 here.
  const ModelFaultRef ref = model == 200 ? Model200FaultRef(code) : Model106FaultRef(code);
  switch (ref.kind) {
    case ModelFaultRef::Kind::Empty: return {};
    case ModelFaultRef::Kind::NotDefined: return QStringLiteral("Not defined");
    // QStringList::value returns an empty string for an index outside the list, so a short caption
    // list does not cause an out-of-range access.
    case ModelFaultRef::Kind::Row: return captionRows.value(ref.row);
  }
  return {};
}

}  // namespace monitor
