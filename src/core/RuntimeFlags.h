#pragma once
// Run-time state of the open project that is never saved: interlock flags,
// dialog and page-open flags, working counters, the working texts of the
// parameter being handled and the companions of the value image. The
// project reset (ResetRuntimeState) gives each its start value.
//
// Flags and counters are atomics: workers (transfers, scans, the
// oscilloscope) read and set them while the UI thread runs. The texts and
// g_TransferSlots belong to the UI thread; a worker gets them before it
// starts.

#include "core/Interlocks.h"
#include "core/ServoOn.h"
#include "platform/SharedText.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

// Ints the reset sets to 0 (1 = the state holds, or a counter).
// g_ParamGroupFilter is the last group chosen on an inverter parameter list
// page, kept for the pages opened without a group; only InverterListPage
// reads or sets it.
#define VELMORA_RUNTIME_ZERO_FLAGS(X) \
  X(g_ParamDownloadMode)              \
  X(g_ParamGroupFilter)               \
  X(g_DriveFault)                     \
  X(g_IoMonitorRunning)               \
  X(g_IoForceMode)                    \
  X(g_ComSetDlgOpen)                  \
  X(g_AuxScopeRunning)                \
  X(g_ScopeRunning)                   \
  X(g_IoTraceRunning)                 \
  X(g_JogOrTuneRunning)               \
  X(g_DriveRunState)                  \
  X(g_TransferCount)                  \
  X(g_ParamTransferDlgOpen)           \
  X(g_IoTraceSampleCount)             \
  X(g_IoTraceStaticView)              \
  X(g_ScopeCh1ScaleIndex)             \
  X(g_ScopeCh2ScaleIndex)             \
  X(g_ScopeCh3ScaleIndex)             \
  X(g_ScopeCh4ScaleIndex)

// Page-open flags by page kind: 1 while a page of that kind is open.
#define VELMORA_PAGE_OPEN_FLAGS(X) \
  X(g_PageOpenIOSC, 17)            \
  X(g_PageOpenIOSCIO, 18)          \
  X(g_PageOpenParaList, 19)        \
  X(g_PageOpenParaUD, 20)          \
  X(g_PageOpenSGA, 21)             \
  X(g_PageOpenUDC, 22)             \
  X(g_PageOpenPlcDM, 23)           \
  X(g_PageOpenSysStatus, 33)       \
  X(g_PageOpenIAR, 34)             \
  X(g_PageOpenSMSC, 49)            \
  X(g_PageOpenSMSPR, 50)           \
  X(g_PageOpenSMSSR, 51)           \
  X(g_PageOpenSMSCL, 52)           \
  X(g_PageOpenSMSPT, 53)           \
  X(g_PageOpenIOSet, 65)           \
  X(g_PageOpenSMS, 81)             \
  X(g_PageOpenSMP, 82)             \
  X(g_PageOpenSOR, 83)             \
  X(g_PageOpenECAM, 84)            \
  X(g_PageOpenSFCL, 85)            \
  X(g_PageOpenLMSYNC, 86)          \
  X(g_PageOpenSIL, 87)             \
  X(g_PageOpenSPLC, 88)            \
  X(g_PageOpenSPL, 90)             \
  X(g_PageOpenSHSC, 91)            \
  X(g_PageOpenSJOG, 97)            \
  X(g_PageOpenSPS, 98)             \
  X(g_PageOpenISMS, 113)           \
  X(g_PageOpenISM1, 114)           \
  X(g_PageOpenISM2, 115)           \
  X(g_PageOpenIBP, 116)            \
  X(g_PageOpenIFS, 117)            \
  X(g_PageOpenICS, 118)            \
  X(g_PageOpenISC, 119)            \
  X(g_PageOpenKind120, 120)        \
  X(g_PageOpenIMS, 121)            \
  X(g_PageOpenKind122, 122)        \
  X(g_PageOpenKind123, 123)        \
  X(g_PageOpenIMWMC, 124)          \
  X(g_PageOpenITAC, 125)           \
  X(g_PageOpenCP, 128)             \
  X(g_PageOpenSPI, 129)

#define VELMORA_DECLARE_FLAG(name) extern std::atomic<int> name;
#define VELMORA_DECLARE_PAGE_FLAG(name, kind) extern std::atomic<int> name;
VELMORA_RUNTIME_ZERO_FLAGS(VELMORA_DECLARE_FLAG)
VELMORA_PAGE_OPEN_FLAGS(VELMORA_DECLARE_PAGE_FLAG)
#undef VELMORA_DECLARE_FLAG
#undef VELMORA_DECLARE_PAGE_FLAG

// 1 while the project holds unsaved changes. Pages set it; only a save that
// succeeded (and the closing of a run-mode project) clears it.
extern std::atomic<int> g_ProjectModified;

// Copies of the drive's firmware version words taken by the reset; a model
// or version change in a run mode compares against them.
extern std::atomic<uint16_t> g_PrevDriveSoftwareVersion;
extern std::atomic<uint16_t> g_PrevDriveSoftwareSubVersion;

extern std::atomic<int> g_ScreenDpi;                 // 96 after the reset
extern std::atomic<int> g_FactoryIncludePlcFile;     // 1 after the reset
extern std::atomic<int> g_FactoryIncludeValueFile;   // 1 after the reset
extern std::atomic<int> g_FactoryIncludeCamData;     // 1 after the reset
extern std::atomic<double> g_DriveRatedPower;        // kW; 1.0 after the reset
extern std::atomic<int> g_DriveVoltageClass;         // 20 after the reset
// The IO trace auto-save interval, 1 after the reset: kept for the IO trace
// page between its openings; only IoTracePage reads or sets it.
extern std::atomic<uint8_t> g_AutoSaveInterval;

// Texts emptied by the reset (UI thread).
extern SharedText g_DriveRatedPowerText;
extern QString g_TitleSuffix;

// Companions of the value image, one entry per slot: the texts chosen for
// a batch transfer and the per-row marks of the lists.
inline constexpr int kRuntimeSlotCount = 2048;
extern std::array<QString, kRuntimeSlotCount> g_TransferSlots;
extern std::array<std::atomic<uint8_t>, kRuntimeSlotCount> g_RowMarks;

namespace runtime {

// Number of page kinds that have a page-open flag.
inline constexpr int kPageOpenFlagCount = 42;

// The page-open flag of a page kind; nullptr for kinds without one.
std::atomic<int>* PageOpenFlag(int kind);

// Sets every page-open flag to 0.
void ClearPageOpenFlags();

// A run-time value of another unit that the reset also clears: the unit
// registers it once (typically at start-up). Hooks run in the order they
// were added, after the named values above. Returns an id for removal.
int AddResetHook(std::function<void()> hook);
void RemoveResetHook(int id);

// Gives every value above its reset value: the 0 flags, the status scans of
// every owner (g_StatusMonitorRunning, core/Interlocks.h), the Servo ON
// holders and the homing run (core/ServoOn.h), the version copies
// (from g_DriveSoftwareVersion and g_DriveSoftwareSubVersion), the fixed
// start values, the texts, the page-open flags, the transfer texts and row
// marks; then runs the registered hooks.
void ResetRuntimeState();

}  // namespace runtime
