#include "pages/servo/model/IoPanel.h"

#include "comm/RegisterLink.h"
#include "comm/RegisterOps.h"
#include "comm/core/CommTexts.h"
#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "core/RuntimeFlags.h"
#include "pages/engine/model/SettingPage.h"
#include "pages/servo/model/IoTerminal.h"
#include "platform/MessageService.h"
#include "project/ProjectNames.h"
#include "project/ProjectStore.h"

#include <memory>

namespace pages::servo {

namespace {

using namespace io;
using platform::PeriodicResult;

constexpr Text2 kCommError{commtext::kCommErrorCheck.zh, commtext::kCommErrorCheck.en};

int IndexOf(std::span<const int> ids, int id) {
  for (std::size_t k = 0; k < ids.size(); ++k) {
    if (ids[k] == id) return static_cast<int>(k);
  }
  return -1;
}

// The force registers of the DI functions: 0-15, 16-31, 32-47.
constexpr uint16_t kDoForceRegister = 0x2778;
constexpr uint16_t kDiForceRegisters[] = {0x2779, 0x277A, 0x278A};

int WriteWord(comm::RegisterOps& ops, uint16_t address, uint16_t word) {
  return ops.WriteRegister(address >> 8, address & 0xFF, word >> 8, word & 0xFF).code;
}

}  // namespace

IoReading DecodeIoReading(uint16_t model, const std::array<uint16_t, 16>& v) {
  auto pair = [](uint16_t high, uint16_t low) {
    return static_cast<int32_t>(static_cast<uint32_t>(high) << 16 | low);
  };
  IoReading r;
  r.position = model == 2 ? pair(v[0], v[1]) : pair(v[1], v[0]);
  r.speed = pair(v[9], v[8]);
  r.torque = pair(v[11], v[10]);
  r.di = static_cast<uint8_t>(v[13] & 0xFF);
  r.doLevels = static_cast<uint8_t>(v[15] & 0xFF);
  return r;
}

std::chrono::milliseconds IoMonitorPeriod(int protocol, int baudRate) {
  using std::chrono::milliseconds;
  if (protocol == 2) return milliseconds(1500);
  const bool rtu = protocol == 1;
  switch (baudRate) {
    case 1200:
    case 2400: return milliseconds(rtu ? 3000 : 5000);
    case 4800: return milliseconds(rtu ? 2000 : 3000);
    case 9600:
    case 19200:
    case 38400:
    case 57600: return milliseconds(rtu ? 1200 : 1500);
    default: return milliseconds(rtu ? 1500 : 2000);
  }
}

int ReleaseIoForcing(comm::RegisterOps& ops) {
  const uint16_t registers[] = {kDoForceRegister, kDiForceRegisters[0], kDiForceRegisters[1], kDiForceRegisters[2]};
  for (uint16_t a : registers) {
    const int code = ops.WriteServoRegister(a >> 8, a & 0xFF, 0, 0).code;
    if (code != 0) return code;
  }
  return 0;
}

IoPanel::IoPanel(SettingPage& page, platform::PeriodicClock& clock, std::function<LockFacts()> facts)
    : page_(page), model_(page.model()), link_(page.link()), facts_(std::move(facts)), worker_(clock) {
  if (!facts_) facts_ = [] { return CurrentLockFacts(); };
  // The page opens idle.
  g_IoMonitorRunning = 0;
  g_IoForceMode = 0;
}

IoPanel::~IoPanel() { Close(); }

std::vector<PageExtension::Button> IoPanel::Buttons() const {
  std::vector<Button> b{{kMonitorButton, {"监控模式", "Monitor. Mode"}},
                        {kForceButton, {"强制输出", "Forced Output"}},
                        {kExitButton, {"退出", "Exit"}}};
  auto face = [](int state) { return state != 0 ? Text2{"无效", "Invalid"} : Text2{"有效", "Valid"}; };
  // A force write is a sequence of exchanges; the modes are the page's
  // monitors (Exit ends forcing: never held back).
  b[2].drive = Drive::Stops;
  for (int k = 0; k < DoShown(model_); ++k) b.push_back({kDoForceIds[k], face(doForce_[k]), {}, Drive::Starts});
  for (int k = 0; k < DiShown(model_); ++k) b.push_back({kDiForceIds[k], face(diForce_[k]), {}, Drive::Starts});
  return b;
}

std::vector<int> IoPanel::StatusIds() const {
  std::vector<int> ids;
  for (int k = 0; k < DiShown(model_); ++k) ids.push_back(kDiStateIds[k]);
  for (int k = 0; k < DoShown(model_); ++k) ids.push_back(kDoStateIds[k]);
  if (model_ == 0) {
    ids.push_back(kSpeedCommandId);
    ids.push_back(kTorqueCommandId);
  }
  ids.push_back(kPositionCommandId);
  ids.push_back(kHighPatchId);
  ids.push_back(kLowPatchId);
  return ids;
}

QString IoPanel::StatusText(int id) const {
  // The name of the item the function list shows (its items are the codes
  // in order: a code no model has shows item 0), else of the stored code
  // (one the model's list lacks).
  auto shown = [this](int list) {
    const int selection = page_.Selection(list);
    return selection >= 0 ? selection : static_cast<int>(page_.Value(list));
  };
  if (const int k = IndexOf(kDiStateIds, id); k >= 0) return DiSignalName(model_, shown(kDiFunctionIds[k]));
  if (const int k = IndexOf(kDoStateIds, id); k >= 0) return DoSignalName(model_, shown(kDoFunctionIds[k]));
  // The command values show while the monitor has read them.
  const bool values = mode_ == Mode::Monitoring && shown_;
  if (id == kSpeedCommandId) return values ? QString::number(reading_.speed) : QString();
  if (id == kTorqueCommandId) return values ? QString::number(reading_.torque) : QString();
  if (id == kPositionCommandId) return values ? QString::number(reading_.position) : QString();
  return {};
}

bool IoPanel::StateEnabled(int id) const {
  if (releasing_ && (id == kMonitorButton || id == kForceButton)) return false;
  if (id == kMonitorButton) return monitorEnabled_;
  if (id == kForceButton) return forceEnabled_;
  return true;
}

bool IoPanel::ButtonShown(int id) const {
  if (IndexOf(kDiForceIds, id) >= 0 || IndexOf(kDoForceIds, id) >= 0) return mode_ == Mode::Forcing;
  return true;
}

std::optional<uint32_t> IoPanel::StatusColour(int id) const {
  if (id == kHighPatchId) return kHighColour;
  if (id == kLowPatchId) return kLowColour;
  auto level = [](bool high) { return high ? kHighColour : kLowColour; };
  const int di = IndexOf(kDiStateIds, id), dout = IndexOf(kDoStateIds, id);
  if (di < 0 && dout < 0) return std::nullopt;
  switch (mode_) {
    case Mode::Monitoring:
      if (!shown_) return kPanelColour;
      return di >= 0 ? level((diState_ >> di & 1) != 0) : level((doState_ >> dout & 1) != 0);
    case Mode::Forcing:
      return di >= 0 ? level(diForce_[static_cast<std::size_t>(di)] != 0)
                     : level(doForce_[static_cast<std::size_t>(dout)] != 0);
    case Mode::Idle: break;
  }
  return kPanelColour;
}

void IoPanel::Pressed(int id) {
  if (id == kMonitorButton) return MonitorMode();
  if (id == kForceButton) return ForceMode();
  if (id == kExitButton) return ExitMode();
  if (const int k = IndexOf(kDoForceIds, id); k >= 0) return ForceDo(k);
  if (const int k = IndexOf(kDiForceIds, id); k >= 0) return ForceDi(k);
}

bool IoPanel::Connected() const { return facts_().driveConnected; }

void IoPanel::EnsureWorker() {
  if (worker_.Running()) return;
  // One worker for the page's life: its tick polls for the mode that runs
  // (none while idle, when it is paused).
  platform::PeriodicWorker::Options options;
  options.firstTickAtOnce = false;
  worker_.Start(std::chrono::hours(1),
                [this](const platform::PeriodicTick& due) { return stops_.Poll([&] { return Tick(due); }); }, options);
  worker_.Pause();
}

void IoPanel::Poll(Mode mode, std::chrono::milliseconds period) {
  EnsureWorker();
  if (mode == Mode::Idle) {
    tickMode_ = mode;
    worker_.Pause();
    return;
  }
  // The new period first: a tick that came due on the old one does not
  // poll for the new mode ahead of its time.
  modeSchedule_ = worker_.SetPeriod(period);
  tickMode_ = mode;
  worker_.Resume();
}

PeriodicResult IoPanel::Tick(const platform::PeriodicTick& due) {
  if (due.schedule < modeSchedule_.load()) return {};
  switch (tickMode_.load()) {
    case Mode::Monitoring: return MonitorTick();
    case Mode::Forcing: return ForcingTick();
    case Mode::Idle: break;
  }
  return {};
}

bool IoPanel::Post(std::function<PeriodicResult(comm::RegisterOps&)> command, const drive::SequenceTag& sequence) {
  EnsureWorker();
  comm::IRegisterLink* link = link_;
  return worker_.Post(sequence.Bind(std::function<PeriodicResult()>([command = std::move(command), link] {
    comm::RegisterOps ops(link ? *link : comm::ActiveRegisterLink());
    return command(ops);
  })));
}

void IoPanel::Flush() {
  worker_.Flush();
  stops_.Flush();
}

// --- modes ---

void IoPanel::MonitorMode() {
  if (!monitorEnabled_ || releasing_) return;
  if (CheckLocks(kMonitorLocks, facts_(), page_.spec().lockTexts)) return;
  if (mode_ != Mode::Forcing) return EnterMonitoring();
  ReleaseThen(&IoPanel::EnterMonitoring);
}

void IoPanel::ForceMode() {
  if (!forceEnabled_ || releasing_) return;
  if (CheckLocks(kForceLocks, facts_(), page_.spec().lockTexts)) return;
  EnterForcing(mode_ == Mode::Monitoring);
}

void IoPanel::ExitMode() {
  if (!exitEnabled_) return;
  // The poll stops first.
  Poll(Mode::Idle, {});
  if (!Connected()) {
    Say(Of(commtext::kConnectDrive));
    return;
  }
  if (mode_ != Mode::Forcing) return GoIdle();
  // The force clicks still queued are passed and write nothing: the
  // release undoes the forcing.
  ++epoch_;
  ReleaseThen(&IoPanel::GoIdle, true);
}

// Forcing ends only once its release went out: `next` follows a release
// that succeeded; after a failed one the panel stays in forcing.
void IoPanel::ReleaseThen(void (IoPanel::*next)(), bool stop) {
  releasing_ = true;
  ++releases_;
  Changed();
  const uint64_t epoch = epoch_;
  comm::IRegisterLink* link = link_;
  auto release = [this, epoch, next, link] {
    comm::RegisterOps ops(link ? *link : comm::ActiveRegisterLink());
    const int code = ReleaseIoForcing(ops);
    return PeriodicResult{false, [this, epoch, code, next] {
                            releasing_ = --releases_ > 0;
                            if (epoch == epoch_ && code == 0) (this->*next)();
                            Changed();
                          }, {}};
  };
  if (!stop) {
    EnsureWorker();
    worker_.Post(release);
    return;
  }
  // Exit is a stop: it passes the polls and clicks queued, cuts the poll
  // under way short and goes to the line next.
  stops_.Send({"forcing exit", [release] { return release().deliver; }});
}

void IoPanel::EnterMonitoring() {
  ++epoch_;
  g_IoForceMode = 0;
  g_IoMonitorRunning = 1;
  mode_ = Mode::Monitoring;
  monitorEnabled_ = false;
  forceEnabled_ = true;
  exitEnabled_ = true;
  shown_ = false;
  Poll(Mode::Monitoring, IoMonitorPeriod(g_ProtocolMode.load(), static_cast<int>(g_BaudRate.load())));
  // The first reading at once, the next ones a period apart.
  Post([this](comm::RegisterOps&) { return stops_.Poll([this] { return MonitorTick(); }); });
  Changed();
}

void IoPanel::EnterForcing(bool fromMonitor) {
  ++epoch_;
  g_IoMonitorRunning = 0;
  g_IoForceMode = 1;
  mode_ = Mode::Forcing;
  forceEnabled_ = false;
  monitorEnabled_ = true;
  exitEnabled_ = true;
  doForceByte_ = 0;
  diForceSet_ = 0;
  // Levels of the last monitor read, else of one read now.
  TakeForceStates();
  Poll(Mode::Forcing, kForcingPeriod);
  if (!fromMonitor) {
    const uint64_t epoch = epoch_;
    Post([this, epoch](comm::RegisterOps& ops) {
      const comm::OpResult r = ops.ReadRegistersQuiet(0x03, 0x9B, 3);
      if (!r.ok()) return PeriodicResult{};
      const uint8_t di = r.LowByte(0), levels = r.LowByte(2);
      return PeriodicResult{false, [this, epoch, di, levels] {
                              if (epoch != epoch_) return;
                              diState_ = di;
                              doState_ = levels;
                              TakeForceStates();
                              Changed();
                            }, {}};
    });
  }
  Changed();
}

void IoPanel::TakeForceStates() {
  for (std::size_t k = 0; k < diForce_.size(); ++k) diForce_[k] = diState_ >> k & 1;
  for (std::size_t k = 0; k < doForce_.size(); ++k) doForce_[k] = doState_ >> k & 1;
  lastDoState_ = doState_;
}

void IoPanel::GoIdle() {
  ++epoch_;
  Poll(Mode::Idle, {});
  g_IoMonitorRunning = 0;
  g_IoForceMode = 0;
  mode_ = Mode::Idle;
  monitorEnabled_ = true;
  forceEnabled_ = true;
  exitEnabled_ = false;
  shown_ = false;
  Changed();
}

// --- polls (worker thread: they touch no page state) ---

PeriodicResult IoPanel::MonitorTick() {
  const uint64_t epoch = epoch_;
  comm::RegisterOps ops(link_ ? *link_ : comm::ActiveRegisterLink());
  const bool connected = facts_().driveConnected;
  const comm::OpResult r = connected ? ops.ReadRegistersQuiet(0x03, 0x8E, 16) : comm::OpResult{};
  if (!connected || !r.ok()) {
    // The monitor ends: no further poll, its message, then idle.
    if (epoch != epoch_) return {};
    tickMode_ = Mode::Idle;
    Say(kCommError);
    return PeriodicResult{false, [this, epoch] {
                            if (epoch == epoch_) GoIdle();
                          }, {}};
  }
  std::array<uint16_t, 16> words{};
  for (std::size_t k = 0; k < words.size(); ++k) words[k] = r.Value(k);
  const IoReading reading = DecodeIoReading(model_, words);
  return PeriodicResult{false, [this, epoch, reading] {
                          if (epoch != epoch_) return;
                          reading_ = reading;
                          diState_ = reading.di;
                          doState_ = reading.doLevels;
                          shown_ = true;
                          Changed();
                        }, {}};
}

PeriodicResult IoPanel::ForcingTick() {
  const uint64_t epoch = epoch_;
  comm::RegisterOps ops(link_ ? *link_ : comm::ActiveRegisterLink());
  const bool connected = facts_().driveConnected;
  const comm::OpResult r = connected ? ops.ReadRegistersQuiet(0x03, 0x9D, 1) : comm::OpResult{};
  if (connected && r.ok()) {
    const uint8_t levels = r.LowByte(0);
    return PeriodicResult{false, [this, epoch, levels] {
                            if (epoch != epoch_ || levels == lastDoState_) return;
                            lastDoState_ = doState_ = levels;
                            for (std::size_t k = 0; k < doForce_.size(); ++k) doForce_[k] = levels >> k & 1;
                            Changed();
                          }, {}};
  }
  // The poll failed: the drive's outputs may still be forced. Forcing ends
  // only when the release went out; else it stays, Exit at hand.
  if (epoch != epoch_) return {};
  tickMode_ = Mode::Idle;
  Say(kCommError);
  const int code = connected ? ReleaseIoForcing(ops) : 1;
  return PeriodicResult{false, [this, epoch, code] {
                          if (epoch != epoch_) return;
                          if (code == 0) {
                            GoIdle();
                          } else {
                            worker_.Pause();
                            Changed();
                          }
                        }, {}};
}

// --- force clicks ---

// A force click that Exit passed: nothing written.
PeriodicResult IoPanel::Passed() {
  return PeriodicResult{false, [this] {
                          --writing_;
                          Changed();
                        }, {}};
}

void IoPanel::ForceDo(int k) {
  if (!Connected()) {
    Say(Of(commtext::kConnectDrive));
    return;
  }
  const auto i = static_cast<std::size_t>(k);
  const int old = doForce_[i];
  doForce_[i] = 1 - old;
  const auto bit = static_cast<uint8_t>(1u << k);
  doForceByte_ = old != 0 ? static_cast<uint8_t>(doForceByte_ & ~bit) : static_cast<uint8_t>(doForceByte_ | bit);
  const uint8_t value = doForceByte_;
  const uint64_t epoch = epoch_;
  ++writing_;
  Changed();
  Post([this, epoch, i, old, bit, value](comm::RegisterOps& ops) {
    if (epoch != epoch_) return Passed();
    const int code = ops.WriteIoForceRegister(value).code;
    return PeriodicResult{false, [this, epoch, i, old, bit, code] {
                            --writing_;
                            // A failed write: the click is undone on screen.
                            if (code == 0 || epoch != epoch_) return Changed();
                            doForce_[i] = old;
                            doForceByte_ = old != 0 ? static_cast<uint8_t>(doForceByte_ | bit)
                                                    : static_cast<uint8_t>(doForceByte_ & ~bit);
                            Changed();
                          }, {}};
  }, PressSequence());
}

void IoPanel::ForceDi(int k) {
  if (!Connected()) {
    Say(Of(commtext::kConnectDrive));
    return;
  }
  const auto i = static_cast<std::size_t>(k);
  const int code = g_ServoDiAssign[i];
  // A function the model's list lacks has no force bit: nothing is forced
  // and the assignment stays.
  if (code >= (model_ == 0 ? 33 : 36)) return;
  const int old = diForce_[i];
  diForce_[i] = 1 - old;
  const uint64_t bit = uint64_t{1} << code;
  diForceSet_ = old == 0 ? diForceSet_ | bit : diForceSet_ & ~bit;
  const uint64_t set = diForceSet_;
  const uint64_t epoch = epoch_;
  ++writing_;
  Changed();
  Post([this, epoch, i, old, bit, code, set](comm::RegisterOps& ops) {
    if (epoch != epoch_) return Passed();
    int result = 0;
    if (code < 32) {
      result = WriteWord(ops, kDiForceRegisters[0], static_cast<uint16_t>(set & 0xFFFF));
      if (result == 0) result = WriteWord(ops, kDiForceRegisters[1], static_cast<uint16_t>(set >> 16 & 0xFFFF));
    } else {
      result = WriteWord(ops, kDiForceRegisters[2], static_cast<uint16_t>(set >> 32 & 0xFFFF));
    }
    return PeriodicResult{false, [this, epoch, i, old, bit, result] {
                            --writing_;
                            if (result == 0 || epoch != epoch_) return Changed();
                            diForce_[i] = old;
                            diForceSet_ = old == 0 ? diForceSet_ & ~bit : diForceSet_ | bit;
                            Changed();
                          }, {}};
  }, PressSequence());
}

// --- close ---

void IoPanel::Close() {
  const bool forcing = mode_ == Mode::Forcing || g_IoForceMode.load() != 0;
  ++epoch_;
  tickMode_ = Mode::Idle;
  // The forcing is released first, as a stop sent before anything waits:
  // right after the request on the line, the page's force writes still
  // queued or waiting for the line cut (they write nothing after it); a
  // failure is reported.
  if (forcing) {
    comm::IRegisterLink* link = link_;
    stops_.Send({"forcing release", [link]() -> drive::StopDelivery {
                   comm::RegisterOps ops(link ? *link : comm::ActiveRegisterLink());
                   if (ReleaseIoForcing(ops) != 0) Say(kCommError);
                   return {};
                 },
                 false, PressSequence()});
  }
  // Then what is queued runs out (a force click queued meets the new epoch
  // and writes nothing), and this returns once the release is out.
  worker_.Stop();
  stops_.Flush();
  mode_ = Mode::Idle;
  // No other page can release: both flags go whatever the release did.
  g_IoMonitorRunning = 0;
  g_IoForceMode = 0;
}

}  // namespace pages::servo
