// The inverter list page in the real main window: opened from the project
// tree over the built parameter database, whole or by the group its tree
// item presets, in both languages, with no cut caption and a picture of it.
#include "app/ui/App.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PageFrames.h"
#include "app/ui/ProjTreeView.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/RuntimeFlags.h"
#include "params/inverter/ui/CIParaFormView.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "project/ProjectStore.h"
#include "support/FormDriver.h"
#include "support/MainWindowTest.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class ParamListShell : public testsupport::MainWindowTest {
 protected:
  void TearDown() override {
    MainWindowTest::TearDown();
    g_ParamGroupFilter = 0;
  }
  bool Start(int language) {
    return MainWindowTest::Start(language, [](CDbInterface* db, const QString&) { paramsui::RegisterParamPages(db); });
  }
  // The parameter-list items of the tree (kind 19), in tree order.
  QList<QTreeWidgetItem*> ListItems() { return ItemsOfKind(19); }
};

TEST_F(ParamListShell, TheListOpensFromTheTreeWholeAndByGroup) {
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(Start(language));
    frame().resize(1400, 900);
    frame().show();
    frame().CloseAllDocuments();
    runtime::ClearPageOpenFlags();
    g_ProductLine.store(1);
    g_DeviceModelCode.store(100);
    g_DriveSoftwareVersion.store(533);
    g_DriveSoftwareSubVersion.store(6000);
    g_DeviceName = QStringLiteral("dev");
    frame().BuildProjectTree();
    const QList<QTreeWidgetItem*> items = ListItems();
    ASSERT_EQ(items.size(), 1);
    frame().tree()->OpenItemPage(items.front());
    ui::CChildFrame* page = frame().ActivePage();
    ASSERT_NE(page, nullptr);
    page->resize(1200, 720);
    QApplication::processEvents();
    auto* view = qobject_cast<paramsui::CIParaFormView*>(page->activeForm());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->listView()->model()->rowCount(), 496);
    const auto cuts = form::CutCaptions(*view);
    EXPECT_TRUE(cuts.empty()) << form::Describe(cuts);
    const QString out = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/../screenshots");
    QDir().mkpath(out);
    EXPECT_TRUE(view->grab().save(out + (language == 0 ? QStringLiteral("/velmora-page-CIParaFormView-100-zh.png")
                                                       : QStringLiteral("/velmora-page-CIParaFormView-100-en.png"))));

    // Model 200's tree has an item per group, which presets its group:
    // only that group's rows.
    frame().CloseAllDocuments();
    runtime::ClearPageOpenFlags();
    g_DeviceModelCode.store(200);
    frame().BuildProjectTree();
    const QList<QTreeWidgetItem*> groups = ListItems();
    ASSERT_GE(groups.size(), 2);
    frame().tree()->OpenItemPage(groups.back());
    auto* group = qobject_cast<paramsui::CIParaFormView*>(frame().ActivePage()->activeForm());
    ASSERT_NE(group, nullptr);
    const int filter = group->page().groupFilter();
    EXPECT_GE(filter, 1);
    params::list::ParamList& l = group->page().list();
    ASSERT_GT(l.RowCount(), 0);
    for (int r = 0; r < l.RowCount(); ++r) EXPECT_EQ(l.table().Group(l.Record(r)), QString::number(filter));
    // Another group's item opens a page of its own group; the first page
    // keeps its filter and its rows.
    const int firstRows = l.RowCount();
    frame().tree()->OpenItemPage(groups[groups.size() - 2]);
    auto* other = qobject_cast<paramsui::CIParaFormView*>(frame().ActivePage()->activeForm());
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, group);
    EXPECT_NE(other->page().groupFilter(), filter);
    EXPECT_EQ(group->page().groupFilter(), filter);
    EXPECT_EQ(l.RowCount(), firstRows);
    frame().CloseAllDocuments();
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().close();
    app.reset();
  }
  EXPECT_EQ(rec.count(), 0u) << rec.texts().join(QStringLiteral(" | ")).toStdString();
}

}  // namespace
