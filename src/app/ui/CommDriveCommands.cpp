#include "app/ui/CommDriveCommands.h"

#include "comm/core/CommTexts.h"
#include "core/AppGlobals.h"
#include "core/Interlocks.h"
#include "cloud/CloudSession.h"
#include "comm/CommSettings.h"
#include "comm/SerialLink.h"
#include "platform/MessageService.h"

namespace ui {

CommDriveCommands::CommDriveCommands() { Init(); }

CommDriveCommands::CommDriveCommands(comm::IRegisterLink& link) : commands_(link) { Init(); }

void CommDriveCommands::Init() {
  stopPoll_.setInterval(3000);
  QObject::connect(&stopPoll_, &QTimer::timeout, [this] { StopPollTick(); });
}

void CommDriveCommands::DeviceConnect() { commands_.OnDeviceConnect(runtime::TakeInterlocks()); }

void CommDriveCommands::Run() { commands_.OnRun(runtime::TakeInterlocks()); }

void CommDriveCommands::RunStop() {
  if (commands_.OnRunStop(runtime::TakeInterlocks())) stopPoll_.start();
}

void CommDriveCommands::StopPollTick() {
  if (!commands_.OnStopPollTimer()) stopPoll_.stop();
}

void CommDriveCommands::Reset() { commands_.OnReset(runtime::TakeInterlocks()); }

void CommDriveCommands::ReleaseSerialPort() {
  const uint8_t lang = g_LanguageType.load();
  if (!comm::g_DriveLink.IsOpen()) {
    msg::Say(lang, commtext::kNoSerialLink.Zh(), commtext::kNoSerialLink.En());
    return;
  }
  comm::g_DriveLink.Close();
  if (comm::g_DriveLink.IsOpen()) {
    msg::Say(lang, QStringLiteral("串口关闭失败！"), QStringLiteral("Serial closed failure!"));
    return;
  }
  msg::Say(lang, QStringLiteral("串口资源已成功释放！"),
           QStringLiteral("The serial port resource has been successfully released!"));
  g_DriveConnected.store(0);
}

// The cloud account dialogs set the role; until one logged in there is none.
int CommDriveCommands::UserRole() const { return g_UserRole.load(); }

bool CommDriveCommands::DtuChosen() const { return !g_DtuId.get().isEmpty() && !g_DtuName.get().isEmpty(); }

void CommDriveCommands::MarkDisconnected() { g_DriveConnected.store(0); }

}  // namespace ui
