// Every button picture of the PLC page, each held to its reference picture
// in tests/pictures/PlcArtPictures.
#include "plc/ui/PlcArt.h"
#include "support/PictureCheck.h"

#include <gtest/gtest.h>

namespace {

// Draws each listed glyph into one named collection, then hands the whole set to a single
// comparison after the loop.
TEST(PlcArtPictures, EveryPictureKeepsItsPixels) {
  using plcui::Glyph;
  // Written by hand: a glyph newly added to the enum is not drawn or compared until it gets a row
  // here.
  const std::pair<const char*, Glyph> glyphs[] = {{"Save", Glyph::Save},           {"Import", Glyph::Import},
                                                  {"Export", Glyph::Export},       {"Compile", Glyph::Compile},
                                                  {"Decompile", Glyph::Decompile}, {"Download", Glyph::Download},
                                                  {"Factory", Glyph::Factory}};
  picturecheck::Pictures drawn;
  for (const auto& [name, glyph] : glyphs) picturecheck::Add(drawn, name, plcui::ButtonPicture(glyph));
  picturecheck::ExpectPictures("PlcArtPictures", drawn);
}

}  // namespace
