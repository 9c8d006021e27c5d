#pragma once
// The IO trace page, free of widgets: eleven digital terminals of the drive
// polled every 50..1000 ms while the trace runs, each good poll one sample
// of the process-wide trace store; Start and Stop with their control states,
// the poll failure rule, the store limit, save and import of .iovog files,
// the auto-save timers and the scroll range of a stopped or imported trace.
//
// The polls run off the UI thread on a periodic worker: each tick (the
// first one a period after Start) reads the two terminal registers, and
// the result comes back to the page's thread; a tick that comes while a
// read is still out, or while a failed read waits to be counted, is
// skipped: polling ends at the third failed poll in a row, and no poll
// goes after it. Stop holds the ticks without waiting for a
// read in flight, whose result is then dropped. The reader and the clocks
// are injected, so tests drive a page without a drive or real time.

#include "platform/MessageService.h"
#include "platform/PeriodicWorker.h"
#include "platform/WorkerRunner.h"
#include "scope/core/IoTrace.h"
#include "scope/core/IoTraceFile.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

namespace comm {
class IRegisterLink;
}
namespace platform {
class Profile;
}

namespace scope {

// The trace store of the process: it outlives the page (a page opened
// again shows an empty display over the same store) and the project reset
// empties it.
IoTraceStore& TheIoTraceStore();
// The file the auto-save writes (empty until the auto-save dialog chose one).
QString& IoTraceAutoSavePath();
// The length of a minute of the auto-save intervals in milliseconds:
// 60000, unless whole-program tests shorten it (pages made afterwards take
// it). Values below 1 are ignored.
void SetIoAutoSaveMinuteMs(int ms);
int IoAutoSaveMinuteMs();

// One read of the terminal registers: the low bytes of 0x100B and 0x100C.
struct IoReading {
  bool ok = false;
  uint8_t inputs = 0;
  uint8_t outputs = 0;
};
// Reads 0x100B, then 0x100C (a failed first read skips the second). Runs on
// the worker thread.
using IoTerminalReader = std::function<IoReading()>;
// The program's reader: over the local serial port when the project names
// one (three tries each), else through the process's register link.
IoReading ReadIoTerminals();

class IoTracePage {
 public:
  // `reader` empty: ReadIoTerminals. `idCheck` empty: the identification
  // read of register 0x0627 on the process's register link (it shows its
  // own messages). `now` empty: the system clock in seconds since 1970.
  // Without `pollTimer` nothing ticks by itself: the owner calls PollTick
  // (tests). The polls' ticks follow `pollClock` (must outlive the page).
  explicit IoTracePage(uint16_t model, IoTerminalReader reader = {}, std::function<bool()> idCheck = {},
                       std::function<int64_t()> now = {}, bool pollTimer = true,
                       platform::PeriodicClock& pollClock = platform::SteadyPeriodicClock());
  ~IoTracePage();
  IoTracePage(const IoTracePage&) = delete;
  IoTracePage& operator=(const IoTracePage&) = delete;

  // What changed, for the view: the trace (redraw), the controls' states.
  std::function<void()> traceChanged;
  std::function<void()> stateChanged;

  // ---- set-up ----
  // Row `i` of the "IOSCIO" texts: 0..4 the tooltips of save, import,
  // auto-save on, auto-save off and print; 5..7 the labels.
  QString Caption(int i) const { return captions_.value(i); }
  void SetProfile(platform::Profile* profile) { profile_ = profile; }
  IoTraceStore& store() { return store_; }
  const IoTraceStore& store() const { return store_; }
  uint16_t model() const { return model_; }

  // ---- channels ----
  bool channelChecked(int c) const { return checked_[static_cast<std::size_t>(c)]; }
  void SetChannelChecked(int c, bool on) { checked_[static_cast<std::size_t>(c)] = on; }

  // ---- period ----
  uint32_t period() const { return period_; }
  QString periodText() const { return QString::number(period_); }
  // The period edit lost the focus (and at Start): a text that is no number
  // keeps the period, one outside 50..1000 is clamped; both say so. False
  // when the text was refused or changed.
  bool CommitPeriod(const QString& text);

  // ---- run ----
  bool running() const { return running_; }
  bool polling() const { return pollActive_; }
  int pollInterval() const { return static_cast<int>(poll_.Period().count()); }
  // Start (not running) or Stop (running).
  void StartStop();
  // Begins a run: the identification read goes out on a worker and the run
  // starts once it came back good (the page stays as it was after a failed
  // one). The read is a sequence of exchanges with the drive
  // (core/DriveSequence.h), given back when it ended, however it ended;
  // while another sequence runs the start is refused with the message
  // saying so. False when refused at once: running, starting, another
  // sequence, or through TCP. Start/Stop is disabled while the read is
  // out; the page's close abandons the start. The run's polls are a
  // monitor: they hold no sequence, and go on between the requests of
  // the sequences that run meanwhile.
  bool Start();
  // Waits until a start under way has begun the run or given up.
  void WaitForStart();
  bool starting() const { return starting_; }
  void Stop();
  // One poll by hand: starts a read unless one is still out.
  void PollTick();
  // Waits until a read that is out came back and was taken, and the
  // message of a poll that ended polling was shown.
  void WaitForPoll();
  int failCount() const { return failures_.count(); }
  const QString& startTimeText() const { return startTime_; }
  // The bits of the last good poll.
  IoBits lastBits() const { return last_; }

  // Control states. Start waits while the program's greying state says the
  // drive is busy (`driveBusy`: controls::DriveBusy()); Stop (the trace's,
  // which sends nothing) never does.
  bool startStopEnabled(bool driveBusy) const;
  bool settingsEnabled() const { return !running_ && !starting_; }  // check boxes, period edit
  bool fileButtonsEnabled() const { return !running_ && !starting_; }  // import, print, auto-save on and off
  bool saveEnabled() const { return !running_ && stoppedOnce_; }
  QString autoSaveButtonText() const;

  // ---- stored view ----
  // The scroll bar of a stopped or imported trace and its page.
  IoScrollRange scrollRange() const { return scroll_; }
  int scrollPage() const { return scrollPage_; }
  void SetScrollPage(int page);
  // 1 after an import: the display shows the stored trace.
  bool staticView() const;

  // ---- files ----
  // The name Save offers in `folder` and the folder the file dialogs open
  // (the profile's "IOSC_ProjectPath", else documents/Velmora).
  QString StartFolder() const;
  QString SaveName(const QString& folder) const;
  QString AutoSaveName(const QString& folder) const;
  void RememberFolder(const QString& chosenPath);
  // Writes the trace; false after its message.
  bool Save(const QString& path);
  // Reads a trace; the store and the view change only when the whole file
  // was read. False after its message (none when the file vanished).
  bool Import(const QString& path);

  // ---- auto-save ----
  // The interval's number (1..4 for 10, 20, 40, 60 minutes; an imported
  // file may bring another), written with every saved trace. Set by the
  // auto-save dialog and by an import; it outlives the page (a page opened
  // again shows the last one) until the project reset gives 1.
  uint8_t AutoSaveInterval() const;
  void SetAutoSaveInterval(uint8_t interval);
  // The dialog ended with OK: the timer of the interval is set (earlier
  // ones stay set).
  void ArmAutoSave();
  void DisarmAutoSave();  // with its message
  bool autoSaveArmed() const { return autoSaveArmed_; }
  bool autoSaveTimerActive(int timerId) const;  // 29..32
  int autoSaveTimerInterval(int timerId) const;  // ms; 0 for another id
  // A tick of an auto-save timer: the trace written to the auto-save path.
  bool AutoSaveTick();

  // The page closes: polling ends, the running flag goes down.
  void Close();

 private:
  // Worker thread: one read, its result taken on the page's thread unless
  // the run of `generation` ended meanwhile.
  platform::PeriodicResult ReadOnce(uint64_t generation);
  void TakeReading(const IoReading& r, uint64_t generation);
  // Polling ends (the page stays running) and `why` is shown after the
  // delivery that ended it returned.
  void EndPolling(const msg::Bilingual& why);
  void ClearAutoSave();
  // The run begins after a good identification read.
  void Begin();
  void SetPolling(bool on);
  void Changed();
  void StateChanged();

  uint16_t model_;
  IoTraceStore& store_;
  IoTerminalReader reader_;
  std::function<bool()> idCheck_;
  std::function<int64_t()> now_;
  platform::Profile* profile_ = nullptr;
  QStringList captions_;

  std::array<bool, kIoChannels> checked_{};
  uint32_t period_ = 100;
  bool running_ = false;
  bool starting_ = false;  // the identification read of a Start is out
  bool stoppedOnce_ = false;
  bool autoSaveArmed_ = false;
  QString startTime_;
  IoBits last_ = 0;
  IoPollFailures failures_;
  IoScrollRange scroll_;
  int scrollPage_ = 0;

  bool pollTimer_;
  bool pollActive_ = false;
  std::array<QTimer, 4> autoSave_;
  // Bumped by Start and Stop (page thread), read by the poll as it begins:
  // late readings are dropped.
  std::atomic<uint64_t> generation_{0};
  std::atomic<bool> readOut_{false};  // a read of PollTick not yet taken
  // A failed read not yet counted (TakeReading): the worker sends no poll
  // meanwhile, so none goes after the one that ends polling.
  std::atomic<bool> failureOut_{false};
  // Receives the messages that end polling; they go with the page.
  QObject messages_;
  platform::PeriodicWorker poll_;
  // The identification read of Start; its result goes to the page's thread.
  std::atomic<bool> identified_{false};
  platform::WorkerRunner idWorker_;
};

}  // namespace scope
