#include "app/ui/CommDriveCommands.h"

#include "comm/core/CommTexts.h"
#include "core/AppGlobals.h"
#include "core/Interlocks.h"
#include "cloud/CloudSession.h"
#include "comm/CommSettings.h"
#include "comm/SerialLink.h"
#include "platform/MessageService.h"

#include <memory>
#include <optional>

namespace ui {

CommDriveCommands::CommDriveCommands() { Init(); }

CommDriveCommands::CommDriveCommands(comm::IRegisterLink& link) : commands_(link) { Init(); }

CommDriveCommands::~CommDriveCommands() {
  // The Stop's exchange uses commands_: it runs out before any member goes.
  stops_.Close();
  stopPoll_.stop();
  ended_ = nullptr;  // whoever asked to hear of it may be gone already
  worker_.Abandon();
  pollWorker_.Abandon();
}

void CommDriveCommands::Init() {
  stopPoll_.setInterval(3000);
  QObject::connect(&stopPoll_, &QTimer::timeout, [this] { StopPollTick(); });
}

namespace {

drive::DriveSequence& Owner() { return drive::DriveSequence::Instance(); }

}  // namespace

bool CommDriveCommands::Launch(const char* what, std::function<void()> exchange, std::function<void()> commit) {
  if (worker_.Running()) return false;
  drive::Sequence s = Owner().TryAcquire(what);
  if (!s) return false;
  auto job = s.Bind(std::move(exchange));
  sequence_ = std::move(s);
  const bool started = worker_.Start(std::move(job), [this, commit = std::move(commit)] {
    // Once the window is closing nothing is taken over and nothing is said;
    // under the sequence's name, a sequence a stop cut short ends quietly.
    if (!Owner().LeaveRequested()) sequence_.Tag().Run(commit);
    sequence_.Release();
    Ended();
  });
  if (!started) sequence_.Release();
  return started;
}

void CommDriveCommands::Ended() {
  if (tickDue_ && !pollWorker_.Running()) {
    tickDue_ = false;
    if (stopPoll_.isActive()) StopPollTick();
  }
  if (ended_) ended_();
}

void CommDriveCommands::WaitUntilIdle() {
  // A tick that was due runs in the commit of the exchange before it, so
  // one wait may not be the last.
  while (worker_.Running() || pollWorker_.Running() || stops_.Pending()) {
    worker_.Join();
    pollWorker_.Join();
    stops_.Flush();
  }
}

void CommDriveCommands::DeviceConnect() {
  if (worker_.Running() || Owner().Busy()) return;
  const std::optional<comm::ConnectPlan> plan = commands_.CheckDeviceConnect(runtime::TakeInterlocks());
  if (!plan) return;
  auto result = std::make_shared<comm::ConnectResult>();
  Launch("device connect", [this, plan = *plan, result] { *result = commands_.ExchangeDeviceConnect(plan); },
         [result] { comm::DriveCommands::CommitDeviceConnect(*result); });
}

void CommDriveCommands::Run() {
  if (worker_.Running() || Owner().Busy()) return;
  const std::optional<comm::CommandPath> path = commands_.CheckRun(runtime::TakeInterlocks());
  if (!path) return;
  Launch("run", [this, path = *path] { commands_.ExchangeRun(path); }, [] {});
}

void CommDriveCommands::RunStop() {
  // Never held back by another sequence, a stop or a poll tick under way.
  const std::optional<comm::CommandPath> path = commands_.CheckRunStop(runtime::TakeInterlocks());
  if (!path) return;
  stops_.Send({"stop", [this, path = *path]() -> drive::StopDelivery {
                 const bool startPoll = commands_.ExchangeRunStop(path);
                 return [this, startPoll] {
                   if (startPoll && !Owner().LeaveRequested()) {
                     tickDue_ = false;  // the poll starts over
                     stopPoll_.start();
                   }
                   Ended();
                 };
               }});
}

void CommDriveCommands::StopPollTick() {
  if (pollWorker_.Running()) {
    tickDue_ = true;
    return;
  }
  // A tick is no sequence of its own: like the monitors it goes on between
  // the requests of whatever runs, and a Stop cuts it short (its result
  // then leaves the poll to the Stop).
  auto goesOn = std::make_shared<std::optional<bool>>();
  pollWorker_.Start([this, goesOn] { *goesOn = stops_.Poll([this] { return std::optional<bool>(commands_.OnStopPollTimer()); }); },
                    [this, goesOn] {
                      if (goesOn->has_value() && !**goesOn) stopPoll_.stop();
                      Ended();
                    });
}

void CommDriveCommands::Reset() {
  if (worker_.Running() || Owner().Busy()) return;
  const std::optional<comm::CommandPath> path = commands_.CheckReset(runtime::TakeInterlocks());
  if (!path) return;
  auto sent = std::make_shared<bool>(false);
  Launch("reset", [this, path = *path, sent] { *sent = commands_.ExchangeReset(path); },
         [sent] {
           if (*sent) comm::DriveCommands::CommitReset();
         });
}

void CommDriveCommands::ReleaseSerialPort() {
  if (worker_.Running()) return;
  // The link's lock is held for a whole exchange (a page's poll, the
  // oscilloscope's stream): the port is looked at and closed on the worker,
  // which waits for that exchange to end while the window goes on.
  struct Outcome {
    bool wasOpen = false;
    bool closed = false;
  };
  auto outcome = std::make_shared<Outcome>();
  Launch(
      "release the serial port",
      [outcome] {
        outcome->wasOpen = comm::g_DriveLink.IsOpen();
        if (!outcome->wasOpen) return;
        comm::g_DriveLink.Close();
        outcome->closed = !comm::g_DriveLink.IsOpen();
      },
      [outcome] {
        const uint8_t lang = g_LanguageType.load();
        if (!outcome->wasOpen) {
          msg::Say(lang, commtext::kNoSerialLink.Zh(), commtext::kNoSerialLink.En());
          return;
        }
        if (!outcome->closed) {
          msg::Say(lang, QStringLiteral("串口关闭失败！"), QStringLiteral("Serial closed failure!"));
          return;
        }
        msg::Say(lang, QStringLiteral("串口资源已成功释放！"),
                 QStringLiteral("The serial port resource has been successfully released!"));
        g_DriveConnected.store(0);
      });
}

// The cloud account dialogs set the role; until one logged in there is none.
int CommDriveCommands::UserRole() const { return g_UserRole.load(); }

bool CommDriveCommands::DtuChosen() const { return !g_DtuId.get().isEmpty() && !g_DtuName.get().isEmpty(); }

void CommDriveCommands::MarkDisconnected() { g_DriveConnected.store(0); }

}  // namespace ui
