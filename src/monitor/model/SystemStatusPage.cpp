/*
 * Runs a status page without its widgets: it starts and stops the periodic scan, applies the scan
 * period and updates the servo system information. A scan tick refreshes through the refresher and
 * hands copies of the texts and lamps back to the page, which stores them and notifies its
 * listener. An update reads on a worker into a staged copy and commits it on the UI thread. Leave
 * silences the listener and has to come before the scan and the update job are torn down.
 */
#include "monitor/model/SystemStatusPage.h"

#include "core/DriveSequence.h"

#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "monitor/model/MonitorLocks.h"
#include "platform/MessageService.h"
#include "platform/WorkerRunner.h"
#include "project/ProjectNames.h"
#include "project/ProjectStore.h"

namespace monitor {

namespace {

bool DriveConnected() { return g_DriveConnected.load() != 0; }

}  // namespace

const StatusPageSpec& StatusSpecOf(StatusPageKind kind) {
  return kind == StatusPageKind::Inverter ? InverterStatusPage() : ServoStatusPage();
}

// The refresher is built from spec_, so spec_ has to be declared before it in the class. Copying
// its texts and lamps gives the page something to show before the first tick.
SystemStatusPage::SystemStatusPage(StatusPageKind kind, uint16_t model, IRegisterReader& reader, ScanClock& clock)
    : kind_(kind),
      spec_(StatusSpecOf(kind)),
      model_(model),
      reader_(reader),
      refresher_(spec_, model),
      scan_(runtime::MonitorOwner::SystemStatus, clock) {
  texts_ = refresher_.texts();
  lamps_ = refresher_.lamps();
  if (kind_ == StatusPageKind::Servo) {
    const uint8_t lang = g_LanguageType.load();
    texts_[kUserModeEdit] = UserModeText(lang);
    texts_[kHostStateEdit] = HostStateText(DriveConnected(), lang);
    // Exists on the servo page alone; Apply uses its absence to recognise the inverter page.
    period_.emplace();
  }
}

// Leave goes first so that nothing finishing during the shutdown can call the listener.
SystemStatusPage::~SystemStatusPage() {
  Leave();
  scan_.Stop();
  if (updateJob_) updateJob_->Abandon();
}

// An update still running sees `alive_` cleared and then neither commits its texts nor shows its
// message. The scan is not stopped here.
void SystemStatusPage::Leave() {
  alive_ = false;
  changed_ = nullptr;
  if (updateJob_) updateJob_->GiveUp();
}

void SystemStatusPage::Notify() {
  if (alive_ && changed_) changed_();
}

// The servo information and period edits are looked up in the saved texts, so a commit shows
// without being copied into texts_. Edit 1729, for example, is entry 2 of the list and reads saved
// text 94.
QString SystemStatusPage::Text(int editId) const {
  if (kind_ == StatusPageKind::Servo) {
    for (int i = 0; i < kSystemInfoTextCount; ++i) {
      if (kSystemInfoEdits[static_cast<std::size_t>(i)] == editId)
        return g_SavedPageTexts[static_cast<std::size_t>(kSystemInfoFirstText + i)];
    }
    if (editId == kScanPeriodEdit) return g_SavedPageTexts[kScanPeriodText];
  }
  const auto it = texts_.find(editId);
  return it == texts_.end() ? QString() : it->second;
}

Lamp SystemStatusPage::LampState(int lampId) const {
  const auto it = lamps_.find(lampId);
  return it == lamps_.end() ? Lamp::Off : it->second;
}

SystemStatusPage::ScanOutcome SystemStatusPage::Scan(const runtime::Interlocks& facts, const QString& periodText) {
  // Tested before the interlocks, so a running scan can be stopped even when a new one would be
  // refused.
  if (scan_.Running()) {
    StopScan();
    return ScanOutcome::Stopped;
  }
  const uint8_t lang = g_LanguageType.load();
  const bool another = AnotherOwnerScans(runtime::MonitorOwner::SystemStatus);
  const std::optional<msg::Bilingual> refusal =
      kind_ == StatusPageKind::Inverter ? InverterScanRefusal(facts, another) : ServoScanRefusal(facts, another);
  if (refusal) {
    msg::Say(lang, *refusal);
    return ScanOutcome::Refused;
  }
  std::chrono::milliseconds period{};
  if (kind_ == StatusPageKind::Inverter) {
    period = std::chrono::milliseconds(InverterRefreshPeriodMs(g_ProtocolMode, g_BaudRate));
  } else {
    // A valid text is saved at this point, before the scan starts: "10" gives 10000 ms. A refused
    // text needs the Notify below, as the edit has to show the restored one.
    const std::optional<int> ms = period_->StartPeriodMs(periodText);
    if (!ms) {
      Notify();  // the last applied text is back
      return ScanOutcome::PeriodRefused;
    }
    period = std::chrono::milliseconds(*ms);
  }
  if (!scan_.Start(period, [this](const ScanTick& t) { return Tick(t); })) return ScanOutcome::Refused;
  Notify();
  return ScanOutcome::Started;
}

void SystemStatusPage::StopScan() {
  // Must be read before Stop, otherwise a stop that changed something could not be told from one
  // on an idle page.
  const bool was = scan_.Running();
  scan_.Stop();
  if (was) Notify();
}

TickResult SystemStatusPage::Tick(const ScanTick& tick) {
  const RefreshResult result = refresher_.Refresh(reader_, DriveConnected);
  // The first refresh decides the start: a drive in fault ends the scan
  // with the values of that refresh shown.
  const bool faultAtStart = tick.first() && result == RefreshResult::Shown && g_DriveFault.load() != 0;
  TickResult r;
  // The fault test applies to the first tick alone; a fault that appears later shows on its lamp
  // and the scan goes on.
  r.stop = result != RefreshResult::Shown || faultAtStart;
  // Texts and lamps are captured by value, so the delivery does not depend on the refresher's
  // maps, which the next refresh changes.
  r.deliver = [this, texts = refresher_.texts(), lamps = refresher_.lamps(), result] {
    // Merged entry by entry because texts_ also holds the user-mode and host-state edits, which
    // the refresher does not know; assigning the whole map would drop them.
    for (const auto& [id, text] : texts) texts_[id] = text;
    lamps_ = lamps;
    // A communication error leaves both state edits alone. A lost connection sets the host state
    // to offline and keeps the user mode.
    if (kind_ == StatusPageKind::Servo && result != RefreshResult::CommError) {
      const uint8_t lang = g_LanguageType.load();
      if (result == RefreshResult::Shown) texts_[kUserModeEdit] = UserModeText(lang);
      texts_[kHostStateEdit] = HostStateText(result == RefreshResult::Shown && DriveConnected(), lang);
    }
    Notify();
  };
  if (result != RefreshResult::Shown) {
    r.announce = [message = RefreshStopMessage(result)] { msg::Say(g_LanguageType.load(), message); };
  } else if (faultAtStart) {
    r.announce = [] { msg::Say(g_LanguageType.load(), DriveFaultMessage()); };
  }
  return r;
}

ScanPeriodSetting::ApplyResult SystemStatusPage::Apply(const QString& periodText) {
  if (!period_) return ScanPeriodSetting::ApplyResult::Refused;
  // A running scan keeps its current period, as it is not restarted here. Notify follows a refusal
  // too, because the edit must return to the last applied text.
  const ScanPeriodSetting::ApplyResult r = period_->Apply(periodText, scan_.Running());
  Notify();
  return r;
}

bool SystemStatusPage::updating() const { return updateJob_ && updateJob_->Running(); }

void SystemStatusPage::WaitForUpdate() {
  if (updateJob_) updateJob_->Join();
}

bool SystemStatusPage::Update(const runtime::Interlocks& facts) {
  // One update at a time: a second request while the worker runs is turned down without a message.
  if (kind_ != StatusPageKind::Servo || updating()) return false;
  const uint8_t lang = g_LanguageType.load();
  if (const std::optional<msg::Bilingual> refusal = SystemInfoRefusal(facts)) {
    msg::Say(lang, *refusal);
    return false;
  }
  // Its reads are a sequence of their own: none starts while another runs.
  auto sequence = std::make_shared<drive::Sequence>(drive::DriveSequence::Instance().TryAcquire("system information"));
  // The sequence is shared because both closures below hold it, and it must last until the
  // completion releases it. If another sequence is running, the update ends here silently.
  if (!*sequence) return false;
  texts_[kHostStateEdit] = HostStateText(DriveConnected(), lang);
  Notify();
  if (!updateJob_) updateJob_ = std::make_unique<platform::WorkerRunner>();
  // The saved texts belong to the UI thread: the worker reads into a copy,
  // which the UI thread commits; the page's message then comes from the
  // worker, so the page stays busy until it was answered.
  staged_ = SavedSystemInfo();
  // Fixes the language at the start, so the encoder text and the closing message agree even if the
  // setting changes during the reads.
  const SystemInfoContext context{model_, lang, DriveConnected};
  return updateJob_->Start(
      sequence->Bind([this, context, lang] {
        const SystemInfoResult result = ReadSystemInfo(reader_, context, staged_);
        platform::RunOnUiThread([&] {
          if (!alive_) return;
          // The result is recorded for failures as well, but the staged texts are committed on
          // Done alone, since after an error they may be partly filled.
          lastUpdate_ = result;
          if (result == SystemInfoResult::Done) CommitSystemInfo(staged_);
          Notify();
        });
        if (alive_) msg::Say(lang, SystemInfoMessage(result));
      }),
      [this, sequence] {
        sequence->Release();
        Notify();
      });
}

}  // namespace monitor
