// Every picture the setting pages draw (transfer buttons, view buttons in
// their three looks, the page picture drawn when no skin file is there, the
// command-source page's wiring pictures and their key in each language that
// words them), each held to its reference picture in
// tests/pictures/PageArtPictures; the transfer buttons' pictures as the
// buttons show them, the key colour transparent.
#include "pages/engine/ui/PageArt.h"
#include "pages/engine/ui/WiringArt.h"
#include "support/PictureCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(PageArtPictures, EveryPictureKeepsItsPixels) {
  using namespace pagesui;
  picturecheck::Pictures drawn;
  picturecheck::AddKeyed(drawn, "transfer Up", TransferBitmap(Arrow::Up));
  picturecheck::AddKeyed(drawn, "transfer Down", TransferBitmap(Arrow::Down));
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
  // Mode 0 has no words: one picture for both languages.
  picturecheck::Add(drawn, "wiring 0", WiringPicture(0, false));
  for (const auto& [language, english] : {std::pair{"zh", false}, std::pair{"en", true}}) {
    for (int mode = 1; mode < kWiringModes; ++mode)
      picturecheck::Add(drawn, "wiring " + std::to_string(mode) + " " + language, WiringPicture(mode, english));
    picturecheck::Add(drawn, std::string("wiring key ") + language, WiringKey(english));
  }
  picturecheck::ExpectPictures("PageArtPictures", drawn);
}

}  // namespace
