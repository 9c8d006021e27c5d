// The curve pages' chart: a full field-weakening redraw (93 series, 5310
// points, rendered once offscreen) through the chart control's bulk replace
// against appending the same points one at a time to live Qt Charts
// series; opening the field-weakening page with its first drawing against
// the same controls and chart made with plain Qt; and the UI thread's
// answer time while the page uploads from a cloud that takes 2 s a request,
// against its budget (the worst under 50 ms).

#include "CloudBench.h"
#include "controls/CTChart0.h"
#include "controls/core/ChartModel.h"
#include "pages/engine/ui/SettingForm.h"
#include "pages/inverter/model/CurveDrawing.h"
#include "pages/catalogue/model/Catalogue.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr uint16_t kModel = 106;
constexpr int kPort = 31;  // the demo DTU's RV90

void NewProject(bool connected) { cloudbench::NewProject(1, kModel, connected, kPort); }

pages::inverter::FieldWeakeningCurves Curves(int round) {
  pages::inverter::FieldWeakeningCurves c;
  for (std::size_t i = 0; i < 29; ++i) {
    c.excitation[i] = 1.0 + 0.01 * static_cast<double>((i + static_cast<std::size_t>(round)) % 7);
    c.forward[i] = 5.0 - 0.1 * static_cast<double>(i);
    c.reverse[i] = 0.3 + 0.02 * static_cast<double>(i);
  }
  return c;
}

// One picture of the view, as a paint of the screen would make it.
void RenderOnce(QChartView& view, QImage& into) {
  QPainter p(&into);
  view.render(&p);
}

// --- a full redraw ---

void BM_ChartBulkRedraw(benchmark::State& state) {
  chart::ChartModel model;
  model.SetCaption(QStringLiteral("系数"));
  CTChart0 view(model);
  view.resize(640, 360);
  pages::inverter::SetUpFieldWeakeningChart(model);
  QImage image(view.view()->size(), QImage::Format_ARGB32_Premultiplied);
  int round = 0;
  for (auto _ : state) {
    pages::inverter::DrawFieldWeakeningCurves(Curves(++round), 0, model);
    RenderOnce(*view.view(), image);
  }
  state.counters["series"] = view.seriesCount();
  state.counters["points"] = view.pointCount();
}

// The baseline: the same points appended one at a time to live series.
void BM_ChartPointByPoint(benchmark::State& state) {
  chart::ChartModel model;
  auto* chart = new QChart;
  chart->legend()->hide();
  auto* x = new QValueAxis;
  auto* y = new QValueAxis;
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  QChartView view(chart);
  view.resize(640, 360);
  std::vector<QLineSeries*> series;
  QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
  int round = 0;
  for (auto _ : state) {
    pages::inverter::DrawFieldWeakeningCurves(Curves(++round), 0, model);
    while (static_cast<int>(series.size()) < model.SeriesCount()) {
      auto* s = new QLineSeries;
      chart->addSeries(s);
      s->attachAxis(x);
      s->attachAxis(y);
      series.push_back(s);
    }
    x->setRange(model.axis(chart::Axis::Horizontal).min, model.axis(chart::Axis::Horizontal).max);
    y->setRange(model.axis(chart::Axis::Vertical).min, model.axis(chart::Axis::Vertical).max);
    for (int i = 0; i < model.SeriesCount(); ++i) {
      QLineSeries* s = series[static_cast<std::size_t>(i)];
      s->clear();
      for (const chart::ChartPoint& p : model.SeriesAt(i)->points()) s->append(p.x, p.y);
    }
    RenderOnce(view, image);
  }
}

// --- opening the page ---

void BM_OpenFieldWeakeningPage(benchmark::State& state) {
  NewProject(false);
  const pages::PageDescriptor& spec = *pages::FindPage("IMWMCFormView");
  for (auto _ : state) {
    auto form = std::make_unique<pagesui::SettingForm>(spec, kModel);
    benchmark::DoNotOptimize(form.get());
  }
}

// The baseline: 87 edits and 39 labels in a grid and a chart view holding
// the same 93 series, filled in bulk.
void BM_PlainFieldWeakeningControls(benchmark::State& state) {
  chart::ChartModel model;
  pages::inverter::DrawFieldWeakeningCurves(Curves(0), 0, model);
  for (auto _ : state) {
    auto form = std::make_unique<QWidget>();
    auto* grid = new QGridLayout(form.get());
    for (int row = 0; row < 29; ++row) {
      grid->addWidget(new QLabel(QString::number(250 * (row + 1))), row, 0);
      for (int col = 1; col <= 3; ++col) grid->addWidget(new QLineEdit(QStringLiteral("1.00")), row, col);
    }
    for (int k = 0; k < 10; ++k) grid->addWidget(new QLabel(QStringLiteral("caption")), k, 4);
    auto* chart = new QChart;
    auto* x = new QValueAxis;
    auto* y = new QValueAxis;
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (int i = 0; i < model.SeriesCount(); ++i) {
      auto* s = new QLineSeries;
      chart->addSeries(s);
      s->attachAxis(x);
      s->attachAxis(y);
      QList<QPointF> points;
      for (const chart::ChartPoint& p : model.SeriesAt(i)->points()) points.append(QPointF(p.x, p.y));
      s->replace(points);
    }
    grid->addWidget(new QChartView(chart), 0, 5, 10, 1);
    benchmark::DoNotOptimize(form.get());
  }
}

// --- the UI thread during an upload from a slow cloud ---

void BM_UiEventDuringSlowCurveUpload(benchmark::State& state) {
  NewProject(true);
  cloudbench::Cloud cloud(true, cloudbench::DemoOptions({cloudbench::SlowScanPort(2000)}));
  if (!cloud.Ready(state, benchratio::FailuresOf("BM_UiEventDuringSlowCurveUpload"))) return;
  {
    pagesui::SettingForm form(*pages::FindPage("IMWMCFormView"), kModel, nullptr, cloud.tunnel.get());
    QElapsedTimer clock;
    double worst = 0;
    form.StartTransfer(2382);
    for (auto _ : state) cloudbench::EventRoundTrip(clock, worst);
    state.counters["worst_ms"] = worst;
    state.counters["uploading"] = form.transferring() ? 1 : 0;
    form.WaitForTransfer();
  }
}

#define CURVE_BENCH(f) BENCHMARK(f)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)
CURVE_BENCH(BM_ChartBulkRedraw);
CURVE_BENCH(BM_ChartPointByPoint);
CURVE_BENCH(BM_OpenFieldWeakeningPage);
CURVE_BENCH(BM_PlainFieldWeakeningControls);
// One repetition each: the upload under way takes 12 s to end.
BENCHMARK(BM_UiEventDuringSlowCurveUpload)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(1);

}  // namespace

int main(int argc, char** argv) {
  return cloudbench::RunBench<QApplication>(
      argc, argv, "bench_curves", nullptr, 0,
      {{"BM_ChartBulkRedraw", "BM_ChartPointByPoint",
        "full field-weakening redraw (93 series, 5310 points, rendered once), bulk vs point by point (goal: >= 2x "
        "faster, < 100 ms)"},
       {"BM_OpenFieldWeakeningPage", "BM_PlainFieldWeakeningControls",
        "field-weakening page open with its first drawing vs its controls and chart in plain Qt (goal: < 200 ms)"}},
      {},
      {cloudbench::UiRoundTripBudget("BM_UiEventDuringSlowCurveUpload",
                                     "UI event round trip during an upload from a cloud slowed to 2 s")});
}
