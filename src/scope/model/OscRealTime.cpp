/*
 * Turns a press of the run button into either a stop request or a checked start, and reports the
 * sample period for the time base. A start collects the interlocks and settings into a state for
 * the refusal check, builds the run's plan from them, picks the links, begins a new recording and
 * then starts the stream run. When the run ends, its measured period and final state go into the
 * recording before the owner's callback is called. Stopping is only a request unless the page
 * closes, which also joins the run.
 */
#include "scope/model/OscRealTime.h"

#include "comm/SerialLink.h"
#include "core/AppGlobals.h"
#include "core/Interlocks.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "project/ProjectNames.h"
#include "project/ProjectStore.h"

#include <algorithm>

namespace scope {

bool OscRealTime::RunButton(std::function<void()> ended) {
  const runtime::Interlocks il = runtime::TakeInterlocks();
  RunButtonState st;
  st.statusMonitor = il.statusMonitorRunning;
  st.ioMonitor = il.ioMonitorRunning;
  st.ioForce = il.ioForceMode;
  if (run_.Running()) {
    // The stop check sees only the three monitor and force flags; the other fields of st still
    // hold their defaults here.
    if (const auto refusal = RunStopRefusal(st)) {
      msg::Say(g_LanguageType.load(), *refusal);
      return false;
    }
    run_.RequestStop(StreamStop::Button);
    return true;
  }
  const Family family = settings_.family();
  const std::array<bool, kChannels>& shown = view_.shown;
  st.driveConnected = il.driveConnected;
  st.driveFault = il.driveFault;
  st.jogOrHoming = il.OtherOperation();
  st.baud = g_BaudRate;
  st.protocol = g_ProtocolMode;
  st.anyChannelShown = std::any_of(shown.begin(), shown.end(), [](bool b) { return b; });
  st.periodText = form_.Text(kOscPeriodEdit);
  st.family = family;
  if (settings_.captureMode()) st.family = Family::None;  // the capture runs elsewhere
  if (const auto refusal = RunStartRefusal(st)) {
    msg::Say(g_LanguageType.load(), *refusal);
    return false;
  }

  RunPlan plan;
  plan.settings.family = family;
  plan.settings.productLine = g_ProductLine.load();
  // Writes the fallback objects back first, so the project keeps the same objects that the plan
  // polls. A stored object foreign to the family becomes 0 in both.
  settings_.StoreObjects();
  std::array<int, kChannels> objects{};
  for (int k = 1; k <= kChannels; ++k) {
    objects[OscViewState::Index(k)] = settings_.Object(k);
    plan.settings.objects[OscViewState::Index(k)] = static_cast<uint32_t>(settings_.Object(k));
  }
  plan.settings.shown = shown;
  plan.settings.speedUnit = static_cast<uint8_t>(view_.speedUnit);
  plan.settings.triggerObject = g_ScopeTriggerObject;
  const bool rtu57600 = st.protocol == 1 && st.baud == 57600;
  plan.timing = PollTimingOf(family, static_cast<uint16_t>(g_ScopePollPeriodMs), objects, shown, rtu57600);
  // The timing may come back with another period than the stored one. It then replaces the
  // setting, and the form shows it again: with 20 stored and 40 returned, the edit changes to 40
  // and the plan below uses 40.
  if (plan.timing.periodMs != static_cast<uint16_t>(g_ScopePollPeriodMs)) {
    g_ScopePollPeriodMs = static_cast<uint16_t>(plan.timing.periodMs);
    form_.ShowValues();
  }
  plan.settings.periodMs = static_cast<uint16_t>(g_ScopePollPeriodMs);
  plan.protocol = st.protocol;
  plan.decode.speedUnit = static_cast<uint8_t>(view_.speedUnit);
  plan.decode.motorRatedCurrent = g_MotorRatedCurrentF803;
  plan.layout = LayoutFor(settings_.timeGainIndex(), false, kPlotLeft, kPlotRight);

  comm::IRegisterLink& ops = ConfigurationLink(ops_);
  comm::IRegisterLink* stream = stream_;
  std::function<bool()> prepare;
  if (!stream) {
    // The local serial port when the project names one, else the
    // register link of the process (the cloud tunnel).
    if (!g_ComPortName.get().isEmpty()) {
      stream = &comm::g_DriveLink;
      plan.station = g_StationAddress;
      prepare = [] { return comm::g_DriveLink.UseProjectLine() == 0; };
    } else {
      stream = &ProcessRegisterLink();
    }
  }

  // A new recording, the servo's and family 200's scales by object.
  if (family == Family::Servo || family == Family::Drive200) settings_.DefaultScales();
  // Has to come before Start: it empties the store the run records into and remembers the earlier
  // state that StartFailed gives back.
  recording_.Begin();
  tickMs_ = plan.timing.tickMs;
  // Set before the run starts, so that even a run that ends at once finds its callback.
  ended_ = std::move(ended);
  if (!run_.Start(plan, ops, *stream, [this](RunEnd e) { Ended(e); }, prepare)) {
    recording_.StartFailed();
    return false;
  }
  return true;
}

void OscRealTime::Ended(RunEnd end) {
  // The measured period is stored first, because MsPerSample reads it from the recording as soon
  // as the state is no longer Running.
  recording_.SetMeasuredMs(run_.MeasuredMsPerSample());
  recording_.Ended(end == RunEnd::NotStarted);
  // A copy: the owner may start the next run from it, which replaces ended_.
  const std::function<void()> ended = ended_;
  if (ended) ended();
}

void OscRealTime::StopAndWait() {
  if (!run_.Running()) return;
  run_.RequestStop(StreamStop::PageClose);
  run_.Join();
}

// Falls back step by step: 0 without a family, the trigger sample time in capture mode, then the
// measured period. If nothing was measured, a running run gives its tick, and a stopped recording,
// such as an imported file, gives the period setting.
double OscRealTime::MsPerSample() const {
  const Family family = settings_.family();
  if (family == Family::None) return 0.0;
  if (settings_.captureMode()) return CaptureMsPerSample(family, g_ScopeTriggerSampleTime);
  if (recording_.state() == RunState::Running) {
    const double m = run_.MeasuredMsPerSample();
    return m > 0 ? m : tickMs_;
  }
  if (recording_.measuredMs() > 0) return recording_.measuredMs();
  return static_cast<uint16_t>(g_ScopePollPeriodMs);
}

}  // namespace scope
