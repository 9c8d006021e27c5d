// The shell opens the monitor pages by their form class: each class gives
// its view for the project's product line, and the empty form where the
// page does not serve the line.
#include "MonitorUiSupport.h"

#include "app/pageview/ui/FormRegistry.h"
#include "monitor/ui/AlarmForm.h"
#include "monitor/ui/MonitorPagesRegistry.h"
#include "controls/CReportCtrl.h"
#include "monitor/ui/StatusForms.h"

namespace {

using namespace monitoruitest;

TEST_F(MonitorUiTest, TheFormClassesGiveThePagesOfTheirProductLine) {
  monitorui::RegisterMonitorPages();
  const struct {
    uint8_t line;
    uint16_t model;
    const char* formClass;
    const char* viewClass;  // nullptr: the empty form
  } cases[] = {
      {1, 106, "CISSFormView", "monitorui::CISSFormView"}, {0, 0, "CISSFormView", nullptr},
      {0, 2, "CSSSFormView", "monitorui::CSSSFormView"},   {1, 100, "CSSSFormView", nullptr},
      {1, 200, "CIARFormView", "monitorui::CIARFormView"}, {0, 1, "CIARFormView", "monitorui::CIARFormView"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.formClass) + " line " + std::to_string(c.line));
    Project(c.line, c.model);
    std::unique_ptr<QWidget> w(pageview::CreateForm(QString::fromLatin1(c.formClass), nullptr));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), QString::fromLatin1(c.formClass));
    if (c.viewClass) {
      EXPECT_STREQ(w->metaObject()->className(), c.viewClass);
    } else {
      EXPECT_TRUE(w->property("emptyForm").toBool());
    }
  }
  // The alarm page takes the layout of the project's line and model.
  Project(1, 200);
  std::unique_ptr<QWidget> w(pageview::CreateForm(QStringLiteral("CIARFormView"), nullptr));
  auto* alarms = qobject_cast<monitorui::CIARFormView*>(w.get());
  ASSERT_NE(alarms, nullptr);
  EXPECT_EQ(alarms->page().layout(), monitor::AlarmLayout::Inverter);
  EXPECT_EQ(alarms->page().model(), 200);
  EXPECT_EQ(alarms->protectionList()->Rows().RowCount(), 5);
}

}  // namespace
