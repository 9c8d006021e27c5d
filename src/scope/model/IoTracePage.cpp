#include "scope/model/IoTracePage.h"

#include "comm/RegisterLink.h"
#include "comm/RegisterOps.h"
#include "comm/SerialLink.h"
#include "comm/SerialTransactions.h"
#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "platform/Profile.h"
#include "platform/WorkerRunner.h"
#include "project/ProjectNames.h"
#include "project/ProjectStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>

namespace scope {

namespace {

constexpr int kAutoSaveFirstTimer = 29;
constexpr int kCaptionRows = 8;

void SayIfAny(const msg::Bilingual& b) {
  if (!b.zh.isEmpty() || !b.en.isEmpty()) msg::Say(g_LanguageType.load(), b);
}

}  // namespace

IoTraceStore& TheIoTraceStore() {
  static IoTraceStore store;
  static const int hook = runtime::AddResetHook([] { store.Reset(); });
  (void)hook;
  return store;
}

QString& IoTraceAutoSavePath() {
  static QString path;
  return path;
}

namespace {
std::atomic<int> g_autoSaveMinuteMs{60000};
}  // namespace

void SetIoAutoSaveMinuteMs(int ms) {
  if (ms >= 1) g_autoSaveMinuteMs = ms;
}

int IoAutoSaveMinuteMs() { return g_autoSaveMinuteMs.load(); }

IoReading ReadIoTerminals() {
  IoReading r;
  const bool serial = !g_ComPortName.get().isEmpty();
  if (serial) {
    // The transactions open the project's line (and say when it fails).
    comm::SerialTransactions t(comm::g_DriveLink);
    const comm::OpResult in = t.SerialReadMonitorRegister(0x0B);
    if (!in.ok()) return r;
    const comm::OpResult out = t.SerialReadMonitorRegister(0x0C);
    if (!out.ok()) return r;
    r.inputs = in.LowByte();
    r.outputs = out.LowByte();
  } else {
    comm::RegisterOps ops(comm::ActiveRegisterLink());
    const comm::OpResult in = ops.ReadRegisterQuiet(0x10, 0x0B);
    if (!in.ok()) return r;
    const comm::OpResult out = ops.ReadRegisterQuiet(0x10, 0x0C);
    if (!out.ok()) return r;
    r.inputs = in.LowByte();
    r.outputs = out.LowByte();
  }
  r.ok = true;
  return r;
}

IoTracePage::IoTracePage(uint16_t model, IoTerminalReader reader, std::function<bool()> idCheck,
                         std::function<int64_t()> now, bool pollTimer, platform::PeriodicClock& pollClock)
    : model_(model),
      store_(TheIoTraceStore()),
      reader_(reader ? std::move(reader) : IoTerminalReader(ReadIoTerminals)),
      idCheck_(idCheck ? std::move(idCheck) : std::function<bool()>([] {
        return comm::RegisterOps(comm::ActiveRegisterLink()).ReadIdRegister0627Mapped().ok();
      })),
      now_(now ? std::move(now) : std::function<int64_t()>([] { return QDateTime::currentSecsSinceEpoch(); })),
      pollTimer_(pollTimer),
      poll_(pollClock) {
  captions_ = langtext::PageTexts(QStringLiteral("IOSCIO"), kCaptionRows);
  checked_.fill(true);
  g_IoTraceRunning = 0;
  g_IoTraceStaticView = 0;
  poll_.SetPeriod(std::chrono::milliseconds(period_));
  for (std::size_t k = 0; k < autoSave_.size(); ++k) {
    // 10, 20, 40 or 60 minutes.
    const int64_t minutes = AutoSaveTimerOf(static_cast<uint8_t>(k + 1))->intervalMs / 60000;
    const int64_t ms = std::min<int64_t>(minutes * IoAutoSaveMinuteMs(), std::numeric_limits<int>::max());
    autoSave_[k].setInterval(static_cast<int>(ms));
    QObject::connect(&autoSave_[k], &QTimer::timeout, [this] { AutoSaveTick(); });
  }
}

IoTracePage::~IoTracePage() { Close(); }

void IoTracePage::Changed() {
  if (traceChanged) traceChanged();
}

void IoTracePage::StateChanged() {
  if (stateChanged) stateChanged();
}

bool IoTracePage::CommitPeriod(const QString& text) {
  const IoPeriodCheck c = CheckIoPeriod(text, period_);
  period_ = c.period;
  if (c.refused) SayIfAny(c.message);
  StateChanged();
  return !c.refused;
}

QString IoTracePage::autoSaveButtonText() const {
  if (autoSaveArmed_ && running_) return langtext::Pick(QStringLiteral("保存中.."), QStringLiteral("Saving..."));
  return langtext::Pick(QStringLiteral("自动保存"), QStringLiteral("Auto Save"));
}

void IoTracePage::StartStop() {
  if (running_)
    Stop();
  else
    Start();
}

bool IoTracePage::Start() {
  if (running_ || starting_) return false;
  // Through TCP the drive's serial frames never reach this program: the
  // trace would show whatever a buffer held.
  if (g_ProtocolMode == 2) {
    SayIfAny(IoTcpRefusedText());
    return false;
  }
  // One sequence of exchanges with the drive at a time: while another
  // runs, the read is not made.
  auto sequence = std::make_shared<drive::Sequence>(
      drive::DriveSequence::Instance().TryAcquireOrSay("io trace identification"));
  if (!*sequence) return false;
  // The identification read waits for the drive on a worker; the run
  // begins once it came back, unless the page closed meanwhile.
  identified_ = false;
  const bool started = idWorker_.Start(sequence->Bind([this, check = idCheck_] { identified_ = check(); }),
                                       [this, sequence] {
                                         sequence->Release();
                                         if (!starting_) return;
                                         starting_ = false;
                                         if (identified_) Begin();
                                         StateChanged();
                                       });
  if (!started) return false;
  starting_ = true;
  StateChanged();
  return true;
}

void IoTracePage::WaitForStart() { idWorker_.Join(); }

bool IoTracePage::startStopEnabled(bool driveBusy) const {
  if (starting_) return false;
  return running_ || !driveBusy;
}

void IoTracePage::Begin() {
  failures_.Reset();
  SetPolling(false);
  ++generation_;
  failureOut_ = false;
  store_.Reset();
  g_IoTraceSampleCount = 0;
  g_IoTraceStaticView = 0;
  bool any = false;
  for (int c = 0; c < kIoChannels; ++c) {
    store_.channelOn[static_cast<std::size_t>(c)] = checked_[static_cast<std::size_t>(c)] ? 1 : 0;
    any = any || checked_[static_cast<std::size_t>(c)];
  }
  Changed();
  if (!any) {
    SayIfAny(IoNoChannelText());
    return;
  }
  scroll_ = IoScrollRange{};
  scrollPage_ = 0;
  startTime_ = IoTimeText(now_());
  running_ = true;
  g_IoTraceRunning = 1;
  SetPolling(true);
}

void IoTracePage::Stop() {
  if (!running_) return;
  autoSaveArmed_ = false;
  failures_.Reset();
  ClearAutoSave();
  SetPolling(false);
  ++generation_;
  scroll_ = IoScrollRangeOf(store_.Count());
  scrollPage_ = scroll_.maximum;
  running_ = false;
  stoppedOnce_ = true;
  g_IoTraceRunning = 0;
  StateChanged();
}

void IoTracePage::SetPolling(bool on) {
  pollActive_ = on;
  if (!on) {
    // A read in flight ends on its own; the generation drops its result.
    poll_.Pause();
    return;
  }
  const std::chrono::milliseconds period(ClampIoPeriod(period_));
  if (poll_.Running()) {
    poll_.SetPeriod(period);
    poll_.Resume();
    return;
  }
  platform::PeriodicWorker::Options options;
  options.firstTickAtOnce = false;  // as a timer's first tick
  // No poll goes while one is out, nor while a failed one waits to be
  // counted: the failure that ends polling is the last poll sent.
  options.busy = [this] { return readOut_.load() || failureOut_.load(); };
  platform::PeriodicWorker::TickFn tick;
  if (pollTimer_) tick = [this](const platform::PeriodicTick&) { return ReadOnce(generation_.load()); };
  poll_.Start(period, std::move(tick), std::move(options));
}

platform::PeriodicResult IoTracePage::ReadOnce(uint64_t generation) {
  const IoReading r = reader_();
  if (!r.ok) failureOut_ = true;
  platform::PeriodicResult result;
  result.deliver = [this, r, generation] { TakeReading(r, generation); };
  return result;
}

void IoTracePage::PollTick() {
  if (!running_ || !pollActive_ || readOut_.load()) return;
  readOut_ = true;
  // The read belongs to the run of this moment, however late it begins.
  const uint64_t generation = generation_.load();
  const bool posted = poll_.Post([this, generation] {
    platform::PeriodicResult result = ReadOnce(generation);
    result.deliver = [this, take = std::move(result.deliver)] {
      readOut_ = false;
      take();
    };
    return result;
  });
  if (!posted) {
    readOut_ = false;
    TakeReading(reader_(), generation);
  }
}

void IoTracePage::WaitForPoll() {
  poll_.Flush();
  QCoreApplication::sendPostedEvents(&messages_, QEvent::MetaCall);
}

void IoTracePage::TakeReading(const IoReading& r, uint64_t generation) {
  // A reading that comes back after Stop, a new Start or the close is not
  // part of this run.
  if (generation != generation_.load() || !running_ || !pollActive_) return;
  const IoPollFailures::Outcome outcome = failures_.OnPoll(r.ok);
  // Counted: the next poll may go, unless this one ended polling.
  if (outcome != IoPollFailures::Outcome::Timeout) failureOut_ = false;
  switch (outcome) {
    case IoPollFailures::Outcome::Sample: {
      last_ = DecodeIoTerminals(r.inputs, r.outputs, model_);
      if (!store_.Append(last_, now_())) {
        EndPolling(IoStoreFullText());
        return;
      }
      g_IoTraceSampleCount = static_cast<int>(store_.Count());
      Changed();
      return;
    }
    case IoPollFailures::Outcome::Retry: return;
    case IoPollFailures::Outcome::Timeout:
      // Polling ends; the page stays running until the user stops it.
      EndPolling(IoTimeoutText());
      return;
  }
}

void IoTracePage::EndPolling(const msg::Bilingual& why) {
  SetPolling(false);
  StateChanged();
  // The box waits for its answer in an event loop of its own, which may
  // close the page; it opens once the delivery of the poll returned, and
  // nothing of the page is touched after it. A page closed before drops it.
  QMetaObject::invokeMethod(&messages_, [why] { SayIfAny(why); }, Qt::QueuedConnection);
}

void IoTracePage::SetScrollPage(int page) {
  if (!scroll_.enabled) return;
  scrollPage_ = std::clamp(page, 0, scroll_.maximum);
  g_IoTraceStaticView = 1;
  Changed();
}

bool IoTracePage::staticView() const { return g_IoTraceStaticView != 0; }

QString IoTracePage::StartFolder() const {
  QString folder;
  if (profile_) folder = profile_->GetProfileString(QStringLiteral("Vek_DefaultPath"), QStringLiteral("IOSC_ProjectPath"));
  if (folder.isEmpty())
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velmora");
  return folder;
}

QString IoTracePage::SaveName(const QString& folder) const {
  return IoTraceSaveName(g_LanguageType.load(),
                         [&](const QString& name) { return QFileInfo::exists(QDir(folder).filePath(name)); });
}

QString IoTracePage::AutoSaveName(const QString& folder) const {
  return IoTraceAutoSaveName(g_LanguageType.load(),
                             [&](const QString& name) { return QFileInfo::exists(QDir(folder).filePath(name)); });
}

void IoTracePage::RememberFolder(const QString& chosenPath) {
  if (!profile_ || chosenPath.isEmpty()) return;
  profile_->WriteProfileString(QStringLiteral("Vek_DefaultPath"), QStringLiteral("IOSC_ProjectPath"),
                               QFileInfo(chosenPath).absolutePath());
}

bool IoTracePage::Save(const QString& path) {
  const IoSaveStatus s = SaveIoTraceFile(path, store_, AutoSaveInterval());
  if (s != IoSaveStatus::Ok) {
    SayIfAny(IoSaveFailureText(s));
    return false;
  }
  return true;
}

bool IoTracePage::Import(const QString& path) {
  if (running_) return false;
  IoTraceFileData data;
  const IoLoadStatus s = LoadIoTraceFile(path, data);
  if (s != IoLoadStatus::Ok) {
    SayIfAny(IoLoadFailureText(s));
    return false;
  }
  SetAutoSaveInterval(data.autoSaveInterval);
  ApplyIoTrace(std::move(data), store_);
  g_IoTraceSampleCount = static_cast<int>(store_.Count());
  startTime_ = store_.Count() > 0 ? IoTimeText(store_.Time(0)) : QString();
  scroll_ = IoScrollRangeOf(store_.Count());
  // An imported trace of any length can be paged, so the bar is on.
  scroll_.enabled = true;
  scrollPage_ = 0;
  g_IoTraceStaticView = 1;
  Changed();
  StateChanged();
  return true;
}

// Kept in the run-time state between the page's openings.
uint8_t IoTracePage::AutoSaveInterval() const { return g_AutoSaveInterval.load(); }
void IoTracePage::SetAutoSaveInterval(uint8_t interval) { g_AutoSaveInterval = interval; }

void IoTracePage::ArmAutoSave() {
  const std::optional<AutoSaveTimer> t = AutoSaveTimerOf(AutoSaveInterval());
  if (!t) return;
  autoSaveArmed_ = true;
  autoSave_[static_cast<std::size_t>(t->id - kAutoSaveFirstTimer)].start();
  StateChanged();
}

void IoTracePage::ClearAutoSave() {
  for (QTimer& t : autoSave_) t.stop();
}

void IoTracePage::DisarmAutoSave() {
  autoSaveArmed_ = false;
  ClearAutoSave();
  StateChanged();
  SayIfAny(msg::MakeBilingual(QStringLiteral("已取消自动保存功能!"), QStringLiteral("Turn Off AutoSave!")));
}

bool IoTracePage::autoSaveTimerActive(int timerId) const {
  const int k = timerId - kAutoSaveFirstTimer;
  return k >= 0 && k < static_cast<int>(autoSave_.size()) && autoSave_[static_cast<std::size_t>(k)].isActive();
}

int IoTracePage::autoSaveTimerInterval(int timerId) const {
  const int k = timerId - kAutoSaveFirstTimer;
  return k >= 0 && k < static_cast<int>(autoSave_.size()) ? autoSave_[static_cast<std::size_t>(k)].interval() : 0;
}

bool IoTracePage::AutoSaveTick() {
  // A failed write keeps the timer: it tries again at its next tick.
  const IoSaveStatus s = SaveIoTraceFile(IoTraceAutoSavePath(), store_, AutoSaveInterval());
  if (s != IoSaveStatus::Ok) {
    SayIfAny(IoAutoSaveFailureText(s));
    return false;
  }
  return true;
}

void IoTracePage::Close() {
  // A start under way ends here: its read is abandoned, and what it found
  // is dropped.
  starting_ = false;
  idWorker_.Abandon();
  SetPolling(false);
  ClearAutoSave();
  ++generation_;
  poll_.Stop(platform::PeriodicWorker::Pending::Drop);
  readOut_ = false;
  running_ = false;
  g_IoTraceRunning = 0;
}

}  // namespace scope
