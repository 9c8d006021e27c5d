// The servo pages' own buttons that start exchanges with the drive, under
// the program's one-sequence rule: each is greyed while a sequence runs
// elsewhere and live again after it, its start runs as a sequence of its
// own (nothing else starts meanwhile, the page's transfers grey), and the
// buttons that end what moves the drive or forces its IO (Servo OFF, Exit)
// are never greyed.
// A jog press is a sequence from the press until its stop was sent: a Stop
// pressed meanwhile cuts its requests short (quietly), the release still
// stops the drive; while another sequence runs a jog press sends nothing.
#include "pages/PageTestSupport.h"

#include "controls/HoldButton.h"
#include "controls/base/FormKit.h"
#include "core/DriveSequence.h"
#include "core/ServoOn.h"
#include "pages/engine/ui/SettingForm.h"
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

#include <memory>
#include <string>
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
    if (c.hold) EXPECT_TRUE(Live(*form, c.starter)) << "the held button stays live";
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

}  // namespace
}  // namespace drivesequencestarters
