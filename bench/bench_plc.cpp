// The built-in PLC compiler and the program editor's replace all, each
// against a baseline in the same run:
// - compiling a program file of 10,000 lines (read, decode, check,
//   translate, listing) against reading, decoding and cutting the same file
//   into lines and words alone;
// - replace all of 10,000 whole-word matches in a program text against the
//   string library's plain replace of the same text.

#include "BenchRatio.h"
#include "plc/core/FindReplace.h"
#include "plc/core/PlcCompiler.h"
#include "platform/FileIo.h"
#include "platform/TextCodec.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int kLines = 10000;

std::string g_dir;
QString g_source;

// A program of kLines lines of the usual kinds, with a comment now and then.
QByteArray ProgramBytes() {
  static const char* lines[] = {
      "LD B%d",          "AND B%d # contact",          "MOVWDR D%d R5",       "ADDWRR D%d D2 D3",
      "CMPWSPR D%d P7 L100000", "OUT B%d",             "# section comment",     "LISTWR D%d D1 D2 D3",
  };
  QByteArray out;
  char buf[64];
  for (int i = 0; i < kLines; ++i) {
    std::snprintf(buf, sizeof buf, lines[i % 8], i % 1000);
    out.append(buf).append("\r\n");
  }
  return out;
}

QString ReplaceText() {
  QString t;
  for (int i = 0; i < kLines; ++i) t.append(QStringLiteral("LD B1\r\nAND B12\r\n"));
  return t;
}

void BM_CompileFile(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_CompileFile");
  if (!failures.Ready(state)) return;
  const QString path = QString::fromStdString(g_dir + "/prog.txt");
  for (auto _ : state) {
    QByteArray bytes;
    platform::ReadWholeFile(path, bytes, plc::kMaxSourceBytes);
    const plc::CompileResult r = plc::CompileText(platform::DecodeCp936(bytes).text, plc::CompileVariant::Program);
    if (!r.ok()) {
      failures.Fail(state, "compile failed");
      break;
    }
    benchmark::DoNotOptimize(r.image.data());
  }
  state.counters["lines"] = kLines;
}

void BM_ReadAndSplitFile(benchmark::State& state) {
  const QString path = QString::fromStdString(g_dir + "/prog.txt");
  for (auto _ : state) {
    QByteArray bytes;
    platform::ReadWholeFile(path, bytes, plc::kMaxSourceBytes);
    const QString text = platform::DecodeCp936(bytes).text;
    qsizetype words = 0;
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
      words += line.split(u' ', Qt::SkipEmptyParts).size();
    benchmark::DoNotOptimize(words);
  }
}

void BM_ReplaceAll(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_ReplaceAll");
  if (!failures.Ready(state)) return;
  const QString text = ReplaceText();
  for (auto _ : state) {
    plc::FindReplaceModel m(text);
    m.setFindText(QStringLiteral("B1"));
    m.setReplaceText(QStringLiteral("B2"));
    m.setOptions(plc::FindOptions{true, true, true});
    const auto r = m.replaceAll();
    if (r.count != kLines) {
      failures.Fail(state, "wrong count");
      break;
    }
    benchmark::DoNotOptimize(m.text().data());
  }
}

void BM_StringReplace(benchmark::State& state) {
  const QString text = ReplaceText();
  for (auto _ : state) {
    QString t = text;
    t.replace(QStringLiteral("B1\r"), QStringLiteral("B2\r"));
    benchmark::DoNotOptimize(t.data());
  }
}

BENCHMARK(BM_CompileFile)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ReadAndSplitFile)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_StringReplace)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/velmora-bench-plc-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  g_dir = tmpl;
  if (!platform::WriteFileAtomically(QString::fromStdString(g_dir + "/prog.txt"), ProgramBytes())) return 1;
  const int status = benchratio::RunPairs(argc, argv,
                                          {{"BM_CompileFile", "BM_ReadAndSplitFile", "compile 10,000 lines"},
                                           {"BM_ReplaceAll", "BM_StringReplace", "replace all of 10,000 matches"}});
  std::error_code ec;
  std::filesystem::remove_all(g_dir, ec);
  return status;
}
