// The inverter list's files over a 2048-row list, each against a baseline
// in the same run or a budget:
// - .par import: reading a 2048-entry file and placing it into the rows,
//   ours through a code index built once per file, the baseline finding
//   each entry's row by scanning the rows;
// - .xls: writing all 2048 rows to a sheet and reading them back, against
//   its budget of 100 ms (an export or import of a whole list answers the
//   click within a tenth of a second); nothing else in the run writes and
//   reads an .xls file;
// - the non-default listing over 2048 records, ours with the default table's
//   hashed lookup, the baseline comparing the table's keys and codes one
//   after the other for every record.

#include "BenchRatio.h"
#include "params/core/ParamTableLoad.h"
#include "nobra/Records.h"
#include "params/core/InverterCodec.h"
#include "params/core/PowerDefaults.h"
#include "params/inverter/model/InverterListPage.h"
#include "params/inverter/model/InverterTable.h"
#include "params/list/model/ParFile.h"
#include "params/list/model/ParamList.h"
#include "platform/Sheet.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <mutex>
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
  benchratio::Failures& failures = benchratio::FailuresOf("BM_XlsRoundTrip");
  if (!failures.Ready(state)) return;
  Fixture f;
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath(QStringLiteral("l.xls"));
  const QStringList header = {"SN", "Parameters", "Function_Definition", "Current_Value",
                              "Min_Value", "Max_Value", "Unit", "Effective_Mode"};
  for (auto _ : state) {
    if (!platform::WriteXls(path, {platform::SheetContent::FromTexts(QStringLiteral("Parameters"), header,
                                                                     SheetRows(f.list))})) {
      failures.Fail(state, "write");
      break;
    }
    platform::SheetBook book;
    platform::SheetTable t;
    std::vector<QStringList> cells;
    if (!platform::SheetBook::Load(path, book) || !book.Table(QStringLiteral("Parameters"), t) ||
        !t.Select({"Parameters", "Current_Value"}, cells) || cells.size() != kRows) {
      failures.Fail(state, "read");
      break;
    }
    benchmark::DoNotOptimize(cells.data());
  }
}

// The image holds the default of every other record, F104 a key.
void FillImage(const std::vector<IPARA>& t) {
  std::lock_guard lock(ParamImageMutex());
  paramimage::ParamImage img = paramimage::CaptureParamImage();
  for (std::size_t i = 0; i < t.size(); ++i) {
    img.codes[i] = t[i].code;
    img.SetValue(static_cast<int>(i), static_cast<uint32_t>(i % 2 ? 0 : i));
  }
  img.count = static_cast<int>(t.size());
  paramimage::CommitParamImage(img);
}

std::vector<IPARA> ListingTable() {
  std::vector<IPARA> t = Table();
  t[1].code = QStringLiteral("F104");
  for (std::size_t i = 0; i < t.size(); ++i) t[i].def = i % 2 ? QStringLiteral("0") : QStringLiteral("-");
  return t;
}

void BM_NonDefaultListing(benchmark::State& state) {
  const std::vector<IPARA> t = ListingTable();
  FillImage(t);
  params::inverter::InverterListPage page;
  page.Open(t);
  for (auto _ : state) benchmark::DoNotOptimize(page.ListNonDefault());
}

void BM_NonDefaultListingScan(benchmark::State& state) {
  const std::vector<IPARA> t = ListingTable();
  FillImage(t);
  params::inverter::InverterTable table(t);
  params::list::ParamList list(table);
  const QStringList keys = params::inverter::PowerKeys();
  const QStringList codes = params::inverter::PowerDefaultCodes();
  for (auto _ : state) {
    const paramimage::ParamImage image = paramimage::CaptureParamImage();
    const QString key = QStringLiteral("%1").arg(image.Value(1) & 0xFFFF);
    std::vector<uint8_t> listed(t.size(), 0);
    for (std::size_t r = 0; r < t.size(); ++r) {
      const uint16_t v = static_cast<uint16_t>(image.Value(static_cast<int>(r)));
      const QString current = params::inverter::FormatWord(v, params::inverter::RecordDecimals(t[r].decimals));
      QString def = t[r].def;
      for (const QString& k : keys) {
        if (k != key) continue;
        for (const QString& c : codes)
          if (c == t[r].code) def = params::inverter::LookupDefaultText(k, c).value_or(def);
        break;
      }
      listed[r] = current != def;
    }
    list.FillRecords([&listed](int r) { return listed[static_cast<std::size_t>(r)] != 0; });
    benchmark::DoNotOptimize(list.RowCount());
  }
}

BENCHMARK(BM_ParImportIndexed)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ParImportScan)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_XlsRoundTrip)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_NonDefaultListing)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_NonDefaultListingScan)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  return benchratio::RunPairs(argc, argv,
                              {{"BM_ParImportIndexed", "BM_ParImportScan", "2048-entry .par import"},
                               {"BM_NonDefaultListing", "BM_NonDefaultListingScan", "non-default listing of 2048 records"}},
                              {{"BM_XlsRoundTrip", 0.100, "2048-row .xls export and re-import"}});
}
