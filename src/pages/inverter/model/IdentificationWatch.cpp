#include "pages/inverter/model/IdentificationWatch.h"

#include "comm/core/CommTexts.h"
#include "comm/RegisterLink.h"
#include "comm/RegisterOps.h"
#include "core/AppGlobals.h"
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

IdentificationWatch::~IdentificationWatch() { worker_.Stop(platform::PeriodicWorker::Pending::Drop); }

void IdentificationWatch::Start(std::function<void(End)> ended) {
  ended_cb_ = std::move(ended);
  start_ = clock_.Now();
  checked_ = false;
  faultShown_ = false;
  ended_ = false;
  platform::PeriodicWorker::Options options;
  options.firstTickAtOnce = false;
  // A tick each second; the check and the polls come due by the clock.
  worker_.Start(1000ms, [this](const platform::PeriodicTick&) { return Tick(); }, options);
}

void IdentificationWatch::Cancel() {
  if (ended_) return;
  worker_.Post([this] {
    StopDrive();
    return Ending(End::Cancelled);
  });
}

platform::PeriodicResult IdentificationWatch::Ending(End end) {
  platform::PeriodicResult r;
  r.stop = true;
  r.deliver = [this, end] {
    if (ended_) return;
    ended_ = true;
    if (ended_cb_) ended_cb_(end);
  };
  return r;
}

void IdentificationWatch::StopDrive() {
  comm::RegisterOps ops(link_ ? *link_ : comm::ActiveRegisterLink());
  ops.WriteRegister(0x20, 0x00, 0, 3);
  // F800 back to 0: the drive's next run command does not identify again.
  ops.WriteRegister(0x08, 0x00, 0, 0);
}

bool IdentificationWatch::Live(platform::PeriodicResult& out) {
  if (g_DriveConnected.load() == 0) {
    SayConnection();
    out = Ending(End::ConnectionLost);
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

bool IdentificationWatch::RunStateFine(platform::PeriodicResult& out) {
  comm::RegisterOps ops(link_ ? *link_ : comm::ActiveRegisterLink());
  const comm::OpResult r = ops.ReadRegisters(0x10, 0x05, 1);
  if (!r.ok()) {
    SayCommunication();
    StopDrive();
    out = Ending(End::Aborted);
    return false;
  }
  if (r.LowByte() > 2) {
    StopDrive();
    out = Ending(End::Aborted);
    return false;
  }
  return true;
}

platform::PeriodicResult IdentificationWatch::Tick() {
  const auto now = clock_.Now();
  platform::PeriodicResult out;
  if (!checked_) {
    if (now - start_ < kCheckAt) return out;
    checked_ = true;
    nextPoll_ = start_ + kPollFrom;
    if (!Live(out) || !RunStateFine(out)) return out;
    return out;
  }
  if (now < nextPoll_) return out;
  nextPoll_ = now + kPollEvery;
  if (!Live(out)) return out;
  polls_.fetch_add(1);
  comm::RegisterOps ops(link_ ? *link_ : comm::ActiveRegisterLink());
  const comm::OpResult f800 = ops.ReadRegisters(0x08, 0x00, 1);
  if (!f800.ok()) {
    SayCommunication();
    StopDrive();
    return Ending(End::Aborted);
  }
  if (f800.LowByte() == 0) return Ending(End::Completed);
  RunStateFine(out);
  return out;
}

std::unique_ptr<PageWatch> MakeIdentificationWatch(SettingPage& page) {
  return std::make_unique<IdentificationWatch>(page.link());
}

}  // namespace pages::inverter
