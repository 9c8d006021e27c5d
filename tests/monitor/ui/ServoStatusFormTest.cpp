// The servo system-status page on the offscreen platform: captions from
// "SSS" in both languages, values, state and terminal lamps after a scan,
// rows hidden by model, the period edit left alone by the refreshes, Scan
// and Apply refusing a bad period, Update off the UI thread as a drive
// sequence of its own, and the
// drive-fault flag and the status scan holding the alarm page's read.
#include "MonitorUiSupport.h"

#include "controls/base/CButtonST.h"
#include "core/DriveSequence.h"
#include "core/Interlocks.h"
#include "monitor/ui/AlarmForm.h"
#include "monitor/ui/StatusForms.h"
#include "app/pageview/ui/FormRegistry.h"
#include "support/FormDriver.h"
#include "support/HeldLink.h"
#include "support/ManualScanClock.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSignalSpy>

#include <string>
#include <vector>

namespace {

using monitorui::CSSSFormView;
using namespace monitoruitest;
using namespace std::chrono_literals;

class ServoStatusFormTest : public MonitorUiTest {
 protected:
  void SetUp() override {
    MonitorUiTest::SetUp();
    drive_.SetUnknownReadsAsZero(true);
    Project(0, 0);
    g_SavedPageTexts[monitor::kScanPeriodText] = QStringLiteral("5");
    drive_.SetRegisters(0x0384, {0x0064, 0x0000,    // current 10.0
                                 311, 0,            // bus voltage
                                 15000, 0,          // speed 1500.0
                                 0xFFFF, 0xFFFF});  // relative single-turn -1
    drive_.SetRegister(0x039B, 0x0005);             // DI1, DI3
    drive_.SetRegister(0x039D, 0x0011);             // DO1, ALM
    drive_.SetRegister(0x03B0, 0x0013);             // ready, enabled, position reached
    drive_.SetRegisters(0x03B8, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
  }
  std::unique_ptr<CSSSFormView> Form(uint16_t model = 0) {
    auto form = std::make_unique<CSSSFormView>(model, nullptr, &reader_, &clock_);
    form->resize(form->sizeHint());
    return form;
  }
  static QString ScanWord(const QWidget& form) { return form::Find<CButtonST>(form, 2163)->accessibleName(); }
  // Starts the scan and waits for its first refresh on the page.
  void StartScan(CSSSFormView& form) {
    const std::size_t sleeps = clock_.sleeps();
    form::Click(form, 2163);
    ASSERT_TRUE(clock_.AwaitSleep(sleeps + 1));
    ASSERT_TRUE(ServeUntil([&] { return !form::Text(form, 2155).isEmpty(); }));
  }

  testsupport::ManualScanClock clock_;
};

TEST_F(ServoStatusFormTest, AScanShowsValuesAndLampsInBothLanguages) {
  for (uint8_t lang : {0, 1}) {
    SCOPED_TRACE(int(lang));
    Language('S', lang);
    auto form = Form();
    EXPECT_EQ(form::Text(*form, 1114), lang == 0 ? U("伺服系统状态") : U("Servo system status"));
    EXPECT_EQ(form::Text(*form, 1122), lang == 0 ? U("告警") : U("Alarm"));
    EXPECT_EQ(form::Text(*form, 1589), lang == 0 ? U("扫描周期") : U("Scan period"));
    EXPECT_EQ(form::Text(*form, 1574), U("0.1% Rated torque"));
    EXPECT_EQ(form::Text(*form, 1588), QStringLiteral("A  L  M"));
    EXPECT_EQ(form::Text(*form, 2557), QStringLiteral("5"));
    EXPECT_EQ(form::Text(*form, 1735), lang == 0 ? U("在线") : U("Online"));
    EXPECT_EQ(form::Find<QWidget>(*form, 2557)->toolTip(),
              lang == 0 ? U("设置范围：5～3600") : U("Set range: 5～3600"));
    StartScan(*form);
    EXPECT_EQ(ScanWord(*form), lang == 0 ? U("停止") : U("Stop"));
    const std::pair<int, const char*> values[] = {{2155, "10.0"}, {2156, "311"}, {2157, "1500.0"},
                                                  {2469, "-1"},   {2162, "-1"},  {2160, "0"}};
    for (const auto& [id, text] : values) EXPECT_EQ(form::Text(*form, id), QString::fromLatin1(text)) << id;
    EXPECT_EQ(form::Text(*form, 1734), lang == 0 ? U("用户模式") : U("User Mode"));
    // State lamps: ready, enabled, position reached; alarm and
    // communication fault off.
    const std::pair<int, int> state[] = {{2177, 729}, {2178, 729}, {2179, 730}, {2181, 729},
                                         {2183, 730}, {2184, 730}};
    for (const auto& [lamp, bitmap] : state) EXPECT_EQ(LampShown(*form, lamp), bitmap) << lamp;
    // Terminal bars: DI1, DI3, DO1 and ALM on.
    const std::pair<int, int> bars[] = {{2164, 727}, {2165, 728}, {2166, 727}, {2172, 727}, {2173, 728}, {2176, 727}};
    for (const auto& [lamp, bitmap] : bars) EXPECT_EQ(LampShown(*form, lamp), bitmap) << lamp;
    EXPECT_TRUE(form::SaveScreenshot(*form, QStringLiteral("monitor_sss_0_%1.png").arg(lang == 0 ? "zh" : "en")));
    const std::vector<form::CutCaption> cuts = form::CutCaptions(*form);
    if (lang == 1) {
      EXPECT_EQ(form::ChineseCaptions(*form), std::vector<std::string>{});
    }
    EXPECT_TRUE(cuts.empty()) << form::Describe(cuts);
    form::Click(*form, 2163);
    EXPECT_EQ(ScanWord(*form), lang == 0 ? U("扫描") : U("Scan"));
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QStringLiteral(" | ")).toStdString();
  }
}

TEST_F(ServoStatusFormTest, RowsAreHiddenByModel) {
  Language('S', 0);
  const struct {
    uint16_t model;
    std::vector<int> hidden;
    std::vector<int> shown;
  } cases[] = {
      {0, {1576, 2463}, {2160, 2161, 1574, 2162, 2197}},
      {1, {2160, 2161, 1570, 1571, 1574, 1575}, {2463, 1576, 2162}},
      {2, {1729, 2197, 2463, 2160, 2162, 2467, 2470, 1582, 2170, 2169, 2171, 2176, 1584, 1588},
       {1727, 1731, 2155, 2468, 2168, 2164}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    Project(0, c.model);
    auto form = Form(c.model);
    form->show();
    QApplication::processEvents();
    for (int id : c.hidden) EXPECT_FALSE(form::Find<QWidget>(*form, id)->isVisible()) << id;
    for (int id : c.shown) EXPECT_TRUE(form::Find<QWidget>(*form, id)->isVisible()) << id;
    if (c.model == 2) {
      EXPECT_TRUE(form::SaveScreenshot(*form, QStringLiteral("monitor_sss_2_zh.png")));
    }
  }
}

TEST_F(ServoStatusFormTest, ARefreshLeavesTheTypedPeriodAlone) {
  Language('S', 0);
  auto form = Form();
  StartScan(*form);
  form::SetText(*form, 2557, QString());
  form::Type(*form, 2557, QStringLiteral("77"));
  drive_.SetRegister(0x0386, 400);
  clock_.Advance(5s);
  ASSERT_TRUE(ServeUntil([&] { return form::Text(*form, 2156) == QStringLiteral("400"); }));
  EXPECT_EQ(form::Text(*form, 2557), QStringLiteral("77"));
  EXPECT_EQ(g_SavedPageTexts[monitor::kScanPeriodText], QStringLiteral("5"));
  // Apply while scanning: taken for the next start.
  form::Click(*form, 2558);
  EXPECT_EQ(Texts(), QStringList{U("设置成功，重启扫描功能生效！")});
  EXPECT_EQ(g_SavedPageTexts[monitor::kScanPeriodText], QStringLiteral("77"));
  EXPECT_EQ(form->page().period(), 5000ms);
  form::Click(*form, 2163);
  EXPECT_FALSE(form->page().scanning());
  StartScan(*form);
  EXPECT_EQ(form->page().period(), 77000ms);
}

TEST_F(ServoStatusFormTest, ScanAndApplyRefuseAPeriodOutOfRange) {
  Language('S', 1);
  auto form = Form();
  for (const char* text : {"abc", "0", "3601"}) {
    SCOPED_TRACE(text);
    recorder_->Clear();
    form::SetText(*form, 2557, QString::fromLatin1(text));
    form::Click(*form, 2163);
    EXPECT_EQ(Texts(), QStringList{U("The Value of ScanTime is out of range,Data Range is :5～3600!")});
    EXPECT_FALSE(form->page().scanning());
    EXPECT_EQ(ScanWord(*form), U("Scan"));
    EXPECT_EQ(form::Text(*form, 2557), QStringLiteral("5"));  // the last applied text is back
    recorder_->Clear();
    form::SetText(*form, 2557, QString::fromLatin1(text));
    form::Click(*form, 2558);
    EXPECT_EQ(Texts(), QStringList{U("The Value of ScanTime is out of range,Data Range is :5～3600!")});
    EXPECT_EQ(form::Text(*form, 2557), QStringLiteral("5"));
  }
  EXPECT_TRUE(Requests().empty());
  recorder_->Clear();
  form::SetText(*form, 2557, QStringLiteral("3600"));
  form::Click(*form, 2558);
  EXPECT_EQ(Texts(), QStringList{U("Set successfully!")});
  EXPECT_EQ(g_ProjectModified.load(), 1);
}

TEST_F(ServoStatusFormTest, UpdateRunsOffTheUiThreadWithThePageDisabled) {
  Language('S', 0);
  drive_.SetRegister(0x0320, 123);
  drive_.SetRegister(0x034E, 45);
  drive_.SetRegister(0x0297, 3075);
  drive_.SetRegister(0x0317, 6);
  drive_.SetRegisters(0x0268, {0x0000, 0x0002});
  auto form = Form();
  QSignalSpy changed(form.get(), &CSSSFormView::pageChanged);
  form::Click(*form, 1726);
  EXPECT_FALSE(form->isEnabled());
  ASSERT_TRUE(ServeUntil([&] { return !form->page().updating() && form->isEnabled(); }));
  EXPECT_EQ(Texts(), QStringList{U("系统信息已更新！")});
  EXPECT_EQ(form::Text(*form, 1727), QStringLiteral("1.23"));
  EXPECT_EQ(form::Text(*form, 1729), QStringLiteral("4.5"));
  EXPECT_EQ(form::Text(*form, 1731), QStringLiteral("T3-75"));
  EXPECT_EQ(form::Text(*form, 1732), U("23位绝对值编码器"));
  EXPECT_EQ(form::Text(*form, 1733), QStringLiteral("131072"));
  EXPECT_EQ(g_SavedPageTexts[95], QStringLiteral("T3-75"));
  EXPECT_EQ(g_ProjectModified.load(), 1);
  // A failure part-way leaves the shown and saved texts.
  drive_.SetRegister(0x0320, 999);
  link_.FailNextAt(2, comm::LinkStatus::Unreachable);
  recorder_->Clear();
  form::Click(*form, 1726);
  ASSERT_TRUE(ServeUntil([&] { return !form->page().updating() && form->isEnabled(); }));
  EXPECT_EQ(Texts().last(), U("通讯错误，请检查！"));
  EXPECT_EQ(form::Text(*form, 1727), QStringLiteral("1.23"));
}

// Update is a sequence of exchanges with the drive of its own: its button
// is greyed while another runs (a multi-step Download) and live again
// after, a start then is refused without a read, and its reads are made
// with its own sequence out, so no other sequence interleaves with them.
TEST_F(ServoStatusFormTest, UpdateIsADriveSequenceAndGreysWhileAnotherRuns) {
  Language('S', 1);
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  owner.ResetForTests();
  struct Reader : monitor::IRegisterReader {
    monitor::IRegisterReader& inner;
    std::vector<std::string> running;  // the sequence out at each read
    explicit Reader(monitor::IRegisterReader& r) : inner(r) {}
    comm::OpResult Read(monitor::ReadKind kind, uint16_t address, int count) override {
      running.emplace_back(drive::DriveSequence::Instance().Running());
      return inner.Read(kind, address, count);
    }
  } reader(reader_);
  CSSSFormView form(0, nullptr, &reader, &clock_);
  auto* update = form::Find<QAbstractButton>(form, 1726);
  ASSERT_NE(update, nullptr);
  ASSERT_TRUE(update->isEnabled());
  {
    drive::Sequence download = owner.TryAcquire("page transfer");
    ASSERT_TRUE(download);
    EXPECT_FALSE(update->isEnabled());
    EXPECT_TRUE(form.isEnabled()) << "only the starter greys";
    EXPECT_FALSE(form.page().Update(runtime::TakeInterlocks()));
    EXPECT_TRUE(reader.running.empty());
  }
  EXPECT_TRUE(update->isEnabled());
  form::Click(form, 1726);
  ASSERT_TRUE(ServeUntil([&] { return !form.page().updating() && form.isEnabled(); }));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("System information has been updated!")});
  ASSERT_FALSE(reader.running.empty());
  for (const std::string& r : reader.running) EXPECT_EQ(r, "system information");
  EXPECT_FALSE(owner.Busy());
}

// The alarm bit turns the alarm lamp red and holds the alarm page's read
// with "驱动器故障！"; the running status scan holds it with its own message.
TEST_F(ServoStatusFormTest, TheAlarmLampAndTheScanHoldTheAlarmPagesRead) {
  Language('S', 0);
  auto form = Form();
  StartScan(*form);
  drive_.SetRegister(0x03B0, 0x0040);
  clock_.Advance(5s);
  ASSERT_TRUE(ServeUntil([&] { return LampShown(*form, 2183) == 732; }));
  EXPECT_EQ(g_DriveFault.load(), 1);
  EXPECT_TRUE(form->page().scanning());

  monitorui::CIARFormView alarms(0, 0, nullptr, &reader_);
  form::Click(alarms, 1847);
  EXPECT_EQ(Texts(), QStringList{U("驱动器故障！")});
  drive_.SetRegister(0x03B0, 0x0001);
  clock_.Advance(5s);
  ASSERT_TRUE(ServeUntil([&] { return LampShown(*form, 2183) == 730; }));
  EXPECT_EQ(g_DriveFault.load(), 0);
  form::Click(alarms, 1847);
  EXPECT_EQ(Texts().last(), U("请先停止系统状态监控扫描！"));
  // Stopped, the read goes ahead.
  form::Click(*form, 2163);
  QSignalSpy ended(&alarms, &monitorui::CIARFormView::readEnded);
  form::Click(alarms, 1847);
  ASSERT_TRUE(ended.wait(60000));
  EXPECT_EQ(Texts().last(), U("更新完成！"));
}

// The page's close while its Update waits for the drive cuts the Update,
// as the shell's frame leaves its forms' work on its close: the frame goes
// at once, the read on the line is abandoned, nothing of it is said, and a
// running scan ends with the page.
TEST_F(ServoStatusFormTest, ClosingThePageCutsItsUpdateAndStopsTheScan) {
  Language('S', 0);
  testsupport::HeldLink held(link_);
  held.Open();
  comm::RegisterOps heldOps(held);
  monitor::OpsRegisterReader heldReader(heldOps);
  QMdiArea area;
  area.resize(1400, 900);
  auto* sub = new QMdiSubWindow;
  sub->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<CSSSFormView> form = new CSSSFormView(0, nullptr, &heldReader, &clock_);
  sub->setWidget(form);
  area.addSubWindow(sub);
  QPointer<QMdiSubWindow> frame = sub;
  area.show();
  QApplication::processEvents();
  StartScan(*form);
  EXPECT_TRUE(runtime::MonitorRunning(runtime::MonitorOwner::SystemStatus));
  held.Hold(testsupport::HeldLink::ReadOf(0x0320));
  form::Click(*form, 1726);
  ASSERT_TRUE(ServeUntil([&] { return held.holding(); }));
  recorder_->Clear();
  pageview::LeavePage(form);
  frame->close();
  const bool stays = frame->isVisible();
  if (stays) held.LetGo();  // the old way out, so that the case ends
  EXPECT_FALSE(stays) << "the frame waits for the Update";
  ASSERT_TRUE(ServeUntil([&] {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return frame.isNull();
  }));
  EXPECT_TRUE(form.isNull());
  EXPECT_TRUE(held.cut()) << "the read was served out";
  EXPECT_FALSE(runtime::MonitorRunning(runtime::MonitorOwner::SystemStatus));
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
}

}  // namespace
