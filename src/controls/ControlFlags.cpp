#include "controls/ControlFlags.h"

std::atomic<int> g_EditRowIndex{0};
std::atomic<int> g_CamListRightClicked{0};
std::atomic<double> g_CamEditMaster{0.0};
std::atomic<double> g_CamEditSlave{0.0};

