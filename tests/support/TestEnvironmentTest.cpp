// The test mains' reading of the command line: every way of giving Qt an
// option that changes what is drawn (platform, theme, style, style sheet,
// geometry, right to left) is taken out, with its value, whatever follows
// it; an option only like one of them, Qt's options that change nothing
// drawn, and the offscreen platform the tests draw on, stay for Qt and
// GoogleTest.
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Case {
  std::vector<std::string> args;  // after the program's name
  std::vector<std::string> left;
  std::vector<std::string> taken;
};

void PrintTo(const Case& c, std::ostream* os) {
  for (size_t i = 0; i < c.args.size(); ++i) *os << (i ? " " : "") << c.args[i];
}

class DesktopOptions : public testing::TestWithParam<Case> {};

TEST_P(DesktopOptions, AreTakenOutWithTheirValues) {
  const Case& c = GetParam();
  std::vector<std::string> texts = {"program"};
  texts.insert(texts.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  for (std::string& t : texts) argv.push_back(t.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(argv.size()) - 1;

  EXPECT_EQ(testsupport::TakeDesktopOptions(argc, argv.data()), c.taken);
  std::vector<std::string> left;
  for (int i = 1; i < argc; ++i) left.emplace_back(argv[i]);
  EXPECT_EQ(left, c.left);
  EXPECT_STREQ(argv[0], "program");
  EXPECT_EQ(argv[argc], nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Each, DesktopOptions,
    testing::Values(Case{{"-platform", "xcb"}, {}, {"-platform xcb"}},
                    Case{{"--gtest_filter=A.*", "--platform", "wayland", "-v"},
                         {"--gtest_filter=A.*", "-v"},
                         {"-platform wayland"}},
                    Case{{"-platform=xcb", "--platform=eglfs"}, {}, {"-platform xcb", "-platform eglfs"}},
                    Case{{"-platformtheme", "gtk3", "-style=windows", "--style", "fusion"},
                         {},
                         {"-platformtheme gtk3", "-style windows", "-style fusion"}},
                    // The platform the tests draw on is left in place, in either form.
                    Case{{"-platform", "offscreen", "-platform=offscreen", "x"},
                         {"-platform", "offscreen", "-platform=offscreen", "x"},
                         {}},
                    // The value of an option is taken even where it looks like one.
                    Case{{"-platform", "-platform", "offscreen"}, {"offscreen"}, {"-platform -platform"}},
                    // Last, without its value.
                    Case{{"x", "-platform"}, {"x"}, {"-platform"}},
                    Case{{"-stylesheet", "a.qss", "--stylesheet=b.qss", "-reverse", "x"},
                         {"x"},
                         {"-stylesheet a.qss", "-stylesheet b.qss", "-reverse"}},
                    // -reverse takes no value: what follows it stays.
                    Case{{"--reverse", "-v", "-reverse"}, {"-v"}, {"-reverse", "-reverse"}},
                    Case{{"-qwindowgeometry", "400x300+0+0", "-geometry=640x480", "-platformpluginpath", "/p"},
                         {},
                         {"-qwindowgeometry 400x300+0+0", "-geometry 640x480", "-platformpluginpath /p"}},
                    // Options that only begin like them, texts that hold them, and Qt's
                    // options that change nothing drawn (a window's title and icon, no
                    // picture holds them; input device plugins; a session).
                    Case{{"-platformx", "-stylesheets", "-reversed", "--gtest_filter=*platform*", "platform", "xcb",
                          "-qwindowtitle", "T", "-qwindowicon", "i.png", "-plugin", "evdevmouse", "-session", "s"},
                         {"-platformx", "-stylesheets", "-reversed", "--gtest_filter=*platform*", "platform", "xcb",
                          "-qwindowtitle", "T", "-qwindowicon", "i.png", "-plugin", "evdevmouse", "-session", "s"},
                         {}}));

}  // namespace
