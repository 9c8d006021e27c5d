// The servo IO terminal page offscreen over the fake drive: the state field
// beside each terminal follows its function list; the mode buttons start
// the monitor (fields painted by level) and forcing (force buttons shown,
// a click writes the force mask), Exit and closing the page release.
#include "pages/PageTestSupport.h"

#include "controls/base/CButtonST.h"
#include "controls/base/CWEComboBox.h"
#include "controls/base/ControlLanguage.h"
#include "controls/base/FormKit.h"
#include "pages/engine/ui/SettingForm.h"
#include "pages/servo/model/IoTerminal.h"
#include "support/LanguageRows.h"
#include "support/ServeUntil.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace servoioformtest {
namespace {

using pagesui::SettingForm;
using pagetest::Request;
using pagetest::Write;
namespace io = pages::servo::io;

class ServoIoFormTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // The source is a function, not a value, so a later change of g_LanguageType is seen without
    // setting it again.
    SetControlLanguageSource([] { return static_cast<int>(g_LanguageType.load()); });
  }
  // The language source outlives a single test, so it is taken away before the base class cleans
  // up.
  void TearDown() override {
    SetControlLanguageSource(nullptr);
    PageTest::TearDown();
  }
  // Makes the project first, because the page is built for its model. A missing page is reported
  // with EXPECT and a null result, since ASSERT cannot be used in a function that returns a value;
  // callers must check the pointer.
  std::unique_ptr<SettingForm> Form(uint16_t model) {
    NewServoProject(model);
    const pages::PageDescriptor* spec = pages::FindPage("CSIOSetFormView");
    EXPECT_NE(spec, nullptr);
    if (spec == nullptr) return nullptr;
    auto form = std::make_unique<SettingForm>(*spec, model, nullptr, &link_);
    form->resize(1400, 900);
    form->show();
    QApplication::processEvents();
    return form;
  }
  static QWidget* Control(SettingForm& form, int id) { return kit::FindControl(&form, id); }
  static QLabel* Field(SettingForm& form, int id) { return qobject_cast<QLabel*>(Control(form, id)); }
  // Gives an invalid colour when the field is missing or paints no background. That equals none of
  // the real colours, so a comparison fails instead of crashing.
  static QColor Back(SettingForm& form, int id) {
    QLabel* l = Field(form, id);
    return l && l->autoFillBackground() ? l->palette().color(QPalette::Window) : QColor();
  }
  // Checks that the button is visible but not that it is enabled, and a disabled button ignores
  // the click. A failed ASSERT leaves only this helper, not the calling test.
  static void Click(SettingForm& form, int id) {
    auto* b = qobject_cast<QAbstractButton*>(Control(form, id));
    ASSERT_NE(b, nullptr) << id;
    ASSERT_TRUE(b->isVisible()) << id;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Looks through all recorded requests whatever their order, so clear the record first when an
  // earlier write could match.
  bool Sent(const Request& r) const {
    const std::vector<Request> all = Requests();
    return std::find(all.begin(), all.end(), r) != all.end();
  }
};

TEST_F(ServoIoFormTest, StateFieldsNameTheChosenFunctionInBothLanguages) {
  for (uint8_t language : {uint8_t{0}, uint8_t{1}}) {
    g_LanguageType = language;
    testsupport::LoadLanguageRows('S', language);
    auto form = Form(0);
    ASSERT_TRUE(form);
    QLabel* di1 = Field(*form, io::kDiStateIds[0]);
    ASSERT_NE(di1, nullptr);
    EXPECT_EQ(di1->text(), QStringLiteral("SON-I"));
    auto* list = qobject_cast<CWEComboBox*>(Control(*form, io::kDiFunctionIds[0]));
    ASSERT_NE(list, nullptr);
    // Setting the index from code does not emit activated, which Qt keeps for a user's choice, so
    // the test emits it itself. Entry 12 is then stored for DI1 and its field changes from SON-I
    // to ESP.
    list->setCurrentIndex(12);
    emit list->activated(12);
    QApplication::processEvents();
    EXPECT_EQ(g_ServoDiAssign[0], 12);
    EXPECT_EQ(di1->text(), QStringLiteral("ESP"));
    // The model's hidden terminals have no field; the legend is there.
    EXPECT_EQ(Back(*form, io::kHighPatchId), QColor::fromRgb(io::kHighColour));
    EXPECT_EQ(Back(*form, io::kLowPatchId), QColor::fromRgb(io::kLowColour));
    for (int id : io::kDiForceIds) EXPECT_FALSE(Control(*form, id)->isVisible()) << id;
  }
  // Model 2 has fewer terminals: the sixth input's field, the fifth output's force button and the
  // speed command are not built at all, whereas the force buttons above exist but are hidden.
  auto form = Form(2);
  ASSERT_TRUE(form);
  EXPECT_EQ(Control(*form, io::kDiStateIds[5]), nullptr);
  EXPECT_EQ(Control(*form, io::kDoForceIds[4]), nullptr);
  EXPECT_EQ(Control(*form, io::kSpeedCommandId), nullptr);
  EXPECT_NE(Control(*form, io::kPositionCommandId), nullptr);
}

TEST_F(ServoIoFormTest, MonitorPaintsLevelsForcingWritesAndExitReleases) {
  auto form = Form(0);
  ASSERT_TRUE(form);
  drive_.SetRegister(0x039B, 0x0002);  // DI2 high
  drive_.SetRegister(0x039D, 0x0001);  // DO1 high
  drive_.SetRegister(0x0398, 25);      // torque 2.5 %
  Click(*form, io::kMonitorButton);
  EXPECT_EQ(g_IoMonitorRunning.load(), 1);
  // The running flag is set by the click itself, but the levels arrive with a later scan, hence
  // the wait. Bit 1 of 0x0002 is DI2, at index 1; bit 0 is clear, so DI1 is painted low.
  ASSERT_TRUE(ServeUntil([&] { return Back(*form, io::kDiStateIds[1]) == QColor::fromRgb(io::kHighColour); }));
  EXPECT_EQ(Back(*form, io::kDiStateIds[0]), QColor::fromRgb(io::kLowColour));
  EXPECT_EQ(Back(*form, io::kDoStateIds[0]), QColor::fromRgb(io::kHighColour));
  EXPECT_EQ(Field(*form, io::kTorqueCommandId)->text(), QStringLiteral("25"));
  EXPECT_FALSE(Control(*form, io::kMonitorButton)->isEnabled());
  // The page's own transfers refuse while the monitor runs.
  Clear();
  Click(*form, io::kUploadButton);
  ASSERT_TRUE(ServeUntil([&] { return !Texts().isEmpty(); }));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("请先停止IO状态监控扫描！")});

  // Forcing takes the monitored levels; DO2's button forces it on.
  Clear();
  // The view takes the panel's new state on its next refresh: a user can
  // press Force once it stands enabled.
  ASSERT_TRUE(ServeUntil([&] { return Control(*form, io::kForceButton)->isEnabled(); }));
  Click(*form, io::kForceButton);
  // The flags and the buttons may change at different moments, so all three are awaited together:
  // force on, monitor off and DO2's button visible.
  ASSERT_TRUE(ServeUntil([&] {
    return g_IoForceMode.load() == 1 && g_IoMonitorRunning.load() == 0 &&
           Control(*form, io::kDoForceIds[1])->isVisible();
  })) << "forcing not entered; said: " << Texts().join(QStringLiteral(" / ")).toStdString()
      << "; monitor flag " << g_IoMonitorRunning.load() << ", force flag " << g_IoForceMode.load();
  Clear();
  Click(*form, io::kDoForceIds[1]);
  // DO2 is bit 1 of the mask, so its click writes 0x02 to register 0x2778.
  ASSERT_TRUE(ServeUntil([&] { return Sent(Write(0x2778, 0x02)); }));
  EXPECT_EQ(Back(*form, io::kDoStateIds[1]), QColor::fromRgb(io::kHighColour));

  // Drops the earlier requests, so the zero written to 0x278A must come from Exit.
  Clear();
  Click(*form, io::kExitButton);
  ASSERT_TRUE(ServeUntil([&] { return g_IoForceMode.load() == 0; }));
  EXPECT_TRUE(Sent(Write(0x278A, 0)));
  QApplication::processEvents();
  EXPECT_FALSE(Control(*form, io::kDoForceIds[1])->isVisible());
  // After the release the field shows neither level but the panel's own colour.
  EXPECT_EQ(Back(*form, io::kDoStateIds[1]), QColor::fromRgb(io::kPanelColour));
}

TEST_F(ServoIoFormTest, ClosingThePageWhileForcingReleases) {
  auto form = Form(1);
  ASSERT_TRUE(form);
  Click(*form, io::kForceButton);
  EXPECT_EQ(g_IoForceMode.load(), 1);
  // Forgets what entering force mode sent, leaving only the writes made by closing.
  Clear();
  // Nothing is waited for after this line, so the release has to be finished by the time the
  // form's destructor returns.
  form.reset();
  EXPECT_EQ(g_IoForceMode.load(), 0);
  EXPECT_EQ(g_IoMonitorRunning.load(), 0);
  std::vector<Request> writes;
  for (const Request& r : Requests()) {
    if (r.kind == Request::Kind::Write) writes.push_back(r);
  }
  // Compares order and number as well: the three registers 0x2778 to 0x277A are zeroed before
  // 0x278A, each once. Reads are left out above because only the writes matter here.
  EXPECT_EQ(writes, (std::vector<Request>{Write(0x2778, 0), Write(0x2779, 0), Write(0x277A, 0), Write(0x278A, 0)}));
}

}  // namespace
}  // namespace servoioformtest
