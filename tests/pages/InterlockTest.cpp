// The interlocks of the pages in order: which fact refuses which transfer,
// with which message, and what a download stored before the connection
// check refused it.
#include "PageTestSupport.h"

#include "project/ProjectStore.h"

namespace {

using pages::LockFacts;
using pages::Outcome;

struct InterlockCase {
  const char* form;
  uint16_t model;
  bool upload;
  LockFacts facts;
  const char* message;  // nullptr: the transfer runs
  Outcome outcome;
};

LockFacts F(bool fault, bool scope, bool trace, bool connected) {
  LockFacts f;
  f.driveFault = fault;
  f.scopeRunning = scope;
  f.ioTraceRunning = trace;
  f.driveConnected = connected;
  return f;
}

const char* kFault = "驱动器故障！";
const char* kScope = "请先停止示波器！";
const char* kConnect = "请连接驱动器！";

const InterlockCase kInterlockCases[] = {
    // The fault comes first, even with the oscilloscope running.
    {"CIMSSRFormView", 100, true, F(true, true, true, false), kFault, Outcome::Locked},
    {"CIMSSRFormView", 100, false, F(true, true, false, true), kFault, Outcome::Locked},
    {"CIMSTCTGFormView", 100, true, F(true, false, true, true), kFault, Outcome::Locked},
    // Scope or trace refuses the speed loop and the torque reference only.
    {"CIMSSRFormView", 100, true, F(false, true, false, false), kScope, Outcome::Locked},
    {"CIMSSRFormView", 200, false, F(false, false, true, true), kScope, Outcome::Locked},
    {"CIMSTCTGFormView", 100, true, F(false, false, true, true), kScope, Outcome::Locked},
    {"CIMSTCTGFormView", 200, false, F(false, true, false, true), kScope, Outcome::Locked},
    {"CIMSTCDMGFormView", 100, true, F(false, true, true, true), nullptr, Outcome::Done},
    {"CIMSTCETLFormView", 100, false, F(false, true, true, true), nullptr, Outcome::Done},
    {"CIMSPTOLFormView", 100, true, F(false, true, true, true), nullptr, Outcome::Done},
    {"CIMSCFormView", 100, false, F(false, true, true, true), nullptr, Outcome::Done},
    // Then the connection.
    {"CIMSCFormView", 100, true, F(false, false, false, false), kConnect, Outcome::NotConnected},
    {"CIMSPTOPFormView", 100, false, F(false, false, false, false), kConnect, Outcome::NotConnected},
    {"CIMSTCTGFormView", 100, false, F(false, false, false, false), kConnect, Outcome::NotConnected},
};

class PagesInterlockTest : public pagetest::PageTest, public ::testing::WithParamInterface<InterlockCase> {};

TEST_P(PagesInterlockTest, OrderAndMessage) {
  const InterlockCase& c = GetParam();
  NewProject(c.model);
  drive_.SetUnknownReadsAsZero(true);
  drive_.SetRegister(0x0801, 150);  // a valid motor power for the control-mode page
  drive_.SetRegister(0x0802, 380);
  drive_.SetRegister(0x0803, 303);
  drive_.SetRegister(0x0805, 1460);
  drive_.SetRegister(0x080A, 5000);
  if (c.model == 200) {
    g_SavedPageTexts[25] = "25.00";
    g_SavedPageTexts[26] = "5.00";
    g_SavedPageTexts[27] = "0.60";
  }
  auto page = Open(c.form);
  const Outcome o = c.upload ? page->Upload(c.facts) : page->Download(c.facts);
  EXPECT_EQ(o, c.outcome);
  if (c.message) {
    EXPECT_EQ(Texts(), QStringList{U(c.message)});
    EXPECT_EQ(drive_.RequestCount(), 0u);
  } else {
    EXPECT_GT(drive_.RequestCount(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, PagesInterlockTest, ::testing::ValuesIn(kInterlockCases));

class PagesLockStoreTest : public pagetest::PageTest {};

// A download refused by the connection has stored the checked values and
// the list selections; one refused by a lock has read nothing of the page.
TEST_F(PagesLockStoreTest, ConnectionRefusalComesAfterTheValuesWereStored) {
  auto page = Open("CIMSCFormView");
  page->SetText(2016, "400");
  page->Select(1516, 4);
  EXPECT_EQ(page->Download(F(false, false, false, false)), Outcome::NotConnected);
  EXPECT_EQ(project::GetInteger(project::FieldId::V106), 400u);
  EXPECT_EQ(project::GetInteger(project::FieldId::V103), 4u);
  EXPECT_EQ(g_ProjectModified.load(), 1);

  auto torque = Open("CIMSTCTGFormView");
  torque->SetText(1494, "2.5");
  EXPECT_EQ(torque->Download(F(true, false, false, true)), Outcome::Locked);
  EXPECT_DOUBLE_EQ(project::GetDouble(project::FieldId::V25), 3.0);
  EXPECT_EQ(torque->Text(1494), "2.5");
}

TEST_F(PagesLockStoreTest, LockFactsComeFromTheRunTimeFlags) {
  g_DriveConnected = 0;
  g_IoTraceRunning = 1;
  pages::LockFacts f = pages::CurrentLockFacts();
  EXPECT_FALSE(f.driveConnected);
  EXPECT_TRUE(pages::LockHolds(pages::Lock::ScopeOrTrace, f));
  EXPECT_FALSE(pages::LockHolds(pages::Lock::Scope, f));
  EXPECT_TRUE(pages::LockHolds(pages::Lock::Connected, f));
  g_IoTraceRunning = 0;
  g_AuxScopeRunning = 1;
  g_DriveConnected = 1;
  f = pages::CurrentLockFacts();
  EXPECT_TRUE(pages::LockHolds(pages::Lock::Scope, f));
  EXPECT_FALSE(pages::LockHolds(pages::Lock::ScopeOrTrace, f));
  EXPECT_FALSE(pages::LockHolds(pages::Lock::Connected, f));
}

}  // namespace
