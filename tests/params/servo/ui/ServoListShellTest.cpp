// The servo list page in the real main window: opened from the project tree
// over the built parameter database for each servo model, in both
// languages, with no cut caption and a picture of it.
#include "app/ui/App.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PageFrames.h"
#include "app/ui/ProjTreeView.h"
#include "core/AppGlobals.h"
#include "params/core/ParamTableLoad.h"
#include "core/DeviceModels.h"
#include "core/RuntimeFlags.h"
#include "params/inverter/ui/CIParaFormView.h"
#include "params/servo/ui/CSParaFormView.h"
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

class ServoListShell : public testsupport::MainWindowTest {
 protected:
  bool Start(int language) {
    return MainWindowTest::Start(language, [](CDbInterface* db, const QString&) { paramsui::RegisterParamPages(db); });
  }
  // The parameter-list items of the tree (kind 19), in tree order.
  QList<QTreeWidgetItem*> ListItems() { return ItemsOfKind(19); }
};

TEST_F(ServoListShell, TheServoListOpensFromTheTreeForEachModel) {
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(Start(language));
    frame().resize(1400, 900);
    frame().show();
    for (uint16_t model : {uint16_t{0}, uint16_t{1}, uint16_t{2}}) {
      SCOPED_TRACE(model);
      frame().CloseAllDocuments();
      runtime::ClearPageOpenFlags();
      g_ProductLine.store(0);
      g_DeviceModelCode.store(model);
      g_DriveSoftwareVersion.store(120);
      g_DeviceName = QStringLiteral("dev");
      // The project's image holds the model's defaults, as after opening it.
      ASSERT_NE(app->db(), nullptr);
      ASSERT_EQ(paramimage::LoadParameterTable(*app->db()).status, paramimage::LoadStatus::Loaded);
      frame().BuildProjectTree();
      const QList<QTreeWidgetItem*> items = ListItems();
      ASSERT_EQ(items.size(), 1);
      frame().tree()->OpenItemPage(items.front());
      ui::CChildFrame* page = frame().ActivePage();
      ASSERT_NE(page, nullptr);
      page->resize(1200, 720);
      QApplication::processEvents();
      auto* view = qobject_cast<paramsui::CSParaFormView*>(page->activeForm());
      ASSERT_NE(view, nullptr);
      ASSERT_TRUE(view->page().loaded());
      const int records = view->page().table().RecordCount();
      EXPECT_GT(records, 0);
      EXPECT_EQ(view->listView()->model()->rowCount(), records);
      EXPECT_EQ(view->listView()->model()->columnCount(), 10);
      // Each value shows its record's default: the image and the list agree.
      const params::list::ParamList& l = view->page().list();
      int shown = 0;
      for (int r = 0; r < l.RowCount(); ++r) {
        const QString def = l.Cell(r, 8);
        if (def == u"—" || def == u"-" || l.Code(r) == u"So-14") continue;
        EXPECT_EQ(l.Cell(r, 3), def) << l.Code(r).toStdString();
        ++shown;
      }
      EXPECT_GT(shown, 0);
      const auto cuts = form::CutCaptions(*view);
      EXPECT_TRUE(cuts.empty()) << form::Describe(cuts);
      const QString out = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/../screenshots");
      QDir().mkpath(out);
      EXPECT_TRUE(view->grab().save(out + QStringLiteral("/velmora-page-CSParaFormView-%1-%2.png")
                                              .arg(model)
                                              .arg(language == 0 ? QStringLiteral("zh") : QStringLiteral("en"))));
    }
    frame().CloseAllDocuments();
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().close();
    app.reset();
  }
  EXPECT_EQ(rec.count(), 0u) << rec.texts().join(QStringLiteral(" | ")).toStdString();
}

}  // namespace
