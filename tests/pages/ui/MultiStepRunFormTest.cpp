// The multi-step position form's run buttons offscreen: their captions in
// both languages, enabled as the run state says (Servo ON alone at first,
// Servo OFF and Start once the servo is on, Stop in Start's place while a
// run goes), and a close of the form with the servo on switches it off.
#include "pages/PageTestSupport.h"

#include "controls/base/ControlLanguage.h"
#include "controls/base/FormKit.h"
#include "core/ServoOn.h"
#include "pages/engine/ui/SettingForm.h"
#include "pages/servo/model/MultiStepRun.h"
#include "support/ServeUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace multisteprunform {
namespace {

using pagesui::SettingForm;
using namespace pages::servo;

class MultiStepRunFormTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    NewServoProject(0);
    drive_.SetRegister(0x0064, 0);
    drive_.SetRegister(0x01F9, 1);
    SetControlLanguageSource([] { return static_cast<int>(g_LanguageType.load()); });
  }
  void TearDown() override {
    SetControlLanguageSource(nullptr);
    runtime::ClearServoOwnership();
    PageTest::TearDown();
  }
  std::unique_ptr<SettingForm> Form() {
    auto form = std::make_unique<SettingForm>(*pages::FindPage("CSMPFormView"), g_DeviceModelCode.load(), nullptr,
                                              &link_);
    form->resize(1400, 900);
    form->show();
    QApplication::processEvents();
    return form;
  }
  static QAbstractButton* Button(SettingForm& form, int id) {
    return qobject_cast<QAbstractButton*>(kit::FindControl(&form, id));
  }
  // Enabled (1), disabled (0) or hidden (-1), for Servo ON, Servo OFF,
  // Start and Stop.
  static std::vector<int> Faces(SettingForm& form) {
    std::vector<int> out;
    for (int id : {kMultiStepServoOn, kMultiStepServoOff, kMultiStepStart, kMultiStepStop}) {
      QAbstractButton* b = Button(form, id);
      out.push_back(b == nullptr || !b->isVisible() ? -1 : b->isEnabled() ? 1 : 0);
    }
    return out;
  }
  static void Click(SettingForm& form, int id) {
    QAbstractButton* b = Button(form, id);
    ASSERT_NE(b, nullptr) << id;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  static MultiStepRun& Run(SettingForm& form) { return *dynamic_cast<MultiStepRun*>(form.page().extension()); }
};

TEST_F(MultiStepRunFormTest, CaptionsInBothLanguages) {
  struct Case {
    uint8_t language;
    std::vector<const char*> captions;
  };
  const Case cases[] = {{0, {"伺服ON", "伺服OFF", "启 动", "停 止"}}, {1, {"Servo ON", "Servo OFF", "Start", "Stop"}}};
  for (const Case& c : cases) {
    g_LanguageType = c.language;
    auto form = Form();
    int k = 0;
    for (int id : {kMultiStepServoOn, kMultiStepServoOff, kMultiStepStart, kMultiStepStop}) {
      QAbstractButton* b = Button(*form, id);
      ASSERT_NE(b, nullptr) << id;
      EXPECT_EQ(b->text(), U(c.captions[static_cast<std::size_t>(k++)])) << id;
    }
  }
}

TEST_F(MultiStepRunFormTest, ButtonsFollowTheRunStateAndTheCloseSwitchesTheServoOff) {
  auto form = Form();
  // Servo OFF, a stop, is live in every state.
  EXPECT_EQ(Faces(*form), (std::vector<int>{1, 1, 0, -1}));
  // Download, then Servo ON: Servo OFF and Start take over.
  QSignalSpy ended(form.get(), &SettingForm::transferEnded);
  Click(*form, kMultiStepDownload);
  ASSERT_TRUE(ended.wait(60000));
  ASSERT_TRUE(Run(*form).paramsDownloaded());
  Click(*form, kMultiStepServoOn);
  ASSERT_TRUE(Run(*form).Flush());
  ASSERT_EQ(Run(*form).state(), MultiStepRun::State::Ready);
  QApplication::processEvents();
  EXPECT_EQ(Faces(*form), (std::vector<int>{0, 1, 1, -1}));
  // The Download is refused while the page holds the servo: nothing sent.
  drive_.ClearRequests();
  QSignalSpy refused(form.get(), &SettingForm::transferEnded);
  Click(*form, kMultiStepDownload);
  ASSERT_TRUE(!refused.isEmpty() || refused.wait(60000));
  EXPECT_TRUE(drive_.Requests().empty()) << pagetest::Describe(drive_.Requests());
  // Start: Stop stands in Start's place, Servo ON waits.
  Click(*form, kMultiStepStart);
  ASSERT_TRUE(Run(*form).Flush());
  QApplication::processEvents();
  EXPECT_EQ(Faces(*form), (std::vector<int>{0, 1, -1, 1}));
  EXPECT_EQ(Button(*form, kMultiStepStop)->x(), Button(*form, kMultiStepStart)->x()) << "one place for both";
  // The form goes while the run goes: the drive is switched off.
  drive_.ClearRequests();
  form.reset();
  EXPECT_EQ(drive_.Register(0x0064), 0);
  EXPECT_EQ(g_MultiStepServoOn.load(), 0);
}

}  // namespace
}  // namespace multisteprunform
