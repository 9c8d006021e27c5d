// The servo status page's system information and scan period: the register
// texts, Update's reads staged and committed all-or-nothing, and the
// period check of Apply and Scan.
#include "MonitorTestSupport.h"

#include "monitor/model/ServoSystemInfo.h"
#include "support/Utf8.h"

namespace {

using monitor::SystemInfoResult;
using monitortest::Read;
using ReqList = std::vector<monitortest::Request>;

TEST(ServoInfoTexts, VersionText) {
  // The point goes after the first decimal digit whatever the length, so a single digit ends in a
  // bare point and 65535 gets four decimals.
  EXPECT_EQ(monitor::VersionText(123), QStringLiteral("1.23"));
  EXPECT_EQ(monitor::VersionText(5), QStringLiteral("5."));
  EXPECT_EQ(monitor::VersionText(0), QStringLiteral("0."));
  EXPECT_EQ(monitor::VersionText(65535), QStringLiteral("6.5535"));
}

TEST(ServoInfoTexts, DriveModelText) {
  // On models 0 and 1 the thousands digit picks the prefix and the rest is printed without leading
  // zeros: 3075 gives T3 and 75. On model 2 the thousands are dropped and the remainder is a code:
  // 2001 leaves 1, shown as 401, and 1005 leaves 5, shown as 182. Codes without an entry, such as
  // 7 or the 535 left of 65535, fall back to T2-201, as does 0.
  const struct {
    uint16_t model;
    uint16_t value;
    const char* text;
  } cases[] = {
      {0, 2401, "T2-401"}, {0, 3075, "T3-75"},  {0, 1200, "S2-200"}, {0, 0, "S2-0"},     {1, 4005, "S2-5"},
      {2, 2001, "T2-401"}, {2, 7, "T2-201"},    {2, 0, "T2-201"},    {2, 2, "T2-751"},   {2, 3, "T2-102"},
      {2, 4, "T2-122"},    {2, 1005, "T2-182"}, {2, 6, "T2-302"},    {2, 65535, "T2-201"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(monitor::DriveModelText(c.model, c.value), QString::fromLatin1(c.text)) << c.model << " " << c.value;
  }
  EXPECT_EQ(monitor::DriveModelRegister(2), 0x0317);
  EXPECT_EQ(monitor::DriveModelRegister(0), 0x0297);
}

TEST(ServoInfoTexts, EncoderText) {
  // The same value means different encoders by model: 0 is a 14 core encoder on model 2 but a 17
  // bit absolute one on model 0.
  const struct {
    uint16_t model;
    uint16_t value;
    const char* zh;
    const char* en;
  } cases[] = {
      {2, 0, "14芯编码器", "14 core encoder"},
      {2, 1, "8芯编码器", "8 core encoder"},
      {2, 2, "其他类型编码器", "Other type encoder"},
      {0, 0, "17位绝对值编码器", "17bit absolute value encoder"},
      {0, 1, "14芯增量编码器", "14 core Incremental encoder"},
      {1, 2, "旋转变压器编码器", "Resolver encoder"},
      {1, 3, "17位增量编码器", "17bit incremental encoder"},
      {0, 4, "23位增量编码器", "23bit incremental encoder"},
      {0, 5, "8芯增量编码器", "8 core Incremental encoder"},
      {0, 6, "23位绝对值编码器", "23bit absolute encoder"},
      {0, 7, "无传感器编码器", "Sensorless encoder"},
      {0, 8, "其他类型编码器", "Other type encoder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.model << " " << c.value);
    EXPECT_EQ(monitor::EncoderText(c.model, c.value, 0), U(c.zh));
    EXPECT_EQ(monitor::EncoderText(c.model, c.value, 1), U(c.en));
  }
  // Languages 0 and 1 have encoder texts; language 2 gives an empty optional, not an empty string,
  // so the caller can tell that there is nothing to store.
  EXPECT_FALSE(monitor::EncoderText(0, 1, 2).has_value());
  // 0x0317 is the encoder register here but the drive model register on model 2. A mix-up would
  // still read without an error and show a wrong text.
  EXPECT_EQ(monitor::EncoderRegister(2), 0x0319);
  EXPECT_EQ(monitor::EncoderRegister(1), 0x0317);
}

TEST(ServoInfoTexts, HostStateAndUserMode) {
  EXPECT_EQ(monitor::HostStateText(true, 0), U("在线"));
  EXPECT_EQ(monitor::HostStateText(false, 0), U("离线"));
  EXPECT_EQ(monitor::HostStateText(true, 1), U("Online"));
  EXPECT_EQ(monitor::HostStateText(false, 1), U("Offline"));
  EXPECT_EQ(monitor::UserModeText(0), U("用户模式"));
  EXPECT_EQ(monitor::UserModeText(1), U("User Mode"));
}

// Gives the drive a value for each register that the update reads and puts known defaults in slots
// 92 to 99, so that a slot the update leaves alone can be told from one it wrote.
class SystemInfoTest : public monitortest::MonitorTest {
 protected:
  void SetUp() override {
    // The base set-up must run first: it copies the saved texts that TearDown restores, and after
    // the loop below it would copy these defaults instead.
    MonitorTest::SetUp();
    const char* defaults[] = {"0.0", "0.0", "0.0", "0", "0", "0", "0", "0.0"};
    for (int i = 0; i < 8; ++i) g_SavedPageTexts[static_cast<std::size_t>(92 + i)] = QString::fromLatin1(defaults[i]);
    drive_.SetRegister(0x0320, 123);
    drive_.SetRegister(0x034E, 45);
    drive_.SetRegister(0x0297, 3075);
    drive_.SetRegister(0x0000, 1234);
    drive_.SetRegister(0x0317, 6);
    // Low word first: 2 * 65536 + 0 gives the resolution 131072.
    drive_.SetRegisters(0x0268, {0x0000, 0x0002});
    drive_.SetRegister(0x034D, 5);
    drive_.SetRegister(0x035C, 210);
    drive_.SetRegister(0x0319, 1);
  }
  SystemInfoResult Update(uint16_t model, std::function<bool()> connected = {}) {
    Project(0, model);
    monitor::SystemInfoContext c;
    c.model = model;
    c.language = g_LanguageType.load();
    c.connected = std::move(connected);
    return monitor::UpdateSystemInfo(reader_, c);
  }
  // Position i in the list is slot 92 + i, so at(5) is the encoder in slot 97 and at(6) the
  // resolution in slot 98.
  QStringList Saved() const {
    QStringList v;
    for (int i = 92; i <= 99; ++i) v << g_SavedPageTexts[static_cast<std::size_t>(i)];
    return v;
  }
};

TEST_F(SystemInfoTest, Model1ReadsEightRegistersInOrder) {
  ASSERT_EQ(Update(1), SystemInfoResult::Done);
  // Slots are not filled in the order of the reads: 0x034E is read second and its 45 lands in slot
  // 94 as 4.5, while 0x034D is read seventh and its 5 lands in slot 93.
  EXPECT_EQ(Requests(), (ReqList{Read(0x0320, 1), Read(0x034E, 1), Read(0x0297, 1), Read(0x0000, 1), Read(0x0317, 1),
                                 Read(0x0268, 2), Read(0x034D, 1), Read(0x035C, 1)}));
  // 92 software, 93 C28, 94 FPGA, 95 drive model, 96 motor, 97 encoder,
  // 98 resolution, 99 firmware 3.
  EXPECT_EQ(Saved(), (QStringList{"1.23", "5.", "4.5", "T3-75", "1234", U("23位绝对值编码器"), "131072", "2.10"}));
  EXPECT_EQ(Texts(), QStringList{U("系统信息已更新！")});
  EXPECT_EQ(g_ProjectModified.load(), 1);
}

TEST_F(SystemInfoTest, Model2ReadsItsOwnModelAndEncoderRegistersAndNoFirmware3) {
  // On this model the register is read as the drive model, so the encoder code 6 from the set-up
  // is replaced. The encoder now comes from 0x0319, and slot 99 keeps its default because 0x035C
  // is not read.
  drive_.SetRegister(0x0317, 2001);
  ASSERT_EQ(Update(2), SystemInfoResult::Done);
  EXPECT_EQ(Requests(), (ReqList{Read(0x0320, 1), Read(0x034E, 1), Read(0x0317, 1), Read(0x0000, 1), Read(0x0319, 1),
                                 Read(0x0268, 2), Read(0x034D, 1)}));
  EXPECT_EQ(Saved(), (QStringList{"1.23", "5.", "4.5", "T2-401", "1234", U("8芯编码器"), "131072", "0.0"}));
}

TEST_F(SystemInfoTest, NegativeResolutionAndEnglishTexts) {
  g_LanguageType = 1;
  // Both words together are 0xFFFFFFFF, which must be taken as signed 32 bit: -1, not 4294967295.
  drive_.SetRegisters(0x0268, {0xFFFF, 0xFFFF});
  drive_.SetRegister(0x0317, 9);
  ASSERT_EQ(Update(0), SystemInfoResult::Done);
  EXPECT_EQ(Saved().at(5), QStringLiteral("Other type encoder"));
  EXPECT_EQ(Saved().at(6), QStringLiteral("-1"));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("System information has been updated!")});
}

TEST_F(SystemInfoTest, AFailedReadCommitsNothing) {
  const QStringList before = Saved();
  // The fifth read is the encoder, so four good values are already in hand when it fails. None of
  // them may reach the saved texts, and the count of 5 shows that no retry or further read
  // follows.
  link_.FailAt(5, comm::LinkStatus::Refused);
  EXPECT_EQ(Update(1), SystemInfoResult::CommError);
  EXPECT_EQ(link_.exchanges(), 5);
  EXPECT_EQ(Saved(), before);
  EXPECT_EQ(Texts(), (QStringList{U("通讯失败！"), U("通讯错误，请检查！")}));
  EXPECT_EQ(g_ProjectModified.load(), 0);
}

TEST_F(SystemInfoTest, ALostConnectionCommitsNothing) {
  const QStringList before = Saved();
  int probes = 0;
  // The probe answers true twice and false the third time. Two reads are made, which shows that
  // the connection is tested before each read and not just once at the start.
  EXPECT_EQ(Update(1, [&probes] { return ++probes < 3; }), SystemInfoResult::NotConnected);
  EXPECT_EQ(Requests(), (ReqList{Read(0x0320, 1), Read(0x034E, 1)}));
  EXPECT_EQ(Saved(), before);
  EXPECT_EQ(Texts(), QStringList{U("请连接驱动器！")});
  EXPECT_EQ(g_ProjectModified.load(), 0);
}

TEST_F(SystemInfoTest, TheSameInformationAgainLeavesTheProjectUnmodified) {
  ASSERT_EQ(Update(1), SystemInfoResult::Done);
  // The first update changed the defaults and set the flag. Clearing it here lets the second one
  // show that equal texts do not set it again.
  g_ProjectModified = 0;
  ASSERT_EQ(Update(1), SystemInfoResult::Done);
  EXPECT_EQ(g_ProjectModified.load(), 0);
}

TEST_F(SystemInfoTest, AnotherLanguageKeepsTheEncoderText) {
  // A marker that no encoder text could equal, so it survives only if the slot is left alone while
  // the others are committed.
  g_SavedPageTexts[97] = QStringLiteral("kept");
  g_LanguageType = 2;
  ASSERT_EQ(Update(1), SystemInfoResult::Done);
  EXPECT_EQ(Saved().at(5), QStringLiteral("kept"));
  EXPECT_EQ(Saved().at(0), QStringLiteral("1.23"));
}

// --- scan period ---------------------------------------------------------------

class ScanPeriodTest : public monitortest::MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    // Set after the base set-up, so that the earlier text is the one restored at the end. A
    // ScanPeriodSetting built later starts with this 30 as its last applied text.
    g_SavedPageTexts[105] = QStringLiteral("30");
  }
  const QString kRange = U("扫描周期的输入值超限，请输入5～3600的数据！");
};

TEST_F(ScanPeriodTest, ApplyBounds) {
  // Fractions are rounded, halves upwards, before the range is tested: 4.5 counts as 5 and passes,
  // 3600.5 counts as 3601 and fails. 65541 is 65536 + 5 and would pass if cut to 16 bits. An
  // exponent is refused although 1e3 would be in range.
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {
      {"4", false},   {"5", true},       {"3600", true},    {"3601", false}, {"0", false},
      {"abc", false}, {"", false},       {"65541", false},  {"-5", false},   {"4.5", true},
      {"3600.4", true}, {"3600.5", false}, {"12a", false},  {"1e3", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    g_SavedPageTexts[105] = QStringLiteral("30");
    monitor::ScanPeriodSetting period;
    recorder_->Clear();
    const QString text = QString::fromLatin1(c.text);
    const auto result = period.Apply(text, false);
    if (c.accepted) {
      EXPECT_EQ(result, monitor::ScanPeriodSetting::ApplyResult::Applied);
      // The text is stored as typed, not as the rounded number: 4.5 stays 4.5.
      EXPECT_EQ(g_SavedPageTexts[105], text);
      EXPECT_EQ(period.lastApplied(), text);
      EXPECT_EQ(Texts(), QStringList{U("设置成功！")});
    } else {
      EXPECT_EQ(result, monitor::ScanPeriodSetting::ApplyResult::Refused);
      EXPECT_EQ(g_SavedPageTexts[105], QStringLiteral("30"));
      EXPECT_EQ(period.lastApplied(), QStringLiteral("30"));
      EXPECT_EQ(Texts(), QStringList{kRange});
    }
  }
}

TEST_F(ScanPeriodTest, ApplyWhileScanningAndInEnglish) {
  monitor::ScanPeriodSetting period;
  // The second argument says that a scan is running. The period is stored all the same, and just
  // the result and the message differ.
  EXPECT_EQ(period.Apply(QStringLiteral("3600"), true), monitor::ScanPeriodSetting::ApplyResult::AppliedAfterRestart);
  EXPECT_EQ(Texts(), QStringList{U("设置成功，重启扫描功能生效！")});
  g_LanguageType = 1;
  recorder_->Clear();
  EXPECT_EQ(period.Apply(QStringLiteral("3601"), true), monitor::ScanPeriodSetting::ApplyResult::Refused);
  EXPECT_EQ(Texts(), QStringList{U("The Value of ScanTime is out of range,Data Range is :5～3600!")});
  // The last applied text is the one accepted before.
  EXPECT_EQ(g_SavedPageTexts[105], QStringLiteral("3600"));
}

TEST_F(ScanPeriodTest, ApplyMarksTheProjectOnlyWhenThePeriodChanged) {
  monitor::ScanPeriodSetting period;
  // The same text as in the slot is applied but is no change to the project.
  period.Apply(QStringLiteral("30"), false);
  EXPECT_EQ(g_ProjectModified.load(), 0);
  period.Apply(QStringLiteral("60"), false);
  EXPECT_EQ(g_ProjectModified.load(), 1);
}

TEST_F(ScanPeriodTest, ScanTakesOnlyAValidPeriod) {
  monitor::ScanPeriodSetting period;
  // Seconds in, milliseconds out. A valid start also stores the text, but unlike Apply it shows no
  // message.
  EXPECT_EQ(period.StartPeriodMs(QStringLiteral("10")), 10000);
  EXPECT_EQ(g_SavedPageTexts[105], QStringLiteral("10"));
  EXPECT_TRUE(Texts().isEmpty());
  for (const char* bad : {"0", "abc", "", "3601"}) {
    recorder_->Clear();
    EXPECT_FALSE(period.StartPeriodMs(QString::fromLatin1(bad)).has_value()) << bad;
    // A refused start leaves the 10 of the last valid one in place.
    EXPECT_EQ(g_SavedPageTexts[105], QStringLiteral("10")) << bad;
    EXPECT_EQ(Texts(), QStringList{kRange}) << bad;
  }
  EXPECT_EQ(period.StartPeriodMs(QStringLiteral("3600")), 3600000);
}

}  // namespace
