#include "pages/inverter/model/IdentificationWatch.h"

#include "comm/core/CommTexts.h"
#include "comm/RegisterLink.h"
#include "comm/RegisterOps.h"
#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "core/Interlocks.h"
#include "core/RuntimeFlags.h"
#include "pages/engine/model/SettingPage.h"
#include "platform/MessageService.h"

#include <QString>

namespace pages::inverter {

namespace {

using namespace std::chrono_literals;

// The connection and communication texts are English in every language but
// Chinese; the fault text follows the language (none for another value).
void SayEnglishUnlessChinese(const char* zh, const char* en) {
  msg::Say(g_LanguageType.load() == 0 ? 0 : 1, QString::fromUtf8(zh), QString::fromUtf8(en));
}
void SayConnection() { SayEnglishUnlessChinese(commtext::kConnectServoPlease.zh, commtext::kConnectServoPlease.en); }
void SayCommunication() { SayEnglishUnlessChinese(commtext::kCommErrorCheck.zh, commtext::kCommErrorCheck.en); }
void SayFault() { msg::Say(g_LanguageType.load(), commtext::kDriveFault.Zh(), commtext::kDriveFault.En()); }

}  // namespace

IdentificationWatch::IdentificationWatch(comm::IRegisterLink* link, platform::PeriodicClock& clock)
    : link_(link), clock_(clock), worker_(clock) {}

IdentificationWatch::~IdentificationWatch() {
  if (stoppedHook_ != 0) drive::DriveSequence::Instance().RemoveDriveStoppedHook(stoppedHook_);
  worker_.Stop(platform::PeriodicWorker::Pending::Drop);
}

void IdentificationWatch::Start(std::function<void(End)> ended) {
  ended_cb_ = std::move(ended);
  start_ = clock_.Now();
  checked_ = false;
  faultShown_ = false;
  ended_ = false;
  watching_ = true;
  owed_ = true;
  platform::PeriodicWorker::Options options;
  options.firstTickAtOnce = false;
  // A tick each second; the check and the polls come due by the clock.
  worker_.Start(1000ms, [this](const platform::PeriodicTick&) { return Tick(); }, options);
  // A stop press that reached the drive ends the identification: F800
  // back at 0 right after it, on the stop line.
  if (stoppedHook_ == 0) {
    stoppedHook_ = drive::DriveSequence::Instance().OnDriveStopped([this] {
      if (owed_.load()) StopThrough(End::Stopped, pages::OperationStop::AfterDriveStopped);
    });
  }
}

void IdentificationWatch::Cancel() {
  if (ended_ || !watching_.load()) return;
  StopThrough(End::Cancelled, pages::OperationStop::Command);
}

void IdentificationWatch::Close() {
  watching_ = false;
  // Once nothing is owed, nothing ever is again.
  if (owed_.load()) StopThrough(End::Cancelled, pages::OperationStop::Ending);
}

void IdentificationWatch::StopThrough(End end, pages::OperationStop how) {
  watching_ = false;
  // The order owns what it uses: it goes out whatever becomes of the watch
  // (whose path waits for it before the watch goes). Whether the
  // identification is still owed its stop is asked when the order's turn
  // on the stop line comes, after the stops sent before it: a stop press
  // that reached the drive, or a control word the drive took, ended it.
  stops_.Queue({.what = "identification stop",
                .exchange = [this, link = link_, end, how]() -> drive::StopDelivery {
                  if (owed_.load() && (StopIdentification(link, how) || how != pages::OperationStop::Command))
                    owed_ = false;
                  return [this, end] { Finish(end); };
                },
                .stopPress = false,
                .handBackFirst = true});
}

bool StopIdentification(comm::IRegisterLink* link, pages::OperationStop how) {
  comm::RegisterOps ops(link ? *link : comm::ActiveRegisterLink());
  bool stopped = how == pages::OperationStop::AfterDriveStopped;
  if (!stopped) stopped = ops.WriteRegister(0x20, 0x00, 0, 3).ok();
  // F800 back to 0: the drive's next run command does not identify again.
  if (stopped || how == pages::OperationStop::Ending) ops.WriteRegister(0x08, 0x00, 0, 0);
  return stopped;
}

void IdentificationWatch::Finish(End end) {
  if (ended_) return;
  ended_ = true;
  // No tick looks at the drive any more (the worker may still be running).
  watching_ = false;
  if (ended_cb_) ended_cb_(end);
}

platform::PeriodicResult IdentificationWatch::Ending(End end) {
  platform::PeriodicResult r;
  r.stop = true;
  // The identification ended by itself, or the drive is gone: no stop is
  // owed.
  owed_ = false;
  r.deliver = [this, end] { Finish(end); };
  return r;
}

bool IdentificationWatch::Live(std::optional<End>& end) {
  if (g_DriveConnected.load() == 0) {
    SayConnection();
    end = End::ConnectionLost;
    return false;
  }
  if (g_DriveFault.load() != 0) {
    if (!faultShown_) SayFault();
    faultShown_ = true;
  } else {
    faultShown_ = false;
  }
  return true;
}

bool IdentificationWatch::RunStateFine(std::optional<End>& end) {
  comm::RegisterOps ops(link_ ? *link_ : comm::ActiveRegisterLink());
  const comm::OpResult r = ops.ReadRegisters(0x10, 0x05, 1);
  if (!r.ok()) {
    SayCommunication();
    end = End::Aborted;
    return false;
  }
  if (r.LowByte() > 2) {
    end = End::Aborted;
    return false;
  }
  return true;
}

platform::PeriodicResult IdentificationWatch::Tick() {
  // Stopped: the stop's hand-back ends the watch; the worker ends here.
  if (!watching_.load()) return platform::PeriodicResult{true, {}, {}};
  const std::optional<End> end = stops_.Poll([this] { return Look(); });
  if (!end) return {};
  if (*end == End::Aborted) {
    StopThrough(End::Aborted, pages::OperationStop::Command);
    return platform::PeriodicResult{true, {}, {}};
  }
  return Ending(*end);
}

std::optional<IdentificationWatch::End> IdentificationWatch::Look() {
  const auto now = clock_.Now();
  std::optional<End> end;
  if (!checked_) {
    if (now - start_ < kCheckAt) return end;
    checked_ = true;
    nextPoll_ = start_ + kPollFrom;
    if (Live(end)) RunStateFine(end);
    return end;
  }
  if (now < nextPoll_) return end;
  nextPoll_ = now + kPollEvery;
  if (!Live(end)) return end;
  polls_.fetch_add(1);
  comm::RegisterOps ops(link_ ? *link_ : comm::ActiveRegisterLink());
  const comm::OpResult f800 = ops.ReadRegisters(0x08, 0x00, 1);
  if (!f800.ok()) {
    SayCommunication();
    return End::Aborted;
  }
  if (f800.LowByte() == 0) return End::Completed;
  RunStateFine(end);
  return end;
}

std::unique_ptr<PageWatch> MakeIdentificationWatch(SettingPage& page) {
  return std::make_unique<IdentificationWatch>(page.link());
}

}  // namespace pages::inverter
