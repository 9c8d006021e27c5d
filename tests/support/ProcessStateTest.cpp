// The keeper of the process-wide state the test mains install: each kind of
// value a test may leave changed (a run-time flag, a page-open flag, a
// setting of the program, the session and connection values, a value of
// the project store, the value image, a status scan, a Servo ON claim, an
// open serial link) reads as it was once the state is restored.
#include "support/ProcessState.h"

#include "cloud/CloudSession.h"
#include "comm/CommSettings.h"
#include "comm/SerialLink.h"
#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "core/Interlocks.h"
#include "core/ParamImage.h"
#include "core/RuntimeFlags.h"
#include "core/ServoOn.h"
#include "core/SystemSettings.h"
#include "dtutool/core/DtuGlobals.h"
#include "project/CORVANProject.h"
#include "project/ProjectNames.h"
#include "support/PtyPair.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

namespace {

struct Change {
  const char* what;
  std::function<QString()> read;  // the value, as a text
  std::function<void()> change;   // sets another value
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.what; }

QString N(long long v) { return QString::number(v); }

const Change kChanges[] = {
    {"language", [] { return N(g_LanguageType.load()); }, [] { g_LanguageType.store(g_LanguageType.load() ^ 1); }},
    {"logged in", [] { return N(g_LoggedIn.load()); }, [] { g_LoggedIn.store(g_LoggedIn.load() ? 0 : 1); }},
    {"drive connected", [] { return N(g_DriveConnected.load()); },
     [] { g_DriveConnected.store(g_DriveConnected.load() ? 0 : 1); }},
    {"the line refusing requests after a window's close", [] { return N(drive::DriveSequence::Instance().LeaveRequested()); },
     [] { drive::DriveSequence::Instance().Leave(); }},
    {"connected model", [] { return N(g_ConnectedModelCode.load()); }, [] { g_ConnectedModelCode.store(104); }},
    {"scope running", [] { return N(g_ScopeRunning.load()); }, [] { g_ScopeRunning.store(g_ScopeRunning.load() ? 0 : 1); }},
    {"page open", [] { return N(g_PageOpenCP.load()); }, [] { g_PageOpenCP.store(g_PageOpenCP.load() ? 0 : 1); }},
    {"run mode", [] { return N(g_RunMode.load()); }, [] { g_RunMode.store(g_RunMode.load() ? 0 : 1); }},
    {"model code", [] { return N(g_DeviceModelCode.load()); }, [] { g_DeviceModelCode.store(g_DeviceModelCode.load() + 1); }},
    {"user name", [] { return QString(g_UserName); }, [] { g_UserName = QString(g_UserName) + u'x'; }},
    {"DTU chosen", [] { return QString(g_DtuId); }, [] { g_DtuId = QString(g_DtuId) + u'7'; }},
    {"project value", [] { return N(g_ScopePollPeriodMs.get()); },
     [] { g_ScopePollPeriodMs = static_cast<uint16_t>(g_ScopePollPeriodMs.get() + 3); }},
    {"device name", [] { return g_DeviceName; }, [] { g_DeviceName += u'x'; }},
    {"value image", [] { return N(paramimage::CaptureParamImage().Value(5)); },
     [] {
       paramimage::ParamImage image = paramimage::CaptureParamImage();
       image.SetValue(5, image.Value(5) + 9);
       paramimage::CommitParamImage(image);
     }},
    {"project file", [] { return g_pProject->m_strPath; }, [] { g_pProject->m_strPath += u'x'; }},
    {"status scan", [] { return N(g_StatusMonitorRunning.load()); },
     [] { runtime::SetMonitorRunning(runtime::MonitorOwner::PlcMonitor, g_StatusMonitorRunning.load() == 0); }},
    {"Servo ON", [] { return N(g_JogServoOn.load()); },
     [] {
       static runtime::ServoOnRequest left;  // a claim its module kept past the test
       left = runtime::ClaimServoOn(runtime::ServoOnHolder::Jog);
       ASSERT_TRUE(left.Granted());
     }},
    {"row mark", [] { return N(g_RowMarks[17].load()); }, [] { g_RowMarks[17].store(g_RowMarks[17].load() ^ 1); }},
    {"DTU tool language", [] { return N(g_ToolLanguage.load()); }, [] { g_ToolLanguage.store(g_ToolLanguage.load() ^ 1); }},
};

class ProcessStateKept : public ::testing::TestWithParam<Change> {};

TEST_P(ProcessStateKept, ReadsAsBeforeOnceRestored) {
  const Change& c = GetParam();
  const QString before = c.read();
  const testsupport::ProcessState state = testsupport::ProcessState::Capture();
  c.change();
  ASSERT_NE(c.read(), before) << "the change of " << c.what << " changed nothing";
  state.Restore();
  EXPECT_EQ(c.read(), before) << c.what;
}

INSTANTIATE_TEST_SUITE_P(EachKind, ProcessStateKept, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) {
                           std::string name;
                           for (const char ch : std::string(info.param.what))
                             if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                           return name;
                         });

TEST(ProcessState, ASerialLinkOpenedSinceIsClosed) {
  testsupport::PtyPair pty;
  const QString port = g_ComPortName;
  const testsupport::ProcessState state = testsupport::ProcessState::Capture();
  ASSERT_FALSE(comm::g_DriveLink.IsOpen());
  g_ComPortName = QString::fromStdString(pty.slavePath());
  g_BaudRate = 9600;
  g_DataBits = 8;
  g_StopBits = 1;
  g_ParityIndex = 0;
  ASSERT_TRUE(comm::g_DriveLink.Open()) << comm::g_DriveLink.LastError().toStdString();
  state.Restore();
  EXPECT_FALSE(comm::g_DriveLink.IsOpen());
  EXPECT_EQ(QString(g_ComPortName), port);
}

// The keeper the test mains install restores the state after each test:
// the first of these two leaves the language changed, the second (run
// after it in the declared order, or before it when shuffled) finds it as
// the program started.
uint8_t g_startLanguage = g_LanguageType.load();

TEST(ProcessStateKeeper, ATestChangesTheLanguage) {
  g_LanguageType.store(g_startLanguage ^ 1);
  SUCCEED();
}

TEST(ProcessStateKeeper, TheNextTestFindsItAsItWas) { EXPECT_EQ(g_LanguageType.load(), g_startLanguage); }

}  // namespace
