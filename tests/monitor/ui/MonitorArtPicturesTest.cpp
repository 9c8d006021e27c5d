// Every picture of the monitor pages (lamps, worded buttons in both
// languages, command icons normal and hot, page icons), each held to its
// reference picture in tests/pictures/MonitorArtPictures; the button
// pictures as their buttons show them, the key colour transparent.
#include "monitor/ui/MonitorArt.h"
#include "support/PictureCheck.h"

#include <gtest/gtest.h>

namespace {

// Draws the lamps, worded buttons, command icons and page icons into one set of named pictures,
// then holds the whole set to the references in one call at the end. Small tables pair each art
// value with the word used in its name, and loops add the states. That makes 6 lamps, 16 button
// pictures, 26 command icons and 2 page icons, 50 in all. A name is the picture's identity, so a
// changed word or order of words no longer matches its reference.
TEST(MonitorArtPictures, EveryPictureKeepsItsPixels) {
  using namespace monitorui;
  picturecheck::Pictures drawn;
  const std::pair<const char*, monitor::Lamp> lamps[] = {
      {"On", monitor::Lamp::On},       {"Off", monitor::Lamp::Off},     {"Stopped", monitor::Lamp::Stopped},
      {"Alarm", monitor::Lamp::Alarm}, {"BarOn", monitor::Lamp::BarOn}, {"BarOff", monitor::Lamp::BarOff}};
  for (const auto& [name, lamp] : lamps) picturecheck::Add(drawn, std::string("lamp ") + name, LampPicture(lamp));
  const std::pair<const char*, ButtonArt> buttons[] = {
      {"Scan", ButtonArt::Scan}, {"Stop", ButtonArt::Stop}, {"Update", ButtonArt::Update}, {"Apply", ButtonArt::Apply}};
  // Four words in two languages and two states; Scan with language 0 and hot false becomes "button
  // Scan normal zh".
  for (const auto& [name, art] : buttons)
    for (const uint8_t language : {uint8_t{0}, uint8_t{1}})
      for (const bool hot : {false, true})
        picturecheck::AddKeyed(drawn,
                               std::string("button ") + name + (hot ? " hot" : " normal") + (language ? " en" : " zh"),
                          ButtonPicture(art, hot, language));
  const std::pair<const char*, CommandIcon> icons[] = {
      {"CheckAll", CommandIcon::CheckAll}, {"Invert", CommandIcon::Invert}, {"Add", CommandIcon::Add},
      {"Delete", CommandIcon::Delete},     {"Edit", CommandIcon::Edit},     {"Read", CommandIcon::Read},
      {"Write", CommandIcon::Write},       {"Import", CommandIcon::Import}, {"Export", CommandIcon::Export},
      {"Upload", CommandIcon::Upload},     {"Download", CommandIcon::Download}, {"Start", CommandIcon::Start},
      {"Stop", CommandIcon::Stop}};
  // The leading "command" keeps this Stop apart from the worded Stop button.
  for (const auto& [name, icon] : icons)
    for (const bool hot : {false, true})
      picturecheck::AddKeyed(drawn, std::string("command ") + name + (hot ? " hot" : " normal"),
                             CommandIconPicture(icon, hot));
  picturecheck::Add(drawn, "page Status", PageIconPicture(PageIcon::Status));
  picturecheck::Add(drawn, "page Alarm", PageIconPicture(PageIcon::Alarm));
  picturecheck::ExpectPictures("MonitorArtPictures", drawn);
}

}  // namespace
