// The servo pages' own buttons that start exchanges with the drive, under
// the program's one-sequence rule: each is greyed while a sequence runs
// elsewhere and live again after it, its start runs as a sequence of its
// own (nothing else starts meanwhile, the page's transfers grey), and the
// buttons that end what moves the drive or forces its IO (Servo OFF, Exit)
// are never greyed.
// Every stop-kind button is live whatever runs, and its stop goes to the
// line next, ahead of the polls the page queued and cutting the running
// sequence short.
// While a page's own plan runs (its transfers, its commands, its opening
// reads, and the wait for another sequence before those) the page is
// greyed but for its stops, and a stop pressed goes to the line next,
// cutting the plan short.
// A jog press is a sequence from the press until its stop was sent: a Stop
// pressed meanwhile cuts its requests short (quietly), the release still
// stops the drive; while another sequence runs a jog press sends nothing.
#include "pages/PageTestSupport.h"

#include "controls/HoldButton.h"
#include "controls/base/FormKit.h"
#include "core/DriveSequence.h"
#include "core/ServoOn.h"
#include "core/StopPath.h"
#include "pages/engine/ui/SettingForm.h"
#include "pages/inverter/model/ControlPanel.h"
#include "pages/servo/model/IoPanel.h"
#include "pages/servo/model/IoTerminal.h"
#include "pages/servo/model/MotionPages.h"
#include "pages/servo/model/MultiStepRun.h"
#include "pages/servo/model/TuningRuns.h"
#include "platform/ui/DialogRunner.h"
#include "support/HeldLink.h"
#include "pages/ui/GreyedButStops.h"
#include "support/ServeUntil.h"
#include "support/WidgetTestUtil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace drivesequencestarters {
namespace {

using pagesui::SettingForm;
using namespace pages::servo;
using namespace pages::servo::io;
using drive::DriveSequence;
using pagetest::Read;
using pagetest::Write;

class DriveSequenceStarters : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    NewServoProject(0);
    DriveSequence::Instance().ResetForTests();
    drive_.SetRegister(0x0229, 1);  // the drive is in jog mode
    drive_.SetRegister(0x01F9, 1);
    held_.Open();  // requests pass until a case holds them
  }
  void TearDown() override {
    held_.Open();
    DriveSequence::Instance().ResetForTests();
    runtime::ClearServoOwnership();
    PageTest::TearDown();
  }
  std::unique_ptr<SettingForm> Form(const char* formClass) { return Form(formClass, held_); }
  std::unique_ptr<SettingForm> Form(const char* formClass, comm::IRegisterLink& link) {
    auto form = std::make_unique<SettingForm>(*pages::FindPage(formClass), g_DeviceModelCode.load(), nullptr, &link);
    form->resize(1400, 900);
    form->show();
    QApplication::setActiveWindow(form.get());
    Settle(*form);
    return form;
  }
  // Until the form's transfer and every sequence of the program ended.
  static void Settle(SettingForm& form) {
    ASSERT_TRUE(ServeUntil([&] { return !form.transferring() && !DriveSequence::Instance().Busy(); }));
  }
  static QAbstractButton* Button(SettingForm& form, int id) {
    return qobject_cast<QAbstractButton*>(kit::FindControl(&form, id));
  }
  static bool Live(SettingForm& form, int id) {
    QAbstractButton* b = Button(form, id);
    return b != nullptr && b->isVisible() && b->isEnabled();
  }
  // The page's Upload and Download buttons.
  static std::vector<int> Transfers(SettingForm& form) {
    std::vector<int> ids;
    for (const pages::Plan& p : form.spec().uploads) ids.push_back(p.button);
    for (const pages::Plan& p : form.spec().downloads) ids.push_back(p.button);
    return ids;
  }
  static void Press(HoldButton* b) {
    b->setFocus(Qt::MouseFocusReason);
    wtest::Send(b, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
  }
  static void LetGo(HoldButton* b) {
    wtest::Send(b, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
  }

  testsupport::HeldLink held_{link_};
};

TEST_F(DriveSequenceStarters, EachStarterGreysWhileAnotherSequenceRunsAndItsStartTakesOne) {
  struct Case {
    const char* form;
    std::vector<int> before;  // clicked first, each let end
    int starter;
    bool hold;                 // a hold button: pressed, let go after
    std::vector<int> stops;    // live whatever runs
  };
  const Case cases[] = {
      {"CSJogFormView", {}, kJogServoOn, false, {}},
      {"CSJogFormView", {kJogServoOn}, kJogForward, true, {}},
      {"CSJogFormView", {kJogServoOn}, kJogReverse, true, {kJogServoOff}},
      {"CSORFormView", {}, kHomeServoOn, false, {}},
      {"CSORFormView", {}, kHomeOrigin, false, {}},
      {"CSORFormView", {kHomeServoOn}, kHomeStart, false, {kHomeServoOff}},
      {"CSMPFormView", {kMultiStepDownload}, kMultiStepServoOn, false, {}},
      {"CSMPFormView", {kMultiStepDownload, kMultiStepServoOn}, kMultiStepStart, false, {kMultiStepServoOff}},
      {"CSPSFormView", {}, kTuneServoOn, false, {}},
      {"CSIOSetFormView", {kForceButton}, kDoForceIds[0], false, {kExitButton}},
      {"CSIOSetFormView", {kForceButton}, kDiForceIds[0], false, {kExitButton}},
  };
  DriveSequence& owner = DriveSequence::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.starter));
    auto form = Form(c.form);
    for (int id : c.before) {
      QTest::mouseClick(Button(*form, id), Qt::LeftButton);
      Settle(*form);
    }
    ASSERT_TRUE(Live(*form, c.starter));
    for (int id : c.stops) ASSERT_TRUE(Live(*form, id)) << id;

    // Another sequence runs: greyed; the stops stay live.
    {
      drive::Sequence foreign = owner.TryAcquire("foreign");
      ASSERT_TRUE(foreign);
      EXPECT_FALSE(Live(*form, c.starter));
      for (int id : c.stops) EXPECT_TRUE(Live(*form, id)) << id;
    }
    EXPECT_TRUE(Live(*form, c.starter));

    // Its start is a sequence: nothing else starts, the transfers grey.
    held_.Arm();
    const int before = held_.arrived();
    auto* hold = qobject_cast<HoldButton*>(Button(*form, c.starter));
    ASSERT_EQ(hold != nullptr, c.hold);
    if (c.hold) Press(hold);
    else QTest::mouseClick(Button(*form, c.starter), Qt::LeftButton);
    ASSERT_TRUE(ServeUntil([&] { return held_.arrived() > before; }));
    EXPECT_STREQ(owner.Running(), c.hold ? "hold" : "page command");
    EXPECT_FALSE(owner.TryAcquire("another"));
    QApplication::processEvents();
    for (int id : Transfers(*form)) EXPECT_FALSE(Live(*form, id)) << id;
    if (c.hold) {
      EXPECT_TRUE(Live(*form, c.starter)) << "the held button stays live";
    }
    held_.Open();
    if (c.hold) {
      ASSERT_TRUE(ServeUntil([&] { return !dynamic_cast<JogPanel&>(*form->extension()).pending(); }));
      EXPECT_TRUE(owner.Busy()) << "held: the press's sequence goes on";
      LetGo(hold);
    }
    Settle(*form);
    for (int id : Transfers(*form)) EXPECT_TRUE(Live(*form, id)) << id;
    form.reset();
    ASSERT_FALSE(owner.Busy());
    runtime::ClearServoOwnership();
    Clear();
  }
}

TEST_F(DriveSequenceStarters, AJogPressIsASequenceThatAStopCutsShortAndItsReleaseStillStops) {
  DriveSequence& owner = DriveSequence::Instance();
  auto form = Form("CSJogFormView");
  QTest::mouseClick(Button(*form, kJogServoOn), Qt::LeftButton);
  Settle(*form);
  auto& panel = dynamic_cast<JogPanel&>(*form->extension());
  ASSERT_EQ(panel.state(), JogPanel::State::On);
  auto* forward = qobject_cast<HoldButton*>(Button(*form, kJogForward));
  ASSERT_NE(forward, nullptr);

  // While another sequence runs the jog buttons are greyed; a press that
  // came before the greying sends nothing, nor does its release.
  {
    drive::Sequence foreign = owner.TryAcquire("foreign");
    EXPECT_FALSE(Live(*form, kJogForward));
    EXPECT_FALSE(Live(*form, kJogReverse));
    Clear();
    emit forward->holdPressed();
    emit forward->holdReleased(hold::LetGo::ButtonUp);
    QApplication::processEvents();
    ASSERT_TRUE(panel.queue().Flush());
    EXPECT_TRUE(Requests().empty()) << pagetest::Describe(Requests());
    EXPECT_STREQ(owner.Running(), "foreign");
  }
  EXPECT_TRUE(Live(*form, kJogForward));

  // How a press ends when its speed write gets no answer.
  Clear();
  link_.FailNextAt(2, comm::LinkStatus::NoReply);
  Press(forward);
  ASSERT_TRUE(ServeUntil([&] { return panel.held() != 0 && !panel.pending(); }));
  LetGo(forward);
  Settle(*form);
  const QStringList failedWrite = Texts();
  ASSERT_FALSE(failedWrite.isEmpty());

  // The press: the other jog button greys, the held one stays live.
  Clear();
  held_.Arm();
  const int before = held_.arrived();
  Press(forward);
  ASSERT_TRUE(ServeUntil([&] { return held_.arrived() > before; }));  // the jog-mode check
  EXPECT_STREQ(owner.Running(), "hold");
  QApplication::processEvents();
  EXPECT_TRUE(Live(*form, kJogForward));
  EXPECT_FALSE(Live(*form, kJogReverse));
  // A Stop goes next: the press's speed write and jog command are never sent.
  drive::Sequence stop = owner.Stop("stop");
  held_.Open();
  ASSERT_TRUE(ServeUntil([&] { return !panel.pending(); }));
  stop.Release();
  EXPECT_EQ(Requests(), (std::vector<pagetest::Request>{Read(0x0229)})) << pagetest::Describe(Requests());
  // Ended as on a failed write, but quietly: the stop's own result is
  // what the user hears.
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(" | ").toStdString();
  EXPECT_TRUE(owner.Busy()) << "held: the press's sequence goes on";
  // Letting go sends the stop all the same, and ends the sequence.
  LetGo(forward);
  Settle(*form);
  EXPECT_EQ(Requests(), (std::vector<pagetest::Request>{Read(0x0229), Write(0x0063, 0)}))
      << pagetest::Describe(Requests());
  EXPECT_TRUE(Live(*form, kJogReverse));
}

// Servo OFF while the page's Servo ON is on its way (its servo-on write
// held at the drive): live throughout, and its press switches the servo off
// right after the Servo ON, the page idle after both.
TEST_F(DriveSequenceStarters, ServoOffIsLiveWhileServoOnIsOnItsWayAndGoesRightAfterIt) {
  struct Case {
    const char* form;
    std::vector<int> before;  // clicked first, each let end
    int servoOn;
    int servoOff;
    pagetest::Request on;   // the servo-on write held
    pagetest::Request off;  // the servo-off write
    std::function<bool(SettingForm&)> idle;
  };
  const Case cases[] = {
      {"CSJogFormView", {}, kJogServoOn, kJogServoOff, Write(0x0063, 9), Write(0x0063, 2),
       [](SettingForm& f) { return dynamic_cast<JogPanel&>(*f.extension()).state() == JogPanel::State::Idle; }},
      {"CSORFormView", {}, kHomeServoOn, kHomeServoOff, Write(0x0064, 1), Write(0x0064, 0),
       [](SettingForm& f) {
         return dynamic_cast<HomeReturnPanel&>(*f.extension()).state() == HomeReturnPanel::State::Idle;
       }},
      {"CSMPFormView", {kMultiStepDownload}, kMultiStepServoOn, kMultiStepServoOff, Write(0x0064, 1),
       Write(0x0064, 0),
       [](SettingForm& f) { return dynamic_cast<MultiStepRun&>(*f.extension()).state() == MultiStepRun::State::Idle; }},
  };
  testsupport::HeldLink hold(link_);
  hold.Open();  // requests pass until a case holds one
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    auto form = Form(c.form, hold);
    for (int id : c.before) {
      QTest::mouseClick(Button(*form, id), Qt::LeftButton);
      Settle(*form);
    }
    EXPECT_TRUE(Live(*form, c.servoOff)) << "at rest";
    Clear();
    hold.Hold(testsupport::HeldLink::WriteOf(c.on.address, c.on.countOrValue));
    QTest::mouseClick(Button(*form, c.servoOn), Qt::LeftButton);
    ASSERT_TRUE(ServeUntil([&] { return hold.held(); }));
    EXPECT_TRUE(Live(*form, c.servoOff)) << "while Servo ON is on its way";
    QTest::mouseClick(Button(*form, c.servoOff), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(Live(*form, c.servoOff)) << "pressed";
    hold.Open();
    Settle(*form);
    drive::WaitForStops();
    Settle(*form);
    const std::vector<pagetest::Request> rs = Requests();
    const auto on = std::find(rs.begin(), rs.end(), c.on);
    const auto off = std::find(rs.begin(), rs.end(), c.off);
    ASSERT_TRUE(on != rs.end()) << pagetest::Describe(rs);
    EXPECT_TRUE(off != rs.end() && off > on) << "the servo off after the servo on " << pagetest::Describe(rs);
    EXPECT_TRUE(c.idle(*form));
    EXPECT_TRUE(Live(*form, c.servoOff)) << "after";
    EXPECT_TRUE(Live(*form, c.servoOn)) << "Servo ON again";
    form.reset();
    ASSERT_FALSE(DriveSequence::Instance().Busy());
    runtime::ClearServoOwnership();
    Clear();
  }
}

// A stop during a write of the identification start (F800 := 1, then the
// start command, each held at the drive), in both languages: the stop goes
// right after the write on the line, the start sends nothing more of its
// own, and F800 is taken back after the stop, so that the drive's next run
// command does not identify. The toolbar's Stop is its order on the stop
// path (W 0x2000 := 4); DEC STOP and FREE STOP are the control panel's.
TEST_F(DriveSequenceStarters, AStopDuringAWriteOfTheIdentificationStartTakesBackF800AfterIt) {
  using namespace pages::inverter;
  constexpr int kIdentStart = 1800;
  NewProject(200);
  drive_.SetUnknownReadsAsZero(true);
  drive_.SetRegister(0x0201, 3);  // stops from the terminal commands
  struct Stop {
    const char* name;
    int button;  // the control panel's; 0: the toolbar's
    pagetest::Request write;
  };
  const Stop stops[] = {
      {"toolbar Stop", 0, Write(0x2000, 4)},
      {"DEC STOP", kCpDecelStop, Write(0x2000, 3)},
      {"FREE STOP", kCpCoastStop, Write(0x2000, 4)},
  };
  const pagetest::Request heldWrites[] = {Write(0x0800, 1), Write(0x2000, 1)};
  testsupport::HeldLink hold(link_);
  hold.Open();  // requests pass until a case holds one
  drive::StopPath toolbar;
  for (const uint8_t language : {0, 1}) {
    g_LanguageType = language;
    for (const Stop& stop : stops) {
      for (const pagetest::Request& heldWrite : heldWrites) {
        SCOPED_TRACE(std::string(stop.name) + " during " + pagetest::Describe({heldWrite}) + " language " +
                     std::to_string(language));
        dlg::ScriptedDialogs dialogs;  // a watch that opened would be rejected at once
        drive_.SetRegister(0x0800, 0);
        drive_.SetRegister(0x1005, 0);
        auto panel = Form("CCPFormView", hold);
        auto form = Form("CSPIFormView", hold);
        Clear();
        hold.Hold(testsupport::HeldLink::WriteOf(heldWrite.address, heldWrite.countOrValue));
        QTest::mouseClick(Button(*form, kIdentStart), Qt::LeftButton);
        ASSERT_TRUE(ServeUntil([&] { return hold.held(); }));
        if (stop.button != 0) {
          ASSERT_TRUE(Live(*panel, stop.button));
          QTest::mouseClick(Button(*panel, stop.button), Qt::LeftButton);
        } else {
          toolbar.Send({"stop", [this]() -> drive::StopDelivery {
                          comm::RegisterOps(link_).WriteRegister(0x20, 0x00, 0, 4);
                          return {};
                        }});
        }
        ASSERT_TRUE(testsupport::HeldLink::WaitersForTheLine(1)) << "the stop waits for the line";
        hold.Open();
        Settle(*form);
        drive::WaitForStops();
        Settle(*form);
        std::vector<pagetest::Request> writes;
        for (const pagetest::Request& r : Requests()) {
          if (r.kind != pagetest::Request::Kind::Read) writes.push_back(r);
        }
        const auto onLine = std::find(writes.begin(), writes.end(), heldWrite);
        ASSERT_TRUE(onLine != writes.end()) << pagetest::Describe(writes);
        ASSERT_TRUE(onLine + 1 != writes.end() && onLine[1] == stop.write)
            << "the stop right after the write on the line " << pagetest::Describe(writes);
        if (heldWrite == Write(0x0800, 1)) {
          EXPECT_TRUE(std::find(writes.begin(), writes.end(), Write(0x2000, 1)) == writes.end())
              << "no start command after the stop " << pagetest::Describe(writes);
        }
        const auto takeBack = std::find(onLine + 1, writes.end(), Write(0x0800, 0));
        EXPECT_TRUE(takeBack != writes.end()) << "F800 taken back after the stop " << pagetest::Describe(writes);
        EXPECT_EQ(writes.back(), Write(0x0800, 0)) << pagetest::Describe(writes);
        EXPECT_EQ(drive_.Register(0x0800), 0);
        form.reset();
        panel.reset();
        drive::WaitForStops();
        ASSERT_FALSE(DriveSequence::Instance().Busy());
        Clear();
      }
    }
  }
  g_LanguageType = 0;
}

// The stop-kind buttons while another sequence holds the program: each is
// live, and its stop goes to the line right after the request on it, ahead
// of what the page queued before it (a read stands for a poll queued).
TEST_F(DriveSequenceStarters, EachStopIsLiveWhileASequenceRunsAndPassesThePollsQueued) {
  using Job = motion::MotionQueue::Job;
  using PostFn = bool (*)(SettingForm&, const Job&);
  const PostFn multiStep = [](SettingForm& f, const Job& j) {
    return dynamic_cast<MultiStepRun&>(*f.extension()).queue().Post(j);
  };
  const PostFn jog = [](SettingForm& f, const Job& j) { return dynamic_cast<JogPanel&>(*f.extension()).queue().Post(j); };
  const PostFn home = [](SettingForm& f, const Job& j) {
    return dynamic_cast<HomeReturnPanel&>(*f.extension()).queue().Post(j);
  };
  const PostFn io = [](SettingForm& f, const Job& j) { return dynamic_cast<IoPanel&>(*f.extension()).Post(j); };
  struct Case {
    const char* form;
    std::vector<int> before;  // clicked first, each let end
    int stop;
    PostFn post;
    pagetest::Request write;  // the stop's first request
  };
  const Case cases[] = {
      {"CSMPFormView", {kMultiStepDownload, kMultiStepServoOn, kMultiStepStart}, kMultiStepStop, multiStep,
       Write(kForcedInputRegister, kForcedStopWord)},
      {"CSMPFormView", {kMultiStepDownload, kMultiStepServoOn}, kMultiStepServoOff, multiStep, Write(0x0064, 0)},
      {"CSJogFormView", {kJogServoOn}, kJogServoOff, jog, Write(0x0063, 2)},
      {"CSORFormView", {kHomeServoOn}, kHomeServoOff, home, Write(0x0064, 0)},
      {"CSIOSetFormView", {kForceButton}, kExitButton, io, Write(0x2778, 0)},
  };
  const auto read = [](uint16_t address) {
    return [address](comm::RegisterOps& ops) {
      ops.ReadRegistersPlain(address >> 8, address & 0xFF, 1);
      return platform::PeriodicResult{};
    };
  };
  DriveSequence& owner = DriveSequence::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.stop));
    auto form = Form(c.form);
    for (int id : c.before) {
      QTest::mouseClick(Button(*form, id), Qt::LeftButton);
      Settle(*form);
    }
    drive::Sequence foreign = owner.TryAcquire("foreign");
    ASSERT_TRUE(foreign);
    QApplication::processEvents();
    ASSERT_TRUE(Live(*form, c.stop));

    Clear();
    held_.Arm();
    const int arrived = held_.arrived();
    ASSERT_TRUE(c.post(*form, read(0x03B0)));  // on the line
    ASSERT_TRUE(held_.WaitArrived(arrived + 1));
    ASSERT_TRUE(c.post(*form, read(0x03B1)));  // queued behind it
    QTest::mouseClick(Button(*form, c.stop), Qt::LeftButton);
    held_.Open();
    ASSERT_TRUE(ServeUntil([&] { return !owner.Stopping() && Requests().size() >= 3; }));
    ASSERT_TRUE(c.post(*form, read(0x03B2)));
    ASSERT_TRUE(ServeUntil([&] { return !Requests().empty() && Requests().back() == Read(0x03B2); }));
    // The request held on the line is the test's read or, when its timer
    // came first, a poll of the page's own; the test's reads not on the
    // line were queued and go after the stop.
    const std::vector<pagetest::Request> rs = Requests();
    const auto stop = std::find(rs.begin(), rs.end(), c.write);
    ASSERT_TRUE(stop != rs.begin() && stop != rs.end()) << pagetest::Describe(rs);
    const pagetest::Request onLine = stop[-1];
    EXPECT_NE(onLine, Read(0x03B1)) << "the stop right after the request on the line " << pagetest::Describe(rs);
    for (uint16_t address : {0x03B0, 0x03B1}) {
      if (Read(address) == onLine) continue;
      const auto queued = std::find(rs.begin(), rs.end(), Read(address));
      EXPECT_TRUE(queued > stop && queued != rs.end())
          << "the queued poll " << pagetest::Describe({Read(address)}) << "after the stop " << pagetest::Describe(rs);
    }
    EXPECT_TRUE(foreign.Cut()) << "the stop cut the running sequence short";
    foreign.Release();
    Settle(*form);
    form.reset();
    ASSERT_FALSE(owner.Busy());
    runtime::ClearServoOwnership();
    Clear();
  }
}

// The drive panel's and the run-control page's DEC STOP and FREE STOP in
// both languages: live while another sequence runs (the other commands
// grey), their press a stop that cuts that sequence short (its next request
// is never sent) and goes to the line while that sequence's read is still
// on it.
TEST_F(DriveSequenceStarters, TheDriveStopCommandsAreLiveAndCutTheRunningSequenceShort) {
  using namespace pages::inverter;
  struct Case {
    const char* form;
    int stop;
    int starter;  // greyed meanwhile
    std::vector<pagetest::Request> sent;
  };
  const Case cases[] = {
      {"CISCFormView", kRcDecelStop, kRcForwardRun, {Write(0x2000, 3)}},
      {"CISCFormView", kRcCoastStop, kRcRun, {Write(0x2000, 4)}},
      {"CCPFormView", kCpDecelStop, kCpForwardRun, {Read(0x0201), Write(0x2000, 3)}},
      {"CCPFormView", kCpCoastStop, kCpSetAll, {Read(0x0201), Write(0x2000, 4)}},
  };
  NewProject(100);
  drive_.SetRegister(0x0201, 3);  // stops from the terminal commands
  DriveSequence& owner = DriveSequence::Instance();
  for (const uint8_t language : {0, 1}) {
    g_LanguageType = language;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.stop) + " language " + std::to_string(language));
      auto form = Form(c.form);
      drive::Sequence foreign = owner.TryAcquire("foreign");
      ASSERT_TRUE(foreign);
      QApplication::processEvents();
      EXPECT_FALSE(Live(*form, c.starter));
      ASSERT_TRUE(Live(*form, c.stop));

      Clear();
      held_.Arm();
      const int arrived = held_.arrived();
      std::thread other(foreign.Bind([this] {
        comm::RegisterOps ops(held_);
        ops.ReadRegistersPlain(0x03, 0xB0, 1);
        ops.ReadRegistersPlain(0x03, 0xB1, 1);
      }));
      ASSERT_TRUE(held_.WaitArrived(arrived + 1));
      QTest::mouseClick(Button(*form, c.stop), Qt::LeftButton);
      // The stop waits for the line while the read is still on it.
      const bool waits = ServeUntil([&] { return owner.WaitingForLine() >= 1; });
      held_.Open();
      other.join();
      ASSERT_TRUE(waits);
      ASSERT_TRUE(ServeUntil([&] { return !form->transferring() && !owner.Stopping(); }));
      EXPECT_TRUE(foreign.Cut());
      std::vector<pagetest::Request> expected{Read(0x03B0)};
      expected.insert(expected.end(), c.sent.begin(), c.sent.end());
      EXPECT_EQ(Requests(), expected) << "the stop right after the read on the line, the cut sequence's next read "
                                         "never sent "
                                      << pagetest::Describe(Requests());
      foreign.Release();
      Settle(*form);
      EXPECT_TRUE(Live(*form, c.starter));
      form.reset();
      Clear();
    }
  }
}

// The page's own plan holds the line (its first request waits there):
// every control of the page but its stops is greyed; a stop pressed goes to
// the line right after that request, and the plan, cut short, sends
// nothing more and ends as on a failed request. A page opened while another
// sequence runs waits for it to run its opening reads, its stops live
// meanwhile. A command of the page's own worker (a force click) holds
// that worker: the stop goes right after its request, ahead of a poll
// queued behind it.
TEST_F(DriveSequenceStarters, DuringThePagesOwnPlanOnlyItsStopsAreLiveAndTheirPressGoesNext) {
  using namespace pages::inverter;
  enum class Own { Plan, Command, Opening, OpenedDuringAnother };
  struct Case {
    const char* form;
    bool inverter;
    std::vector<int> before;  // clicked first, each let end
    Own own;
    int plan;  // Own::Plan and Own::Command: the button of the page's plan
    int stop;
    // The stop's first requests (Own::Command: behind the command's own).
    std::vector<pagetest::Request> sent;
    std::function<void(SettingForm&)> prepare = nullptr;  // before the clicks
  };
  // The tuning page's inertia run: the drive out of jog mode, the run chosen.
  const auto inertiaRun = [this](SettingForm& f) {
    drive_.SetRegister(0x0229, 0);
    f.page().Select(kTuneInertiaType, 1);
  };
  // A poll queued on the IO page's worker.
  const auto queuedPoll = [](SettingForm& f) {
    return dynamic_cast<IoPanel&>(*f.extension()).Post([](comm::RegisterOps& ops) {
      ops.ReadRegistersPlain(0x03, 0xB1, 1);
      return platform::PeriodicResult{};
    });
  };
  const Case cases[] = {
      {"CCPFormView", true, {}, Own::Plan, kCpRead, kCpDecelStop, {Read(0x0201), Write(0x2000, 3)}},
      {"CCPFormView", true, {kCpRead}, Own::Plan, kCpSetAll, kCpCoastStop, {Read(0x0201), Write(0x2000, 4)}},
      {"CCPFormView", true, {}, Own::Plan, kCpForwardRun, kCpDecelStop, {Read(0x0201), Write(0x2000, 3)}},
      {"CCPFormView", true, {}, Own::Opening, 0, kCpCoastStop, {Read(0x0201), Write(0x2000, 4)}},
      {"CCPFormView", true, {}, Own::OpenedDuringAnother, 0, kCpDecelStop, {Read(0x0201), Write(0x2000, 3)}},
      {"CISCFormView", true, {}, Own::Plan, kRcForwardRun, kRcDecelStop, {Write(0x2000, 3)}},
      {"CISCFormView", true, {}, Own::Plan, kRcRun, kRcCoastStop, {Write(0x2000, 4)}},
      {"CSORFormView", false, {kHomeServoOn}, Own::Plan, kHomeUpload, kHomeServoOff,
       {Write(0x0064, 0), Write(0x0004, 0)}},
      // The run's Stop forces STOP and takes it back a pulse later.
      {"CSMPFormView", false, {kMultiStepDownload, kMultiStepServoOn, kMultiStepStart}, Own::Plan, kMultiStepUpload,
       kMultiStepStop, {Write(kForcedInputRegister, kForcedStopWord), Write(kForcedInputRegister, 0)}},
      {"CSMPFormView", false, {kMultiStepDownload, kMultiStepServoOn}, Own::Plan, kMultiStepUpload,
       kMultiStepServoOff, {Write(0x0064, 0)}},
      // Servo OFF ends the run, and the run's choices go back to off.
      {"CSPSFormView", false, {kTuneServoOn}, Own::Plan, 1974, kTuneServoOff,
       {Write(0x0063, 2), Write(0x0008, 0), Write(0x0339, 0)}, inertiaRun},
      {"CSIOSetFormView", false, {kForceButton}, Own::Command, kDoForceIds[0], kExitButton,
       {Write(0x2778, 1), Write(0x2778, 0), Write(0x2779, 0), Write(0x277A, 0), Write(0x278A, 0)}},
  };
  DriveSequence& owner = DriveSequence::Instance();
  for (const uint8_t language : {0, 1}) {
    g_LanguageType = language;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.plan) + " stop " + std::to_string(c.stop) +
                   " language " + std::to_string(language));
      if (c.inverter) {
        NewProject(100);
        drive_.SetRegister(0x0201, 3);  // stops from the terminal commands
        drive_.SetRegisters(0x010B, std::vector<uint16_t>(16, 100));  // the panel's values, each in range
      } else {
        NewServoProject(0);
        drive_.SetRegister(0x0229, 1);
        drive_.SetRegister(0x01F9, 1);
        drive_.SetRegister(0x0004, 0);  // Po004 as the home return's Servo ON finds it
      }
      std::unique_ptr<SettingForm> form;
      drive::Sequence foreign;
      int arrived = 0;
      if (c.own == Own::Plan || c.own == Own::Command) {
        form = Form(c.form);
        if (c.prepare) c.prepare(*form);
        for (int id : c.before) {
          QTest::mouseClick(Button(*form, id), Qt::LeftButton);
          Settle(*form);
        }
        // What the clicks queued on the page's worker went out.
        if (auto* io = dynamic_cast<IoPanel*>(form->extension())) io->Flush();
        Clear();
        held_.Arm();
        arrived = held_.arrived();
        QTest::mouseClick(Button(*form, c.plan), Qt::LeftButton);
        ASSERT_TRUE(ServeUntil(
            [&] { return held_.arrived() > arrived || (c.own == Own::Plan && !form->transferring()); }));
        ASSERT_EQ(held_.arrived(), arrived + 1) << Texts().join(QStringLiteral(" | ")).toStdString();
      } else {
        if (c.own == Own::OpenedDuringAnother) foreign = owner.TryAcquire("foreign");
        Clear();
        held_.Arm();
        arrived = held_.arrived();
        form = std::make_unique<SettingForm>(*pages::FindPage(c.form), g_DeviceModelCode.load(), nullptr, &held_);
        form->resize(1400, 900);
        form->show();
        QApplication::setActiveWindow(form.get());
        if (c.own == Own::Opening) {
          ASSERT_TRUE(held_.WaitArrived(arrived + 1));
        }
      }
      QApplication::processEvents();
      ASSERT_TRUE(Live(*form, c.stop));
      if (c.own == Own::Command) {
        // A command of the page greys what would start another sequence.
        for (int id : Transfers(*form)) EXPECT_FALSE(Live(*form, id)) << id;
        for (const pages::PageExtension::Button& b : form->extension()->Buttons()) {
          if (b.drive == pages::PageExtension::Drive::Starts) {
            EXPECT_FALSE(Live(*form, b.id)) << b.id;
          }
        }
        // The stop waits for the command's request on the page's worker,
        // then passes the poll queued behind that request.
        ASSERT_TRUE(queuedPoll(*form));
        QTest::mouseClick(Button(*form, c.stop), Qt::LeftButton);
        held_.Open();
        ASSERT_TRUE(ServeUntil([&] { return !Requests().empty() && Requests().back() == Read(0x03B1); }));
        Settle(*form);
        std::vector<pagetest::Request> expected = c.sent;
        expected.push_back(Read(0x03B1));
        EXPECT_EQ(Requests(), expected) << pagetest::Describe(Requests());
        for (int id : Transfers(*form)) EXPECT_TRUE(Live(*form, id)) << id << " live again";
        form.reset();
        ASSERT_FALSE(owner.Busy());
        runtime::ClearServoOwnership();
        Clear();
        continue;
      }
      EXPECT_TRUE(form->transferring() || c.own == Own::OpenedDuringAnother);
      EXPECT_TRUE(wtest::GreyedButStops(*form));
      QTest::mouseClick(Button(*form, c.stop), Qt::LeftButton);
      if (c.own == Own::OpenedDuringAnother) {
        // Nothing on the line: the stop goes at once, the other sequence cut.
        held_.Open();
        ASSERT_TRUE(ServeUntil([&] { return !owner.Stopping() && Requests().size() >= c.sent.size(); }));
        EXPECT_TRUE(foreign.Cut());
        std::vector<pagetest::Request> rs = Requests();
        rs.resize(c.sent.size());
        EXPECT_EQ(rs, c.sent) << pagetest::Describe(Requests());
        foreign.Release();
        Settle(*form);
        form.reset();
        runtime::ClearServoOwnership();
        Clear();
        continue;
      }
      // The stop waits for the line while the plan's request is on it.
      const bool waits = ServeUntil([&] { return owner.WaitingForLine() >= 1; });
      held_.Open();
      ASSERT_TRUE(waits);
      Settle(*form);
      // A stop whose later request waits its time (the end of a pulse).
      ASSERT_TRUE(ServeUntil([&] { return Requests().size() >= 1 + c.sent.size(); })) << pagetest::Describe(Requests());
      // The plan's one request on the line, then the stop's, nothing more
      // of the plan.
      const std::vector<pagetest::Request> rs = Requests();
      ASSERT_EQ(rs.size(), 1 + c.sent.size()) << pagetest::Describe(rs);
      EXPECT_EQ(std::vector<pagetest::Request>(rs.begin() + 1, rs.end()), c.sent)
          << "the plan's request on the line, the stop's, nothing more of the plan " << pagetest::Describe(rs);
      // A stop greys the starters until it ended (handed back).
      ASSERT_TRUE(ServeUntil([&] { return !owner.Busy(); }));
      EXPECT_FALSE(wtest::GreyedButStops(*form)) << "live again";
      if (c.own == Own::Plan) {
        EXPECT_TRUE(Live(*form, c.plan));
      }
      form.reset();
      ASSERT_FALSE(owner.Busy());
      runtime::ClearServoOwnership();
      Clear();
    }
  }
}

// Every stop-kind button of every page against what another page may be
// running when it is pressed, in both languages: a sequence of its (a
// transfer) with another page's poll waiting for the line, a hold press
// with its keep-alive behind, or another page's poll alone. The stop's
// requests go to the line right after the request on it, ahead of the
// poll waiting; a sequence it cuts sends nothing more, a poll of another
// page goes on after it.
TEST_F(DriveSequenceStarters, EveryStopGoesNextWhateverAnotherPageRuns) {
  using namespace pages::inverter;
  struct Stop {
    const char* form;
    bool inverter;
    std::vector<int> before;  // clicked first, each let end
    int stop;
    std::vector<pagetest::Request> sent;  // the stop's requests
    std::function<void(SettingForm&)> prepare = nullptr;
  };
  const auto inertiaRun = [this](SettingForm& f) {
    drive_.SetRegister(0x0229, 0);
    f.page().Select(kTuneInertiaType, 1);
  };
  const Stop stops[] = {
      {"CCPFormView", true, {}, kCpDecelStop, {Read(0x0201), Write(0x2000, 3)}},
      {"CCPFormView", true, {}, kCpCoastStop, {Read(0x0201), Write(0x2000, 4)}},
      {"CISCFormView", true, {}, kRcDecelStop, {Write(0x2000, 3)}},
      {"CISCFormView", true, {}, kRcCoastStop, {Write(0x2000, 4)}},
      {"CSJogFormView", false, {kJogServoOn}, kJogServoOff, {Write(0x0063, 2)}},
      {"CSORFormView", false, {kHomeServoOn}, kHomeServoOff, {Write(0x0064, 0), Write(0x0004, 0)}},
      {"CSMPFormView", false, {kMultiStepDownload, kMultiStepServoOn, kMultiStepStart}, kMultiStepStop,
       {Write(kForcedInputRegister, kForcedStopWord)}},
      {"CSMPFormView", false, {kMultiStepDownload, kMultiStepServoOn}, kMultiStepServoOff, {Write(0x0064, 0)}},
      {"CSPSFormView", false, {kTuneServoOn}, kTuneServoOff, {Write(0x0063, 2)}, inertiaRun},
      {"CSIOSetFormView", false, {kForceButton}, kExitButton,
       {Write(0x2778, 0), Write(0x2779, 0), Write(0x277A, 0), Write(0x278A, 0)}},
  };
  // What another page runs: its first request is held on the line.
  struct Other {
    const char* name;
    const char* sequence;  // nullptr: a poll, no sequence
    std::vector<pagetest::Request> requests;  // its own, one after the other
    bool waitingPoll;  // another page's poll waits for the line behind the first
  };
  const Other others[] = {
      {"a transfer with another page's poll waiting", "page transfer", {Read(0x0300), Read(0x0301)}, true},
      {"a hold press and its keep-alive", "hold", {Write(0x0320, 5), Write(0x0320, 5)}, false},
      {"another page's poll", nullptr, {Read(0x0330), Read(0x0331)}, false},
  };
  using Kind = pagetest::Request::Kind;
  const auto exchange = [this](const pagetest::Request& r) {
    comm::RegisterOps ops(held_);
    if (r.kind == Kind::Read) ops.ReadRegistersPlain(r.address >> 8, r.address & 0xFF, 1);
    else ops.WriteRegister(r.address >> 8, r.address & 0xFF, r.countOrValue >> 8, r.countOrValue & 0xFF);
  };
  // The requests that tell the order: every write, and the reads of the
  // stops and of the others (the stop's page's own polls left out).
  const auto relevant = [this] {
    std::vector<pagetest::Request> rs;
    for (const pagetest::Request& r : Requests()) {
      if (r.kind != Kind::Read || r.address == 0x0201 || (r.address >= 0x0300 && r.address < 0x0340)) rs.push_back(r);
    }
    return rs;
  };
  DriveSequence& owner = DriveSequence::Instance();
  owner.SetStopWaitMs(60000);
  for (const uint8_t language : {0, 1}) {
    g_LanguageType = language;
    for (const Stop& st : stops) {
      for (const Other& o : others) {
        SCOPED_TRACE(std::string(st.form) + " stop " + std::to_string(st.stop) + ", " + o.name + ", language " +
                     std::to_string(language));
        if (st.inverter) {
          NewProject(100);
          drive_.SetRegister(0x0201, 3);  // stops from the terminal commands
        } else {
          NewServoProject(0);
          drive_.SetRegister(0x0229, 1);
          drive_.SetRegister(0x01F9, 1);
          drive_.SetRegister(0x0004, 0);
        }
        auto form = Form(st.form);
        if (st.prepare) st.prepare(*form);
        for (int id : st.before) {
          QTest::mouseClick(Button(*form, id), Qt::LeftButton);
          Settle(*form);
        }
        if (auto* io = dynamic_cast<IoPanel*>(form->extension())) io->Flush();
        Clear();
        held_.Arm();
        const int arrived = held_.arrived();
        drive::Sequence sequence;
        if (o.sequence != nullptr) {
          sequence = owner.TryAcquire(o.sequence);
          ASSERT_TRUE(sequence);
        }
        std::thread other(sequence.Bind([&] {
          for (const pagetest::Request& r : o.requests) exchange(r);
        }));
        ASSERT_TRUE(held_.WaitArrived(arrived + 1));
        std::thread poll;
        if (o.waitingPoll) {
          poll = std::thread([&] { exchange(Read(0x0310)); });
          ASSERT_TRUE(ServeUntil([&] { return owner.WaitingForLine() >= 1; }));
        }
        QApplication::processEvents();
        ASSERT_TRUE(Live(*form, st.stop));
        QTest::mouseClick(Button(*form, st.stop), Qt::LeftButton);
        const bool waits = ServeUntil([&] { return owner.WaitingForLine() >= (o.waitingPoll ? 2 : 1); });
        held_.Open();
        // The stop ends on this thread (its hand-back); what waits behind
        // it goes on then.
        const bool stopped = ServeUntil([&] { return !form->transferring() && !owner.Stopping(); });
        other.join();
        if (poll.joinable()) poll.join();
        ASSERT_TRUE(waits);
        ASSERT_TRUE(stopped);
        const bool cut = sequence.Cut();
        sequence.Release();
        Settle(*form);
        const std::vector<pagetest::Request> rs = relevant();
        // The other's request on the line, then the stop's.
        std::vector<pagetest::Request> head{o.requests.front()};
        head.insert(head.end(), st.sent.begin(), st.sent.end());
        ASSERT_GE(rs.size(), head.size()) << pagetest::Describe(rs);
        EXPECT_EQ(std::vector<pagetest::Request>(rs.begin(), rs.begin() + static_cast<std::ptrdiff_t>(head.size())),
                  head)
            << "the stop right after the request on the line " << pagetest::Describe(rs);
        const auto count = [&rs](const pagetest::Request& r) { return std::count(rs.begin(), rs.end(), r); };
        if (o.sequence != nullptr) {
          EXPECT_TRUE(cut);
          EXPECT_EQ(count(o.requests.back()), o.requests.back() == o.requests.front() ? 1 : 0)
              << "the cut sequence sends nothing more " << pagetest::Describe(rs);
        } else {
          EXPECT_EQ(count(o.requests.back()), 1) << "another page's poll goes on after the stop " << pagetest::Describe(rs);
        }
        if (o.waitingPoll) EXPECT_EQ(count(Read(0x0310)), 1) << "the poll waiting goes after the stop";
        form.reset();
        ASSERT_FALSE(owner.Busy());
        runtime::ClearServoOwnership();
        Clear();
      }
    }
  }
  g_LanguageType = 0;
}

// DEC STOP and FREE STOP pressed while a jog's release is on its way (the
// run-control page's and the control panel's FWD JOG let go, the release's
// write held on the line), in both languages: the stop is taken, never
// dropped for the hold under way, and goes out right after the release.
TEST_F(DriveSequenceStarters, AStopPressedWhileAJogsReleaseIsOnItsWayGoesRightAfterIt) {
  using namespace pages::inverter;
  using Kind = pagetest::Request::Kind;
  struct Case {
    const char* form;
    int jog;
    int stop;
    std::vector<pagetest::Request> sent;  // writes, and the stop's read of F201
  };
  const Case cases[] = {
      {"CISCFormView", kRcForwardJog, kRcCoastStop, {Write(0x2000, 5), Write(0x2000, 6), Write(0x2000, 4)}},
      {"CISCFormView", kRcForwardJog, kRcDecelStop, {Write(0x2000, 5), Write(0x2000, 6), Write(0x2000, 3)}},
      {"CCPFormView", kCpForwardJog, kCpCoastStop,
       {Write(0x2000, 5), Write(0x2000, 6), Read(0x0201), Write(0x2000, 4)}},
      {"CCPFormView", kCpForwardJog, kCpDecelStop,
       {Write(0x2000, 5), Write(0x2000, 6), Read(0x0201), Write(0x2000, 3)}},
  };
  DriveSequence& owner = DriveSequence::Instance();
  for (const uint8_t language : {0, 1}) {
    g_LanguageType = language;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.form) + " stop " + std::to_string(c.stop) + " language " + std::to_string(language));
      NewProject(100);
      drive_.SetRegister(0x0200, 3);  // F200: the run commands come from the link
      drive_.SetRegister(0x0201, 3);  // F201: so do the stops
      auto form = Form(c.form);
      auto* jog = qobject_cast<HoldButton*>(Button(*form, c.jog));
      ASSERT_NE(jog, nullptr);
      Clear();
      Press(jog);
      ASSERT_TRUE(ServeUntil([&] {
        const std::vector<pagetest::Request> rs = Requests();
        return std::find(rs.begin(), rs.end(), Write(0x2000, 5)) != rs.end();
      }));
      held_.Arm();
      const int arrived = held_.arrived();
      LetGo(jog);
      ASSERT_TRUE(held_.WaitArrived(arrived + 1));  // the release's write waits for the drive
      ASSERT_TRUE(Live(*form, c.stop));
      QTest::mouseClick(Button(*form, c.stop), Qt::LeftButton);
      // Taken: it waits behind the release, the stop before it.
      const bool taken = form->transferring();
      held_.Open();
      ASSERT_TRUE(taken) << "the stop was taken while the release was on its way";
      ASSERT_TRUE(ServeUntil([&] { return !form->transferring() && !owner.Busy() && !form->holds().busy(); }));
      std::vector<pagetest::Request> rs;
      for (const pagetest::Request& r : Requests())
        if (r.kind != Kind::Read || r.address == 0x0201) rs.push_back(r);
      EXPECT_EQ(rs, c.sent) << pagetest::Describe(Requests());
      EXPECT_TRUE(Texts().filter(QStringLiteral("rror")).isEmpty()) << Texts().join(QStringLiteral(" | ")).toStdString();
      form.reset();
      Clear();
    }
  }
  g_LanguageType = 0;
}

}  // namespace
}  // namespace drivesequencestarters
