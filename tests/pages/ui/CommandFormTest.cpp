// The setting-page view with command buttons, a link button, a hosted
// extension and a modal step between two plans, over a small page and the
// fake drive: every register call leaves the UI thread, the page stays
// disabled until the last plan of a chain ended, the extension refuses a
// plan while its state says so, hears each ending and does its close work.
#include "pages/PageTestSupport.h"

#include "app/pageview/ui/PageOpener.h"
#include "controls/base/FormKit.h"
#include "pages/engine/model/PageExtension.h"
#include "pages/engine/ui/SettingForm.h"
#include "platform/ui/DialogRunner.h"
#include "support/FormDriver.h"
#include "pages/ui/GreyedButStops.h"
#include "support/HookedLink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <mutex>

namespace {

using namespace pages;
using pagesui::SettingForm;
using pagetest::Describe;

constexpr int kStart = 21, kFinish = 22, kAlone = 23, kLink = 24, kPanelButton = 25, kPanelText = 26;
constexpr int kChainDialog = 7;

constexpr Step kStartSteps[] = {Do(Op::Connected), WriteWord(Io::Reported, 0x0100, 1)};
constexpr Step kFinishSteps[] = {WriteWord(Io::Reported, 0x0101, 2), Do(Op::Done)};
constexpr Step kAloneSteps[] = {ReadVariable(0x0102, 0), WriteWord(Io::Reported, 0x0103, 4)};
constexpr ButtonArt kAloneArt[] = {{"Inverter", "IJOGF", "IJOGF", true, kAnyModel}};
constexpr Plan kCommands[] = {
    {kStart, kStartSteps, {}, {}, {}, Text2{"开始", "Start"}, kChainDialog, kFinish},
    {kFinish, kFinishSteps, Text2{"完成", "Finished"}, {}, {}, {}, 0, 0, true},
    {kAlone, kAloneSteps, {}, {}, kAloneArt, Text2{"单独", "Alone"}},
};
constexpr LinkButton kLinks[] = {{kLink, 33, Text2{"打开", "Open"}}};

// Counts what the host tells it; refuses every plan while "holding".
class Panel : public PageExtension {
 public:
  static inline std::vector<Ending> endings;
  static inline int closes = 0;
  static inline bool holding = false;

  std::vector<Button> Buttons() const override { return {{kPanelButton, Text2{"保持", "Hold"}}}; }
  std::vector<int> StatusIds() const override { return {kPanelText}; }
  QString StatusText(int) const override { return holding ? QStringLiteral("holding") : QStringLiteral("free"); }
  void Pressed(int) override { holding = !holding; }
  bool MayRun(int) override {
    if (holding) msg::Say(1, QStringLiteral("保持中"), QStringLiteral("Held"));
    return !holding;
  }
  void Ended(int, Ending ending) override { endings.push_back(ending); }
  void Close() override { ++closes; }
};
std::unique_ptr<PageExtension> MakePanel(SettingPage&) { return std::make_unique<Panel>(); }

class CommandFormTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    g_LanguageType = 1;
    drive_.SetUnknownReadsAsZero(true);
    Panel::endings.clear();
    Panel::closes = 0;
    Panel::holding = false;
    spec_.formClass = "CCommandFormView";
    spec_.commands = kCommands;
    spec_.links = kLinks;
    spec_.extension = MakePanel;
    pagesui::RegisterPageDialog(kChainDialog, [](QWidget* parent, SettingPage&) {
      auto* d = new QDialog(parent);
      d->setObjectName(QStringLiteral("ChainDialog"));
      return d;
    });
  }
  void TearDown() override {
    pageview::SetPageOpener({});
    PageTest::TearDown();
  }
  static void Click(SettingForm& form, int id) {
    auto* b = qobject_cast<QAbstractButton*>(kit::FindControl(&form, id));
    ASSERT_NE(b, nullptr) << id;
    b->click();
  }
  static void WaitEnd(SettingForm& form) {
    if (!form.transferring()) return;
    QSignalSpy ended(&form, &SettingForm::transferEnded);
    ASSERT_TRUE(ended.wait(60000));
  }

  PageDescriptor spec_;
  // The fake drive, counting the calls that came on the UI thread.
  std::atomic<int> onUiThread_{0};
  testsupport::HookedLink noting_{link_, [this] {
                                    if (QThread::currentThread() == qApp->thread()) ++onUiThread_;
                                  }};
};

TEST_F(CommandFormTest, ACommandButtonRunsItsPlanOffTheUiThread) {
  SettingForm form(spec_, 100, nullptr, &noting_);
  form.show();
  // A chained plan has no button of its own.
  EXPECT_EQ(kit::FindControl(&form, kFinish), nullptr);
  EXPECT_NE(kit::FindControl(&form, kStart), nullptr);
  Click(form, kAlone);
  EXPECT_TRUE(wtest::GreyedButStops(form));
  WaitEnd(form);
  EXPECT_TRUE(form.isEnabled());
  EXPECT_TRUE(kit::FindControl(&form, kAlone)->isEnabled());
  EXPECT_EQ(Describe(Requests()), Describe({pagetest::Read(0x0102), pagetest::Write(0x0103, 4)}));
  EXPECT_EQ(onUiThread_.load(), 0);
  EXPECT_EQ(Panel::endings, std::vector<Ending>{Ending::Written});
}

// Accepted: the second plan follows, the page disabled from the first
// plan's start to the second's end; rejected: the chain stops there.
TEST_F(CommandFormTest, AModalStepBetweenTwoPlans) {
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "accepted" : "rejected");
    drive_.ClearRequests();
    recorder_.reset();
    recorder_ = std::make_unique<msg::MessageRecorder>();
    dlg::ScriptedDialogs dialogs;
    bool disabledDuringDialog = false;
    SettingForm form(spec_, 100, nullptr, &noting_);
    form.show();
    dialogs.OnNextDialog([&](QDialog&) {
      disabledDuringDialog = wtest::GreyedButStops(form) && form.transferring();
      return accept ? QDialog::Accepted : QDialog::Rejected;
    });
    QSignalSpy ended(&form, &SettingForm::transferEnded);
    Click(form, kStart);
    ASSERT_TRUE(ended.wait(60000));
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(form.isEnabled());
    EXPECT_TRUE(kit::FindControl(&form, kStart)->isEnabled());
    EXPECT_TRUE(disabledDuringDialog);
    EXPECT_EQ(dialogs.ran(), QStringList{QStringLiteral("ChainDialog")});
    std::vector<pagetest::Request> expected{pagetest::Write(0x0100, 1)};
    if (accept) expected.push_back(pagetest::Write(0x0101, 2));
    EXPECT_EQ(Describe(Requests()), Describe(expected));
    EXPECT_EQ(Texts(), accept ? QStringList{QStringLiteral("Finished")} : QStringList{});
    EXPECT_EQ(onUiThread_.load(), 0);
  }
}

// A first plan that did not write runs no dialog.
TEST_F(CommandFormTest, NoModalStepAfterAFailedPlan) {
  dlg::ScriptedDialogs dialogs;
  g_DriveConnected = 0;
  SettingForm form(spec_, 100, nullptr, &noting_);
  form.show();
  // The facts of the connection come from the process.
  Click(form, kStart);
  WaitEnd(form);
  EXPECT_TRUE(dialogs.ran().isEmpty());
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(Panel::endings, std::vector<Ending>{Ending::NotConnected});
}

TEST_F(CommandFormTest, TheExtensionRefusesWhileHoldingAndClosesOnce) {
  {
    SettingForm form(spec_, 100, nullptr, &noting_);
    form.show();
    auto* text = qobject_cast<QLabel*>(kit::FindControl(&form, kPanelText));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("free"));
    Click(form, kPanelButton);
    EXPECT_EQ(text->text(), QStringLiteral("holding"));
    Click(form, kAlone);
    WaitEnd(form);
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("Held")});
    EXPECT_EQ(form.lastOutcome(), Outcome::Locked);
    EXPECT_EQ(Panel::endings, std::vector<Ending>{Ending::Refused});
    EXPECT_EQ(Panel::closes, 0);
  }
  EXPECT_EQ(Panel::closes, 1);
}

// Cells place the view's own controls like any other: the extension's
// status text and a command button stand in the group the cells name, the
// rest in the row under the transfer buttons.
TEST_F(CommandFormTest, CellsPlaceCommandAndExtensionControls) {
  constexpr GroupSpec kGroups[] = {Group(1, 0)};
  constexpr CellSpec kCells[] = {ControlAt(kPanelText, 1, 0, 0), ControlAt(kAlone, 1, 0, 1)};
  spec_.groups = kGroups;
  spec_.cells = kCells;
  SettingForm form(spec_, 100, nullptr, &noting_);
  form.show();
  QWidget* group = form.findChild<QWidget*>(QStringLiteral("group1"));
  ASSERT_NE(group, nullptr);
  for (int id : {kPanelText, kAlone, kPanelButton, kLink}) {
    QWidget* w = kit::FindControl(&form, id);
    ASSERT_NE(w, nullptr) << id;
    EXPECT_EQ(group->isAncestorOf(w), id == kPanelText || id == kAlone) << id;
    EXPECT_TRUE(w->isVisible()) << id;
  }
}

TEST_F(CommandFormTest, TheLinkButtonOpensItsPage) {
  std::vector<int> opened;
  pageview::SetPageOpener([&](int kind) -> QWidget* {
    opened.push_back(kind);
    return nullptr;
  });
  SettingForm form(spec_, 100, nullptr, &noting_);
  form.show();
  Click(form, kLink);
  EXPECT_EQ(opened, std::vector<int>{33});
  EXPECT_FALSE(form.transferring());
}

}  // namespace
