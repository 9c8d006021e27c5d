/*
 * Takes a snapshot of the program's global state and puts it back, so that what one test changes
 * does not reach the next. Capture() copies flags, texts, project data and link states into a
 * Values, and Restore() writes them to the same globals. ProcessStateKeeper, a Google Test
 * listener, does this at two levels: around each suite and, inside it, around each test.
 * KeepProcessState() installs it and has to run before the tests do.
 */
#include "support/ProcessState.h"

#include "cloud/CloudSession.h"
#include "comm/CommSettings.h"
#include "comm/SerialLink.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/DriveSequence.h"
#include "core/Interlocks.h"
#include "core/RuntimeFlags.h"
#include "core/ServoOn.h"
#include "core/SystemSettings.h"
#include "dtutool/core/DtuGlobals.h"
#include "dtutool/core/DtuLink.h"
#include "project/CORVANProject.h"
#include "project/ProjectValues.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace testsupport {

// The types of ProcessState::Values' fields have its linkage (a field of a
// type of an anonymous namespace is a warning of g++'s where this file is
// compiled in a unit with others).

// An atomic and the value it held.
template <typename T>
struct Kept {
  // Not owned: it points at a global, which outlives the snapshot. An atomic cannot be copied, so
  // its address and a loaded value are kept instead.
  std::atomic<T>* where;
  T value;
};

// A shared text and the text it held.
struct KeptText {
  SharedText* where;
  QString value;
};

namespace {

template <typename T>
void Take(std::vector<Kept<T>>& into, std::atomic<T>& a) {
  into.push_back({&a, a.load()});
}

// The values are stored one after another, not as one step, so a thread still running could see
// old and new values mixed.
template <typename T>
void GiveBack(const std::vector<Kept<T>>& kept) {
  for (const Kept<T>& k : kept) k.where->store(k.value);
}

std::vector<std::atomic<int>*> IntFlags() {
  std::vector<std::atomic<int>*> flags;
// Each entry of the two flag lists expands to one push_back, so a flag added to those lists is
// kept without an edit here. Flags outside them have to be named in the loop below.
#define VELMORA_KEEP_FLAG(name) flags.push_back(&name);
#define VELMORA_KEEP_PAGE_FLAG(name, kind) flags.push_back(&name);
  VELMORA_RUNTIME_ZERO_FLAGS(VELMORA_KEEP_FLAG)
  VELMORA_PAGE_OPEN_FLAGS(VELMORA_KEEP_PAGE_FLAG)
#undef VELMORA_KEEP_FLAG
#undef VELMORA_KEEP_PAGE_FLAG
  for (std::atomic<int>* a : {&g_ProjectModified, &g_ScreenDpi, &g_FactoryIncludePlcFile, &g_FactoryIncludeValueFile,
                              &g_FactoryIncludeCamData, &g_DriveVoltageClass, &g_DriveConnected, &g_HomingRunning,
                              &g_KeepPassword, &g_LoggedIn, &g_DtuConnected, &g_ProjectBlock.m_bProjectOpen})
    flags.push_back(a);
  return flags;
}

// Capture() stores each pointer beside its text, so Restore() walks the snapshot and does not need
// this list again.
std::vector<SharedText*> Texts() {
  return {&g_DriveRatedPowerText, &g_DtuId,       &g_DtuName,     &g_DtuPortId,    &g_DtuPortProtocolText,
          &g_ModelRegisterText,   &g_CloudServerUrl, &g_UserName, &g_UserPassword};
}

// A flag that is not zero counts as a claim. Capture() and Restore() both ask this, to tell a
// claim taken since the snapshot from one already there.
bool AnyServoOnHeld() {
  for (const runtime::ServoOnFlag* f : {&g_JogServoOn, &g_MultiStepServoOn, &g_MotorTuneServoOn, &g_HomingServoOn})
    if (f->load() != 0) return true;
  return false;
}

}  // namespace

// The Kept and KeptText entries carry the address they go back to. The other fields are plain
// copies, so a new one needs a line in Capture() and another in Restore().
struct ProcessState::Values {
  std::vector<Kept<int>> ints;
  std::vector<Kept<uint8_t>> bytes;
  std::vector<Kept<uint16_t>> words;
  std::vector<Kept<uint32_t>> dwords;
  std::vector<Kept<double>> doubles;
  std::vector<KeptText> texts;
  std::array<uint8_t, kRuntimeSlotCount> rowMarks{};
  std::array<QString, kRuntimeSlotCount> transferSlots;
  std::array<bool, runtime::kMonitorOwnerCount> monitors{};
  bool servoOnHeld = false;
  QString appDir, titleSuffix;
  project::ProjectValues project;
  CORVANProject projectObject;
  std::array<QString, 3> printTexts;
  // The three link and line states are not written back as values: Restore() uses them to decide
  // whether to close a link or call Stay().
  bool driveLinkOpen = false;
  QString dtuPortName, exeDirectory;
  uint32_t dtuDataBits = 0, dtuStopBits = 0, dtuParity = 0, dtuTransferMode = 0;
  bool dtuLinkOpen = false;
  bool lineLeaving = false;
};

ProcessState::ProcessState() : v_(std::make_unique<Values>()) {}
// Moving hands over the Values and leaves the source without one, so Restore() must not be called
// on a moved-from object. These members are defaulted here, where Values is a complete type.
ProcessState::ProcessState(ProcessState&&) noexcept = default;
ProcessState& ProcessState::operator=(ProcessState&&) noexcept = default;
ProcessState::~ProcessState() = default;

ProcessState ProcessState::Capture() {
  ProcessState s;
  Values& v = *s.v_;
  for (std::atomic<int>* a : IntFlags()) Take(v.ints, *a);
  for (std::atomic<uint8_t>* a : {&g_LanguageType, &g_ProductLine, &g_RunMode, &g_OperatingMode, &g_LogOn,
                                  &g_AutoSaveInterval, &g_UserRole, &g_DtuModel, &g_ToolLanguage})
    Take(v.bytes, *a);
  for (std::atomic<uint16_t>* a : {&g_DeviceModelCode, &g_DriveSoftwareVersion, &g_DriveSoftwareSubVersion,
                                   &g_PrevDeviceModelCode, &g_PrevDriveSoftwareVersion, &g_PrevDriveSoftwareSubVersion,
                                   &g_ConnectedModelCode})
    Take(v.words, *a);
  Take(v.dwords, g_DtuBaudRate);
  Take(v.doubles, g_DriveRatedPower);
  for (SharedText* t : Texts()) v.texts.push_back({t, t->get()});
  // The row marks are atomics and are loaded one by one; the transfer slots are plain strings and
  // are copied as a whole array.
  for (std::size_t i = 0; i < kRuntimeSlotCount; ++i) v.rowMarks[i] = g_RowMarks[i].load();
  v.transferSlots = g_TransferSlots;
  for (int i = 0; i < runtime::kMonitorOwnerCount; ++i)
    v.monitors[static_cast<std::size_t>(i)] = runtime::MonitorRunning(static_cast<runtime::MonitorOwner>(i));
  v.servoOnHeld = AnyServoOnHeld();
  v.appDir = g_AppDir;
  v.titleSuffix = g_TitleSuffix;
  v.project = project::CaptureProject();
  // Copies the object itself, not the pointer, so g_pProject must point at a project both here and
  // in Restore().
  v.projectObject = *g_pProject;
  v.printTexts = g_ProjectBlock.m_strPrintTexts;
  v.driveLinkOpen = comm::g_DriveLink.IsOpen();
  v.dtuPortName = g_DtuComPortName;
  v.exeDirectory = g_ExeDirectory;
  v.dtuDataBits = g_DtuDataBits;
  v.dtuStopBits = g_DtuStopBits;
  v.dtuParity = g_DtuParity;
  v.dtuTransferMode = g_DtuTransferMode;
  v.dtuLinkOpen = g_DtuLink.IsOpen();
  v.lineLeaving = drive::DriveSequence::Instance().LeaveRequested();
  return s;
}

void ProcessState::Restore() const {
  const Values& v = *v_;
  // The links first: closing one may clear the connection flags, which are
  // given their values after.
  if (!v.driveLinkOpen && comm::g_DriveLink.IsOpen()) comm::g_DriveLink.Close();
  // Links are put back in one direction: one opened since the snapshot is closed, but one that was
  // open then and has closed since is not reopened.
  if (!v.dtuLinkOpen && g_DtuLink.IsOpen()) g_DtuLink.Close();
  // A claim taken since cannot be handed back to a holder that had none:
  // every claim goes, as at a project reset (then the flags below).
  if (!v.servoOnHeld && AnyServoOnHeld()) runtime::ClearServoOwnership();
  // A main window that closed leaves the line refusing requests for good,
  // as the program's end does.
  if (!v.lineLeaving && drive::DriveSequence::Instance().LeaveRequested()) drive::DriveSequence::Instance().Stay();
  // Follows the steps above because they can change these flags; stored earlier, the values could
  // be overwritten.
  GiveBack(v.ints);
  GiveBack(v.bytes);
  GiveBack(v.words);
  GiveBack(v.dwords);
  GiveBack(v.doubles);
  for (const KeptText& t : v.texts) t.where->set(t.value);
  for (std::size_t i = 0; i < kRuntimeSlotCount; ++i) g_RowMarks[i].store(v.rowMarks[i]);
  g_TransferSlots = v.transferSlots;
  for (int i = 0; i < runtime::kMonitorOwnerCount; ++i)
    runtime::SetMonitorRunning(static_cast<runtime::MonitorOwner>(i), v.monitors[static_cast<std::size_t>(i)]);
  g_AppDir = v.appDir;
  g_TitleSuffix = v.titleSuffix;
  project::CommitProject(v.project);
  *g_pProject = v.projectObject;
  g_ProjectBlock.m_strPrintTexts = v.printTexts;
  g_DtuComPortName = v.dtuPortName;
  g_ExeDirectory = v.exeDirectory;
  g_DtuDataBits = v.dtuDataBits;
  g_DtuStopBits = v.dtuStopBits;
  g_DtuParity = v.dtuParity;
  g_DtuTransferMode = v.dtuTransferMode;
}

ProcessStateKeeper::ProcessStateKeeper() = default;
ProcessStateKeeper::~ProcessStateKeeper() = default;

// Google Test calls this before SetUpTestSuite(), so the snapshot holds the state from before the
// suite's own setup.
void ProcessStateKeeper::OnTestSuiteStart(const ::testing::TestSuite&) {
  suite_ = std::make_unique<ProcessState>(ProcessState::Capture());
}

void ProcessStateKeeper::OnTestSuiteEnd(const ::testing::TestSuite&) {
  if (suite_) suite_->Restore();
  suite_.reset();
}

// Taken after SetUpTestSuite() and before the fixture is constructed, so what the suite set up
// stays in place between its tests. With a flag at 0, set to 1 by the suite and to 2 by a test,
// the test's end gives back 1 and the suite's end 0.
void ProcessStateKeeper::OnTestStart(const ::testing::TestInfo&) {
  test_ = std::make_unique<ProcessState>(ProcessState::Capture());
}

// Called once the fixture has been destroyed, so changes made by TearDown() and the fixture's
// destructor are undone too.
void ProcessStateKeeper::OnTestEnd(const ::testing::TestInfo&) {
  if (test_) test_->Restore();
  test_.reset();
}

// The listener list takes ownership of the keeper. Google Test sends end events in reverse order,
// so the keeper, appended last, restores the state before listeners added earlier see the end of
// the test.
void KeepProcessState() { ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateKeeper); }

}  // namespace testsupport
