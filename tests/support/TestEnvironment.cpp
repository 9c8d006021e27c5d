#include <cstdlib>
#include <string>

// Called first by the test mains: where the sources and the built programs
// are, and the offscreen platform for widget tests, unless the caller set
// them already.
//
// Pictures drawn for a test (and by the programs the tests start, which
// inherit this environment) come out the same whatever the desktop says:
// the font rendering is fixed by tests/support/fonts.conf (the system's
// configuration and then antialiasing, hinting, hint style, autohinting and
// subpixel order set as the system has them), and no scale factor, style
// or desktop theme is taken from the environment. VELMORA_TEST_DESKTOP_FONTS=1 leaves both as the
// desktop has them (to show that a desktop's setting would change the
// pictures).
void VelmoraTestEnvironment() {
  setenv("VELMORA_SOURCE_DIR", VELMORA_SOURCE_DIR_DEFAULT, 0);
  setenv("VELMORA_BIN_DIR", VELMORA_BIN_DIR_DEFAULT, 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const char* desktop = std::getenv("VELMORA_TEST_DESKTOP_FONTS");
  if (desktop && std::string(desktop) == "1") return;
  setenv("FONTCONFIG_FILE", (std::string(std::getenv("VELMORA_SOURCE_DIR")) + "/tests/support/fonts.conf").c_str(), 1);
  for (const char* scaling : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                              "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_FONT_DPI",
                              "QT_USE_PHYSICAL_DPI", "QT_DEVICE_PIXEL_RATIO", "QT_QPA_PLATFORMTHEME",
                              "QT_STYLE_OVERRIDE", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION"})
    unsetenv(scaling);
}
