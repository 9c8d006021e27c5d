// The control panel and run-control forms offscreen: every control of each
// page on each model, in both languages, no caption cut; the Scan button
// runs the panel's status monitor over the fake drive and shows its values
// and lamps; a held jog button writes its end value when let go.
#include "pages/PageTestSupport.h"

#include "controls/base/CButtonST.h"
#include "controls/base/ControlLanguage.h"
#include "controls/base/FormKit.h"
#include "pages/engine/ui/SettingForm.h"
#include "pages/inverter/model/ControlPanel.h"
#include "support/FormDriver.h"
#include "support/LanguageRows.h"
#include "support/ServeUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <map>

namespace cpformtest {
namespace {

using namespace pages::inverter;
using pagesui::SettingForm;
using pagetest::Describe;
using pagetest::Read;
using pagetest::Write;

// Fixture that opens registered pages by form class name over the base fixture's fake drive and
// link. A test sets the language, calls NewProject for a model, sets registers if it needs them,
// and only then calls Form(), because the form takes its model and its link when it is built.
class ControlPanelFormTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // Registers a test leaves unset read as 0, so each test sets only the words it checks.
    drive_.SetUnknownReadsAsZero(true);
    // The lambda reads the global at each call, so a test switches the controls' language by
    // assigning g_LanguageType alone.
    SetControlLanguageSource([] { return static_cast<int>(g_LanguageType.load()); });
  }
  void TearDown() override {
    // The source is set for the whole process, not per form; without this reset it would outlive
    // the fixture and reach later tests.
    SetControlLanguageSource(nullptr);
    PageTest::TearDown();
  }
  // Looks up the page, shows it at a fixed size and returns it once any transfer begun by opening
  // has ended. An unknown class gives null, so callers assert on the result. The checks here are
  // EXPECT_ because gtest's ASSERT_ cannot be used in a function that returns a value.
  std::unique_ptr<SettingForm> Form(const char* formClass) {
    const pages::PageDescriptor* spec = pages::FindPage(formClass);
    EXPECT_NE(spec, nullptr);
    if (spec == nullptr) return nullptr;
    auto form = std::make_unique<SettingForm>(*spec, g_DeviceModelCode.load(), nullptr, &link_);
    form->resize(1400, 900);
    form->show();
    // The spy is waited on only while a transfer runs; on an idle form no signal would come and
    // the wait would last its full 60 s and fail.
    if (form->transferring()) {
      QSignalSpy ended(form.get(), &SettingForm::transferEnded);
      EXPECT_TRUE(ended.wait(60000));
    }
    // Handles pending layout and paint events, so callers measure settled sizes and positions.
    QApplication::processEvents();
    return form;
  }
  // The control is there and shown, or absent or hidden.
  static void ExpectShown(const QWidget& form, int id, bool shown) {
    // FindControl takes a non-const pointer; the cast only serves the lookup, and the form is not
    // changed here.
    QWidget* w = kit::FindControl(const_cast<QWidget*>(&form), id);
    if (shown) {
      // Guards the next line against null. It leaves this helper only, so the calling loop still
      // checks the remaining ids.
      ASSERT_NE(w, nullptr) << "control " << id;
      // Qt reports a widget visible only when its ancestors are shown too, so the form must have
      // been shown first, as Form() does.
      EXPECT_TRUE(w->isVisible()) << "control " << id;
    } else {
      EXPECT_TRUE(w == nullptr || !w->isVisible()) << "control " << id;
    }
  }
};

// Two languages by seven models give fourteen rounds, each opening both pages anew. The trace
// names the model and language of a failing round.
TEST_F(ControlPanelFormTest, EveryControlOfBothPagesOnEachModelInBothLanguages) {
  const std::vector<int> panelAlways = {
      1812, 1813, 1814, 1815, 1816, 1817, 1818, 1819,                    // commands and jog
      1826, 1827, 1845, 1846, 1847, 1848, 1849, 1850, 1844, 2555,        // parameter buttons, scan, apply
      1820, 1821, 1822, 1823, 1824, 1825, 2556,                          // edits
      1828, 1829, 1830, 1831, 1832, 1833, 1834,                          // lamps
      1835, 1836, 1837, 1838, 1841, 1843,                                // bars every model has
      1876, 1805, 1807, 1869, 1791, 1810, 1873,                          // status texts every model has
      1114, 1115, 1116, 1117, 1118, 1120, 1121, 1122, 1124, 1127, 1130, 1131, 1132, 1561, 1562, 1563, 1564,
      1565, 1566, 1567, 1568, 1569, 1570, 1571, 1572, 1573, 1574, 1589};
  // Controls shown by some models only (the panel's visibility table).
  const std::vector<int> byModel = {1119, 1806, 1588, 1123, 1871, 1575, 1576, 1577, 1578, 1579, 1125, 1811, 1585,
                                    1126, 1793, 1587, 1129, 1795, 1580, 1842, 1581, 1582, 1583, 1584, 1839, 1840,
                                    2275, 2276};
  // Leaves out 1994 and 1370, whose presence depends on the model and is checked separately below.
  const std::vector<int> runControl = {1357, 1975, 1359, 1980, 1361, 1362, 1982, 1364,
                                       1986, 1366, 1990, 1368, 1997, 1372, 1114, 2262, 2263};
  for (uint8_t language : {uint8_t{0}, uint8_t{1}}) {
    g_LanguageType = language;
    // The rows are loaded to match g_LanguageType before any form of the round is built.
    testsupport::LoadLanguageRows('I', language);
    for (uint16_t model : {100, 101, 102, 103, 104, 107, 200}) {
      SCOPED_TRACE(std::to_string(model) + (language == 0 ? " zh" : " en"));
      NewProject(model);
      {
        auto form = Form("CCPFormView");
        ASSERT_NE(form, nullptr);
        for (int id : panelAlways) ExpectShown(*form, id, true);
        // The expectation comes from PanelShows itself, so this proves that the form follows that
        // table, not that the table's entries are right.
        for (int id : byModel) ExpectShown(*form, id, PanelShows(id, model));
        // Model 104 captions its second output as the second relay.
        if (model == 104) {
          EXPECT_EQ(form::Text(*form, 1580), QStringLiteral("R L Y2"));
        }
        EXPECT_TRUE(form::CutCaptions(*form).empty()) << form::Describe(form::CutCaptions(*form));
        // The period counts whole seconds.
        EXPECT_EQ(form::Text(*form, 1589), language == 0 ? U("扫描周期(秒)") : QStringLiteral("Scan period (s)"));
        // The set-one buttons name what they set; the tips are the common ones.
        const struct {
          int id;
          const char* zh;
          const char* en;
        } sets[] = {{1846, "加速时间设置", "Acc Time Set"},
                    {1847, "减速时间设置", "Dec Time Set"},
                    {1848, "点动频率设置", "Jog Freq Set"},
                    {1849, "点动加速时间设置", "Jog Acc Time Set"},
                    {1850, "点动减速时间设置", "Jog Dec Time Set"}};
        for (const auto& b : sets) {
          auto* button = form::Find<QAbstractButton>(*form, b.id);
          ASSERT_NE(button, nullptr) << b.id;
          EXPECT_EQ(button->text(), U(language == 0 ? b.zh : b.en));
          // In Chinese each button's tip repeats its own caption; in English all five share one
          // text.
          EXPECT_EQ(button->toolTip(), language == 0 ? U(b.zh) : QStringLiteral("Common Parameter Set"));
        }
        // The six commands and Scan 84 x 32 dialog units, the jogs 83 x 30.
        for (int id : {1812, 1813, 1814, 1815, 1816, 1817, 1844}) {
          const QWidget* b = kit::FindControl(form.get(), id);
          ASSERT_NE(b, nullptr) << id;
          // With base units of 6 x 13 pixels, 84 * 6 / 4 = 126 and 32 * 13 / 8 = 52.
          EXPECT_EQ(b->size(), QSize(126, 52)) << id;
        }
        for (int id : {1818, 1819}) {
          const QWidget* b = kit::FindControl(form.get(), id);
          ASSERT_NE(b, nullptr) << id;
          // By the same base units 83 * 6 / 4 = 124.5 and 30 * 13 / 8 = 48.75, rounded to 125 and
          // 49.
          EXPECT_EQ(b->size(), QSize(125, 49)) << id;
        }
      }
      {
        auto form = Form("CISCFormView");
        ASSERT_NE(form, nullptr);
        for (int id : runControl) ExpectShown(*form, id, true);
        // False on 101 and 107, where 1994 and 1370 must be absent or hidden. Elsewhere the
        // caption says DO2, except on 104, where it says RLY2.
        const bool do2 = model != 101 && model != 107;
        ExpectShown(*form, 1994, do2);
        ExpectShown(*form, 1370, do2);
        if (do2) {
          EXPECT_EQ(form::Text(*form, 1994), model == 104 ? (language == 0 ? QStringLiteral("RLY2有效")
                                                                           : QStringLiteral("RLY2 Valid"))
                                                          : (language == 0 ? QStringLiteral("DO2有效")
                                                                           : QStringLiteral("DO2 Valid")));
        }
        EXPECT_TRUE(form::CutCaptions(*form).empty()) << form::Describe(form::CutCaptions(*form));
        // Every button 84 x 32 dialog units.
        for (int id : {1357, 1975, 1359, 1980, 1361, 1362, 1982, 1364, 1986, 1366, 1990, 1368, 1994, 1370, 1997, 1372}) {
          const QWidget* b = kit::FindControl(form.get(), id);
          // 1994 and 1370 may be absent on models 101 and 107, so a missing button is skipped; the
          // presence checks above already cover the others.
          if (b != nullptr) {
            EXPECT_EQ(b->size(), QSize(126, 52)) << id;
          }
        }
      }
    }
  }
}

TEST_F(ControlPanelFormTest, ScanShowsTheDrivesStatusAndStopEndsIt) {
  g_LanguageType = 1;
  testsupport::LoadLanguageRows('I', 1);
  NewProject(200);
  // Raw words are set before the scan starts: 4000 is to show as 40.00 and 505 as 5.05, both with
  // two decimals.
  drive_.SetRegister(0x1000, 4000);
  drive_.SetRegister(0x1005, 2);
  drive_.SetRegister(0x1013, 505);
  // 151 is to show as dashes in 1871, while the next test's 149 is shown as a number.
  drive_.SetRegister(0x101D, 151);
  drive_.SetRegister(0x100C, 0x0001);
  auto form = Form("CCPFormView");
  ASSERT_NE(form, nullptr);
  auto* scan = form::Find<QAbstractButton>(*form, kCpScan);
  ASSERT_NE(scan, nullptr);
  EXPECT_EQ(scan->text(), QStringLiteral("Scan"));
  QTest::mouseClick(scan, Qt::LeftButton);
  // The monitor's values arrive while events are served. The checks that follow do not wait, so
  // they count on the other texts and lamps being there once 1876 is filled.
  ASSERT_TRUE(ServeUntil([&] { return form::Text(*form, 1876) == QStringLiteral("40.00"); }));
  EXPECT_EQ(scan->text(), QStringLiteral("Stop"));
  EXPECT_EQ(form::Text(*form, 1873), QStringLiteral("5.05"));  // volts on 200
  EXPECT_EQ(form::Text(*form, 1871), QStringLiteral("---"));
  EXPECT_EQ(form->page().LampOn(kReverseLampId), true);
  EXPECT_EQ(form->page().LampOn(1843), true);  // bit 0 is the relay on 200
  EXPECT_EQ(form->page().LampOn(1841), false);
  EXPECT_TRUE(runtime::MonitorRunning(runtime::MonitorOwner::ControlPanel));
  QTest::mouseClick(scan, Qt::LeftButton);
  // Checked without serving events: the monitor must have stopped by the time the second click
  // returns.
  EXPECT_FALSE(runtime::MonitorRunning(runtime::MonitorOwner::ControlPanel));
  EXPECT_EQ(scan->text(), QStringLiteral("Scan"));
}

// A scan of a drive whose every status word is at its widest (the largest
// words, the most negative current; motor temperatures 149 and above)
// shows each value whole, and nothing of the page moves when the values
// appear or change.
TEST_F(ControlPanelFormTest, NothingMovesWhenTheWidestValuesAppear) {
  for (uint8_t language : {uint8_t{0}, uint8_t{1}}) {
    g_LanguageType = language;
    testsupport::LoadLanguageRows('I', language);
    for (uint16_t model : {100, 200}) {
      SCOPED_TRACE(std::to_string(model) + (language == 0 ? " zh" : " en"));
      NewProject(model);
      // Fills all 32 words from 0x1000 to 0x101F; the special values below must come after it or
      // they would be overwritten. 0xFFFF is 65535, shown as 655.35.
      for (uint16_t a = 0x1000; a < 0x1020; ++a) drive_.SetRegister(a, 0xFFFF);
      // High word 0x8000 and low word 0x0000 make 0x80000000, as a signed 32-bit number
      // -2147483648, shown as -21474836.48.
      drive_.SetRegister(0x1018, 0x8000);
      drive_.SetRegister(0x1019, 0x0000);
      drive_.SetRegister(0x101D, 149);
      auto form = Form("CCPFormView");
      ASSERT_NE(form, nullptr);
      const QWidget* body = form->findChild<QWidget*>(QStringLiteral("pageBody"));
      ASSERT_NE(body, nullptr);
      // Maps each visible named widget to its place within the page body. Events are handled
      // several times first, since one layout pass can post another; unnamed widgets have no key
      // to compare by.
      auto places = [&] {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        std::map<QString, QPoint> out;
        for (const QWidget* w : body->findChildren<QWidget*>()) {
          if (w->isVisible() && !w->objectName().isEmpty()) out[w->objectName()] = w->mapTo(body, QPoint(0, 0));
        }
        return out;
      };
      const std::map<QString, QPoint> before = places();
      // Names the widgets whose place differs from the snapshot taken before the scan; an empty
      // text means none moved. Widgets present in only one snapshot are not reported.
      auto moved = [&] {
        QStringList out;
        for (const auto& [name, at] : places()) {
          if (before.count(name) && before.at(name) != at) out << name;
        }
        return out.join(QLatin1Char(' ')).toStdString();
      };
      auto* scan = form::Find<QAbstractButton>(*form, kCpScan);
      ASSERT_NE(scan, nullptr);
      QTest::mouseClick(scan, Qt::LeftButton);
      ASSERT_TRUE(ServeUntil([&] { return form::Text(*form, 1876) == QStringLiteral("655.35"); }));
      EXPECT_EQ(form::Text(*form, 1807), QStringLiteral("-21474836.48"));
      if (model == 200) {
        EXPECT_EQ(form::Text(*form, 1871), QStringLiteral("149"));
      }
      EXPECT_EQ(moved(), "");
      EXPECT_TRUE(form::CutCaptions(*form).empty()) << form::Describe(form::CutCaptions(*form));
      QTest::mouseClick(scan, Qt::LeftButton);
      // Compared with the same first snapshot, so stopping must not shift anything either.
      EXPECT_EQ(moved(), "");
    }
  }
}

TEST_F(ControlPanelFormTest, AHeldJogReleasedOutsideItsButtonWritesTheEndValue) {
  g_LanguageType = 1;
  testsupport::LoadLanguageRows('I', 1);
  NewProject(100);
  drive_.SetRegister(0x0200, 3);
  auto form = Form("CCPFormView");
  ASSERT_NE(form, nullptr);
  auto* jog = form::Find<QAbstractButton>(*form, kCpForwardJog);
  ASSERT_NE(jog, nullptr);
  // Drops the requests made while the page opened, so the final list holds the jog's own traffic
  // alone.
  drive_.ClearRequests();
  QTest::mousePress(jog, Qt::LeftButton);
  // The button is held until the lamp is lit, so the release comes after the jog has visibly
  // started.
  ASSERT_TRUE(ServeUntil([&] { return form->page().LampOn(kJogLampId) == true; }));
  // Let go far outside the button: the grab sends the release to it.
  QTest::mouseRelease(jog, Qt::LeftButton, {}, QPoint(-200, -200));
  // Waits for at least three requests; the exact comparison below then also catches an extra one
  // that has arrived.
  ASSERT_TRUE(ServeUntil([&] { return drive_.Requests().size() >= 3; }));
  ServeUntil([&] { return form->page().LampOn(kJogLampId) == false; });
  // The press reads 0x0200 and writes 5 to 0x2000; the release writes 6 to the same register.
  EXPECT_EQ(Describe(Requests()), Describe({Read(0x0200), Write(0x2000, 5), Write(0x2000, 6)}));
  EXPECT_EQ(form->page().LampOn(kStopLampId), true);
}

}  // namespace
}  // namespace cpformtest
