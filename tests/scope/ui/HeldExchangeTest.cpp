// The oscilloscope pages' commands whose first step waits for the drive
// (the IO trace's Start with its identification read, the trigger settings
// with their F153 read), against a drive that keeps silent until the test
// lets it answer: the command is disabled while its read is out, a second
// click on it meanwhile never acts (not then, not after the read), input
// elsewhere acts at once, and closing the page (or the program) during the
// read ends it with nothing opened or started after.
#include "scope/ui/IoTraceForm.h"
#include "scope/ui/ScopeForm.h"

#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"
#include "controls/base/FormKit.h"
#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "platform/UiWait.h"
#include "platform/ui/DialogRunner.h"
#include "project/ProjectNames.h"
#include "support/FakeDriveLink.h"
#include "support/HeldLink.h"
#include "support/LanguageRows.h"
#include "support/ServeUntil.h"
#include "support/scoperun/JumpClock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

using namespace scope;

struct HeldCommand {
  const char* name;
  int button;  // the command's button
  // The page over `link` (its reads go there).
  std::function<std::unique_ptr<QWidget>(comm::IRegisterLink& link)> make;
  // Whether the command's read ended and the page took it.
  std::function<bool(QWidget&, const dlg::ScriptedDialogs&)> ended;
  // What the one run of the command left.
  std::function<void(QWidget&, const dlg::ScriptedDialogs&)> check;
};

void PrintTo(const HeldCommand& c, std::ostream* os) { *os << c.name; }

const HeldCommand kCommands[] = {
    {"IoTraceStart", 1177,
     [](comm::IRegisterLink& link) -> std::unique_ptr<QWidget> {
       return std::make_unique<CIOSCIOFormView>(
           100, nullptr, [] { return IoReading{}; },
           [&link] { return comm::RegisterOps(link).ReadRegisters(0x06, 0x27, 1).ok(); }, [] { return int64_t{0}; },
           false);
     },
     [](QWidget& w, const dlg::ScriptedDialogs&) { return !static_cast<CIOSCIOFormView&>(w).page().starting(); },
     [](QWidget& w, const dlg::ScriptedDialogs&) {
       auto& form = static_cast<CIOSCIOFormView&>(w);
       EXPECT_TRUE(form.page().running()) << "the second click did not stop the run it started";
       EXPECT_TRUE(kit::FindControl(&form, 1177)->isEnabled());
     }},
    {"TriggerSettings", 1045,
     [](comm::IRegisterLink& link) -> std::unique_ptr<QWidget> {
       static scopetest::JumpClock clock;
       return std::make_unique<CIOSCFormView>(100, nullptr, &link, &link, &clock);
     },
     [](QWidget&, const dlg::ScriptedDialogs& dialogs) { return !dialogs.ran().isEmpty(); },
     [](QWidget& w, const dlg::ScriptedDialogs& dialogs) {
       EXPECT_EQ(dialogs.ran(), QStringList{QStringLiteral("CSOSCSetDlg")});
       EXPECT_EQ(static_cast<uint16_t>(g_ScopeTriggerSampleTime), 125) << "with F153's minimum";
       EXPECT_TRUE(kit::FindControl(&w, 1045)->isEnabled());
     }},
};

class HeldExchange : public ::testing::TestWithParam<HeldCommand> {
 protected:
  msg::MessageRecorder messages;
  dlg::ScriptedDialogs dialogs;
  comm::FakeDriveLink drive;

  void SetUp() override {
    g_LanguageType = 1;
    g_DeviceModelCode = 100;
    g_ConnectedModelCode = 100;
    g_ProductLine = 1;
    g_DriveConnected = 1;
    g_BaudRate = 57600;
    g_ProtocolMode = 1;
    g_ScopeCaptureMode = 1;
    g_ScopeTriggerSampleTime = 10;
    runtime::ClearMonitors();
    drive::DriveSequence::Instance().ResetForTests();
    testsupport::LoadProjectLanguageRows(1, 1, {"scope.tsv"});
    comm::SetPauseFunction([](int) {});
    TheIoTraceStore().Reset();
    drive.SetRegister(0x0627, 300);
    drive.SetRegister(0x0135, 800);
    dialogs.OnNextDialog([](QDialog& d) {
      d.accept();
      return d.result();
    });
  }
  void TearDown() override { comm::SetPauseFunction(nullptr); }
};

TEST_P(HeldExchange, DisabledWhileItsReadIsOutAndASecondClickNeverActs) {
  const HeldCommand& c = GetParam();
  SCOPED_TRACE(c.name);
  testsupport::HeldLink held(drive);
  std::unique_ptr<QWidget> page = c.make(held);
  page->show();
  auto* command = qobject_cast<QAbstractButton*>(kit::FindControl(page.get(), c.button));
  ASSERT_NE(command, nullptr);
  // Another window's control: the menu the user turns to meanwhile.
  QPushButton other;
  int otherClicks = 0;
  QObject::connect(&other, &QPushButton::clicked, [&] { ++otherClicks; });
  other.show();

  bool during = false, enabledDuring = true, sequenceDuring = false;
  int otherClicksDuring = 0;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(held.WaitArrived());
    enabledDuring = command->isEnabled();
    sequenceDuring = drive::DriveSequence::Instance().Busy();
    // The drive answers now; its answer is taken after this handler.
    held.Open();
    QTest::mouseClick(command, Qt::LeftButton);
    QTest::mouseClick(&other, Qt::LeftButton);
    otherClicksDuring = otherClicks;
    during = true;
  });
  QTest::mouseClick(command, Qt::LeftButton);
  ASSERT_TRUE(ServeUntil([&] { return during; }));
  ASSERT_TRUE(ServeUntil([&] { return c.ended(*page, dialogs); }));
  QCoreApplication::processEvents();

  EXPECT_FALSE(enabledDuring);
  EXPECT_TRUE(sequenceDuring) << "the read is a sequence of exchanges with the drive";
  EXPECT_FALSE(drive::DriveSequence::Instance().Busy()) << "given back when the read ended";
  EXPECT_EQ(otherClicksDuring, 1);
  EXPECT_EQ(held.arrived(), 1) << "one read";
  EXPECT_FALSE(held.madeOnUiThread());
  EXPECT_EQ(messages.count(), 0u);
  c.check(*page, dialogs);
}

// Closing the page while the read is out: the page waits for the read it
// started (the drive answers meanwhile), and nothing of the command follows
// (no run, no dialog).
TEST_P(HeldExchange, ClosingThePageDuringItsReadEndsTheCommand) {
  const HeldCommand& c = GetParam();
  SCOPED_TRACE(c.name);
  testsupport::HeldLink held(drive);
  std::unique_ptr<QWidget> page = c.make(held);
  page->show();
  auto* command = qobject_cast<QAbstractButton*>(kit::FindControl(page.get(), c.button));
  ASSERT_NE(command, nullptr);
  bool closed = false;
  QObject context;
  QTimer::singleShot(0, &context, [&] {
    ASSERT_TRUE(held.WaitArrived());
    QTimer::singleShot(0, &context, [&] { held.Open(); });
    page.reset();
    closed = true;
  });
  QTest::mouseClick(command, Qt::LeftButton);
  ASSERT_TRUE(ServeUntil([&] { return closed; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(held.arrived(), 1);
  EXPECT_TRUE(dialogs.ran().isEmpty());
  EXPECT_EQ(g_IoTraceRunning.load(), 0);
  EXPECT_FALSE(drive::DriveSequence::Instance().Busy());
  EXPECT_EQ(messages.count(), 0u);
}

// The program ending while the trigger settings' read is out: the page
// takes the read's end, and the dialog does not open.
TEST_F(HeldExchange, LeavingDuringTheTriggerReadOpensNoDialog) {
  testsupport::HeldLink held(drive);
  scopetest::JumpClock clock;
  CIOSCFormView form(100, nullptr, &held, &held, &clock);
  form.show();
  QObject context;
  QTimer::singleShot(0, &context, [&] {
    ASSERT_TRUE(held.WaitArrived());
    drive::DriveSequence::Instance().Leave();
    held.Open();
  });
  QTest::mouseClick(qobject_cast<QAbstractButton*>(kit::FindControl(&form, 1045)), Qt::LeftButton);
  form.WaitForTriggerRead();
  drive::DriveSequence::Instance().Stay();
  EXPECT_EQ(held.arrived(), 1);
  EXPECT_TRUE(dialogs.ran().isEmpty());
  EXPECT_FALSE(drive::DriveSequence::Instance().Busy());
}

// The trigger read's completion served inside another page's closing wait
// (a wait in place): the dialog opens only once that wait has returned,
// never nested in it, and not at all when the page went meanwhile.
TEST_F(HeldExchange, TheTriggerDialogNeverOpensInsideAnotherPagesWait) {
  for (const bool pageGoes : {false, true}) {
    SCOPED_TRACE(pageGoes ? "the page went after the wait" : "the page stays");
    const auto before = dialogs.ran().size();
    testsupport::HeldLink held(drive);
    scopetest::JumpClock clock;
    auto form = std::make_unique<CIOSCFormView>(100, nullptr, &held, &held, &clock);
    form->show();
    QTest::mouseClick(qobject_cast<QAbstractButton*>(kit::FindControl(form.get(), 1045)), Qt::LeftButton);
    ASSERT_TRUE(held.WaitArrived());
    // Another page's closing wait, inside which the read ends and its
    // completion is served.
    QObject context;
    QTimer::singleShot(0, &context, [&] { held.Open(); });
    bool nested = false;
    platform::ServeUntil([&] {
      nested = nested || dialogs.ran().size() > before;
      return form->TriggerDialogPending() || nested;
    });
    EXPECT_FALSE(nested) << "the dialog ran inside the wait";
    EXPECT_EQ(dialogs.ran().size(), before);
    if (pageGoes) {
      form.reset();
      QCoreApplication::processEvents();
      EXPECT_EQ(dialogs.ran().size(), before) << "a dialog of a page that went";
    } else {
      form->WaitForTriggerRead();
      EXPECT_EQ(dialogs.ran().size(), before + 1) << "the dialog opens after the wait";
    }
    EXPECT_FALSE(drive::DriveSequence::Instance().Busy());
  }
}

// The IO trace's Start waits its turn: while another sequence of exchanges
// with the drive runs it is greyed, and a start that comes all the same is
// refused with the one-at-a-time message, nothing sent. The run's polls are
// a monitor: they hold no sequence, so the other starters stay live while
// the trace runs, and its Stop stays live whatever runs.
TEST_F(HeldExchange, TheTraceStartWaitsWhileAnotherSequenceRuns) {
  testsupport::HeldLink held(drive);
  held.Open();
  std::unique_ptr<QWidget> page = kCommands[0].make(held);
  auto& form = static_cast<CIOSCIOFormView&>(*page);
  page->show();
  auto* start = qobject_cast<QAbstractButton*>(kit::FindControl(page.get(), 1177));
  ASSERT_NE(start, nullptr);
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  {
    drive::Sequence other = owner.TryAcquire("other");
    ASSERT_TRUE(other);
    QCoreApplication::processEvents();
    EXPECT_FALSE(start->isEnabled()) << "greyed while another sequence runs";
    EXPECT_FALSE(form.page().Start());
    EXPECT_EQ(messages.count(), 1u) << "the one-at-a-time message";
    EXPECT_FALSE(form.page().starting());
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(held.arrived(), 0) << "nothing sent";
  EXPECT_TRUE(start->isEnabled()) << "live again";

  QTest::mouseClick(start, Qt::LeftButton);
  form.page().WaitForStart();
  ASSERT_TRUE(form.page().running());
  EXPECT_EQ(held.arrived(), 1);
  EXPECT_FALSE(owner.Busy()) << "the run's polls hold no sequence";
  {
    drive::Sequence other = owner.TryAcquire("other");
    ASSERT_TRUE(other);
    QCoreApplication::processEvents();
    EXPECT_TRUE(start->isEnabled()) << "the trace's Stop stays live";
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_FALSE(form.page().running());
  }
  EXPECT_EQ(messages.count(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Commands, HeldExchange, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<HeldCommand>& i) { return std::string(i.param.name); });

}  // namespace
