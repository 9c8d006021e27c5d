// Every button picture of the DTU tool, normal and hot, as the buttons show
// them (the key colour transparent), each held to its reference picture in
// tests/pictures/DtuPictures.
#include "dtutool/ui/DtuPictures.h"
#include "support/PictureCheck.h"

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

}  // namespace
