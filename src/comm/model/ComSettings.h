#pragma once
// The serial settings of the communication settings dialog, free of
// widgets: the items of its lists and which one each setting selects, how
// the lists' selections become the settings, the copy of the settings kept
// when the dialog opens, and the three situations the dialog serves.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace comm {

// Project mode (g_RunMode 0), drive online (a run mode, g_OperatingMode not
// 2), copy stick (a run mode, g_OperatingMode 2).
enum class ComSetSituation { Project, DriveOnline, CopyStick };
ComSetSituation SituationOf(int runMode, int operatingMode);

// The seven serial settings.
struct SerialSettings {
  QString port;
  uint8_t station = 1;
  uint32_t baud = 9600;
  uint8_t parity = 0;  // 0 none, 1 odd, 2 even
  uint8_t dataBits = 8;
  uint8_t stopBits = 1;
  uint8_t protocol = 1;  // 0 ASCII, 1 RTU, 2 TCP

  static SerialSettings FromGlobals();
  void ApplyToGlobals() const;
  bool operator==(const SerialSettings&) const = default;
};

// The settings in force became the project's: it is marked modified when
// they differ from `saved`, the copy taken as the dialog opened (OK, a
// Connect's success, a Cancel that keeps what a Connect took).
void MarkModifiedWhenChanged(const SerialSettings& saved);

// Station items: "0".."255" for an inverter project in project mode, "1".."255"
// for an inverter project in a run mode, "1".."254" for other projects.
QStringList StationItems(uint8_t productLine, bool runMode);
int StationIndex(uint8_t station, uint8_t productLine, bool runMode);
// 1200 0, 2400 1, 4800 2, 19200 4, 38400 5, 57600 6, any other rate 3 (9600).
int BaudIndex(uint32_t baud);
int StopBitsIndex(uint8_t stopBits);    // stop bits - 1; 0 for 0
int ProtocolIndex(uint8_t protocol);    // 0 ASCII, else 1 (TCP shows as RTU)
int DataBitsIndex(uint8_t dataBits);    // 0 for 7, else 1
// The first port whose name begins with `name`; 0 when none does; -1 for no ports.
int PortIndex(const QStringList& ports, const QString& name);
// The port list: the machine's serial ports, then the project's port when it
// is a device path none of them begins with (a pseudo-terminal typed before),
// so that the project keeps it.
QStringList PortItems(const QStringList& machinePorts, const QString& projectPort);

// The lists' selections as the dialog reads them.
struct ListTexts {
  QString port, station, baud, stopBits, protocol, dataBits;
  int parityIndex = -1;  // the parity list's selection; outside 0-2 keeps the parity
};
// Takes the lists into the settings: numbers from their texts, the station
// as its low 8 bits, protocol 0 for "ASCII" and 1 for "RTU".
void TakeLists(const ListTexts& lists);

}  // namespace comm
