// Saving and loading a full project (every field of the servo or inverter
// part, 2048 slot codes, the whole value image), in memory and through a
// file. Prints the file sizes and each figure against its budget (nothing
// else in the run does the same work another way): the in-memory save and
// load and the file open under a millisecond, the file save (written
// beside, synced to the disk and renamed over the old file) under 50 ms,
// as a Save that the user does not wait on.

#include "BenchRatio.h"
#include "core/AppGlobals.h"
#include "core/ParamImage.h"
#include "project/CORVANProject.h"
#include "project/ProjectFile.h"
#include "project/ProjectStore.h"
#include "project/ProjectValues.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

std::string g_dir;

// A project of the product line with a value in every field.
void FillProject(uint8_t productLine) {
  g_ProductLine.store(productLine);
  g_DeviceModelCode.store(productLine == 0 ? 0 : 100);
  g_DeviceName = QStringLiteral("QX71/QX73_1");
  g_DeviceTypeName = QStringLiteral("QX71/QX73");
  g_ComPortName = QStringLiteral("/dev/ttyUSB0");
  for (const project::FieldDef& f : project::Fields()) {
    const uint32_t n = static_cast<uint32_t>(project::Index(f.id));
    if (f.type == project::FieldType::Double) {
      project::SetDouble(f.id, n * 0.25);
    } else if (f.type == project::FieldType::Text) {
      project::SetText(f.id, QStringLiteral("%1.%2").arg(n).arg(n % 7));
    } else if (project::IsNumber(f.type) && f.bind == project::Bind::Scalar) {
      project::SetInteger(f.id, n * 2654435761u);
    }
  }
  for (int k = 0; k < kParamSlotCount; ++k) {
    const auto s = static_cast<std::size_t>(k);
    g_ParamImageByte0[s] = static_cast<uint8_t>(k);
    g_ParamImageByte1[s] = static_cast<uint8_t>(k >> 3);
    g_ParamImageByte2[s] = static_cast<uint8_t>(k >> 5);
    g_ParamImageByte3[s] = static_cast<uint8_t>(k >> 7);
    g_SlotCodes[s] = productLine == 0 ? QStringLiteral("Po%1").arg(k, 3, 10, QChar('0'))
                                      : QStringLiteral("F%1").arg(k, 3, 16, QChar('0')).toUpper();
  }
  g_ParamCount = kParamSlotCount;
}

std::vector<uint8_t> FileBytes(uint8_t productLine) {
  FillProject(productLine);
  platform::ArchiveWriter w;
  g_pProject->Serialize(w);
  return w.bytes();
}

void BM_Save(benchmark::State& state) {
  const auto line = static_cast<uint8_t>(state.range(0));
  FillProject(line);
  std::size_t size = 0;
  for (auto _ : state) {
    platform::ArchiveWriter w;
    g_pProject->Serialize(w);
    size = w.size();
    benchmark::DoNotOptimize(w.bytes().data());
  }
  state.counters["file_bytes"] = static_cast<double>(size);
}

void BM_Load(benchmark::State& state) {
  const std::vector<uint8_t> bytes = FileBytes(static_cast<uint8_t>(state.range(0)));
  for (auto _ : state) {
    platform::ArchiveReader r{std::span<const uint8_t>(bytes)};
    const project::LoadResult res = g_pProject->Serialize(r);
    if (res.status != project::LoadStatus::Loaded) state.SkipWithError("load failed");
  }
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

void BM_SaveFile(benchmark::State& state) {
  FillProject(static_cast<uint8_t>(state.range(0)));
  const QString path = QString::fromStdString(g_dir + "/save.vpj");
  CZamrelDoc doc;
  for (auto _ : state) {
    if (!doc.OnSaveDocument(path)) state.SkipWithError("save failed");
  }
}

void BM_OpenFile(benchmark::State& state) {
  const std::vector<uint8_t> bytes = FileBytes(static_cast<uint8_t>(state.range(0)));
  const std::string path = g_dir + "/open.vpj";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  CZamrelDoc doc;
  for (auto _ : state) {
    if (!doc.OnOpenDocument(QString::fromStdString(path))) state.SkipWithError("open failed");
  }
}

// Argument: product line (0 servo, 1 inverter).
BENCHMARK(BM_Save)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

class Recorder : public benchmark::ConsoleReporter {
 public:
  explicit Recorder(OutputOptions o) : ConsoleReporter(o) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0) {
        seconds[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/bench_project.XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  g_dir = tmpl;
  for (uint8_t line : {uint8_t{0}, uint8_t{1}}) {
    std::printf("%s project file: %zu bytes\n", line == 0 ? "servo" : "inverter", FileBytes(line).size());
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Recorder rec(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                     : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&rec);
  benchmark::Shutdown();

  int status = 0;
  const struct {
    const char* ours;
    double budgetMs;
  } budgets[] = {{"BM_Save", 1.0}, {"BM_Load", 1.0}, {"BM_SaveFile", 50.0}, {"BM_OpenFile", 1.0}};
  for (const auto& b : budgets) {
    for (const char* arg : {"/0", "/1"}) {
      const double a = rec.seconds[std::string(b.ours) + arg];
      if (a <= 0) continue;  // filtered out on the command line
      const bool met = a * 1e3 < b.budgetMs;
      std::printf("%s%s: %.3f ms against a budget (not a baseline) of %.0f ms: %s\n", b.ours, arg, a * 1e3, b.budgetMs,
                  met ? "met" : "MISSED");
      if (!met) status |= benchratio::OverBudget(b.ours, a * 1e3 / b.budgetMs);
    }
  }
  std::filesystem::remove_all(g_dir);
  return status;
}
