/*
 * Drives a panel of status texts, lamps and bar bits, fed by a periodic register scan and by the
 * results of command buttons. Scan() starts the clock, Tick() reads 32 registers and returns
 * closures, and the delivered closure calls Show(), which updates the page. Ended() and
 * HoldEnded() set lamps from command results, but leave the running state to the scan while it is
 * on. The jog flag is shared by both paths, so a scan repaint keeps the jog lamp lit. Close() must
 * come before the panel goes away, and the destructor calls it.
 */
#include "pages/inverter/model/ControlPanel.h"

#include "comm/CloudTunnel.h"
#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"
#include "comm/core/CommTexts.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "monitor/model/MonitorLocks.h"
#include "monitor/model/StatusEngine.h"
#include "pages/engine/model/SettingPage.h"
#include "platform/MessageService.h"
#include "project/ProjectNames.h"

#include <algorithm>

namespace pages::inverter {

namespace {

// Only the low byte counts: a variable holding 0x0103 yields 3. The index is not checked, so it
// must lie inside env.variables.
uint8_t Low(const PageEnv& env, int variable) {
  return static_cast<uint8_t>(env.variables[static_cast<std::size_t>(variable)] & 0xFF);
}

void Say(const char* zh, const char* en) {
  msg::Say(g_LanguageType.load(), QString::fromUtf8(zh), QString::fromUtf8(en));
}
void Say(const commtext::Text& t) { Say(t.zh, t.en); }

constexpr uint32_t Bit(int b) { return 1u << b; }

// The status rows in the page's order: frequency, bus voltage, speed,
// current, output voltage, drive temperature, AI1-AI3, AO1, AO2, motor
// temperature.
constexpr StatusRow kRows[] = {
    {1876, 1117, 3, 0},    {1805, 1118, 4, 0},    {1806, 1119, 5, 1588}, {1807, 1120, 6, 0},
    {1869, 1121, 7, 0},    {1791, 1122, 8, 0},    {1810, 1124, 10, 0},   {1811, 1125, 11, 1585},
    {1793, 1126, 12, 1587}, {1873, 1127, 13, 0},  {1795, 1129, 14, 0},   {1871, 1123, 9, 1575},
};

// Controls each model hides (the motor-temperature row and the analog
// output units go by model 200 alone).
struct Hidden {
  uint16_t model;
  // Unused slots are zero-filled. Model 107 fills all 20, so a longer list needs a larger array.
  std::array<int, 20> controls;
};
constexpr Hidden kHidden[] = {
    {101, {1580, 1842, 1583, 1584, 2275, 2276, 1119, 1806, 1588}},
    {102, {1119, 1806, 1588}},
    {103, {1126, 1793, 1587}},
    {104, {1126, 1793, 1587, 1583, 1584, 2275, 2276}},
    {107, {1125, 1811, 1585, 1126, 1793, 1587, 1129, 1795, 1577, 1579, 1580, 1842, 1581, 1582, 1583, 1584, 1839,
           1840, 2275, 2276}},
};

QString Fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }

// Built on the first call and kept for the rest of the run, so the returned reference does not
// dangle.
const msg::Bilingual& ConnectMessage() {
  static const msg::Bilingual m = commtext::B(commtext::kConnectDrive);
  return m;
}

// The whole seconds of the period text, held to 5..3600 (a text from a
// project file may lie outside).
std::chrono::milliseconds PeriodOf(const QString& text) {
  // Rounds to the nearest second before clamping: "12.6" gives 13 s, "2" is raised to 5 s and
  // "9000" is cut to 3600 s. Text that is not a number falls back to 5 s.
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  long long s = ok ? static_cast<long long>(v + 0.5) : 5;
  s = std::clamp<long long>(s, 5, 3600);
  return std::chrono::milliseconds(s * 1000);
}

// Relies on the command ids being contiguous from kCpForwardRun to kCpFaultReset; an id placed
// between them becomes a command too.
bool IsCommand(int button) { return button >= kCpForwardRun && button <= kCpFaultReset; }

}  // namespace

// Each pattern is a complete lamp word, so applying one through SetLamps() also clears lamps it
// does not name, such as an earlier communication or jog lamp.
uint32_t PatternBits(Pattern p) {
  switch (p) {
    case Pattern::C: return Bit(kStopLamp) | Bit(kCommLamp);
    case Pattern::D: return Bit(kStopLamp) | Bit(kFaultLamp);
    case Pattern::S: return Bit(kStopLamp);
    case Pattern::F: return Bit(kRunLamp) | Bit(kForwardLamp);
    case Pattern::R: return Bit(kRunLamp) | Bit(kReverseLamp);
    case Pattern::JF: return Bit(kRunLamp) | Bit(kForwardLamp) | Bit(kJogLamp);
    case Pattern::JR: return Bit(kRunLamp) | Bit(kReverseLamp) | Bit(kJogLamp);
  }
  return 0;
}

// Values 0 to 2 in the low byte refuse and 3 upwards passes; the stop check below uses the same
// threshold on its own variable.
bool StartSourceRefuses(const PageEnv& env) { return Low(env, kF200Variable) < 3; }
bool StopSourceRefuses(const PageEnv& env) { return Low(env, kF201Variable) < 3; }
// F202 at 1 bars forward and at 0 bars reverse; other values bar neither. Ended() also uses this
// test to choose the direction lamp after a plain run command.
bool ForwardRefused(const PageEnv& env) { return Low(env, kF202Variable) == 1; }
bool ReverseRefused(const PageEnv& env) { return Low(env, kF202Variable) == 0; }

// A broadcast leaves the fault flag set and shows no message. The result is true either way.
bool ResetSentSaid(StepContext& context) {
  if (context.env.broadcast) return true;
  Say(commtext::kFaultResetSent);
  g_DriveFault.store(0);
  return true;
}

bool ResetClearsFault(StepContext& context) {
  if (!context.env.broadcast) g_DriveFault.store(0);
  return true;
}

bool RemoteLockedSaid(StepContext& context) {
  if (!context.env.broadcast) Say("远程控制已锁定!", "Remote control locked!");
  return true;
}

bool RemoteUnlockedSaid(StepContext& context) {
  if (!context.env.broadcast) Say("解锁成功!", "Unlock Successfully，Please Connect Interver Again!");
  return true;
}

std::span<const StatusRow> PanelStatusRows() { return kRows; }

// Three filters in turn: controls reserved for model 200, controls that model 200 drops, then the
// per-model table. For model 103, 1793 is hidden by the table while 1807 stays. A model without a
// table entry passes the last filter.
bool PanelShows(int control, uint16_t model) {
  const bool m200 = model == 200;
  if (control == 1123 || control == 1871 || control == 1575 || control == 1576 || control == 1577) {
    if (!m200) return false;
  }
  if ((control == 1578 || control == 1579) && m200) return false;
  for (const Hidden& h : kHidden) {
    if (h.model != model) continue;
    for (int c : h.controls) {
      if (c == control) return false;
    }
  }
  return true;
}

PanelStatus DecodePanelStatus(std::span<const uint16_t> words, uint16_t model, uint16_t f229) {
  // A block shorter than expected reads as zeros instead of running past its end.
  auto w = [&](std::size_t k) -> uint16_t { return k < words.size() ? words[k] : 0; };
  PanelStatus s;
  s.texts[1876] = Fixed(w(0x00) * 0.01, 2);
  // F229 at 11 adds one decimal to the output voltage: a raw 3805 shows as 380.5, otherwise as
  // 3805.
  s.texts[1869] = f229 == 11 ? Fixed(w(0x01) * 0.1, 1) : QString::number(w(0x01));
  s.texts[1805] = QString::number(w(0x04));
  s.runState = static_cast<uint8_t>(w(0x05) & 0xFF);
  s.texts[1791] = QString::number(w(0x07));
  s.inputs = w(0x0B);
  s.outputs = w(0x0C);
  s.texts[1810] = monitor::AnalogText(w(0x0D));
  s.texts[1811] = monitor::AnalogText(w(0x0E));
  s.texts[1793] = monitor::AnalogText(w(0x0F));
  const bool m200 = model == 200;
  s.texts[1873] = m200 ? Fixed(w(0x13) * 0.01, 2) : Fixed(w(0x13) * 0.1, 1);
  s.texts[1795] = m200 ? Fixed(w(0x14) * 0.01, 2) : Fixed(w(0x14) * 0.1, 1);
  s.texts[1806] = QString::number(w(0x15));
  // The current is a signed 32-bit value with the high word first. Words 0xFFFF and 0xFF9C make
  // -100, shown as -1.00; joining them as unsigned first keeps the shift clear of the sign bit.
  const auto current = static_cast<int32_t>(static_cast<uint32_t>(w(0x18)) << 16 | w(0x19));
  s.texts[1807] = Fixed(current * 0.01, 2);
  // Readings of 150 and above show as dashes, not as a number.
  s.texts[1871] = w(0x1D) < 150 ? QString::number(w(0x1D)) : QStringLiteral("---");
  return s;
}

// Runs the real decoder over extreme words, so the candidate texts follow any change of format.
// Every status id gets four texts, from two word sets times two F229 forms.
std::map<int, std::vector<QString>> WidestPanelTexts(uint16_t model) {
  std::vector<uint16_t> largest(32, 0xFFFF);
  std::vector<uint16_t> lowest = largest;
  // All-ones words would make the current just -0.01, so this pair supplies the most negative
  // value, -21474836.48. The 149 below is the largest temperature still shown as a number.
  lowest[0x18] = 0x8000;
  lowest[0x19] = 0x0000;
  lowest[0x1D] = 149;
  std::map<int, std::vector<QString>> out;
  for (const auto& words : {largest, lowest}) {
    for (const uint16_t f229 : {uint16_t{0}, uint16_t{11}}) {
      for (const auto& [id, text] : DecodePanelStatus(words, model, f229).texts) out[id].push_back(text);
    }
  }
  return out;
}

uint32_t BarBits(uint16_t inputs, uint16_t outputs, uint16_t model) {
  // Inputs occupy the low eight bits unchanged and the outputs are added by name. An output word
  // of 1 lights the relay bit on model 200 but DO1 on the others.
  uint32_t bits = inputs & 0xFFu;
  // Model 200 keeps the relay in bit 0 and DO1, DO2 above it.
  const int do1 = model == 200 ? 1 : 0, do2 = model == 200 ? 2 : 1, rly = model == 200 ? 0 : 2;
  if (outputs >> do1 & 1u) bits |= Bit(kDo1Bit);
  if (outputs >> do2 & 1u) bits |= Bit(kDo2Bit);
  if (outputs >> rly & 1u) bits |= Bit(kRlyBit);
  return bits;
}

// States other than 0, 1 and 2 count as a fault. The communication lamp is never in the result, so
// a good scan read clears it.
uint32_t RunStateBits(uint8_t runState, bool jog) {
  uint32_t bits = 0;
  switch (runState) {
    case 0: bits = Bit(kStopLamp); break;
    case 1: bits = Bit(kRunLamp) | Bit(kForwardLamp); break;
    case 2: bits = Bit(kRunLamp) | Bit(kReverseLamp); break;
    default: bits = Bit(kStopLamp) | Bit(kFaultLamp); break;
  }
  if (jog) bits |= Bit(kJogLamp);
  return bits;
}

// --- the panel ---

ControlPanel::ControlPanel(SettingPage& page, monitor::IRegisterReader* reader, monitor::ScanClock& clock)
    : page_(page),
      reader_(reader),
      model_(page.model()),
      alive_(std::make_shared<std::atomic<bool>>(true)),
      scan_(runtime::MonitorOwner::ControlPanel, clock) {
  // Without a supplied reader the panel owns one: bound to the page's link if it has one,
  // otherwise the active-link reader.
  if (reader_ == nullptr) {
    if (page.link() != nullptr) {
      ownOps_ = std::make_unique<comm::RegisterOps>(*page.link());
      ownReader_ = std::make_unique<monitor::OpsRegisterReader>(*ownOps_);
    } else {
      ownReader_ = std::make_unique<monitor::ActiveRegisterReader>();
    }
    reader_ = ownReader_.get();
  }
  // Seeds an empty text for each row, so StatusText() finds these ids before the first read.
  for (const StatusRow& r : kRows) shown_.texts[r.edit] = QString();
  ApplyPeriod();
}

ControlPanel::~ControlPanel() { Close(); }

std::vector<PageExtension::Button> ControlPanel::Buttons() const {
  // The button carries its current caption first and the opposite one second.
  constexpr Text2 kScan{"扫 描", "Scan"}, kStop{"停 止", "Stop"};
  return {{kCpScan, scanning() ? kStop : kScan, scanning() ? kScan : kStop}};
}

std::vector<int> ControlPanel::StatusIds() const {
  std::vector<int> ids;
  for (const StatusRow& r : kRows) {
    if (PanelShows(r.edit, model_)) ids.push_back(r.edit);
  }
  return ids;
}

QString ControlPanel::StatusText(int id) const {
  const auto it = shown_.texts.find(id);
  return it == shown_.texts.end() ? QString() : it->second;
}

void ControlPanel::Pressed(int id) {
  if (id == kCpScan) Scan(runtime::TakeInterlocks());
}

std::vector<QString> ControlPanel::WidestStatusTexts(int id) const {
  std::map<int, std::vector<QString>> widest = WidestPanelTexts(model_);
  const auto it = widest.find(id);
  return it == widest.end() ? std::vector<QString>{} : std::move(it->second);
}

bool ControlPanel::PanelScans() const { return scan_.Running(); }

void ControlPanel::SetLamps(uint32_t bits) { page_.SetValue(kCpLampWord, bits); }

void ControlPanel::SetLamp(int bit, bool on) {
  // Changes one lamp and keeps the rest by rewriting the page's lamp word, unlike the full
  // patterns.
  auto bits = static_cast<uint32_t>(page_.Value(kCpLampWord));
  bits = on ? bits | Bit(bit) : bits & ~Bit(bit);
  SetLamps(bits);
}

void ControlPanel::ApplyPeriod() {
  scan_.SetPeriod(PeriodOf(g_SavedPageTexts[104]));
}

void ControlPanel::Validated(bool) { ApplyPeriod(); }

void ControlPanel::Ended(int button, Ending ending) {
  if (button == kCpApply) {
    // A new period takes effect only once the apply was written; other endings keep the old one.
    if (ending == Ending::Written) ApplyPeriod();
    return;
  }
  if (!IsCommand(button)) return;
  // While this panel scans, success and drive-exception lamps are left to the next tick, which
  // shows the state actually read. Lost connection and failed reads are shown regardless.
  const bool own = PanelScans();
  const bool broadcast = page_.env().broadcast;
  switch (ending) {
    case Ending::NotConnected: SetLamps(PatternBits(Pattern::C)); break;
    case Ending::ReadFailed: SetLamp(kCommLamp, true); break;
    case Ending::Written:
      if (broadcast || own) break;
      if (button == kCpForwardRun) SetLamps(PatternBits(Pattern::F));
      else if (button == kCpReverseRun) SetLamps(PatternBits(Pattern::R));
      else if (button == kCpRun) SetLamps(PatternBits(ForwardRefused(page_.env()) ? Pattern::R : Pattern::F));
      else SetLamps(PatternBits(Pattern::S));
      break;
    case Ending::DriveException:
      if (!own && !broadcast) SetLamps(PatternBits(Pattern::D));
      break;
    case Ending::OtherFailure:
      if (!broadcast) SetLamps(PatternBits(Pattern::C));
      break;
    default: break;
  }
}

void ControlPanel::HoldEnded(int button, bool release, Ending ending) {
  const bool forward = button == kCpForwardJog;
  const bool own = PanelScans();
  const bool broadcast = page_.env().broadcast;
  // A press that was refused or failed its checks returns before jog_ is set, so a scan repaint
  // does not light the jog lamp for it.
  if (!release) {
    switch (ending) {
      case Ending::NotConnected: SetLamps(PatternBits(Pattern::C)); return;
      case Ending::ReadFailed: SetLamp(kCommLamp, true); return;
      case Ending::Refused:
      case Ending::EntryRefused: return;
      default: break;
    }
    // The press passed its checks: the jog is on until the release.
    jog_ = true;
    if (broadcast) return;
    if (ending == Ending::Written) {
      if (own) SetLamp(kJogLamp, true);
      else SetLamps(PatternBits(forward ? Pattern::JF : Pattern::JR));
    } else if (ending == Ending::DriveException) {
      if (!own) SetLamps(PatternBits(Pattern::D));
    } else {
      SetLamps(PatternBits(Pattern::C));
    }
    return;
  }
  // Cleared before looking at the ending, so even a failed release stops later scan repaints from
  // adding the jog lamp.
  jog_ = false;
  if (ending == Ending::NotConnected) {
    SetLamps(PatternBits(Pattern::C));
    return;
  }
  if (broadcast) return;
  if (ending == Ending::Written) {
    if (!own) SetLamps(PatternBits(Pattern::S));
    // Matters when a scan is running, since the stopped pattern was then skipped and the jog lamp
    // would stay lit until the next good read.
    SetLamp(kJogLamp, false);
  } else if (ending == Ending::DriveException) {
    // Both directions answer a drive exception alike.
    if (!own) SetLamps(PatternBits(Pattern::D));
    SetLamp(kJogLamp, false);
  } else {
    SetLamps(PatternBits(Pattern::C));
  }
}

void ControlPanel::Close() {
  // The flag drops before the scan stops, so a result delivered afterwards sees it and leaves the
  // panel untouched. Nothing here raises it again.
  alive_->store(false);
  scan_.Stop();
}

ControlPanel::ScanOutcome ControlPanel::Scan(const runtime::Interlocks& facts) {
  if (scan_.Running()) {
    // Stopping is never refused.
    scan_.Stop();
    Changed();
    return ScanOutcome::Stopped;
  }
  const uint8_t lang = g_LanguageType.load();
  if (const std::optional<msg::Bilingual> refusal =
          monitor::InverterScanRefusal(facts, monitor::AnotherOwnerScans(runtime::MonitorOwner::ControlPanel))) {
    msg::Say(lang, *refusal);
    return ScanOutcome::Refused;
  }
  ApplyPeriod();
  comm::IRegisterLink& link = page_.link() != nullptr ? *page_.link() : comm::ActiveRegisterLink();
  // Must be settled before Start(), because Tick() uses it to decide whether a missing DTU id ends
  // the scan.
  throughCloud_ = dynamic_cast<comm::CloudTunnel*>(&link) != nullptr;
  if (!scan_.Start(scan_.Period(), [this](const monitor::ScanTick& t) { return Tick(t); })) {
    return ScanOutcome::Failed;
  }
  Changed();
  return ScanOutcome::Started;
}

// Leaves the page alone and returns closures instead: deliver updates the panel, announce shows a
// message. The first tick also checks for a fault and reads F229. Later failed reads do not end
// the scan; they only light the communication lamp.
monitor::TickResult ControlPanel::Tick(const monitor::ScanTick& tick) {
  monitor::TickResult r;
  // The closures hold their own share of the flag, so they can test it without touching a panel
  // that may already be gone.
  const std::shared_ptr<std::atomic<bool>> alive = alive_;
  auto stopped = [this, alive](std::optional<PanelStatus> status, bool connected) {
    return [this, alive, status = std::move(status), connected] {
      if (alive->load()) Show(status, connected);
    };
  };
  if (g_DriveConnected.load() == 0) {
    r.stop = true;
    r.deliver = stopped(std::nullopt, false);
    r.announce = [] { msg::Say(g_LanguageType.load(), ConnectMessage()); };
    return r;
  }
  // A project that does not match the drive, or no DTU to reach it: the
  // quiet read shows its box once and the scan ends there.
  const bool refusedByGuard =
      !comm::ProjectMatchesDrive() || (throughCloud_.load() && g_DtuId.get().isEmpty());
  const comm::OpResult read = reader_->Read(monitor::ReadKind::Quiet, 0x1000, 32);
  if (refusedByGuard) {
    r.stop = true;
    r.deliver = stopped(std::nullopt, true);
    return r;
  }
  std::vector<uint16_t> words;
  if (read.ok()) {
    words.reserve(32);
    for (std::size_t k = 0; k < 32; ++k) words.push_back(read.Value(k));
  }
  if (tick.first()) {
    // The start: a drive in fault ends it, then F229 decides the output
    // voltage's form for the whole scan.
    if (g_DriveFault.load() != 0) {
      r.stop = true;
      std::optional<PanelStatus> s;
      if (read.ok()) s = DecodePanelStatus(words, model_, scanF229_.load());
      r.deliver = stopped(s, true);
      r.announce = [] { msg::Say(g_LanguageType.load(), monitor::DriveFaultMessage()); };
      return r;
    }
    const comm::OpResult f229 = reader_->Read(monitor::ReadKind::Checked, 0x021D, 1);
    if (!f229.ok()) {
      r.stop = true;
      r.deliver = stopped(std::nullopt, true);
      r.announce = [] { Say(commtext::kCommErrorCheck); };
      return r;
    }
    scanF229_.store(f229.Value(0));
  }
  std::optional<PanelStatus> s;
  if (read.ok()) s = DecodePanelStatus(words, model_, scanF229_.load());
  const uint16_t f229 = scanF229_.load();
  r.deliver = [this, alive, s, f229] {
    if (!alive->load()) return;
    f229_ = f229;
    Show(s, true);
  };
  return r;
}

void ControlPanel::Show(const std::optional<PanelStatus>& status, bool connected) {
  if (!connected) {
    // The stopped pattern with the communication lamp red.
    SetLamps(PatternBits(Pattern::C));
    Changed();
    return;
  }
  if (status) {
    shown_ = *status;
    page_.SetValue(kCpBarWord, BarBits(status->inputs, status->outputs, model_));
    // Rebuilds the whole lamp word from the drive's state, adding jog from the flag because the
    // run state carries none.
    SetLamps(RunStateBits(status->runState, jog_));
  } else {
    // A failed read keeps the values under a red communication lamp.
    SetLamp(kCommLamp, true);
  }
  Changed();
}

std::unique_ptr<PageExtension> MakeControlPanel(SettingPage& page) { return std::make_unique<ControlPanel>(page); }

}  // namespace pages::inverter
