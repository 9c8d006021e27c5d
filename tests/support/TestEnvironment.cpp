#include <cstdlib>

// Called first by the test mains: where the sources and the built programs
// are, and the offscreen platform for widget tests, unless the caller set
// them already.
void VelmoraTestEnvironment() {
  setenv("VELMORA_SOURCE_DIR", VELMORA_SOURCE_DIR_DEFAULT, 0);
  setenv("VELMORA_BIN_DIR", VELMORA_BIN_DIR_DEFAULT, 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
}
