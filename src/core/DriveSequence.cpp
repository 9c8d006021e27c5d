#include "core/DriveSequence.h"

#include "core/AppGlobals.h"
#include "platform/MessageService.h"
#include "platform/WorkMark.h"
#include "platform/WorkerRunner.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <utility>

namespace drive {

namespace {

// What a start refused while another sequence runs says.
constexpr const char* kBusyZh = "正在与驱动器通讯，请等待当前操作结束后再试！";
constexpr const char* kBusyEn = "Communicating with the drive. Please try again when the current operation has ended!";

// The sequence whose job the calling thread runs (Sequence::Bind).
thread_local SequenceState* t_current = nullptr;
// The calling thread's last read was abandoned on the line; until its next
// request what it says is the abandonment's.
thread_local bool t_readAbandoned = false;

// Runs `call` on the UI thread: at once there (or without an application),
// else queued to it.
void OnUiThread(std::function<void()> call) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() == app->thread()) {
    call();
    return;
  }
  platform::PostToUiThread(std::move(call));
}

}  // namespace

// ------------------------------------------------------------------ Sequence

Sequence::Sequence(Sequence&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), state_(std::move(other.state_)) {}

Sequence& Sequence::operator=(Sequence&& other) noexcept {
  if (this != &other) {
    Release();
    owner_ = std::exchange(other.owner_, nullptr);
    state_ = std::move(other.state_);
  }
  return *this;
}

bool SequenceTag::Cut() const { return state_ && state_->cut.load(); }

bool SequenceTag::DriveStopped() const { return state_ && state_->driveStopped.load(); }

void SequenceTag::Run(const std::function<void()>& call) const {
  if (!state_) {
    call();
    return;
  }
  SequenceState* before = std::exchange(t_current, state_.get());
  // Counted once per thread off the UI thread (not again inside itself).
  const QCoreApplication* app = QCoreApplication::instance();
  SequenceState* counted =
      before != state_.get() && app != nullptr && QThread::currentThread() != app->thread() ? state_.get() : nullptr;
  if (counted) counted->workers.fetch_add(1);
  struct Restore {
    SequenceState* before;
    SequenceState* counted;
    ~Restore() {
      t_current = before;
      if (counted) counted->workers.fetch_sub(1);
    }
  } restore{before, counted};
  call();
}

std::function<void()> Sequence::Bind(std::function<void()> job) const {
  if (!state_) return job;
  return [tag = Tag(), job = std::move(job)] { tag.Run(job); };
}

void Sequence::Release() {
  if (!state_) return;
  std::shared_ptr<SequenceState> state = std::move(state_);
  DriveSequence* owner = std::exchange(owner_, nullptr);
  if (owner) owner->Release(state);
}

// ------------------------------------------------------------- DriveSequence

DriveSequence::DriveSequence() {
  msg::SetQuietCheck(&DriveSequence::CurrentRefused);
  // A wait in place abandoned a worker's job: the links wake its read.
  wake_ = std::make_unique<platform::WorkAbandonedHook>([this] { RunHooks(); });
}

DriveSequence::~DriveSequence() = default;

DriveSequence& DriveSequence::Instance() {
  static DriveSequence owner;
  return owner;
}

Sequence DriveSequence::TryAcquire(const char* what) {
  auto state = std::make_shared<SequenceState>();
  state->what = what ? what : "";
  {
    std::lock_guard lock(mutex_);
    if (holder_ || stops_ > 0 || leaving_.load()) return {};
    holder_ = state;
  }
  Notify(false);
  return Sequence(this, std::move(state));
}

Sequence DriveSequence::TryAcquireOrSay(const char* what) {
  Sequence s = TryAcquire(what);
  if (!s && !leaving_.load()) {
    msg::Say(g_LanguageType.load(), msg::MakeBilingual(QString::fromUtf8(kBusyZh), QString::fromUtf8(kBusyEn)));
  }
  return s;
}

Sequence DriveSequence::Stop(const char* what, bool cutRunning, const SequenceTag& after) {
  auto state = std::make_shared<SequenceState>();
  state->what = what ? what : "";
  state->stop = true;
  state->press = cutRunning;
  bool wasBusy = false;
  {
    std::lock_guard lock(mutex_);
    wasBusy = holder_ != nullptr || stops_ > 0;
    if (holder_ && cutRunning) {
      holder_->cut = true;
      state->cutWork.push_back(holder_);
    }
    ++stops_;
    if (after.state_ && !after.state_->stop) {
      state->after = after.state_;
      ++state->after->stopsBehind;
    }
  }
  // A request of the sequence cut short waiting at the gate leaves it.
  lineFree_.notify_all();
  if (!wasBusy) Notify(false);
  return Sequence(this, std::move(state));
}

void DriveSequence::Release(const std::shared_ptr<SequenceState>& state) {
  bool idle = false;
  {
    std::lock_guard lock(mutex_);
    if (state->stop) {
      if (stops_ > 0) --stops_;
      if (state->after) --state->after->stopsBehind;
      state->after.reset();
    } else if (holder_ == state) {
      holder_.reset();
    }
    idle = !holder_ && stops_ == 0;
  }
  lineFree_.notify_all();
  if (idle) Notify(true);
}

void DriveSequence::Notify(bool wasBusy) {
  OnUiThread([this, wasBusy] {
    const bool busy = Busy();
    if (busy == wasBusy) return;  // changed back meanwhile
    std::vector<std::function<void(bool)>> listeners;
    {
      std::lock_guard lock(mutex_);
      for (const auto& [id, l] : listeners_) listeners.push_back(l);
    }
    for (const auto& l : listeners) l(busy);
    if (busy) return;
    // The calls waiting for the owner to be idle, in order, until one
    // takes a sequence.
    while (!Busy()) {
      std::function<void()> call;
      {
        std::lock_guard lock(mutex_);
        if (whenIdle_.empty()) break;
        call = std::move(whenIdle_.front());
        whenIdle_.erase(whenIdle_.begin());
      }
      call();
    }
  });
}

SequenceTag DriveSequence::WorkTag(const char* what) {
  auto state = std::make_shared<SequenceState>();
  state->what = what ? what : "";
  return SequenceTag(std::move(state));
}

SequenceTag DriveSequence::PollTag(const char* what) {
  auto state = std::make_shared<SequenceState>();
  state->what = what ? what : "";
  state->poll = true;
  return SequenceTag(std::move(state));
}

void DriveSequence::Cut(const SequenceTag& tag, const Sequence* by) {
  if (!tag.state_ || tag.state_->stop) return;
  {
    std::lock_guard lock(mutex_);
    tag.state_->cut = true;
    if (by && by->state_ && by->state_->press) by->state_->cutWork.push_back(tag.state_);
  }
  lineFree_.notify_all();
}

void DriveSequence::Abandon(const SequenceTag& tag) {
  if (!tag.state_ || tag.state_->stop) return;
  {
    std::lock_guard lock(mutex_);
    tag.state_->cut = true;
    tag.state_->abandon = true;
  }
  lineFree_.notify_all();
  RunHooks();
}

bool DriveSequence::Busy() const {
  std::lock_guard lock(mutex_);
  return holder_ != nullptr || stops_ > 0;
}

bool DriveSequence::Stopping() const {
  std::lock_guard lock(mutex_);
  return stops_ > 0;
}

const char* DriveSequence::Running() const {
  std::lock_guard lock(mutex_);
  return holder_ ? holder_->what : "";
}

int DriveSequence::Listen(std::function<void(bool busy)> listener) {
  std::lock_guard lock(mutex_);
  const int id = nextId_++;
  listeners_[id] = std::move(listener);
  return id;
}

void DriveSequence::Unlisten(int id) {
  std::lock_guard lock(mutex_);
  listeners_.erase(id);
}

void DriveSequence::WhenIdle(std::function<void()> call) {
  {
    std::lock_guard lock(mutex_);
    if (holder_ || stops_ > 0) {
      whenIdle_.push_back(std::move(call));
      return;
    }
  }
  call();
}

bool DriveSequence::Refused(const SequenceState* current, Access access) const {
  if (current && current->stop) return false;  // a stop always goes out
  if (leaving_.load()) return true;
  if (current && current->cut.load()) return true;
  // Work whose read a stop cut, outside any sequence (a worker's job).
  if (!current && platform::CurrentWorkCut()) return true;
  // The reads of work a wait in place abandoned.
  return access == Access::Read && ((current && current->abandon.load()) || platform::CurrentWorkAbandoned());
}

Turn DriveSequence::Enter(Access access) {
  SequenceState* current = t_current;
  t_readAbandoned = false;
  // A request refused because its sequence was cut: from here on the
  // sequence's failures are the cut's.
  auto refuse = [current] {
    if (current && current->cut.load()) current->refused = true;
    return Turn();
  };
  const std::thread::id me = std::this_thread::get_id();
  std::unique_lock lock(mutex_);
  if (Refused(current, access)) return refuse();
  if (lineHeld_ && lineThread_ == me) {
    // A request inside the one this thread has on the line.
    ++lineDepth_;
    return Turn(this);
  }
  if (current && current->stop) {
    // Stops take the line in the order they came, right after the request
    // on it.
    const uint64_t ticket = nextTicket_++;
    stopQueue_.push_back({ticket, current});
    ++stopsForLine_;
    ++waiting_;
    if (lineHeld_) {
      // A read on the line is cut for the stop: its link is woken to ask.
      lock.unlock();
      RunHooks();
      lock.lock();
    }
    lineFree_.wait(lock, [&] { return !lineHeld_ && stopQueue_.front().ticket == ticket; });
    --waiting_;
    stopQueue_.pop_front();
    --stopsForLine_;
  } else {
    // The others wait while the line is taken or a stop waits for it, and
    // while a stop is out (at most stopWaitMs), unless refused meanwhile.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(stopWaitMs_.load());
    ++waiting_;
    for (;;) {
      if (Refused(current, access)) {
        --waiting_;
        lock.unlock();
        lineFree_.notify_all();
        return refuse();
      }
      // A stop that comes after this work does not hold it back.
      const int behind = current ? current->stopsBehind.load() : 0;
      const bool stopOut = stops_ > behind && std::chrono::steady_clock::now() < until;
      if (!lineHeld_ && stopQueue_.empty() && !stopOut) break;
      if (stopOut) lineFree_.wait_until(lock, until);
      else lineFree_.wait(lock);
    }
    --waiting_;
  }
  lineHeld_ = true;
  lineThread_ = me;
  lineDepth_ = 0;
  return Turn(this);
}

void DriveSequence::GiveLineBack() {
  {
    std::lock_guard lock(mutex_);
    if (lineDepth_ > 0) {
      --lineDepth_;
      return;
    }
    lineHeld_ = false;
    lineThread_ = {};
  }
  lineFree_.notify_all();
}

Turn::Turn(Turn&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}

Turn& Turn::operator=(Turn&& other) noexcept {
  if (this != &other) {
    Release();
    owner_ = std::exchange(other.owner_, nullptr);
  }
  return *this;
}

void Turn::Release() {
  if (DriveSequence* owner = std::exchange(owner_, nullptr)) owner->GiveLineBack();
}

bool DriveSequence::CurrentCut() const {
  const SequenceState* current = t_current;
  return current && current->cut.load();
}

SequenceTag DriveSequence::CurrentTag() {
  SequenceState* current = t_current;
  if (!current) return {};
  return SequenceTag(current->shared_from_this());
}

void DriveSequence::NoteWriteTaken() {
  SequenceState* current = t_current;
  if (!current || !current->stop || current->taken.exchange(true) || !current->press) return;
  DriveSequence& owner = Instance();
  {
    std::lock_guard lock(owner.mutex_);
    for (const std::weak_ptr<SequenceState>& w : current->cutWork) {
      if (const std::shared_ptr<SequenceState> work = w.lock()) work->driveStopped = true;
    }
    current->cutWork.clear();
  }
  owner.driveStops_.fetch_add(1);
  std::lock_guard hooks(owner.stoppedHooksMutex_);
  for (const auto& [id, h] : owner.stoppedHooks_) h();
}

int DriveSequence::OnDriveStopped(std::function<void()> hook) {
  std::lock_guard hooks(stoppedHooksMutex_);
  const int id = nextHookId_++;
  stoppedHooks_[id] = std::move(hook);
  return id;
}

void DriveSequence::RemoveDriveStoppedHook(int id) {
  std::lock_guard hooks(stoppedHooksMutex_);
  stoppedHooks_.erase(id);
}

bool DriveSequence::CurrentRefused() {
  const SequenceState* current = t_current;
  // What a job abandoned by a wait in place says is not shown either: the
  // failures that follow are the abandonment's.
  if (current && current->stop) return false;
  // A sequence abandoned (its page closed, a wait in place for it) says
  // nothing from then on either: nobody waits for what it would say.
  return t_readAbandoned || (current && (current->refused.load() || current->abandon.load())) ||
         platform::CurrentWorkAbandoned() || platform::CurrentWorkCut();
}

void DriveSequence::ReadAbandoned() {
  SequenceState* current = t_current;
  if (current && current->stop) return;
  t_readAbandoned = true;
  // Cut for a stop that waits for the line (not only for leaving or a wait
  // in place): the work is cut whoever owned it, so that nothing it does
  // afterwards goes to the drive or is shown.
  DriveSequence& owner = Instance();
  if (owner.stopsForLine_.load() == 0) return;
  if (current) {
    current->cut = true;
    current->refused = true;
    // Cut for the stop presses waiting for the line: once one of them
    // reached the drive, the sequence knows the drive was stopped.
    std::lock_guard lock(owner.mutex_);
    for (const WaitingStop& w : owner.stopQueue_) {
      if (w.stop && w.stop->press) w.stop->cutWork.push_back(current->shared_from_this());
    }
  }
  platform::NoteCurrentWorkCut();
}

bool DriveSequence::CurrentPollCut() {
  const SequenceState* current = t_current;
  // Work of a sequence, or a hold's press, ends as a sequence does.
  if (current) return current->poll && current->cut.load();
  return platform::InTick() && platform::CurrentWorkCut();
}

void DriveSequence::EndPollIfCut() {
  if (CurrentPollCut()) throw platform::WorkCut{};
}

bool DriveSequence::CurrentStop() {
  const SequenceState* current = t_current;
  return current && current->stop;
}

ReadOwner DriveSequence::CurrentReader() { return ReadOwner{t_current, platform::CurrentWorkMark()}; }

bool DriveSequence::Abandoned(const ReadOwner& reader) const {
  const SequenceState* work = reader.work;
  if (work && work->stop) return false;
  return leaving_.load() || stopsForLine_.load() > 0 || (work && work->abandon.load()) ||
         (reader.mark && reader.mark->abandoned.load());
}

void DriveSequence::AbandonRunning() {
  std::shared_ptr<SequenceState> running;
  {
    std::lock_guard lock(mutex_);
    running = holder_;
  }
  if (running) Abandon(SequenceTag(std::move(running)));
}

bool DriveSequence::RunningSequenceWorks() const {
  std::lock_guard lock(mutex_);
  return holder_ && holder_->workers.load() > 0;
}

void DriveSequence::Leave() {
  {
    std::lock_guard lock(mutex_);
    leaving_ = true;
    if (holder_) holder_->cut = true;
  }
  lineFree_.notify_all();
  RunHooks();
}

void DriveSequence::RunHooks() {
  // The hooks run under their own lock, so that a link that removes its
  // hook as it goes waits until a call of it has returned rather than
  // being called after it is gone.
  std::lock_guard hooks(hooksMutex_);
  for (const auto& [id, h] : leaveHooks_) h();
}

int DriveSequence::OnLeave(std::function<void()> hook) {
  std::lock_guard hooks(hooksMutex_);
  const int id = nextHookId_++;
  leaveHooks_[id] = std::move(hook);
  return id;
}

void DriveSequence::RemoveLeaveHook(int id) {
  std::lock_guard hooks(hooksMutex_);
  leaveHooks_.erase(id);
}

int DriveSequence::WaitingForLine() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

void DriveSequence::ResetForTests() {
  std::lock_guard lock(mutex_);
  holder_.reset();
  stops_ = 0;
  lineHeld_ = false;
  lineThread_ = {};
  lineDepth_ = 0;
  waiting_ = 0;
  stopQueue_.clear();
  stopsForLine_ = 0;
  leaving_ = false;
  stopWaitMs_ = 5000;
  driveStops_ = 0;
  whenIdle_.clear();
}

}  // namespace drive
