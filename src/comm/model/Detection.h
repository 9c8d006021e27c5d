#pragma once
// Detection of the communication settings: the Detect button of the
// communication settings dialog starts one of three procedures on a worker
// thread once the chosen port is open. Each tries serial settings on the
// local port until the device answers there, and reports only a setting
// that really answered: every attempt applies the setting to the port and
// reads the device's model register over the serial line.
//
// - project detection: every combination (baud rates of the model's table,
//   parity none/odd/even, 1 and 2 stop bits, RTU with 8 data bits, then
//   ASCII with 7) on the chosen port and station;
// - drive-online detection: the same, then on every other port, then for
//   every other station on every port;
// - copy-stick detection: fixed settings (9600, none, 8, 2, RTU) on each
//   port in turn.

#include "comm/RegisterLink.h"
#include "comm/SerialLink.h"
#include "comm/model/ComSetView.h"
#include "comm/model/ComSettings.h"

#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace comm {

// The baud rates in the order a detection tries them for `model`.
std::array<uint32_t, 7> DetectionBaudOrder(uint16_t model);

enum class DetectEnd { Found, NotFound, Stopped, PortFailure };

class Detection {
 public:
  // `ports`: the dialog's port list; `idLink`: the link of the copy stick's
  // type test (the program's register link).
  Detection(IComSetView& view, ComSetFlags& flags, CDriveLink& serial, IRegisterLink& idLink, QStringList ports,
            ComSetSituation situation);

  // How long an attempt waits for the device's first byte (upper bound;
  // the reply is taken as soon as it is complete).
  void SetProbeWaitMs(int ms) { probeWaitMs_ = ms; }
  // The same by the setting tried (tests: a long wait where a device
  // listens, a short one where the time-out is what the attempt is about).
  using ProbeWait = std::function<int(const SerialSettings& tried)>;
  void SetProbeWait(ProbeWait wait) { probeWait_ = std::move(wait); }

  DetectEnd Run();
  DetectEnd DetectProject();
  DetectEnd DetectDriveOnline();
  DetectEnd DetectCopyStick();

  // Attempts made so far (settings applied and probed).
  int attempts() const { return attempts_; }

 private:
  enum class Attempt { Found, Next, Stop, PortFailure };
  Attempt OneAttempt();
  Attempt Scan();
  // Reads one register over the serial line with the current settings;
  // the value when a normal reply came.
  std::optional<uint16_t> Probe(uint16_t address);
  void Begin();
  DetectEnd Found(bool copyStick);
  DetectEnd NotFound();
  DetectEnd Stopped();
  DetectEnd PortFailure();
  // Puts back the settings of the start and applies them to their port.
  void PutBack();
  bool RunMode() const { return situation_ != ComSetSituation::Project; }

  IComSetView& view_;
  ComSetFlags& flags_;
  CDriveLink& serial_;
  IRegisterLink& idLink_;
  QStringList ports_;
  ComSetSituation situation_;
  SerialSettings kept_;
  int probeWaitMs_ = 300;
  ProbeWait probeWait_;
  int attempts_ = 0;
};

}  // namespace comm
