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
  stopPoll_.stop();
  ended_ = nullptr;  // whoever asked to hear of it may be gone already
  worker_.Join();
}

void CommDriveCommands::Init() {
  stopPoll_.setInterval(3000);
  QObject::connect(&stopPoll_, &QTimer::timeout, [this] { StopPollTick(); });
}

bool CommDriveCommands::Launch(std::function<void()> exchange, std::function<void()> commit) {
  if (worker_.Running()) return false;
  return worker_.Start(std::move(exchange), [this, commit = std::move(commit)] {
    commit();
    Ended();
  });
}

void CommDriveCommands::Ended() {
  if (tickDue_) {
    tickDue_ = false;
    if (stopPoll_.isActive()) StopPollTick();
  }
  if (ended_) ended_();
}

void CommDriveCommands::WaitUntilIdle() {
  // A tick that was due runs in the commit of the exchange before it, so
  // one wait may not be the last.
  while (worker_.Running()) worker_.Join();
}

void CommDriveCommands::DeviceConnect() {
  if (worker_.Running()) return;
  const std::optional<comm::ConnectPlan> plan = commands_.CheckDeviceConnect(runtime::TakeInterlocks());
  if (!plan) return;
  auto result = std::make_shared<comm::ConnectResult>();
  Launch([this, plan = *plan, result] { *result = commands_.ExchangeDeviceConnect(plan); },
         [result] { comm::DriveCommands::CommitDeviceConnect(*result); });
}

void CommDriveCommands::Run() {
  if (worker_.Running()) return;
  const std::optional<comm::CommandPath> path = commands_.CheckRun(runtime::TakeInterlocks());
  if (!path) return;
  Launch([this, path = *path] { commands_.ExchangeRun(path); }, [] {});
}

void CommDriveCommands::RunStop() {
  if (worker_.Running()) return;
  const std::optional<comm::CommandPath> path = commands_.CheckRunStop(runtime::TakeInterlocks());
  if (!path) return;
  auto startPoll = std::make_shared<bool>(false);
  Launch([this, path = *path, startPoll] { *startPoll = commands_.ExchangeRunStop(path); },
         [this, startPoll] {
           if (!*startPoll) return;
           tickDue_ = false;  // the poll starts over
           stopPoll_.start();
         });
}

void CommDriveCommands::StopPollTick() {
  if (worker_.Running()) {
    tickDue_ = true;
    return;
  }
  auto goesOn = std::make_shared<bool>(true);
  Launch([this, goesOn] { *goesOn = commands_.OnStopPollTimer(); },
         [this, goesOn] {
           if (!*goesOn) stopPoll_.stop();
         });
}

void CommDriveCommands::Reset() {
  if (worker_.Running()) return;
  const std::optional<comm::CommandPath> path = commands_.CheckReset(runtime::TakeInterlocks());
  if (!path) return;
  auto sent = std::make_shared<bool>(false);
  Launch([this, path = *path, sent] { *sent = commands_.ExchangeReset(path); },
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
