#pragma once
// The model of the two system-status pages (inverter "ISS", servo "SSS"),
// free of widgets. It owns the page's status refresher and runs it on the
// scan worker: Scan stops a running scan or, when the interlocks let it,
// starts one; each refresh runs off the UI thread and what it shows (texts,
// lamps) is handed to the UI thread, where the page's view re-reads it.
//
// The page's status scan is the system-status owner's entry of the
// per-owner monitor state; opening and closing the page touch no other
// owner's entry. A scan start:
//  - is refused by the page's interlocks, or while another owner scans;
//  - (servo) takes the period text as Apply does: a text outside 5..3600 s
//    is refused with Apply's message and nothing starts;
//  - runs one refresh at once; when it stops the scan, or when the drive
//    is in fault after it, the scan ends (the values of that refresh stay
//    shown) with its message; else the scan goes on each period.
// A refresh that stops the scan ends it first (the system-status entry is
// clear, the page shows its last values, its lamps and the Scan picture)
// and then shows its message, from the scan's thread: no other refresh
// comes while the box is open.
//
// The servo page also applies the scan period and reads the system
// information (Update) off the UI thread; its texts are committed on the UI
// thread only when every read succeeded.

#include "core/Interlocks.h"
#include "monitor/model/ServoSystemInfo.h"
#include "monitor/model/StatusEngine.h"
#include "monitor/scan/ScanWorker.h"

#include <QString>

#include <atomic>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace platform {
class WorkerRunner;
}

namespace monitor {

enum class StatusPageKind { Inverter, Servo };

const StatusPageSpec& StatusSpecOf(StatusPageKind kind);

class SystemStatusPage {
 public:
  // Page set-up. `reader` and `clock` must outlive the page. The owner is
  // the calling thread (the UI thread).
  SystemStatusPage(StatusPageKind kind, uint16_t model, IRegisterReader& reader,
                   ScanClock& clock = SteadyScanClock());
  // Ends the scan and waits for a running Update; nothing is reported to
  // the view any more.
  ~SystemStatusPage();
  SystemStatusPage(const SystemStatusPage&) = delete;
  SystemStatusPage& operator=(const SystemStatusPage&) = delete;

  StatusPageKind kind() const { return kind_; }
  const StatusPageSpec& spec() const { return spec_; }
  uint16_t model() const { return model_; }

  // Runs on the UI thread whenever what the page shows may have changed
  // (a refresh shown, the scan ended, Update's texts committed, Update
  // ended). Never from inside a message box.
  void SetOnChanged(std::function<void()> changed) { changed_ = std::move(changed); }

  // What the page shows (UI thread): the value texts, and on the servo page
  // also the user-mode, host-state, system-information and period edits.
  QString Text(int editId) const;
  Lamp LampState(int lampId) const;
  bool scanning() const { return scan_.Running(); }
  std::chrono::milliseconds period() const { return scan_.Period(); }

  // Refused: an interlock or another owner's scan (with its message);
  // PeriodRefused: the servo period text, refused as Apply refuses it.
  enum class ScanOutcome { Stopped, Started, Refused, PeriodRefused };
  // The Scan button. `periodText` is the servo page's period edit.
  ScanOutcome Scan(const runtime::Interlocks& facts, const QString& periodText = {});
  // Stops a running scan (closing the page).
  void StopScan();

  // Servo page: Apply of the period edit's text.
  ScanPeriodSetting::ApplyResult Apply(const QString& periodText);
  // Servo page: Update. False (nothing read) while one runs or when an
  // interlock refuses it (with its message); else the reads run off the
  // UI thread and the page reports when they ended.
  bool Update(const runtime::Interlocks& facts);
  bool updating() const;
  // Returns once a running Update ended, serving the UI thread's events.
  void WaitForUpdate();
  // The page leaves (its close): a running Update is cut at once (its read
  // on the line abandoned, nothing more read) and nothing of it or of the
  // scan is reported or said; the destructor ends the scan and waits for
  // the Update's end.
  void Leave();
  std::optional<SystemInfoResult> lastUpdate() const { return lastUpdate_; }

 private:
  TickResult Tick(const ScanTick& tick);  // scan worker
  void Notify();

  const StatusPageKind kind_;
  const StatusPageSpec& spec_;
  const uint16_t model_;
  IRegisterReader& reader_;
  // Used by the scan worker's ticks only while a scan runs.
  StatusRefresher refresher_;
  // What the page shows; UI thread.
  std::map<int, QString> texts_;
  std::map<int, Lamp> lamps_;
  std::optional<ScanPeriodSetting> period_;  // servo page
  std::function<void()> changed_;
  std::atomic<bool> alive_{true};  // false once the page is going
  // Update.
  std::unique_ptr<platform::WorkerRunner> updateJob_;
  SystemInfoTexts staged_;
  std::optional<SystemInfoResult> lastUpdate_;
  // Last: it stops before anything its ticks use goes.
  ScanWorker scan_;
};

}  // namespace monitor
