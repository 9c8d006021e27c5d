#pragma once
// Process-wide settings of the DTU tool. The serial settings and the port
// name belong to the UI thread; the values the connection worker reads or
// the UI thread writes while it runs are atomic.

#include <QString>

#include <atomic>
#include <cstdint>

// Name or path of the local serial port ("ttyUSB0" or "/dev/ttyUSB0").
extern QString g_DtuComPortName;
// Folder of the executable (the user manual lies there).
extern QString g_ExeDirectory;

// Baud rate of the DTU's own serial port as last read from it (one of the
// seven table rates): chooses the link's wait times. The PC side of the link
// always runs 9600 8N1.
extern std::atomic<uint32_t> g_DtuBaudRate;
// Model code of the DTU: from the handshake and each read reply; sent in the
// read and write requests.
extern std::atomic<uint8_t> g_DtuModel;
// 1 after a successful handshake; every DTU operation refuses while it is 0.
extern std::atomic<int> g_DtuConnected;
// Language of the tool's texts: 0 Chinese, 1 English.
extern std::atomic<uint8_t> g_ToolLanguage;

// The DTU's serial settings as the dialog shows them.
extern uint32_t g_DtuDataBits;
extern uint32_t g_DtuStopBits;
extern uint32_t g_DtuParity;        // 0 none, 1 odd, 2 even
extern uint32_t g_DtuTransferMode;  // 0 ASCII, 1 RTU, 2 TCP

// The start values the main dialog sets when it is built.
void ResetDtuGlobals();

// The port the tool was started with: the environment variable TESSFIG_PORT
// (which the --port option sets); empty when none was given.
QString StartedDtuPortName();
// The port name the tool starts with: the started port, else "/dev/ttyS0".
QString DefaultDtuPortName();
