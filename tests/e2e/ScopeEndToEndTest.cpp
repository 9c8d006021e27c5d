// The oscilloscope in the real Velmora under an X server, driven as a user
// drives it: a servo 0 (or model 100) project whose serial port is the
// pseudo-terminal on which the cloud stand-in serves the demo drive (port 2,
// station 2; port 1, station 1) while the cloud reaches the same drive,
// configures the stream and stops it; the page opened from the project tree,
// four channels streamed over the line (the drive's wave generators), the
// run stopped, the view zoomed and shifted, the cursors shown, the
// recording saved as a .vog that imports and saves again byte for byte,
// exported as .xls and as a .bmp of the plot; then, on the same page, the
// triggered capture: capture mode, the trigger settings, a single capture
// that ends by itself, a continuous one stopped by its button (the drive
// told to end the capture), the captures saved as a .vog of whole sweeps,
// and back to real time. One program run per language (and one for model
// 100).
#include "e2e/support/ProgramTest.h"

#include "scope/core/SampleStore.h"
#include "scope/core/ScopeFamily.h"
#include "scope/core/WaveformFile.h"

#include <QFile>
#include <QImage>
#include <QThread>

#include <algorithm>
#include <chrono>

namespace {

using e2e::kChinese;
using e2e::kEnglish;

QString U(const char* s) { return QString::fromUtf8(s); }

constexpr int kServoPort = 2;     // the demo DTU's VT31 (servo 0), station 2
constexpr int kInverterPort = 1;  // the demo DTU's QX71 (model 100), station 1

// What the run's configuration and stop leave in a drive of the family.
struct StreamDrive {
  int port;
  scope::Family family;
  uint16_t streamRegister;  // streaming while it holds `streaming`
  uint16_t streaming;
  uint16_t stopRegister;  // 0 after the stop writes
  // Channel 2's object (1 in a new project) as the drive was told it.
  uint16_t secondObjectRegister;
  uint16_t secondObjectValue;
};
constexpr StreamDrive kServo{kServoPort, scope::Family::Servo, 0x005E, 3, 0x005E, 0x0052, 2};
constexpr StreamDrive kInverter100{kInverterPort, scope::Family::Inverter100, 0x2101, 1, 0x2100, 0x2104, 1};

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ScopeEndToEnd : public e2e::ProgramTest {
 protected:
  ScopeEndToEnd() { ServeOnSerial({kServoPort, kInverterPort}); }

  QString RunText() const { return Pick("运行", "Run"); }
  // Waits up to the long bound until the drive's register holds `value`.
  bool DriveReaches(int port, uint16_t address, uint16_t value) {
    const auto end = std::chrono::steady_clock::now() + e2e::kLongWait;
    while (std::chrono::steady_clock::now() < end) {
      if (cloud().Register(port, address) == value) return true;
      QThread::msleep(50);
    }
    return false;
  }
  // Answers a file chooser with `path`.
  void ChooseFile(const QString& path) {
    user().Type(QStringLiteral("fileNameEdit"), path);
    user().Press(QStringLiteral("Return"));
  }

  void StreamStopZoomAndFiles(const StreamDrive& drive);
  void CaptureSingleContinuousAndModes(const StreamDrive& drive);
};

void ScopeEndToEnd::StreamStopZoomAndFiles(const StreamDrive& drive) {
  e2e::User& u = user();
  u.OpenTreePage({Pick("设备", "Device"), Pick("实时示波器", "Real-time oscilloscope")});
  EXPECT_EQ(u.WaitText(QStringLiteral("1171"), RunText()), RunText());

  // Run: the configuration goes through the cloud (servo 0x005E := 3,
  // model 100 0x2101 := 1 turn the stream on), the polls over the line.
  u.Click(QStringLiteral("1171"));
  ASSERT_TRUE(DriveReaches(drive.port, drive.streamRegister, drive.streaming)) << "the drive was not told to stream";
  EXPECT_EQ(cloud().Register(drive.port, drive.secondObjectRegister), drive.secondObjectValue) << "channel 2's object";
  // Let the stream run for a while (any number of samples passes below).
  QThread::msleep(1500);
  u.Click(QStringLiteral("1171"));
  EXPECT_EQ(u.WaitText(QStringLiteral("1171"), RunText()), RunText());
  ASSERT_TRUE(DriveReaches(drive.port, drive.stopRegister, 0)) << "the stop write did not reach the drive";

  // A channel chosen with the switch, then zoomed in (the navigation
  // buttons are back once the run stopped).
  u.Click(QStringLiteral("2308"));
  u.Click(QStringLiteral("1892"));
  // Shifted left, the cursors on to measure (a refusal would leave a
  // message box in the way of the steps below).
  u.Click(QStringLiteral("1912"));
  u.Click(QStringLiteral("1889"));

  // The recording as a .vog, imported again and saved again: the same bytes.
  const QString vog = workDir() + QStringLiteral("/run.vog");
  u.Click(QStringLiteral("1048"));
  ChooseFile(vog);
  EXPECT_EQ(u.Answer(), Pick("保存成功！", "Save successfully!"));
  const QByteArray saved = FileBytes(vog);
  ASSERT_FALSE(saved.isEmpty());
  {
    scope::SampleStore store(scope::kStoreCapacity);
    scope::WaveformSettings settings;
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(saved.constData()),
                                         static_cast<std::size_t>(saved.size()));
    ASSERT_EQ(scope::LoadWaveform(bytes, drive.family, settings, store), scope::LoadStatus::Ok);
    ASSERT_GE(store.Count(), 10) << "samples streamed in 1.5 s at 20-35 ms";
    for (int k = 0; k < 4; ++k) {
      const auto v = store.Values(k).subspan(1, static_cast<std::size_t>(store.Count()));
      const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
      EXPECT_LT(*lo, *hi) << "channel " << k + 1 << " streamed a wave";
    }
  }
  u.Click(QStringLiteral("1049"));
  ChooseFile(vog);
  EXPECT_EQ(u.Answer(), Pick("数据导入成功！", "Data import successfully!"));
  const QString again = workDir() + QStringLiteral("/again.vog");
  u.Click(QStringLiteral("1048"));
  ChooseFile(again);
  EXPECT_EQ(u.Answer(), Pick("保存成功！", "Save successfully!"));
  EXPECT_EQ(FileBytes(again), saved);

  // The samples as a sheet, the plot as a bitmap.
  const QString xls = workDir() + QStringLiteral("/run.xls");
  u.Click(QStringLiteral("1050"));
  ChooseFile(xls);
  EXPECT_EQ(u.Answer(), Pick("导出成功！", "Export success!"));
  const QByteArray sheet = FileBytes(xls);
  ASSERT_GE(sheet.size(), 8);
  EXPECT_EQ(sheet.left(4), QByteArray("\xD0\xCF\x11\xE0", 4)) << "a compound document";
  const QString bmp = workDir() + QStringLiteral("/plot");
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
  const uint16_t started = servo ? 1 : 2;
  const QString stopped = Pick("已停止!", "Has Stopped!");

  u.Click(QStringLiteral("1085"));
  ASSERT_TRUE(u.Shown(QStringLiteral("1022")));
  EXPECT_FALSE(u.Shown(QStringLiteral("1171"))) << "no real-time run in capture mode";
  // The trigger settings as they are (immediate trigger), taken with OK.
  u.Click(QStringLiteral("1045"));
  u.WaitWindow(QStringLiteral("CSOSCSetDlg"));
  u.Click(QStringLiteral("1"));
  u.WaitWindowGone(QStringLiteral("CSOSCSetDlg"));

  // A single capture: configured through the cloud, read over the line,
  // drawn, and the page stops by itself.
  u.Click(QStringLiteral("1022"));
  ASSERT_TRUE(DriveReaches(drive.port, control, started)) << "the drive was not told to capture";
  EXPECT_EQ(u.WaitText(QStringLiteral("1891"), stopped), stopped);
  EXPECT_EQ(u.WaitText(QStringLiteral("1022"), Pick("单次采样", "Unitary Sampl.")), Pick("单次采样", "Unitary Sampl."));

  // Continuous: runs until its button stops it; the drive's capture ends.
  u.Click(QStringLiteral("1021"));
  EXPECT_EQ(u.WaitText(QStringLiteral("1021"), Pick("停止", "Stop")), Pick("停止", "Stop"));
  const QString drawn = Pick("已经触发,正在读取数据...", "Has triggered,reading the data...");
  EXPECT_EQ(u.WaitText(QStringLiteral("1891"), drawn), drawn);
  QThread::msleep(1500);  // a few more captures
  u.Click(QStringLiteral("1021"));
  EXPECT_EQ(u.WaitText(QStringLiteral("1891"), stopped), stopped);
  EXPECT_EQ(u.WaitText(QStringLiteral("1021"), Pick("连续采样", "Contin. Sampl.")), Pick("连续采样", "Contin. Sampl."));
  ASSERT_TRUE(DriveReaches(drive.port, control, 0)) << "the capture was not ended on the drive";

  // The captures as a .vog: whole sweeps of 1000 points, capture mode.
  const QString vog = workDir() + QStringLiteral("/capture.vog");
  u.Click(QStringLiteral("1048"));
  ChooseFile(vog);
  EXPECT_EQ(u.Answer(), Pick("保存成功！", "Save successfully!"));
  {
    const QByteArray saved = FileBytes(vog);
    scope::SampleStore store(scope::kStoreCapacity);
    scope::WaveformSettings settings;
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(saved.constData()),
                                         static_cast<std::size_t>(saved.size()));
    ASSERT_EQ(scope::LoadWaveform(bytes, drive.family, settings, store), scope::LoadStatus::Ok);
    EXPECT_EQ(settings.captureMode, 1);
    ASSERT_GE(store.Count(), 999);
    EXPECT_EQ(store.Count() % 1000, 999) << "each capture is one whole sweep";
    const auto v = store.Values(0).subspan(0, 1000);
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    EXPECT_LT(*lo, *hi) << "channel 1 captured a wave";
  }

  // Back to real time: the run button instead of the capture commands.
  u.Click(QStringLiteral("1086"));
  EXPECT_TRUE(u.Shown(QStringLiteral("1171")));
  EXPECT_FALSE(u.Shown(QStringLiteral("1022")));
}

TEST_F(ScopeEndToEnd, Servo0InChinese) {
  StartProgram(kChinese, 0, U("VT31"), kServoPort);
  ConnectThroughCloud(U("伺服 VT31"));
  StreamStopZoomAndFiles(kServo);
  CaptureSingleContinuousAndModes(kServo);
}

TEST_F(ScopeEndToEnd, Servo0InEnglish) {
  StartProgram(kEnglish, 0, U("VT31"), kServoPort);
  ConnectThroughCloud(U("伺服 VT31"));
  StreamStopZoomAndFiles(kServo);
  CaptureSingleContinuousAndModes(kServo);
}

TEST_F(ScopeEndToEnd, Model100InEnglish) {
  StartProgram(kEnglish, 100, U("QX71"), kInverterPort);
  ConnectThroughCloud(e2e::kDemoInverterPort);
  StreamStopZoomAndFiles(kInverter100);
  CaptureSingleContinuousAndModes(kInverter100);
}

}  // namespace
