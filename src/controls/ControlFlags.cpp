/*
 * Defines the shared list state, both values starting at zero.
 */
#include "controls/ControlFlags.h"

std::atomic<int> g_EditRowIndex{0};
std::atomic<int> g_CamListRightClicked{0};

