#pragma once
// The servo IO terminal page: the assignment of the eight digital inputs
// and five digital outputs (a function list and a logic list per terminal,
// bound to the bytes of g_ServoDiAssign / g_ServoDoAssign, low byte function
// and high byte logic of each terminal register), and below it the live IO
// monitor and IO forcing (IoPanel.h), hosted as the page's extension.

#include "core/LockTable.h"

#include <QString>

#include <array>
#include <cstdint>

namespace pages::servo::io {

// Terminals.
inline constexpr int kDiCount = 8;
inline constexpr int kDoCount = 5;

// Control ids, per terminal (index 0 = DI1 / DO1).
inline constexpr std::array<int, kDiCount> kDiFunctionIds{1259, 1260, 1261, 1262, 1263, 1264, 1265, 1266};
inline constexpr std::array<int, kDiCount> kDiLogicIds{1305, 1306, 1307, 1308, 1309, 1310, 1311, 1312};
inline constexpr std::array<int, kDiCount> kDiStateIds{1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
inline constexpr std::array<int, kDiCount> kDiForceIds{1297, 1298, 1299, 1300, 1301, 1302, 1303, 1304};
inline constexpr std::array<int, kDoCount> kDoFunctionIds{1276, 1277, 1278, 1279, 1280};
inline constexpr std::array<int, kDoCount> kDoLogicIds{1313, 1314, 1315, 1316, 1317};
inline constexpr std::array<int, kDoCount> kDoStateIds{1284, 1285, 1286, 1287, 1288};
inline constexpr std::array<int, kDoCount> kDoForceIds{1267, 1268, 1269, 1270, 1271};
// Pin labels of the terminals (those without an id of their own in the
// original layout take ids from 9351 on).
inline constexpr std::array<int, kDiCount> kDiPinIds{9351, 9352, 9353, 9354, 9355, 1125, 1126, 1127};
inline constexpr std::array<int, kDoCount> kDoPinIds{9356, 9357, 9358, 1129, 1130};

inline constexpr int kUploadButton = 1292;
inline constexpr int kDownloadButton = 1940;
inline constexpr int kMonitorButton = 1249;
inline constexpr int kForceButton = 1250;
inline constexpr int kExitButton = 1941;
// The command values (speed, torque, position) and the legend patches.
inline constexpr int kSpeedCommandId = 1241;
inline constexpr int kTorqueCommandId = 1242;
inline constexpr int kPositionCommandId = 1243;
inline constexpr int kHighPatchId = 1247;
inline constexpr int kLowPatchId = 1248;

// Assignment registers: DIk at 0x0197 + k - 1, DOk at 0x01A5 + k - 1; the
// bracket word of a download.
inline constexpr uint16_t kDiRegister = 0x0197;
inline constexpr uint16_t kDoRegister = 0x01A5;
inline constexpr uint16_t kBracketRegister = 0x01F9;

// Terminals a model shows: five inputs and four outputs on model 2.
constexpr int DiShown(uint16_t model) { return model == 2 ? 5 : kDiCount; }
constexpr int DoShown(uint16_t model) { return model == 2 ? 4 : kDoCount; }
// Function codes a model's lists offer: 0..DiCodes-1, 0..DoCodes-1.
constexpr int DiCodes(uint16_t model) { return model == 0 ? 34 : 36; }
constexpr int DoCodes(uint16_t model) { return model == 1 ? 17 : model == 2 ? 14 : 15; }
// The logic a DI list takes where it holds no logic of the list: item 1,
// but item 0 for DI3 and DI4.
constexpr int DiDefaultLogic(int k) { return k == 2 || k == 3 ? 0 : 1; }

// The short signal name of a function code (the shared table by the model's
// rule); a code without a name shows an en dash, as the table's own empty
// entries do.
QString DiSignalName(uint16_t model, int code);
QString DoSignalName(uint16_t model, int code);

// Colours of the state fields: a low level green, a high one orange, idle
// fields the panel's colour.
inline constexpr uint32_t kLowColour = 0x00FF00;
inline constexpr uint32_t kHighColour = 0xFF8000;
inline constexpr uint32_t kPanelColour = 0xA3D8D7;

// The lock orders of the page (families of the one lock table).
// Upload: fault, oscilloscope, status monitor, IO monitor, IO forcing.
inline constexpr runtime::Lock kUploadLocks[] = {runtime::Lock::Fault, runtime::Lock::Scope,
                                                 runtime::Lock::StatusScan, runtime::Lock::IoScan,
                                                 runtime::Lock::IoForce};
// Download: fault, status monitor, IO monitor, IO forcing, oscilloscope.
inline constexpr runtime::Lock kDownloadLocks[] = {runtime::Lock::Fault, runtime::Lock::StatusScan,
                                                   runtime::Lock::IoScan, runtime::Lock::IoForce,
                                                   runtime::Lock::Scope};
// The monitor button: connection, fault, oscilloscope, status monitor, the
// four Servo ON holders.
inline constexpr runtime::Lock kMonitorLocks[] = {
    runtime::Lock::Connected,        runtime::Lock::Fault,       runtime::Lock::Scope,
    runtime::Lock::StatusScan,       runtime::Lock::JogServoOn,  runtime::Lock::MultiStepServoOn,
    runtime::Lock::MotorTuneServoOn, runtime::Lock::HomingServoOn};
// The force button: the same without the fault (forcing is allowed in fault).
inline constexpr runtime::Lock kForceLocks[] = {
    runtime::Lock::Connected,        runtime::Lock::Scope,           runtime::Lock::StatusScan,
    runtime::Lock::JogServoOn,       runtime::Lock::MultiStepServoOn, runtime::Lock::MotorTuneServoOn,
    runtime::Lock::HomingServoOn};

}  // namespace pages::servo::io
