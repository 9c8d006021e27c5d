// The oscilloscope page in the real main window: opened from the project
// tree of servo 0 and 2 and models 100, 106 and 200, in both languages,
// with the family's channel objects from the built database, no cut
// caption, and a picture of each for a person to look at.
#include "app/ui/App.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PageFrames.h"
#include "app/ui/ProjTreeView.h"
#include "controls/base/FormKit.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "project/ProjectStore.h"
#include "scope/ui/ScopeForm.h"
#include "support/FormDriver.h"
#include "support/MainWindowTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Fixture for the page tests: each test gets the main window harness of the base class, with the
// scope forms registered on top before its body runs.
class ScopeShell : public testsupport::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    scope::RegisterScopeForms();
  }
};

TEST_F(ScopeShell, PageOpensFromTheTreeOfEveryFamily) {
  struct Case {
    uint16_t model;
    uint8_t line;
    int objects;
    const char* firstObject[2];  // Chinese, English
  } cases[] = {
      {0, 0, 13, {"0:U相电流", "0:U-phase current"}},     {2, 0, 13, {"0:U相电流", "0:U-phase current"}},
      {100, 1, 23, {"0:输出频率", "0:Output frequency"}}, {106, 1, 23, {"0:输出频率", "0:Output frequency"}},
      {200, 1, 7, {"0:电机转速", "0:Motor speed"}},
  };
  for (int language : {0, 1}) {
    ASSERT_TRUE(Start(language));
    frame().resize(1400, 900);
    // Qt's isVisible() is true only when every ancestor is shown too, so the visibility check
    // below needs the frame on screen.
    frame().show();
    for (const Case& c : cases) {
      SCOPED_TRACE("model " + std::to_string(c.model) + " language " + std::to_string(language));
      // Each model starts with no document open and no page-open flag left by the previous one.
      frame().CloseAllDocuments();
      runtime::ClearPageOpenFlags();
      ui::CChildFrame* page = OpenPageOfKind(c.line, c.model, 17);
      ASSERT_NE(page, nullptr);
      page->resize(1250, 720);
      // Handles the pending resize and layout events, so that the caption check and the picture
      // see the page at its new size.
      QApplication::processEvents();
      auto* form = qobject_cast<scope::CIOSCFormView*>(page->activeForm());
      ASSERT_NE(form, nullptr) << (page->activeForm() ? page->activeForm()->objectName().toStdString() : "none");
      EXPECT_EQ(form->page().model(), c.model);
      auto* objects = form::Find<QComboBox>(*form, 1162);
      ASSERT_EQ(objects->count(), c.objects);
      EXPECT_EQ(objects->itemText(0), QString::fromUtf8(c.firstObject[language]));
      // Shown for models 0, 2 and 100, hidden for 106 and 200.
      EXPECT_EQ(kit::FindControl(form, 1085)->isVisible(), c.model <= 2 || c.model == 100);
      EXPECT_EQ(kit::FindControl(form, 1169)->isEnabled(), c.model != 200);
      const std::vector<form::CutCaption> cuts = form::CutCaptions(*form);
      EXPECT_TRUE(cuts.empty()) << form::Describe(cuts);
      const QString out = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/../screenshots");
      QDir().mkpath(out);
      EXPECT_TRUE(form->grab().save(
          out + QStringLiteral("/velmora-scope-%1-%2.png").arg(c.model).arg(language == 0 ? "zh" : "en")));
    }
    frame().CloseAllDocuments();
    // Set before the close, so a question raised by it is answered No.
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().close();
    app.reset();
  }
  // Checked after both languages, so a message recorded in either pass fails the test and its text
  // is printed.
  EXPECT_EQ(rec.count(), 0u) << rec.texts().join(QStringLiteral(" | ")).toStdString();
}

}  // namespace
