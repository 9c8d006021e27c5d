// The oscilloscope page offscreen, in both languages: its controls by id
// with the language rows of the page key, no cut caption, a real-time run
// on the fake drive started and stopped with the run button, then the view
// actions on what it recorded (marker click, scale, zoom, zero line,
// cursors and their drag, time gain, sweeps, shift), the held buttons'
// refusal without a highlighted channel, and the file commands: a saved
// waveform imported back, the data sheet read back, the screenshot.
#include "scope/ui/ScopeForm.h"

#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"
#include "controls/base/CButtonST.h"
#include "controls/base/FormKit.h"
#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "platform/Sheet.h"
#include "platform/ui/DialogRunner.h"
#include "project/ProjectNames.h"
#include "support/CaptureDrive.h"
#include "scope/ui/ScopePlot.h"
#include "support/FakeDriveLink.h"
#include "support/scoperun/JumpClock.h"
#include "support/FormDriver.h"
#include "support/ImageDigest.h"
#include "support/LanguageRows.h"
#include "support/TempDir.h"
#include "support/WidgetTestUtil.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using namespace scope;

// The rows of the page key from the language table's source, in the
// language asked for.
void LoadRows(uint8_t productLine, uint8_t language) {
  testsupport::LoadProjectLanguageRows(productLine, language, {"scope.tsv"});
}

// The fake drive behind a hook that runs before each poll of the servo's
// stream.
class PollHook : public comm::IRegisterLink {
 public:
  explicit PollHook(comm::FakeDriveLink& drive) : drive_(drive) {}
  std::function<void()> onPoll;
  comm::LinkReply Exchange(const comm::LinkRequest& q) override {
    if (q.function == 3 && q.address == 0x2AF8 && onPoll) onPoll();
    return drive_.Exchange(q);
  }
  comm::BlockReply WriteBlock(uint16_t s, const std::vector<uint16_t>& v) override { return drive_.WriteBlock(s, v); }

 private:
  comm::FakeDriveLink& drive_;
};

using scopetest::JumpClock;

class ScopeForm : public ::testing::TestWithParam<int> {
 protected:
  msg::MessageRecorder messages;
  dlg::ScriptedDialogs dialogs;
  comm::FakeDriveLink drive;
  PollHook link{drive};
  JumpClock clock;
  testsupport::TempDir dir;

  uint8_t language() const { return static_cast<uint8_t>(GetParam()); }

  void Project(uint16_t model) {
    g_LanguageType = language();
    g_DeviceModelCode = model;
    g_ConnectedModelCode = model;
    g_ProductLine = model >= 100 ? 1 : 0;
    g_DriveConnected = 1;
    g_BaudRate = 57600;
    g_ProtocolMode = 1;
    g_ScopePollPeriodMs = 30;
    g_ScopeTimeGainIndex = 3;
    g_ScopeCaptureMode = 0;
    g_ScopeCh1Object = 0;
    g_ScopeCh2Object = 1;
    g_ScopeCh3Object = 2;
    g_ScopeCh4Object = 5;
    runtime::ClearMonitors();
    g_IoMonitorRunning = 0;
    g_IoForceMode = 0;
    g_DriveFault = 0;
    g_JogOrTuneRunning = 0;
    g_HomingRunning = 0;
    LoadRows(g_ProductLine.load(), language());
    comm::SetPauseFunction([](int) {});
  }
  void TearDown() override { comm::SetPauseFunction(nullptr); }

  QString T(const char* zh, const char* en) const {
    return language() == 0 ? QString::fromUtf8(zh) : QString::fromUtf8(en);
  }

  // A servo run of `polls` samples: sine words on the four channels.
  void Record(CIOSCFormView& form, int polls) {
    drive.SetUnknownReadsAsZero(true);
    auto count = std::make_shared<int>(0);
    link.onPoll = [&, polls, count] {
      const int n = ++*count;
      const auto w = [n](double amp, double period) {
        return static_cast<uint16_t>(static_cast<int16_t>(std::lround(amp * std::sin(n / period))));
      };
      drive.SetRegisters(0x2AF8, {w(150, 9), w(300, 17), w(90, 5), w(40, 30)});
      if (n == polls) form.page().run().RequestStop(StreamStop::Button);
    };
    form::Click(form, 1171);
    EXPECT_TRUE(form.page().running());
    EXPECT_EQ(form::Text(form, 1171), T("停止", "Stop"));
    form.WaitForRun();
    EXPECT_EQ(form.page().runState(), RunState::Stopped);
    EXPECT_EQ(form::Text(form, 1171), T("运行", "Run"));
  }

  QPoint Center(const PixelRect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
};

TEST_P(ScopeForm, ControlsAndCaptions) {
  Project(2);
  CIOSCFormView form(2, nullptr, &link, &link, &clock);
  form.resize(form.sizeHint().expandedTo(QSize(1200, 640)));
  for (int id : {2221, 1048, 1049, 1050, 1895, 1892, 1893, 1900, 1897, 1912, 1913, 2308, 1908, 1909, 1889, 1114,
                 1115, 1116, 1117, 1118, 1119, 1120, 1162, 1163, 1164, 1165, 1170, 1129, 1907, 1911, 1915, 1917,
                 1169, 1172, 1173, 1174, 1085, 1086, 1171})
    EXPECT_NE(kit::FindControl(&form, id), nullptr) << id;
  EXPECT_EQ(form::Text(form, 1114), T("通道1", "Channel 1"));
  EXPECT_EQ(form::Text(form, 1118), T("采样周期", "Sample period"));
  EXPECT_EQ(form::Text(form, 1085), T("触发模式", "Triggered mode"));
  EXPECT_EQ(form::Text(form, 1086), T("实时模式", "Real-time mode"));
  EXPECT_EQ(form::Text(form, 1169), QStringLiteral("30"));
  // Servo model 2: objects 8 and 9 are reserved.
  auto* objects = form::Find<QComboBox>(form, 1162);
  ASSERT_EQ(objects->count(), 13);
  EXPECT_EQ(objects->itemText(8), T("8:保留", "8:Reserve"));
  EXPECT_EQ(objects->itemText(0), T("0:U相电流", "0:U-phase current"));
  EXPECT_EQ(form::Find<QCheckBox>(form, 1917)->isChecked(), true) << "real time checks channel 4";
  form.show();
  const std::vector<form::CutCaption> cuts = form::CutCaptions(form);
  EXPECT_TRUE(cuts.empty()) << form::Describe(cuts);
  EXPECT_TRUE(form::SaveScreenshot(form, language() == 0 ? QStringLiteral("scope-servo-zh.png")
                                                         : QStringLiteral("scope-servo-en.png")));
}

TEST_P(ScopeForm, RunAndNavigate) {
  Project(0);
  CIOSCFormView form(0, nullptr, &link, &link, &clock);
  form.show();
  Record(form, 650);
  const SampleStore& store = form.page().store();
  ASSERT_EQ(store.Count(), 650);
  // Time gain 100 in real time: 200 samples a sweep; the last sweep shows.
  EXPECT_EQ(form.page().lastSweep(), 3);
  EXPECT_EQ(form.page().page(), 3);
  EXPECT_EQ(form::Find<QScrollBar>(form, 1173)->maximum(), 3);
  ScopePlot* plot = form.plot();
  EXPECT_EQ(plot->display().page, 3);
  EXPECT_EQ(plot->display().msPerSample, 30.0) << "the tick measured on the run's clock";
  EXPECT_FALSE(form::Text(form, 1172).isEmpty()) << "the start time";

  // A held button with no highlighted channel: the message, no action.
  messages.Clear();
  form::Click(form, 1892);
  EXPECT_EQ(messages.texts(),
            QStringList{T("请在左侧选择通道对象！", "Please select the channel object on the left!")});
  EXPECT_FALSE(plot->display().zoom.zoomed);

  // A click on CH2's marker highlights and selects it.
  wtest::Press(plot, Center(MarkerGrip(MarkerRow(form.page().ZeroRow(2)))));
  EXPECT_EQ(form.page().active(), 2);
  EXPECT_EQ(form.page().selected(), 2);
  EXPECT_EQ(plot->display().active, 2);

  // Scale up: CH2 (object 1, default scale 20 A) goes to 50 A a division.
  form::Click(form, 1908);
  EXPECT_EQ(form.page().ScaleIndex(2), 8);
  EXPECT_EQ(plot->readouts().scaleTexts[1], QStringLiteral("CH2: 50.00A/div"));
  // The wheel turned towards the user scales up again.
  QWheelEvent wheel(QPointF(400, 200), plot->mapToGlobal(QPointF(400, 200)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(plot, &wheel);
  EXPECT_EQ(form.page().ScaleIndex(2), 9);

  // Zoom in once: 100 x 0.9 a division, the trace redrawn on it.
  form::Click(form, 1892);
  EXPECT_TRUE(plot->display().zoom.zoomed);
  EXPECT_EQ(plot->display().zoom.channel, 2);
  EXPECT_FLOAT_EQ(DisplayedScale(2, 9, plot->display().zoom), 90.0f);

  // Zero line up by 200 pixels.
  const float zero = form.page().ZeroRow(2);
  form::Click(form, 1900);
  EXPECT_FLOAT_EQ(form.page().ZeroRow(2), zero - 200.0f);

  // Cursors on: the value cursors at rows 352 and 382 read on CH2's scale.
  form::Click(form, 1889);
  const ScopeDisplay& d = plot->display();
  ASSERT_TRUE(d.cursors.on);
  const float scale = DisplayedScale(2, 9, d.zoom);
  EXPECT_NEAR(plot->readouts().value1, (d.channels[1].zeroY - 2 - 352 + d.zoom.offset) * scale / 25, 1e-3);
  // Drag value cursor 1 by 20 rows down.
  const QPoint grip = Center(ValueCursorGrip(352));
  wtest::Send(plot, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
  wtest::Move(plot, grip + QPoint(0, 20), Qt::LeftButton);
  wtest::Send(plot, QEvent::MouseButtonRelease, grip + QPoint(0, 20), Qt::LeftButton, Qt::NoButton);
  EXPECT_FLOAT_EQ(plot->display().cursors.value1Y, 372.0f);
  EXPECT_NEAR(plot->readouts().value1, (d.channels[1].zeroY - 2 - 372 + d.zoom.offset) * scale / 25, 1e-3);

  // Time gain 10: 20 samples a sweep, the first sweep shown; then sweep 5.
  form::Find<QSlider>(form, 1174)->setValue(0);
  EXPECT_EQ(form.page().lastSweep(), 650 / 20);
  EXPECT_EQ(form.page().page(), 0);
  EXPECT_FLOAT_EQ(store.Xs(0)[21], kPlotLeft + 752.0f / 20.0f);
  auto* bar = form::Find<QScrollBar>(form, 1173);
  bar->setSliderPosition(5);
  bar->triggerAction(QAbstractSlider::SliderMove);
  QCoreApplication::processEvents();
  EXPECT_EQ(form.page().page(), 5);
  EXPECT_EQ(plot->display().page, 5);
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  QCoreApplication::processEvents();
  EXPECT_EQ(form.page().page(), 4) << "one sweep back";

  // Shift CH2 back by a tenth of the gain (10 samples), shown at once; the
  // press on the cursor ended the highlight, so the marker is clicked again.
  wtest::Press(plot, Center(MarkerGrip(MarkerRow(form.page().ZeroRow(2)))));
  ASSERT_EQ(form.page().active(), 2);
  form::Click(form, 1912);
  EXPECT_TRUE(plot->display().shiftShown);
  EXPECT_EQ(plot->display().shift.back, 10);
  form::Click(form, 1913);
  EXPECT_EQ(plot->display().shift.back, 0);
}

// Save, change, import: the recording and its settings come back; the data
// sheet has one row per sample; the screenshot is the last frame.
TEST_P(ScopeForm, FileCommands) {
  Project(0);
  CIOSCFormView form(0, nullptr, &link, &link, &clock);
  Record(form, 120);
  const SampleStore& store = form.page().store();
  ASSERT_EQ(store.Count(), 120);
  const std::vector<float> ch3(store.Values(2).begin(), store.Values(2).end());
  const QImage before = form.plot()->LastFrame();

  const QString vog = QString::fromStdString(dir.file("wave.vog"));
  messages.Clear();
  dialogs.AnswerFile(vog);
  form::Click(form, 1048);
  ASSERT_TRUE(QFile::exists(vog));
  EXPECT_EQ(messages.texts(), QStringList{T("保存成功！", "Save successfully!")});
  EXPECT_EQ(dialogs.fileCaptions().last(), T("示波器文件保存", "Oscilloscope Files saves as"));

  // Another recording replaces the store, and a setting changes.
  Record(form, 30);
  g_ScopeCh3Object = 7;
  messages.Clear();
  dialogs.AnswerFile(vog);
  form::Click(form, 1049);
  EXPECT_EQ(messages.texts(), QStringList{T("数据导入成功！", "Data import successfully!")});
  ASSERT_EQ(store.Count(), 120);
  EXPECT_EQ(std::vector<float>(store.Values(2).begin(), store.Values(2).end()), ch3);
  EXPECT_EQ(static_cast<uint32_t>(g_ScopeCh3Object), 2u);
  EXPECT_EQ(form::Find<QComboBox>(form, 1164)->currentIndex(), 2);
  EXPECT_EQ(form.plot()->LastFrame(), before) << "the same picture as before the save";

  // The data sheet.
  const QString xls = QString::fromStdString(dir.file("data.xls"));
  messages.Clear();
  dialogs.AnswerFile(xls);
  form::Click(form, 1050);
  EXPECT_EQ(messages.texts(), QStringList{T("导出成功！", "Export success!")});
  platform::SheetBook book;
  ASSERT_TRUE(platform::SheetBook::Load(xls, book));
  platform::SheetTable table;
  ASSERT_TRUE(book.Table(QStringLiteral("Wave Datas"), table));
  ASSERT_EQ(table.DataRowCount(), 120);
  EXPECT_EQ(table.rows[0][2], T("CH1:U相电流", "CH1:U-phase current"));
  EXPECT_EQ(table.rows[1][0], QStringLiteral("0"));
  EXPECT_EQ(table.rows[3][1], QStringLiteral("90.00"));
  EXPECT_EQ(table.rows[5][4], QString::asprintf("%.2f", static_cast<double>(ch3[4])));

  // The screenshot.
  const QString bmp = QString::fromStdString(dir.file("shot"));
  dialogs.AnswerFile(bmp);
  form::Click(form, 1895);
  const QImage shot(bmp + QStringLiteral(".bmp"));
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.convertToFormat(QImage::Format_RGB32), form.plot()->LastFrame().convertToFormat(QImage::Format_RGB32));

  // A file that is not a waveform changes nothing.
  const QString bad = QString::fromStdString(dir.file("bad.vog"));
  ASSERT_TRUE(testsupport::WriteFileBytes(bad.toStdString(), std::string(40, '\x7f')));
  messages.Clear();
  dialogs.AnswerFile(bad);
  form::Click(form, 1049);
  EXPECT_EQ(messages.count(), 1u);
  EXPECT_EQ(store.Count(), 120);
  EXPECT_EQ(static_cast<uint32_t>(g_ScopeCh3Object), 2u);

  // A capture recording: the page's controls follow its mode.
  SampleStore capture(101);
  capture.Assign(100, [](int i, std::array<float, 4>& v, std::array<float, 4>& x) {
    v = {1.0f * i, 0, 0, 0};
    x.fill(kPlotLeft);
  });
  WaveformSettings s;
  s.captureMode = 1;
  const QString captured = QString::fromStdString(dir.file("capture.vog"));
  ASSERT_EQ(SaveWaveformFile(captured, s, capture), SaveStatus::Ok);
  dialogs.AnswerFile(captured);
  form::Click(form, 1049);
  EXPECT_TRUE(form::Find<QRadioButton>(form, 1085)->isChecked());
  EXPECT_FALSE(form::Find<QCheckBox>(form, 1917)->isChecked());
  EXPECT_TRUE(form::Find<QWidget>(form, 1171)->isHidden()) << "no real-time run in capture mode";
  EXPECT_EQ(store.Count(), 100);
}

// Capture mode shows the trigger settings button: an inverter without a
// connected drive is told so, a connected one reads F153 in the dialog,
// whose OK stores the settings.
TEST_P(ScopeForm, TriggerSettingsButton) {
  Project(100);
  g_ScopeCaptureMode = 1;
  g_ScopeTriggerSampleTime = 10;
  drive.SetRegister(0x0135, 800);
  CIOSCFormView form(100, nullptr, &link, &link, &clock);
  form.show();
  EXPECT_FALSE(form::Find<QWidget>(form, 1045)->isHidden());
  EXPECT_EQ(form::Text(form, 1045), T("触发设置", "Trigger Setting"));
  g_DriveConnected = 0;
  messages.Clear();
  form::Click(form, 1045);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, T("请连接驱动器！", "Please Connect With drive!"));
  EXPECT_TRUE(dialogs.ran().isEmpty());
  g_DriveConnected = 1;
  dialogs.OnNextDialog([](QDialog& d) {
    d.accept();
    return d.result();
  });
  form::Click(form, 1045);
  form.WaitForTriggerRead();
  ASSERT_EQ(dialogs.ran().size(), 1);
  EXPECT_EQ(dialogs.ran().first(), QStringLiteral("CSOSCSetDlg"));
  EXPECT_EQ(static_cast<uint16_t>(g_ScopeTriggerSampleTime), 125) << "raised to F153's minimum";
  // Real-time mode hides it.
  form::Find<QRadioButton>(form, 1086)->click();
  EXPECT_TRUE(form::Find<QWidget>(form, 1045)->isHidden());
}

// The run button's refusals come from the page in their order; a refused
// period is restored with its own message.
TEST_P(ScopeForm, RefusalsAndPeriod) {
  Project(100);
  CIOSCFormView form(100, nullptr, &link, &link, &clock);
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 30000));
  g_BaudRate = 38400;
  messages.Clear();
  form::Click(form, 1171);
  EXPECT_FALSE(form.page().running());
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, T("当前通讯设置无法满足示波器采样要求，请调到RTU模式、波特率57600！",
                                    "The current communication settings can not meet the requirements of the "
                                    "oscilloscope sampling, please switch to RTU mode, the baud rate of 57600!"));
  g_BaudRate = 57600;
  // A period of 600 typed: refused when the edit is left, the old one back.
  messages.Clear();
  form::SetText(form, 1169, QString());
  form::Type(form, 1169, QStringLiteral("600"));
  form::Find<QWidget>(form, 1172)->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  EXPECT_EQ(messages.texts(), QStringList{T("输入值超限，请输入20～500的数据！",
                                            "The Value is out of range,Data Range is :20～500!")});
  EXPECT_EQ(form::Text(form, 1169), QStringLiteral("30"));
  // "050" is taken as 50 and marks the project modified.
  g_ProjectModified = 0;
  form::SetText(form, 1169, QString());
  form::Type(form, 1169, QStringLiteral("050"));
  form::Find<QWidget>(form, 1172)->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  EXPECT_EQ(static_cast<uint16_t>(g_ScopePollPeriodMs), 50);
  EXPECT_EQ(form::Text(form, 1169), QStringLiteral("50"));
  EXPECT_EQ(g_ProjectModified.load(), 1);
}

// Capture mode: the commands act once the trigger dialog has been through;
// a single capture draws the drive's capture and ends by itself; a
// continuous one shows Stop on its own button, greys the other and stops
// by its button. The cursor menu shows or hides the time cursors.
TEST_P(ScopeForm, TriggeredCapture) {
  Project(0);
  g_ScopeCaptureMode = 1;
  g_ScopeTriggerSampleTime = 10;
  scopetest::CaptureDrive cap;
  scopetest::GateClock gate;
  gate.Open();
  CIOSCFormView form(0, nullptr, &cap, &cap, &gate);
  form.page().SetCaptureSerial(&cap);
  form.show();
  EXPECT_FALSE(form::Find<QWidget>(form, 1022)->isHidden());
  EXPECT_FALSE(form::Find<QWidget>(form, 1891)->isHidden());
  EXPECT_TRUE(form::Find<QWidget>(form, 1171)->isHidden());
  EXPECT_EQ(form::Text(form, 1022), T("单次采样", "Unitary Sampl."));
  EXPECT_EQ(form::Text(form, 1021), T("连续采样", "Contin. Sampl."));
  form::Click(form, 1022);
  EXPECT_FALSE(form.page().running()) << "the trigger dialog has not been through";
  EXPECT_TRUE(cap.log.empty());

  dialogs.OnNextDialog([](QDialog& d) {
    d.reject();
    return d.result();
  });
  form::Click(form, 1045);
  form.WaitForTriggerRead();  // the dialog opens as an event of its own
  form::Click(form, 1022);
  EXPECT_TRUE(form.page().running());
  EXPECT_EQ(form::Text(form, 1022), T("停止", "Stop"));
  EXPECT_FALSE(form::Find<QWidget>(form, 1021)->isEnabled());
  EXPECT_FALSE(form::Find<QWidget>(form, 1045)->isEnabled());
  form.WaitForRun();
  EXPECT_EQ(form::Text(form, 1891), T("已停止!", "Has Stopped!"));
  EXPECT_EQ(form::Text(form, 1022), T("单次采样", "Unitary Sampl."));
  EXPECT_TRUE(form::Find<QWidget>(form, 1021)->isEnabled());
  EXPECT_EQ(TheSampleStore().Count(), 999);
  // Channel 1's whole capture is on the wave layer: one sweep across the
  // plot, not only its last points.
  const QImage& wave = form.plot()->WaveLayer();
  int left = wave.width(), right = -1;
  for (int y = 0; y < wave.height(); ++y)
    for (int x = 0; x < wave.width(); ++x)
      if (wave.pixel(x, y) == ScopePlot::ChannelColour(1).rgb()) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_LE(left, static_cast<int>(kPlotLeft) + 2);
  EXPECT_GE(right, static_cast<int>(kPlotRight) - 3);
  EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(' ').toStdString();

  // Continuous, on a drive that never triggers: held at its first wait.
  scopetest::GateClock held;
  CIOSCFormView again(0, nullptr, &cap, &cap, &held);
  again.page().SetCaptureSerial(&cap);
  again.show();
  again.page().TriggerDialogClosed();
  cap.readyAfter = 1000000;
  cap.log.clear();
  form::Click(again, 1021);
  ASSERT_TRUE(held.WaitBlocked());
  EXPECT_EQ(form::Text(again, 1021), T("停止", "Stop"));
  EXPECT_FALSE(form::Find<QWidget>(again, 1022)->isEnabled());
  form::Click(again, 1021);
  EXPECT_EQ(form::Text(again, 1891), T("已停止!", "Has Stopped!"));
  held.Open();
  again.WaitForRun();
  EXPECT_FALSE(again.page().running());
  EXPECT_EQ(form::Text(again, 1021), T("连续采样", "Contin. Sampl."));
  EXPECT_EQ(cap.log.back(), "write 005E 0");

  // The cursor menu.
  EXPECT_EQ(again.MakeCursorMenu(), nullptr) << "not while the cursors are off";
  form::Click(again, 1889);
  auto menu = again.MakeCursorMenu();
  ASSERT_NE(menu, nullptr);
  QAction* time = menu->findChild<QAction*>(QStringLiteral("33030"));
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->text(), T("时间光标", "Time Cursor"));
  time->trigger();
  EXPECT_TRUE(again.page().timeReadoutOff());
}

// The digests of the toolbar pictures as drawn when this table was made: a
// change of any pixel shows here.
const std::vector<imagedigest::Row> kScopeToolPictures = {
    {"1048 hot", "c71c129add0f95b6"},
    {"1048 normal", "c71c129add0f95b6"},
    {"1049 hot", "f41585cad3824a0e"},
    {"1049 normal", "f41585cad3824a0e"},
    {"1050 hot", "5fb8b8b9c03a5f98"},
    {"1050 normal", "5fb8b8b9c03a5f98"},
    {"1889 hot", "76fe1448df863a46"},
    {"1889 normal", "76fe1448df863a46"},
    {"1892 hot", "ac70eff30246909a"},
    {"1892 normal", "ac70eff30246909a"},
    {"1893 hot", "ddba3f191aa5ec39"},
    {"1893 normal", "ddba3f191aa5ec39"},
    {"1895 hot", "9d13e184206da71b"},
    {"1895 normal", "9d13e184206da71b"},
    {"1897 hot", "1cc05c9f7afe0af7"},
    {"1897 normal", "1cc05c9f7afe0af7"},
    {"1900 hot", "6a1886f2e8258b6a"},
    {"1900 normal", "6a1886f2e8258b6a"},
    {"1908 hot", "e208087c74360a28"},
    {"1908 normal", "e208087c74360a28"},
    {"1909 hot", "eb60dd0a5dbe929f"},
    {"1909 normal", "eb60dd0a5dbe929f"},
    {"1912 hot", "7f0aca4bc7e512f0"},
    {"1912 normal", "7f0aca4bc7e512f0"},
    {"1913 hot", "eadf84bcc2be68e1"},
    {"1913 normal", "eadf84bcc2be68e1"},
    {"2308 hot", "11ae935920ea8ee1"},
    {"2308 normal", "11ae935920ea8ee1"},
};

TEST_P(ScopeForm, ToolPicturesKeepTheirPixels) {
  Project(2);
  CIOSCFormView form(2, nullptr, &link, &link, &clock);
  imagedigest::Drawn drawn;
  for (const CButtonST* b : form.findChildren<CButtonST*>()) {
    if (!b->hasNormalImage()) continue;
    drawn.emplace_back(b->objectName().toStdString() + " normal", imagedigest::Digest(b->normalImage()));
    drawn.emplace_back(b->objectName().toStdString() + " hot", imagedigest::Digest(b->hotImage()));
  }
  std::sort(drawn.begin(), drawn.end());
  imagedigest::ExpectTable(drawn, kScopeToolPictures);
}

INSTANTIATE_TEST_SUITE_P(Languages, ScopeForm, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == 0 ? "Chinese" : "English"; });

}  // namespace
