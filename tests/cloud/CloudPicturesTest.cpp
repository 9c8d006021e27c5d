// Every button picture of the cloud dialogs (list tools; captioned buttons
// normal and hot, each with its caption in both languages), as the buttons
// show them (the key colour transparent), and the dialogs' background at the
// user dialog's size, each held to its reference picture in
// tests/pictures/CloudPictures; a number without a picture gives none.
#include "cloud/ui/CloudPictures.h"
#include "support/PictureCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(CloudPictures, EveryPictureKeepsItsPixels) {
  picturecheck::Pictures drawn;
  for (const int bitmap : {541, 804, 805, 896, 853, 467, 469})
    picturecheck::AddKeyed(drawn, "tool " + std::to_string(bitmap), cloudui::PictureOf(bitmap).image);
  for (const int base : {585, 589, 860, 864, 868, 872, 876, 880, 884, 888, 892, 898})
    for (int k = 0; k < 4; ++k) {
      const cloudui::ButtonPicture picture = cloudui::PictureOf(base + k);
      picturecheck::AddKeyed(drawn, std::to_string(base + k) + " " + picture.caption.toStdString(), picture.image);
    }
  picturecheck::Add(drawn, "background", cloudui::BackgroundPicture(QSize(510, 270)).toImage());
  picturecheck::ExpectPictures("CloudPictures", drawn);
  EXPECT_TRUE(cloudui::PictureOf(1).image.isNull());
}

}  // namespace
