#include "controls/ControlFlags.h"

std::atomic<int> g_EditAccountMode{0};
std::atomic<int> g_EditAlnumOnly{0};
std::atomic<int> g_EditDigitsOnly{0};
std::atomic<int> g_EditIdentifierMode{0};
std::atomic<int> g_EditIntegerMode{0};
std::atomic<int> g_EditSignedDecimalMode{0};
std::atomic<int> g_EditTextMode{0};
std::atomic<int> g_EditUnrestricted{0};

void ResetEditModeFlags() {
  g_ManualFramDlgOpen = 0;
  g_EditHexMode = 0;
  g_EditCommaListMode = 0;
  g_EditSignedIntMode = 0;
  g_CamPointEditActive = 0;
  g_DeviceNameEditFocused = 0;
}

std::atomic<int> g_EditRowIndex{0};
std::atomic<int> g_CamListRightClicked{0};
std::atomic<double> g_CamEditMaster{0.0};
std::atomic<double> g_CamEditSlave{0.0};

