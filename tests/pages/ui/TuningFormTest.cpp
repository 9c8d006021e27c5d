// The motor tuning page's view over the fake drive: the run buttons, the
// tuning hold buttons, the inertia ratio beside its caption and the status
// text on each model in both languages; Servo ON locks the two lists and
// shows the running status, Servo OFF frees them, and closing the view
// during a run switches the servo off.
#include "pages/PageTestSupport.h"

#include "controls/HoldButton.h"
#include "controls/base/FormKit.h"
#include "core/ServoOn.h"
#include "pages/engine/ui/SettingForm.h"
#include "pages/servo/model/TuningRuns.h"
#include "support/LanguageRows.h"
#include "support/ServeUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>

#include <algorithm>
#include <memory>

namespace {

using pagesui::SettingForm;
using pagetest::Describe;
using pagetest::Write;
namespace servo = pages::servo;

class TuningFormTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    NewServoProject(0);
    runtime::ClearServoOwnership();
  }
  void TearDown() override {
    runtime::ClearServoOwnership();
    PageTest::TearDown();
  }
  std::unique_ptr<SettingForm> Show(uint16_t model) {
    auto form = std::make_unique<SettingForm>(*pages::FindPage("CSPSFormView"), model, nullptr, &link_);
    form->resize(1200, 800);
    form->show();
    // The page reads the drive's ratio as it opens, disabled meanwhile.
    EXPECT_TRUE(ServeUntil([&] { return !form->transferring(); }));
    QApplication::processEvents();
    return form;
  }
  static QWidget* Control(SettingForm& form, int id) { return kit::FindControl(&form, id); }
  static QString LabelText(SettingForm& form, int id) {
    auto* l = qobject_cast<QLabel*>(Control(form, id));
    return l ? l->text() : QString();
  }
  // Clicks a run button and waits until the drive saw `requests` requests.
  void Click(SettingForm& form, int id, std::size_t requests) {
    auto* b = qobject_cast<QAbstractButton*>(Control(form, id));
    ASSERT_NE(b, nullptr) << id;
    b->click();
    ASSERT_TRUE(ServeUntil([&] { return Requests().size() >= requests; }));
  }
};

// Every run control is on the page, the ratio stands right of its caption
// on the same row, and the captions follow the language.
TEST_F(TuningFormTest, RunControlsStandOnEveryModelInBothLanguages) {
  for (uint8_t language : {uint8_t{0}, uint8_t{1}}) {
    g_LanguageType = language;
    testsupport::LoadLanguageRows('S', language);
    for (uint16_t model : {0, 1, 2}) {
      SCOPED_TRACE(std::to_string(model) + " " + std::to_string(language));
      NewServoProject(model);
      auto form = Show(model);
      for (int id : {servo::kTuneServoOn, servo::kTuneServoOff, servo::kTuneForward, servo::kTuneReverse}) {
        QWidget* w = Control(*form, id);
        ASSERT_NE(w, nullptr) << id;
        EXPECT_TRUE(w->isVisible()) << id;
        EXPECT_TRUE(w->isEnabled()) << id;
      }
      EXPECT_NE(qobject_cast<HoldButton*>(Control(*form, servo::kTuneForward)), nullptr);
      EXPECT_EQ(qobject_cast<QAbstractButton*>(Control(*form, servo::kTuneForward))->text(),
                language == 0 ? U("正向辨识") : QStringLiteral("FWD Tuning"));
      EXPECT_EQ(LabelText(*form, servo::kTuneStatus),
                language == 0 ? U("未开始辨识!") : QStringLiteral("Not start identification!"));
      EXPECT_EQ(LabelText(*form, servo::kTuneRatioText), "0%");
      QWidget* caption = Control(*form, 1117);
      QWidget* ratio = Control(*form, servo::kTuneRatioText);
      ASSERT_TRUE(caption && ratio);
      const QRect c = caption->geometry(), r = ratio->geometry();
      EXPECT_GE(r.left(), c.right());
      EXPECT_LT(std::abs(r.center().y() - c.center().y()), c.height());
      EXPECT_EQ(Control(*form, 2210)->isVisible(), model != 2);
    }
  }
}

// Servo ON locks the lists and shows the running status; Servo OFF sends
// the servo-off command and frees them.
TEST_F(TuningFormTest, ServoOnLocksTheListsUntilServoOff) {
  drive_.SetRegister(0x0229, 0);
  auto form = Show(0);
  auto* angle = qobject_cast<QComboBox*>(Control(*form, servo::kTuneAngleMode));
  ASSERT_NE(angle, nullptr);
  angle->setCurrentIndex(1);
  form->page().Select(servo::kTuneAngleMode, 1);
  Clear();
  Click(*form, servo::kTuneServoOn, 4);
  ASSERT_TRUE(ServeUntil([&] { return LabelText(*form, servo::kTuneStatus) == U("正在辨识中..."); }));
  EXPECT_FALSE(angle->isEnabled());
  EXPECT_EQ(Describe(Requests()).substr(0, Describe({pagetest::Read(0x03B0)}).size()),
            Describe({pagetest::Read(0x03B0)}));
  EXPECT_FALSE(Control(*form, servo::kTuneInertiaType)->isEnabled());
  EXPECT_EQ(g_MotorTuneServoOn.load(), 1);
  drive_.SetRegister(0x0229, 1);
  Clear();
  Click(*form, servo::kTuneServoOff, 1);
  ASSERT_TRUE(ServeUntil([&] { return angle->isEnabled(); }));
  // (a poll of the running identification may come before it on a slow machine)
  const std::vector<pagetest::Request> sent = Requests();
  EXPECT_NE(std::find(sent.begin(), sent.end(), Write(0x0063, 2)), sent.end());
  EXPECT_EQ(angle->currentIndex(), 0);
  EXPECT_EQ(g_MotorTuneServoOn.load(), 0);
}

// Closing the view during a run switches the servo off and frees it.
TEST_F(TuningFormTest, ClosingDuringARunSwitchesTheServoOff) {
  drive_.SetRegister(0x0229, 0);
  auto form = Show(1);
  form->page().Select(servo::kTuneInertiaType, 1);
  Clear();
  Click(*form, servo::kTuneServoOn, 4);
  ASSERT_TRUE(ServeUntil([] { return g_MotorTuneServoOn.load() == 1; }));
  Clear();
  form.reset();
  EXPECT_EQ(Describe(Requests()), Describe({Write(0x0063, 2)}));
  EXPECT_EQ(g_MotorTuneServoOn.load(), 0);
}

}  // namespace
