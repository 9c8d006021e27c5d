// The oscilloscope in the real Velmora under an X server, driven as a user
// drives it: for each family (servo 0 and 2, models 100, 106 and 200) a
// project whose serial port is the pseudo-terminal on which the cloud
// stand-in serves a demo drive (station = port) while the cloud reaches the
// same drive, configures the stream and stops it; the page opened from the
// project tree, four channels streamed over the line (the drive's wave
// generators) for more than three sweeps, the run stopped, the stored run
// paged through with the sweep bar (the plot's shown samples follow), a
// channel zoomed and shifted, the cursors measuring, the recording saved as
// a .vog that imports and saves again byte for byte, exported as .xls and
// as a .bmp of the plot; then, for servo 0 and model 100, on the same page
// the triggered capture: capture mode, the trigger settings (a rising edge
// of channel 1's wave), a single capture that ends by itself, saved as a
// .vog whose sweep crosses the trigger value at the pre-trigger point, with
// a picture of it kept, a continuous one stopped by its button (the drive
// told to end the capture), the captures saved as a .vog of whole sweeps
// each crossing there, and back to real time. One test per language (servo 2, which the
// program opens in Chinese only, in Chinese); each family's project is
// opened by starting the program again.
#include "e2e/support/ProgramTest.h"

#include "scope/core/SampleDecoder.h"
#include "scope/core/SampleStore.h"
#include "scope/core/ScopeFamily.h"
#include "scope/core/WaveformFile.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>
#include "support/Utf8.h"

namespace {

using e2e::FileBytes;

using e2e::kChinese;
using e2e::kEnglish;

// Samples a sweep in real time at the lowest time gain (100: 20).
constexpr int kSweep = 20;

// A demo drive on a serial line, and what the run's configuration and stop
// leave in it.
struct StreamDrive {
  int port;  // of the demo DTU, also the drive's station
  uint16_t model;
  const char* deviceName;
  const char* portName;  // in the DTU's port list
  scope::Family family;
  bool configured;  // the run writes to the drive (all but family 200)
  uint16_t streamRegister;  // streaming while it holds `streaming`
  uint16_t streaming;
  uint16_t stopRegister;  // 0 after the stop writes
  // Channel 2's object (1 in a new project) as the drive was told it.
  uint16_t secondObjectRegister;
  uint16_t secondObjectValue;
  bool chineseOnly = false;  // the program opens a VN26 project in Chinese only
  bool capture = false;  // the triggered capture tried after the stream
};
constexpr StreamDrive kDrives[] = {
    {2, 0, "VT31", "伺服 VT31", scope::Family::Servo, true, 0x005E, 3, 0x005E, 0x0052, 2, false, true},
    {32, 2, "VN26", "VN26", scope::Family::Servo, true, 0x005E, 3, 0x005E, 0x0052, 2, true},
    {1, 100, "QX71", "变频器 QX71", scope::Family::Inverter100, true, 0x2101, 1, 0x2100, 0x2104, 1, false, true},
    // The DTU lists two ports named "RV90" (5 and 31); the user's double
    // click finds port 5 first, so its drive is the one on the line.
    {5, 106, "RV90", "RV90", scope::Family::Inverter106, true, 0x2101, 1, 0x2100, 0x2104, 1},
    {30, 200, "VT17-Z", "VT17-Z", scope::Family::Drive200, false, 0, 0, 0, 0, 0},
};

// "first last" of the plot's shown samples; {-1, -1} for none.
std::pair<int, int> Range(const QString& text) {
  const QStringList f = text.split(u' ');
  if (f.size() != 2) return {-1, -1};
  return {f[0].toInt(), f[1].toInt()};
}

class ScopeEndToEnd : public e2e::ProgramTest {
 protected:
  ScopeEndToEnd() {
    std::vector<int> ports;
    for (const StreamDrive& d : kDrives) ports.push_back(d.port);
    ServeOnSerial(ports);
  }

  QString RunText() const { return Pick("运行", "Run"); }
  // Waits up to the long bound until the drive's register holds `value`.
  bool DriveReaches(int port, uint16_t address, uint16_t value) {
    return e2e::WaitFor([&] { return cloud().Register(port, address) == value; });
  }
  // Saves the waveform as `path` with the page's save command.
  void SaveWaveform(const QString& path) {
    user().Click(QStringLiteral("1048"));
    ChooseFile(path);
    EXPECT_EQ(user().Answer(), Pick("保存成功！", "Save successfully!"));
  }
  std::pair<int, int> Shown() { return Range(user().Property(QStringLiteral("2221"), QStringLiteral("shownSamples"))); }
  int SweepBar() { return user().Property(QStringLiteral("1173"), QStringLiteral("value")).toInt(); }
  int TimeGain() { return user().Property(QStringLiteral("1174"), QStringLiteral("value")).toInt(); }
  // Moves the time gain slider to its lowest position with the keyboard
  // (a click on it gives it the focus).
  void LowestTimeGain() {
    user().Click(QStringLiteral("1174"));
    user().Press(QStringLiteral("Home"));
    user().Wait(QStringLiteral("the lowest time gain"), [&] { return TimeGain() == 0; });
  }
  // Waits until the sweep bar stands at `sweep` and the plot shows that
  // whole sweep.
  void WaitForSweep(int sweep) {
    user().Wait(QStringLiteral("sweep %1 shown").arg(sweep), [&] {
      return SweepBar() == sweep && Shown() == std::pair<int, int>(sweep * kSweep, sweep * kSweep + kSweep - 1);
    });
  }

  void EveryFamily(int language);
  // Opens the page and streams over the line until a fourth sweep is drawn,
  // then stops the run.
  void StreamSweeps(const StreamDrive& drive);
  void StreamPageMeasureAndFiles(const StreamDrive& drive);
  // The serial line set in the communication settings dialog opened from
  // the Setting menu: the pseudo-terminal of `drive`'s port typed into the
  // port list, its station, 57600 baud, RTU, then OK.
  void SetLineInCommunicationSettings(const StreamDrive& drive);
  void StreamOnATypedLine(int language);
  void CaptureSingleContinuousAndModes(const StreamDrive& drive);
};

void ScopeEndToEnd::EveryFamily(int language) {
  for (const StreamDrive& d : kDrives) {
    if (d.chineseOnly && language != kChinese) continue;
    SCOPED_TRACE("model " + std::to_string(d.model));
    StartProgram(language, d.model, U(d.deviceName), d.port);
    ConnectThroughCloud(U(d.portName));
    StreamPageMeasureAndFiles(d);
    if (HasFatalFailure()) return;
    if (d.capture) CaptureSingleContinuousAndModes(d);
    if (HasFatalFailure()) return;
  }
}

void ScopeEndToEnd::StreamSweeps(const StreamDrive& drive) {
  e2e::User& u = user();
  u.OpenTreePage({Pick("设备", "Device"), Pick("实时示波器", "Real-time oscilloscope")});
  EXPECT_EQ(u.WaitText(QStringLiteral("1171"), RunText()), RunText());
  // A sweep of few samples, so that the run soon fills several.
  LowestTimeGain();

  // Run: the configuration goes through the cloud (servo 0x005E := 3,
  // models 100 and 106 0x2101 := 1 turn the stream on; family 200 needs
  // none), the polls over the line, drawn sweep after sweep.
  u.Click(QStringLiteral("1171"));
  if (drive.configured) {
    ASSERT_TRUE(DriveReaches(drive.port, drive.streamRegister, drive.streaming)) << "the drive was not told to stream";
    EXPECT_EQ(cloud().Register(drive.port, drive.secondObjectRegister), drive.secondObjectValue) << "channel 2's object";
  }
  u.Wait(QStringLiteral("a fourth sweep drawn live"), [&] { return Shown().second >= 3 * kSweep + 5; });
  u.Click(QStringLiteral("1171"));
  EXPECT_EQ(u.WaitText(QStringLiteral("1171"), RunText()), RunText());
  if (drive.configured) {
    ASSERT_TRUE(DriveReaches(drive.port, drive.stopRegister, 0)) << "the stop write did not reach the drive";
  }
}

void ScopeEndToEnd::StreamPageMeasureAndFiles(const StreamDrive& drive) {
  StreamSweeps(drive);
  if (HasFatalFailure()) return;
  e2e::User& u = user();
  const QString tag = QString::number(drive.model);

  // Stopped (the sweep bar is enabled once the run has ended), the plot
  // shows the last sweep, which the sweep bar stands at; its arrows page
  // through the stored run a sweep at a time.
  const int barWidth = u.Control(QStringLiteral("1173")).width();
  const int last = SweepBar();
  ASSERT_GE(last, 3);
  const auto [lastFirst, lastLast] = Shown();
  EXPECT_EQ(lastFirst, last * kSweep);
  EXPECT_GE(lastLast, lastFirst);
  const QPoint leftArrow(6, 8), rightArrow(barWidth - 6, 8);
  u.ClickAt(QStringLiteral("1173"), leftArrow);
  WaitForSweep(last - 1);
  u.ClickAt(QStringLiteral("1173"), leftArrow);
  WaitForSweep(last - 2);
  u.ClickAt(QStringLiteral("1173"), rightArrow);
  WaitForSweep(last - 1);

  // A channel chosen with the switch, zoomed in and shifted left (the
  // navigation buttons are back once the run stopped; a refusal would leave
  // a message box in the way of the steps below); the shown sweep stays.
  u.Click(QStringLiteral("2308"));
  u.Click(QStringLiteral("1892"));
  u.Click(QStringLiteral("1912"));
  // The cursors measure: two time cursors apart, two value readouts.
  u.Click(QStringLiteral("1889"));
  QStringList readouts;
  u.Wait(QStringLiteral("cursor readouts"), [&] {
    readouts = u.Property(QStringLiteral("2221"), QStringLiteral("cursorReadouts")).split(u' ', Qt::SkipEmptyParts);
    return readouts.size() == 6;
  });
  EXPECT_GT(readouts.value(2).toDouble(), 0.0) << "|T2-T1| of " << readouts.join(u' ').toStdString();
  EXPECT_NE(readouts.value(3), readouts.value(4)) << "the value cursors lie apart";
  EXPECT_EQ(SweepBar(), last - 1);

  // The recording as a .vog, imported again and saved again: the same bytes.
  const QString vog = workDir() + QStringLiteral("/run-%1.vog").arg(tag);
  SaveWaveform(vog);
  const QByteArray saved = FileBytes(vog);
  ASSERT_FALSE(saved.isEmpty());
  {
    scope::SampleStore store(scope::kStoreCapacity);
    scope::WaveformSettings settings;
    ASSERT_EQ(scope::LoadWaveformFile(vog, drive.family, settings, store), scope::LoadStatus::Ok);
    ASSERT_GE(store.Count(), 3 * kSweep + 5);
    EXPECT_EQ(store.Count() / kSweep, last) << "the sweep bar ends at the stored run's last sweep";
    EXPECT_EQ(lastLast, std::min(store.Count(), lastFirst + kSweep - 1));
    for (int k = 0; k < 4; ++k) {
      const auto v = store.Values(k).subspan(1, static_cast<std::size_t>(store.Count()));
      const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
      EXPECT_LT(*lo, *hi) << "channel " << k + 1 << " streamed a wave";
    }
  }
  u.Click(QStringLiteral("1049"));
  ChooseFile(vog);
  EXPECT_EQ(u.Answer(), Pick("数据导入成功！", "Data import successfully!"));
  const QString again = workDir() + QStringLiteral("/again-%1.vog").arg(tag);
  SaveWaveform(again);
  EXPECT_EQ(FileBytes(again), saved);

  // The samples as a sheet, the plot as a bitmap.
  const QString xls = workDir() + QStringLiteral("/run-%1.xls").arg(tag);
  u.Click(QStringLiteral("1050"));
  ChooseFile(xls);
  EXPECT_EQ(u.Answer(), Pick("导出成功！", "Export success!"));
  const QByteArray sheet = FileBytes(xls);
  ASSERT_GE(sheet.size(), 8);
  EXPECT_EQ(sheet.left(4), QByteArray("\xD0\xCF\x11\xE0", 4)) << "a compound document";
  const QString bmp = workDir() + QStringLiteral("/plot-%1").arg(tag);
  u.Click(QStringLiteral("1895"));
  ChooseFile(bmp);
  EXPECT_EQ(u.Answer(), Pick("保存成功！", "Save success!"));
  const QImage picture(bmp + QStringLiteral(".bmp"));
  EXPECT_EQ(picture.size(), QSize(879, 468));
}

// Capture mode on the open page. The drive's capture register tells what
// the page wrote: servo 0x005E (capture enable, 1 while capturing),
// inverter 0x2100 (capture control, 2); the end of a continuous capture
// clears it.
void ScopeEndToEnd::CaptureSingleContinuousAndModes(const StreamDrive& drive) {
  e2e::User& u = user();
  const bool servo = drive.family == scope::Family::Servo;
  const uint16_t control = servo ? 0x005E : 0x2100;
  const QString stopped = Pick("已停止!", "Has Stopped!");

  // The drive's count of completed captures ("ok STATE COMPLETED").
  const auto completed = [&] {
    const std::string answer = cloud().DriveCommand(drive.port, "capture");
    const auto space = answer.rfind(' ');
    return space == std::string::npos ? -1 : std::atoi(answer.c_str() + space + 1);
  };

  // Capture mode: the capture commands instead of the real-time run.
  u.Click(QStringLiteral("1085"));
  u.Wait(QStringLiteral("capture mode"),
         [&] { return u.Shown(QStringLiteral("1022")) && !u.Shown(QStringLiteral("1171")); });

  // Channel 1 (object 0) follows a sine (servo +-1000 words, inverter
  // +-5000: +-50 Hz) of a few periods a capture; the trigger is its rising
  // edge through 500 words, entered in the object's unit (the inverter's
  // output frequency in Hz, 0.01 Hz a word; the servo's words as they are).
  constexpr uint16_t kTriggerWord = 500;
  const std::string wave = servo ? "wave 1 sine 1000 0 40" : "wave 1 sine 5000 0 50";
  cloud().DriveCommand(drive.port, wave);
  u.Click(QStringLiteral("1045"));
  u.WaitWindow(QStringLiteral("CSOSCSetDlg"));
  PickEntry(QStringLiteral("1069"), 0, servo ? Pick("0:U相电流", "0:U-phase current") : Pick("0:输出频率", "0:Output frequency"));
  PickEntry(QStringLiteral("1071"), 1, Pick("1:上升沿", "1:Rising edge"));
  u.Type(QStringLiteral("1070"), servo ? QString::number(kTriggerWord) : QStringLiteral("5"));
  u.Click(QStringLiteral("1"));
  u.WaitWindowGone(QStringLiteral("CSOSCSetDlg"));
  const float level = scope::DecodeWord(drive.family, 0, kTriggerWord, scope::DecodeContext{});
  // Each sweep of 1000 points in `store` rises through the trigger level at
  // the pre-trigger point: point 99 below it, point 100 at or above it.
  const auto crossesAtTrigger = [&](const scope::SampleStore& store) {
    const auto v = store.Values(0);
    ASSERT_GE(store.Count(), 999);
    for (int at = 0; at + 999 <= store.Count(); at += 1000) {
      EXPECT_LT(v[static_cast<std::size_t>(at + 99)], level) << "sweep from " << at;
      EXPECT_GE(v[static_cast<std::size_t>(at + 100)], level) << "sweep from " << at;
    }
  };

  // A single capture: configured through the cloud (the trigger as set),
  // read over the line, drawn, and the page stops by itself.
  const int beforeSingle = completed();
  u.Click(QStringLiteral("1022"));
  u.Wait(QStringLiteral("a capture completed by the drive"), [&] { return completed() > beforeSingle; });
  EXPECT_EQ(u.WaitText(QStringLiteral("1891"), stopped), stopped);
  EXPECT_EQ(u.WaitText(QStringLiteral("1022"), Pick("单次采样", "Unitary Sampl.")), Pick("单次采样", "Unitary Sampl."));
  EXPECT_EQ(cloud().Register(drive.port, servo ? 0x0059 : 0x2109), 1) << "rising edge";
  EXPECT_EQ(cloud().Register(drive.port, servo ? 0x0058 : 0x2108), kTriggerWord) << "the trigger value in words";
  {
    const QString keep = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/../screenshots");
    QDir().mkpath(keep);
    const QString shot = keep + QStringLiteral("/e2e-capture-%1-%2.png").arg(drive.model).arg(Pick("zh", "en"));
    if (u.SaveScreen(shot)) std::printf("picture of the capture: %s\n", qPrintable(shot));
  }
  const QString single = workDir() + QStringLiteral("/single-%1.vog").arg(drive.model);
  SaveWaveform(single);
  {
    scope::SampleStore store(scope::kStoreCapacity);
    scope::WaveformSettings settings;
    ASSERT_EQ(scope::LoadWaveformFile(single, drive.family, settings, store), scope::LoadStatus::Ok);
    EXPECT_EQ(store.Count(), 999) << "one capture, one sweep";
    crossesAtTrigger(store);
  }

  // Continuous: runs until its button stops it; the drive's capture ends.
  u.Click(QStringLiteral("1021"));
  EXPECT_EQ(u.WaitText(QStringLiteral("1021"), Pick("停止", "Stop")), Pick("停止", "Stop"));
  const QString drawn = Pick("已经触发,正在读取数据...", "Has triggered,reading the data...");
  EXPECT_EQ(u.WaitText(QStringLiteral("1891"), drawn), drawn);
  // Two more captures completed by the drive before the stop.
  const int before = completed();
  u.Wait(QStringLiteral("two more captures"), [&] { return completed() >= before + 2; });
  u.Click(QStringLiteral("1021"));
  EXPECT_EQ(u.WaitText(QStringLiteral("1891"), stopped), stopped);
  EXPECT_EQ(u.WaitText(QStringLiteral("1021"), Pick("连续采样", "Contin. Sampl.")), Pick("连续采样", "Contin. Sampl."));
  ASSERT_TRUE(DriveReaches(drive.port, control, 0)) << "the capture was not ended on the drive";

  // The captures as a .vog: whole sweeps of 1000 points, capture mode.
  const QString vog = workDir() + QStringLiteral("/capture-%1.vog").arg(drive.model);
  SaveWaveform(vog);
  {
    scope::SampleStore store(scope::kStoreCapacity);
    scope::WaveformSettings settings;
    ASSERT_EQ(scope::LoadWaveformFile(vog, drive.family, settings, store), scope::LoadStatus::Ok);
    EXPECT_EQ(settings.captureMode, 1);
    ASSERT_GE(store.Count(), 1999) << "more than one capture";
    EXPECT_EQ(store.Count() % 1000, 999) << "each capture is one whole sweep";
    crossesAtTrigger(store);
  }
  cloud().DriveCommand(drive.port, "wave 1 off");

  // Back to real time: the run button instead of the capture commands.
  u.Click(QStringLiteral("1086"));
  u.Wait(QStringLiteral("real-time mode"),
         [&] { return u.Shown(QStringLiteral("1171")) && !u.Shown(QStringLiteral("1022")); });
}

void ScopeEndToEnd::SetLineInCommunicationSettings(const StreamDrive& drive) {
  e2e::User& u = user();
  // Stations of an inverter project count from 0.
  TypeLineInCommunicationSettings(drive.port, drive.port);
  u.Click(QStringLiteral("1"));
  u.WaitWindowGone(QStringLiteral("CComSetDlg"));
}

void ScopeEndToEnd::StreamOnATypedLine(int language) {
  const StreamDrive& drive = kDrives[2];  // the QX71 of port 1
  ASSERT_EQ(drive.model, 100);
  StartProgram(language, drive.model, U(drive.deviceName));
  SetLineInCommunicationSettings(drive);
  if (HasFatalFailure()) return;
  ConnectThroughCloud(U(drive.portName));
  StreamSweeps(drive);
  if (HasFatalFailure()) return;
  // The project keeps the line: saved and opened again, the dialog shows it.
  const QDateTime before = e2e::ModifiedAt(projectPath());
  user().Click(QStringLiteral("32774"));  // Save Project
  ASSERT_TRUE(e2e::WrittenAgain(projectPath(), before)) << "the project was not saved";
  RestartProgram();
  e2e::User& u = user();
  const QString menu = Pick("设置(S)", "Setting(S)");
  u.ClickEntry(QStringLiteral("MenuBar"), menu);
  u.ClickEntry(menu, Pick("通信设置", "Communication Setting"));
  u.WaitWindow(QStringLiteral("CComSetDlg"));
  EXPECT_EQ(u.Text(QStringLiteral("1013")), cloud().SerialPath(drive.port));
  EXPECT_EQ(u.Text(QStringLiteral("1014")), QStringLiteral("57600"));
  u.Click(QStringLiteral("2"));
  u.WaitWindowGone(QStringLiteral("CComSetDlg"));
}

// A project without a serial line: the line is typed into the
// communication settings reached from the project-mode menu, then the
// oscilloscope streams on it.
TEST_F(ScopeEndToEnd, StreamsOnALineTypedInTheSettingsInChinese) { StreamOnATypedLine(kChinese); }

TEST_F(ScopeEndToEnd, StreamsOnALineTypedInTheSettingsInEnglish) { StreamOnATypedLine(kEnglish); }

TEST_F(ScopeEndToEnd, EveryFamilyInChinese) { EveryFamily(kChinese); }

TEST_F(ScopeEndToEnd, EveryFamilyInEnglish) { EveryFamily(kEnglish); }

}  // namespace
