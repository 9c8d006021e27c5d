// The waiting dialog of a page's watch: no close box, the waiting texts in
// turn on a UI timer, Esc and Cancel both tell the watch to stop and wait
// for its end, only a completed watch accepts; and the setting form runs a
// plan's watch as its modal step, the next plan only when accepted.
#include "pages/PageTestSupport.h"

#include "controls/base/FormKit.h"
#include "pages/engine/model/PageWatch.h"
#include "pages/engine/ui/SettingForm.h"
#include "pages/engine/ui/WatchDialog.h"
#include "platform/ui/DialogRunner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>

namespace {

using pages::PageWatch;
using pagesui::WatchDialog;

// A watch the test ends by hand; a Cancel ends it as the real one does,
// once the stop command went out.
class HandWatch : public PageWatch {
 public:
  struct Log {
    int starts = 0;
    int cancels = 0;
    std::function<void(End)> ended;
  };
  explicit HandWatch(Log& log) : log_(log) {}
  void Start(std::function<void(End)> ended) override {
    ++log_.starts;
    log_.ended = std::move(ended);
  }
  void Cancel() override {
    ++log_.cancels;
    QTimer::singleShot(0, [&log = log_] {
      if (log.ended) log.ended(End::Cancelled);
    });
  }

 private:
  Log& log_;
};

class WatchDialogTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    std::vector<LCINFO> rows;
    for (int k = 0; k < 4; ++k) {
      LCINFO r;
      r.key = QStringLiteral("TIPX");
      r.text = QStringLiteral("tip %1").arg(k);
      rows.push_back(r);
    }
    langtext::AppLanguageList().Set(rows);
  }
  static QLabel* Text(WatchDialog& d, int id) { return qobject_cast<QLabel*>(kit::FindControl(&d, id)); }
  HandWatch::Log log_;
};

TEST_F(WatchDialogTest, NoCloseBoxTextsInTurnAndOnlyCompletionAccepts) {
  WatchDialog d(nullptr, "TIPX", std::make_unique<HandWatch>(log_));
  EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(d.windowFlags() & Qt::WindowSystemMenuHint);
  QSignalSpy finished(&d, &QDialog::finished);
  d.open();
  QApplication::processEvents();
  EXPECT_EQ(log_.starts, 1);
  EXPECT_EQ(d.windowTitle(), "tip 0");
  ASSERT_NE(Text(d, 1804), nullptr);
  EXPECT_EQ(Text(d, 1804)->text(), "tip 1");
  EXPECT_TRUE(Text(d, 1804)->isVisible());
  EXPECT_FALSE(Text(d, 1877)->isVisible());
  EXPECT_FALSE(Text(d, 1801)->isVisible());
  // The next text each second on a UI timer.
  QTimer* cycle = d.findChild<QTimer*>();
  ASSERT_NE(cycle, nullptr);
  EXPECT_TRUE(cycle->isActive());
  EXPECT_EQ(cycle->interval(), 1000);
  QSignalSpy ticked(cycle, &QTimer::timeout);
  ASSERT_TRUE(ticked.wait(60000));
  EXPECT_EQ(d.shownText(), 1);
  EXPECT_TRUE(Text(d, 1877)->isVisible());
  EXPECT_FALSE(Text(d, 1804)->isVisible());
  log_.ended(PageWatch::End::Completed);
  QApplication::processEvents();
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_FALSE(cycle->isActive());
}

TEST_F(WatchDialogTest, EscIsCancelAndTheDialogWaitsForTheWatchsEnd) {
  for (const bool esc : {true, false}) {
    SCOPED_TRACE(esc ? "Esc" : "Cancel button");
    log_ = {};
    WatchDialog d(nullptr, "TIPX", std::make_unique<HandWatch>(log_));
    QSignalSpy finished(&d, &QDialog::finished);
    d.open();
    QApplication::processEvents();
    if (esc) {
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(&d, &key);
    } else {
      auto* cancel = qobject_cast<QAbstractButton*>(kit::FindControl(&d, 1802));
      ASSERT_NE(cancel, nullptr);
      cancel->click();
    }
    EXPECT_EQ(log_.cancels, 1);
    // Open until the watch told its end (the stop command went out).
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(d.isVisible());
    d.close();  // a close meanwhile cancels nothing twice
    EXPECT_EQ(log_.cancels, 1);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(d.end(), PageWatch::End::Cancelled);
  }
}

TEST_F(WatchDialogTest, AnAbortRejects) {
  WatchDialog d(nullptr, "TIPX", std::make_unique<HandWatch>(log_));
  QSignalSpy finished(&d, &QDialog::finished);
  d.open();
  QApplication::processEvents();
  log_.ended(PageWatch::End::ConnectionLost);
  QApplication::processEvents();
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_EQ(log_.cancels, 0);
}

// The form runs a plan's watch as the modal step: its next plan only on
// acceptance.
constexpr int kWatchStart = 31, kWatchThen = 32;
constexpr pages::Step kWatchStartSteps[] = {pages::WriteWord(pages::Io::Reported, 0x2000, 1)};
constexpr pages::Step kWatchThenSteps[] = {pages::Read(0x080F, 3), pages::Do(pages::Op::Done)};
HandWatch::Log* g_watchLog = nullptr;
std::unique_ptr<PageWatch> MakeHandWatch(pages::SettingPage&) { return std::make_unique<HandWatch>(*g_watchLog); }
const pages::Plan kWatchCommands[] = {
    {.button = kWatchStart, .steps = kWatchStartSteps, .tip = pages::Text2{"开始", "Start"}, .dialog = 99,
     .then = kWatchThen, .watch = MakeHandWatch, .watchKey = "TIPX", .watchName = "CTipXDlg"},
    {.button = kWatchThen, .steps = kWatchThenSteps, .done = pages::Text2{"完成", "Done"}, .chained = true},
};

TEST_F(WatchDialogTest, TheFormRunsThePlansWatchBetweenItsTwoPlans) {
  g_watchLog = &log_;
  drive_.SetUnknownReadsAsZero(true);
  pages::PageDescriptor spec;
  spec.formClass = "CWatchFormView";
  spec.commands = kWatchCommands;
  for (const bool complete : {true, false}) {
    SCOPED_TRACE(complete ? "completed" : "aborted");
    drive_.ClearRequests();
    recorder_->Clear();
    log_ = {};
    dlg::ScriptedDialogs dialogs;
    bool watched = false;
    QString name;
    dialogs.OnNextDialog([&](QDialog& d) {
      auto* w = qobject_cast<WatchDialog*>(&d);
      watched = w != nullptr;
      name = d.objectName();
      return complete ? QDialog::Accepted : QDialog::Rejected;
    });
    pagesui::SettingForm form(spec, 200, nullptr, &link_);
    form.show();
    QSignalSpy ended(&form, &pagesui::SettingForm::transferEnded);
    auto* b = qobject_cast<QAbstractButton*>(kit::FindControl(&form, kWatchStart));
    ASSERT_NE(b, nullptr);
    b->click();
    ASSERT_TRUE(ended.wait(60000));
    EXPECT_TRUE(watched);
    // Named as the plan names it, as runners and scripts find it.
    EXPECT_EQ(name, QStringLiteral("CTipXDlg"));
    std::vector<pagetest::Request> expected{pagetest::Write(0x2000, 1)};
    if (complete) expected.push_back(pagetest::Read(0x080F, 3));
    EXPECT_EQ(pagetest::Describe(Requests()), pagetest::Describe(expected));
    EXPECT_EQ(Texts(), complete ? QStringList{U("完成")} : QStringList{});
  }
  g_watchLog = nullptr;
}

}  // namespace
