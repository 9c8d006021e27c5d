// The setting pages in the real main window: opened from the project tree
// of each inverter model, in the frame and tabs the shell gives them, with
// every control their model shows, no cut caption in either language, and
// a picture of each page for a person to look at.
#include "app/model/PageKinds.h"
#include "app/ui/App.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PageFrames.h"
#include "app/ui/ProjTreeView.h"
#include "controls/base/FormKit.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "pages/engine/ui/SettingForm.h"
#include "pages/engine/ui/SettingPagesRegistry.h"
#include "pages/catalogue/model/Catalogue.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "project/ProjectStore.h"
#include "support/FormDriver.h"
#include "support/MainWindowTest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class SettingPageShell : public testsupport::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    pagesui::RegisterSettingPages(pages::AllPages());
  }
};

// Checks one form of an open page: its controls, its captions, its picture.
void CheckForm(QWidget* w, uint16_t model, const QString& shotName) {
  auto* form = qobject_cast<pagesui::SettingForm*>(w);
  ASSERT_NE(form, nullptr) << (w ? w->objectName().toStdString() : std::string("no form"));
  ASSERT_NE(pages::FindPage(form->objectName().toStdString()), nullptr);
  EXPECT_EQ(form->page().model(), model);
  for (int id : form->page().ControlIds()) {
    QWidget* c = kit::FindControl(form, id);
    ASSERT_NE(c, nullptr) << form->objectName().toStdString() << " control " << id;
    EXPECT_EQ(c->isVisible(), form->page().Visible(id)) << id;
  }
  const std::vector<form::CutCaption> cuts = form::CutCaptions(*form);
  EXPECT_TRUE(cuts.empty()) << form->objectName().toStdString() << ": " << form::Describe(cuts);
  const QString out = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/../screenshots");
  QDir().mkpath(out);
  EXPECT_TRUE(form->grab().save(out + QStringLiteral("/") + shotName));
}

TEST_F(SettingPageShell, PagesOpenFromTheTreeWithTheirControls) {
  struct Case {
    uint16_t model;
    int kind;
    QStringList forms;  // single form or tabs, in order
  } cases[] = {
      {100,
       53,
       {"CIMSPTOLFormView", "CIMSPTPLFormView", "CIMSPTOHFormView", "CIMSPTSWFormView", "CIMSPTZCDFormView",
        "CIMSPTOPFormView"}},
      {107, 53, {"CIMSPTOLFormView", "CIMSPTOHFormView", "CIMSPTSWFormView", "CIMSPTZCDFormView", "CIMSPTOPFormView"}},
      {100, 51, {"CIMSSRFormView"}},
      {100, 50, {"CIMSTCTGFormView", "CIMSTCDMGFormView", "CIMSTCETLFormView", "CIMSTCRTLFormView"}},
      {200, 51, {"CIMSSRFormView"}},
      {200, 50, {"CIMSTCTGFormView"}},
      // The control-mode page has its own node at the end of the settings group.
      {100, 49, {"CIMSCFormView"}},
      {107, 49, {"CIMSCFormView"}},
      {200, 49, {"CIMSCFormView"}},
  };
  for (int language : {0, 1}) {
    ASSERT_TRUE(Start(language));
    frame().resize(1400, 900);
    frame().show();
    const char* suffix = language == 0 ? "-zh.png" : "-en.png";
    for (const Case& c : cases) {
      SCOPED_TRACE("model " + std::to_string(c.model) + " kind " + std::to_string(c.kind));
      frame().CloseAllDocuments();
      runtime::ClearPageOpenFlags();
      ui::CChildFrame* page = OpenPageOfKind(1, c.model, c.kind);
      ASSERT_NE(page, nullptr);
      page->resize(1000, 720);
      QApplication::processEvents();
      QStringList forms;
      if (page->tabs()) {
        for (int t = 0; t < page->tabs()->count(); ++t) {
          page->tabs()->setCurrentIndex(t);
          QApplication::processEvents();
          QWidget* w = page->tabs()->widget(t);
          forms << w->objectName();
          CheckForm(
              w, c.model,
              QStringLiteral("velmora-page-%1-%2%3").arg(w->objectName()).arg(c.model).arg(QLatin1String(suffix)));
        }
      } else {
        QWidget* w = page->activeForm();
        forms << w->objectName();
        CheckForm(w, c.model,
                  QStringLiteral("velmora-page-%1-%2%3").arg(w->objectName()).arg(c.model).arg(QLatin1String(suffix)));
      }
      EXPECT_EQ(forms, c.forms);
    }
    frame().CloseAllDocuments();
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().close();
    app.reset();
  }
  EXPECT_EQ(rec.count(), 0u) << rec.texts().join(QStringLiteral(" | ")).toStdString();
}

}  // namespace
