// Every picture the shell draws (toolbar commands, tree images, tab icons,
// the window icon, device pictures), held pixel for pixel to the table of
// their digests. Pictures with words in them depend on the fonts installed.
#include "app/model/Commands.h"
#include "app/ui/Icons.h"
#include "support/ImageDigest.h"

#include <gtest/gtest.h>

namespace {

using imagedigest::Digest;

// The digests of the pictures as drawn when this table was made: a change of
// any pixel shows here.
const std::vector<imagedigest::Row> kShellPictures = {
    {"command Login", "de35e51785378584+2b450c7b50920f47"},
    {"command DtuList", "dbef1b4c0bff5ab4+4e41cff14fac2cd4"},
    {"command DtuSettings", "5b49481c576856c4+e5e35abe25416e4b"},
    {"command NewProject", "85f8fe35226554c1+b02d929467183e33"},
    {"command OpenProject", "12dcc61da0bc5529+fff348e734896d52"},
    {"command SaveProject", "ffade217488d7ea4+ac264e57a7fb6c57"},
    {"command CloseProject", "6e8ae8d8de1d3e26+83f21e48ea894b01"},
    {"command Cascade", "01200235fe2b4a6d+affbcded1a3d00cf"},
    {"command Tile", "b0dab9b342c89b35+bb462f5bfe703452"},
    {"command Oscilloscope", "08667ce00f1a0097+777205e604b7f9ea"},
    {"command ParameterManagement", "06c08005f51b41b9+24f84ca4c9514563"},
    {"command BackupRestore", "6646a62831909ebb+836525c06e9aae3d"},
    {"command DeviceConnect", "1de5860a1f1e11e6+fd8a8a206ad30991"},
    {"command Run", "3304ec95365a6a1c+612d9e6b4eb9b762"},
    {"command RunStop", "ff070e64938ad929+0e4381fa5a73e325"},
    {"command Reset", "a283509656223839+d068f3d0b4d75f2c"},
    {"command Help (default)", "d287d76f4ba57e27+78dfb421af400708"},
    {"tree 0", "b6b82ce0c63710f5"},
    {"tree 1", "c289cdb5971964f6"},
    {"tree 2", "4bac9a52abb9f708"},
    {"tree 3", "9db6244da6358057"},
    {"tree 4", "825ab4025725b80a"},
    {"tree 5", "c289cdb5971964f6"},
    {"tree 6", "8399d67dc790002a"},
    {"tree 7", "bae5318138ecd122"},
    {"tree 8", "c289cdb5971964f6"},
    {"tree 9", "79636d489d6201ba"},
    {"tree 10", "9db6244da6358057"},
    {"tree 11", "27a6ccc54a6ea1ff"},
    {"tree 12", "d2adce41a00f9eb7"},
    {"tree 13", "8399d67dc790002a"},
    {"tree 14", "c289cdb5971964f6"},
    {"tree 15", "46de55a81fc26b34"},
    {"tree 16", "c289cdb5971964f6"},
    {"tree 17", "9db6244da6358057"},
    {"tree 18", "27a6ccc54a6ea1ff"},
    {"tree 19", "d2adce41a00f9eb7"},
    {"tree 20", "8399d67dc790002a"},
    {"tree 21", "bae5318138ecd122"},
    {"tree 22", "46de55a81fc26b34"},
    {"tree 23", "79636d489d6201ba"},
    {"tree 24", "9db6244da6358057"},
    {"tree 25", "c289cdb5971964f6"},
    {"tree 26", "d2adce41a00f9eb7"},
    {"tree 27", "8399d67dc790002a"},
    {"tree 28", "bae5318138ecd122"},
    {"tree 29", "46de55a81fc26b34"},
    {"tree 30", "79636d489d6201ba"},
    {"tree 31", "9db6244da6358057"},
    {"tree 32", "825ab4025725b80a"},
    {"tree 33", "d2adce41a00f9eb7"},
    {"tree 34", "8399d67dc790002a"},
    {"tree 35", "bae5318138ecd122"},
    {"tree 36", "46de55a81fc26b34"},
    {"tree 37", "79636d489d6201ba"},
    {"tree 38", "825ab4025725b80a"},
    {"tree 39", "c289cdb5971964f6"},
    {"tree 40", "825ab4025725b80a"},
    {"tree 41", "8399d67dc790002a"},
    {"tab 0", "3c26162a1e4c525e"},
    {"tab 1", "cdf13fda75814396"},
    {"tab 2", "225ff4d590b1115c"},
    {"tab 3", "abf52b25e0f1ccda"},
    {"tab 4", "0beb21ad2dc3e8c4"},
    {"tab 5", "3d3fe7eb984f5988"},
    {"tab 6", "c2689e887098b764"},
    {"tab 7", "3c26162a1e4c525e"},
    {"app", "0b99a82370228265"},
    {"device VT20 160x120", "9383eb04ced1d74c"},
    {"device VT20 97x203", "521351d886a546f1"},
    {"device HG300 160x120", "b2084411c87a344e"},
    {"device HG300 97x203", "e83d957aa7d1536a"},
    {"device VN26 160x120", "65b2b3ec90aa7475"},
    {"device VN26 97x203", "d2f61718bd0651a4"},
    {"device PK3 160x120", "95ca6bf52567c3a7"},
    {"device PK3 97x203", "370a0e73f19af45b"},
    {"device DVP 160x120", "eceece510a0f34bd"},
    {"device DVP 97x203", "7ea22fad051bffd8"},
    {"device VF100 160x120", "a6c77c6e92d1bf9f"},
    {"device VF100 97x203", "137a93bd758b2e63"},
    {"device Inverter 160x120", "4b1bd8d0d90becf9"},
    {"device Inverter 97x203", "4298e90e5e62b84b"},
};

TEST(IconPictures, EveryPictureKeepsItsPixels) {
  using namespace shell::cmd;
  const std::pair<const char*, int> commands[] = {
      {"Login", kLogin},           {"DtuList", kDtuList},       {"DtuSettings", kDtuSettings},
      {"NewProject", kNewProject}, {"OpenProject", kOpenProject}, {"SaveProject", kSaveProject},
      {"CloseProject", kCloseProject}, {"Cascade", kCascade},   {"Tile", kTile},
      {"Oscilloscope", kOscilloscope}, {"ParameterManagement", kParameterManagement},
      {"BackupRestore", kBackupRestore}, {"DeviceConnect", kDeviceConnect}, {"Run", kRun},
      {"RunStop", kRunStop},       {"Reset", kReset},           {"Help (default)", kHelp}};
  imagedigest::Drawn drawn;
  for (const auto& [name, command] : commands)
    drawn.emplace_back(std::string("command ") + name, Digest(ui::CommandIcon(command)));
  for (int index = 0; index <= 41; ++index)
    drawn.emplace_back("tree " + std::to_string(index), Digest(ui::TreeImage(index)));
  for (int index = 0; index <= 7; ++index) drawn.emplace_back("tab " + std::to_string(index), Digest(ui::TabIcon(index)));
  drawn.emplace_back("app", Digest(ui::AppIcon()));
  const char* devices[] = {"VT20", "HG300", "VN26", "PK3", "DVP", "VF100", "Inverter"};
  for (const char* name : devices)
    for (const QSize size : {QSize(160, 120), QSize(97, 203)})
      drawn.emplace_back(std::string("device ") + name + " " + std::to_string(size.width()) + "x" +
                             std::to_string(size.height()),
                         Digest(ui::DevicePicture(QString::fromLatin1(name), size).toImage()));
  imagedigest::ExpectTable(drawn, kShellPictures);
}

}  // namespace
