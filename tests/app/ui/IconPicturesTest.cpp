// Every picture the shell draws (toolbar commands, tree images, tab icons,
// the window icon, the device dialog's picture of each node it offers, the
// run-mode dialog's buttons), each at the size the program draws it and
// held to its reference picture in tests/pictures/IconPictures.
#include "app/model/Commands.h"
#include "app/model/DeviceChoice.h"
#include "app/ui/Dialogs.h"
#include "app/ui/Icons.h"
#include "core/DeviceModels.h"
#include "controls/base/CButtonST.h"
#include "support/PictureCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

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
  // The device dialog's picture of every node of its trees (both languages,
  // project and run mode): the groups' one picture and each model's.
  std::set<QString> names;
  std::function<void(const devmodel::TreeNode&)> walk = [&](const devmodel::TreeNode& n) {
    names.insert(devmodel::NodePictureName(n.text));
    for (const devmodel::TreeNode& c : n.children) walk(c);
  };
  for (const bool runMode : {false, true})
    for (const uint8_t language : {uint8_t{0}, uint8_t{1}}) walk(shell::DeviceChoiceTree(runMode, language));
  for (const QString& name : names)
    picturecheck::Add(drawn, "device " + name.toStdString(),
                      ui::DevicePicture(name, ui::CAddDevDlg::kPictureSize).toImage());
  // The run-mode dialog's buttons as the dialog shows them: the drive (its
  // device picture at 70 x 70) and the stick, without words.
  const ui::CRunModeDlg runMode;
  for (const auto& [name, id] : {std::pair{"drive", "819"}, std::pair{"stick", "841"}}) {
    const auto* button = runMode.findChild<const CButtonST*>(QString::fromLatin1(id));
    ASSERT_NE(button, nullptr) << id;
    picturecheck::Add(drawn, std::string("run mode ") + name, button->currentImage());
  }
  picturecheck::ExpectPictures("IconPictures", drawn);
}

}  // namespace
