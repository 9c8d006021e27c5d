// Every button picture of the PLC page, held pixel for pixel to the table
// of their digests. The compile picture's digits depend on the fonts
// installed.
#include "plc/ui/PlcArt.h"
#include "support/ImageDigest.h"

#include <gtest/gtest.h>

namespace {

// The digests of the pictures as drawn when this table was made: a change of
// any pixel shows here.
const std::vector<imagedigest::Row> kPlcPictures = {
    {"Save", "9fb8a5039b0efc37"},
    {"Import", "499653d4a5416a97"},
    {"Export", "054ace3e18b51746"},
    {"Compile", "17eafdd61e5ec102"},
    {"Decompile", "3cf671a5065999cd"},
    {"Download", "902744c86e5c597a"},
    {"Factory", "f03a9e10fb10dc35"},
};

TEST(PlcArtPictures, EveryPictureKeepsItsPixels) {
  using plcui::Glyph;
  const std::pair<const char*, Glyph> glyphs[] = {{"Save", Glyph::Save},           {"Import", Glyph::Import},
                                                  {"Export", Glyph::Export},       {"Compile", Glyph::Compile},
                                                  {"Decompile", Glyph::Decompile}, {"Download", Glyph::Download},
                                                  {"Factory", Glyph::Factory}};
  imagedigest::Drawn drawn;
  for (const auto& [name, glyph] : glyphs) drawn.emplace_back(name, imagedigest::Digest(plcui::ButtonPicture(glyph)));
  imagedigest::ExpectTable(drawn, kPlcPictures);
}

}  // namespace
