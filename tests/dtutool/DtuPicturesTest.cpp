// Every button picture of the DTU tool, normal and hot, as the buttons show
// them (the key colour transparent), each held to its reference picture in
// tests/pictures/DtuPictures; the tool's dialogs whole, in both languages,
// in tests/pictures/TessfigDialogs; and what the user reaches beyond them
// (menus, the states of the main dialog, tips, dropped lists, message
// boxes), in both languages, in tests/pictures/TessfigReach.
#include "dtusim/DtuSim.h"
#include "dtutool/ConnectionDialog.h"
#include "dtutool/LinkWaits.h"
#include "dtutool/core/DtuGlobals.h"
#include "dtutool/ui/CAboutDlg.h"
#include "dtutool/ui/CComSetDlg.h"
#include "dtutool/ui/CDtuIdDlg.h"
#include "dtutool/ui/CTessfigDlg.h"
#include "dtutool/ui/DtuPictures.h"
#include "controls/base/ControlLanguage.h"
#include "dtutool/core/DtuMessages.h"
#include "platform/MessageService.h"
#include "platform/QtLanguage.h"
#include "platform/ui/DialogRunner.h"
#include "support/PictureCheck.h"
#include "support/ShownBox.h"
#include "support/TempDir.h"
#include "support/UserReach.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleHints>

#include <functional>
#include <set>

#include <gtest/gtest.h>

namespace {

TEST(DtuPictures, EveryPictureKeepsItsPixels) {
  using dtu::ui::Picture;
  const std::pair<const char*, Picture> pictures[] = {{"Read", Picture::Read},       {"Write", Picture::Write},
                                                      {"Reboot", Picture::Reboot},   {"Connect", Picture::Connect},
                                                      {"Ok", Picture::Ok},           {"Cancel", Picture::Cancel}};
  picturecheck::Pictures drawn;
  for (const auto& [name, picture] : pictures)
    for (const bool hot : {false, true})
      picturecheck::AddKeyed(drawn, std::string(name) + (hot ? " hot" : " normal"),
                             dtu::ui::ButtonPicture(picture, hot));
  picturecheck::ExpectPictures("DtuPictures", drawn);
}

// A dialog as the user sees it once shown and laid out.
QImage Shown(QWidget& dialog) {
  dialog.show();
  QApplication::processEvents();
  return dialog.grab().toImage();
}

// The tool in language `language` (0 Chinese, 1 English) as its main sets
// it while this lives: its texts, the controls' language (which words a
// list's face and rows by) and Qt's own texts and locale.
class ToolLanguage {
 public:
  explicit ToolLanguage(uint8_t language) : locale_(QLocale()) {
    g_ToolLanguage = language;
    platform::FollowQtLanguage(language);
    SetControlLanguageSource([] { return static_cast<int>(g_ToolLanguage.load()); });
  }
  ~ToolLanguage() {
    SetControlLanguageSource(nullptr);
    platform::FollowQtLanguage(1);
    QLocale::setDefault(locale_);
    g_ToolLanguage = 0;
  }
  ToolLanguage(const ToolLanguage&) = delete;
  ToolLanguage& operator=(const ToolLanguage&) = delete;

 private:
  QLocale locale_;
};

// What the tool's pictures are drawn with while this lives: a simulated
// DTU, a program folder of the test's, the connection dialog's ports (a
// machine's own would make the list the machine's) and a caret that does
// not blink (drawn in the picture of a focused edit).
struct ToolDrawing {
  ToolDrawing() {
    g_ExeDirectory = QString::fromStdString(dir.path());
    CComSetDlg::SetPortSource([] { return QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")}; });
    QGuiApplication::styleHints()->setCursorFlashTime(0);
  }
  ~ToolDrawing() {
    QGuiApplication::styleHints()->setCursorFlashTime(flashTime);
    qunsetenv("TESSFIG_PORT");
    CComSetDlg::SetPortSource(nullptr);
  }
  ToolDrawing(const ToolDrawing&) = delete;
  ToolDrawing& operator=(const ToolDrawing&) = delete;
  QString simPath() const { return QString::fromStdString(sim.slavePath()); }

  testsupport::TempDir dir;
  dtusim::DtuSim sim;
  const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
};

// The tool's dialogs whole, in each language: the main dialog at start and
// connected to a DTU (what it read shown), the connection dialog (offering
// the machine's ports, a named one first), the password dialog and About.
TEST(DtuPictures, DialogsInBothLanguagesKeepTheirPixels) {
  const ToolDrawing drawing;
  const dtusim::DtuSim& sim = drawing.sim;
  msg::MessageRecorder messages;
  dlg::ScriptedDialogs scripted;
  const QString sim_path = drawing.simPath();
  picturecheck::Pictures drawn;
  for (const uint8_t language : {uint8_t{0}, uint8_t{1}}) {
    const ToolLanguage tool(language);
    const std::string in = language == 0 ? " zh" : " en";
    CDtuLink link;
    link.SetTimingAdjust(dtutest::Patient);
    {
      // Started on the simulated DTU's port: opened, no handshake.
      qputenv("TESSFIG_PORT", sim.slavePath().c_str());
      CTessfigDlg main(link);
      picturecheck::Add(drawn, "main" + in, Shown(main));
      scripted.OnNextDialog([&sim_path](QDialog& d) { return dtutest::ConnectTo(d, sim_path); });
      main.findChild<QAction*>(QStringLiteral("32772"))->trigger();
      ASSERT_EQ(g_DtuConnected.load(), 1);
      picturecheck::Add(drawn, "main connected" + in, Shown(main));
    }
    g_DtuConnected = 0;
    qputenv("TESSFIG_PORT", "/dev/ttyUSB1");
    CComSetDlg connect(link);
    picturecheck::Add(drawn, "connect" + in, Shown(connect));
    connect.reject();
    CDtuIdDlg password(link);
    picturecheck::Add(drawn, "password" + in, Shown(password));
    password.reject();
    CAboutDlg about;
    picturecheck::Add(drawn, "about" + in, Shown(about));
    about.reject();
  }
  picturecheck::ExpectPictures("TessfigDialogs", drawn);
}

// Every message box of the tool, by its name. Those that name a path name
// one of the test's own.
struct ToolBox {
  const char* name;
  msg::Bilingual (*message)();
};
const ToolBox kToolBoxes[] = {
    {"port missing", dtu::text::PortMissing},
    {"port busy", dtu::text::PortBusy},
    {"port init failed", dtu::text::PortInitFailed},
    {"timeout", dtu::text::Timeout},
    {"not connected", dtu::text::NotConnected},
    {"comm error", dtu::text::CommError},
    {"read ok", dtu::text::ReadOk},
    {"write ok", dtu::text::WriteOk},
    {"reboot ok", dtu::text::RebootOk},
    {"wifi too long", dtu::text::WifiTooLong},
    {"password malformed", dtu::text::PasswordMalformed},
    {"password ok", dtu::text::PasswordOk},
    {"no serial port", dtu::text::NoSerialPort},
    {"port operation failed", dtu::text::PortOperationFailed},
    {"connected", dtu::text::Connected},
    {"manual missing", [] { return dtu::text::ManualMissing(QStringLiteral("/opt/tessfig/manual.pdf")); }},
    {"manual not opened", [] { return dtu::text::ManualNotOpened(QStringLiteral("/opt/tessfig/manual.pdf")); }},
    {"started port missing", [] { return dtu::text::StartedPortMissing(QStringLiteral("/dev/ttyUSB9")); }},
};

// Shows each message as the tool's presenter does and keeps what it drew.
class DrawnBoxes : public msg::IMessagePresenter {
 public:
  DrawnBoxes() : previous_(msg::Presenter()) { msg::SetPresenter(this); }
  ~DrawnBoxes() override { msg::SetPresenter(previous_); }
  DrawnBoxes(const DrawnBoxes&) = delete;
  DrawnBoxes& operator=(const DrawnBoxes&) = delete;
  int Present(const msg::Message& m) override {
    last = testsupport::ShownBox(m);
    return msg::kIdOk;
  }
  QImage last;

 private:
  msg::IMessagePresenter* previous_;
};

// What the user reaches beyond the tool's dialogs as they open, in each
// language: the menus of the main dialog's menu bar; the main dialog
// connected to a DTU of each model the tool names and of one it does not
// (its work modes, fields and lists as each reads), and every state one
// choice of its lists brings it to (the IP fields gone at a dynamic IP);
// the tips of the main and password dialogs; every list of the main and
// connection dialogs, dropped down, with the face of each entry picked;
// and every message box of the tool as its presenter shows it.
TEST(DtuPictures, MenusStatesTipsListsAndBoxesInBothLanguagesKeepTheirPixels) {
  ToolDrawing drawing;
  dtusim::DtuSim& sim = drawing.sim;
  const QString simPath = drawing.simPath();
  picturecheck::Pictures drawn;
  for (const uint8_t language : {uint8_t{0}, uint8_t{1}}) {
    const ToolLanguage tool(language);
    dlg::ScriptedDialogs scripted;
    const std::string in = language == 0 ? " zh" : " en";
    // The tips and lists of a view, each held where it differs from those
    // held before (told apart by their texts, reach::ListKey).
    std::set<QString> held;
    const auto holdReach = [&](QWidget& root, const std::string& view) {
      const std::vector<reach::TipPlace> tips = reach::TipPlaces(root);
      if (!tips.empty() && held.insert(reach::TipTexts(tips)).second)
        picturecheck::Add(drawn, "tips " + view + in, reach::Tips(tips));
      for (QComboBox* box : root.findChildren<QComboBox*>()) {
        if (!box->isVisibleTo(&root) || !box->isEnabled() || box->count() == 0) continue;
        if (!held.insert(reach::ListKey(*box)).second) continue;
        picturecheck::Add(drawn, "list " + view + " " + box->objectName().toStdString() + in,
                          reach::Stack({reach::PickedFaces(*box), reach::DroppedList(*box)}));
      }
    };
    CDtuLink link;
    link.SetTimingAdjust(dtutest::Patient);
    qputenv("TESSFIG_PORT", sim.slavePath().c_str());
    {
      msg::MessageRecorder messages;
      CTessfigDlg main(link);
      Shown(main);
      // The menus, each opened under its title.
      QMenuBar* bar = main.findChild<QMenuBar*>();
      ASSERT_NE(bar, nullptr);
      int menus = 0;
      for (QAction* a : bar->actions()) {
        if (!a->menu()) continue;
        a->menu()->popup(bar->mapToGlobal(bar->actionGeometry(a).bottomLeft()));
        QApplication::processEvents();
        EXPECT_TRUE(a->menu()->isVisible()) << a->text().toStdString();
        picturecheck::Add(drawn, "menu " + std::to_string(++menus) + in, a->menu()->grab().toImage());
        a->menu()->hide();
      }
      EXPECT_EQ(menus, 2);
      scripted.OnNextDialog([&](QDialog& d) { return dtutest::ConnectTo(d, simPath); });
      main.findChild<QAction*>(QStringLiteral("32772"))->trigger();
      ASSERT_EQ(g_DtuConnected.load(), 1);
      // Each model read: as it shows, then each state a choice brings.
      for (const uint8_t model : {uint8_t{1}, uint8_t{2}, uint8_t{3}, uint8_t{7}}) {
        dtusim::Settings settings = sim.settings();
        settings.model = model;
        sim.SetSettings(settings);
        const std::size_t said = messages.count();
        main.findChild<QPushButton*>(QStringLiteral("1014"))->click();
        ASSERT_EQ(messages.count(), said + 1);
        ASSERT_EQ(messages.last().text, language == 0 ? dtu::text::ReadOk().zh : dtu::text::ReadOk().en);
        // The first model's is the connected dialog of the dialogs' pictures.
        const std::string view = "main model " + std::to_string(model);
        if (model != 1) picturecheck::Add(drawn, view + in, Shown(main));
        holdReach(main, view);
        reach::ExploreStates(
            main, reach::Choosers(main), [] { QCoreApplication::sendPostedEvents(); },
            [&](const std::string& state) { picturecheck::Add(drawn, view + state + in, main.grab().toImage()); });
      }
      scripted.OnNextDialog([&](QDialog& d) {
        d.show();
        holdReach(d, "password");
        return static_cast<int>(QDialog::Rejected);
      });
      main.findChild<QAction*>(QStringLiteral("32777"))->trigger();
      EXPECT_EQ(scripted.ran(), (QStringList{QStringLiteral("CComSetDlg"), QStringLiteral("CDtuIdDlg")}));
    }
    g_DtuConnected = 0;
    // The connection dialog's port list, the port the tool was started
    // with first (one of the test's, as the simulated DTU's path is not the
    // same at every run).
    qputenv("TESSFIG_PORT", "/dev/ttyUSB1");
    {
      CComSetDlg connect(link);
      Shown(connect);
      holdReach(connect, "connect");
      connect.reject();
    }
    // The message boxes, each as it shows.
    DrawnBoxes boxes;
    for (const ToolBox& b : kToolBoxes) {
      boxes.last = QImage();
      dtu::text::Say(b.message());
      EXPECT_FALSE(boxes.last.isNull()) << b.name;
      picturecheck::Add(drawn, std::string("box ") + b.name + in, boxes.last);
    }
  }
  picturecheck::ExpectPictures("TessfigReach", drawn);
}

}  // namespace
