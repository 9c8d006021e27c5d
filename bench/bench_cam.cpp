// The cam page's curves drawn: a labelled curve of 450 points whose last
// master is 2^31 - 1 drawn into the page's three chart controls through the
// chart host (each series replaced in one go with its tip texts, rendered
// once offscreen) against appending the same points one at a time to live
// Qt Charts series with a tip text made for each. (Their generation has a
// bench of its own, bench_cam_curve.)

#include "cam/core/CamCurve.h"
#include "cam/model/CamCharts.h"
#include "controls/CTChart0.h"

#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <benchmark/benchmark.h>

#include "WidgetBenchMain.h"

#include <memory>
#include <vector>

namespace {

// 450 points up to the largest master, slaves going up and down.
std::vector<cam::CamPoint> LargeTable() {
  std::vector<cam::CamPoint> pts;
  constexpr int64_t kLast = 2147483647;
  for (int i = 0; i < cam::kMaxCamPoints; ++i) {
    const int64_t master = i == 0 ? 0 : kLast - static_cast<int64_t>(cam::kMaxCamPoints - 1 - i) * 1000;
    pts.push_back({static_cast<int32_t>(master), (i % 7) * 100000 - 300000, 0});
  }
  return pts;
}

void RenderOnce(QChartView& view, QImage& into) {
  QPainter p(&into);
  view.render(&p);
}

// The page's way: the curves into the chart models, each series replaced
// whole, the three charts rendered.
void BM_CamCurveBulkDraw(benchmark::State& state) {
  const cam::CamCurves curves = cam::GenerateCamCurves(LargeTable(), true);
  cam::CamCharts charts;
  std::vector<std::unique_ptr<CTChart0>> views;
  for (int i = 0; i < cam::CamCharts::kCount; ++i) {
    views.push_back(std::make_unique<CTChart0>(charts.at(i)));
    views.back()->resize(600, 200);
  }
  QImage image(views[0]->view()->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    charts.Draw(curves);
    for (auto& v : views) RenderOnce(*v->view(), image);
  }
  state.counters["points"] = views[0]->pointCount();
}

// The baseline: the same points appended one at a time, each with its tip
// text made, to live series of three plain charts.
void BM_CamCurvePointByPoint(benchmark::State& state) {
  const cam::CamCurves curves = cam::GenerateCamCurves(LargeTable(), true);
  struct Plain {
    QChart* chart = new QChart;
    QValueAxis* x = new QValueAxis;
    QValueAxis* y = new QValueAxis;
    std::unique_ptr<QChartView> view;
    std::vector<QLineSeries*> series;
  };
  std::vector<Plain> plain(cam::CamCharts::kCount);
  for (Plain& p : plain) {
    p.chart->legend()->hide();
    p.chart->addAxis(p.x, Qt::AlignBottom);
    p.chart->addAxis(p.y, Qt::AlignLeft);
    p.view = std::make_unique<QChartView>(p.chart);
    p.view->resize(600, 200);
  }
  QImage image(plain[0].view->size(), QImage::Format_ARGB32_Premultiplied);
  std::vector<QString> tips;
  for (auto _ : state) {
    tips.clear();
    for (int i = 0; i < cam::CamCharts::kCount; ++i) {
      Plain& p = plain[static_cast<std::size_t>(i)];
      const cam::CamCurveTrace& t = curves.traces[static_cast<std::size_t>(i)];
      const std::size_t needed = 1 + t.markers.size();
      while (p.series.size() < needed) {
        auto* s = new QLineSeries;
        p.chart->addSeries(s);
        s->attachAxis(p.x);
        s->attachAxis(p.y);
        p.series.push_back(s);
      }
      p.x->setRange(curves.xMin, curves.xMax);
      p.y->setRange(t.axisMin, t.axisMax);
      for (QLineSeries* s : p.series) s->clear();
      for (std::size_t k = 0; k < t.x.size(); ++k) {
        p.series[0]->append(t.x[k], t.v[k]);
        tips.push_back(cam::CamPointText(t.x[k], t.v[k]));
      }
      for (std::size_t m = 0; m < t.markers.size(); ++m) {
        const QString text = cam::CamPointText(t.markers[m].centreX, t.markers[m].centreY);
        for (const cam::CamMarkerPoint& q : t.markers[m].points) {
          p.series[m + 1]->append(q.x, q.y);
          tips.push_back(text);
        }
      }
      RenderOnce(*p.view, image);
    }
  }
  state.counters["tips"] = static_cast<double>(tips.size());
}

#define CAM_BENCH(f) BENCHMARK(f)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)
CAM_BENCH(BM_CamCurveBulkDraw);
CAM_BENCH(BM_CamCurvePointByPoint);

}  // namespace

int main(int argc, char** argv) {
  return benchratio::RunWidgetPairs(
      argc, argv,
      {{"BM_CamCurveBulkDraw", "BM_CamCurvePointByPoint",
        "the same curves drawn into three charts in bulk vs point by point with a tip each (goal: >= 5x faster, "
        "< 200 ms)"}});
}
