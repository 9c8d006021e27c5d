// Every button picture of the copy stick's page and dialog, held pixel for
// pixel to the table of their digests; a number it has no picture for
// gives a null picture.
#include "params/stick/ui/StickArt.h"
#include "support/ImageDigest.h"

#include <gtest/gtest.h>

namespace {

// The digests of the pictures as drawn when this table was made: a change of
// any pixel shows here.
const std::vector<imagedigest::Row> kStickPictures = {
    {"828", "301bad1af145825e"},
    {"826", "3018087a8b306e3a"},
    {"829", "d781fdc6aba4cd95"},
    {"827", "adc6f6029e8e3c61"},
    {"821", "9e5903c79b27bae6"},
    {"822", "948576f0e3f5a745"},
    {"897", "a1c2a8be75f48fec"},
    {"461", "1b5f5b35acb6dabc"},
    {"448", "157b60cbd72cade9"},
    {"447", "b8364194c2b7a886"},
    {"445", "266fc1556ecadf95"},
    {"446", "d759db4bb6a33e09"},
    {"830", "null"},
};

TEST(StickArtPictures, EveryPictureKeepsItsPixels) {
  imagedigest::Drawn drawn;
  for (const int bitmap : {828, 826, 829, 827, 821, 822, 897, 461, 448, 447, 445, 446, 830})
    drawn.emplace_back(std::to_string(bitmap), imagedigest::Digest(stickui::StickPicture(bitmap)));
  imagedigest::ExpectTable(drawn, kStickPictures);
}

}  // namespace
