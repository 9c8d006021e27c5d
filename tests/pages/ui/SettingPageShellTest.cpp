// The setting pages in the real main window: opened from the project tree
// of each inverter model, in the frame and tabs the shell gives them, with
// every control their model shows, no cut caption in either language, and
// a picture of each page for a person to look at; their captions after a
// project of the other product line, and the commands that close every
// page closing busy ones; a hold button held down when its page or the
// window closes.
#include "app/model/CommandHooks.h"
#include "app/model/Commands.h"
#include "app/model/PageKinds.h"
#include "app/ui/App.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PageFrames.h"
#include "app/ui/ProjTreeView.h"
#include "controls/HoldButton.h"
#include "controls/base/FormKit.h"
#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "core/RuntimeFlags.h"
#include "core/ServoOn.h"
#include "core/StopPath.h"
#include "pages/engine/ui/SettingForm.h"
#include "pages/engine/ui/SettingPagesRegistry.h"
#include "pages/engine/ui/WatchDialog.h"
#include "pages/catalogue/model/Catalogue.h"
#include "pages/servo/model/MultiStepRun.h"
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/TuningRuns.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "platform/UiWait.h"
#include "platform/WorkerRunner.h"
#include "platform/ui/DialogRunner.h"
#include "project/CORVANProject.h"
#include "project/ProjectStore.h"
#include "comm/CommSettings.h"
#include "comm/RegisterLink.h"
#include "support/FakeDriveLink.h"
#include "support/FormDriver.h"
#include "support/HeldLink.h"
#include "support/MainWindowTest.h"
#include "support/ServeUntil.h"
#include "support/Utf8.h"
#include "support/WidgetTestUtil.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QDir>
#include <QEventLoop>
#include <QScrollArea>
#include <QScrollBar>
#include <QFile>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace {

class SettingPageShell : public testsupport::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    pagesui::RegisterSettingPages(pages::AllPages());
  }
  // The identification page of a model 200 drive opened from the tree, its
  // reads settled, the drive connected: its form (nullptr: none opened).
  pagesui::SettingForm* OpenIdentificationConnected(QPointer<ui::CChildFrame>& page);
  // The program started in `language` and shown, a new project of `device`
  // open (as the toolbar's drive commands want one) and no page.
  bool StartWithProject(int language, const QString& device, dlg::ScriptedDialogs& dialogs);
  // The drive connected, and what Device Connect asks of the program: a
  // login, a DTU and its port, the model register.
  static void ConnectedForDeviceConnect();
};

// Checks one form of an open page: its controls, its captions, its picture.
void CheckForm(QWidget* w, uint16_t model, const QString& shotName) {
  auto* form = qobject_cast<pagesui::SettingForm*>(w);
  ASSERT_NE(form, nullptr) << (w ? w->objectName().toStdString() : std::string("no form"));
  ASSERT_NE(pages::FindPage(form->objectName().toStdString()), nullptr);
  EXPECT_EQ(form->page().model(), model);
  for (int id : form->page().ControlIds()) {
    QWidget* c = kit::FindControl(form, id);
    ASSERT_NE(c, nullptr) << form->objectName().toStdString() << " control " << id;
    EXPECT_EQ(c->isVisible(), form->page().Visible(id)) << id;
  }
  const std::vector<form::CutCaption> cuts = form::CutCaptions(*form);
  EXPECT_TRUE(cuts.empty()) << form->objectName().toStdString() << ": " << form::Describe(cuts);
  const QString out = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/../screenshots");
  QDir().mkpath(out);
  EXPECT_TRUE(form->grab().save(out + QStringLiteral("/") + shotName));
}

// Lets every open setting page end the transfer it runs (the reads a page
// makes when it opens among them), as the event loop does between two
// commands of the user.
void SettlePages(ui::CMainFrame& frame) {
  for (ui::CChildFrame* f : frame.Pages()) {
    for (QWidget* w : f->forms()) {
      if (auto* form = qobject_cast<pagesui::SettingForm*>(w)) {
        ASSERT_TRUE(QTest::qWaitFor([form] { return !form->transferring(); }, 60000));
      }
    }
  }
}

pagesui::SettingForm* SettingPageShell::OpenIdentificationConnected(QPointer<ui::CChildFrame>& page) {
  page = OpenPageOfKind(1, 200, 129);
  if (page.isNull()) return nullptr;
  SettlePages(frame());
  g_DriveConnected.store(1);
  g_ConnectedModelCode.store(200);
  return qobject_cast<pagesui::SettingForm*>(page->activeForm());
}

void SettingPageShell::ConnectedForDeviceConnect() {
  g_DriveConnected.store(1);
  g_ConnectedModelCode.store(g_DeviceModelCode.load());
  g_LoggedIn.store(1);
  g_ModelRegisterText.set(QStringLiteral("627"));
  g_DtuId.set(QStringLiteral("20240001"));
  g_DtuPortProtocolText.set(QStringLiteral("true"));
}

bool SettingPageShell::StartWithProject(int language, const QString& device, dlg::ScriptedDialogs& dialogs) {
  if (!Start(language)) return false;
  rec.SetDefaultAnswer(msg::kIdNo);
  frame().show();
  static int projects = 0;
  testsupport::NewProjectThroughDialogs(frame(), dialogs,
                                        ProjectsPath() + QStringLiteral("/project%1.vpj").arg(++projects), device);
  SettlePages(frame());
  frame().CloseAllDocuments();
  runtime::ClearPageOpenFlags();
  return true;
}

TEST_F(SettingPageShell, PagesOpenFromTheTreeWithTheirControls) {
  struct Case {
    uint16_t model;
    int kind;
    QStringList forms;  // single form or tabs, in order
  } cases[] = {
      {100,
       53,
       {"CIMSPTOLFormView", "CIMSPTPLFormView", "CIMSPTOHFormView", "CIMSPTSWFormView", "CIMSPTZCDFormView",
        "CIMSPTOPFormView"}},
      {107, 53, {"CIMSPTOLFormView", "CIMSPTOHFormView", "CIMSPTSWFormView", "CIMSPTZCDFormView", "CIMSPTOPFormView"}},
      {100, 51, {"CIMSSRFormView"}},
      {100, 50, {"CIMSTCTGFormView", "CIMSTCDMGFormView", "CIMSTCETLFormView", "CIMSTCRTLFormView"}},
      {200, 51, {"CIMSSRFormView"}},
      {200, 50, {"CIMSTCTGFormView"}},
      // The control-mode page has its own node at the end of the settings group.
      {100, 49, {"CIMSCFormView"}},
      {107, 49, {"CIMSCFormView"}},
      {200, 49, {"CIMSCFormView"}},
  };
  for (int language : {0, 1}) {
    ASSERT_TRUE(Start(language));
    frame().resize(1400, 900);
    frame().show();
    const char* suffix = language == 0 ? "-zh.png" : "-en.png";
    for (const Case& c : cases) {
      SCOPED_TRACE("model " + std::to_string(c.model) + " kind " + std::to_string(c.kind));
      frame().CloseAllDocuments();
      runtime::ClearPageOpenFlags();
      ui::CChildFrame* page = OpenPageOfKind(1, c.model, c.kind);
      ASSERT_NE(page, nullptr);
      page->resize(1000, 720);
      QApplication::processEvents();
      QStringList forms;
      if (page->tabs()) {
        for (int t = 0; t < page->tabs()->count(); ++t) {
          page->tabs()->setCurrentIndex(t);
          QApplication::processEvents();
          QWidget* w = page->tabs()->widget(t);
          forms << w->objectName();
          CheckForm(
              w, c.model,
              QStringLiteral("velmora-page-%1-%2%3").arg(w->objectName()).arg(c.model).arg(QLatin1String(suffix)));
        }
      } else {
        QWidget* w = page->activeForm();
        forms << w->objectName();
        CheckForm(w, c.model,
                  QStringLiteral("velmora-page-%1-%2%3").arg(w->objectName()).arg(c.model).arg(QLatin1String(suffix)));
      }
      EXPECT_EQ(forms, c.forms);
    }
    frame().CloseAllDocuments();
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().close();
    app.reset();
  }
  EXPECT_EQ(rec.count(), 0u) << rec.texts().join(QStringLiteral(" | ")).toStdString();
}

// Every setting page of the inverter and servo models, opened from the
// tree of the main window at its default size, in both languages: its body
// fits the page frame, no scroll bar. Pages laid out larger than the frame are
// listed: they scroll.
TEST_F(SettingPageShell, PagesFitTheDefaultWindowWithoutScrollBars) {
  // Larger than the default frame (dense two-column pages; English texts
  // widen some).
  const std::set<std::pair<std::string, int>> larger = {
      {"CIBPSPFormView", 0}, {"CIBPSPFormView", 1}, {"CICSFormView", 0},    {"CICSFormView", 1},
      {"CIIOSetAIFormView", 0}, {"CIIOSetAIFormView", 1}, {"CISMMPFormView1", 1}, {"CISMMPFormView2", 1},
      {"CSPIFormView", 1},
      // Servo pages: the high-speed counter, IO terminal, multi-step position
      // and position-setting pages in both languages (60 to 200 pixels too
      // wide, the counter page also too high); the gain and origin-return
      // pages in English.
      {"CSHSCFormView", 0}, {"CSHSCFormView", 1}, {"CSIOSetFormView", 0}, {"CSIOSetFormView", 1},
      {"CSMPFormView", 0}, {"CSMPFormView", 1}, {"CSPSFormView", 0}, {"CSPSFormView", 1},
      {"CSGAFormView", 1}, {"CSORFormView", 1}};
  int checked = 0;
  for (int language : {0, 1}) {
    ASSERT_TRUE(Start(language));
    frame().show();
    // The inverter models (product line 1), then the servo models (line 0).
    const std::pair<int, uint16_t> models[] = {{1, 100}, {1, 101}, {1, 104}, {1, 107}, {1, 200},
                                               {0, 0},   {0, 1},   {0, 2}};
    for (const auto& [line, model] : models) {
      std::set<int> kinds;
      const std::span<const pages::PageDescriptor* const> catalogue =
          line == 0 ? pages::servo::Pages() : pages::AllPages();
      for (const pages::PageDescriptor* spec : catalogue) {
        if (spec->models.Has(model) && spec->openFlagKind != 0) kinds.insert(spec->openFlagKind);
      }
      for (int kind : kinds) {
        frame().CloseAllDocuments();
        runtime::ClearPageOpenFlags();
        ui::CChildFrame* page = OpenPageOfKind(line, model, kind);
        if (page == nullptr) continue;  // no node of the kind in this model's tree
        const QList<QWidget*> forms = page->forms();
        for (int t = 0; t < forms.size(); ++t) {
          if (page->tabs()) page->tabs()->setCurrentIndex(t);
          for (int i = 0; i < 3; ++i) QApplication::processEvents();
          const auto* scroll = forms[t]->findChild<QScrollArea*>(QStringLiteral("pageScroll"));
          if (scroll == nullptr) continue;  // not a setting form
          const std::string name = forms[t]->objectName().toStdString();
          if (larger.count({name, language})) continue;
          SCOPED_TRACE(name + " model " + std::to_string(model) + " language " + std::to_string(language));
          EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
          EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
          ++checked;
        }
      }
    }
    frame().CloseAllDocuments();
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().close();
    app.reset();
  }
  EXPECT_GE(checked, 200);
}

// A project of the other product line opened over an open one, each way
// the user opens a project (new, open, a recent file): the page opened from
// its tree then shows its own line's texts (the servo jog page after an
// inverter project, the inverter speed-loop page after a servo project),
// in both languages.
TEST_F(SettingPageShell, PagesShowTheirCaptionsAfterAProjectOfTheOtherLine) {
  enum class Way { New, Open, Recent };
  struct Caption {
    int id;
    const char* text[2];
  };
  struct Case {
    const char* name;
    const char* before;  // device of the project open first
    const char* after;   // device of the project then opened
    Way way;
    uint16_t model;
    int kind;
    const char* formClass;
    std::vector<Caption> captions;
  };
  const std::vector<Caption> jog = {{1114, {"点动", "Jog"}},
                                    {1115, {"参数设定", "Parameters"}},
                                    {1116, {"伺服启停", "Servo on/off"}},
                                    {1117, {"点动速度", "Jog speed"}},
                                    {1118, {"点动操作", "Jog operation"}}};
  const std::vector<Caption> speedLoop = {{1114, {"速度环配置", "Speed loop"}},
                                          {1115, {"速度环比例增益1（F813）", "Speed loop proportional gain 1 (F813)"}}};
  const Case cases[] = {
      {"jog after an inverter project, new", "QX71/QX73", "VT31-G", Way::New, 0, 97, "CSJogFormView", jog},
      {"jog after an inverter project, open", "QX71/QX73", "VT31-G", Way::Open, 0, 97, "CSJogFormView", jog},
      {"jog after an inverter project, recent", "QX71/QX73", "VT31-G", Way::Recent, 0, 97, "CSJogFormView", jog},
      {"speed loop after a servo project, recent", "VT31-G", "QX71/QX73", Way::Recent, 100, 51, "CIMSSRFormView",
       speedLoop},
  };
  for (int language : {0, 1}) {
    ASSERT_TRUE(Start(language));
    dlg::ScriptedDialogs dialogs;
    int made = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " language " + std::to_string(language));
      auto path = [&](const char* stem) {
        return ProjectsPath() + QStringLiteral("/%1%2.vpj").arg(QLatin1String(stem)).arg(++made);
      };
      QString next;
      if (c.way != Way::New) {
        next = testsupport::NewProjectThroughDialogs(frame(), dialogs, path("next"), QString::fromUtf8(c.after));
        SettlePages(frame());
      }
      testsupport::NewProjectThroughDialogs(frame(), dialogs, path("first"), QString::fromUtf8(c.before));
      SettlePages(frame());
      ASSERT_NE(g_DeviceModelCode.load(), c.model);
      switch (c.way) {
        case Way::New:
          testsupport::NewProjectThroughDialogs(frame(), dialogs, path("next"), QString::fromUtf8(c.after));
          break;
        case Way::Open:
          dialogs.AnswerFile(next);
          frame().OnCommand(shell::cmd::kOpenProject);
          break;
        case Way::Recent: {
          const int k = app->recent().entries().indexOf(QFileInfo(next).absoluteFilePath());
          ASSERT_GE(k, 1);
          frame().OnCommand(shell::cmd::kRecentFirst + k);
          break;
        }
      }
      ASSERT_EQ(g_DeviceModelCode.load(), c.model);
      QTreeWidgetItem* item = ItemOfKind(c.kind);
      ASSERT_NE(item, nullptr);
      frame().tree()->OpenItemPage(item);
      ASSERT_NE(frame().ActivePage(), nullptr);
      QWidget* form = frame().ActivePage()->activeForm();
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->objectName(), QString::fromLatin1(c.formClass));
      for (const Caption& caption : c.captions) {
        auto* label = qobject_cast<QLabel*>(kit::FindControl(form, caption.id));
        ASSERT_NE(label, nullptr) << caption.id;
        EXPECT_EQ(label->text(), U(caption.text[language])) << caption.id;
      }
    }
    frame().CloseAllDocuments();
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().close();
    app.reset();
  }
}

// The commands that close every page at once (close project, close all
// windows, a recent project opened) are refused while a page's transfer
// runs (greyed, and a call made anyway does nothing) and close the page once
// it ended; the main window's close closes it at once (its end comes
// first). The jog page's panel stops its motion queue as it goes. What they
// wait for serves events, and none reaches a page frame half torn down.
TEST_F(SettingPageShell, CommandsThatCloseEveryPageCloseBusyPages) {
  struct Page {
    const char* name;
    const char* device;
    int kind;
    int transfer;  // the button whose plan runs as the page goes; 0: none
  };
  const Page pages[] = {
      {"speed loop uploading", "QX71/QX73", 51, 1512},
      {"jog", "VT31-G", 97, 0},
  };
  struct Command {
    const char* name;
    std::function<void(const QString& other)> run;
    bool projectStays;
  };
  const Command commands[] = {
      {"close project", [this](const QString&) { frame().OnCommand(shell::cmd::kCloseProject); }, false},
      {"close all windows", [this](const QString&) { frame().OnCommand(shell::cmd::kCloseAllWindows); }, true},
      {"recent project",
       [this](const QString& other) {
         const int k = app->recent().entries().indexOf(QFileInfo(other).absoluteFilePath());
         ASSERT_GE(k, 1);
         frame().OnCommand(shell::cmd::kRecentFirst + k);
       },
       false},
      {"main window", [this](const QString&) { frame().close(); }, false},
  };
  const int commandIds[] = {shell::cmd::kCloseProject, shell::cmd::kCloseAllWindows, shell::cmd::kRecentFirst + 1,
                            0};
  dlg::ScriptedDialogs dialogs;
  for (const Page& p : pages) {
    for (std::size_t ci = 0; ci < std::size(commands); ++ci) {
      const Command& c = commands[ci];
      SCOPED_TRACE(std::string(p.name) + ", " + c.name);
      ASSERT_TRUE(Start(1));
      rec.SetDefaultAnswer(msg::kIdNo);
      const QString other = testsupport::NewProjectThroughDialogs(
          frame(), dialogs, ProjectsPath() + QStringLiteral("/other.vpj"), QStringLiteral("RM44"));
      SettlePages(frame());
      const QString path = testsupport::NewProjectThroughDialogs(
          frame(), dialogs, ProjectsPath() + QStringLiteral("/this.vpj"), QString::fromLatin1(p.device));
      SettlePages(frame());
      frame().CloseAllDocuments();
      runtime::ClearPageOpenFlags();
      QTreeWidgetItem* item = ItemOfKind(p.kind);
      ASSERT_NE(item, nullptr);
      frame().tree()->OpenItemPage(item);
      QPointer<pagesui::SettingForm> form = qobject_cast<pagesui::SettingForm*>(frame().ActivePage()->activeForm());
      ASSERT_NE(form, nullptr);
      bool ended = false;
      QObject::connect(form, &pagesui::SettingForm::transferEnded, [&ended] { ended = true; });
      if (p.transfer != 0) {
        ASSERT_TRUE(form->StartTransfer(p.transfer));
        if (commandIds[ci] != 0) {
          // Greyed while the transfer runs, and refused when called anyway.
          frame().UpdateCommandUi();
          EXPECT_FALSE(frame().Action(commandIds[ci])->isEnabled());
          c.run(other);
          EXPECT_FALSE(form.isNull());
          ASSERT_TRUE(ServeUntil([&] { return ended; }));
          frame().UpdateCommandUi();
          EXPECT_TRUE(frame().Action(commandIds[ci])->isEnabled());
        }
      }

      c.run(other);
      EXPECT_TRUE(form.isNull());
      EXPECT_EQ(ended, p.transfer != 0);  // its end came before the page went
      EXPECT_TRUE(frame().Pages().isEmpty());
      EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load() == 1 && g_pProject->m_strPath == path, c.projectStays);
      app->mainFrame()->close();
      app.reset();
    }
  }
}


// One sequence of exchanges with the drive at a time in the whole program:
// while a page's upload waits for the drive, the main frame's commands that
// would start another and the other pages' transfer buttons are disabled
// (Run/Stop excepted); Device Connect's wait disables the pages' transfers
// the same way; and a Stop pressed during a transfer goes to the drive
// next, while the transfer ends as on a failed request.
TEST_F(SettingPageShell, OneDriveSequenceAtATimeWithStopNeverHeldBack) {
  using namespace shell::cmd;
  dlg::ScriptedDialogs dialogs;
  ASSERT_TRUE(Start(1));
  testsupport::NewProjectThroughDialogs(frame(), dialogs, ProjectsPath() + QStringLiteral("/one.vpj"),
                                        QStringLiteral("QX71/QX73"));
  SettlePages(frame());
  frame().CloseAllDocuments();
  runtime::ClearPageOpenFlags();
  comm::FakeDriveLink drive;
  drive.SetUnknownReadsAsZero(true);
  drive.SetRegister(0x0201, 3);   // F201: the drive takes the stop command
  drive.SetRegister(0x0627, 2500);
  drive.SetRegister(0x0104, 10);
  testsupport::HeldLink held(drive);
  held.Open();
  comm::ScopedRegisterLink use(held);
  ConnectedForDeviceConnect();

  auto open = [this](int kind) -> pagesui::SettingForm* {
    QTreeWidgetItem* item = ItemOfKind(kind);
    if (item == nullptr) return nullptr;
    frame().tree()->OpenItemPage(item);
    return qobject_cast<pagesui::SettingForm*>(frame().ActivePage()->activeForm());
  };
  QPointer<pagesui::SettingForm> speed = open(51);    // speed loop, Upload 1512
  QPointer<pagesui::SettingForm> control = open(49);  // control mode, Upload 1514
  ASSERT_TRUE(speed && control);
  SettlePages(frame());
  auto button = [](QWidget* form, int id) { return form->findChild<QAbstractButton*>(QString::number(id)); };
  ASSERT_NE(button(speed, 1512), nullptr);
  ASSERT_NE(button(control, 1514), nullptr);
  auto enabled = [this](int c) {
    frame().UpdateCommandUi();
    return frame().Action(c)->isEnabled();
  };
  const int starters[] = {kDeviceConnect, kRun, kReset, kReleasePort, kCommSettings, kManualFrame};
  for (int c : starters) ASSERT_TRUE(enabled(c)) << c;

  // A page's upload waits for the drive.
  held.Arm();
  int before = held.arrived();
  bool ended = false;
  QObject::connect(speed, &pagesui::SettingForm::transferEnded, [&ended] { ended = true; });
  ASSERT_TRUE(speed->StartTransfer(1512));
  ASSERT_TRUE(held.WaitArrived(before + 1));
  for (int c : starters) EXPECT_FALSE(enabled(c)) << c;
  EXPECT_TRUE(enabled(kRunStop));
  EXPECT_FALSE(button(control, 1514)->isEnabled());
  EXPECT_FALSE(control->StartTransfer(1514));
  frame().OnCommand(kDeviceConnect);  // refused: nothing more reaches the drive
  EXPECT_EQ(held.arrived(), before + 1);
  held.Open();
  ASSERT_TRUE(ServeUntil([&] { return ended; }));
  EXPECT_TRUE(ServeUntil([&] { return !drive::DriveSequence::Instance().Busy(); }));
  for (int c : starters) EXPECT_TRUE(enabled(c)) << c;
  EXPECT_TRUE(button(control, 1514)->isEnabled());

  // Device Connect waits for the drive: the pages' transfers are refused.
  rec.Clear();
  held.Arm();
  before = held.arrived();
  frame().OnCommand(kDeviceConnect);
  ASSERT_TRUE(held.WaitArrived(before + 1));
  EXPECT_FALSE(button(speed, 1512)->isEnabled());
  EXPECT_FALSE(button(control, 1514)->isEnabled());
  EXPECT_FALSE(speed->StartTransfer(1512));
  EXPECT_EQ(held.arrived(), before + 1);
  held.Open();
  ASSERT_TRUE(ServeUntil([&] { return !shell::DriveCommands().Busy() && !drive::DriveSequence::Instance().Busy(); }));
  EXPECT_TRUE(button(speed, 1512)->isEnabled());
  EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("Device connection successfully!")});

  // How the upload ends on a read that fails.
  rec.Clear();
  ended = false;
  drive.FailNext(comm::LinkStatus::NoReply);
  ASSERT_TRUE(speed->StartTransfer(1512));
  ASSERT_TRUE(ServeUntil([&] { return ended; }));
  const QStringList failedRead = rec.texts();
  ASSERT_FALSE(failedRead.isEmpty());

  // Stop during the upload: its request goes out next, the upload sends
  // nothing more and ends as on a failed read, but quietly.
  held.Arm();
  drive.ClearRequests();
  before = held.arrived();
  ended = false;
  rec.Clear();
  ASSERT_TRUE(speed->StartTransfer(1512));
  ASSERT_TRUE(held.WaitArrived(before + 1));
  frame().OnCommand(kRunStop);
  ASSERT_TRUE(held.WaitersForTheLine());  // the stop's read of F201, next on the line
  held.Open();
  ASSERT_TRUE(ServeUntil([&] { return ended && !shell::DriveCommands().Busy(); }));
  const std::vector<comm::FakeDriveLink::Request> sent = drive.Requests();
  int uploadReads = 0, stopWrites = 0;
  for (const auto& r : sent) {
    if (r.kind == comm::FakeDriveLink::Request::Kind::Write && r.address == 0x2000 && r.countOrValue == 4) ++stopWrites;
    if (r.kind == comm::FakeDriveLink::Request::Kind::Read && r.address != 0x0201) ++uploadReads;
  }
  EXPECT_EQ(stopWrites, 1);
  EXPECT_EQ(uploadReads, 1);  // only the read that was on the line
  EXPECT_EQ(sent.size(), 3u);
  EXPECT_EQ(speed->lastOutcome(), pages::Outcome::Failed);
  QStringList texts = rec.texts();
  EXPECT_EQ(texts.removeAll(QStringLiteral("The Stop command has been sent!")), 1) << texts.join(" | ").toStdString();
  EXPECT_TRUE(texts.isEmpty()) << texts.join(" | ").toStdString();
}

// A hold button held down when its page or the whole window closes: the
// hold's stop goes to the drive once, as its release would send it, and
// nothing is written after it but the page's own closing work (a servo it
// switched on is switched off). One row per kind of hold; the holds that
// repeat their move (the servo jog's keep-alive, the tuning's move) also
// with the window closed while a repeat is on the line: the stop goes
// right after it, never refused by the leaving.
TEST_F(SettingPageShell, AHeldButtonIsStoppedWhenItsPageOrTheWindowCloses) {
  using Request = comm::FakeDriveLink::Request;
  using comm::requests::Write;
  struct Hold {
    const char* name;
    const char* device;
    int kind;
    int servoOn;     // clicked first (0: none)
    uint16_t mode;   // the drive's test-mode word then (its jog or tuning mode after)
    int choose;      // a list set to its second entry first (0: none)
    int button;      // held
    Request moving;  // what the press writes
    Request stop;    // what its release writes
    std::vector<Request> closing;  // the page's own writes as it goes
    bool repeats;    // the press repeats its move while held
  };
  const Hold holds[] = {
      {"run control jog", "QX71/QX73", 119, 0, 0, 0, 1982, Write(0x2000, 5), Write(0x2000, 6), {}, false},
      {"control panel jog", "QX71/QX73", 128, 0, 0, 0, 1818, Write(0x2000, 5), Write(0x2000, 6), {}, false},
      {"servo jog", "VT31-G", 97, 1942, 1, 0, 1944, Write(0x0063, 6), Write(0x0063, 0), {Write(0x0063, 2)}, true},
      {"tuning hold", "VT31-G", 98, 1749, 0, pages::servo::kTuneInertiaType, 1751, Write(0x0063, 6), Write(0x0063, 0),
       {Write(0x0063, 2)}, true},
  };
  struct Close {
    const char* name;
    std::function<void(QMdiSubWindow* page)> run;
    bool repeatOnLine;  // the close comes while a repeat of the move is on the line
  };
  const Close closes[] = {
      // As its tab's close button closes it.
      {"page closed", [](QMdiSubWindow* page) { page->close(); }, false},
      {"window closed", [this](QMdiSubWindow*) { frame().close(); }, false},
      {"window closed with a repeat on the line", [this](QMdiSubWindow*) { frame().close(); }, true},
  };
  dlg::ScriptedDialogs dialogs;
  for (const Hold& h : holds) {
    for (const Close& c : closes) {
      if (c.repeatOnLine && !h.repeats) continue;
      SCOPED_TRACE(std::string(h.name) + ", " + c.name);
      ASSERT_TRUE(Start(1));
      rec.SetDefaultAnswer(msg::kIdNo);
      frame().resize(1400, 900);
      frame().show();
      QApplication::setActiveWindow(&frame());
      testsupport::NewProjectThroughDialogs(frame(), dialogs, ProjectsPath() + QStringLiteral("/hold.vpj"),
                                            QString::fromLatin1(h.device));
      SettlePages(frame());
      frame().CloseAllDocuments();
      runtime::ClearPageOpenFlags();
      comm::FakeDriveLink drive;
      drive.SetUnknownReadsAsZero(true);
      drive.SetRegister(0x0200, 3);  // F200: the run commands come from the link
      drive.SetRegister(0x0229, h.mode);
      drive.SetRegister(0x01F9, 1);
      testsupport::HeldLink held(drive);
      held.Open();
      comm::ScopedRegisterLink use(held);
      g_DriveConnected.store(1);
      g_ConnectedModelCode.store(g_DeviceModelCode.load());
      QTreeWidgetItem* item = ItemOfKind(h.kind);
      ASSERT_NE(item, nullptr);
      frame().tree()->OpenItemPage(item);
      QPointer<ui::CChildFrame> page = frame().ActivePage();
      ASSERT_NE(page, nullptr);
      QPointer<pagesui::SettingForm> form = qobject_cast<pagesui::SettingForm*>(page->activeForm());
      ASSERT_NE(form, nullptr);
      SettlePages(frame());
      if (h.choose != 0) form->page().Select(h.choose, 1);
      if (h.servoOn != 0) {
        QTest::mouseClick(form->findChild<QAbstractButton*>(QString::number(h.servoOn)), Qt::LeftButton);
        ASSERT_TRUE(ServeUntil([&] { return g_MotorTuneServoOn.load() == 1 || g_JogServoOn.load() == 1; }))
            << rec.texts().join(" | ").toStdString();
        drive.SetRegister(0x0229, 1);
      }
      auto* button = form->findChild<HoldButton*>(QString::number(h.button));
      ASSERT_NE(button, nullptr);
      ASSERT_TRUE(ServeUntil([&] { return button->isEnabledTo(nullptr) && !form->transferring(); }));
      drive.ClearRequests();
      button->setFocus(Qt::MouseFocusReason);
      wtest::Send(button, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
      ASSERT_TRUE(button->isHeld());
      // What was written, by address and value (a broadcast write names no station).
      const auto written = [&drive] {
        std::vector<Request> out;
        for (const Request& r : drive.Requests()) {
          if (r.kind == Request::Kind::Write) out.push_back(Write(r.address, r.countOrValue));
          if (r.kind == Request::Kind::Block) out.push_back(comm::requests::Block(r.address, r.values));
        }
        return out;
      };
      const auto sent = [&written](const Request& r) {
        const std::vector<Request> all = written();
        return std::find(all.begin(), all.end(), r) != all.end();
      };
      ASSERT_TRUE(ServeUntil([&] { return sent(h.moving); })) << comm::requests::Describe(drive.Requests());
      QTimer letGoOfTheLine;
      if (c.repeatOnLine) {
        // The next repeat waits for the drive when the close comes; the
        // drive answers once the stop waits for the line.
        held.Arm();
        const int before = held.arrived();
        ASSERT_TRUE(ServeUntil([&] { return held.arrived() > before; }));
        QObject::connect(&letGoOfTheLine, &QTimer::timeout, [&held] {
          if (drive::DriveSequence::Instance().WaitingForLine() >= 1) held.Open();
        });
        letGoOfTheLine.start(5);
      }

      c.run(page);
      // A closed page's frame is deleted later, as the event loop deletes it.
      ASSERT_TRUE(ServeUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return form.isNull();
      }));
      held.Open();
      const std::vector<Request> writes = written();
      const auto stop = std::find(writes.begin(), writes.end(), h.stop);
      ASSERT_NE(stop, writes.end()) << comm::requests::Describe(writes);
      EXPECT_EQ(comm::requests::Describe({stop + 1, writes.end()}), comm::requests::Describe(h.closing))
          << "all: " << comm::requests::Describe(writes);
      if (app->mainFrame()->isVisible()) app->mainFrame()->close();
      app.reset();
      g_DriveConnected.store(0);
      runtime::ClearServoOwnership();
    }
  }
}

}  // namespace

// Stop pressed during a page's Download, in each language: the requests the
// Download had left are refused at the gate and it ends quietly; the Stop's
// own message is the one message shown, none of the failures that follow a
// refused request (they would claim the server or the drive failed).
TEST_F(SettingPageShell, AStopDuringADownloadShowsOnlyItsOwnMessage) {
  using namespace shell::cmd;
  struct Case {
    uint8_t language;
    QString stopSent;
  };
  const Case cases[] = {{0, U("停机指令已发送！")}, {1, QStringLiteral("The Stop command has been sent!")}};
  dlg::ScriptedDialogs dialogs;
  ASSERT_TRUE(Start(1));
  testsupport::NewProjectThroughDialogs(frame(), dialogs, ProjectsPath() + QStringLiteral("/one.vpj"),
                                        QStringLiteral("QX71/QX73"));
  SettlePages(frame());
  frame().CloseAllDocuments();
  runtime::ClearPageOpenFlags();
  comm::FakeDriveLink drive;
  drive.SetUnknownReadsAsZero(true);
  drive.SetRegister(0x0201, 3);  // F201: the drive takes the stop command
  for (uint16_t a = 0x0801; a <= 0x080A; ++a) drive.SetRegister(a, 100);  // the nameplate within its ranges
  testsupport::HeldLink held(drive);
  held.Open();
  comm::ScopedRegisterLink use(held);
  g_DriveConnected.store(1);
  g_ConnectedModelCode.store(g_DeviceModelCode.load());
  frame().tree()->OpenItemPage(ItemOfKind(49));  // control mode: a write per value
  QPointer<pagesui::SettingForm> page = qobject_cast<pagesui::SettingForm*>(frame().ActivePage()->activeForm());
  ASSERT_TRUE(page);
  SettlePages(frame());
  ASSERT_FALSE(page->spec().uploads.empty());
  ASSERT_FALSE(page->spec().downloads.empty());
  const int download = page->spec().downloads.front().button;
  bool ended = false;
  QObject::connect(page, &pagesui::SettingForm::transferEnded, [&ended] { ended = true; });
  // The values the Download writes back.
  ASSERT_TRUE(page->StartTransfer(page->spec().uploads.front().button));
  ASSERT_TRUE(ServeUntil([&] { return ended && !drive::DriveSequence::Instance().Busy(); }));

  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.language});
    g_LanguageType = c.language;
    // The Download as it runs when nothing cuts it: more than one write.
    drive.ClearRequests();
    rec.Clear();
    ended = false;
    ASSERT_TRUE(page->StartTransfer(download));
    ASSERT_TRUE(ServeUntil([&] { return ended && !drive::DriveSequence::Instance().Busy(); }));
    const std::size_t whole = drive.Requests().size();
    ASSERT_GT(whole, 1u) << rec.texts().join(" | ").toStdString();

    drive.ClearRequests();
    rec.Clear();
    ended = false;
    held.Arm();
    const int before = held.arrived();
    ASSERT_TRUE(page->StartTransfer(download));
    ASSERT_TRUE(held.WaitArrived(before + 1));
    frame().OnCommand(kRunStop);
    ASSERT_TRUE(held.WaitersForTheLine());  // the stop's first request, next on the line
    held.Open();
    ASSERT_TRUE(ServeUntil([&] { return ended && !shell::DriveCommands().Busy(); }));
    ASSERT_TRUE(ServeUntil([&] { return !drive::DriveSequence::Instance().Busy(); }));
    int downloadRequests = 0;
    for (const auto& r : drive.Requests()) {
      if (r.address != 0x0201 && !(r.address == 0x2000 && r.countOrValue == 4)) ++downloadRequests;
    }
    EXPECT_EQ(downloadRequests, 1) << "only the request that was on the line";
    // Exactly the stop's: no "Communication Error!" or parsing error before it.
    EXPECT_EQ(rec.texts(), QStringList{c.stopSent}) << rec.texts().join(" | ").toStdString();
  }
}

// Leaving (the window's close, the program asked to end): the pages close
// first, each sending its close-time writes (the jog page's servo switched
// off), and only then does the gate refuse reads and new requests; it keeps
// refusing them while the rest of the program goes (a stop poll's
// take-back, any poll's request), and a stop still passes. A close that the
// save question's Cancel keeps leaves nothing.
TEST_F(SettingPageShell, LeavingClosesThePagesFirstThenRefusesRequestsForGood) {
  using Request = comm::FakeDriveLink::Request;
  struct Way {
    const char* name;
    bool quit;  // else the window's close, first cancelled at the save question
  };
  for (const Way& way : {Way{"the window closed", false}, Way{"the program asked to end", true}}) {
    SCOPED_TRACE(way.name);
    dlg::ScriptedDialogs dialogs;
    ASSERT_TRUE(Start(1));
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().resize(1400, 900);
    frame().show();
    QApplication::setActiveWindow(&frame());
    testsupport::NewProjectThroughDialogs(frame(), dialogs, ProjectsPath() + QStringLiteral("/leave.vpj"),
                                          QStringLiteral("VT31-G"));
    SettlePages(frame());
    frame().CloseAllDocuments();
    runtime::ClearPageOpenFlags();
    comm::FakeDriveLink drive;
    drive.SetUnknownReadsAsZero(true);
    drive.SetRegister(0x0229, 1);  // the drive's test mode: jog
    comm::ScopedRegisterLink use(drive);
    g_DriveConnected.store(1);
    g_ConnectedModelCode.store(g_DeviceModelCode.load());
    QTreeWidgetItem* item = ItemOfKind(97);  // the servo jog page
    ASSERT_NE(item, nullptr);
    frame().tree()->OpenItemPage(item);
    ASSERT_NE(frame().ActivePage(), nullptr);
    auto* form = qobject_cast<pagesui::SettingForm*>(frame().ActivePage()->activeForm());
    ASSERT_NE(form, nullptr);
    SettlePages(frame());
    QTest::mouseClick(form->findChild<QAbstractButton*>(QStringLiteral("1942")), Qt::LeftButton);  // Servo ON
    ASSERT_TRUE(ServeUntil([] { return g_JogServoOn.load() == 1; })) << rec.texts().join(" | ").toStdString();

    drive::DriveSequence& gate = drive::DriveSequence::Instance();
    // How many requests the drive had seen when the gate began refusing.
    std::optional<std::size_t> seenAtLeave;
    const int hook = gate.OnLeave([&] {
      if (gate.LeaveRequested() && !seenAtLeave) seenAtLeave = drive.RequestCount();
    });
    if (way.quit) {
      frame().QuitAsked();
    } else {
      g_ProjectModified.store(1);
      rec.Answer(msg::kIdCancel);
      frame().close();
      EXPECT_TRUE(frame().isVisible());
      EXPECT_FALSE(gate.LeaveRequested()) << "a close the user cancelled left the gate refusing";
      EXPECT_FALSE(seenAtLeave.has_value());
      frame().close();  // "No" to the save question
    }
    ASSERT_TRUE(ServeUntil([&] { return !frame().isVisible(); }));
    gate.RemoveLeaveHook(hook);
    const std::vector<Request> requests = drive.Requests();
    std::optional<std::size_t> servoOff;
    for (std::size_t i = 0; i < requests.size(); ++i) {
      const Request& r = requests[i];
      if (r.kind == Request::Kind::Write && r.address == 0x0063 && r.countOrValue == 2) servoOff = i;
    }
    ASSERT_TRUE(servoOff.has_value()) << comm::requests::Describe(requests);
    ASSERT_TRUE(seenAtLeave.has_value()) << "the gate never refused";
    EXPECT_LT(*servoOff, *seenAtLeave) << "the servo was switched off after the gate began refusing";
    EXPECT_TRUE(gate.LeaveRequested()) << "the gate opened again after the window left";
    EXPECT_FALSE(gate.Enter(drive::Access::Write)) << "a poll's write could still go out";
    drive::Sequence stop = gate.Stop("a stop after the close", false);
    stop.Tag().Run([&] { EXPECT_TRUE(gate.Enter(drive::Access::Write)) << "a stop was refused"; });
    stop.Release();
    app.reset();
    g_DriveConnected.store(0);
    runtime::ClearServoOwnership();
  }
}

// The identification page's Start on a model 200 drive, its start command
// held on the line, and then every ending: the window's close, a second
// close while the window leaves, the program asked to end, the page's tab
// closed. Each ends once the command was answered, and the identification
// is cancelled as its Cancel does (0x2000 := 3, then F800 := 0); the
// waiting dialog never opens, and a second close does not hide the window
// while it leaves.
TEST_F(SettingPageShell, EveryEndingDuringAnIdentificationStartEndsAndCancelsIt) {
  using comm::requests::Write;
  using Request = comm::FakeDriveLink::Request;
  enum class End { WindowClosed, ClosedTwice, QuitAsked, TabClosed };
  const std::pair<End, const char*> ends[] = {{End::WindowClosed, "the window closed"},
                                              {End::ClosedTwice, "the window closed twice"},
                                              {End::QuitAsked, "the program asked to end"},
                                              {End::TabClosed, "the page's tab closed"}};
  for (const auto& [way, name] : ends) {
    const End end = way;
    SCOPED_TRACE(name);
    ASSERT_TRUE(Start(1));
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().show();
    comm::FakeDriveLink drive;
    drive.SetUnknownReadsAsZero(true);
    // The identification's start command (W 0x2000 := 1) waits for the
    // drive until the test lets it go, as a drive slow to answer.
    testsupport::HeldLink held(drive);
    held.Open();
    held.Hold(testsupport::HeldLink::WriteOf(0x2000, 1));
    comm::ScopedRegisterLink use(held);
    QPointer<ui::CChildFrame> page;
    pagesui::SettingForm* form = OpenIdentificationConnected(page);
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->findChild<QAbstractButton*>(QStringLiteral("1800")), Qt::LeftButton);  // Start
    ASSERT_TRUE(ServeUntil([&] { return held.held(); })) << comm::requests::Describe(drive.Requests());
    bool shownAfterTheSecondClose = false;
    // The command is answered once the close waits for it (the second
    // close comes before).
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (end != End::TabClosed && !platform::Serving()) return;
      answer.stop();
      if (end == End::ClosedTwice) {
        frame().windowHandle()->close();
        QCoreApplication::processEvents();
        shownAfterTheSecondClose = frame().isVisible();
      }
      held.Open();
    });
    answer.start(5);
    switch (end) {
      case End::WindowClosed:
      case End::ClosedTwice: frame().close(); break;
      case End::QuitAsked: frame().QuitAsked(); break;
      case End::TabClosed: page->close(); break;
    }
    if (end == End::TabClosed) {
      // Gone from the screen at once; its deletion waits for the write.
      EXPECT_FALSE(!page.isNull() && page->isVisible()) << "the page stays up while its plan's write is held";
      ASSERT_TRUE(ServeUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page.isNull();
      })) << "the page stays";
      EXPECT_TRUE(frame().isVisible());
    } else {
      ASSERT_TRUE(ServeUntil([&] { return !frame().isVisible(); })) << "the window stays";
    }
    if (end == End::ClosedTwice) EXPECT_TRUE(shownAfterTheSecondClose) << "the second close hid the window";
    std::vector<Request> writes;
    for (const Request& r : drive.Requests()) {
      if (r.kind == Request::Kind::Write) writes.push_back(Write(r.address, r.countOrValue));
    }
    const std::vector<Request> expected = {Write(0x0800, 1), Write(0x2000, 1), Write(0x2000, 3), Write(0x0800, 0)};
    EXPECT_EQ(comm::requests::Describe(writes), comm::requests::Describe(expected));
    EXPECT_EQ(drive.Register(0x0800), 0);
    EXPECT_TRUE(rec.texts().isEmpty() || end == End::TabClosed) << rec.texts().join(" | ").toStdString();
    app.reset();
    g_DriveConnected.store(0);
  }
}

// A box a worker shows stays up until the case lets it go, as one the user
// has not answered yet; a box of the UI thread is answered at once.
class WorkersBoxesLeftUp : public msg::IMessagePresenter {
 public:
  explicit WorkersBoxesLeftUp(msg::IMessagePresenter& answers) : answers_(answers), previous_(msg::Presenter()) {
    msg::SetPresenter(this);
  }
  ~WorkersBoxesLeftUp() override {
    LetGo();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return up_ == 0; });
    msg::SetPresenter(previous_);
  }
  int Present(const msg::Message& m) override {
    const int answer = answers_.Present(m);
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) return answer;
    std::unique_lock lock(mutex_);
    ++up_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return letGo_; });
    --up_;
    changed_.notify_all();
    return answer;
  }
  int up() const {
    std::lock_guard lock(mutex_);
    return up_;
  }
  void LetGo() {
    std::lock_guard lock(mutex_);
    letGo_ = true;
    changed_.notify_all();
  }

 private:
  msg::IMessagePresenter& answers_;
  msg::IMessagePresenter* previous_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int up_ = 0;
  bool letGo_ = false;
};

namespace {

// How a stop is pressed on a model 200 drive while the identification's
// start or watch runs, and what the drive says to its F201 check.
enum class StopKind { Toolbar, FreeStop, DecStop };
enum class F201 { Valid, Refused, ReadFails };

const char* Name(StopKind k) {
  switch (k) {
    case StopKind::Toolbar: return "the toolbar's Stop";
    case StopKind::FreeStop: return "the control panel's FREE STOP";
    case StopKind::DecStop: return "the control panel's DEC STOP";
  }
  return "";
}
const char* Name(F201 f) {
  switch (f) {
    case F201::Valid: return "taken";
    case F201::Refused: return "refused by F201";
    case F201::ReadFails: return "its F201 read failing";
  }
  return "";
}
// The stop's word when the drive takes it.
uint16_t StopWord(StopKind k) { return k == StopKind::DecStop ? 3 : 4; }
// F201 as the drive answers it: above 2 takes stop commands.
void SetF201(comm::FakeDriveLink& drive, F201 f) {
  drive.RefuseReads(0x0201, f == F201::ReadFails ? 4 : 0);
  drive.SetRegister(0x0201, f == F201::Refused ? 2 : 3);
}
// The stop's own message, in `language`, that the user sees.
QString StopSays(StopKind k, F201 f, int language) {
  const bool zh = language == 0;
  switch (f) {
    case F201::Valid:
      if (k != StopKind::Toolbar) return {};
      return zh ? U("停机指令已发送！") : QStringLiteral("The Stop command has been sent!");
    case F201::Refused:
      return zh ? U("操作无效，请修改F201设置！")
                : QStringLiteral("The operation is not valid. Please modify the F201 settings!");
    case F201::ReadFails: return zh ? U("通讯错误，请检查！") : QStringLiteral("Communication Error!");
  }
  return {};
}

// The writes `drive` took, in order.
std::vector<comm::FakeDriveLink::Request> WritesOf(const comm::FakeDriveLink& drive) {
  using Request = comm::FakeDriveLink::Request;
  std::vector<Request> w;
  for (const Request& q : drive.Requests()) {
    if (q.kind == Request::Kind::Write) w.push_back(comm::requests::Write(q.address, q.countOrValue));
  }
  return w;
}

// The stops of the window of a model 200 project: the toolbar's, and the
// control panel's once it is open.
class IdentificationStops {
 public:
  explicit IdentificationStops(ui::CMainFrame& frame) : frame_(frame) {}

  static constexpr int kControlPanelPage = 128;
  static constexpr int kDecStop = 1814, kFreeStop = 1815;

  void OpenControlPanel(QPointer<ui::CChildFrame> page) { controlPanel_ = page; }

  // Presses the stop and waits until its first request waits for the line
  // behind the one on it (when `behindTheLine`).
  void Press(StopKind kind, bool behindTheLine) {
    ui::CMainFrame& frame = frame_;
    if (kind == StopKind::Toolbar) {
      frame.UpdateCommandUi();
      for (QToolButton* b : frame.findChildren<QToolButton*>()) {
        if (b->defaultAction() == frame.Action(shell::cmd::kRunStop) && b->isVisible()) {
          ASSERT_TRUE(b->isEnabled());
          QTest::mouseClick(b, Qt::LeftButton);
          break;
        }
      }
    } else {
      ASSERT_NE(controlPanel_, nullptr);
      // The control panel brought to the front while the identification runs.
      frame.findChild<QMdiArea*>()->setActiveSubWindow(controlPanel_);
      auto* stop = controlPanel_->activeForm()->findChild<QAbstractButton*>(
          QString::number(kind == StopKind::DecStop ? kDecStop : kFreeStop));
      ASSERT_NE(stop, nullptr);
      ASSERT_TRUE(ServeUntil([&] { return stop->isVisible() && stop->isEnabled(); }));
      QTest::mouseClick(stop, Qt::LeftButton);
    }
    if (behindTheLine) ASSERT_TRUE(testsupport::HeldLink::WaitersForTheLine());
  }

 private:
  ui::CMainFrame& frame_;
  QPointer<ui::CChildFrame> controlPanel_;
};

}  // namespace

// The identification page's Start on a model 200 drive, one of its writes
// held on the line (F800 := 1, or the start command W 0x2000 := 1), then
// answered, late (the drive took it, its reply was lost), unanswered (a
// time-out) or refused by the drive (exception 4); meanwhile nothing, a
// stop (the toolbar's Stop, the control panel's FREE STOP or DEC STOP:
// taken by the drive, refused by F201, or its F201 read failing) or an
// ending (the window's close, a quit, the page's tab closed). What a stop
// did is what reached the drive: whatever the start may have set is taken
// back (F800 := 0), after the identification's own stop 0x2000 := 3 when
// its start command may have reached the drive, unless a stop reached the
// drive first (nothing writes over it). The take-backs are out while a
// worker's box of the failure is still up; an ending shows no box, and a
// tab's close lets its page go without one. A row that shows a box runs
// in both languages.
TEST_F(SettingPageShell, AnIdentificationStartCutOrUnansweredTakesBackWhatItSet) {
  using comm::requests::Write;
  using Request = comm::FakeDriveLink::Request;
  enum class Held { F800, StartCommand };
  enum class Reply { Answered, Late, None, Refused };
  enum class Way { Nothing, WindowClosed, QuitAsked, TabClosed, Stop };
  struct Row {
    Held held;
    Reply reply;
    Way way;
    StopKind stop = StopKind::Toolbar;
    F201 f201 = F201::Valid;
  };
  std::vector<Row> rows;
  for (const Held held : {Held::F800, Held::StartCommand}) {
    for (const Reply reply : {Reply::Answered, Reply::Late, Reply::None, Reply::Refused}) {
      // An answered start and nothing else is the identification started.
      if (reply != Reply::Answered) rows.push_back({held, reply, Way::Nothing});
      for (const Way way : {Way::WindowClosed, Way::QuitAsked, Way::TabClosed}) rows.push_back({held, reply, way});
      for (const StopKind stop : {StopKind::Toolbar, StopKind::FreeStop, StopKind::DecStop}) {
        for (const F201 f201 : {F201::Valid, F201::Refused, F201::ReadFails})
          rows.push_back({held, reply, Way::Stop, stop, f201});
      }
    }
  }
  const auto name = [](const Row& r) {
    static const char* const helds[] = {"F800", "the start command"};
    static const char* const replies[] = {"answered", "late", "unanswered", "refused by the drive"};
    static const char* const ways[] = {"nothing else", "the window closed", "the program asked to end",
                                       "the tab closed", ""};
    std::string n = std::string(helds[static_cast<int>(r.held)]) + " " + replies[static_cast<int>(r.reply)] + ", ";
    if (r.way == Way::Stop) return n + Name(r.stop) + " " + Name(r.f201);
    return n + ways[static_cast<int>(r.way)];
  };
  // The writes that come to the drive, in order: the held write and the
  // start command where they came (taken or refused); a stop the drive
  // took; then the take-backs: the identification's stop where the start
  // command may have reached the drive and no stop did, and F800 := 0 where
  // F800 may have been set.
  const auto expected = [](const Row& r) {
    std::vector<Request> w;
    const bool came = r.reply != Reply::None;
    const bool mayHaveReached = r.reply != Reply::Refused;
    const bool start = r.held == Held::StartCommand;
    if (start || came) w.push_back(Write(0x0800, 1));
    if (start && came) w.push_back(Write(0x2000, 1));
    const bool stopped = r.way == Way::Stop && r.f201 == F201::Valid;
    if (stopped) w.push_back(Write(0x2000, StopWord(r.stop)));
    if (start && mayHaveReached && !stopped) w.push_back(Write(0x2000, 3));
    if (start || mayHaveReached) w.push_back(Write(0x0800, 0));
    return w;
  };
  for (const Row& r : rows) {
    const bool ending = r.way == Way::WindowClosed || r.way == Way::QuitAsked || r.way == Way::TabClosed;
    for (const int language : {0, 1}) {
      // An ending shows no box: one language will do.
      if (ending && language == 0) continue;
      SCOPED_TRACE(name(r) + ", language " + std::to_string(language));
      {
        dlg::ScriptedDialogs dialogs;
        ASSERT_TRUE(StartWithProject(language, QStringLiteral("VT17-Z"), dialogs));
      }
      comm::FakeDriveLink drive;
      drive.SetUnknownReadsAsZero(true);
      SetF201(drive, r.f201);
      const uint16_t heldAddress = r.held == Held::F800 ? 0x0800 : 0x2000;
      if (r.reply == Reply::Refused) drive.RefuseNextWrite(heldAddress, 4);
      testsupport::HeldLink held(drive);
      held.Open();
      held.Hold(testsupport::HeldLink::WriteOf(heldAddress, 1));
      comm::ScopedRegisterLink use(held);
      IdentificationStops stops(frame());
      if (r.way == Way::Stop && r.stop != StopKind::Toolbar) {
        QPointer<ui::CChildFrame> panel = OpenPageOfKind(1, 200, IdentificationStops::kControlPanelPage);
        ASSERT_NE(panel, nullptr);
        stops.OpenControlPanel(panel);
      }
      QPointer<ui::CChildFrame> page;
      pagesui::SettingForm* form = OpenIdentificationConnected(page);
      ASSERT_NE(form, nullptr);
      rec.Clear();
      std::optional<WorkersBoxesLeftUp> boxes(std::in_place, rec);
      QTest::mouseClick(form->findChild<QAbstractButton*>(QStringLiteral("1800")), Qt::LeftButton);  // Start
      ASSERT_TRUE(ServeUntil([&] { return held.holding(); })) << comm::requests::Describe(drive.Requests());
      const auto letTheWriteEnd = [&] {
        switch (r.reply) {
          case Reply::Answered:
          case Reply::Refused: held.Open(); break;
          case Reply::Late: held.Late(); break;
          case Reply::None: held.TimeOut(); break;
        }
      };
      // An ending waits for the held write: it ends once the ending waits.
      QTimer end;
      QObject::connect(&end, &QTimer::timeout, [&] {
        if (r.way != Way::TabClosed && !platform::Serving()) return;
        end.stop();
        letTheWriteEnd();
      });
      switch (r.way) {
        case Way::Nothing: letTheWriteEnd(); break;
        case Way::WindowClosed: end.start(5); frame().close(); break;
        case Way::QuitAsked: end.start(5); frame().QuitAsked(); break;
        case Way::TabClosed: end.start(5); page->close(); break;
        case Way::Stop:
          stops.Press(r.stop, true);
          letTheWriteEnd();
          break;
      }
      const std::vector<Request> want = expected(r);
      // Out while a worker's box of the failure is still up, if one is.
      ASSERT_TRUE(ServeUntil([&] { return WritesOf(drive).size() >= want.size(); }))
          << comm::requests::Describe(WritesOf(drive));
      EXPECT_EQ(comm::requests::Describe(WritesOf(drive)), comm::requests::Describe(want));
      if (r.way == Way::WindowClosed || r.way == Way::QuitAsked) {
        ASSERT_TRUE(ServeUntil([&] { return !frame().isVisible(); })) << "the window stays";
      } else if (r.way == Way::TabClosed) {
        // The page goes without a box of its own.
        ASSERT_TRUE(ServeUntil([&] {
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          return page.isNull();
        })) << "the page stays";
        EXPECT_EQ(boxes->up(), 0);
      } else {
        boxes->LetGo();
        ASSERT_TRUE(ServeUntil([&] { return !form->transferring() && !drive::StopsUnderWay(); }));
      }
      boxes->LetGo();
      EXPECT_EQ(comm::requests::Describe(WritesOf(drive)), comm::requests::Describe(want)) << "written afterwards";
      EXPECT_EQ(drive.Register(0x0800), 0);
      if (ending) EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join(" | ").toStdString();
      if (r.way == Way::Stop) {
        const QString says = StopSays(r.stop, r.f201, language);
        if (!says.isEmpty()) EXPECT_TRUE(rec.texts().contains(says)) << rec.texts().join(" | ").toStdString();
      }
      app.reset();
      // Once no worker of the program is left to show a box.
      boxes.reset();
      g_DriveConnected.store(0);
    }
  }
}

// A stop pressed while the identification runs (its start answered, the
// waiting dialog up, nothing on the line). A stop the drive took ends the
// identification as its abort does: F800 := 0 right after the stop, the
// dialog closed, and no identification stop over the stop's own word. A
// stop that wrote nothing (refused by F201, its read failing) stopped
// nothing: the identification goes on, and its Cancel stops it
// (0x2000 := 3, then F800 := 0). In both languages.
TEST_F(SettingPageShell, AStopThatReachedTheDriveEndsAStartedIdentification) {
  using comm::requests::Write;
  using Request = comm::FakeDriveLink::Request;
  for (const StopKind kind : {StopKind::Toolbar, StopKind::FreeStop, StopKind::DecStop}) {
    for (const F201 f201 : {F201::Valid, F201::Refused, F201::ReadFails}) {
      for (const int language : {0, 1}) {
        SCOPED_TRACE(std::string(Name(kind)) + " " + Name(f201) + ", language " + std::to_string(language));
        dlg::ScriptedDialogs dialogs;
        ASSERT_TRUE(StartWithProject(language, QStringLiteral("VT17-Z"), dialogs));
        comm::FakeDriveLink drive;
        drive.SetUnknownReadsAsZero(true);
        SetF201(drive, f201);
        testsupport::HeldLink held(drive);
        held.Open();
        comm::ScopedRegisterLink use(held);
        IdentificationStops stops(frame());
        if (kind != StopKind::Toolbar) {
          QPointer<ui::CChildFrame> panel = OpenPageOfKind(1, 200, IdentificationStops::kControlPanelPage);
          ASSERT_NE(panel, nullptr);
          stops.OpenControlPanel(panel);
        }
        QPointer<ui::CChildFrame> page;
        pagesui::SettingForm* form = OpenIdentificationConnected(page);
        ASSERT_NE(form, nullptr);
        rec.Clear();
        const bool stopped = f201 == F201::Valid;
        bool answered = false;
        dialogs.OnNextDialog([&](QDialog& d) {
          auto* watch = qobject_cast<pagesui::WatchDialog*>(&d);
          EXPECT_NE(watch, nullptr);
          d.show();  // the watch starts
          drive.ClearRequests();
          stops.Press(kind, false);
          if (stopped) {
            EXPECT_TRUE(ServeUntil([&] { return !d.isVisible(); })) << "the identification goes on";
            if (watch) EXPECT_EQ(watch->end(), pages::PageWatch::End::Stopped);
          } else {
            EXPECT_TRUE(ServeUntil([] { return !drive::StopsUnderWay(); }));
            EXPECT_TRUE(d.isVisible()) << "a stop that wrote nothing ended the identification";
            d.reject();  // Cancel
            EXPECT_TRUE(ServeUntil([&] { return !d.isVisible(); }));
          }
          answered = true;
          return d.result();
        });
        QTest::mouseClick(form->findChild<QAbstractButton*>(QStringLiteral("1800")), Qt::LeftButton);  // Start
        ASSERT_TRUE(ServeUntil([&] { return answered && !form->transferring() && !drive::StopsUnderWay(); }))
            << rec.texts().join(" | ").toStdString();
        const std::vector<Request> want =
            stopped ? std::vector<Request>{Write(0x2000, StopWord(kind)), Write(0x0800, 0)}
                    : std::vector<Request>{Write(0x2000, 3), Write(0x0800, 0)};
        EXPECT_EQ(comm::requests::Describe(WritesOf(drive)), comm::requests::Describe(want));
        EXPECT_EQ(drive.Register(0x0800), 0);
        const QString says = StopSays(kind, f201, language);
        if (!says.isEmpty()) EXPECT_TRUE(rec.texts().contains(says)) << rec.texts().join(" | ").toStdString();
        app.reset();
        g_DriveConnected.store(0);
      }
    }
  }
}

// A take-back is a stop: it goes ahead of another owner's read waiting for
// the line, cuts one on it, and nothing refuses it afterwards. The
// identification's start command refused by the drive (exception 4) while
// a read of another worker waits for the line, which the drive then
// holds: F800 := 0 goes at once, before that read is answered; the
// toolbar's Stop or the window's close afterwards take nothing of it back.
TEST_F(SettingPageShell, ATakeBackGoesAheadOfAnotherReadAndNothingRefusesIt) {
  using comm::requests::Write;
  using Request = comm::FakeDriveLink::Request;
  enum class Then { Nothing, ToolbarStop, WindowClosed };
  const std::pair<Then, const char*> thens[] = {
      {Then::Nothing, "nothing else"}, {Then::ToolbarStop, "the toolbar's Stop"}, {Then::WindowClosed, "the window closed"}};
  for (const auto& [then, name] : thens) {
    for (const int language : {0, 1}) {
      // Only the Stop shows a box.
      if (then != Then::ToolbarStop && language == 0) continue;
      SCOPED_TRACE(std::string(name) + ", language " + std::to_string(language));
      {
        dlg::ScriptedDialogs dialogs;
        ASSERT_TRUE(StartWithProject(language, QStringLiteral("VT17-Z"), dialogs));
      }
      comm::FakeDriveLink drive;
      drive.SetUnknownReadsAsZero(true);
      SetF201(drive, F201::Valid);
      drive.RefuseNextWrite(0x2000, 4);
      testsupport::HeldLink held(drive);
      held.Open();
      held.Hold(testsupport::HeldLink::WriteOf(0x2000, 1));
      comm::ScopedRegisterLink use(held);
      QPointer<ui::CChildFrame> page;
      pagesui::SettingForm* form = OpenIdentificationConnected(page);
      ASSERT_NE(form, nullptr);
      rec.Clear();
      QTest::mouseClick(form->findChild<QAbstractButton*>(QStringLiteral("1800")), Qt::LeftButton);  // Start
      ASSERT_TRUE(ServeUntil([&] { return held.holding(); })) << comm::requests::Describe(drive.Requests());
      // Another worker's read (a monitor's) waits for the line behind the
      // start command; the drive holds it once it is on the line.
      const testsupport::ReadOnAThread other(held, 0x1001);
      ASSERT_TRUE(testsupport::HeldLink::WaitersForTheLine());
      held.Hold(testsupport::HeldLink::ReadOf(0x1001));
      held.LetGo();  // the start command, refused
      const std::vector<Request> takenBack = {Write(0x0800, 1), Write(0x2000, 1), Write(0x0800, 0)};
      ASSERT_TRUE(ServeUntil([&] { return WritesOf(drive).size() >= takenBack.size(); }))
          << comm::requests::Describe(WritesOf(drive));
      EXPECT_EQ(comm::requests::Describe(WritesOf(drive)), comm::requests::Describe(takenBack));
      std::vector<Request> want = takenBack;
      switch (then) {
        case Then::Nothing: break;
        case Then::ToolbarStop:
          IdentificationStops(frame()).Press(StopKind::Toolbar, false);
          want.push_back(Write(0x2000, 4));
          ASSERT_TRUE(ServeUntil([&] { return WritesOf(drive).size() >= want.size(); }));
          break;
        case Then::WindowClosed:
          frame().close();
          ASSERT_TRUE(ServeUntil([&] { return !frame().isVisible(); })) << "the window stays";
          break;
      }
      held.Open();
      if (then != Then::WindowClosed) {
        ASSERT_TRUE(ServeUntil([&] { return !form->transferring() && !drive::StopsUnderWay(); }));
      }
      EXPECT_EQ(comm::requests::Describe(WritesOf(drive)), comm::requests::Describe(want));
      EXPECT_EQ(drive.Register(0x0800), 0);
      app.reset();
      g_DriveConnected.store(0);
    }
  }
}

namespace {

// A box that stays up in an event loop of its own until `whileUp` (run in
// that loop) returns, as a box the user has not answered: what is posted
// for deletion meanwhile waits for the box, as it waits for a real one.
// Every other box is answered at once by `answers`.
class BoxWithItsOwnLoop : public msg::IMessagePresenter {
 public:
  BoxWithItsOwnLoop(msg::IMessagePresenter& answers, QString text, std::function<void()> whileUp)
      : answers_(answers), previous_(msg::Presenter()), text_(std::move(text)), whileUp_(std::move(whileUp)) {
    msg::SetPresenter(this);
  }
  ~BoxWithItsOwnLoop() override { msg::SetPresenter(previous_); }
  int Present(const msg::Message& m) override {
    // A worker's box shows on the UI thread, as the program's presenter
    // shows it; the worker waits for its answer.
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
      int answer = 0;
      platform::RunOnUiThread([&] { answer = Present(m); });
      return answer;
    }
    const int answer = answers_.Present(m);
    if (shown_ || m.text != text_) return answer;
    shown_ = true;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
      whileUp_();
      loop.quit();
    });
    loop.exec();
    return answer;
  }
  bool shown() const { return shown_; }

 private:
  msg::IMessagePresenter& answers_;
  msg::IMessagePresenter* previous_;
  QString text_;
  std::function<void()> whileUp_;
  bool shown_ = false;
};

}  // namespace

// A page's close-time writes go as the page closes, whatever else runs:
// closing the multi-step page's tab while a box of another command is up
// switches the servo off at once (the box's event loop holds back the
// page's deletion, not its close).
TEST_F(SettingPageShell, APagesCloseTimeWritesGoAsItCloses) {
  using comm::requests::Write;
  using Request = comm::FakeDriveLink::Request;
  using namespace shell::cmd;
  constexpr int kMultiStepKind = 82;
  constexpr int kDownload = 1948, kServoOn = 1294, kStart = 1296, kStop = 1949;
  dlg::ScriptedDialogs dialogs;
  ASSERT_TRUE(StartWithProject(1, QStringLiteral("VT31-G"), dialogs));
  comm::FakeDriveLink drive;
  drive.SetUnknownReadsAsZero(true);
  drive.SetRegister(0x01F9, 1);  // Po505
  drive.SetRegister(0x0627, 2500);
  testsupport::HeldLink held(drive);
  held.Open();
  comm::ScopedRegisterLink use(held);
  ConnectedForDeviceConnect();
  QPointer<ui::CChildFrame> page = OpenPageOfKind(0, g_DeviceModelCode.load(), kMultiStepKind);
  ASSERT_NE(page, nullptr);
  SettlePages(frame());
  auto* form = qobject_cast<pagesui::SettingForm*>(page->activeForm());
  ASSERT_NE(form, nullptr);
  auto* run = dynamic_cast<pages::servo::MultiStepRun*>(form->extension());
  ASSERT_NE(run, nullptr);
  const auto click = [&](int id) {
    auto* b = form->findChild<QAbstractButton*>(QString::number(id));
    ASSERT_NE(b, nullptr) << id;
    ASSERT_TRUE(ServeUntil([b] { return b->isVisible() && b->isEnabled(); })) << id;
    QTest::mouseClick(b, Qt::LeftButton);
  };
  click(kDownload);
  ASSERT_TRUE(ServeUntil([&] { return run->paramsDownloaded() && !form->transferring(); }));
  click(kServoOn);
  ASSERT_TRUE(ServeUntil([&] { return run->state() == pages::servo::MultiStepRun::State::Ready && !run->busy(); }));
  click(kStart);
  ASSERT_TRUE(ServeUntil([&] { return run->state() == pages::servo::MultiStepRun::State::Running && !run->busy(); }));
  drive.ClearRequests();

  // The forced STOP, and its end a second later.
  click(kStop);
  ASSERT_TRUE(ServeUntil([&] { return WritesOf(drive).size() == 2 && !run->pulsePending(); }))
      << comm::requests::Describe(drive.Requests());
  ASSERT_TRUE(ServeUntil([] { return !drive::DriveSequence::Instance().Busy(); }));
  EXPECT_EQ(comm::requests::Describe(WritesOf(drive)),
            comm::requests::Describe(std::vector<Request>{Write(0x2779, 0x0200), Write(0x2779, 0)}));

  // Device Connect, failing: while its box is up the page's tab closes,
  // and the servo is switched off then.
  const QString failed = QStringLiteral("Connection failed!");
  bool offWhileUp = false;
  BoxWithItsOwnLoop box(rec, failed, [&] {
    page->close();
    offWhileUp = ServeUntil([&] { return drive.Register(0x0064) == 0 && WritesOf(drive).size() == 3; });
  });
  drive.SetRegister(0x0064, 1);
  drive.FailNext(comm::LinkStatus::Refused);
  frame().OnCommand(kDeviceConnect);
  ASSERT_TRUE(ServeUntil([&] { return box.shown() && !shell::DriveCommands().Busy(); }))
      << rec.texts().join(" | ").toStdString();
  EXPECT_TRUE(offWhileUp) << "the servo off waited for the box: " << comm::requests::Describe(drive.Requests());
  ASSERT_TRUE(ServeUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return page.isNull();
  }));
  EXPECT_EQ(comm::requests::Describe(WritesOf(drive)),
            comm::requests::Describe(std::vector<Request>{Write(0x2779, 0x0200), Write(0x2779, 0), Write(0x0064, 0)}));
  app.reset();
  g_DriveConnected.store(0);
  runtime::ClearServoOwnership();
}
