// The inverter list's files over a 2048-row list, each against a baseline
// in the same run:
// - .par import: reading a 2048-entry file and placing it into the rows,
//   ours through a code index built once per file, the baseline finding
//   each entry's row by scanning the rows;
// - .xls: writing all 2048 rows to a sheet and reading them back, against
//   the same round trip through a .par file.

#include "BenchRatio.h"
#include "nobra/Records.h"
#include "params/inverter/InverterTable.h"
#include "params/list/ParFile.h"
#include "params/list/ParamList.h"
#include "platform/Sheet.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <vector>

namespace {

constexpr int kRows = 2048;
const QString kTag = QString::fromUtf16(params::list::kInverterListTag);

std::vector<IPARA> Table() {
  std::vector<IPARA> t;
  for (int i = 0; i < kRows; ++i) {
    IPARA r;
    r.slot = i;
    r.code = QStringLiteral("F%1%2").arg(i / 100, 2, 10, QChar(u'0')).arg(i % 100, 2, 10, QChar(u'0'));
    r.group = QStringLiteral("1");
    r.decimals = QString::number(i % 3);
    r.minimum = QStringLiteral("0");
    r.maximum = QStringLiteral("60000");
    r.editor = 1;
    r.mode = QStringLiteral("Anytime");
    r.name = QStringLiteral("Parameter %1").arg(i);
    r.unit = QStringLiteral("Hz");
    t.push_back(r);
  }
  return t;
}

struct Fixture {
  params::inverter::InverterTable table{Table()};
  params::list::ParamList list{table};
  std::vector<uint8_t> file;
  Fixture() {
    list.Fill({});
    std::vector<params::list::ParEntry> entries;
    for (int r = kRows - 1; r >= 0; --r) entries.push_back({list.Code(r), QString::number(r % 500)});
    file = params::list::ParBytes(kTag, params::list::ParMode::All, entries);
  }
};

void BM_ParImportIndexed(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    const params::list::ParContent c = params::list::ReadPar(f.file, kTag);
    benchmark::DoNotOptimize(params::list::ApplyParEntries(f.list, c.entries));
  }
}

void BM_ParImportScan(benchmark::State& state) {
  Fixture f;
  const int valueColumn = f.table.ValueColumn();
  for (auto _ : state) {
    const params::list::ParContent c = params::list::ReadPar(f.file, kTag);
    int placed = 0;
    for (const params::list::ParEntry& e : c.entries) {
      const int row = f.list.RowOfCode(e.code);  // first match by scanning
      if (row < 0) continue;
      const QString old = f.list.Cell(row, valueColumn);
      f.list.SetValueText(row, e.value);
      if (e.value != old) {
        f.list.SetValueColour(row, params::list::kCellGreen);
        f.list.AddModified(e.code);
      } else {
        f.list.SetValueColour(row, params::list::kCellWhite);
        f.list.RemoveModified(e.code);
      }
      ++placed;
    }
    benchmark::DoNotOptimize(placed);
  }
}

std::vector<QStringList> SheetRows(const params::list::ParamList& list) {
  std::vector<QStringList> rows;
  for (int r = 0; r < list.RowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < 8; ++c) cells << list.Cell(r, c);
    rows.push_back(cells);
  }
  return rows;
}

void BM_XlsRoundTrip(benchmark::State& state) {
  Fixture f;
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath(QStringLiteral("l.xls"));
  const QStringList header = {"SN", "Parameters", "Function_Definition", "Current_Value",
                              "Min_Value", "Max_Value", "Unit", "Effective_Mode"};
  for (auto _ : state) {
    if (!platform::WriteXls(path, {platform::SheetContent::FromTexts(QStringLiteral("Parameters"), header,
                                                                     SheetRows(f.list))}))
      state.SkipWithError("write");
    platform::SheetBook book;
    platform::SheetTable t;
    std::vector<QStringList> cells;
    if (!platform::SheetBook::Load(path, book) || !book.Table(QStringLiteral("Parameters"), t) ||
        !t.Select({"Parameters", "Current_Value"}, cells) || cells.size() != kRows)
      state.SkipWithError("read");
    benchmark::DoNotOptimize(cells.data());
  }
}

void BM_ParRoundTrip(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    const auto bytes =
        params::list::ParBytes(kTag, params::list::ParMode::All, params::list::ParEntries(f.list, params::list::ParMode::All));
    const params::list::ParContent c = params::list::ReadPar(bytes, kTag);
    if (c.entries.size() != kRows) state.SkipWithError("read");
    benchmark::DoNotOptimize(c.entries.data());
  }
}

BENCHMARK(BM_ParImportIndexed)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ParImportScan)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_XlsRoundTrip)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ParRoundTrip)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  return benchratio::RunPairs(argc, argv,
                              {{"BM_ParImportIndexed", "BM_ParImportScan", "2048-entry .par import"},
                               {"BM_XlsRoundTrip", "BM_ParRoundTrip", "2048-row .xls export and re-import"}});
}
