// Every picture of the monitor pages (lamps, worded buttons in both
// languages, command icons normal and hot, page icons), held pixel for pixel
// to the table of their digests. The worded buttons depend on the fonts
// installed.
#include "monitor/ui/MonitorArt.h"
#include "support/ImageDigest.h"

#include <gtest/gtest.h>

namespace {

// The digests of the pictures as drawn when this table was made: a change of
// any pixel shows here.
const std::vector<imagedigest::Row> kMonitorPictures = {
    {"lamp On", "01ba83fd9782d22a"},
    {"lamp Off", "09e17807deb246bd"},
    {"lamp Stopped", "7a8b294710965c7c"},
    {"lamp Alarm", "c5e02007f9d21994"},
    {"lamp BarOn", "345debc3faa718f7"},
    {"lamp BarOff", "69110bb9d2f39d53"},
    {"button Scan normal zh", "856a81c1630c1e14"},
    {"button Scan hot zh", "f5975022b3b18667"},
    {"button Scan normal en", "8af75d2533738d72"},
    {"button Scan hot en", "836c533acb39204f"},
    {"button Stop normal zh", "f41541f0c489face"},
    {"button Stop hot zh", "9dc27eb1d52441f5"},
    {"button Stop normal en", "e8b8e1ae72251760"},
    {"button Stop hot en", "25a2b82f58864e3c"},
    {"button Update normal zh", "2d45c1c6ca7a7a4c"},
    {"button Update hot zh", "41a8b33bad58b50a"},
    {"button Update normal en", "1aa5d2b118588371"},
    {"button Update hot en", "6a1d1f5ab8e5e067"},
    {"button Apply normal zh", "bd3086a7225c915c"},
    {"button Apply hot zh", "67c691b1b3195672"},
    {"button Apply normal en", "8e07f2494d4b3680"},
    {"button Apply hot en", "63f92eea8604c64d"},
    {"command CheckAll normal", "8ca5dfe1407567ae"},
    {"command CheckAll hot", "cf7353ba58a7c65f"},
    {"command Invert normal", "cf119e5c690f5399"},
    {"command Invert hot", "420390aaa7b98978"},
    {"command Add normal", "2f6527b784a03788"},
    {"command Add hot", "2f6527b784a03788"},
    {"command Delete normal", "d2821715d072c6be"},
    {"command Delete hot", "d2821715d072c6be"},
    {"command Edit normal", "215f87fa0e6a88b6"},
    {"command Edit hot", "5e52164033092345"},
    {"command Read normal", "46bf5fbc6ec2edb6"},
    {"command Read hot", "200f18b8cf50cfbd"},
    {"command Write normal", "e449f0ee10d711f4"},
    {"command Write hot", "2183ae554c8b044a"},
    {"command Import normal", "92cbd7dbfd4584ea"},
    {"command Import hot", "20af567a1f15b905"},
    {"command Export normal", "dc5655fc7de28bf7"},
    {"command Export hot", "fbd37cdb79af1d2c"},
    {"command Upload normal", "22ec21921e1318f5"},
    {"command Upload hot", "8f30009f5ae49b9c"},
    {"command Download normal", "a3ec430056afa7fe"},
    {"command Download hot", "6f8e80e5877edf1a"},
    {"command Start normal", "ebbcb0e75fc6255e"},
    {"command Start hot", "d27d82a4826e6141"},
    {"command Stop normal", "5809de6d9f9cb222"},
    {"command Stop hot", "73176b68b18144a7"},
    {"page Status", "a33e4d480fbfb740"},
    {"page Alarm", "ab48e2bbef5de28f"},
};

TEST(MonitorArtPictures, EveryPictureKeepsItsPixels) {
  using namespace monitorui;
  using imagedigest::Digest;
  imagedigest::Drawn drawn;
  const std::pair<const char*, monitor::Lamp> lamps[] = {
      {"On", monitor::Lamp::On},       {"Off", monitor::Lamp::Off},     {"Stopped", monitor::Lamp::Stopped},
      {"Alarm", monitor::Lamp::Alarm}, {"BarOn", monitor::Lamp::BarOn}, {"BarOff", monitor::Lamp::BarOff}};
  for (const auto& [name, lamp] : lamps) drawn.emplace_back(std::string("lamp ") + name, Digest(LampPicture(lamp)));
  const std::pair<const char*, ButtonArt> buttons[] = {
      {"Scan", ButtonArt::Scan}, {"Stop", ButtonArt::Stop}, {"Update", ButtonArt::Update}, {"Apply", ButtonArt::Apply}};
  for (const auto& [name, art] : buttons)
    for (const uint8_t language : {uint8_t{0}, uint8_t{1}})
      for (const bool hot : {false, true})
        drawn.emplace_back(std::string("button ") + name + (hot ? " hot" : " normal") + (language ? " en" : " zh"),
                           Digest(ButtonPicture(art, hot, language)));
  const std::pair<const char*, CommandIcon> icons[] = {
      {"CheckAll", CommandIcon::CheckAll}, {"Invert", CommandIcon::Invert}, {"Add", CommandIcon::Add},
      {"Delete", CommandIcon::Delete},     {"Edit", CommandIcon::Edit},     {"Read", CommandIcon::Read},
      {"Write", CommandIcon::Write},       {"Import", CommandIcon::Import}, {"Export", CommandIcon::Export},
      {"Upload", CommandIcon::Upload},     {"Download", CommandIcon::Download}, {"Start", CommandIcon::Start},
      {"Stop", CommandIcon::Stop}};
  for (const auto& [name, icon] : icons)
    for (const bool hot : {false, true})
      drawn.emplace_back(std::string("command ") + name + (hot ? " hot" : " normal"),
                         Digest(CommandIconPicture(icon, hot)));
  drawn.emplace_back("page Status", Digest(PageIconPicture(PageIcon::Status)));
  drawn.emplace_back("page Alarm", Digest(PageIconPicture(PageIcon::Alarm)));
  imagedigest::ExpectTable(drawn, kMonitorPictures);
}

}  // namespace
