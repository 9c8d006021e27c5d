// A poll whose read a stop cut, in the real main window: the pages' polls
// and watches, the toolbar's stop poll and the Manual framing dialog's
// timed scan, each with its read held at the
// drive while another owner's stop is pressed (the toolbar's Stop, the
// multi-step page's Stop or Servo OFF). The stop needs the line and cuts
// the read, as the real links do; the poll skips that read, says and writes
// nothing for it and polls again at its next tick. The stop's own box and
// writes are all that come, in both languages (the boxes' texts differ).
#include "app/model/CommandHooks.h"
#include "app/model/Commands.h"
#include "app/ui/App.h"
#include "app/ui/CommDriveCommands.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PageFrames.h"
#include "app/ui/ProjTreeView.h"
#include "comm/CommSettings.h"
#include "comm/core/ModbusFrame.h"
#include "comm/ui/CManualFramDlg.h"
#include "comm/ui/CommDialogs.h"
#include "comm/RegisterLink.h"
#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "core/RuntimeFlags.h"
#include "core/ServoOn.h"
#include "core/StopPath.h"
#include "pages/catalogue/model/Catalogue.h"
#include "pages/engine/ui/SettingForm.h"
#include "pages/engine/ui/SettingPagesRegistry.h"
#include "pages/engine/ui/WatchDialog.h"
#include "pages/inverter/model/IdentificationWatch.h"
#include "pages/servo/model/IoPanel.h"
#include "pages/servo/model/IoTerminal.h"
#include "pages/servo/model/MotionPages.h"
#include "pages/servo/model/MultiStepRun.h"
#include "platform/MessageService.h"
#include "platform/ui/DialogRunner.h"
#include "support/FakeDriveLink.h"
#include "support/HeldLink.h"
#include "support/MainWindowTest.h"
#include "support/ManualClock.h"
#include "support/ServeUntil.h"
#include "support/Utf8.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace cutpolls {
namespace {

using comm::FakeDriveLink;
using comm::requests::Write;
using Request = FakeDriveLink::Request;
using testsupport::HeldLink;
using namespace pages::servo;

constexpr int kIoTerminalKind = 65, kMultiStepKind = 82, kHomeReturnKind = 83, kIdentificationKind = 129;
constexpr int kIdentificationStart = 1800;

// While set, the identification's waiting dialog watches on this clock;
// otherwise on the steady clock, as the page's own does.
platform::PeriodicClock* g_watchClock = nullptr;

// The identification's waiting dialog as its page makes it, its watch on
// g_watchClock: the watch's five-second check and its polls from the 32nd
// second come when the test moves the clock.
void MakeTheIdentificationWatchOnTheTestClock() {
  const pages::PageDescriptor* spec = pages::FindPage("CSPIFormView");
  ASSERT_NE(spec, nullptr);
  const pages::Plan* plan = nullptr;
  for (const pages::Plan& p : spec->commands) {
    if (p.watch != nullptr) plan = &p;
  }
  ASSERT_NE(plan, nullptr);
  pagesui::RegisterPageDialog(
      plan->dialog, [key = plan->watchKey, name = plan->watchName](QWidget* parent, pages::SettingPage& page) {
        platform::PeriodicClock& clock = g_watchClock ? *g_watchClock : platform::SteadyPeriodicClock();
        auto* dialog = new pagesui::WatchDialog(
            parent, key, std::make_unique<pages::inverter::IdentificationWatch>(page.link(), clock));
        dialog->setObjectName(QString::fromLatin1(name));
        return static_cast<QDialog*>(dialog);
      });
}

// A read of `address` made on the thread `worker` names (`on`), or on any
// other thread (`!on`).
HeldLink::Pick ReadOfWorker(uint16_t address, const std::atomic<std::thread::id>& worker, bool on) {
  return [address, &worker, on](const comm::LinkRequest& r) {
    return HeldLink::ReadOf(address)(r) && (std::this_thread::get_id() == worker.load()) == on;
  };
}

// A stop's own message.
struct Said {
  const char* zh = nullptr;
  const char* en = nullptr;
};
constexpr Said kStopSent{"停机指令已发送！", "The Stop command has been sent!"};
constexpr Said kF201Refused{"操作无效，请修改F201设置！", "The operation is not valid. Please modify the F201 settings!"};

class CutPollShell : public testsupport::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    pagesui::RegisterSettingPages(pages::AllPages());
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    g_watchClock = nullptr;
    g_DriveConnected.store(0);
    runtime::ClearServoOwnership();
  }

  // One poll cut by another owner's stop.
  struct Row {
    const char* name;
    // The device of the project the window shows (the window starts anew
    // with a new project of it where it changes).
    const char* device;
    // Brings the poll to run and runs `cut` while it does.
    std::function<void(const std::function<void()>& cut)> whilePolling;
    // The poll's read.
    std::function<HeldLink::Pick()> read;
    // Brings the poll's next tick (a tick driven by hand); empty: it comes
    // by itself.
    std::function<void()> tick;
    // Presses the stop.
    std::function<void()> stop;
    // The stop's own writes, in order, and what it says (nothing: none).
    std::vector<Request> stopWrites;
    Said stopSays{};
    // The poll ended: no next tick comes.
    std::function<bool()> ended;
    // What the stop writes later is out (empty: all went at once).
    std::function<bool()> settled;
    // The failures the poll has shown of its own, besides boxes (a log's
    // failed lines); empty: it shows none but boxes.
    std::function<int()> failuresShown;
  };

  // Runs row `r` in `language`.
  void Check(FakeDriveLink& drive, HeldLink& held, const Row& r, int language) {
    SCOPED_TRACE(std::string(r.name) + ", language " + std::to_string(language));
    g_LanguageType = static_cast<uint8_t>(language);
    bool ran = false;
    r.whilePolling([&] {
      ran = true;
      Cut(drive, held, r, language);
    });
    EXPECT_TRUE(ran) << "the poll never ran " << rec.texts().join(" | ").toStdString();
  }

  void Cut(FakeDriveLink& drive, HeldLink& held, const Row& r, int language) {
    // Whatever ends the row, nothing stays held for the next.
    struct LetGo {
      HeldLink& held;
      ~LetGo() { held.Open(); }
    } letGo{held};
    held.Hold(r.read());
    if (r.tick) r.tick();
    ASSERT_TRUE(ServeUntil([&] { return held.holding(); })) << "the poll's read never came";
    drive.ClearRequests();
    rec.Clear();
    const int failedBefore = r.failuresShown ? r.failuresShown() : 0;
    r.stop();
    ASSERT_TRUE(ServeUntil([&] { return !held.holding(); })) << "the read stayed on the line";
    EXPECT_TRUE(held.cut()) << "the stop did not cut the read on the line";
    drive::WaitForStops();
    // The next tick reads again.
    held.Hold(r.read());
    if (r.tick && !r.ended()) r.tick();
    ServeUntil([&] { return held.holding() || r.ended(); });
    const bool polled = held.holding();
    // The cut read's tick has ended once the next one reads.
    if (r.failuresShown) EXPECT_EQ(r.failuresShown(), failedBefore) << "the cut read was shown as a failure";
    held.Open();  // it reads
    EXPECT_TRUE(polled) << "the poll read no more";
    if (r.settled) EXPECT_TRUE(ServeUntil(r.settled)) << comm::requests::Describe(drive.Requests());
    std::vector<Request> writes;
    for (const Request& q : drive.Requests()) {
      if (q.kind == Request::Kind::Write) writes.push_back(Write(q.address, q.countOrValue));
      if (q.kind == Request::Kind::Block) writes.push_back(comm::requests::Block(q.address, q.values));
    }
    EXPECT_EQ(comm::requests::Describe(writes), comm::requests::Describe(r.stopWrites))
        << "all: " << comm::requests::Describe(drive.Requests());
    QStringList boxes;
    if (r.stopSays.zh) boxes << (language == 0 ? U(r.stopSays.zh) : QString::fromUtf8(r.stopSays.en));
    EXPECT_EQ(rec.texts().join(" | ").toStdString(), boxes.join(" | ").toStdString());
  }

  // The page of the tree's first node of `kind`, opened or brought to the
  // front, its opening reads ended: its form.
  QWidget* Page(int kind) {
    QTreeWidgetItem* item = ItemOfKind(kind);
    if (item == nullptr) return nullptr;
    frame().tree()->OpenItemPage(item);
    ui::CChildFrame* page = frame().ActivePage();
    if (page == nullptr) return nullptr;
    QWidget* form = page->activeForm();
    if (auto* setting = qobject_cast<pagesui::SettingForm*>(form))
      EXPECT_TRUE(ServeUntil([setting] { return !setting->transferring(); }));
    forms_[kind] = form;
    return form;
  }
  // The form of the open page of `kind` (opened when it is not).
  QWidget* Form(int kind) {
    const QPointer<QWidget> form = forms_[kind];
    return form ? form.data() : Page(kind);
  }
  template <class Extension>
  Extension& Panel(int kind) {
    return dynamic_cast<Extension&>(*qobject_cast<pagesui::SettingForm*>(Form(kind))->extension());
  }
  // Closes the page of `kind` when it is open.
  void ClosePage(int kind) {
    const QPointer<QWidget> form = forms_[kind];
    if (!form) return;
    QWidget* w = form;
    while (w != nullptr && dynamic_cast<ui::CChildFrame*>(w) == nullptr) w = w->parentWidget();
    ASSERT_NE(w, nullptr);
    w->close();
    ASSERT_TRUE(ServeUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return form.isNull();
    }));
  }
  // Lets every open setting page end its transfer (its opening reads).
  void Settle() {
    for (ui::CChildFrame* f : frame().Pages()) {
      for (QWidget* w : f->forms()) {
        if (auto* form = qobject_cast<pagesui::SettingForm*>(w))
          ASSERT_TRUE(ServeUntil([form] { return !form->transferring(); }));
      }
    }
  }
  // Clicks the button `id` of the page of `kind`, brought to the front,
  // once the button is live.
  void Click(int kind, int id) {
    QWidget* form = Page(kind);
    ASSERT_NE(form, nullptr) << kind;
    auto* b = form->findChild<QAbstractButton*>(QString::number(id));
    ASSERT_NE(b, nullptr) << id;
    ASSERT_TRUE(ServeUntil([b] { return b->isVisible() && b->isEnabled(); })) << id;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  void ClickToolbarStop() {
    QToolButton* stop = nullptr;
    for (QToolButton* b : frame().findChildren<QToolButton*>()) {
      if (b->defaultAction() == frame().Action(shell::cmd::kRunStop) && b->isVisible()) stop = b;
    }
    ASSERT_NE(stop, nullptr);
    ASSERT_TRUE(stop->isEnabled());
    QTest::mouseClick(stop, Qt::LeftButton);
  }
  static ui::CommDriveCommands& Commands() { return dynamic_cast<ui::CommDriveCommands&>(shell::DriveCommands()); }

  // The program shown, connected to `held`.
  void StartShown() {
    ASSERT_TRUE(Start(1));
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().resize(1400, 900);
    frame().show();
    QApplication::setActiveWindow(&frame());
  }
  void Connect() {
    g_DriveConnected.store(1);
    g_ConnectedModelCode.store(g_DeviceModelCode.load());
  }
  // The window, connected to the drive through `held` (over the program's
  // own link, given back before the program goes), closed as the scope
  // ends whatever ended it.
  struct Shown {
    Shown(CutPollShell& test, HeldLink& held) : test(test), held(held) { use.emplace(held); }
    ~Shown() {
      held.Open();
      if (test.app) test.frame().close();
      use.reset();
      test.app.reset();
    }
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;
    CutPollShell& test;
    HeldLink& held;
    std::optional<comm::ScopedRegisterLink> use;
  };

  std::map<int, QPointer<QWidget>> forms_;
};

TEST_F(CutPollShell, APollWhoseReadAStopCutSkipsItAndPollsOn) {
  dlg::ScriptedDialogs dialogs;
  FakeDriveLink drive;
  drive.SetUnknownReadsAsZero(true);
  drive.SetRegister(0x01F9, 1);  // Po505
  drive.SetRegister(0x0201, 3);  // F201: the inverter takes the stop command
  HeldLink held(drive);
  held.Open();
  // The multi-step page's worker, where its presses and its poll run.
  std::atomic<std::thread::id> multiStep{};
  // The identification's watch: its clock, its dialog, the waits on the
  // clock it began (its next look comes once it waits and the clock is
  // moved past its next poll).
  testsupport::ManualClock clock;
  g_watchClock = &clock;
  MakeTheIdentificationWatchOnTheTestClock();
  QPointer<pagesui::WatchDialog> watch;
  std::size_t watchWaits = 0;

  const std::vector<Request> toolbarServoStop = {Write(kForcedInputRegister, 0x1000)};
  const char* const servo = "VT31-G";
  const char* const model200 = "VT17-Z";

  const auto io = [&](IoPanel::Mode mode) {
    return [&, mode](const std::function<void()>& cut) {
      drive.SetRegister(0x0064, 1);  // the servo is enabled: the toolbar's Stop sends its stop
      IoPanel& panel = Panel<IoPanel>(kIoTerminalKind);
      if (panel.mode() != mode)
        Click(kIoTerminalKind, mode == IoPanel::Mode::Monitoring ? io::kMonitorButton : io::kForceButton);
      ASSERT_TRUE(ServeUntil([&] { return panel.mode() == mode; })) << rec.texts().join(" | ").toStdString();
      cut();
    };
  };
  const auto multiStepRuns = [&] {
    ClosePage(kIoTerminalKind);  // forcing and monitoring would refuse Servo ON
    MultiStepRun& run = Panel<MultiStepRun>(kMultiStepKind);
    if (!run.paramsDownloaded()) {
      Click(kMultiStepKind, kMultiStepDownload);
      ASSERT_TRUE(ServeUntil([&] { return run.paramsDownloaded(); })) << rec.texts().join(" | ").toStdString();
    }
    if (run.state() == MultiStepRun::State::Idle) Click(kMultiStepKind, kMultiStepServoOn);
    ASSERT_TRUE(ServeUntil([&] { return run.state() != MultiStepRun::State::Idle && !run.busy(); }))
        << rec.texts().join(" | ").toStdString();
    if (run.state() == MultiStepRun::State::Ready) {
      held.Hold([&](const comm::LinkRequest& r) {
        if (HeldLink::WriteOf(kMultiStepStartRegister, 1)(r)) multiStep = std::this_thread::get_id();
        return false;
      });
      Click(kMultiStepKind, kMultiStepStart);
    }
    ASSERT_TRUE(ServeUntil([&] { return run.state() == MultiStepRun::State::Running && !run.busy(); }))
        << rec.texts().join(" | ").toStdString();
  };
  const auto watchEnded = [&] { return !watch || watch->end().has_value(); };
  // The Manual framing dialog, scanning.
  QPointer<CManualFramDlg> manual;

  const Row rows[] = {
      {.name = "the IO monitor's poll, the toolbar's Stop",
       .device = servo,
       .whilePolling = io(IoPanel::Mode::Monitoring),
       .read = [] { return HeldLink::ReadOf(0x038E); },
       .stop = [&] { ClickToolbarStop(); },
       .stopWrites = toolbarServoStop,
       .stopSays = kStopSent,
       .ended = [&] { return Panel<IoPanel>(kIoTerminalKind).mode() != IoPanel::Mode::Monitoring; }},
      {.name = "the IO forcing poll, the toolbar's Stop",
       .device = servo,
       .whilePolling = io(IoPanel::Mode::Forcing),
       .read = [] { return HeldLink::ReadOf(0x039D); },
       .stop = [&] { ClickToolbarStop(); },
       .stopWrites = toolbarServoStop,
       .stopSays = kStopSent,
       .ended = [&] { return Panel<IoPanel>(kIoTerminalKind).mode() != IoPanel::Mode::Forcing; }},
      {.name = "the multi-step run's poll, the toolbar's Stop",
       .device = servo,
       .whilePolling =
           [&](const std::function<void()>& cut) {
             multiStepRuns();
             if (!HasFatalFailure()) cut();
           },
       .read = [&] { return ReadOfWorker(0x0064, multiStep, true); },
       .stop = [&] { ClickToolbarStop(); },
       .stopWrites = toolbarServoStop,
       .stopSays = kStopSent,
       .ended = [&] { return Panel<MultiStepRun>(kMultiStepKind).state() != MultiStepRun::State::Running; }},
      {.name = "the toolbar's stop poll, the multi-step page's Stop",
       .device = servo,
       .whilePolling =
           [&](const std::function<void()>& cut) {
             multiStepRuns();
             if (HasFatalFailure()) return;
             // The toolbar's Stop starts its poll of the drive.
             ClickToolbarStop();
             drive::WaitForStops();
             ASSERT_TRUE(ServeUntil([] { return Commands().stopPollRunning(); }));
             Commands().WaitUntilIdle();
             cut();
           },
       .read = [&] { return ReadOfWorker(0x0064, multiStep, false); },
       .tick = [] { Commands().StopPollTick(); },
       .stop = [&] { Click(kMultiStepKind, kMultiStepStop); },
       // The forced STOP, and its end once it lasted its time.
       .stopWrites = {Write(kForcedInputRegister, kForcedStopWord), Write(kForcedInputRegister, 0)},
       .stopSays = {},
       .ended = [] { return !Commands().stopPollRunning(); },
       .settled =
           [&] {
             MultiStepRun& run = Panel<MultiStepRun>(kMultiStepKind);
             return run.state() == MultiStepRun::State::Ready && !run.busy() && !run.pulsePending() &&
                    !run.queue().repeating();
           }},
      // The toolbar's Stop is refused while a home return runs ("Please
      // stop other operation!"): another page's stop is the one that comes.
      {.name = "the home return's poll, the multi-step page's Servo OFF",
       .device = servo,
       .whilePolling =
           [&](const std::function<void()>& cut) {
             // The multi-step page gives the servo back, and the toolbar's
             // poll ends (the servo is off): neither holds the home return
             // back.
             MultiStepRun& run = Panel<MultiStepRun>(kMultiStepKind);
             if (run.state() != MultiStepRun::State::Idle) Click(kMultiStepKind, kMultiStepServoOff);
             ASSERT_TRUE(ServeUntil([&] { return run.state() == MultiStepRun::State::Idle && !run.busy(); }));
             if (Commands().stopPollRunning()) {
               drive.SetRegister(0x0064, 0);
               Commands().StopPollTick();
               Commands().WaitUntilIdle();
               ASSERT_FALSE(Commands().stopPollRunning());
             }
             HomeReturnPanel& home = Panel<HomeReturnPanel>(kHomeReturnKind);
             if (home.state() == HomeReturnPanel::State::Idle) Click(kHomeReturnKind, kHomeServoOn);
             ASSERT_TRUE(ServeUntil([&] { return home.state() != HomeReturnPanel::State::Idle; }))
                 << rec.texts().join(" | ").toStdString();
             if (home.state() == HomeReturnPanel::State::On) Click(kHomeReturnKind, kHomeStart);
             ASSERT_TRUE(ServeUntil([&] { return home.state() == HomeReturnPanel::State::Homing; }))
                 << rec.texts().join(" | ").toStdString();
             cut();
           },
       .read = [] { return HeldLink::ReadOf(motion::kStatusWord); },
       .stop = [&] { Click(kMultiStepKind, kMultiStepServoOff); },
       .stopWrites = {Write(motion::kPo100, 0)},
       .stopSays = {},
       .ended = [&] { return Panel<HomeReturnPanel>(kHomeReturnKind).state() != HomeReturnPanel::State::Homing; }},
      // A stop that reaches the drive ends the identification (F800 := 0
      // after it); one that its own check refused cut the watch's read and
      // stopped nothing.
      {.name = "the identification watch, the toolbar's Stop refused by F201",
       .device = model200,
       .whilePolling =
           [&](const std::function<void()>& cut) {
             drive.SetRegister(0x0201, 2);
             struct Back {
               FakeDriveLink& drive;
               ~Back() { drive.SetRegister(0x0201, 3); }
             } back{drive};
             auto* form = qobject_cast<pagesui::SettingForm*>(Page(kIdentificationKind));
             ASSERT_NE(form, nullptr);
             bool answered = false;
             dialogs.OnNextDialog([&](QDialog& d) {
               watch = qobject_cast<pagesui::WatchDialog*>(&d);
               watchWaits = clock.sleeps();
               d.show();  // the watch starts
               cut();
               // The identification goes on: its Cancel ends it.
               if (d.isVisible()) d.reject();
               EXPECT_TRUE(ServeUntil([&] { return !d.isVisible(); }));
               answered = true;
               return int{QDialog::Rejected};
             });
             Click(kIdentificationKind, kIdentificationStart);
             ASSERT_TRUE(ServeUntil([&] { return answered && !form->transferring(); }))
                 << rec.texts().join(" | ").toStdString();
             drive::WaitForStops();
           },
       .read = [] { return HeldLink::ReadOf(0x1005); },
       .tick =
           [&] {
             const std::size_t waits = ++watchWaits;
             ServeUntil([&] { return clock.sleeps() >= waits || watchEnded(); });
             clock.Advance(pages::inverter::IdentificationWatch::kPollFrom);
           },
       .stop = [&] { ClickToolbarStop(); },
       .stopWrites = {},
       .stopSays = kF201Refused,
       .ended = watchEnded},
      {.name = "the Manual framing dialog's scan, the toolbar's Stop",
       .device = model200,
       .whilePolling =
           [&](const std::function<void()>& cut) {
             g_ProtocolMode.store(kProtocolRtu);  // the log shows each reply, or "No response!"
             bool answered = false;
             dialogs.OnNextDialog([&](QDialog& d) {
               manual = qobject_cast<CManualFramDlg*>(&d);
               EXPECT_NE(manual, nullptr);
               if (manual == nullptr) return int{QDialog::Rejected};
               d.show();
               // Its default frame (a read of 0x1000) to station 1, every second.
               d.findChild<QLineEdit*>(QStringLiteral("2306"))->setText(QStringLiteral("1000"));
               manual->ValidateFields();
               QTest::mouseClick(d.findChild<QAbstractButton*>(QStringLiteral("2305")), Qt::LeftButton);
               EXPECT_EQ(manual->m_bScanning, 1) << rec.texts().join(" | ").toStdString();
               if (manual->m_bScanning) cut();
               answered = true;
               return int{QDialog::Rejected};
             });
             shell::SetCommandHook(shell::cmd::kManualFrame, [](QWidget* w) { RunManualFrameDialog(w); });
             frame().OnCommand(shell::cmd::kManualFrame);
             shell::SetCommandHook(shell::cmd::kManualFrame, nullptr);
             EXPECT_TRUE(answered);
           },
       .read = [] { return HeldLink::ReadOf(0x1000); },
       .stop = [&] { ClickToolbarStop(); },
       .stopWrites = {Write(0x2000, 4)},
       .stopSays = kStopSent,
       .ended = [&] { return !manual || manual->m_bScanning == 0; },
       .failuresShown = [&] { return manual ? static_cast<int>(manual->m_strLog.count(QStringLiteral("No response!"))) : 0; }},
  };

  std::optional<Shown> shown;
  const char* device = nullptr;
  int projects = 0;
  for (const Row& r : rows) {
    if (device != r.device) {
      device = r.device;
      shown.reset();
      StartShown();
      if (HasFatalFailure()) return;
      shown.emplace(*this, held);
      testsupport::NewProjectThroughDialogs(
          frame(), dialogs, ProjectsPath() + QStringLiteral("/p%1.vpj").arg(++projects), QString::fromLatin1(device));
      Settle();
      frame().CloseAllDocuments();
      runtime::ClearPageOpenFlags();
      Connect();
    }
    for (int language : {0, 1}) Check(drive, held, r, language);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace cutpolls
