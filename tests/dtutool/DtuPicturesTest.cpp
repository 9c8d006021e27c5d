// Every button picture of the DTU tool, normal and hot, as the buttons show
// them (the key colour transparent), each held to its reference picture in
// tests/pictures/DtuPictures; and the tool's dialogs whole, in both
// languages, in tests/pictures/TessfigDialogs.
#include "dtusim/DtuSim.h"
#include "dtutool/LinkWaits.h"
#include "dtutool/core/DtuGlobals.h"
#include "dtutool/ui/CAboutDlg.h"
#include "dtutool/ui/CComSetDlg.h"
#include "dtutool/ui/CDtuIdDlg.h"
#include "dtutool/ui/CTessfigDlg.h"
#include "dtutool/ui/DtuPictures.h"
#include "platform/MessageService.h"
#include "platform/ui/DialogRunner.h"
#include "support/PictureCheck.h"
#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleHints>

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

// The tool's dialogs whole, in each language: the main dialog at start and
// connected to a DTU (what it read shown), the connection dialog (offering
// the machine's ports, a named one first), the password dialog and About.
TEST(DtuPictures, DialogsInBothLanguagesKeepTheirPixels) {
  testsupport::TempDir dir;
  dtusim::DtuSim sim;
  msg::MessageRecorder messages;
  dlg::ScriptedDialogs scripted;
  g_ExeDirectory = QString::fromStdString(dir.path());
  CComSetDlg::SetPortSource([] { return QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")}; });
  const QString sim_path = QString::fromStdString(sim.slavePath());
  // A caret that does not blink: drawn in the picture of a focused edit.
  const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
  QGuiApplication::styleHints()->setCursorFlashTime(0);
  picturecheck::Pictures drawn;
  for (const uint8_t language : {uint8_t{0}, uint8_t{1}}) {
    g_ToolLanguage = language;
    const std::string in = language == 0 ? " zh" : " en";
    CDtuLink link;
    link.SetTimingAdjust(dtutest::Patient);
    {
      // Started on the simulated DTU's port: opened, no handshake.
      qputenv("TESSFIG_PORT", sim.slavePath().c_str());
      CTessfigDlg main(link);
      picturecheck::Add(drawn, "main" + in, Shown(main));
      scripted.OnNextDialog([&sim_path](QDialog& d) {
        d.findChild<QComboBox*>(QStringLiteral("1002"))->setEditText(sim_path);
        QSignalSpy ended(&d, &QDialog::finished);
        d.findChild<QPushButton*>(QStringLiteral("1001"))->click();
        if (!ended.wait(2 * dtutest::kLongWaitMs)) d.reject();
        return d.result();
      });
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
  QGuiApplication::styleHints()->setCursorFlashTime(flashTime);
  g_ToolLanguage = 0;
  qunsetenv("TESSFIG_PORT");
  CComSetDlg::SetPortSource(nullptr);
  picturecheck::ExpectPictures("TessfigDialogs", drawn);
}

}  // namespace
