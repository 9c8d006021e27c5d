// Every picture the setting pages draw (transfer buttons, view buttons in
// their three looks, the page picture drawn when no skin file is there),
// held pixel for pixel to the table of their digests. Pictures with words in
// them depend on the fonts installed.
#include "pages/engine/ui/PageArt.h"
#include "support/ImageDigest.h"

#include <gtest/gtest.h>

namespace {

// The digests of the pictures as drawn when this table was made: a change of
// any pixel shows here.
const std::vector<imagedigest::Row> kSettingPagePictures = {
    {"transfer Up", "9639391ed986aacb"},
    {"transfer Down", "8fc0d8bbed0dd036"},
    {"selector short Normal", "63076890a0cf93e7"},
    {"selector short Hover", "8d6fdbb1b353b4be"},
    {"selector short Selected", "a1769eef85f12159"},
    {"selector chinese Normal", "e47f49b041cdfa3f"},
    {"selector chinese Hover", "44907d9bd0418407"},
    {"selector chinese Selected", "296f7f2f57d5f34e"},
    {"selector long Normal", "0836bda75515319b"},
    {"selector long Hover", "35fa4fd465151ccb"},
    {"selector long Selected", "1648ffdf572615be"},
    {"page drawn", "feb293fa9d098bc4"},
};

TEST(PageArtPictures, EveryPictureKeepsItsPixels) {
  using namespace pagesui;
  using imagedigest::Digest;
  imagedigest::Drawn drawn;
  drawn.emplace_back("transfer Up", Digest(TransferBitmap(Arrow::Up)));
  drawn.emplace_back("transfer Down", Digest(TransferBitmap(Arrow::Down)));
  const std::pair<const char*, QString> captions[] = {
      {"short", QStringLiteral("Basic")},
      {"chinese", QStringLiteral("速度环参数")},
      {"long", QStringLiteral("Acceleration and deceleration time settings")}};
  const std::pair<const char*, SelectorLook> looks[] = {
      {"Normal", SelectorLook::Normal}, {"Hover", SelectorLook::Hover}, {"Selected", SelectorLook::Selected}};
  for (const auto& [captionName, caption] : captions)
    for (const auto& [lookName, look] : looks)
      drawn.emplace_back(std::string("selector ") + captionName + " " + lookName, Digest(SelectorBitmap(caption, look)));
  drawn.emplace_back("page drawn", Digest(PagePicture("NoSuchFolder", "NoSuchPicture", true, false)));
  imagedigest::ExpectTable(drawn, kSettingPagePictures);
}

}  // namespace
