#pragma once
// Device Connect and the drive run commands of the main frame, free of
// widgets: identification of the drive behind the chosen DTU port through
// the register link, and the Run, Run/Stop and Reset commands with the
// servo stop poll. The frame calls these from its command handlers and runs
// the stop poll on a 3000 ms timer while OnRunStop asks for it. Each
// command takes the interlock snapshot (runtime::TakeInterlocks()) and
// respects its oscilloscope, IO trace, monitoring, IO forcing, jog, tuning
// and homing facts; their exchanges report through the register
// operations' rules (RegisterOps::Exchange).
//
// Each command also comes in steps, for a caller that keeps the exchange off
// the UI thread: Check* (UI thread) runs the command's checks in their order
// with their messages, reads the project's facts and says which way the
// command goes (nullopt: refused, or nothing to do); Exchange* (any thread)
// talks to the drive and shows the messages of the exchange, and changes no
// project value; Commit* (UI thread) takes the result over. The On*
// functions run the steps in place.
//
// Also the tables that turn an identification value into a model code.

#include "core/Interlocks.h"
#include "comm/RegisterLink.h"
#include "comm/RegisterOps.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace comm {

// Model code of a drive's identification value (its model register), in
// the order of the model table: 21001-22999 model 2, 11000-11029 or
// 11500-11599 model 0, 11030-11149 model 1, other values of 7000 or more
// model 200, 1-499 101, 500-999 102, 2000-2999 100, 3000-3499 103,
// 3500-3999 104, 4000-5000 105, 5600-5699 107. nullopt for any other value
// (0, 1000-1999, 5001-5599, 5700-6999): no drive this program knows.
std::optional<uint16_t> ModelCodeFromIdValue(uint32_t value);

// How the communication settings dialog reads the identification registers.
// 0x0296: 21001-22999 model 2, 11000-11029 or 11500-11599 model 0,
// 11030-11149 model 1.
std::optional<uint16_t> ServoModelFromRegister0296(uint16_t value);
// 0x0627 with project model 200: 7000-10000 confirms it.
bool ConfirmsModel200(uint16_t value);
// 0x0627 with the other inverter models: 1-499 101, 500-999 102, 2000-2999
// 100, 3000-3499 103, 3500-3999 104, 4000-5000 105, 5600-5699 107.
std::optional<uint16_t> InverterModelFromRegister0627(uint16_t value);

enum class ConnectOutcome {
  Refused,     // a check before the exchange stopped it
  Failed,      // the exchange failed; the connection state is as it was
  Unknown,     // the drive answered a value that names no model: not connected
  Connected,
};

struct ConnectResult {
  ConnectOutcome outcome = ConnectOutcome::Refused;
  uint16_t modelCode = 0;  // Connected: the model found
  uint16_t value = 0;      // the identification value read (Connected, Unknown)
  uint8_t protocol = 0;    // Connected: the port's protocol, taken by the commit
};

// What Device Connect asks the drive, as its checks found it.
struct ConnectPlan {
  LinkRequest request;  // the model register in the port's protocol
};

// Which way Run, Run/Stop and Reset go: the servo registers (models 0-2) or
// the inverter's control register.
enum class CommandPath { Servo, Inverter };

class DriveCommands {
 public:
  // Works through `link` (the active register link when omitted).
  DriveCommands();
  explicit DriveCommands(IRegisterLink& link);

  // Device Connect (command 33004): reads the model register of the DTU
  // port (g_ModelRegisterText) in the port's protocol and maps its value to
  // a model code; a value that names model 100 is told from model 106 by
  // F104 (24 or more: 106), and the PLC model register (E00) gives model
  // 500. Success marks the drive connected with that model and takes the
  // port's protocol; a value that names no model marks it not connected; a
  // failed exchange leaves the connection as it was.
  ConnectResult OnDeviceConnect(const runtime::Interlocks& locks);
  std::optional<ConnectPlan> CheckDeviceConnect(const runtime::Interlocks& locks);
  // Failed, Unknown or Connected; shows the failures of the exchange.
  ConnectResult ExchangeDeviceConnect(const ConnectPlan& plan);
  // The connection state, the model and the port's protocol, and the
  // closing message (connected, or not recognised).
  static void CommitDeviceConnect(const ConnectResult& result);

  // Run (32984).
  void OnRun(const runtime::Interlocks& locks);
  std::optional<CommandPath> CheckRun(const runtime::Interlocks& locks);
  void ExchangeRun(CommandPath path);

  // Run/Stop (32986): true when the servo stop poll must start (every
  // 3000 ms, OnStopPollTimer).
  bool OnRunStop(const runtime::Interlocks& locks);
  std::optional<CommandPath> CheckRunStop(const runtime::Interlocks& locks);
  bool ExchangeRunStop(CommandPath path);

  // Reset (33023).
  void OnReset(const runtime::Interlocks& locks);
  std::optional<CommandPath> CheckReset(const runtime::Interlocks& locks);
  // True when the reset was sent: CommitReset then clears the drive fault.
  bool ExchangeReset(CommandPath path);
  static void CommitReset();

  // One tick of the servo stop poll, an exchange (any thread); false when
  // the poll ends (the drive stopped, could not be read, or 20 ticks passed:
  // the stop command is released). A stop sent meanwhile on another thread
  // starts the count over, whatever the tick does at that moment.
  bool OnStopPollTimer();
  int StopPollTicks() const { return stopPollTicks_.load(); }

 private:
  IRegisterLink* link_ = nullptr;
  IRegisterLink& Link();
  // Reset by a stop (the stop line's thread), counted by the poll's ticks
  // (the poll's worker): each is one atomic step, so no reset is lost.
  std::atomic<int> stopPollTicks_{0};
};

}  // namespace comm
