// Every picture of the parameter-list pages (the command buttons at the
// two sizes the lists draw, the I/O lamps), each held to its reference picture in
// tests/pictures/ParamArtPictures.
#include "params/list/ui/ParamArt.h"
#include "support/PictureCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(ParamArtPictures, EveryPictureKeepsItsPixels) {
  using paramsui::ListGlyph;
  const std::pair<const char*, ListGlyph> glyphs[] = {
      {"CheckAll", ListGlyph::CheckAll}, {"Invert", ListGlyph::Invert},       {"Save", ListGlyph::Save},
      {"Import", ListGlyph::Import},     {"Export", ListGlyph::Export},       {"Compare", ListGlyph::Compare},
      {"NonDefault", ListGlyph::NonDefault}, {"Upload", ListGlyph::Upload},   {"Download", ListGlyph::Download},
      {"Refresh", ListGlyph::Refresh},   {"Print", ListGlyph::Print},         {"Preview", ListGlyph::Preview}};
  picturecheck::Pictures drawn;
  for (const auto& [name, glyph] : glyphs)
    for (const int size : {22, 66})
      picturecheck::Add(drawn, std::string(name) + " " + std::to_string(size), paramsui::ListButtonBitmap(glyph, size));
  picturecheck::Add(drawn, "lamp on", paramsui::LampBitmap(true));
  picturecheck::Add(drawn, "lamp off", paramsui::LampBitmap(false));
  picturecheck::ExpectPictures("ParamArtPictures", drawn);
}

}  // namespace
