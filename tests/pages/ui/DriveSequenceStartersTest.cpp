// The servo pages' own buttons that start exchanges with the drive, under
// the program's one-sequence rule: each is greyed while a sequence runs
// elsewhere and live again after it, its start runs as a sequence of its
// own (nothing else starts meanwhile, the page's transfers grey), and the
// buttons that end what moves the drive or forces its IO (Servo OFF, Exit)
// are never greyed.
// Every stop-kind button is live whatever runs, and its stop goes to the
// line next, ahead of the polls the page queued and cutting the running
// sequence short.
// A jog press is a sequence from the press until its stop was sent: a Stop
// pressed meanwhile cuts its requests short (quietly), the release still
// stops the drive; while another sequence runs a jog press sends nothing.
#include "pages/PageTestSupport.h"

#include "controls/HoldButton.h"
#include "controls/base/FormKit.h"
#include "core/DriveSequence.h"
#include "core/ServoOn.h"
#include "pages/engine/ui/SettingForm.h"
#include "pages/inverter/model/ControlPanel.h"
#include "pages/servo/model/IoPanel.h"
#include "pages/servo/model/IoTerminal.h"
#include "pages/servo/model/MotionPages.h"
#include "pages/servo/model/MultiStepRun.h"
#include "pages/servo/model/TuningRuns.h"
#include "support/HeldLink.h"
#include "support/ServeUntil.h"
#include "support/WidgetTestUtil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <algorithm>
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
  std::unique_ptr<SettingForm> Form(const char* formClass) {
    auto form = std::make_unique<SettingForm>(*pages::FindPage(formClass), g_DeviceModelCode.load(), nullptr, &held_);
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
    const std::vector<pagetest::Request> rs = Requests();
    const auto onLine = std::find(rs.begin(), rs.end(), Read(0x03B0));
    ASSERT_TRUE(onLine != rs.end() && onLine + 1 != rs.end()) << pagetest::Describe(rs);
    EXPECT_EQ(onLine[1], c.write) << "the stop right after the request on the line " << pagetest::Describe(rs);
    const auto queued = std::find(rs.begin(), rs.end(), Read(0x03B1));
    EXPECT_TRUE(queued != rs.end() && queued > onLine + 1) << "the queued poll after the stop " << pagetest::Describe(rs);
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
      const bool went = held_.WaitArrived(arrived + 2);  // while the read is still on the line
      held_.Open();
      other.join();
      ASSERT_TRUE(went);
      ASSERT_TRUE(ServeUntil([&] { return !form->transferring() && !owner.Stopping(); }));
      EXPECT_TRUE(foreign.Cut());
      std::vector<pagetest::Request> rs = Requests();
      const auto first = std::find(rs.begin(), rs.end(), Read(0x03B0));
      ASSERT_NE(first, rs.end()) << pagetest::Describe(rs);
      rs.erase(first);
      EXPECT_EQ(rs, c.sent) << "the cut sequence's next read never went " << pagetest::Describe(Requests());
      foreign.Release();
      Settle(*form);
      EXPECT_TRUE(Live(*form, c.starter));
      form.reset();
      Clear();
    }
  }
}

}  // namespace
}  // namespace drivesequencestarters
