/*
 * Carries the communication settings between the process-wide values, a SerialSettings copy and
 * the lists of the settings dialog. The Items functions make list rows, the Index functions find
 * the row for a stored value, and TakeLists stores the chosen texts back. Rows and indexes have to
 * agree, so a change to one side needs the same change on the other.
 */
#include "comm/model/ComSettings.h"

#include "core/SharedTables.h"
#include "comm/CommSettings.h"
#include "core/RuntimeFlags.h"

namespace comm {

ComSetSituation SituationOf(int runMode, int operatingMode) {
  // Run mode 0 decides alone; the operating mode counts only otherwise.
  if (runMode == 0) return ComSetSituation::Project;
  return operatingMode == 2 ? ComSetSituation::CopyStick : ComSetSituation::DriveOnline;
}

SerialSettings SerialSettings::FromGlobals() {
  SerialSettings s;
  s.port = g_ComPortName.get();
  s.station = g_StationAddress.load();
  s.baud = g_BaudRate.load();
  s.parity = g_ParityIndex.load();
  s.dataBits = g_DataBits.load();
  s.stopBits = g_StopBits.load();
  s.protocol = g_ProtocolMode.load();
  return s;
}

void SerialSettings::ApplyToGlobals() const {
  g_ComPortName.set(port);
  g_StationAddress = station;
  g_BaudRate = baud;
  g_ParityIndex = parity;
  g_DataBits = dataBits;
  g_StopBits = stopBits;
  g_ProtocolMode = protocol;
}

// Needs a copy taken before the change. It only ever sets the flag, so an earlier modification
// stays marked.
void MarkModifiedWhenChanged(const SerialSettings& saved) {
  if (!(SerialSettings::FromGlobals() == saved)) g_ProjectModified = 1;
}

namespace {
bool StationsFromZero(uint8_t productLine, bool runMode) { return productLine == 1 && !runMode; }
}  // namespace

QStringList StationItems(uint8_t productLine, bool runMode) {
  const int first = StationsFromZero(productLine, runMode) ? 0 : 1;
  const int last = productLine == 1 ? 255 : 254;
  QStringList items;
  for (int s = first; s <= last; ++s) items << QString::number(s);
  return items;
}

// Must follow the ranges of StationItems: the index is the station less the first one listed. A
// station outside the list selects row 0.
int StationIndex(uint8_t station, uint8_t productLine, bool runMode) {
  if (StationsFromZero(productLine, runMode)) return station;
  const int last = productLine == 1 ? 255 : 254;
  if (station == 0 || station > last) return 0;
  return station - 1;
}

int BaudIndex(uint32_t baud) {
  switch (baud) {
    case 1200: return 0;
    case 2400: return 1;
    case 4800: return 2;
    case 19200: return 4;
    case 38400: return 5;
    case 57600: return 6;
    // Row 3, between 4800 and 19200, also takes any rate without a case.
    default: return 3;
  }
}

int StopBitsIndex(uint8_t stopBits) { return stopBits == 0 ? 0 : stopBits >= 2 ? 1 : 0; }
// Any mode but 0 shows as row 1, kProtocolTcp included.
int ProtocolIndex(uint8_t protocol) { return protocol == 0 ? 0 : 1; }
int DataBitsIndex(uint8_t dataBits) { return dataBits == 7 ? 0 : 1; }

int PortIndex(const QStringList& ports, const QString& name) {
  if (ports.isEmpty()) return -1;
  for (int i = 0; i < ports.size(); ++i)
    if (ports[i].startsWith(name)) return i;
  // A port that isn't listed falls back to the first row; -1 is kept for an empty list.
  return 0;
}

QStringList PortItems(const QStringList& machinePorts, const QString& projectPort) {
  QStringList items = machinePorts;
  if (!projectPort.startsWith(u'/')) return items;
  for (const QString& p : machinePorts)
    if (p.startsWith(projectPort)) return items;
  // Added last so that the machine's ports keep their rows. Only names starting with "/" get here.
  items << projectPort;
  return items;
}

void TakeLists(const ListTexts& l) {
  g_BaudRate = l.baud.toUInt();
  g_DataBits = static_cast<uint8_t>(l.dataBits.toUInt());
  g_StopBits = static_cast<uint8_t>(l.stopBits.toUInt());
  g_StationAddress = static_cast<uint8_t>(l.station.toUInt() & 0xFF);
  g_ComPortName.set(l.port.trimmed());
  // Any other text leaves the protocol as it was, just as a parity index outside 0-2, such as -1
  // for no selection, leaves the parity.
  if (l.protocol == u"ASCII") g_ProtocolMode = 0;
  else if (l.protocol == u"RTU") g_ProtocolMode = 1;
  if (l.parityIndex >= 0 && l.parityIndex <= 2) g_ParityIndex = static_cast<uint8_t>(l.parityIndex);
}

}  // namespace comm
