#pragma once
// The core the servo motion pages share (jog, home return, multi-step
// position run), free of widgets:
//
// - the drive registers and words they use;
// - each command's lock family as data, with the command's own texts where
//   it has them (the jog page names the missing connection three ways);
// - the drive status check before a Servo ON;
// - the Po505 bracket, in its download form and its command form;
// - the two ways of switching the servo on (the servo command register;
//   Po004 then Po100), each under the module's Servo ON claim
//   (core/ServoOn.h): the claim is taken right before the first servo-on
//   write and a failed write gives it back;
// - the signed display of a 16-bit value;
// - MotionQueue: one ordered queue per page on a periodic worker. Presses,
//   commands, the keep-alive or poll ticks and releases run there one at a
//   time in the order the UI asked for them; the UI thread never waits for
//   the drive. A tick that comes due while a command runs is skipped, and
//   once StopRepeating returned no tick starts before a command posted
//   after it, so a stop is never overtaken by a keep-alive. A stop's job
//   (PostStop) goes through the program's one stop path (core/StopPath.h):
//   it is never held behind the queue's polls, ticks or other jobs, and it
//   cuts the page's poll under way short. A press of the page still on its
//   way (a Servo ON) is the one thing it comes after: that press ends
//   first, uncut, and the stop goes right after it, so a Servo OFF pressed
//   while its Servo ON is on its way switches the servo off after it.
//
// The functions taking a comm::RegisterOps run on the queue's worker (or
// any thread that may talk to the drive); they show the messages named at
// each one. The Locks functions run on the UI thread.
//
//   MotionQueue queue(link, clock);
//   if (motion::Refuse(kServoOnLocks, pages::CurrentLockFacts())) return;
//   queue.Post([](comm::RegisterOps& ops) {
//     auto on = std::make_shared<runtime::ServoOnRequest>(motion::SwitchOnByCommand(ops, Holder::Jog));
//     return platform::PeriodicResult{false, [on] { ... keep on->claim ... }};
//   });

#include "comm/RegisterOps.h"
#include "core/DriveSequence.h"
#include "core/StopPath.h"
#include "core/LockTable.h"
#include "core/ServoOn.h"
#include "pages/engine/model/Locks.h"
#include "pages/engine/model/PageDescriptor.h"
#include "platform/PeriodicClock.h"
#include "platform/PeriodicWorker.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>

namespace comm {
class IRegisterLink;
}

namespace pages::servo::motion {

// --- registers and words ---

inline constexpr uint16_t kServoCommandRegister = 0x0063;  // 9 on, 2 off, 6/7 jog, 0 stop
inline constexpr uint16_t kPo004 = 0x0004;
inline constexpr uint16_t kPo100 = 0x0064;                 // servo enable: 1 on, 0 off
inline constexpr uint16_t kPo125 = 0x007D;                 // 3 starts a homing run
inline constexpr uint16_t kPo505 = 0x01F9;
inline constexpr uint16_t kJogModeRegister = 0x0229;       // low byte 1 in jog mode
inline constexpr uint16_t kJogSpeedRegister = 0x032D;      // 0.1 r/min
inline constexpr uint16_t kStatusWord = 0x03B0;
inline constexpr uint16_t kFaultBit = 0x0040;
inline constexpr uint16_t kHomedBit = 0x1000;

inline constexpr uint16_t kServoOnWord = 9, kServoOffWord = 2, kJogForwardWord = 6, kJogReverseWord = 7,
                          kJogStopWord = 0;

// --- texts ---

inline constexpr Text2 kCommErrorCheck = Of(commtext::kCommErrorCheck);
inline constexpr Text2 kDriveFaultText = Of(commtext::kDriveFault);

// The keep-alive's failure text by the write's result code: 1 timeout,
// 5 transmission error, any other the communication error.
Text2 KeepAliveFailureText(int code);

// --- the signed display ---

// A 16-bit register value as the motion pages show it: above 32000 a
// minus sign and 65536 minus the value, else the value.
QString SignedText(uint16_t value);

// --- lock families per command ---

// One command's checks: its locks in the order their messages win, and
// the command's own texts for some of them (the connection text of the jog
// page's commands; the texts of locks the table leaves to the asker).
struct CommandLocks {
  std::span<const runtime::Lock> locks;
  std::span<const LockText> texts;
};

// The first lock of `command` that holds under `facts`, after showing its
// text (the command's own, else the table's); nullopt when none holds.
std::optional<runtime::Lock> Refuse(const CommandLocks& command, const LockFacts& facts);
// The text `command` shows for `lock`: its own, else the table's (a claim
// refused on the worker names the holder that won the race).
Text2 RefusalText(const CommandLocks& command, runtime::Lock lock);

// The jog page names the missing connection three ways.
inline constexpr Text2 kConnectServoPlease = Of(commtext::kConnectServoPlease);
inline constexpr Text2 kPleaseConnectServo = Of(commtext::kPleaseConnectServo);
inline constexpr Text2 kStopMotorTuning{"请先停止电机参数整定！", "Please stop motor parameter setting!"};

namespace locks {
using runtime::Lock;
inline constexpr LockText kServoOnConnect[] = {{Lock::Connected, kConnectServoPlease},
                                               {Lock::Motion, kStopMotorTuning}};
inline constexpr LockText kJogConnect[] = {{Lock::Connected, kPleaseConnectServo}};

// Jog Servo ON: connection, fault, the other holders and the homing run,
// the jog-or-tune running fact (Motion, after HomingRun it only holds for
// jog or tuning), the oscilloscopes, monitoring, IO forcing.
inline constexpr Lock kJogServoOn[] = {Lock::Connected,        Lock::Fault,         Lock::MultiStepServoOn,
                                       Lock::MotorTuneServoOn, Lock::HomingServoOn, Lock::HomingRun,
                                       Lock::Motion,           Lock::Scope,         Lock::Monitoring,
                                       Lock::IoForce};
// The jog-mode check at each press.
inline constexpr Lock kJogModeCheck[] = {Lock::Connected};
// Both presses (the speed write and the jog command).
inline constexpr Lock kJogPress[] = {Lock::Connected, Lock::Fault, Lock::Scope, Lock::Monitoring, Lock::IoForce};
// The stop at a release: only the connection (a faulted drive is told to stop too).
inline constexpr Lock kJogStop[] = {Lock::Connected};

// Home-return Servo ON: connection, fault, the other holders, the other
// operations, the oscilloscopes, monitoring, IO forcing.
inline constexpr Lock kHomingServoOn[] = {Lock::Connected,        Lock::Fault,          Lock::JogServoOn,
                                          Lock::MultiStepServoOn, Lock::MotorTuneServoOn, Lock::OtherOperation,
                                          Lock::Scope,            Lock::Monitoring,     Lock::IoForce};
inline constexpr Lock kHomingStart[] = {Lock::Connected, Lock::Fault};
inline constexpr Lock kMechanicalOrigin[] = {Lock::Connected, Lock::Fault, Lock::Scope, Lock::Monitoring,
                                             Lock::IoForce};
}  // namespace locks

inline constexpr CommandLocks kJogServoOnLocks{locks::kJogServoOn, locks::kServoOnConnect};
inline constexpr CommandLocks kJogModeCheckLocks{locks::kJogModeCheck, {}};
inline constexpr CommandLocks kJogPressLocks{locks::kJogPress, locks::kJogConnect};
inline constexpr CommandLocks kJogStopLocks{locks::kJogStop, locks::kJogConnect};
inline constexpr CommandLocks kHomingServoOnLocks{locks::kHomingServoOn, {}};
inline constexpr CommandLocks kHomingStartLocks{locks::kHomingStart, {}};
inline constexpr CommandLocks kMechanicalOriginLocks{locks::kMechanicalOrigin, {}};

// --- drive operations (worker side) ---

enum class StatusCheck { Ok, ReadFailed, Fault };
// Reads the drive status word: a failed read shows "通讯错误，请检查！",
// a set fault bit "驱动器故障！". `word` gets the value read.
StatusCheck CheckDriveStatus(comm::RegisterOps& ops, uint16_t* word = nullptr);

// The Po505 bracket. Reads Po505 (a failed read ends it: its result code);
// the low byte decides whether Po505 is switched around `writes`
// (download form: 0 before and 1 after when it read 1; command form: 1
// before and 0 after when it read 0). The Po505 writes are quiet servo
// writes. A failure between them ends the bracket without writing Po505
// back, unless a stop or a close cut it short: Po505 then goes back through
// the stop path, after that stop. Returns 0, or the code of the first
// failure; the caller says what the page says about it.
enum class BracketForm { Download, Command };
int Po505Bracket(comm::RegisterOps& ops, BracketForm form, const std::function<int()>& writes);

// The two ways of switching the servo on. Each takes `holder`'s claim
// right before the first servo-on write; a refused claim writes nothing
// (refusedBy says which holder had it), a failed write gives the claim
// back (writeResult says why; the write showed its own message). A Po004
// the start set goes back to 0 through the stop path when a stop or a
// close cut the start short before Po100.
//
// The servo command register: WriteServoOnCommand (9).
runtime::ServoOnRequest SwitchOnByCommand(comm::RegisterOps& ops, runtime::ServoOnHolder holder);
// WriteServoOffCommand (2): its result code.
int SwitchOffByCommand(comm::RegisterOps& ops);

// Po004 then Po100 := 1 (servo writes). How Po004 is set first:
enum class Po004Write {
  None,       // Po004 is not written (it already reads 1)
  Plain,      // Po004 := 1
  Bracketed,  // Po004 := 1 inside the command form of the Po505 bracket
};
runtime::ServoOnRequest SwitchOnByEnable(comm::RegisterOps& ops, runtime::ServoOnHolder holder, Po004Write po004);
// Po100 := 0: a servo write, reported or quiet. Its result code.
int SwitchOffByEnable(comm::RegisterOps& ops, bool quiet = false);

// A command word to the servo command register (WriteMotionRegister).
int WriteCommandWord(comm::RegisterOps& ops, uint16_t word);

// --- the ordered queue ---

class MotionQueue {
 public:
  // A job runs on the worker over the page's register operations and
  // returns what the UI thread is handed (in order).
  using Job = std::function<platform::PeriodicResult(comm::RegisterOps& ops)>;

  // `link` nullptr: the active register link at the time of each job.
  // `clock` must outlive the queue. Owner: the calling (UI) thread.
  explicit MotionQueue(comm::IRegisterLink* link = nullptr,
                       platform::PeriodicClock& clock = platform::SteadyPeriodicClock());
  // Runs the jobs still queued (a release must reach the drive), then ends.
  ~MotionQueue();
  MotionQueue(const MotionQueue&) = delete;
  MotionQueue& operator=(const MotionQueue&) = delete;

  // Queues a one-off job behind everything asked for before. False when
  // the queue takes none (closed). `sequence`: the drive sequence whose
  // requests the job's are (core/DriveSequence.h); empty: none.
  bool Post(Job job, const drive::SequenceTag& sequence = {});
  // A stop's job (Servo OFF, Stop, a release, a close-time write) through
  // the one stop path (core/StopPath.h): never refused, never held behind
  // the queue's polls or ticks; it ends the repetition and cuts a poll
  // under way short. `stopPress`: a stop press (a stop button) cuts the
  // sequence running in the program short; a release or a close-time write cuts only `cuts`
  // (the press it ends). The jobs posted before it with a sequence (the
  // page's presses) end first and are not cut by it, unless `cuts` names
  // them: the stop's job runs right after the last of them, and what that
  // press hands back comes before what the stop hands back (on the UI
  // thread).
  void PostStop(Job job, bool stopPress = true, const drive::SequenceTag& cuts = {});
  // Any thread (a tick of the queue's own): a stop-kind job of the page's
  // own (a safety servo-off) through the one stop path, after the stops
  // sent before it. It cuts nothing but the page's poll under way; what it
  // hands back runs on the UI thread.
  void QueueStop(Job job);
  // Owner thread: QueueStop(job) once `delay` passed on the queue's clock
  // (a forced pulse's end), whatever the queue does meanwhile: no stop, no
  // end of a repetition and no job ends it. A later call replaces one still
  // waiting; Close drops it (the owner's close takes back what it would).
  void QueueStopAfter(std::chrono::milliseconds delay, Job job);
  // Starts repeating `tick` every `period`, the first one a period from
  // now (a keep-alive, a poll); replaces a repetition under way. Its
  // requests are `sequence`'s, as with Post.
  void StartRepeating(std::chrono::milliseconds period, Job tick, const drive::SequenceTag& sequence = {});
  // No repeated tick starts after this returns; one already running ends
  // before any job posted after this call.
  void StopRepeating();
  bool repeating() const;

  // Waits (serving the UI's events) until every job and stop posted before
  // ran and was handed over. For closing work and tests.
  bool Flush();
  // Runs the queued jobs and ends; later Posts are refused (stops are
  // still taken: the queue's destructor waits until they ran).
  void Close();

  // The clock the queue waits on.
  platform::PeriodicClock& clock() { return clock_; }
  // Worker side, inside a job: waits `ms` on the queue's clock (the 200 ms
  // after a servo-on) before the next job or tick.
  void PauseWorker(std::chrono::milliseconds ms);
  // Ticks of the repetitions run, and skipped because a job ran when due.
  int ticks() const;
  int skipped() const { return worker_.skipped(); }

 private:
  platform::PeriodicResult RunTick(const platform::PeriodicTick& due);
  comm::RegisterOps Ops() const;

  comm::IRegisterLink* link_;
  platform::PeriodicClock& clock_;
  mutable std::mutex mutex_;
  std::mutex pauseMutex_;  // PauseWorker's wait (lives as long as the queue)
  std::condition_variable pauseCv_;
  Job tick_;           // under mutex_
  drive::SequenceTag tickSequence_;  // the repetition's sequence, under mutex_
  // The worker's schedule tick_ runs on; a tick due before it does not
  // run tick_. Under mutex_.
  uint64_t tickSchedule_ = 0;
  int ticksRun_ = 0;   // under mutex_
  bool repeating_ = false;  // owner thread
  // The presses posted (jobs with a sequence) and those that ended, shared
  // with the stops that come after them.
  struct Presses;
  std::shared_ptr<Presses> presses_;
  platform::PeriodicWorker worker_;
  // The ticks of no sequence run as its polls.
  drive::StopPath stops_;
  // QueueStopAfter's wait: one tick, then it ends.
  platform::PeriodicWorker delayed_;
};

// Pauses the calling thread `ms` on `clock` (a clock moved by hand in
// tests may need a long-lived wait: MotionQueue::PauseWorker).
void PauseOn(platform::PeriodicClock& clock, std::chrono::milliseconds ms);

}  // namespace pages::servo::motion
