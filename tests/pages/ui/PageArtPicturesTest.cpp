// Every picture the setting pages draw (transfer buttons, view buttons in
// their three looks, the page picture drawn when no skin file is there),
// each held to its reference picture in tests/pictures/PageArtPictures.
#include "pages/engine/ui/PageArt.h"
#include "support/PictureCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(PageArtPictures, EveryPictureKeepsItsPixels) {
  using namespace pagesui;
  picturecheck::Pictures drawn;
  picturecheck::Add(drawn, "transfer Up", TransferBitmap(Arrow::Up));
  picturecheck::Add(drawn, "transfer Down", TransferBitmap(Arrow::Down));
  const std::pair<const char*, QString> captions[] = {
      {"short", QStringLiteral("Basic")},
      {"chinese", QStringLiteral("速度环参数")},
      {"long", QStringLiteral("Acceleration and deceleration time settings")}};
  const std::pair<const char*, SelectorLook> looks[] = {
      {"Normal", SelectorLook::Normal}, {"Hover", SelectorLook::Hover}, {"Selected", SelectorLook::Selected}};
  for (const auto& [captionName, caption] : captions)
    for (const auto& [lookName, look] : looks)
      picturecheck::Add(drawn, std::string("selector ") + captionName + " " + lookName, SelectorBitmap(caption, look));
  picturecheck::Add(drawn, "page drawn", PagePicture("NoSuchFolder", "NoSuchPicture", true, false));
  picturecheck::ExpectPictures("PageArtPictures", drawn);
}

}  // namespace
