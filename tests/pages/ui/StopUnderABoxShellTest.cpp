// A stop under a message box or a modal dialog, in the real main window and
// with real window-system clicks (sent to the window, as a user's click
// comes): the stop controls of the window still take their click and their
// write reaches the drive while the box is up; every other control of the
// window stays blocked.
#include "app/model/CommandHooks.h"
#include "app/model/Commands.h"
#include "app/ui/App.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PageFrames.h"
#include "app/ui/ProjTreeView.h"
#include "comm/CommSettings.h"
#include "comm/RegisterLink.h"
#include "comm/ui/CommDialogs.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "pages/catalogue/model/Catalogue.h"
#include "pages/engine/ui/SettingForm.h"
#include "pages/engine/ui/SettingPagesRegistry.h"
#include "platform/MessageService.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/QtMessagePresenter.h"
#include "support/FakeDriveLink.h"
#include "support/MainWindowTest.h"
#include "support/ServeUntil.h"
#include "support/Utf8.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using comm::FakeDriveLink;
using comm::requests::Write;
using Request = FakeDriveLink::Request;

class StopUnderABoxShell : public testsupport::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    pagesui::RegisterSettingPages(pages::AllPages());
  }

  // The program in `language` with a project of `device`, shown and
  // active, no page open, connected to `drive`.
  void StartWith(int language, const char* device, FakeDriveLink& drive) {
    ASSERT_TRUE(Start(language));
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().resize(1400, 900);
    frame().show();
    QApplication::setActiveWindow(&frame());
    {
      dlg::ScriptedDialogs dialogs;
      testsupport::NewProjectThroughDialogs(frame(), dialogs, ProjectsPath() + QStringLiteral("/box%1.vpj").arg(++projects_),
                                            QString::fromLatin1(device));
      Settle();
      frame().CloseAllDocuments();
    }
    runtime::ClearPageOpenFlags();
    use_ = std::make_unique<comm::ScopedRegisterLink>(drive);
    g_DriveConnected.store(1);
    g_ConnectedModelCode.store(g_DeviceModelCode.load());
  }

  void TearDown() override {
    MainWindowTest::TearDown();
    use_.reset();
    g_DriveConnected.store(0);
    g_LoggedIn.store(0);
    runtime::ClearServoOwnership();
  }

  // Lets every open setting page end its transfer (its opening reads).
  void Settle() {
    for (ui::CChildFrame* f : frame().Pages()) {
      for (QWidget* w : f->forms()) {
        if (auto* form = qobject_cast<pagesui::SettingForm*>(w))
          ASSERT_TRUE(ServeUntil([form] { return !form->transferring(); }));
      }
    }
  }

  // The page of the project tree's first node of `kind`, opened and settled.
  pagesui::SettingForm* OpenPage(int kind) {
    QTreeWidgetItem* item = ItemOfKind(kind);
    if (item == nullptr) return nullptr;
    frame().tree()->OpenItemPage(item);
    ui::CChildFrame* page = frame().ActivePage();
    if (page == nullptr) return nullptr;
    auto* form = qobject_cast<pagesui::SettingForm*>(page->activeForm());
    if (form != nullptr) Settle();
    return form;
  }

  QToolButton* ToolbarButton(int command) {
    for (QToolButton* b : frame().findChildren<QToolButton*>()) {
      if (b->defaultAction() == frame().Action(command) && b->isVisible()) return b;
    }
    return nullptr;
  }

  std::unique_ptr<comm::ScopedRegisterLink> use_;
  int projects_ = 0;
};

// A press and a release as the window system hands them to the window that
// shows `w`, at the centre of `w`.
QPoint CentreInWindow(QWidget* w) { return w->mapTo(w->window(), w->rect().center()); }
void Press(QWidget* w) { QTest::mousePress(w->window()->windowHandle(), Qt::LeftButton, {}, CentreInWindow(w)); }
void Release(QWidget* w) { QTest::mouseRelease(w->window()->windowHandle(), Qt::LeftButton, {}, CentreInWindow(w)); }
void Click(QWidget* w) {
  Press(w);
  Release(w);
}

bool Sent(const FakeDriveLink& drive, const Request& write) {
  const std::vector<Request> all = drive.Requests();
  return std::any_of(all.begin(), all.end(), [&](const Request& r) {
    return r.kind == Request::Kind::Write && Write(r.address, r.countOrValue) == write;
  });
}

QString TextOf(QWidget* box) {
  auto* m = qobject_cast<QMessageBox*>(box);
  return m ? m->text() : box->objectName();
}

// Shows what `open` opens (it may return at once, the box coming later, or
// run the box itself) and, once a box or dialog is up, runs `under` while it
// is, then dismisses it; false when none came. The boxes that come over it
// meanwhile (what the stop says) are dismissed and their texts kept in
// `over`.
bool UnderTheBox(const std::function<void()>& open, const std::function<void(QWidget* box)>& under,
                 QStringList* over = nullptr) {
  bool worked = false;
  QPointer<QWidget> first;
  QTimer watch, dismiss;
  watch.setInterval(5);
  dismiss.setInterval(5);
  QObject::connect(&dismiss, &QTimer::timeout, [&] {
    QWidget* box = dlg::ActiveDialog();
    if (box == nullptr || box == first || !box->isVisible()) return;
    if (over) *over << TextOf(box);
    if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->reject();
  });
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* box = dlg::ActiveDialog();
    if (worked || box == nullptr || !box->isVisible()) return;
    watch.stop();
    worked = true;
    first = box;
    dismiss.start();
    under(box);
    dismiss.stop();
    if (auto* dialog = qobject_cast<QDialog*>(first.data())) dialog->reject();
  });
  watch.start();
  QTimer::singleShot(0, [&] { open(); });
  return ServeUntil([&] { return worked && dlg::ActiveDialog() == nullptr; });
}

// Under each kind of box, in both languages, on the run control page of an
// inverter: the toolbar's Stop and the page's FREE STOP each send their stop
// while the box is up; the page's RUN and the toolbar's Run do nothing.
TEST_F(StopUnderABoxShell, StopControlsTakeTheirClickUnderEveryBox) {
  enum class Box { DeviceConnected, Warning, Error, Question, ManualFraming };
  struct BoxCase {
    const char* name;
    Box box;
  };
  const BoxCase boxes[] = {{"information (Device Connect's)", Box::DeviceConnected},
                           {"warning", Box::Warning},
                           {"error", Box::Error},
                           {"question", Box::Question},
                           {"the Manual framing dialog", Box::ManualFraming}};
  struct StopCase {
    const char* name;
    bool toolbar;  // else the page's FREE STOP
  };
  const StopCase stops[] = {{"the toolbar's Stop", true}, {"the page's FREE STOP", false}};
  constexpr int kRunControlPage = 119, kFreeStop = 1980, kPageRun = 1361;
  const Request stopWrite = Write(0x2000, 4);

  for (const int language : {0, 1}) {
    for (const BoxCase& b : boxes) {
      for (const StopCase& s : stops) {
        SCOPED_TRACE(std::string(language == 0 ? "zh, " : "en, ") + b.name + ", " + s.name);
        const QString stopSent = language == 0 ? U("停机指令已发送！") : QStringLiteral("The Stop command has been sent!");
        FakeDriveLink drive;
        drive.SetUnknownReadsAsZero(true);
        drive.SetRegister(0x0200, 3);  // F200, F201: the run commands come from the link
        drive.SetRegister(0x0201, 3);
        drive.SetRegister(0x0627, 2500);  // what Device Connect reads
        drive.SetRegister(0x0104, 10);
        StartWith(language, "QX71/QX73", drive);
        if (HasFatalFailure()) return;
        pagesui::SettingForm* form = OpenPage(kRunControlPage);
        ASSERT_NE(form, nullptr);
        auto* freeStop = form->findChild<QAbstractButton*>(QString::number(kFreeStop));
        auto* pageRun = form->findChild<QAbstractButton*>(QString::number(kPageRun));
        QToolButton* toolbarStop = ToolbarButton(shell::cmd::kRunStop);
        QToolButton* toolbarRun = ToolbarButton(shell::cmd::kRun);
        ASSERT_TRUE(freeStop && pageRun && toolbarStop && toolbarRun);
        // Live before the box: held back only by it.
        ASSERT_TRUE(ServeUntil([&] { return pageRun->isEnabled() && toolbarStop->isEnabled(); }));
        QWidget* stop = s.toolbar ? static_cast<QWidget*>(toolbarStop) : freeStop;
        int pageRunClicks = 0, toolbarRunTriggers = 0;
        QObject::connect(pageRun, &QAbstractButton::clicked, [&] { ++pageRunClicks; });
        QObject::connect(frame().Action(shell::cmd::kRun), &QAction::triggered, [&] { ++toolbarRunTriggers; });

        msg::QtMessagePresenter boxes;
        msg::SetPresenter(&boxes);
        const auto say = [language](uint32_t flags) {
          return [language, flags] {
            msg::Say(static_cast<uint8_t>(language), msg::MakeBilingual(U("请检查参数！"), QStringLiteral("Check the value!"),
                                                                          "提示", flags));
          };
        };
        std::function<void()> open;
        switch (b.box) {
          case Box::DeviceConnected:
            g_LoggedIn.store(1);
            g_ModelRegisterText.set(QStringLiteral("627"));
            g_DtuId.set(QStringLiteral("20240001"));
            g_DtuPortProtocolText.set(QStringLiteral("true"));
            g_DriveConnected.store(0);
            open = [this] { frame().OnCommand(shell::cmd::kDeviceConnect); };
            break;
          case Box::Warning: open = say(msg::kIconWarning | msg::kTaskModal); break;
          case Box::Error: open = say(msg::kIconError | msg::kTaskModal); break;
          case Box::Question: open = say(msg::kYesNo | msg::kIconQuestion | msg::kTaskModal); break;
          case Box::ManualFraming:
            // As the program installs it (without it the command says it is not available).
            open = [this] {
              shell::SetCommandHook(shell::cmd::kManualFrame, [](QWidget* w) { RunManualFrameDialog(w); });
              frame().OnCommand(shell::cmd::kManualFrame);
              shell::SetCommandHook(shell::cmd::kManualFrame, nullptr);
            };
            break;
        }
        bool stopWhileUp = false, blocked = false, stopSaid = true;
        QString boxText;
        QStringList over;
        drive.ClearRequests();
        const bool boxCame = UnderTheBox(
            open,
            [&](QWidget* box) {
              boxText = TextOf(box);
              // Everything else of the window stays blocked.
              Click(pageRun);
              Click(toolbarRun);
              // The stop takes its click and its write goes out under the box.
              Click(stop);
              stopWhileUp = ServeUntil([&] { return Sent(drive, stopWrite); }) && box->isVisible();
              // The toolbar's Stop then says so, over the box.
              if (s.toolbar) stopSaid = ServeUntil([&] { return over.contains(stopSent); });
              blocked = pageRunClicks == 0 && toolbarRunTriggers == 0 && !Sent(drive, Write(0x2000, 8));
            },
            &over);
        msg::SetPresenter(&rec);
        ASSERT_TRUE(boxCame);
        EXPECT_TRUE(stopSaid) << over.join(" | ").toStdString();
        if (b.box == Box::DeviceConnected)
          EXPECT_EQ(boxText, language == 0 ? U("设备连接成功！") : QStringLiteral("Device connection successfully!"));
        if (b.box == Box::ManualFraming) EXPECT_EQ(boxText, QStringLiteral("CManualFramDlg"));
        EXPECT_TRUE(stopWhileUp) << comm::requests::Describe(drive.Requests());
        EXPECT_TRUE(blocked) << pageRunClicks << " " << toolbarRunTriggers << " "
                             << comm::requests::Describe(drive.Requests());
        TearDown();
      }
    }
  }
}

// A click's press makes the window it hits the active one (the window system
// does so as it takes the press); the dialog running in place asks for the
// keyboard back. The Language setting dialog is up over the run control
// page; the toolbar's Stop, clicked under it, says so in a box over the
// dialog, which is answered; right after it the page's FREE STOP is pressed,
// its window made active and all that brings on served before the release
// comes, as for a hand's click. The FREE STOP's write goes out, the dialog
// still up.
TEST_F(StopUnderABoxShell, AStopHeldRightAfterABoxUnderADialogTakesItsClick) {
  constexpr int kRunControlPage = 119, kFreeStop = 1980;
  const Request stopWrite = Write(0x2000, 4);
  for (const int language : {0, 1}) {
    SCOPED_TRACE(language == 0 ? "zh" : "en");
    const QString stopSent = language == 0 ? U("停机指令已发送！") : QStringLiteral("The Stop command has been sent!");
    FakeDriveLink drive;
    drive.SetUnknownReadsAsZero(true);
    drive.SetRegister(0x0201, 3);  // F201: the stops come from the link
    StartWith(language, "QX71/QX73", drive);
    if (HasFatalFailure()) return;
    pagesui::SettingForm* form = OpenPage(kRunControlPage);
    ASSERT_NE(form, nullptr);
    auto* freeStop = form->findChild<QAbstractButton*>(QString::number(kFreeStop));
    QToolButton* toolbarStop = ToolbarButton(shell::cmd::kRunStop);
    ASSERT_TRUE(freeStop && toolbarStop);
    int freeStopClicks = 0;
    QObject::connect(freeStop, &QAbstractButton::clicked, [&] { ++freeStopClicks; });

    msg::QtMessagePresenter boxes;
    msg::SetPresenter(&boxes);
    bool boxAnswered = false, pressActivated = false, sent = false, dialogStayed = false;
    QString dialogName;
    QStringList over;
    const bool dialogCame = UnderTheBox(
        [this] { frame().OnCommand(shell::cmd::kLanguageSetting); },
        [&](QWidget* dialog) {
          dialogName = dialog->objectName();
          Click(toolbarStop);
          // Its box over the dialog, answered (`over` keeps its text).
          boxAnswered = ServeUntil([&] {
            return Sent(drive, stopWrite) && over.contains(stopSent) && dlg::ActiveDialog() == dialog;
          });
          drive.ClearRequests();
          struct ActivationSeen : QObject {
            bool seen = false;
            bool eventFilter(QObject*, QEvent* e) override {
              if (e->type() == QEvent::WindowActivate) seen = true;
              return false;
            }
          } activated;
          frame().installEventFilter(&activated);
          Press(freeStop);
          frame().windowHandle()->requestActivate();
          pressActivated = ServeUntil([&] { return activated.seen; });
          frame().removeEventFilter(&activated);
          // What the activation brought on, then what that asked the
          // window system for, before the release.
          QCoreApplication::sendPostedEvents();
          QCoreApplication::processEvents();
          Release(freeStop);
          sent = freeStopClicks == 1 && ServeUntil([&] { return Sent(drive, stopWrite); });
          dialogStayed = dlg::ActiveDialog() == dialog && dialog->isVisible();
        },
        &over);
    msg::SetPresenter(&rec);
    ASSERT_TRUE(dialogCame);
    EXPECT_EQ(dialogName, QStringLiteral("CLangSetDlg"));
    EXPECT_TRUE(boxAnswered) << over.join(" | ").toStdString();
    EXPECT_TRUE(pressActivated);
    EXPECT_TRUE(sent) << "the FREE STOP's click was lost: " << freeStopClicks << " clicks, "
                      << comm::requests::Describe(drive.Requests());
    EXPECT_TRUE(dialogStayed);
    TearDown();
  }
}

// A box that comes between a stop's press and its release (a page's or a
// worker's message, shown as the user clicks) takes the keyboard, and with
// it the focus from the pushed FREE STOP: its release over it still clicks
// it, and its write goes out.
TEST_F(StopUnderABoxShell, AStopHeldWhenABoxComesTakesItsClick) {
  constexpr int kRunControlPage = 119, kFreeStop = 1980;
  const Request stopWrite = Write(0x2000, 4);
  FakeDriveLink drive;
  drive.SetUnknownReadsAsZero(true);
  StartWith(0, "QX71/QX73", drive);
  if (HasFatalFailure()) return;
  pagesui::SettingForm* form = OpenPage(kRunControlPage);
  ASSERT_NE(form, nullptr);
  auto* freeStop = form->findChild<QAbstractButton*>(QString::number(kFreeStop));
  ASSERT_NE(freeStop, nullptr);
  int freeStopClicks = 0;
  QObject::connect(freeStop, &QAbstractButton::clicked, [&] { ++freeStopClicks; });

  msg::QtMessagePresenter boxes;
  msg::SetPresenter(&boxes);
  drive.ClearRequests();
  bool focusLeft = false, sent = false;
  Press(freeStop);
  const bool boxCame = UnderTheBox(
      [] {
        msg::Say(0, msg::MakeBilingual(U("请检查参数！"), QStringLiteral("Check the value!"), "提示",
                                       msg::kIconWarning | msg::kTaskModal));
      },
      [&](QWidget* box) {
        focusLeft = ServeUntil([&] { return QApplication::activeWindow() == box && !freeStop->hasFocus(); });
        Release(freeStop);
        sent = freeStopClicks == 1 && ServeUntil([&] { return Sent(drive, stopWrite); });
      });
  msg::SetPresenter(&rec);
  ASSERT_TRUE(boxCame);
  EXPECT_TRUE(focusLeft);
  EXPECT_TRUE(sent) << "the FREE STOP's click was lost: " << freeStopClicks << " clicks, "
                    << comm::requests::Describe(drive.Requests());
}

// Opens a pop-up with `open` (it may return at once or run the pop-up's own
// loop, as a context menu's exec does) and, once one is up, runs `under`
// while it is; false when none came or one is still up after `under`.
bool WhileAPopupIsUp(const std::function<void()>& open, const std::function<void(QWidget* popup)>& under) {
  bool worked = false;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* popup = QApplication::activePopupWidget();
    if (worked || popup == nullptr || !popup->isVisible()) return;
    watch.stop();
    worked = true;
    under(popup);
  });
  watch.start();
  QTimer::singleShot(0, [&] { open(); });
  return ServeUntil([&] { return worked; }) && ServeUntil([] { return QApplication::activePopupWidget() == nullptr; });
}

// A pop-up is open (a menu of the menu bar, a tab's context menu, a page's
// drop-down list) when a stop control is clicked beside it: the click closes
// the pop-up and is the stop's click too, in both languages. (The window
// system hands a click outside a pop-up to the pop-up, which closes.)
TEST_F(StopUnderABoxShell, AStopsClickThatClosesAPopupStops) {
  enum class Popup { UsersMenu, TabMenu, DropDown };
  constexpr int kRunControlPage = 119, kBasicParametersPage = 116, kFreeStop = 1980;
  struct Row {
    const char* name;
    Popup popup;
    int page;
    bool toolbar;  // the toolbar's Stop, else the run control page's FREE STOP
  };
  const Row rows[] = {
      {"the Users menu, the toolbar's Stop", Popup::UsersMenu, kRunControlPage, true},
      {"the Users menu, the page's FREE STOP", Popup::UsersMenu, kRunControlPage, false},
      {"the page tab's context menu, the toolbar's Stop", Popup::TabMenu, kRunControlPage, true},
      {"the page tab's context menu, the page's FREE STOP", Popup::TabMenu, kRunControlPage, false},
      {"a page's drop-down list, the toolbar's Stop", Popup::DropDown, kBasicParametersPage, true},
  };
  const Request stopWrite = Write(0x2000, 4);

  for (const int language : {0, 1}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(language == 0 ? "zh, " : "en, ") + row.name);
      FakeDriveLink drive;
      drive.SetUnknownReadsAsZero(true);
      drive.SetRegister(0x0201, 3);  // F201: the stops come from the link
      StartWith(language, "QX71/QX73", drive);
      if (HasFatalFailure()) return;
      pagesui::SettingForm* form = OpenPage(row.page);
      ASSERT_NE(form, nullptr);
      QWidget* stop = row.toolbar ? static_cast<QWidget*>(ToolbarButton(shell::cmd::kRunStop))
                                  : form->findChild<QAbstractButton*>(QString::number(kFreeStop));
      ASSERT_NE(stop, nullptr);
      ASSERT_TRUE(ServeUntil([&] { return stop->isEnabled(); }));

      std::function<void()> open;
      switch (row.popup) {
        case Popup::UsersMenu: {
          QMenuBar* bar = frame().menuBar();
          QAction* users = nullptr;
          for (QAction* a : bar->actions()) {
            if (a->text() == (language == 0 ? U("云用户(&U)") : QStringLiteral("Users(&U)"))) users = a;
          }
          ASSERT_NE(users, nullptr);
          open = [this, bar, users] {
            QTest::mouseClick(frame().windowHandle(), Qt::LeftButton, {},
                              bar->mapTo(&frame(), bar->actionGeometry(users).center()));
          };
          break;
        }
        case Popup::TabMenu: {
          auto* tabs = frame().findChild<QTabBar*>();
          ASSERT_TRUE(tabs && tabs->count() > 0);
          open = [this, tabs] {
            QTest::mouseClick(frame().windowHandle(), Qt::RightButton, {}, tabs->mapTo(&frame(), tabs->tabRect(0).center()));
          };
          break;
        }
        case Popup::DropDown: {
          QComboBox* list = nullptr;
          for (QComboBox* c : form->findChildren<QComboBox*>()) {
            if (list == nullptr && c->isVisible() && c->isEnabled()) list = c;
          }
          ASSERT_NE(list, nullptr) << "no drop-down list shown";
          open = [list] { Click(list); };
          break;
        }
      }
      auto* button = qobject_cast<QAbstractButton*>(stop);
      ASSERT_NE(button, nullptr);
      int clicks = 0;
      QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
      drive.ClearRequests();
      bool popupClosed = false, sent = false;
      const bool popupCame = WhileAPopupIsUp(open, [&](QWidget* popup) {
        QPointer<QWidget> shown(popup);
        Click(stop);
        popupClosed = ServeUntil([&] { return !shown || !shown->isVisible(); });
        sent = ServeUntil([&] { return Sent(drive, stopWrite); });
      });
      ASSERT_TRUE(popupCame);
      EXPECT_TRUE(popupClosed);
      EXPECT_TRUE(sent) << "the click that closed the pop-up was lost: " << comm::requests::Describe(drive.Requests());
      // One click, and the button is up again.
      EXPECT_EQ(clicks, 1);
      EXPECT_FALSE(button->isDown());
      TearDown();
    }
  }
}

}  // namespace
