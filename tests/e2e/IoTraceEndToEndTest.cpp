// The IO trace in the real Velmora under an X server, driven as a user
// drives it: a model 100 project whose serial port is the pseudo-terminal
// on which the cloud stand-in serves the demo QX71 (port 1, station 1) while
// the cloud reaches the same drive for the identification read; the drive's
// terminals walk on its clock. The page opened from the project tree, a run
// started until every terminal's trace has shown both levels on the screen,
// each beside its channel's label, stopped, saved as an .iovog whose
// samples are the drive's pattern; the auto-save armed through its dialog (the program runs with a 300 ms
// minute, so "10Min" writes every 3 s): the emptied file rewritten with the
// trace, and again while a second run polls; the first file imported over
// the second run and saved again byte for byte; the display printed to a
// PDF through the print dialog. One program run per language.
#include "e2e/support/ProgramTest.h"

#include "scope/core/IoTrace.h"
#include "scope/core/IoTraceFile.h"
#include "scope/core/IoTraceView.h"
#include "scope/support/IoTraceLabels.h"
#include "support/ToolRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <bit>
#include <cstdio>
#include <functional>
#include <set>
#include "support/Utf8.h"

namespace {

using e2e::FileBytes;

using e2e::kChinese;
using e2e::kEnglish;

constexpr int kIoTraceInverterPort = 1;  // the demo DTU's QX71 (model 100), station 1
constexpr int kMinuteMs = 300;    // the program's auto-save minute in this test
// The drive's terminals: one OP and one output on at a time, moving every
// 70 ms, polled every 100 ms: consecutive samples differ.
constexpr const char* kPattern = "terminals walk 70";

std::span<const uint8_t> Span(const QByteArray& b) {
  return {reinterpret_cast<const uint8_t*>(b.constData()), static_cast<std::size_t>(b.size())};
}

// Whether the colour lies on row y or next to it (a trace pen is two
// pixels wide) somewhere between x0 and x1.
bool RowHas(const QImage& img, int x0, int x1, int y, const QColor& c) {
  for (int x = x0; x <= x1; ++x)
    for (int dy = -1; dy <= 1; ++dy)
      if (img.valid(x, y + dy) && img.pixelColor(x, y + dy) == c) return true;
  return false;
}

QString RunTool(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  if (!p.waitForFinished(static_cast<int>(std::chrono::milliseconds(e2e::kLongWait).count()))) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

class IoTraceEndToEnd : public e2e::ProgramTest {
 protected:
  IoTraceEndToEnd() {
    ServeOnSerial({kIoTraceInverterPort});
    SetProgramEnvironment(QStringLiteral("VELMORA_TEST_MINUTE_MS"), QString::number(kMinuteMs));
  }

  QString StartText() const { return Pick("开始", "Start"); }
  QString StopText() const { return Pick("停止", "Stop"); }
  QString Path(const char* name) const { return workDir() + u'/' + QString::fromLatin1(name); }
  // Waits until the file holds something that `ok` takes; its bytes then.
  QByteArray WaitFile(const QString& path, const QString& what, const std::function<bool(const QByteArray&)>& ok) {
    QByteArray bytes;
    user().Wait(what, [&] {
      bytes = FileBytes(path);
      return ok(bytes);
    });
    return bytes;
  }
  QByteArray WaitWritten(const QString& path) {
    return WaitFile(path, path + QStringLiteral(" written"),
                    [](const QByteArray& b) { return b.size() >= static_cast<qsizetype>(scope::kIoHeaderBytes); });
  }

  // The channel levels (channel * 2 + state) the live display does not show
  // on the screen now: each trace is drawn at its row's lower line when low
  // and five pixels below the upper line when high.
  std::set<int> LevelsMissing(QImage* shot = nullptr) {
    const QRect r = user().Control(QStringLiteral("1176"));
    const QString file = Path("screen.png");
    if (!user().SaveScreen(file)) throw e2e::Failure("no picture of the screen");
    const QImage img = QImage(file).copy(r);
    if (shot) *shot = img;
    const scope::IoTraceGeometry g({0, 0, img.width(), img.height()});
    std::set<int> missing;
    for (int c = 0; c < scope::kIoChannels; ++c) {
      const auto& rgb = scope::kIoDefaultColours[static_cast<std::size_t>(c)];
      const QColor colour(rgb[0], rgb[1], rgb[2]);
      for (int s = 0; s < 2; ++s) {
        if (!RowHas(img, g.plot().left, g.plot().right, g.ChannelY(c, s != 0), colour)) missing.insert(c * 2 + s);
      }
    }
    return missing;
  }

  void TraceSaveAutoSaveImportPrint();
};

void IoTraceEndToEnd::TraceSaveAutoSaveImportPrint() {
  e2e::User& u = user();
  EXPECT_EQ(cloud().DriveCommand(kIoTraceInverterPort, kPattern), "");
  u.OpenTreePage({Pick("设备", "Device"), Pick("IO示波器", "IO oscilloscope")});
  EXPECT_EQ(u.WaitText(QStringLiteral("1177"), StartText()), StartText());
  EXPECT_EQ(u.Text(QStringLiteral("1191")), QStringLiteral("100"));

  // A run until every terminal's trace has been high and low on the screen.
  const int64_t before = QDateTime::currentSecsSinceEpoch();
  u.Click(QStringLiteral("1177"));
  EXPECT_EQ(u.WaitText(QStringLiteral("1177"), StopText()), StopText());
  QImage live;
  u.Wait(QStringLiteral("every terminal traced at both levels"), [&] { return LevelsMissing(&live).empty(); });
  // Each channel's label on the screen stands on the row of its trace.
  EXPECT_EQ(iotrace_test::LabelPlacementFaults(live, scope::IoTraceGeometry({0, 0, live.width(), live.height()})), "");
  {
    const QString keep = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/../screenshots");
    QDir().mkpath(keep);
    const QString shot = keep + QStringLiteral("/e2e-iotrace-%1.png").arg(Pick("zh", "en"));
    if (u.SaveScreen(shot)) std::printf("picture of the trace: %s\n", qPrintable(shot));
  }
  u.Click(QStringLiteral("1177"));
  EXPECT_EQ(u.WaitText(QStringLiteral("1177"), StartText()), StartText());
  const int64_t after = QDateTime::currentSecsSinceEpoch();

  // Saved: the drive's walk in every sample, every terminal both high and
  // low, the time stamps those of the run.
  const QString run = Path("run.iovog");
  u.Click(QStringLiteral("1182"));
  ChooseFile(run);
  const QByteArray saved = WaitWritten(run);
  scope::IoTraceFileData data;
  ASSERT_EQ(scope::ReadIoTrace(Span(saved), data), scope::IoLoadStatus::Ok);
  ASSERT_GE(data.bits.size(), 10u);
  EXPECT_EQ(saved.size(), static_cast<qsizetype>(scope::kIoHeaderBytes + scope::kIoRecordBytes * data.bits.size()));
  for (int32_t on : data.channelOn) EXPECT_EQ(on, 1);
  scope::IoBits high = 0, low = 0;
  std::size_t changes = 0;
  for (std::size_t i = 0; i < data.bits.size(); ++i) {
    const scope::IoBits b = data.bits[i];
    EXPECT_EQ(std::popcount(static_cast<unsigned>(b & 0xFF)), 1) << "sample " << i << ": one OP of the walk";
    EXPECT_EQ(std::popcount(static_cast<unsigned>(b >> 8)), 1) << "sample " << i << ": one output of the walk";
    high |= b;
    low |= static_cast<scope::IoBits>(~b & 0x7FF);
    if (i > 0 && b != data.bits[i - 1]) ++changes;
    EXPECT_GE(data.times[i], before);
    EXPECT_LE(data.times[i], after);
    if (i > 0) {
      EXPECT_GE(data.times[i], data.times[i - 1]);
    }
  }
  EXPECT_EQ(high, 0x7FF) << "every terminal was on in some sample";
  EXPECT_EQ(low, 0x7FF) << "every terminal was off in some sample";
  EXPECT_GE(changes, data.bits.size() / 2) << "the terminals changed from poll to poll";

  // Auto-save every "10 minutes" (3 s here) into a file the dialog creates
  // empty; the timer then rewrites it with the trace.
  const QString autoFile = Path("auto.iovog");
  u.Click(QStringLiteral("1051"));
  u.WaitWindow(QStringLiteral("COPSaveDlg"));
  u.Click(QStringLiteral("1192"));
  u.Click(QStringLiteral("1"));
  ChooseFile(autoFile);
  u.WaitWindowGone(QStringLiteral("COPSaveDlg"));
  EXPECT_TRUE(QFileInfo::exists(autoFile)) << "the dialog's test creation";
  EXPECT_EQ(WaitFile(autoFile, QStringLiteral("the auto-save of the stopped trace"),
                     [&](const QByteArray& b) { return b == saved; }),
            saved);

  // A second run with the auto-save armed: the button says so, and the
  // timer writes the new trace while the page polls.
  u.Click(QStringLiteral("1177"));
  EXPECT_EQ(u.WaitText(QStringLiteral("1177"), StopText()), StopText());
  EXPECT_EQ(u.WaitText(QStringLiteral("1051"), Pick("保存中..", "Saving...")), Pick("保存中..", "Saving..."));
  const QByteArray second = WaitFile(autoFile, QStringLiteral("the auto-save of the running trace"),
                                     [&](const QByteArray& b) { return !b.isEmpty() && b != saved; });
  scope::IoTraceFileData secondData;
  EXPECT_EQ(scope::ReadIoTrace(Span(second), secondData), scope::IoLoadStatus::Ok);
  u.Click(QStringLiteral("1177"));
  EXPECT_EQ(u.WaitText(QStringLiteral("1177"), StartText()), StartText());

  // The first run imported over the second: its start time shown, and saved
  // again the same bytes.
  u.Click(QStringLiteral("1888"));
  ChooseFile(run);
  EXPECT_EQ(u.WaitText(QStringLiteral("1184"), scope::IoTimeText(data.times.front())),
            scope::IoTimeText(data.times.front()));
  const QString again = Path("again.iovog");
  u.Click(QStringLiteral("1182"));
  ChooseFile(again);
  EXPECT_EQ(WaitFile(again, QStringLiteral("the imported trace saved"), [&](const QByteArray& b) { return b == saved; }),
            saved);

  // Printed through the print dialog to a PDF: one page with the title
  // block.
  const QString pdf = Path("trace.pdf");
  u.Click(QStringLiteral("1890"));
  u.WaitWindow(QStringLiteral("QPrintDialog"));
  u.TypeAndReturn(QStringLiteral("filename"), pdf);
  u.WaitWindowGone(QStringLiteral("QPrintDialog"));
  WaitFile(pdf, QStringLiteral("the PDF"), [](const QByteArray& b) {
    return b.startsWith("%PDF-") && b.trimmed().endsWith("%%EOF");
  });
  QString pdftotext, pdfinfo;
  ASSERT_TRUE(testsupport::FindTool("pdftotext", "poppler-utils", &pdftotext));
  ASSERT_TRUE(testsupport::FindTool("pdfinfo", "poppler-utils", &pdfinfo));
  EXPECT_TRUE(RunTool(pdfinfo, {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
  const QString text = testsupport::ReadableText(RunTool(pdftotext, {pdf, QStringLiteral("-")}));
  EXPECT_TRUE(text.contains(Pick("IO示波器", "Real Time Trace"))) << text.toStdString();
  EXPECT_TRUE(text.contains(Pick("打印日期", "Data:"))) << text.toStdString();
  EXPECT_TRUE(text.contains(Pick("公司", "Company:"))) << text.toStdString();
}

TEST_F(IoTraceEndToEnd, Model100InChinese) {
  StartProgram(kChinese, 100, U("QX71"), kIoTraceInverterPort);
  ConnectThroughCloud(e2e::kDemoInverterPort);
  TraceSaveAutoSaveImportPrint();
}

TEST_F(IoTraceEndToEnd, Model100InEnglish) {
  StartProgram(kEnglish, 100, U("QX71"), kIoTraceInverterPort);
  ConnectThroughCloud(e2e::kDemoInverterPort);
  TraceSaveAutoSaveImportPrint();
}

}  // namespace
