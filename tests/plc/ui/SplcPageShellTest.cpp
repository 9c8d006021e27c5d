// The built-in PLC page in the real main window: opened from the servo
// tree (model 0) in both languages, with its controls and no cut caption;
// the close question of its frame, and the same question when the project
// closes, where Cancel keeps the page and the project.
#include "app/ui/App.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PageFrames.h"
#include "app/ui/ProjTreeView.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "plc/ui/CMenuEdit.h"
#include "plc/ui/CSPLCFormView.h"
#include "plc/ui/PlcPagesRegistry.h"
#include "project/CORVANProject.h"
#include "support/FormDriver.h"
#include "support/MainWindowTest.h"
#include "support/WidgetTestUtil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class SplcPageShell : public testsupport::MainWindowTest {
 protected:
  void TearDown() override {
    MainWindowTest::TearDown();
    g_ProjectBlock.m_bProjectOpen = 0;
    g_ProjectModified = 0;
  }
  bool Start(int language) {
    return MainWindowTest::Start(language,
                                 [this](CDbInterface*, const QString&) { plcui::RegisterPlcPages(&app->profile()); });
  }
  // The page of the servo tree's built-in PLC node, opened.
  ui::CChildFrame* OpenPage() { return OpenPageOfKind(0, 0, 88); }
};

TEST_F(SplcPageShell, OpensFromTheServoTreeAndAsksBeforeItGoes) {
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(Start(language));
    frame().resize(1200, 800);
    frame().show();
    QPointer<ui::CChildFrame> page = OpenPage();
    ASSERT_NE(page, nullptr);
    page->resize(900, 600);
    QApplication::processEvents();
    auto* form = qobject_cast<CSPLCFormView*>(page->activeForm());
    ASSERT_NE(form, nullptr) << page->activeForm()->objectName().toStdString();
    EXPECT_EQ(g_PageOpenSPLC.load(), 1);
    for (int id : {1849, 1850, 1851, 2141, 2140, 1852, 1095, 1019}) {
      ASSERT_NE(form::Find<QWidget>(*form, id), nullptr) << id;
      EXPECT_TRUE(form::Find<QWidget>(*form, id)->isVisible()) << id;
    }
    EXPECT_TRUE(form::CutCaptions(*form).empty()) << form::Describe(form::CutCaptions(*form));
    EXPECT_TRUE(form::SaveScreenshot(frame(), language == 0 ? QStringLiteral("velmora-splc-page-zh.png")
                                                            : QStringLiteral("velmora-splc-page-en.png")));

    // Unsaved work: closing the page asks, Cancel keeps it.
    wtest::Type(form->editor(), QStringLiteral("LD B1"));
    rec.Clear();
    rec.Answer(msg::kIdCancel);
    page->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(frame().ActivePage(), page.data());
    EXPECT_EQ(g_PageOpenSPLC.load(), 1);
    EXPECT_EQ(rec.texts(), QStringList{language == 0 ? QString::fromUtf8("是否保存当前程序?")
                                                     : QStringLiteral("Save current program or not?")});

    // The project closing asks the page first: Cancel keeps page and project.
    g_ProjectBlock.m_bProjectOpen = 1;
    g_ProjectModified = 0;
    rec.Clear();
    rec.Answer(msg::kIdCancel);
    EXPECT_FALSE(frame().QueryCloseProject());
    EXPECT_FALSE(page.isNull());
    EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 1);
    EXPECT_EQ(rec.count(), 1u);
    // No: the project closes with the page, asked once.
    rec.Clear();
    rec.Answer(msg::kIdNo);
    EXPECT_TRUE(frame().QueryCloseProject());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(g_PageOpenSPLC.load(), 0);
    EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 0);
    EXPECT_EQ(rec.count(), 1u) << rec.texts().join(u'|').toStdString();
    EXPECT_TRUE(g_pProject->m_strPlcProgramPath.isEmpty());
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().close();
    app.reset();
  }
}

}  // namespace
