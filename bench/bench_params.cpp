// The inverter parameter list, each against a baseline in the same run:
//  - the list of the largest table (2048 records) filled and shown: the list
//    engine behind a table view, against the report list filled row by row
//    (each inserted row refreshing the list);
//  - the rows of an upload of all 2048 records rewritten: found by the code
//    index, against a walk of the table per row;
//  - the whole QX71 table uploaded through the cloud stand-in on loopback
//    (the 800 ms pause before the result left out): one kept connection,
//    against a new connection per request;
//  - the same for the servo list's batch job over the model-0 table (a
//    32-bit parameter is two reads), items counted in reads.

#include <benchmark/benchmark.h>

#include "CommBenchMain.h"
#include "cloudsim/CloudServer.h"
#include "comm/CloudTunnel.h"
#include "comm/CommSettings.h"
#include "controls/CReportCtrl.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/Interlocks.h"
#include "params/core/ParamTableLoad.h"
#include "nobra/DbInterface.h"
#include "params/core/InverterCodec.h"
#include "params/inverter/model/InverterBatch.h"
#include "params/inverter/model/InverterTable.h"
#include "params/servo/model/ServoBatch.h"
#include "params/list/model/ParamList.h"
#include "params/list/ui/ParamTableModel.h"

#include <QApplication>
#include <QTableView>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kRecords = 2048;

std::vector<IPARA> LargestTable() {
  std::vector<IPARA> t;
  t.reserve(kRecords);
  const char* groups[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F", "H"};
  for (int i = 0; i < kRecords; ++i) {
    IPARA r;
    r.slot = i;
    r.code = QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'));
    r.name = QStringLiteral("参数 %1").arg(i);
    r.minimum = QStringLiteral("0");
    r.maximum = QStringLiteral("65535");
    r.decimals = QString::number(i % 4);
    r.unit = QStringLiteral("Hz");
    r.mode = QStringLiteral("随时修改");
    r.group = QString::fromLatin1(groups[i % 16]);
    r.editor = 1;
    t.push_back(r);
  }
  return t;
}

void FillImage(const std::vector<IPARA>& table, uint16_t seed) {
  std::lock_guard lock(ParamImageMutex());
  paramimage::ParamImage img;
  for (const IPARA& r : table) {
    img.codes[static_cast<std::size_t>(r.slot)] = r.code;
    img.SetValue(r.slot, static_cast<uint16_t>(r.slot * 7 + seed));
  }
  img.count = static_cast<int>(table.size());
  paramimage::CommitParamImage(img);
}

struct ListFixture {
  std::vector<IPARA> records = LargestTable();
  params::inverter::InverterTable table{records};
};

ListFixture& Fixture() {
  static ListFixture f;
  return f;
}

// Ours: the engine's fill behind a table view, shown.
void BM_ListFillTableView(benchmark::State& state) {
  ListFixture& f = Fixture();
  FillImage(f.records, 1);
  params::list::ParamList list(f.table);
  paramsui::ParamTableModel model(list, QStringList(8, QStringLiteral("h")), {});
  QTableView view;
  view.resize(1200, 700);
  view.setItemDelegate(new paramsui::ParamCellDelegate(&view));
  view.setModel(&model);
  view.show();
  QApplication::processEvents();
  benchratio::Failures& failures = benchratio::FailuresOf("BM_ListFillTableView");
  if (!failures.Ready(state)) return;
  for (auto _ : state) {
    list.Fill({});
    QApplication::processEvents();
    if (model.rowCount() != kRecords) {
      failures.Fail(state, "rows");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Baseline: the report list filled row by row, each row refreshing it.
void BM_ListFillReportRowByRow(benchmark::State& state) {
  ListFixture& f = Fixture();
  FillImage(f.records, 1);
  CReportCtrl list;
  list.resize(1200, 700);
  for (int c = 0; c < 8; ++c) list.InsertColumn(c, QStringLiteral("h"), LVCFMT_LEFT, 100);
  list.show();
  QApplication::processEvents();
  const paramimage::ParamImage image = paramimage::CaptureParamImage();
  benchratio::Failures& failures = benchratio::FailuresOf("BM_ListFillReportRowByRow");
  if (!failures.Ready(state)) return;
  for (auto _ : state) {
    list.DeleteRowsByState(RS_ALL);
    for (int r = 0; r < kRecords; ++r) {
      const IPARA& rec = f.records[static_cast<std::size_t>(r)];
      const int row = list.InsertRow(r, QString::number(r));
      list.AttachRowColors(row);
      list.SetCellText(row, 1, rec.code);
      list.SetCellText(row, 2, rec.name);
      const auto v = f.table.SlotValue(image, rec.slot);
      list.SetCellText(row, 3, params::inverter::FormatWord(static_cast<uint16_t>(v.value_or(0)),
                                                            params::inverter::RecordDecimals(rec.decimals)));
      list.SetCellText(row, 4, rec.minimum);
      list.SetCellText(row, 5, rec.maximum);
      list.SetCellText(row, 6, rec.unit);
      list.SetCellText(row, 7, rec.mode);
    }
    QApplication::processEvents();
    if (list.GetItemCount() != kRecords) {
      failures.Fail(state, "rows");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Ours: every row of an upload rewritten, records found by the code index.
void BM_UploadRewriteCodeIndex(benchmark::State& state) {
  ListFixture& f = Fixture();
  FillImage(f.records, 1);
  params::list::ParamList list(f.table);
  list.Fill({});
  std::vector<int> rows(kRecords);
  for (int i = 0; i < kRecords; ++i) rows[static_cast<std::size_t>(i)] = i;
  uint16_t seed = 2;
  for (auto _ : state) {
    state.PauseTiming();
    FillImage(f.records, seed++);  // what the upload read
    state.ResumeTiming();
    list.RewriteFromImage(rows, {});
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Baseline: the same rewrite, each row's record found by walking the table.
void BM_UploadRewriteLinearWalk(benchmark::State& state) {
  ListFixture& f = Fixture();
  FillImage(f.records, 1);
  params::list::ParamList list(f.table);
  list.Fill({});
  const params::list::ValueContext ctx;
  std::vector<QString> texts(kRecords);
  for (int i = 0; i < kRecords; ++i) texts[static_cast<std::size_t>(i)] = list.Cell(i, 3);
  uint16_t seed = 2;
  for (auto _ : state) {
    state.PauseTiming();
    FillImage(f.records, seed++);
    state.ResumeTiming();
    const paramimage::ParamImage image = paramimage::CaptureParamImage();
    int changed = 0;
    for (int row = 0; row < kRecords; ++row) {
      const QString code = list.Code(row);
      int record = -1;
      for (int r = 0; r < f.table.RecordCount(); ++r) {
        if (f.table.Code(r) == code) {
          record = r;
          break;
        }
      }
      if (record < 0) continue;
      const params::list::RowValue v = f.table.Show(record, f.table.SlotValue(image, f.table.Slot(record)), ctx);
      QString& old = texts[static_cast<std::size_t>(row)];
      if (v.text != old) ++changed;
      old = v.text;
    }
    benchmark::DoNotOptimize(changed);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// ---- the QX71 table through the cloud stand-in ---------------------------------------

std::vector<IPARA> Qx71Table() {
  const char* env = std::getenv("VELMORA_BENCH_DB");
  const QString path = env ? QString::fromLocal8Bit(env) : QStringLiteral(VELMORA_DATA_DB);
  CDbInterface db(path, QStringLiteral("kvtm7214"));
  std::vector<IPARA> records;
  if (db.InitDB()) db.GetIparaInfo_QX71(records);
  return records;
}

class NoView : public params::list::IBatchView {
 public:
  void SetProgress(int) override {}
  void SetPaused() override {}
};

// Runs the batch job `makeJob(link)` makes once per iteration against the
// cloud stand-in's demo, its DTU's port `port` chosen, over a tunnel that
// keeps its connection or not; the failed entries of the last run (nullopt
// after the repetition failed). The caller sets the project's model first.
template <class MakeJob>
std::optional<int> RunOnDemoCloud(benchmark::State& state, benchratio::Failures& failures, const char* port,
                                  bool keepAlive, MakeJob makeJob) {
  cloudsim::ServerOptions options;
  options.demo = true;
  cloudsim::CloudServer server(options);
  std::string error;
  if (!failures.Ready(state, server.Start(0, &error) ? "" : error.empty() ? "the server did not start" : error))
    return std::nullopt;
  g_DtuId.set(QStringLiteral("20240001"));
  g_DtuPortId.set(QString::fromLatin1(port));
  g_ProtocolMode = 1;
  g_LanguageType = 2;  // no message boxes
  g_DriveConnected = 1;
  comm::CloudTunnel tunnel(QString::fromStdString(server.url()));
  tunnel.SetKeepAlive(keepAlive);
  int failed = 0;
  for (auto _ : state) {
    auto job = makeJob(tunnel);
    NoView view;
    std::atomic<bool> stop{false};
    const params::list::RunResult r = job.Run(view, stop);
    failed = static_cast<int>(r.failed.size());
  }
  server.Stop();
  return failed;
}

void CloudUpload(benchmark::State& state, bool keepAlive) {
  benchratio::Failures& failures =
      benchratio::FailuresOf(std::string("QX71 cloud upload") + (keepAlive ? " keep-alive" : " new connection"));
  const std::vector<IPARA> table = Qx71Table();
  if (table.empty()) {
    failures.Ready(state, "no QX71 table in the database");
    return;
  }
  g_ProductLine = 1;
  g_DeviceModelCode = 100;
  g_ConnectedModelCode = 100;
  params::inverter::InverterBatch batch;
  for (const IPARA& r : table) {
    params::inverter::InverterEntry e;
    e.code = r.code;
    e.slot = r.slot;
    batch.entries.push_back(e);
  }
  const std::optional<int> failed = RunOnDemoCloud(state, failures, "1", keepAlive, [&batch](comm::CloudTunnel& link) {
    return params::inverter::InverterBatchJob(batch, link, [](int) {});
  });
  if (!failed) return;
  state.counters["failed"] = *failed;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(batch.entries.size()));
}

void BM_CloudUploadKeepAlive(benchmark::State& s) { CloudUpload(s, true); }
void BM_CloudUploadNewConnection(benchmark::State& s) { CloudUpload(s, false); }

// ---- the model-0 servo table through the cloud stand-in ---------------------------

std::vector<SPARA> Model0Table() {
  const char* env = std::getenv("VELMORA_BENCH_DB");
  const QString path = env ? QString::fromLocal8Bit(env) : QStringLiteral(VELMORA_DATA_DB);
  CDbInterface db(path, QStringLiteral("kvtm7214"));
  std::vector<SPARA> records;
  if (db.InitDB()) db.GetSparaInfo(records);
  return records;
}

void ServoCloudUpload(benchmark::State& state, bool keepAlive) {
  benchratio::Failures& failures =
      benchratio::FailuresOf(std::string("servo cloud upload") + (keepAlive ? " keep-alive" : " new connection"));
  const std::vector<SPARA> table = Model0Table();
  if (table.empty()) {
    failures.Ready(state, "no model-0 servo table in the database");
    return;
  }
  g_ProductLine = 0;
  g_DeviceModelCode = 0;
  g_ConnectedModelCode = 0;
  params::servo::ServoBatch batch;
  int64_t reads = 0;
  for (const SPARA& r : table) {
    params::servo::ServoEntry e;
    e.code = r.code;
    e.slot = r.slot;
    e.reg = r.reg;
    e.wide = r.size == 4;
    batch.entries.push_back(e);
    reads += e.wide ? 2 : 1;
  }
  // Port 2: the demo DTU's VT31.
  const std::optional<int> failed = RunOnDemoCloud(state, failures, "2", keepAlive, [&batch](comm::CloudTunnel& link) {
    return params::servo::ServoBatchJob(batch, link, [](int) {});
  });
  if (!failed) return;
  state.counters["failed"] = *failed;
  state.counters["reads"] = static_cast<double>(reads);
  if (*failed > 0) failures.Fail(state, "reads failed");
  state.SetItemsProcessed(state.iterations() * reads);
}

void BM_ServoCloudUploadKeepAlive(benchmark::State& s) { ServoCloudUpload(s, true); }
void BM_ServoCloudUploadNewConnection(benchmark::State& s) { ServoCloudUpload(s, false); }

BENCHMARK(BM_ListFillTableView)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ListFillReportRowByRow)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_UploadRewriteCodeIndex)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_UploadRewriteLinearWalk)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_CloudUploadKeepAlive)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_CloudUploadNewConnection)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
// One upload is a few dozen milliseconds whose wake-ups a loaded machine
// scatters widely: the median of seven.
BENCHMARK(BM_ServoCloudUploadKeepAlive)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK(BM_ServoCloudUploadNewConnection)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return commbench::RunPairs(
      argc, argv,
      {{"BM_ListFillTableView", "BM_ListFillReportRowByRow", "list fill of 2048 records, shown"},
       {"BM_UploadRewriteCodeIndex", "BM_UploadRewriteLinearWalk", "upload rewrite of 2048 rows"},
       {"BM_CloudUploadKeepAlive", "BM_CloudUploadNewConnection", "QX71 table upload through the cloud stand-in"},
       {"BM_ServoCloudUploadKeepAlive", "BM_ServoCloudUploadNewConnection",
        "model-0 servo table upload through the cloud stand-in"}});
}
