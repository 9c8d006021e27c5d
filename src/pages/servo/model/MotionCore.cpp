#include "pages/servo/model/MotionCore.h"

#include "comm/core/ModbusFrame.h"
#include "comm/RegisterLink.h"
#include "core/AppGlobals.h"
#include "platform/MessageService.h"

#include <atomic>
#include <memory>
#include <utility>

namespace pages::servo::motion {

namespace {

comm::OpResult ServoWriteResult(comm::RegisterOps& ops, uint16_t reg, uint16_t value, bool quiet) {
  return quiet ? ops.WriteServoRegisterQuiet(HighByte(reg), LowByte(reg), HighByte(value), LowByte(value))
               : ops.WriteServoRegister(HighByte(reg), LowByte(reg), HighByte(value), LowByte(value));
}

int ServoWrite(comm::RegisterOps& ops, uint16_t reg, uint16_t value, bool quiet) {
  return ServoWriteResult(ops, reg, value, quiet).code;
}

runtime::ServoOnWrite ServoOnWritten(const comm::OpResult& r) { return {r.code, r.InDoubt()}; }

// What a start set before a stop or a close cut it short (its own requests
// are refused from then on) goes back through the stop path, after that
// stop. Nothing when the start was not cut.
void TakeBackIfCut(comm::RegisterOps& ops, uint16_t reg, uint16_t value) {
  if (!drive::DriveSequence::Instance().CurrentCut()) return;
  drive::TakeBack({.what = "take-back",
                   .exchange = [link = &ops.link(), reg, value]() -> drive::StopDelivery {
                     comm::RegisterOps back(*link);
                     ServoWrite(back, reg, value, true);
                     return {};
                   },
                   .stopPress = false});
}

}  // namespace

Text2 KeepAliveFailureText(int code) {
  switch (code) {
    case 1: return {"通讯超时,请检查！", "Communication timeout,Please Check!"};
    case 5: return {commtext::kSendError.zh, commtext::kSendError.en};
    default: return {commtext::kCommError.zh, commtext::kCommError.en};
  }
}

QString SignedText(uint16_t value) {
  if (value > 32000) return QStringLiteral("-%1").arg(65536 - static_cast<int>(value));
  return QString::number(value);
}

std::optional<runtime::Lock> Refuse(const CommandLocks& command, const LockFacts& facts) {
  return CheckLocks(command.locks, facts, command.texts);
}

Text2 RefusalText(const CommandLocks& command, runtime::Lock lock) { return LockMessage(lock, command.texts); }

StatusCheck CheckDriveStatus(comm::RegisterOps& ops, uint16_t* word) {
  const comm::OpResult r = ops.ReadRegistersPlain(HighByte(kStatusWord), LowByte(kStatusWord), 1);
  if (!r.ok()) {
    Say(kCommErrorCheck);
    return StatusCheck::ReadFailed;
  }
  const uint16_t v = r.Value(0);
  if (word) *word = v;
  if (v & kFaultBit) {
    Say(kDriveFaultText);
    return StatusCheck::Fault;
  }
  return StatusCheck::Ok;
}

int Po505Bracket(comm::RegisterOps& ops, BracketForm form, const std::function<int()>& writes) {
  const comm::OpResult read = ops.ReadRegistersPlain(HighByte(kPo505), LowByte(kPo505), 1);
  if (!read.ok()) return read.code;
  const uint8_t low = read.LowByte(0);
  // Download: switched off around the writes when it was on. Command:
  // switched on around the command when it was off.
  const bool switched = form == BracketForm::Download ? low == 1 : low == 0;
  const uint16_t during = form == BracketForm::Download ? 0 : 1;
  const uint16_t after = form == BracketForm::Download ? 1 : 0;
  if (switched) {
    if (const int c = ServoWrite(ops, kPo505, during, true); c != 0) return c;
  }
  if (const int c = writes ? writes() : 0; c != 0) {
    if (switched) TakeBackIfCut(ops, kPo505, after);
    return c;
  }
  if (switched) {
    if (const int c = ServoWrite(ops, kPo505, after, true); c != 0) {
      TakeBackIfCut(ops, kPo505, after);
      return c;
    }
  }
  return 0;
}

runtime::ServoOnRequest SwitchOnByCommand(comm::RegisterOps& ops, runtime::ServoOnHolder holder) {
  return runtime::SwitchServoOn(holder, [&ops] { return ServoOnWritten(ops.WriteServoOnCommand()); });
}

int SwitchOffByCommand(comm::RegisterOps& ops) { return ops.WriteServoOffCommand().code; }

runtime::ServoOnRequest SwitchOnByEnable(comm::RegisterOps& ops, runtime::ServoOnHolder holder, Po004Write po004) {
  return runtime::SwitchServoOn(holder, [&ops, po004] {
    const auto po004On = [&ops] { return ServoWrite(ops, kPo004, 1, false); };
    int c = 0;
    switch (po004) {
      case Po004Write::None: break;
      case Po004Write::Plain: c = po004On(); break;
      case Po004Write::Bracketed: c = Po505Bracket(ops, BracketForm::Command, po004On); break;
    }
    if (c != 0) return runtime::ServoOnWrite{c};
    const comm::OpResult on = ServoWriteResult(ops, kPo100, 1, false);
    if (!on.ok() && po004 == Po004Write::Plain) TakeBackIfCut(ops, kPo004, 0);
    return ServoOnWritten(on);
  });
}

int SwitchOffByEnable(comm::RegisterOps& ops, bool quiet) { return ServoWrite(ops, kPo100, 0, quiet); }

int WriteCommandWord(comm::RegisterOps& ops, uint16_t word) {
  return ops.WriteMotionRegister(HighByte(kServoCommandRegister), LowByte(kServoCommandRegister), HighByte(word), LowByte(word)).code;
}

void PauseOn(platform::PeriodicClock& clock, std::chrono::milliseconds ms) {
  clock.SleepUntil(clock.Now() + ms);
}

// --- MotionQueue ---

struct MotionQueue::Presses {
  std::mutex mutex;
  std::condition_variable ended;
  uint64_t posted = 0;       // under mutex
  uint64_t done = 0;         // under mutex
  drive::SequenceTag last;   // the sequence of the last press posted, under mutex

  // A press that ran (its hand-back posted) or was dropped unrun.
  struct Mark {
    std::shared_ptr<Presses> presses;
    std::atomic<bool> marked{false};
    ~Mark() { Done(); }
    void Done() {
      if (marked.exchange(true)) return;
      {
        std::lock_guard lock(presses->mutex);
        ++presses->done;
      }
      presses->ended.notify_all();
    }
  };
};

MotionQueue::MotionQueue(comm::IRegisterLink* link, platform::PeriodicClock& clock)
    : link_(link), clock_(clock), presses_(std::make_shared<Presses>()), worker_(clock), delayed_(clock) {
  platform::PeriodicWorker::Options options;
  options.firstTickAtOnce = false;
  // The worker keeps ticking; a tick without a repetition under way does
  // nothing. (Pausing it instead would count a resumed period from the
  // moment the worker wakes, not from the call.)
  worker_.Start(std::chrono::milliseconds(1000), [this](const platform::PeriodicTick& t) { return RunTick(t); },
                options);
}

MotionQueue::~MotionQueue() { Close(); }

comm::RegisterOps MotionQueue::Ops() const {
  return comm::RegisterOps(link_ ? *link_ : comm::ActiveRegisterLink());
}

bool MotionQueue::Post(Job job, const drive::SequenceTag& sequence) {
  if (!job) return false;
  if (!sequence) {
    return worker_.Post([this, job = std::move(job)] {
      comm::RegisterOps ops = Ops();
      return job(ops);
    });
  }
  // A press: a stop sent meanwhile waits for its end (Mark), which comes
  // once its hand-back is on its way to the UI thread, ahead of the stop's.
  auto mark = std::make_shared<Presses::Mark>();
  mark->presses = presses_;
  {
    std::lock_guard lock(presses_->mutex);
    ++presses_->posted;
    presses_->last = sequence;
  }
  return worker_.Post([this, mark, job = sequence.Bind(std::move(job))] {
    comm::RegisterOps ops = Ops();
    platform::PeriodicResult result = job(ops);
    if (!result.stop) {
      worker_.PostToOwner(std::move(result.deliver));
      result.deliver = nullptr;
    }
    mark->Done();
    return result;
  });
}

void MotionQueue::PostStop(Job job, bool stopPress, const drive::SequenceTag& cuts) {
  StopRepeating();
  uint64_t ahead = 0;
  drive::SequenceTag after;
  {
    std::lock_guard lock(presses_->mutex);
    ahead = presses_->posted;
    if (presses_->done < ahead) after = presses_->last;
  }
  // A press on its way is the page's own, holding the program's sequence:
  // the stop comes after it instead of cutting it.
  if (after) stopPress = false;
  drive::StopOrder order{"page stop",
                         [link = link_, presses = presses_, ahead, job = std::move(job)]() -> drive::StopDelivery {
                           {
                             std::unique_lock lock(presses->mutex);
                             presses->ended.wait(lock, [&] { return presses->done >= ahead; });
                           }
                           comm::RegisterOps ops(link ? *link : comm::ActiveRegisterLink());
                           return job ? job(ops).deliver : nullptr;
                         },
                         stopPress, cuts};
  order.after = after;
  stops_.Send(std::move(order));
}

void MotionQueue::QueueStop(Job job) {
  stops_.Queue({"page stop",
                [link = link_, job = std::move(job)]() -> drive::StopDelivery {
                  comm::RegisterOps ops(link ? *link : comm::ActiveRegisterLink());
                  return job ? job(ops).deliver : nullptr;
                },
                false});
}

void MotionQueue::QueueStopAfter(std::chrono::milliseconds delay, Job job) {
  platform::PeriodicWorker::Options options;
  options.firstTickAtOnce = false;
  delayed_.Start(
      delay,
      [this, job = std::move(job)](const platform::PeriodicTick&) {
        QueueStop(job);
        return platform::PeriodicResult{true, {}, {}};
      },
      options);
}

void MotionQueue::StartRepeating(std::chrono::milliseconds period, Job tick, const drive::SequenceTag& sequence) {
  {
    // The job and its schedule change together: a tick of the old
    // schedule that was already due (and may start after this returns)
    // does not run the new job early.
    std::lock_guard lock(mutex_);
    tick_ = std::move(tick);
    tickSequence_ = sequence;
    // The next tick comes a period after this call.
    tickSchedule_ = worker_.SetPeriod(period);
  }
  repeating_ = true;
}

void MotionQueue::StopRepeating() {
  {
    std::lock_guard lock(mutex_);
    tick_ = nullptr;
  }
  repeating_ = false;
}

bool MotionQueue::repeating() const { return repeating_; }

platform::PeriodicResult MotionQueue::RunTick(const platform::PeriodicTick& due) {
  Job tick;
  drive::SequenceTag sequence;
  {
    std::lock_guard lock(mutex_);
    if (due.schedule >= tickSchedule_) tick = tick_;
    if (!tick) return {};
    ++ticksRun_;
    sequence = tickSequence_;
  }
  comm::RegisterOps ops = Ops();
  if (sequence) return sequence.Bind(tick)(ops);
  // A repetition of no sequence is a poll, which a stop cuts short.
  return stops_.Poll([&] { return tick(ops); });
}

void MotionQueue::PauseWorker(std::chrono::milliseconds ms) {
  std::unique_lock lock(pauseMutex_);
  const auto until = clock_.Now() + ms;
  while (clock_.Now() < until) clock_.WaitUntil(lock, pauseCv_, until, [] { return false; });
}

int MotionQueue::ticks() const {
  std::lock_guard lock(mutex_);
  return ticksRun_;
}

bool MotionQueue::Flush() {
  const bool flushed = worker_.Flush();
  stops_.Flush();
  return flushed;
}

void MotionQueue::Close() {
  StopRepeating();
  delayed_.Stop(platform::PeriodicWorker::Pending::Drop);
  worker_.Stop(platform::PeriodicWorker::Pending::Run);
}

}  // namespace pages::servo::motion
