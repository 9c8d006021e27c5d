/*
 * Routes main-frame commands to whatever implementation has been registered: drive commands
 * through one installed pointer, dialog commands through a map from command id to function. While
 * nothing is registered, a command shows a message instead, so callers need no null check. Both
 * registries are process-wide and have no lock, so calls from different threads must not overlap.
 */
#include "app/model/CommandHooks.h"

#include "comm/core/CommTexts.h"
#include "core/AppGlobals.h"
#include "platform/MessageService.h"

#include <map>

namespace shell {

namespace {

class UnavailableDriveCommands : public IDriveCommands {
 public:
  void DeviceConnect() override { SayNotAvailable(); }
  void Run() override { SayNotAvailable(); }
  void RunStop() override { SayNotAvailable(); }
  void Reset() override { SayNotAvailable(); }
  void ReleaseSerialPort() override {
    // No link is ever opened without the communication layer.
    msg::Say(g_LanguageType.load(), commtext::kNoSerialLink.Zh(), commtext::kNoSerialLink.En());
  }
  // 3 means no role, so the rule in CommandEnabled that refuses Run to role 0 does not match while
  // nothing is installed.
  int UserRole() const override { return 3; }
  bool DtuChosen() const override { return false; }
  void MarkDisconnected() override {}
};

IDriveCommands* g_installed = nullptr;

std::map<int, CommandHook>& Hooks() {
  static std::map<int, CommandHook> hooks;
  return hooks;
}

}  // namespace

void SetDriveCommands(IDriveCommands* commands) { g_installed = commands; }

IDriveCommands& DriveCommands() {
  static UnavailableDriveCommands builtIn;
  return g_installed ? *g_installed : builtIn;
}

void SetCommandHook(int command, CommandHook hook) {
  if (hook) {
    Hooks()[command] = std::move(hook);
  } else {
    // Empty functions are never stored, so RunCommandHook can call whatever it finds.
    Hooks().erase(command);
  }
}

bool HasCommandHook(int command) { return Hooks().count(command) != 0; }

bool RunCommandHook(int command, QWidget* mainWindow) {
  auto it = Hooks().find(command);
  if (it == Hooks().end()) {
    SayNotAvailable();
    return false;
  }
  // A copy: the hook may replace itself while it runs.
  CommandHook hook = it->second;
  hook(mainWindow);
  return true;
}

void SayNotAvailable() {
  msg::Say(g_LanguageType.load(), QStringLiteral("此功能尚未提供！"),
           QStringLiteral("This function is not available yet!"));
}

}  // namespace shell
