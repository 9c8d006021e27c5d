#include "pages/engine/model/PlanRunner.h"

#include "comm/RegisterOps.h"
#include "comm/ResultCodes.h"
#include "comm/SerialTransactions.h"
#include "comm/core/CommTexts.h"
#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "core/RuntimeFlags.h"
#include "core/StopPath.h"
#include "platform/MessageService.h"

#include <memory>
#include <optional>
#include <vector>

namespace pages {

void Say(const Text2& t) {
  if (t.empty()) return;
  msg::Say(g_LanguageType.load(), QString::fromUtf8(t.zh ? t.zh : ""), QString::fromUtf8(t.en ? t.en : ""));
}

namespace {

constexpr Text2 kCommError = Of(commtext::kCommErrorCheck);
constexpr Text2 kRunStateUnread = Of(commtext::kCommError);
constexpr Text2 kEnabled{
    "下位机目前处于使能状态，若使下载内容中需“停机修改”参数生效，请停机再下载！",
    "The next bit machine is currently in the enable state, if the need to download the contents of the shutdown "
    "parameter entry into force, please stop and download!"};
constexpr uint16_t kRunStateRegister = 0x1005;
// A broadcast without a serial protocol, and one whose sends all failed.
constexpr Text2 kNoSerialLink = Of(commtext::kNoSerialLink);
constexpr Text2 kSerialFailed = Of(commtext::kSerialFailed);

class Runner {
 public:
  explicit Runner(const PlanInput& in) : in_(in), ops_(*in.link) {
    result_.env = in.env;
    result_.env.broadcast = in.broadcastMode;
  }

  PlanResult Run() {
    // Whether a put-back step follows step i: what a step says then waits
    // too, so that the put-back is on its way before any box is up.
    std::vector<bool> putBackAfter(in_.steps.size() + 1, false);
    for (std::size_t i = in_.steps.size(); i-- > 0;) {
      putBackAfter[i] = putBackAfter[i + 1] || (i + 1 < in_.steps.size() && in_.steps[i + 1].evenAfterFailure);
    }
    for (std::size_t i = 0; i < in_.steps.size(); ++i) {
      // While something is to be taken back should the plan fail, what a
      // step says waits until the take-back is on its way: no box holds
      // it back.
      std::optional<msg::HeldNotices> held;
      if (!wentOut_.empty() || in_.steps[i].takenBack || putBackAfter[i]) held.emplace();
      if (!Take(in_.steps[i])) {
        // What the plan changed is put back; the plan keeps the ending of
        // its failure.
        const PlanResult failed = result_;
        PutBack(i);
        result_.ending = failed.ending;
        result_.outcome = failed.outcome;
        return std::move(result_);
      }
      if (quiet_) break;
    }
    result_.commit = true;
    return std::move(result_);
  }

  // Takes each of `steps`, whatever the one before did; false when one
  // failed.
  bool TakeEach(const std::vector<Step>& steps) {
    bool all = true;
    for (const Step& step : steps) all = Take(step) && all;
    return all;
  }

 private:
  // After step `failed` failed: the take-backs of the writes that went out,
  // the last first, then the put-back steps that follow it. They are stops
  // (core/StopPath.h): no gate refuses them, not the plan's own once a stop
  // or a close cut it, and a read on the line is cut for them; they go on
  // the stop line after every stop sent before, the one that cut the plan
  // among them, and the plan goes on (says what it failed with) once they
  // ran. What stops the drive again is left out when that stop reached the
  // drive (asked there, once it ran): it is not written over.
  void PutBack(std::size_t failed) {
    std::vector<Step> steps;
    for (auto it = wentOut_.rbegin(); it != wentOut_.rend(); ++it) {
      Step back = pages::WriteWord(it->io, it->address, it->takeBackWord, Fail::Silent);
      back.takeBackStops = it->takeBackStops;
      steps.push_back(back);
    }
    for (std::size_t k = failed + 1; k < in_.steps.size(); ++k) {
      if (in_.steps[k].evenAfterFailure) steps.push_back(in_.steps[k]);
    }
    if (steps.empty()) return;
    // Quietly, each whatever the one before did; one message when any
    // failed (on the stop line no box may wait for an answer: it is said
    // on the UI thread once they ran).
    for (Step& step : steps) {
      step.io = QuietFormOf(step.io);
      step.fail = Fail::Silent;
    }
    auto input = std::make_shared<PlanInput>(in_);
    input->env = result_.env;
    input->steps = std::move(steps);
    drive::TakeBackNow({.what = "take-back",
                     .exchange = [input, plan = drive::DriveSequence::CurrentTag()]() -> drive::StopDelivery {
                       if (plan.DriveStopped()) {
                         std::erase_if(input->steps, [](const Step& s) { return s.takeBackStops; });
                       }
                       Runner runner(*input);
                       if (runner.TakeEach(input->steps)) return {};
                       return [] { Say(kCommError); };
                     },
                     .cutsRunning = false});
  }

  static Io QuietFormOf(Io io) {
    switch (io) {
      case Io::Checked:
      case Io::Reported: return Io::Quiet;
      case Io::Servo: return Io::ServoQuiet;
      default: return io;
    }
  }

  // False: the plan ends so.
  bool End(Ending e) {
    result_.ending = e;
    result_.outcome = OutcomeOf(e);
    return false;
  }

  bool Take(const Step& step) {
    if (step.onlyWhile.set) {
      const std::size_t k = step.onlyWhile.variable;
      if (k >= result_.env.variables.size() || result_.env.variables[k] != step.onlyWhile.value) return true;
    }
    switch (step.op) {
      case Op::Locks:
        if (CheckLocks(step.locks, in_.facts, {step.lockTexts, in_.planLockTexts, in_.lockTexts})) {
          return End(Ending::Refused);
        }
        return true;
      case Op::Connected: {
        static constexpr Lock kConnected[] = {Lock::Connected};
        if (CheckLocks(kConnected, in_.facts, {step.lockTexts, in_.planLockTexts, in_.lockTexts})) {
          return End(Ending::NotConnected);
        }
        return true;
      }
      case Op::Refuse:
        if (step.rule == nullptr || !step.rule(result_.env)) return true;
        Say(step.text);
        return End(Ending::Refused);
      case Op::WriteWord: return WriteWord(step);
      case Op::IfConnected: quiet_ = LockHolds(Lock::Connected, in_.facts); return true;
      case Op::Read: return Read(step);
      case Op::Write: return Write(step);
      case Op::RunState: {
        const comm::OpResult r = ops_.ReadRegisters(kRunStateRegister >> 8, kRunStateRegister & 0xFF, 1);
        if (!r.ok()) {
          Say(kRunStateUnread);
          return End(Ending::ReadFailed);
        }
        const uint8_t state = r.LowByte();
        if (state == 1 || state == 2) {
          Say(kEnabled);
          return End(Ending::DriveEnabled);
        }
        Say(kDownloaded);
        // The run state closes the plan: what follows it is not taken.
        return End(Ending::Written);
      }
      case Op::Done:
        if (!in_.done.empty()) Say(in_.done);
        return true;
      case Op::MarkModified: result_.markModified = true; return true;
      case Op::ReadVariable: {
        const comm::OpResult r = step.io == Io::Plain
                                     ? ops_.ReadRegistersPlain(step.address >> 8, step.address & 0xFF, 1)
                                     : ops_.ReadRegisters(step.address >> 8, step.address & 0xFF, 1);
        if (!r.ok()) {
          Say(step.text.empty() ? kCommError : step.text);
          return End(Ending::ReadFailed);
        }
        if (step.variable < result_.env.variables.size()) {
          result_.env.variables[step.variable] = step.lowByte ? r.LowByte() : r.Value(0);
        }
        return true;
      }
      case Op::Hook: {
        if (step.hook == nullptr) return true;
        StepContext context{result_.env, ops_};
        return step.hook(context) || End(Ending::OtherFailure);
      }
      default:
        // Page steps belong to the page part (SplitsAtRegisters).
        return true;
    }
  }

  bool Read(const Step& step) {
    const comm::OpResult r = step.io == Io::Plain
                                 ? ops_.ReadRegistersPlain(step.address >> 8, step.address & 0xFF, step.count)
                                 : ops_.ReadRegisters(step.address >> 8, step.address & 0xFF, step.count);
    if (!r.ok()) {
      if (step.fail != Fail::Silent) Say(kCommError);
      return End(Ending::ReadFailed);
    }
    ReadBlock block{step.address, {}, result_.env};
    block.words.reserve(step.count);
    for (int k = 0; k < step.count; ++k) block.words.push_back(r.Value(static_cast<std::size_t>(k)));
    result_.reads.push_back(std::move(block));
    return true;
  }

  bool WriteWord(const Step& step) {
    const int hi = step.address >> 8, lo = step.address & 0xFF, vh = step.word >> 8, vl = step.word & 0xFF;
    int code = 0;
    // A write of a plan already cut short is refused at the gate: it never
    // leaves.
    const bool sent = !drive::DriveSequence::Instance().CurrentCut();
    comm::OpResult r;
    if (step.io == Io::Broadcast && in_.broadcastMode) {
      code = in_.broadcast ? in_.broadcast(step.address, step.word) : SerialBroadcastWrite(hi, lo, vh, vl);
      // A sent broadcast says nothing; one that never left says why, so
      // that a stop that was not sent does not look sent (a line that would
      // not open has said so itself).
      if (code == rc::kOk) return true;
      if (code != rc::kOpenFailed) Say(code == rc::kFailed ? kNoSerialLink : kSerialFailed);
      return End(Ending::OtherFailure);
    } else if (step.io == Io::Quiet) {
      r = ops_.WriteRegisterQuiet(hi, lo, vh, vl);
    } else if (step.io == Io::Servo) {
      r = ops_.WriteServoRegister(hi, lo, vh, vl);
    } else if (step.io == Io::ServoQuiet) {
      r = ops_.WriteServoRegisterQuiet(hi, lo, vh, vl);
    } else {
      r = ops_.WriteRegister(hi, lo, vh, vl);
    }
    code = r.code;
    // A write the drive refused (its exception reply) set nothing; one that
    // failed otherwise may have reached the drive (its reply was lost or
    // never came), and is taken back as one that went out.
    const bool refusedByDrive = r.payloadLen >= 2 && (r.Byte(1) & 0x80) != 0;
    if (step.takenBack && (code == 0 || (sent && !refusedByDrive))) wentOut_.push_back(step);
    return code == 0 || WriteFailed(step.fail, code);
  }

  bool Write(const Step& step) {
    int code = 0;
    const PageEnv& env = result_.env;
    if (step.io == Io::Block) {
      std::vector<uint8_t> bytes;
      bytes.reserve(static_cast<std::size_t>(step.count) * 2);
      for (int k = 0; k < step.count; ++k) {
        const uint16_t w = WordAt(static_cast<uint16_t>(step.address + k), in_.written, env);
        bytes.push_back(static_cast<uint8_t>(w >> 8));
        bytes.push_back(static_cast<uint8_t>(w & 0xFF));
      }
      code = ops_.WriteRegisterBlock(bytes, step.address, 10);
    } else {
      for (int k = 0; k < step.count && code == 0; ++k) {
        const auto a = static_cast<uint16_t>(step.address + k);
        const uint16_t w = WordAt(a, in_.written, env);
        const int hi = a >> 8, lo = a & 0xFF, vh = w >> 8, vl = w & 0xFF;
        comm::OpResult r;
        if (step.io == Io::Quiet) r = ops_.WriteRegisterQuiet(hi, lo, vh, vl);
        else if (step.io == Io::Servo) r = ops_.WriteServoRegister(hi, lo, vh, vl);
        else if (step.io == Io::ServoQuiet) r = ops_.WriteServoRegisterQuiet(hi, lo, vh, vl);
        else r = ops_.WriteRegister(hi, lo, vh, vl);
        code = r.code;
      }
    }
    return code == 0 || WriteFailed(step.fail, code);
  }

  bool WriteFailed(Fail fail, int code) {
    FailedWrite(fail);
    const bool exception = code == rc::kSystemLock || code == rc::kEquipmentFailure;
    return End(exception ? Ending::DriveException : Ending::OtherFailure);
  }

  void FailedWrite(Fail fail) {
    if (fail == Fail::CommError) Say(kCommError);
    if (fail != Fail::RunStateCheck) return;
    const comm::OpResult r = ops_.ReadRegisters(kRunStateRegister >> 8, kRunStateRegister & 0xFF, 1);
    if (!r.ok()) {
      Say(kCommError);
      return;
    }
    g_DriveRunState.store(r.LowByte());
    Say(r.LowByte() != 0 ? kEnabled : kCommError);
  }

  const PlanInput& in_;
  comm::RegisterOps ops_;
  PlanResult result_;
  bool quiet_ = false;
  std::vector<Step> wentOut_;  // the writes to take back should the plan fail
};

}  // namespace

Outcome OutcomeOf(Ending ending) {
  switch (ending) {
    case Ending::Written: return Outcome::Done;
    case Ending::Refused: return Outcome::Locked;
    case Ending::EntryRefused: return Outcome::Refused;
    case Ending::NotConnected: return Outcome::NotConnected;
    case Ending::DriveEnabled: return Outcome::DriveEnabled;
    case Ending::ReadFailed:
    case Ending::DriveException:
    case Ending::OtherFailure: return Outcome::Failed;
  }
  return Outcome::Failed;
}

bool IsPageStep(Op op) {
  switch (op) {
    case Op::DashCheck:
    case Op::EmptyCheck:
    case Op::Validate:
    case Op::CheckRanges:
    case Op::StoreLists: return true;
    default: return false;
  }
}

namespace {
bool IsRegisterStep(Op op) {
  switch (op) {
    case Op::Read:
    case Op::Write:
    case Op::RunState:
    case Op::ReadVariable:
    case Op::Hook:
    case Op::Refuse:
    case Op::WriteWord:
    case Op::Done:
    case Op::IfConnected: return true;
    default: return false;
  }
}
}  // namespace

bool SplitsAtRegisters(std::span<const Step> steps) {
  bool registers = false;
  for (const Step& s : steps) {
    if (registers && IsPageStep(s.op)) return false;
    registers = registers || IsRegisterStep(s.op);
  }
  return true;
}

PlanResult RunRegisterSteps(const PlanInput& in) { return Runner(in).Run(); }

}  // namespace pages
