// Every button picture of the DTU tool, normal and hot, held pixel for pixel
// to the table of their digests.
#include "dtutool/ui/DtuPictures.h"
#include "support/ImageDigest.h"

#include <gtest/gtest.h>

namespace {

// The digests of the pictures as drawn when this table was made: a change of
// any pixel shows here.
const std::vector<imagedigest::Row> kDtuPictures = {
    {"Read normal", "b10e874f44981bf6"},
    {"Read hot", "9190fe1964cd81a9"},
    {"Write normal", "fb5294e0d78346da"},
    {"Write hot", "846727c7f28e243b"},
    {"Reboot normal", "59a84466488c31c2"},
    {"Reboot hot", "85366bf9be7db7ab"},
    {"Connect normal", "2dee6502a4ea8889"},
    {"Connect hot", "ba091528b5fb3cef"},
    {"Ok normal", "e545f7835f953e65"},
    {"Ok hot", "eeae59e8fb7bed8b"},
    {"Cancel normal", "e5673d582ec04711"},
    {"Cancel hot", "843e3d2cf74b9c88"},
};

TEST(DtuPictures, EveryPictureKeepsItsPixels) {
  using dtu::ui::Picture;
  const std::pair<const char*, Picture> pictures[] = {{"Read", Picture::Read},       {"Write", Picture::Write},
                                                      {"Reboot", Picture::Reboot},   {"Connect", Picture::Connect},
                                                      {"Ok", Picture::Ok},           {"Cancel", Picture::Cancel}};
  imagedigest::Drawn drawn;
  for (const auto& [name, picture] : pictures)
    for (const bool hot : {false, true})
      drawn.emplace_back(std::string(name) + (hot ? " hot" : " normal"),
                         imagedigest::Digest(dtu::ui::ButtonPicture(picture, hot)));
  imagedigest::ExpectTable(drawn, kDtuPictures);
}

}  // namespace
