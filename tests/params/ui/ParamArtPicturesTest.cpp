// Every picture of the parameter-list pages (the command buttons at both
// sizes, the I/O lamps), held pixel for pixel to the table of their digests.
#include "params/list/ui/ParamArt.h"
#include "support/ImageDigest.h"

#include <gtest/gtest.h>

namespace {

// The digests of the pictures as drawn when this table was made: a change of
// any pixel shows here.
const std::vector<imagedigest::Row> kParamListPictures = {
    {"CheckAll 28", "3a610b2f16ecc24b"},
    {"CheckAll 66", "09c84f7dfcb33dbb"},
    {"Invert 28", "c3bb8c736e2de981"},
    {"Invert 66", "cad5c11c0c7783a5"},
    {"Save 28", "e75947a5abfc20cd"},
    {"Save 66", "6ad2fbfc4532209f"},
    {"Import 28", "f6712615752ea316"},
    {"Import 66", "2583a66ebcc82dd9"},
    {"Export 28", "39c48c6dad9d4fd4"},
    {"Export 66", "e43984c4733965f3"},
    {"Compare 28", "b4736cb85023fef9"},
    {"Compare 66", "56a3a609cf5b8780"},
    {"NonDefault 28", "23ca22ad4c11fdac"},
    {"NonDefault 66", "a9cd9008c6d689e6"},
    {"Upload 28", "5c1e800bfac4a1a8"},
    {"Upload 66", "49633908dcd59cb9"},
    {"Download 28", "808c967a6c1aa25d"},
    {"Download 66", "bf2b36c30e652427"},
    {"Refresh 28", "75da017e50fcbaa9"},
    {"Refresh 66", "bb62407cd55f5c76"},
    {"Print 28", "19bf8ad8cf4729a1"},
    {"Print 66", "b15a1e0919ff1e38"},
    {"Preview 28", "3ddab73f226e5e83"},
    {"Preview 66", "04401426ae6606a6"},
    {"lamp on", "ccf9b37f80e2a684"},
    {"lamp off", "0b63b65bd1ea6346"},
};

TEST(ParamArtPictures, EveryPictureKeepsItsPixels) {
  using paramsui::ListGlyph;
  const std::pair<const char*, ListGlyph> glyphs[] = {
      {"CheckAll", ListGlyph::CheckAll}, {"Invert", ListGlyph::Invert},       {"Save", ListGlyph::Save},
      {"Import", ListGlyph::Import},     {"Export", ListGlyph::Export},       {"Compare", ListGlyph::Compare},
      {"NonDefault", ListGlyph::NonDefault}, {"Upload", ListGlyph::Upload},   {"Download", ListGlyph::Download},
      {"Refresh", ListGlyph::Refresh},   {"Print", ListGlyph::Print},         {"Preview", ListGlyph::Preview}};
  imagedigest::Drawn drawn;
  for (const auto& [name, glyph] : glyphs)
    for (const int size : {28, 66})
      drawn.emplace_back(std::string(name) + " " + std::to_string(size),
                         imagedigest::Digest(paramsui::ListButtonBitmap(glyph, size)));
  drawn.emplace_back("lamp on", imagedigest::Digest(paramsui::LampBitmap(true)));
  drawn.emplace_back("lamp off", imagedigest::Digest(paramsui::LampBitmap(false)));
  imagedigest::ExpectTable(drawn, kParamListPictures);
}

}  // namespace
