#pragma once
// The control panel ("CP") and the run-control page ("ISC"): the control
// ids, texts and rules the two pages share, and the control panel's status
// panel, a page extension that keeps the panel's lamps and bars, its
// jog-active flag and its status monitor (a periodic scan of the status
// block on the control-panel owner's entry).
//
// The lamps follow the commands while the panel's own scan is stopped; while
// it runs, the scan alone paints them (a command changes no lamp then, but a
// failed write other than a drive exception still shows the communication
// pattern).

#include "core/Interlocks.h"
#include "monitor/model/RegisterReader.h"
#include "monitor/scan/ScanWorker.h"
#include "pages/engine/model/PageDescriptor.h"
#include "pages/engine/model/PageExtension.h"

#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace pages {
class SettingPage;
}

namespace pages::inverter {

inline constexpr uint16_t kControlWord = 0x2000;

// Page variables of the command plans.
inline constexpr int kF200Variable = 0, kF201Variable = 1, kF202Variable = 2;

// Run-control buttons.
inline constexpr int kRcForwardRun = 1357, kRcReverseRun = 1975, kRcDecelStop = 1359, kRcCoastStop = 1980,
                     kRcRun = 1361, kRcFaultReset = 1362, kRcForwardJog = 1982, kRcReverseJog = 1364,
                     kRcRemoteLock = 1986, kRcRemoteUnlock = 1366, kRcDo1On = 1990, kRcDo1Off = 1368,
                     kRcDo2On = 1994, kRcDo2Off = 1370, kRcRelayOn = 1997, kRcRelayOff = 1372;

// Control-panel buttons.
inline constexpr int kCpForwardRun = 1812, kCpReverseRun = 1813, kCpDecelStop = 1814, kCpCoastStop = 1815,
                     kCpRun = 1816, kCpFaultReset = 1817, kCpForwardJog = 1818, kCpReverseJog = 1819;
inline constexpr int kCpRead = 1826, kCpSetAll = 1827, kCpSetTarget = 1845, kCpSetAccel = 1846,
                     kCpSetDecel = 1847, kCpSetJogFreq = 1848, kCpSetJogAccel = 1849, kCpSetJogDecel = 1850,
                     kCpScan = 1844, kCpApply = 2555;
// Control-panel values.
inline constexpr int kCpTarget = 1820, kCpAccel = 1821, kCpDecel = 1822, kCpJogFreq = 1823, kCpJogAccel = 1824,
                     kCpJogDecel = 1825, kCpPeriod = 2556;
// The words the lamps and bars show (kept by the page).
inline constexpr int kCpLampWord = 9701, kCpBarWord = 9702;

// Bits of the lamp word.
enum LampBit : uint8_t { kRunLamp, kStopLamp, kForwardLamp, kReverseLamp, kJogLamp, kFaultLamp, kCommLamp };
inline constexpr int kRunLampId = 1828, kStopLampId = 1829, kForwardLampId = 1830, kReverseLampId = 1831,
                     kJogLampId = 1832, kFaultLampId = 1833, kCommLampId = 1834;
// Bits of the bar word: DI1..DI8 at 0..7, DO1, DO2, RLY at 8..10.
inline constexpr int kDo1Bit = 8, kDo2Bit = 9, kRlyBit = 10;

// Lamp patterns of the commands (bits of the lamp word).
enum class Pattern : uint8_t { C, D, S, F, R, JF, JR };
uint32_t PatternBits(Pattern p);

// Captions of the command buttons (both pages).
inline constexpr Text2 kCaptionForwardRun{"正转运行", "FWD RUN"};
inline constexpr Text2 kCaptionReverseRun{"反转运行", "REV RUN"};
inline constexpr Text2 kCaptionDecelStop{"减速停机", "DEC STOP"};
inline constexpr Text2 kCaptionCoastStop{"自由停机", "FREE STOP"};
inline constexpr Text2 kCaptionRun{"运 行", "RUN"};
inline constexpr Text2 kCaptionFaultReset{"故障复位", "RESET"};
inline constexpr Text2 kCaptionForwardJog{"正转点动", "FWD JOG"};
inline constexpr Text2 kCaptionReverseJog{"反转点动", "REV JOG"};

inline constexpr Text2 kF200Refused = Of(commtext::kF200Invalid);
inline constexpr Text2 kF201Refused = Of(commtext::kF201Invalid);
inline constexpr Text2 kF202Refused{"操作无效，请修改F202设置！",
                                    "The operation is not valid. Please modify the F202 settings!"};

// The command-source rules (the low byte of each word counts).
bool StartSourceRefuses(const PageEnv& env);  // F200 below 3
bool StopSourceRefuses(const PageEnv& env);   // F201 below 3
bool ForwardRefused(const PageEnv& env);      // F202 is 1
bool ReverseRefused(const PageEnv& env);      // F202 is 0

// Hooks after a written command: an addressed fault reset clears the
// drive-fault flag (the run-control page also says it was sent); the
// remote-control buttons say their text after an addressed write.
bool ResetSentSaid(StepContext& context);
bool ResetClearsFault(StepContext& context);
bool RemoteLockedSaid(StepContext& context);
bool RemoteUnlockedSaid(StepContext& context);

// --- the status monitor ---

// One status refresh decoded: the twelve texts by edit id, the words.
struct PanelStatus {
  std::map<int, QString> texts;
  uint16_t inputs = 0;
  uint16_t outputs = 0;
  uint8_t runState = 0;
};

// The status edits in their rows' order, with their caption and unit labels.
struct StatusRow {
  int edit = 0;
  int caption = 0;
  int captionRow = 0;
  int unit = 0;
};
std::span<const StatusRow> PanelStatusRows();
// Whether the model shows the edit (or caption, unit label) of a status row.
bool PanelShows(int control, uint16_t model);

// The texts and words of the 32 status registers from 0x1000. `f229` is
// the F229 word read at the scan's start (11: output voltage in 0.1 V).
PanelStatus DecodePanelStatus(std::span<const uint16_t> words, uint16_t model, uint16_t f229);
// The widest texts DecodePanelStatus gives each status edit of the model
// (every word at its largest, the current at its most negative, the motor
// temperature just below its dashes; both output-voltage forms).
std::map<int, std::vector<QString>> WidestPanelTexts(uint16_t model);
// The bar word of the words (DI1..DI8, then DO1, DO2, RLY by the model's
// bit rule).
uint32_t BarBits(uint16_t inputs, uint16_t outputs, uint16_t model);
// The lamp word of a run state and the jog flag.
uint32_t RunStateBits(uint8_t runState, bool jog);

// The status panel of the control panel.
class ControlPanel : public PageExtension {
 public:
  // `reader` nullptr: reads over the page's register link (the active one
  // when the page has none); `clock` the steady clock. Both must outlive
  // the panel.
  explicit ControlPanel(SettingPage& page, monitor::IRegisterReader* reader = nullptr,
                        monitor::ScanClock& clock = monitor::SteadyScanClock());
  ~ControlPanel() override;

  std::vector<Button> Buttons() const override;
  std::vector<int> StatusIds() const override;
  QString StatusText(int id) const override;
  std::vector<QString> WidestStatusTexts(int id) const override;
  void Pressed(int id) override;
  void Ended(int button, Ending ending) override;
  void HoldEnded(int button, bool release, Ending ending) override;
  void Validated(bool accepted) override;
  void Close() override;

  // The Scan button against the facts given.
  enum class ScanOutcome { Stopped, Started, Refused, Failed };
  ScanOutcome Scan(const runtime::Interlocks& facts);
  bool scanning() const { return scan_.Running(); }
  bool jogActive() const { return jog_; }
  uint16_t f229() const { return f229_; }
  // The period the scan waits: the whole seconds of the committed period
  // text, held to 5..3600.
  std::chrono::milliseconds period() const { return scan_.Period(); }

 private:
  monitor::TickResult Tick(const monitor::ScanTick& tick);  // scan worker
  void Show(const std::optional<PanelStatus>& status, bool connected);
  void SetLamps(uint32_t bits);
  void SetLamp(int bit, bool on);
  void ApplyPeriod();
  bool PanelScans() const;

  SettingPage& page_;
  monitor::IRegisterReader* reader_;
  std::unique_ptr<comm::RegisterOps> ownOps_;
  std::unique_ptr<monitor::IRegisterReader> ownReader_;
  uint16_t model_;
  bool jog_ = false;
  uint16_t f229_ = 0;
  std::atomic<uint16_t> scanF229_{0};
  std::atomic<bool> throughCloud_{false};  // the scan reads through the cloud tunnel
  PanelStatus shown_;
  std::shared_ptr<std::atomic<bool>> alive_;
  monitor::ScanWorker scan_;
};

std::unique_ptr<PageExtension> MakeControlPanel(SettingPage& page);

}  // namespace pages::inverter
