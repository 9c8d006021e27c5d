// The oscilloscope page's model: what opening the page puts in range, the
// default file names, the channel switch and scale steps, a channel object
// change, and the data sheet's time column in the family's unit.
#include "scope/model/OscPage.h"

#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "platform/Sheet.h"
#include "project/ProjectNames.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace scope;

class OscPageTest : public ::testing::Test {
 protected:
  msg::MessageRecorder messages;
  SampleStore store{2001};
  testsupport::TempDir dir;

  void Project(uint16_t model, uint8_t language = 0) {
    g_LanguageType = language;
    g_DeviceModelCode = model;
    g_ProductLine = model >= 100 ? 1 : 0;
    g_ScopeCaptureMode = 0;
    g_ScopeTimeGainIndex = 3;
    g_ScopePollPeriodMs = 30;
    g_ScopeTriggerSampleTime = 10;
    g_ScopeCh1Object = 0;
    g_ScopeCh2Object = 1;
    g_ScopeCh3Object = 2;
    g_ScopeCh4Object = 3;
  }
};

// Opening the page: objects beyond the family become 0, a trigger mode
// above 3 becomes 0 (inverters), a sample time of 0 becomes 1, each
// channel's scale the default of its object; a time gain of 9 shows
// position 3 and stays stored.
TEST_F(OscPageTest, OpeningPutsTheSettingsInRange) {
  Project(0);
  g_ScopeCh1Object = 15;
  g_ScopeCh2Object = 3;
  g_ScopeCh3Object = 12;
  g_ScopeCh4Object = 13;
  g_ScopeTriggerSampleTime = 0;
  g_ScopeTimeGainIndex = 9;
  OscPage page(0, store);
  page.Open();
  EXPECT_EQ(static_cast<uint32_t>(g_ScopeCh1Object), 0u);
  EXPECT_EQ(static_cast<uint32_t>(g_ScopeCh2Object), 3u);
  EXPECT_EQ(static_cast<uint32_t>(g_ScopeCh3Object), 12u);
  EXPECT_EQ(static_cast<uint32_t>(g_ScopeCh4Object), 0u);
  EXPECT_EQ(static_cast<uint16_t>(g_ScopeTriggerSampleTime), 1);
  EXPECT_EQ(page.timeGainIndex(), 3);
  EXPECT_EQ(static_cast<uint32_t>(g_ScopeTimeGainIndex), 9u);
  EXPECT_EQ(page.ScaleIndex(1), 7);
  EXPECT_EQ(page.ScaleIndex(2), 12);
  EXPECT_EQ(page.ScaleIndex(3), 13);
  EXPECT_TRUE(page.SpeedUnitVisible()) << "channel 2 shows a speed";
  EXPECT_TRUE(page.CanRun());

  Project(100);
  g_ScopeTriggerMode = 5;
  g_ScopeTriggerObject = 30;
  g_ScopeCaptureMode = 1;
  OscPage inverter(100, store);
  inverter.Open();
  EXPECT_EQ(static_cast<uint8_t>(g_ScopeTriggerMode), 0);
  EXPECT_EQ(static_cast<uint8_t>(g_ScopeTriggerObject), 0);
  EXPECT_FALSE(inverter.Shown(4)) << "capture mode leaves channel 4 out";
  EXPECT_FALSE(inverter.CanRun()) << "the capture is another command";
  EXPECT_EQ(inverter.Display().msPerSample, 0.1) << "10 units of 10 us";

  // A model without oscilloscope never runs.
  Project(105);
  OscPage none(105, store);
  none.Open();
  EXPECT_FALSE(none.CanRun());
  EXPECT_TRUE(none.ObjectItems().isEmpty());
}

TEST_F(OscPageTest, DefaultFileNames) {
  const QString folder = QString::fromStdString(dir.path());
  struct Case {
    uint16_t model;
    uint8_t language;
    int capture;
    FileKind kind;
    const char* name;
  } cases[] = {
      {0, 0, 0, FileKind::Waveform, "VT31-G实时示波器文件1.vog"},
      {2, 1, 1, FileKind::Waveform, "VT31-G Oscilloscope File1.vog"},
      {100, 1, 0, FileKind::Sheet, "QX71 Real Wave Date List1.xls"},
      {100, 0, 0, FileKind::Picture, "QX71示波器图片1.bmp"},
      {200, 0, 0, FileKind::Waveform, "VT17-Z示波器文件1.vog"},
      {106, 1, 0, FileKind::Picture, "RV90 Oscilloscope Picture1.bmp"},
  };
  for (const Case& c : cases) {
    Project(c.model, c.language);
    g_ScopeCaptureMode = c.capture;
    OscPage page(c.model, store);
    EXPECT_EQ(page.DefaultFileName(c.kind, folder), QString::fromUtf8(c.name));
  }
  // The next free number.
  Project(200, 0);
  OscPage page(200, store);
  for (const char* taken : {"VT17-Z示波器文件1.vog", "VT17-Z示波器文件2.vog"}) {
    QFile f(QDir(folder).filePath(QString::fromUtf8(taken)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  EXPECT_EQ(page.DefaultFileName(FileKind::Waveform, folder), QString::fromUtf8("VT17-Z示波器文件3.vog"));
}

// The channel switch takes the next shown channel; a scale step needs a
// highlighted channel and stays within the table; a new channel object
// clears that channel's samples.
TEST_F(OscPageTest, ChannelsAndScales) {
  Project(0);
  OscPage page(0, store);
  page.Open();
  EXPECT_EQ(page.ScaleStep(1), Repaint::None);
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("请在左侧选择通道对象！")});
  page.ShowChannel(2, false);
  page.ChannelSwitch();
  EXPECT_EQ(page.active(), 1);
  page.ChannelSwitch();
  EXPECT_EQ(page.active(), 3) << "channel 2 is hidden";
  EXPECT_EQ(page.selected(), 3);
  for (int i = 0; i < 20; ++i) page.ScaleStep(1);
  EXPECT_EQ(page.ScaleIndex(3), 13);
  g_ProjectModified = 0;
  page.ScaleStep(1);
  EXPECT_EQ(page.ScaleIndex(3), 13);
  EXPECT_EQ(g_ProjectModified.load(), 1) << "marked even at the limit";

  store.Assign(10, [](int i, std::array<float, 4>& v, std::array<float, 4>& x) {
    v = {1.0f * i, 2.0f * i, 3.0f * i, 4.0f * i};
    x.fill(62.0f);
  });
  EXPECT_EQ(page.ChannelObject(3, 2), Repaint::None) << "the object it shows already";
  EXPECT_EQ(page.ChannelObject(3, 40), Repaint::Redraw) << "beyond the list: object 0";
  EXPECT_EQ(static_cast<uint32_t>(g_ScopeCh3Object), 0u);
  EXPECT_EQ(store.Values(2)[7], 0.0f);
  EXPECT_EQ(store.Values(1)[7], 14.0f);
  EXPECT_EQ(store.Count(), 10);
}

// The data sheet: one row per sample (index 0 .. N - 1); the time column in
// real time steps by the period, in capture mode by the sample time in the
// family's unit (10 us for an inverter), starting again every 1000 rows.
TEST_F(OscPageTest, SheetTimeColumn) {
  struct Case {
    uint16_t model;
    int capture;
    uint16_t sampleTime;
    QStringList times;  // rows 0, 1, 999, 1000
  } cases[] = {
      {0, 0, 10, {"30.00", "60.00", "30000.00", "30030.00"}},
      {0, 1, 10, {"1.00", "2.00", "1000.00", "1.00"}},
      {100, 1, 5, {"0.05", "0.10", "50.00", "0.05"}},
  };
  for (const Case& c : cases) {
    Project(c.model);
    g_ScopeCaptureMode = c.capture;
    g_ScopeTriggerSampleTime = c.sampleTime;
    OscPage page(c.model, store);
    page.Open();
    store.Assign(1500, [](int i, std::array<float, 4>& v, std::array<float, 4>& x) {
      v = {0.5f * i, -1.0f, 0.0f, 2.25f};
      x.fill(62.0f);
    });
    const QString path = QDir(QString::fromStdString(dir.path())).filePath(QStringLiteral("t%1.xls").arg(c.model));
    ASSERT_TRUE(page.ExportSheet(path));
    platform::SheetBook book;
    ASSERT_TRUE(platform::SheetBook::Load(path, book));
    platform::SheetTable t;
    ASSERT_TRUE(book.Table(QStringLiteral("Wave Datas"), t));
    ASSERT_EQ(t.DataRowCount(), 1500);
    EXPECT_EQ(t.rows[0][0], QStringLiteral("SN"));
    EXPECT_EQ(t.rows[1][1], c.times[0]);
    EXPECT_EQ(t.rows[2][1], c.times[1]);
    EXPECT_EQ(t.rows[1000][1], c.times[2]);
    EXPECT_EQ(t.rows[1001][1], c.times[3]);
    EXPECT_EQ(t.rows[11][2], QStringLiteral("5.00"));
    EXPECT_EQ(t.rows[11][5], QStringLiteral("2.25"));
  }
  // Nothing recorded: nothing exported.
  messages.Clear();
  store.Reset({}, 62.0f);
  OscPage page(0, store);
  EXPECT_FALSE(page.ExportSheet(QString::fromStdString(dir.file("none.xls"))));
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("导出数据为空!")});
}

// More samples than a sheet holds go on to further sheets.
TEST_F(OscPageTest, LongRecordingsSpanSheets) {
  Project(0);
  SampleStore big(70'001);
  big.Assign(70'000, [](int i, std::array<float, 4>& v, std::array<float, 4>& x) {
    v = {static_cast<float>(i), 0, 0, 0};
    x.fill(62.0f);
  });
  OscPage page(0, big);
  const QString path = QString::fromStdString(dir.file("long.xls"));
  ASSERT_TRUE(page.ExportSheet(path));
  platform::SheetBook book;
  ASSERT_TRUE(platform::SheetBook::Load(path, book));
  EXPECT_EQ(book.SheetNames(), (QStringList{QStringLiteral("Wave Datas"), QStringLiteral("Wave Datas 2")}));
  platform::SheetTable second;
  ASSERT_TRUE(book.Table(QStringLiteral("Wave Datas 2"), second));
  ASSERT_EQ(second.DataRowCount(), 70'000 - 65'535);
  EXPECT_EQ(second.rows[1][0], QStringLiteral("65535"));
  EXPECT_EQ(second.rows[1][2], QStringLiteral("65535.00"));
}

}  // namespace
