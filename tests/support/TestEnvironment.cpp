#include "support/TestEnvironment.h"

#include "platform/UiExchangeCheck.h"
#include "support/DirectExchanges.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace {

bool g_directExchanges = false;
thread_local int t_deliveryDepth = 0;

// An exchange with the drive on the UI thread fails the running test, once
// for each stack that leads to it.
void FailTheTest(const platform::UiExchangeFinding& f) {
  static std::set<std::string> seen;
  static std::string test;
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  const std::string now = info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
  if (now != test) {
    test = now;
    seen.clear();
  }
  if (!seen.insert(std::string(f.what) + f.stack).second) return;
  ADD_FAILURE() << "exchange with the drive on the UI thread (" << f.what << "), called from " << f.caller
                << "\nstack:\n"
                << f.stack;
}

// A program of the service layer's or the models' tests: the test's own
// call, unless it comes from the handling of an event.
bool TheTestsOwnCall() { return g_directExchanges && t_deliveryDepth == 0; }

}  // namespace

int testsupport::EventDeliveryDepth() { return t_deliveryDepth; }
testsupport::detail::DeliveryScope::DeliveryScope() { ++t_deliveryDepth; }
testsupport::detail::DeliveryScope::~DeliveryScope() { --t_deliveryDepth; }

bool testsupport::MarkDirectExchanges() {
  g_directExchanges = true;
  return true;
}

namespace {

// Qt's options that change what is drawn: the platform (and the folder its
// plugin is looked for in), its theme, the widget style, a style sheet, the
// first window's geometry (-geometry only on X, where it is the same as
// -qwindowgeometry), each with a value; right-to-left layouts, without one.
// Qt's other options change nothing drawn: the first window's title and icon
// (no picture holds a window's decoration), -session, -plugin (input
// devices), -widgetcount, -nograb, -dograb, -testability, -qmljsdebugger.
constexpr std::string_view kWithValue[] = {"-platform",   "-platformpluginpath", "-platformtheme", "-style",
                                           "-stylesheet", "-qwindowgeometry",    "-geometry"};
constexpr std::string_view kWithoutValue[] = {"-reverse"};

bool Among(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::vector<std::string> testsupport::TakeDesktopOptions(int& argc, char** argv) {
  std::vector<std::string> taken;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const int first = i;
    std::string_view arg = argv[i];
    if (arg.starts_with("--")) arg.remove_prefix(1);
    const std::string_view name = arg.substr(0, arg.find('='));
    const bool valued = Among(kWithValue, name);
    if (!valued && !Among(kWithoutValue, name)) {
      argv[kept++] = argv[i];
      continue;
    }
    std::string value;
    if (name.size() < arg.size()) {
      value = arg.substr(name.size() + 1);
    } else if (valued && i + 1 < argc) {
      value = argv[++i];
    }
    if (name == "-platform" && value == "offscreen") {
      // The tests' own platform, chosen again: nothing to set aside.
      for (int k = first; k <= i; ++k) argv[kept++] = argv[k];
      continue;
    }
    taken.push_back(std::string(name) + (value.empty() ? "" : " " + value));
  }
  argv[kept] = nullptr;
  argc = kept;
  return taken;
}

// Called first by the test mains: where the sources and the built programs
// are, unless the caller set them already; every exchange with the drive on
// the UI thread fails the test that made it (DirectExchanges.h says when the
// main thread's own calls are the test's).
//
// Pictures drawn for a test (and by the programs the tests start, which
// inherit this environment) come out the same whatever the machine and the
// desktop say: widgets are drawn on the offscreen platform at a pixel ratio
// of 1 (an X server's Xft.dpi of 192 would draw every picture twice as
// large); the fonts are tests/support/fonts.conf alone (the font files
// scripts/setup installs and no other, each generic family a named face,
// antialiasing, hinting, hint style, autohinting and subpixel order fixed;
// neither the system's nor the user's configuration is read, PictureFaces.h
// names the faces); no scale factor, style, style sheet, right-to-left
// layout or desktop theme is taken from the environment or the command line
// (Qt takes -platform over QT_QPA_PLATFORM); and the locale's language
// neither picks the faces of the generic families (fontconfig's language is
// English, as in the C locale) nor shapes the words (below). A platform,
// theme, style or the like the caller chose is set aside, and the program
// says so. The whole-program tests give the programs they start the X
// server's platform themselves.
// VELMORA_TEST_DESKTOP_FONTS=1 leaves all of it as the desktop has it (to
// show that a desktop's setting would change the pictures).
void VelmoraTestEnvironment(int& argc, char** argv) {
  setenv("VELMORA_SOURCE_DIR", VELMORA_SOURCE_DIR_DEFAULT, 0);
  setenv("VELMORA_BIN_DIR", VELMORA_BIN_DIR_DEFAULT, 0);
  platform::SetUiExchangeReporter(&FailTheTest);
  platform::SetUiExchangeExempt(&TheTestsOwnCall);
  const char* desktop = std::getenv("VELMORA_TEST_DESKTOP_FONTS");
  if (desktop && std::string(desktop) == "1") {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return;
  }
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && std::string(platform) != "offscreen")
    std::fprintf(stderr, "tests draw on the offscreen platform: QT_QPA_PLATFORM=%s set aside\n", platform);
  for (const std::string& option : testsupport::TakeDesktopOptions(argc, argv))
    std::fprintf(stderr, "tests draw on the offscreen platform in Qt's own style, left to right: %s set aside\n",
                 option.c_str());
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("FONTCONFIG_FILE", (std::string(std::getenv("VELMORA_SOURCE_DIR")) + "/tests/support/fonts.conf").c_str(), 1);
  setenv("FC_LANG", "en", 1);
  for (const char* scaling :
       {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING",
        "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_FONT_DPI", "QT_USE_PHYSICAL_DPI", "QT_DEVICE_PIXEL_RATIO",
        "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_QPA_PLATFORM_PLUGIN_PATH", "XDG_CURRENT_DESKTOP",
        "DESKTOP_SESSION", "KDE_FULL_SESSION", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
    unsetenv(scaling);
  // HarfBuzz shapes words for the language of the process's character-type
  // locale as it finds it when first asked, and keeps it: a Chinese locale
  // moves the edges of words drawn in the CJK faces by up to 25 levels.
  // Asked here, before the application takes the user's locale (the process
  // still has the C locale), it keeps the C locale's for good. Only a
  // program that loaded Qt's drawing (and with it HarfBuzz) asks.
  using LanguageGetDefault = const void* (*)();
  if (auto get = reinterpret_cast<LanguageGetDefault>(dlsym(RTLD_DEFAULT, "hb_language_get_default"))) get();
}
