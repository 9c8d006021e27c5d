#pragma once
// What the test mains set up before anything else (TestEnvironment.cpp
// tells it all), and the part of it that reads the command line.

#include <string>
#include <vector>

// Called first by the test mains, with main's arguments: may take some out.
void VelmoraTestEnvironment(int& argc, char** argv);

namespace testsupport {

// Takes out of argv (argc and the closing null kept right) Qt's options that
// would change what the tests draw: -platform (unless it names offscreen),
// -platformpluginpath, -platformtheme, -style, -stylesheet, -qwindowgeometry
// and -geometry, each with its value after a space or '=', and -reverse;
// each with one or two dashes (Qt reads some only with a space; the other
// spelling goes too, so that none a caller tries is left). Qt's options
// that change nothing drawn stay (TestEnvironment.cpp names them). Returns
// each option taken, with its value ("-platform xcb").
std::vector<std::string> TakeDesktopOptions(int& argc, char** argv);

}  // namespace testsupport
