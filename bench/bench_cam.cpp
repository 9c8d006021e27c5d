// The cam page's curves drawn: a labelled curve of 450 points whose last
// master is 2^31 - 1 drawn into the page's three chart controls through the
// chart host (each series replaced in one go with its tip texts, rendered
// once offscreen) against appending the same points one at a time to live
// Qt Charts series with a tip text made for each. (Their generation has a
// bench of its own, bench_cam_curve.)
//
// Then the tables at the edges of what the page accepts (a first segment of
// 2,000,000, slaves alternating 0 / 10,000 and 0 / 1.5e9, slaves at both
// 32-bit ends, masters to 2^31 - 1 beside tiny segments, equal slaves, 450
// points over both whole ranges; with and without rings), each generated and
// drawn into three shown charts that showed the page's first flat line, laid
// out and painted, against the plain five-point table drawn the same way;
// and the UI thread's answer to an event that arrives as such a drawing
// starts, against the same for the plain table.

#include "cam/core/CamCurve.h"
#include "cam/model/CamCharts.h"
#include "controls/CTChart0.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <benchmark/benchmark.h>

#include "BenchRatio.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <string>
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

// --- the tables at the edges ---

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();

struct EdgeTable {
  const char* name;  // the benchmark's name after BM_CamDraw_ / BM_CamAnswer_
  std::vector<cam::CamPoint> points;
  bool labelled;
};

std::vector<cam::CamPoint> Five(std::array<int32_t, 5> masters, std::array<int32_t, 5> slaves) {
  std::vector<cam::CamPoint> out;
  for (std::size_t i = 0; i < 5; ++i) out.push_back({masters[i], slaves[i], 0});
  return out;
}

// The plain table first: the others are compared with it.
const std::vector<EdgeTable>& EdgeTables() {
  static const std::vector<EdgeTable> tables = [] {
    const std::array<int32_t, 5> hundreds{0, 100, 200, 300, 400};
    std::vector<cam::CamPoint> widest;
    for (int i = 0; i < cam::kMaxCamPoints; ++i) {
      widest.push_back({i == cam::kMaxCamPoints - 1 ? kMaxInt : i * 4772185, i % 2 == 0 ? kMinInt : kMaxInt, 0});
    }
    std::vector<EdgeTable> t = {
        {"PlainFive", Five(hundreds, {0, 100, 400, 900, 1600}), false},
        {"FirstSegment2M", Five({0, 2000000, 2000100, 2000200, 2000300}, {0, 100, -100, 50, 0}), false},
        {"Slaves0To10k", Five(hundreds, {0, 10000, 0, 10000, 0}), false},
        {"Slaves0To1p5e9", Five(hundreds, {0, 1500000000, 0, 1500000000, 0}), false},
        {"Slaves0To1p5e9Rings", Five(hundreds, {0, 1500000000, 0, 1500000000, 0}), true},
        {"SlavesBothEnds", Five(hundreds, {kMinInt, kMaxInt, kMinInt, kMaxInt, kMinInt}), false},
        {"TinyThenHugeSegment", Five({0, 1, 2, 3, kMaxInt}, {0, 5, -5, 0, 1000}), true},
        {"EqualSlavesAtTop", Five({0, 1, 2, 3, 4}, {kMaxInt, kMaxInt, kMaxInt, kMaxInt, kMaxInt}), false},
        {"Widest450", widest, false},
        {"Widest450Rings", widest, true},
    };
    return t;
  }();
  return tables;
}

// The cam page's three charts shown on the offscreen screen, as laid out
// on the page.
struct ShownCharts {
  cam::CamCharts charts;
  std::vector<std::unique_ptr<CTChart0>> views;
  ShownCharts() {
    charts.Reset();
    for (int i = 0; i < cam::CamCharts::kCount; ++i) {
      views.push_back(std::make_unique<CTChart0>(charts.at(i)));
      views.back()->resize(592, 200);
      views.back()->show();
    }
    QApplication::processEvents();
  }
  // Back to the page's first flat line on its ranges, laid out.
  void ShowFlatLine() {
    for (int i = 0; i < cam::CamCharts::kCount; ++i) {
      chart::ChartModel& c = charts.at(i);
      c.DropAllSeries();
      c.SetAxisRange(chart::Axis::Horizontal, 0, 1000);
      c.SetAxisRange(chart::Axis::Vertical, -1, 1);
    }
    charts.Reset();
    QApplication::processEvents();
  }
  // What the page's curve command does.
  void CreateCurve(const EdgeTable& t) { charts.Draw(cam::GenerateCamCurves(t.points, t.labelled)); }
};

// A table generated and drawn after the flat line, laid out and painted.
void CamDraw(benchmark::State& state, const EdgeTable* table) {
  ShownCharts shown;
  for (auto _ : state) {
    state.PauseTiming();
    shown.ShowFlatLine();
    state.ResumeTiming();
    shown.CreateCurve(*table);
    QApplication::processEvents();
    for (auto& v : shown.views) v->repaint();
  }
  state.counters["points"] = shown.views[0]->pointCount();
}

// How long an event that arrives as the drawing starts waits for the UI
// thread: the curve command and the event queued one after the other, the
// time from the event's arrival to its answer.
void CamAnswer(benchmark::State& state, const EdgeTable* table) {
  ShownCharts shown;
  double most = 0;
  for (auto _ : state) {
    shown.ShowFlatLine();
    QElapsedTimer clock;
    qint64 arrived = -1, answered = -1;
    QMetaObject::invokeMethod(qApp, [&] { shown.CreateCurve(*table); }, Qt::QueuedConnection);
    clock.start();
    arrived = clock.nsecsElapsed();
    QMetaObject::invokeMethod(qApp, [&] { answered = clock.nsecsElapsed(); }, Qt::QueuedConnection);
    while (answered < 0) QApplication::processEvents();
    const double wait = static_cast<double>(answered - arrived) * 1e-9;
    state.SetIterationTime(wait);
    most = std::max(most, wait);
    QApplication::processEvents();
  }
  state.counters["most_ms"] = most * 1e3;
}

std::vector<benchratio::Pair> RegisterEdgeTables() {
  static std::vector<std::string> names;  // the pairs keep pointers into these
  const std::vector<EdgeTable>& tables = EdgeTables();
  names.reserve(tables.size() * 4);
  for (const EdgeTable& t : tables) {
    names.push_back(std::string("BM_CamDraw_") + t.name);
    benchmark::RegisterBenchmark(names.back().c_str(), CamDraw, &t)
        ->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(3);
    names.push_back(std::string("BM_CamAnswer_") + t.name);
    benchmark::RegisterBenchmark(names.back().c_str(), CamAnswer, &t)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(3);
  }
  std::vector<benchratio::Pair> pairs;
  for (std::size_t i = 1; i < tables.size(); ++i) {
    names.push_back(std::string(tables[i].name) + " drawn vs the plain five-point table (goal: < 200 ms, < 2x)");
    pairs.push_back({names[2 * i].c_str(), names[0].c_str(), names.back().c_str()});
    names.push_back(std::string(tables[i].name) + ": the UI thread's answer while it draws vs while the plain "
                    "table draws (goal: < 50 ms)");
    pairs.push_back({names[2 * i + 1].c_str(), names[1].c_str(), names.back().c_str()});
  }
  return pairs;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::vector<benchratio::Pair> pairs = RegisterEdgeTables();
  pairs.insert(pairs.begin(), {"BM_CamCurveBulkDraw", "BM_CamCurvePointByPoint",
                               "the same curves drawn into three charts in bulk vs point by point with a tip each "
                               "(goal: >= 5x faster, < 200 ms)"});
  return benchratio::RunPairs(argc, argv, pairs);
}
