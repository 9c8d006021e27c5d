// Every button picture of the copy stick's page and dialog, as the buttons
// show it (the key colour transparent), each held to its reference picture
// in tests/pictures/StickArtPictures; a number it has no picture for gives a
// null picture.
#include "params/stick/ui/StickArt.h"
#include "support/PictureCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(StickArtPictures, EveryPictureKeepsItsPixels) {
  picturecheck::Pictures drawn;
  for (const int bitmap : {828, 826, 829, 827, 821, 822, 897, 461, 448, 447, 445, 446})
    picturecheck::AddKeyed(drawn, std::to_string(bitmap), stickui::StickPicture(bitmap));
  picturecheck::ExpectPictures("StickArtPictures", drawn);
  EXPECT_TRUE(stickui::StickPicture(830).isNull());
}

}  // namespace
