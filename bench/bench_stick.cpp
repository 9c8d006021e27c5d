// The copy stick's conversions of 1000 parameters, each against a baseline
// in the same run that looks every code up by scanning the table's records:
// - upload: the rows of an image (code text and value text of each pair);
// - download: the pairs of those rows (address and value word of each row).
// Both do the same work per parameter; ours finds the code in the index the
// page builds when it loads the table, the baseline scans the records.

#include "BenchRatio.h"
#include "nobra/Records.h"
#include "params/core/InverterCodec.h"
#include "params/stick/model/StickRows.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kPairs = 1000;
constexpr int kRecords = 600;

std::vector<IPARA> Table() {
  std::vector<IPARA> t;
  for (int i = 0; i < kRecords; ++i) {
    IPARA r;
    const int group = 1 + i / 100, low = i % 100;
    r.code = QStringLiteral("F%1%2").arg(group, 0, 16).arg(low, 2, 10, QChar(u'0'));
    r.decimals = QString::number(i % 3);
    t.push_back(r);
  }
  return t;
}

struct Image {
  std::vector<uint16_t> addresses, values;
};

Image MakeImage() {
  Image im;
  for (int i = 0; i < kPairs; ++i) {
    const int k = (i * 7) % (kRecords + 50);  // some codes the table lacks
    im.addresses.push_back(static_cast<uint16_t>((1 + k / 100) << 8 | (k % 100)));
    im.values.push_back(static_cast<uint16_t>(i * 37));
  }
  return im;
}

stick::TextRules Rules(const std::vector<IPARA>& table) {
  stick::TextRules r;
  r.servo = false;
  r.modelCode = 100;
  r.table = params::stick::ValueTable::Inverter(table, 100);
  return r;
}

// The decimals of a code by scanning the records (0 when none has it).
int ScanDecimals(const std::vector<IPARA>& table, const QString& code) {
  for (const IPARA& r : table)
    if (r.code == code) return params::inverter::RecordDecimals(r.decimals);
  return 0;
}

void BM_UploadIndexed(benchmark::State& state) {
  const stick::TextRules rules = Rules(Table());
  const Image im = MakeImage();
  for (auto _ : state) {
    const auto rows = stick::RowsOfImage(im.addresses, im.values, rules);
    benchmark::DoNotOptimize(rows.data());
  }
}

void BM_UploadScan(benchmark::State& state) {
  const std::vector<IPARA> table = Table();
  const Image im = MakeImage();
  for (auto _ : state) {
    std::vector<stick::StickRow> rows;
    rows.reserve(im.addresses.size());
    for (std::size_t i = 0; i < im.addresses.size(); ++i) {
      // The same work as ours (text, and the check that it reads back), the
      // code looked up by a scan.
      stick::StickRow row;
      row.code = params::stick::InverterCodeText(im.addresses[i], 100, static_cast<int>(i), false, 0);
      const int decimals = ScanDecimals(table, row.code);
      params::stick::StickValue v;
      v.word = im.values[i];
      v.text = params::inverter::FormatWord(v.word, decimals);
      const auto back = params::inverter::ParseText(v.text, decimals);
      v.exact = back.status == params::inverter::ParseStatus::Ok && back.word == v.word;
      row.value = v.text;
      row.kept = v;
      rows.push_back(std::move(row));
    }
    benchmark::DoNotOptimize(rows.data());
  }
}

std::vector<stick::StickRow> PlainRows() {
  const std::vector<IPARA> table = Table();
  const Image im = MakeImage();
  std::vector<stick::StickRow> rows = stick::RowsOfImage(im.addresses, im.values, Rules(table));
  for (auto& r : rows) r.kept.reset();  // rows as a file gives them: every text is read
  return rows;
}

void BM_DownloadIndexed(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_DownloadIndexed");
  if (!failures.Ready(state)) return;
  const stick::TextRules rules = Rules(Table());
  const std::vector<stick::StickRow> rows = PlainRows();
  for (auto _ : state) {
    const stick::RowsToPairs p = stick::PairsOfRows(rows, rules);
    if (!p.ok()) {
      failures.Fail(state, "refused");
      break;
    }
    benchmark::DoNotOptimize(p.values.data());
  }
}

void BM_DownloadScan(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_DownloadScan");
  if (!failures.Ready(state)) return;
  const std::vector<IPARA> table = Table();
  const std::vector<stick::StickRow> rows = PlainRows();
  for (auto _ : state) {
    std::vector<uint16_t> addresses, values;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto a = params::stick::InverterAddressOf(rows[i].code, 100, static_cast<int>(i));
      const auto v = params::inverter::ParseText(rows[i].value, ScanDecimals(table, rows[i].code));
      if (!a || v.status != params::inverter::ParseStatus::Ok) {
        failures.Fail(state, "refused");
        break;
      }
      addresses.push_back(a.value_or(0));
      values.push_back(v.word);
    }
    if (state.error_occurred()) break;
    benchmark::DoNotOptimize(values.data());
  }
}

BENCHMARK(BM_UploadIndexed)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_UploadScan)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_DownloadIndexed)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_DownloadScan)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  return benchratio::RunPairs(argc, argv,
                              {{"BM_UploadIndexed", "BM_UploadScan", "1000-pair upload"},
                               {"BM_DownloadIndexed", "BM_DownloadScan", "1000-row download"}});
}
