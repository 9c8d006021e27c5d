// The electronic cam page in the real main window: opened from the servo
// tree (kind 84) in both languages, with its list and three charts and no
// cut caption; opening it leaves other pages' unsaved changes flagged; a
// changed table asks before the page's frame closes, and Cancel keeps it.
#include "app/ui/App.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PageFrames.h"
#include "app/ui/ProjTreeView.h"
#include "cam/ui/CEcamFormView.h"
#include "cam/ui/CamPagesRegistry.h"
#include "controls/CListCtrlEx.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "project/CORVANProject.h"
#include "project/ProjectStore.h"
#include "support/FormDriver.h"
#include "support/MainWindowTest.h"

#include <QApplication>
#include <QPointer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class CamPageShell : public testsupport::MainWindowTest {
 protected:
  void TearDown() override {
    MainWindowTest::TearDown();
    g_ProjectBlock.m_bProjectOpen = 0;
    g_ProjectModified = 0;
  }
  bool Start(int language) {
    return MainWindowTest::Start(language,
                                 [this](CDbInterface*, const QString&) { camui::RegisterCamPages(&app->profile()); });
  }
  ui::CChildFrame* OpenPage() { return OpenPageOfKind(0, 0, 84); }
};

TEST_F(CamPageShell, OpensFromTheServoTreeAndAsksBeforeAChangedTableGoes) {
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(Start(language));
    frame().resize(1200, 800);
    frame().show();
    g_ProjectModified = 1;  // another page's change, not yet saved
    QPointer<ui::CChildFrame> page = OpenPage();
    ASSERT_NE(page, nullptr);
    page->resize(1000, 640);
    QApplication::processEvents();
    auto* form = qobject_cast<camui::CEcamFormView*>(page->activeForm());
    ASSERT_NE(form, nullptr) << page->activeForm()->objectName().toStdString();
    EXPECT_EQ(g_PageOpenECAM.load(), 1);
    EXPECT_EQ(g_ProjectModified.load(), 1);
    for (int id : {1000, 1001, 1002, 1003}) {
      ASSERT_NE(form::Find<QWidget>(*form, id), nullptr) << id;
      EXPECT_TRUE(form::Find<QWidget>(*form, id)->isVisible()) << id;
    }
    ListCtrlEx::CListCtrlEx* list = form->list();
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("1"));
    EXPECT_EQ(list->GetItemText(0, 1), QStringLiteral("0"));
    EXPECT_EQ(list->GetItemText(0, 2), QStringLiteral("0"));
    EXPECT_EQ(list->Rows().ColumnCount(), 3);
    EXPECT_TRUE(form::CutCaptions(*form).empty()) << form::Describe(form::CutCaptions(*form));
    if (language == 1) {
      EXPECT_TRUE(form::ChineseCaptions(*form).empty());
    }
    EXPECT_TRUE(form::SaveScreenshot(frame(), language == 0 ? QStringLiteral("velmora-ecam-page-zh.png")
                                                            : QStringLiteral("velmora-ecam-page-en.png")));

    // A fresh page closes without a question once; a changed one asks.
    form->OnCommand(32859);  // Add single row, by its second id
    ASSERT_EQ(list->GetItemCount(), 2);
    rec.Clear();
    rec.Answer(msg::kIdCancel);
    page->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(g_PageOpenECAM.load(), 1);
    EXPECT_EQ(rec.texts(), QStringList{language == 0 ? QString::fromUtf8("是否保存当前数据")
                                                     : QStringLiteral("Save current data or not?")});
    EXPECT_EQ(g_ProjectModified.load(), 1);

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
    EXPECT_EQ(g_PageOpenECAM.load(), 0);
    EXPECT_EQ(rec.count(), 1u) << rec.texts().join(u'|').toStdString();
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().close();
    app.reset();
  }
}

}  // namespace
