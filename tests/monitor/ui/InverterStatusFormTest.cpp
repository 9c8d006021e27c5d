// The inverter system-status page on the offscreen platform: captions from
// "ISS" in both languages, values and lamps after a scan's refreshes, the
// Scan and Stop pictures, a failure answered through the message recorder,
// and the page closed while a scan read hangs.
#include "MonitorUiSupport.h"

#include "controls/base/CButtonST.h"
#include "monitor/ui/StatusForms.h"
#include "platform/ui/QtMessagePresenter.h"
#include "support/FormDriver.h"
#include "support/ManualScanClock.h"
#include "platform/ui/DialogRunner.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>

namespace {

using monitorui::CISSFormView;
using namespace monitoruitest;
using namespace std::chrono_literals;

class InverterStatusFormTest : public MonitorUiTest {
 protected:
  void SetUp() override {
    MonitorUiTest::SetUp();
    Project(1, 106);
    g_BaudRate = 9600;
    std::vector<uint16_t> a(24, 0);
    a[0x00] = 5000;
    a[0x01] = 380;
    a[0x02] = 12;
    a[0x04] = 540;
    a[0x05] = 0x0001;  // running forward
    a[0x07] = 45;
    a[0x0E] = 2048;
    a[0x17] = 1500;
    drive_.SetRegisters(0x1000, a);
    drive_.SetRegisters(0x1310, {60, 359, 88, 12345});
  }
  std::unique_ptr<CISSFormView> Form(monitor::IRegisterReader* reader = nullptr) {
    auto form = std::make_unique<CISSFormView>(106, nullptr, reader ? reader : &reader_, &clock_);
    form->resize(form->sizeHint());
    return form;
  }
  static QString ScanWord(const QWidget& form) { return form::Find<CButtonST>(form, 1612)->accessibleName(); }

  testsupport::ManualScanClock clock_;
};

TEST_F(InverterStatusFormTest, AScanShowsValuesAndLampsInBothLanguages) {
  for (uint8_t lang : {0, 1}) {
    SCOPED_TRACE(int(lang));
    Language('I', lang);
    recorder_->Clear();
    auto form = Form();
    EXPECT_EQ(form::Text(*form, 1114), lang == 0 ? U("系统状态") : U("System status"));
    EXPECT_EQ(form::Text(*form, 1117), lang == 0 ? U("输出频率") : U("Output frequency"));
    EXPECT_EQ(form::Text(*form, 1564), lang == 0 ? U("通讯故障") : U("Communication fault"));
    EXPECT_EQ(ScanWord(*form), lang == 0 ? U("扫描") : U("Scan"));
    // Before the first refresh: empty values, light grey lamps.
    EXPECT_EQ(form::Text(*form, 2462), QString());
    for (int lamp : {1828, 1829, 1830, 1831, 1833, 1834}) EXPECT_EQ(LampShown(*form, lamp), 730) << lamp;

    const std::size_t sleeps = clock_.sleeps();
    form::Click(*form, 1612);
    EXPECT_EQ(ScanWord(*form), lang == 0 ? U("停止") : U("Stop"));
    ASSERT_TRUE(clock_.AwaitSleep(sleeps + 1));
    ASSERT_TRUE(ServeUntil([&] { return form::Text(*form, 2462) == QStringLiteral("50.00"); }));
    const std::pair<int, const char*> values[] = {{2450, "1500"}, {2451, "380"}, {2452, "12"},
                                                  {2453, "540"},  {2454, "45"},  {2455, "60"},
                                                  {2456, "0.00"}, {2457, "5.00"}, {2461, "12345"}};
    for (const auto& [id, text] : values) EXPECT_EQ(form::Text(*form, id), QString::fromLatin1(text)) << id;
    EXPECT_EQ(LampShown(*form, 1828), 729);
    EXPECT_EQ(LampShown(*form, 1829), 730);
    EXPECT_EQ(LampShown(*form, 1830), 729);
    EXPECT_EQ(LampShown(*form, 1831), 730);
    // The drive's run state follows at the next tick.
    drive_.SetRegister(0x1005, 0x0003);
    clock_.Advance(1200ms);
    ASSERT_TRUE(ServeUntil([&] { return LampShown(*form, 1833) == 732; }));
    EXPECT_EQ(LampShown(*form, 1829), 731);
    EXPECT_EQ(LampShown(*form, 1828), 730);

    form->show();
    QApplication::processEvents();
    const std::vector<form::CutCaption> cuts = form::CutCaptions(*form);
    if (lang == 1) {
      EXPECT_EQ(form::ChineseCaptions(*form), std::vector<std::string>{});
    }
    EXPECT_TRUE(cuts.empty()) << form::Describe(cuts);
    EXPECT_TRUE(form::SaveScreenshot(*form, QStringLiteral("monitor_iss_106_%1.png").arg(lang == 0 ? "zh" : "en")));
    form::Click(*form, 1612);
    EXPECT_EQ(ScanWord(*form), lang == 0 ? U("扫描") : U("Scan"));
    EXPECT_FALSE(runtime::MonitorRunning(runtime::MonitorOwner::SystemStatus));
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QStringLiteral(" | ")).toStdString();
    drive_.SetRegister(0x1005, 0x0001);
  }
}

TEST_F(InverterStatusFormTest, AFailedReadIsAnsweredAndThePageShowsTheStop) {
  Language('I', 1);
  auto form = Form();
  form::Click(*form, 1612);
  ASSERT_TRUE(clock_.AwaitSleep(1));
  ASSERT_TRUE(ServeUntil([&] { return form::Text(*form, 2462) == QStringLiteral("50.00"); }));
  link_.FailNextAt(2, comm::LinkStatus::Unreachable);  // block B of the next refresh
  drive_.SetRegister(0x1000, 100);
  clock_.Advance(1200ms);
  ASSERT_TRUE(ServeUntil([&] { return recorder_->count() == 1; }));
  EXPECT_EQ(recorder_->last().text, U("Communication Error!"));
  EXPECT_EQ(recorder_->last().caption, U("Remind"));
  ASSERT_TRUE(ServeUntil([&] { return ScanWord(*form) == U("Scan"); }));
  // None of the failed refresh shows; the lamps show the stop.
  EXPECT_EQ(form::Text(*form, 2462), QStringLiteral("50.00"));
  EXPECT_EQ(LampShown(*form, 1834), 732);
  EXPECT_EQ(LampShown(*form, 1829), 731);
  EXPECT_FALSE(form->page().scanning());
  // The interlock guards the start only.
  g_ScopeRunning = 1;
  form::Click(*form, 1612);
  EXPECT_EQ(recorder_->last().text, U("Please stop the oscilloscope first!"));
  EXPECT_EQ(ScanWord(*form), U("Scan"));
  g_ScopeRunning = 0;
}

TEST_F(InverterStatusFormTest, ClosingThePageWhileAScanReadHangsIsSafe) {
  Language('I', 0);
  auto form = Form(&holdingReader_);
  holding_.HoldNext();
  form->show();
  form::Click(*form, 1612);
  ASSERT_TRUE(holding_.AwaitHeld());
  EXPECT_TRUE(runtime::MonitorRunning(runtime::MonitorOwner::SystemStatus));
  QTimer::singleShot(0, [this] { holding_.Release(); });
  form.reset();
  QApplication::processEvents();
  EXPECT_FALSE(runtime::MonitorRunning(runtime::MonitorOwner::SystemStatus));
  EXPECT_TRUE(Texts().isEmpty());
}

// Notes what the page shows when a message box appears, then presses OK.
class BoxWatcher : public QObject {
 public:
  explicit BoxWatcher(std::function<QString()> probe) : probe_(std::move(probe)) { qApp->installEventFilter(this); }
  ~BoxWatcher() override { qApp->removeEventFilter(this); }
  QStringList texts;
  QStringList probes;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* box = qobject_cast<QMessageBox*>(o);
    if (box && e->type() == QEvent::Show) {
      texts << box->text();
      probes << probe_();
      QMetaObject::invokeMethod(box, [box] { box->button(QMessageBox::Ok)->click(); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  std::function<QString()> probe_;
};

// With the program's presenter the box of a scan that ended shows on the UI
// thread while the scan's thread waits for it; the page shows the stop
// meanwhile and takes a new start once the box was answered.
TEST_F(InverterStatusFormTest, TheStopMessageShowsInARealBoxAfterThePageStopped) {
  Language('I', 0);
  recorder_.reset();
  msg::QtMessagePresenter presenter;
  msg::SetPresenter(&presenter);
  auto form = Form();
  form->show();
  BoxWatcher watcher([&] {
    return ScanWord(*form) + QStringLiteral(" %1").arg(runtime::MonitorRunning(runtime::MonitorOwner::SystemStatus));
  });
  form::Click(*form, 1612);
  ASSERT_TRUE(clock_.AwaitSleep(1));
  ASSERT_TRUE(ServeUntil([&] { return form::Text(*form, 2462) == QStringLiteral("50.00"); }));
  link_.FailNextAt(1, comm::LinkStatus::Unreachable);
  clock_.Advance(1200ms);
  ASSERT_TRUE(ServeUntil([&] { return watcher.texts.size() == 1; }));
  EXPECT_EQ(watcher.texts, QStringList{U("通讯错误，请检查！")});
  EXPECT_EQ(watcher.probes, QStringList{U("扫描 0")});
  // Once answered, a new start runs.
  ASSERT_TRUE(ServeUntil([&] { return dlg::ActiveDialog() == nullptr; }));
  form::Click(*form, 1612);
  EXPECT_TRUE(form->page().scanning());
  form::Click(*form, 1612);
  msg::SetPresenter(nullptr);
  EXPECT_EQ(watcher.texts.size(), 1);
}

}  // namespace
