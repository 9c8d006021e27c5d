// Every picture the shell draws (toolbar commands, tree images, tab icons,
// the window icon, device pictures, the run-mode dialog's buttons), each held
// to its reference picture in tests/pictures/IconPictures.
#include "app/model/Commands.h"
#include "app/ui/Dialogs.h"
#include "app/ui/Icons.h"
#include "controls/base/CButtonST.h"
#include "support/PictureCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(IconPictures, EveryPictureKeepsItsPixels) {
  using namespace shell::cmd;
  const std::pair<const char*, int> commands[] = {
      {"Login", kLogin},           {"DtuList", kDtuList},       {"DtuSettings", kDtuSettings},
      {"NewProject", kNewProject}, {"OpenProject", kOpenProject}, {"SaveProject", kSaveProject},
      {"CloseProject", kCloseProject}, {"Cascade", kCascade},   {"Tile", kTile},
      {"Oscilloscope", kOscilloscope}, {"ParameterManagement", kParameterManagement},
      {"BackupRestore", kBackupRestore}, {"DeviceConnect", kDeviceConnect}, {"Run", kRun},
      {"RunStop", kRunStop},       {"Reset", kReset},           {"Help (default)", kHelp}};
  picturecheck::Pictures drawn;
  for (const auto& [name, command] : commands)
    picturecheck::Add(drawn, std::string("command ") + name, ui::CommandIcon(command));
  for (int index = 0; index <= 41; ++index)
    picturecheck::Add(drawn, "tree " + std::to_string(index), ui::TreeImage(index));
  for (int index = 0; index <= 7; ++index) picturecheck::Add(drawn, "tab " + std::to_string(index), ui::TabIcon(index));
  picturecheck::Add(drawn, "app", ui::AppIcon());
  const char* devices[] = {"VT20", "HG300", "VN26", "PK3", "DVP", "VF100", "Inverter"};
  for (const char* name : devices)
    for (const QSize size : {QSize(160, 120), QSize(97, 203)})
      picturecheck::Add(drawn,
                        std::string("device ") + name + " " + std::to_string(size.width()) + "x" +
                            std::to_string(size.height()),
                        ui::DevicePicture(QString::fromLatin1(name), size).toImage());
  // The run-mode dialog's buttons as the dialog shows them: the drive and the
  // stick, without words.
  const ui::CRunModeDlg runMode;
  for (const auto& [name, id] : {std::pair{"drive", "819"}, std::pair{"stick", "841"}}) {
    const auto* button = runMode.findChild<const CButtonST*>(QString::fromLatin1(id));
    ASSERT_NE(button, nullptr) << id;
    picturecheck::Add(drawn, std::string("run mode ") + name, button->currentImage());
  }
  picturecheck::ExpectPictures("IconPictures", drawn);
}

}  // namespace
