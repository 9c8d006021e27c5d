// The setting-page view with a hold button over the fake drive: pressing
// writes the press plan's word off the UI thread and letting go in any way
// (mouse up, the form hidden, the form closed) writes the release plan's
// word exactly once; the held button and the page stay enabled meanwhile;
// the page's other plans are refused while the hold is under way.
#include "pages/PageTestSupport.h"

#include "controls/HoldButton.h"
#include "controls/base/FormKit.h"
#include "pages/engine/ui/SettingForm.h"
#include "support/ServeUntil.h"
#include "support/WidgetTestUtil.h"

#include <QAbstractButton>
#include <QApplication>

#include <functional>
#include <memory>

namespace {

using namespace pages;
using pagesui::SettingForm;
using pagetest::Describe;
using pagetest::Write;

constexpr int kJog = 31, kCommand = 32;
constexpr uint16_t kJogRegister = 0x0063, kCommandRegister = 0x0100;

constexpr Step kJogPress[] = {Do(Op::Connected), WriteWord(Io::Reported, kJogRegister, 6, Fail::CommError)};
constexpr Step kJogStop[] = {WriteWord(Io::Reported, kJogRegister, 0, Fail::CommError)};
constexpr HoldSpec kFormHolds[] = {{kJog, kJogPress, kJogStop, {}, Text2{"正转点动", "Forward jog"}}};
constexpr Step kCommandSteps[] = {WriteWord(Io::Reported, kCommandRegister, 1)};
constexpr Plan kFormCommands[] = {{kCommand, kCommandSteps, {}, {}, {}, Text2{"命令", "Command"}}};

class HoldFormTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    g_LanguageType = 1;
    drive_.SetUnknownReadsAsZero(true);
    spec_.formClass = "CHoldFormView";
    spec_.holds = kFormHolds;
    spec_.commands = kFormCommands;
  }
  std::unique_ptr<SettingForm> Show() {
    auto form = std::make_unique<SettingForm>(spec_, 100, nullptr, &link_);
    form->show();
    QApplication::setActiveWindow(form.get());
    return form;
  }
  static HoldButton* JogOf(SettingForm& form) { return qobject_cast<HoldButton*>(kit::FindControl(&form, kJog)); }
  static void Press(HoldButton* b) {
    b->setFocus(Qt::MouseFocusReason);
    wtest::Send(b, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
  }
  int Stops() const {
    int n = 0;
    for (const auto& r : Requests()) n += r == Write(kJogRegister, 0) ? 1 : 0;
    return n;
  }

  PageDescriptor spec_;
};

TEST_F(HoldFormTest, EveryWayOfLettingGoWritesTheStopOnce) {
  struct Case {
    const char* name;
    std::function<void(std::unique_ptr<SettingForm>&, HoldButton*)> letGo;
  };
  const Case cases[] = {
      {"mouse up",
       [](std::unique_ptr<SettingForm>&, HoldButton* b) {
         wtest::Send(b, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
       }},
      {"form hidden", [](std::unique_ptr<SettingForm>& f, HoldButton*) { f->hide(); }},
      {"form closed", [](std::unique_ptr<SettingForm>& f, HoldButton*) { f.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drive_.ClearRequests();
    std::unique_ptr<SettingForm> form = Show();
    HoldButton* jog = JogOf(*form);
    ASSERT_NE(jog, nullptr);
    Press(jog);
    ASSERT_TRUE(jog->isHeld());
    ASSERT_TRUE(form->holds().held());
    // Neither the page nor the held button is disabled by its own press.
    EXPECT_TRUE(form->isEnabled());
    EXPECT_TRUE(jog->isEnabled());
    EXPECT_FALSE(form->transferring());
    // Let go once the press reached the drive (a release before it would
    // cut it short).
    ASSERT_TRUE(ServeUntil([&] { return !Requests().empty(); }));
    c.letGo(form, jog);
    if (form) {
      ASSERT_TRUE(ServeUntil([&] { return !form->holds().busy(); }));
      EXPECT_TRUE(jog->isEnabled());
      // Whatever else lets go of the press afterwards sends nothing more.
      wtest::Send(jog, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
      form.reset();
    }
    EXPECT_EQ(Describe(Requests()), Describe({Write(kJogRegister, 6), Write(kJogRegister, 0)}));
    EXPECT_EQ(Stops(), 1);
  }
}

TEST_F(HoldFormTest, OtherPlansAreRefusedWhileAHoldIsUnderWay) {
  std::unique_ptr<SettingForm> form = Show();
  HoldButton* jog = JogOf(*form);
  auto* command = qobject_cast<QAbstractButton*>(kit::FindControl(form.get(), kCommand));
  ASSERT_NE(jog, nullptr);
  ASSERT_NE(command, nullptr);
  Press(jog);
  ASSERT_TRUE(ServeUntil([&] { return Requests().size() == 1; }));
  command->click();
  EXPECT_FALSE(form->transferring());
  EXPECT_FALSE(form->StartTransfer(kCommand));
  wtest::Send(jog, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
  ASSERT_TRUE(ServeUntil([&] { return !form->holds().busy(); }));
  EXPECT_EQ(Describe(Requests()), Describe({Write(kJogRegister, 6), Write(kJogRegister, 0)}));
  // Once the stop is out the page's plans run again.
  ASSERT_TRUE(form->StartTransfer(kCommand));
  form->WaitForTransfer();
  ASSERT_TRUE(ServeUntil([&] { return !form->transferring(); }));
  EXPECT_EQ(Describe(Requests()),
            Describe({Write(kJogRegister, 6), Write(kJogRegister, 0), Write(kCommandRegister, 1)}));
}

}  // namespace
