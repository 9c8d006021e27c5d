/*
 * Defines the open project's run-time globals and brings them back to their start values. The
 * header's flag lists are expanded here for the definitions, the page-kind table and the reset, so
 * a name added to a list is both defined and reset. ResetRuntimeState writes the named values
 * first and runs the registered hooks last, so a hook already sees the fresh state.
 */
#include "core/RuntimeFlags.h"

#include "core/DeviceModels.h"

#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#define VELMORA_DEFINE_FLAG(name) std::atomic<int> name{0};
#define VELMORA_DEFINE_PAGE_FLAG(name, kind) std::atomic<int> name{0};
VELMORA_RUNTIME_ZERO_FLAGS(VELMORA_DEFINE_FLAG)
VELMORA_PAGE_OPEN_FLAGS(VELMORA_DEFINE_PAGE_FLAG)
#undef VELMORA_DEFINE_FLAG
#undef VELMORA_DEFINE_PAGE_FLAG

std::atomic<int> g_ProjectModified{0};
std::atomic<uint16_t> g_PrevDriveSoftwareVersion{0};
std::atomic<uint16_t> g_PrevDriveSoftwareSubVersion{0};
std::atomic<int> g_ScreenDpi{96};
std::atomic<int> g_FactoryIncludePlcFile{1};
std::atomic<int> g_FactoryIncludeValueFile{1};
std::atomic<int> g_FactoryIncludeCamData{1};
std::atomic<double> g_DriveRatedPower{1.0};
std::atomic<int> g_DriveVoltageClass{20};
std::atomic<uint8_t> g_AutoSaveInterval{1};

SharedText g_DriveRatedPowerText;
QString g_TitleSuffix;

std::array<QString, kRuntimeSlotCount> g_TransferSlots;
std::array<std::atomic<uint8_t>, kRuntimeSlotCount> g_RowMarks{};

namespace runtime {

namespace {

struct PageFlag {
  int kind;
  std::atomic<int>* flag;
};

#define VELMORA_PAGE_FLAG_ROW(name, kind) {kind, &name},
const PageFlag kPageFlags[] = {VELMORA_PAGE_OPEN_FLAGS(VELMORA_PAGE_FLAG_ROW)};
#undef VELMORA_PAGE_FLAG_ROW
// A row added to the page list without raising kPageOpenFlagCount stops the build here.
static_assert(std::size(kPageFlags) == kPageOpenFlagCount);

struct Hooks {
  std::mutex mutex;
  std::map<int, std::function<void()>> byId;  // ids grow, so the map keeps insertion order
  int nextId = 1;
};

// Built on the first call, so a unit that registers its hook from a static initialiser finds the
// map ready.
Hooks& ResetHooks() {
  static Hooks h;
  return h;
}

}  // namespace

std::atomic<int>* PageOpenFlag(int kind) {
  for (const PageFlag& p : kPageFlags) {
    if (p.kind == kind) return p.flag;
  }
  return nullptr;
}

void ClearPageOpenFlags() {
  for (const PageFlag& p : kPageFlags) p.flag->store(0);
}

int AddResetHook(std::function<void()> hook) {
  Hooks& h = ResetHooks();
  std::lock_guard lock(h.mutex);
  // Ids count up from 1 and are not reused, so removing the same id twice cannot hit a newer hook.
  const int id = h.nextId++;
  h.byId.emplace(id, std::move(hook));
  return id;
}

void RemoveResetHook(int id) {
  Hooks& h = ResetHooks();
  std::lock_guard lock(h.mutex);
  h.byId.erase(id);
}

void ResetRuntimeState() {
#define VELMORA_ZERO_FLAG(name) name.store(0);
  VELMORA_RUNTIME_ZERO_FLAGS(VELMORA_ZERO_FLAG)
#undef VELMORA_ZERO_FLAG
  ClearMonitors();
  ClearServoOwnership();

  // Copied from the version words as they stand at this call; a caller that needs the old words
  // compared must not rely on them after the reset.
  g_PrevDriveSoftwareVersion.store(g_DriveSoftwareVersion.load());
  g_PrevDriveSoftwareSubVersion.store(g_DriveSoftwareSubVersion.load());
  g_ScreenDpi.store(96);
  g_FactoryIncludePlcFile.store(1);
  g_FactoryIncludeValueFile.store(1);
  g_FactoryIncludeCamData.store(1);
  g_DriveRatedPower.store(1.0);
  g_DriveVoltageClass.store(20);
  g_AutoSaveInterval.store(1);

  g_DriveRatedPowerText.clear();
  g_TitleSuffix.clear();

  ClearPageOpenFlags();

  for (QString& s : g_TransferSlots) s.clear();
  for (std::atomic<uint8_t>& m : g_RowMarks) m.store(0);

  // Copy the hooks first: a hook may add or remove hooks.
  std::vector<std::function<void()>> hooks;
  {
    Hooks& h = ResetHooks();
    std::lock_guard lock(h.mutex);
    for (auto& [id, fn] : h.byId) hooks.push_back(fn);
  }
  // The mutex is free again here: AddResetHook and RemoveResetHook lock it, so calling a hook
  // under it would deadlock. A hook removed by an earlier one in this pass still runs, and a hook
  // added now waits for the next reset.
  for (auto& fn : hooks) fn();
}

}  // namespace runtime
