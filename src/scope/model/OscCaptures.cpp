/*
 * Starts, stops and follows one triggered capture at a time for two commands. Command either stops
 * the running capture or checks the interlocks, gathers a plan from settings, view and globals,
 * and hands it to capture_. Progress and the end come back through the two callbacks, which set
 * status_ before Tell informs the owner. The two ready flags decide which command may act, so each
 * path that starts, stops or ends a capture has to keep them in step.
 */
#include "scope/model/OscCaptures.h"

#include "comm/SerialLink.h"
#include "core/AppGlobals.h"
#include "core/Interlocks.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "project/ProjectNames.h"

#include <algorithm>

namespace scope {

// Leaves a running capture and its callback alone; it only makes both commands refuse until
// DialogClosed and empties the status line.
void OscCaptures::Reset() {
  singleReady_ = continuousReady_ = false;
  status_.reset();
}

QString OscCaptures::StatusText() const {
  if (!status_) return {};
  const msg::Bilingual b = CaptureStatusText(*status_);
  return langtext::Pick(b.zh, b.en);
}

bool OscCaptures::Command(CaptureKind kind, std::function<void(CaptureStatus)> changed) {
  if (!settings_.captureMode() || !ready(kind)) return false;
  if (capturing()) {
    // The running capture's own command stops it; the other one is not
    // ready meanwhile.
    if (kind != kind_) return false;
    // From here capturing() is false although the run may still be going, so the next Command
    // takes the start path below.
    capture_.RequestStop();
    OtherReady(kind) = true;
    status_ = CaptureStatus::Stopped;
    Tell(CaptureStatus::Stopped);
    return true;
  }
  if (stream_.Running()) return false;

  // Up to the refusal check only local values are filled, so a refused start leaves the status,
  // the recording and the ready flags as they were.
  const runtime::Interlocks il = runtime::TakeInterlocks();
  const std::array<bool, kChannels>& shown = view_.shown;
  CaptureStartState st;
  st.driveFault = il.driveFault;
  st.jogOrHoming = il.OtherOperation();
  st.statusMonitor = il.statusMonitorRunning;
  st.ioMonitor = il.ioMonitorRunning;
  st.ioForce = il.ioForceMode;
  st.model = settings_.model();
  st.baud = g_BaudRate;
  st.protocol = g_ProtocolMode;
  st.anyChannelShown = std::any_of(shown.begin(), shown.end(), [](bool b) { return b; });
  st.driveConnected = il.driveConnected;
  if (const auto refusal = CaptureStartRefusal(st)) {
    msg::Say(g_LanguageType.load(), *refusal);
    return false;
  }
  // A capture stopped a moment ago may still be writing its end to the
  // drive: the new one begins after it.
  if (capture_.Running()) capture_.Join();

  CaptureRunPlan plan;
  plan.family = settings_.family();
  plan.productLine = g_ProductLine.load();
  plan.model = settings_.model();
  plan.kind = kind;
  settings_.StoreObjects();
  for (int k = 1; k <= kChannels; ++k)
    plan.trigger.objects[OscViewState::Index(k)] = static_cast<uint32_t>(settings_.Object(k));
  plan.trigger.sampleTime = g_ScopeTriggerSampleTime;
  plan.trigger.triggerObject = g_ScopeTriggerObject;
  plan.trigger.triggerValue = g_ScopeTriggerValue;
  plan.trigger.triggerMode = g_ScopeTriggerMode;
  plan.trigger.speedUnit = static_cast<uint8_t>(view_.speedUnit);
  plan.shown = shown;
  plan.protocol = st.protocol;
  plan.decode.speedUnit = static_cast<uint8_t>(view_.speedUnit);
  plan.decode.motorRatedCurrent = g_MotorRatedCurrentF803;
  // One capture is one sweep.
  g_ScopeTimeGainIndex = static_cast<uint32_t>(kDefaultTimeGainIndex);
  // Uses the same index just written to the global, so the plan's layout and the page's time gain
  // agree.
  plan.layout = LayoutFor(kDefaultTimeGainIndex, true, kPlotLeft, kPlotRight);

  comm::IRegisterLink& ops = ConfigurationLink(ops_);
  // Static because the capture goes on using the reference after this function has returned.
  static DriveLinkScopeSerial programSerial(comm::g_DriveLink);
  ScopeSerial& serial = serial_ ? *serial_ : programSerial;
  std::function<bool()> prepare;
  // Only the program's own line needs preparing; a serial given through SetSerial runs without
  // this step. A result of 0 counts as success.
  if (!serial_) prepare = [] { return comm::g_DriveLink.UseProjectLine() == 0; };

  // All state is set before Start, because its callbacks rely on changed_ and overwrite status_.
  recording_.Begin();
  kind_ = kind;
  OtherReady(kind) = false;
  changed_ = std::move(changed);
  status_ = CaptureStatus::Configuring;
  if (!capture_.Start(
          plan, ops, serial,
          [this](CaptureStatus s) {
            status_ = s;
            Tell(s);
          },
          [this](CaptureRunEnd e) { Ended(e); }, prepare)) {
    singleReady_ = continuousReady_ = true;
    recording_.StartFailed();
    return false;
  }
  return true;
}

void OscCaptures::Ended(CaptureRunEnd end) {
  // Both commands are released before Tell, since the owner may start the next capture from inside
  // the callback; with the flags still down, Command would refuse it.
  singleReady_ = continuousReady_ = true;
  status_ = end == CaptureRunEnd::Failed ? CaptureStatus::Failed : CaptureStatus::Stopped;
  recording_.Ended(end == CaptureRunEnd::NotStarted);
  Tell(*status_);
}

void OscCaptures::Tell(CaptureStatus s) {
  // A copy: the owner may start the next capture from it, which replaces
  // changed_.
  const std::function<void(CaptureStatus)> changed = changed_;
  if (changed) changed(s);
}

void OscCaptures::StopAndWait() {
  if (!capture_.Running()) return;
  capture_.RequestStop();
  capture_.Join();
}

}  // namespace scope
