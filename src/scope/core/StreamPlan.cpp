/*
 * Every answer here is computed from plain settings; nothing touches the drive or keeps state
 * between calls. A press of the run button is put to the refusal checks, which stop at the first
 * reason found; a start then takes its steps and poll timing from here, and the end of the run its
 * stop steps. The position in a returned vector is the order of execution, so moving a push_back
 * changes what the drive sees. Starts and polls branch on the family, while the button's stop
 * writes are chosen by product line.
 */
#include "scope/core/StreamPlan.h"

#include "comm/core/CommTexts.h"
#include "core/LockTable.h"
#include "core/NumberText.h"
#include "scope/core/ScopeTexts.h"

#include <algorithm>

namespace scope {

namespace {

StreamStep Single(StreamStep::Op op, uint16_t address, uint16_t value, int tries = 1) {
  StreamStep s;
  s.op = op;
  s.address = address;
  s.value = value;
  s.tries = tries;
  return s;
}

// Looks at all four objects, hidden channels included: with the default objects 0, 1, 2, 3 a test
// for 3 or 4 holds even when channel 4 is not shown.
bool AnyObject(const StreamSettings& s, bool (*test)(uint32_t)) {
  return std::any_of(s.objects.begin(), s.objects.end(), test);
}

// 0x2101 := 1: three quiet tries, then one write that reports.
StreamStep StreamOn() {
  StreamStep s = Single(StreamStep::Op::Write, 0x2101, 1);
  s.quietTries = 3;
  return s;
}

// values[i] is meant for address + i, so the position in the list picks the register.
StreamStep InverterBlock(uint16_t address, std::vector<uint16_t> values) {
  StreamStep s;
  s.op = StreamStep::Op::Block;
  s.address = address;
  s.values = std::move(values);
  s.failure = ScopeText(commtext::kCommError);
  return s;
}

using runtime::Lock;

// A stop waits for the monitors and IO forcing; a start for those first,
// then for the drive, in this order.
constexpr Lock kRunStop[] = {Lock::StatusScan, Lock::IoMonitor, Lock::IoForce};
constexpr Lock kRunStart[] = {Lock::StatusScan, Lock::IoMonitor, Lock::IoForce,
                              Lock::Connected,  Lock::Fault,     Lock::OtherOperation};

runtime::LockInput LockInputOf(const RunButtonState& s) {
  runtime::LockInput in;
  in.flags.statusMonitorRunning = s.statusMonitor;
  in.flags.ioMonitorRunning = s.ioMonitor;
  in.flags.ioForceMode = s.ioForce;
  in.flags.driveConnected = s.driveConnected;
  in.flags.driveFault = s.driveFault;
  in.flags.jogOrTuneRunning = s.jogOrHoming;
  return in;
}

}  // namespace

std::optional<msg::Bilingual> RunStopRefusal(const RunButtonState& s) { return runtime::Refusal(kRunStop, LockInputOf(s)); }

std::optional<msg::Bilingual> RunStartRefusal(const RunButtonState& s) {
  if (auto r = runtime::Refusal(kRunStart, LockInputOf(s))) return r;
  // Both conditions must hold: RTU at 38400 is refused, and so is TCP at 115200.
  if (s.baud < 57600 || s.protocol != 1)
    return ScopeText(commtext::kScopeLinkTooSlow.zh, commtext::kScopeLinkTooSlow.en);
  if (!s.anyChannelShown)
    return ScopeText(commtext::kSetChannelObjects.zh, commtext::kSetChannelObjects.en);
  if (!PeriodOfText(s.periodText))
    return ScopeText("采样时间范围为20～500!", "The range of the sampling time is 20～500!");
  // The page offers no run for a model without oscilloscope; a press that
  // still arrives starts nothing.
  if (ObjectCount(s.family) == 0)
    return ScopeText("当前驱动器没有示波器！", "This drive has no oscilloscope!");
  return std::nullopt;
}

std::optional<int> PeriodOfText(const QString& text) {
  const std::optional<int64_t> v = ParseIntegerText(text);
  // Compared while still 64 bits wide, so a huge number cannot wrap into the range through the
  // cast.
  if (!v || *v < kMinPollPeriodMs || *v > kMaxPollPeriodMs) return std::nullopt;
  return static_cast<int>(*v);
}

std::vector<StreamStep> StreamStartSteps(const StreamSettings& s) {
  std::vector<StreamStep> steps;
  const auto word = [](uint32_t v) { return static_cast<uint16_t>(v); };
  switch (s.family) {
    case Family::Servo: {
      const msg::Bilingual failed = ScopeText("通讯失败,请重新连接!", "Communication failed, please reconnect!");
      for (int k = 1; k <= kChannels; ++k) {
        if (!s.shown[static_cast<std::size_t>(k - 1)]) continue;
        // The register follows the channel number, not the count of shown ones: with channels 1
        // and 3 shown, 0x0051 and 0x0053 are written, and object 0 goes out as 1.
        StreamStep w = Single(StreamStep::Op::ServoWriteQuiet, static_cast<uint16_t>(0x0050 + k),
                              word(s.objects[static_cast<std::size_t>(k - 1)] + 1));
        w.failure = failed;
        steps.push_back(w);
      }
      StreamStep on = Single(StreamStep::Op::ServoWriteQuiet, 0x005E, 3);
      on.failure = failed;
      steps.push_back(on);
      if (AnyObject(s, [](uint32_t o) { return o == 3 || o == 4; })) {
        StreamStep unit = Single(StreamStep::Op::ServoWriteQuiet, 0x005A, s.speedUnit);
        unit.failure = ScopeText("通讯失败!", "Communication failed!");
        steps.push_back(unit);
      }
      break;
    }
    case Family::Inverter100: {
      if (AnyObject(s, [](uint32_t o) { return o > 15; })) {
        // Queued ahead of the writes, so a failed read ends the start before any register has been
        // changed.
        StreamStep read = Single(StreamStep::Op::ReadRatedCurrent, 0x0803, 0);
        read.failure = ScopeText(commtext::kCommErrorCheck);
        steps.push_back(read);
      }
      steps.push_back(Single(StreamStep::Op::Write, 0x2100, 2));
      steps.push_back(InverterBlock(0x2102, {s.periodMs, word(s.objects[0]), word(s.objects[1]), word(s.objects[2]),
                                             word(s.objects[3]), s.triggerObject, 0, 0}));
      steps.push_back(StreamOn());
      break;
    }
    case Family::Inverter106:
      // The layout of model 100 with the write to 0x2100 folded in, so the period still lands on
      // 0x2102. The 1 lands on 0x2101, which StreamOn then writes again by itself.
      steps.push_back(InverterBlock(0x2100, {2, 1, s.periodMs, word(s.objects[0]), word(s.objects[1]),
                                             word(s.objects[2]), word(s.objects[3]), s.triggerObject, 0, 0}));
      steps.push_back(StreamOn());
      break;
    case Family::Drive200:
    case Family::None: break;
  }
  return steps;
}

std::vector<StreamStep> StreamStopSteps(Family f, uint8_t productLine, StreamStop stop, bool driveConnected) {
  std::vector<StreamStep> steps;
  // The button path does not look at driveConnected, while the page-close path goes by family and
  // ignores productLine.
  if (stop == StreamStop::Button) {
    if (f == Family::Drive200 || f == Family::None) return steps;
    if (productLine == 1)
      steps.push_back(Single(StreamStep::Op::WriteQuiet, 0x2100, 0, 5));
    else
      steps.push_back(Single(StreamStep::Op::ServoWriteQuiet, 0x005E, 0, 3));
    return steps;
  }
  if (!driveConnected) return steps;
  if (const std::optional<PageCloseWrite> w = PageCloseWriteOf(f))
    steps.push_back(
        Single(w->servo ? StreamStep::Op::ServoWriteQuiet : StreamStep::Op::WriteQuiet, w->address, 0, w->tries));
  return steps;
}

// The ranges meet in jumps: 30 gives 35 but 31 gives 46, 99 gives 114 but 100 gives 125, and 201
// gives 231. A p below 20 also takes the last line.
int InverterTickMs(int p) {
  if (p >= 20 && p <= 30) return 35;
  if (p >= 31 && p <= 99) return p + 15;
  if (p >= 100 && p <= 200) return p + 25;
  return p + 30;
}

PollTiming PollTimingOf(Family f, int periodMs, const std::array<int, kChannels>& objects,
                        const std::array<bool, kChannels>& shown, bool rtuAt57600) {
  PollTiming t;
  t.periodMs = periodMs;
  switch (f) {
    case Family::Servo: t.tickMs = periodMs; break;
    case Family::Inverter100:
    case Family::Inverter106: t.tickMs = InverterTickMs(periodMs); break;
    case Family::Drive200:
      t.shortFrame = UsesShortFrame(objects, shown);
      // The period itself is replaced, not just the tick: a requested 100 becomes 20 or 35, so
      // callers must read periodMs back from the result.
      if (rtuAt57600) t.periodMs = t.shortFrame ? 20 : 35;
      t.tickMs = t.periodMs;
      break;
    case Family::None: return t;
  }
  // Must follow the switch, since the family 200 case sets shortFrame; the other families pass its
  // default.
  t.poll = StreamPollOf(f, t.shortFrame);
  return t;
}

}  // namespace scope
