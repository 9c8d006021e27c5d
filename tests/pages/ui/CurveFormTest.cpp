// The curve pages' form with its chart control over Qt Charts: the chart
// drawn when the page opens, the Qt Charts series equal to the chart model
// after each drawing, the chart buttons redrawing from the stored values,
// the vertical caption fixed in both languages, and a point's caption as a
// tip while the mouse rests on it (offscreen).
#include "pages/PageTestSupport.h"

#include "controls/CTChart0.h"
#include "controls/base/FormKit.h"
#include "pages/engine/model/PageChart.h"
#include "pages/engine/ui/SettingForm.h"
#include "support/ChartTicks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QValueAxis>

#include <limits>
#include <vector>

namespace {

using pagesui::SettingForm;

class CurveFormTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    NewProject(106);
  }
  std::unique_ptr<SettingForm> Form(const char* formClass) {
    const pages::PageDescriptor* spec = pages::FindPage(formClass);
    EXPECT_NE(spec, nullptr) << formClass;
    if (!spec) return nullptr;
    auto form = std::make_unique<SettingForm>(*spec, g_DeviceModelCode.load(), nullptr, &link_);
    form->resize(1400, 900);
    return form;
  }
  static void Click(SettingForm& form, int id) {
    auto* b = qobject_cast<QAbstractButton*>(kit::FindControl(&form, id));
    ASSERT_NE(b, nullptr) << id;
    b->click();
  }
};

// Everything the Qt Charts view shows differs from the model: one line per
// difference (empty: the same).
QStringList ChartDifferences(const CTChart0& view, const chart::ChartModel& model) {
  QStringList out;
  const auto& shown = view.shownSeries();
  const QList<QAbstractSeries*> inChart = view.chart()->series();
  if (static_cast<int>(shown.size()) != model.SeriesCount() || inChart.size() != model.SeriesCount()) {
    return out << QStringLiteral("%1 series shown, %2 in the chart, %3 in the model")
                      .arg(shown.size())
                      .arg(inChart.size())
                      .arg(model.SeriesCount());
  }
  for (int i = 0; i < model.SeriesCount(); ++i) {
    const auto& points = model.SeriesAt(i)->points();
    const QList<QPointF> qt = shown[static_cast<std::size_t>(i)]->points();
    if (static_cast<std::size_t>(qt.size()) != points.size()) {
      out << QStringLiteral("series %1: %2 points, model %3").arg(i).arg(qt.size()).arg(points.size());
      continue;
    }
    for (std::size_t k = 0; k < points.size(); ++k) {
      if (qt[static_cast<qsizetype>(k)] != QPointF(points[k].x, points[k].y)) {
        out << QStringLiteral("series %1 point %2 differs").arg(i).arg(k);
      }
    }
    const uint32_t c = points.empty() ? 0 : points.front().colour;
    const QColor colour(static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF), static_cast<int>(c >> 16 & 0xFF));
    if (!points.empty() && shown[static_cast<std::size_t>(i)]->color() != colour) {
      out << QStringLiteral("series %1 colour differs").arg(i);
    }
  }
  const auto axes = view.chart()->axes();
  for (QAbstractAxis* a : axes) {
    auto* axis = qobject_cast<QValueAxis*>(a);
    const chart::AxisState& s =
        model.axis(a->orientation() == Qt::Vertical ? chart::Axis::Vertical : chart::Axis::Horizontal);
    if (axis == nullptr || axis->min() != s.min || axis->max() != s.max) {
      out << QStringLiteral("axis %1 range differs").arg(a->orientation() == Qt::Vertical ? "vertical" : "horizontal");
    }
  }
  if (axes.size() != 2) out << QStringLiteral("%1 axes").arg(axes.size());
  return out;
}

TEST_F(CurveFormTest, OpeningDrawsAndEveryButtonRedrawsTheShownSeries) {
  auto form = Form("IMWMCFormView");
  ASSERT_NE(form, nullptr);
  CTChart0* view = form->chartControl();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->objectName(), QStringLiteral("2413"));
  const chart::ChartModel& model = form->pageChart()->model();
  EXPECT_EQ(model.drawings(), 2);
  EXPECT_EQ(model.SeriesCount(), 93);
  EXPECT_EQ(ChartDifferences(*view, model), QStringList());
  EXPECT_FALSE(view->chart()->legend()->isVisible());
  EXPECT_EQ(view->view()->rubberBand(), QChartView::NoRubberBand);

  // The excitation key: one curve and its ellipses, the range to 3.3.
  Click(*form, 2416);
  EXPECT_EQ(model.SeriesCount(), 31);
  EXPECT_EQ(ChartDifferences(*view, model), QStringList());
  EXPECT_EQ(view->shownSeries().front()->color(), QColor(0xFF, 0, 0));
  // An edit stored, then the reverse torque key and Update.
  form->page().SetText(2324, "2.50");
  form->page().FocusLost();
  Click(*form, 2418);
  EXPECT_EQ(view->shownSeries().front()->color(), QColor(0xFF, 0, 0xFF));
  EXPECT_EQ(ChartDifferences(*view, model), QStringList());
  Click(*form, 2384);
  EXPECT_EQ(model.SeriesCount(), 93);
  EXPECT_EQ(ChartDifferences(*view, model), QStringList());
  EXPECT_EQ(view->shownSeries().front()->points().at(1), QPointF(250, 2.5));
  EXPECT_EQ(model.drawings(), 5);
}

TEST_F(CurveFormTest, TheVerticalCaptionIsTheChartsOwnInBothLanguages) {
  for (int language : {0, 1}) {
    g_LanguageType = language;
    auto field = Form("IMWMCFormView");
    auto torque = Form("CITACFormView");
    ASSERT_TRUE(field && torque);
    EXPECT_EQ(field->chartControl()->captionLabel()->text(), U("系\n数"));
    EXPECT_EQ(torque->chartControl()->captionLabel()->text(), U("设\n定"));
    EXPECT_EQ(ChartDifferences(*torque->chartControl(), torque->pageChart()->model()), QStringList());
    EXPECT_EQ(torque->pageChart()->model().SeriesCount(), 6);
  }
}

TEST_F(CurveFormTest, TorqueKeysShowOneInputAlone) {
  auto form = Form("CITACFormView");
  ASSERT_NE(form, nullptr);
  const chart::ChartModel& model = form->pageChart()->model();
  form->page().Select(2385, 1);
  EXPECT_EQ(model.SeriesCount(), 6) << "a list change does not redraw";
  Click(*form, 2449);
  EXPECT_EQ(model.SeriesCount(), 3);
  EXPECT_EQ(form->chartControl()->shownSeries().front()->color(), QColor(0x44, 0x72, 0xD2));
  Click(*form, 2415);
  EXPECT_EQ(model.SeriesCount(), 9);
  EXPECT_EQ(ChartDifferences(*form->chartControl(), model), QStringList());
}

TEST_F(CurveFormTest, RestingOnAnEllipsePointShowsItsCaption) {
  auto form = Form("IMWMCFormView");
  ASSERT_NE(form, nullptr);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 30000));
  CTChart0* view = form->chartControl();
  // The excitation curve alone, so nothing else lies near its points.
  Click(*form, 2416);
  QApplication::processEvents();
  // Ellipse series 2 is around point 1 (250, 1.40); its top point.
  const QPoint at = view->PointPosition(2, 14);
  ASSERT_TRUE(view->view()->viewport()->rect().contains(at));
  EXPECT_EQ(view->CaptionAt(at), U("X:250.00 \nY:1.40"));
  // Far from every point: no caption.
  EXPECT_EQ(view->CaptionAt(view->PointPosition(2, 14) + QPoint(0, 40)), QString());
  view->SetRestTime(10);
  QMouseEvent move(QEvent::MouseMove, QPointF(at), view->view()->viewport()->mapToGlobal(QPointF(at)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view->view()->viewport(), &move);
  QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), U("X:250.00 \nY:1.40"), 30000);
}

// Whatever values a page holds (the drive's largest words, values a project
// brings from beyond the edits' ranges, the largest doubles), each chart
// button draws every series on the page's fixed axes, and every change of
// the axes on the way lays out a few ticks.
TEST_F(CurveFormTest, ExtremeValuesDrawOnTheFixedAxesWithAFewTicks) {
  constexpr double kMax = std::numeric_limits<double>::max();
  const double extremes[] = {655.35, -327.68, 2147483647.0, -2147483648.0, 1e300, -kMax, 0};
  struct Page {
    const char* formClass;
    std::vector<int> values;  // the ids of every value the chart draws
    struct Button {
      int id;
      double yMin, yMax;  // the vertical range it draws on
    };
    std::vector<Button> buttons;
    double xMin, xMax;
  };
  std::vector<int> coefficients;
  for (int first : {2324, 2353, 2419}) {
    for (int i = 0; i < 29; ++i) coefficients.push_back(first + i);
  }
  const Page pages[] = {
      {"IMWMCFormView", coefficients, {{2416, -0.3, 3.3}, {2384, -0.8, 8.8}, {2417, -0.8, 8.8}, {2418, -0.8, 8.8}},
       -36.25, 7286.25},
      {"CITACFormView",
       {2392, 2390, 2391, 2395, 2398, 2405, 2387, 2388, 2389, 2404, 2399, 2406, 2396, 2400, 2408, 2397, 2402, 2411,
        2407, 2401, 2409, 2410, 2403, 2412},
       {{2449, -0.1, 1.1}, {2415, -0.1, 1.1}, {2448, -0.1, 1.1}},
       -0.05, 10.05},
  };
  for (const Page& p : pages) {
    auto form = Form(p.formClass);
    ASSERT_NE(form, nullptr);
    form->show();
    QApplication::processEvents();
    CTChart0* view = form->chartControl();
    const chart::ChartModel& model = form->pageChart()->model();
    charttest::TickWatch watch(*view);
    for (double value : extremes) {
      for (int id : p.values) form->page().SetValue(id, value);
      for (const Page::Button& b : p.buttons) {
        SCOPED_TRACE(testing::Message() << p.formClass << " " << value << ", button " << b.id);
        watch.Reset();
        Click(*form, b.id);
        QApplication::processEvents();
        EXPECT_LE(watch.most(), chart::kMostTicks);
        EXPECT_LE(charttest::ShownTexts(*view), 2 * chart::kMostTicks + 4);
        EXPECT_EQ(ChartDifferences(*view, model), QStringList());
        const QValueAxis& x = *charttest::HorizontalAxis(*view);
        const QValueAxis& y = *charttest::VerticalAxis(*view);
        EXPECT_DOUBLE_EQ(x.min(), p.xMin);
        EXPECT_DOUBLE_EQ(x.max(), p.xMax);
        EXPECT_DOUBLE_EQ(y.min(), b.yMin);
        EXPECT_DOUBLE_EQ(y.max(), b.yMax);
        EXPECT_EQ(model.SeriesAt(0)->points().back().y, value);
      }
    }
  }
}

}  // namespace
