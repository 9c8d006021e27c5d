#pragma once
// The serial ports of this machine, as the communication settings offer them.

#include <QString>

#include <string>
#include <vector>

namespace platform {

struct SerialPortInfo {
  std::string path;     // e.g. "/dev/ttyUSB0"
  QString description;  // maker and product where sysfs names them, else the kind of port
};

// Device nodes in `devDir` named ttyS<n>, ttyUSB<n>, ttyACM<n>, ttyAMA<n> or
// rfcomm<n>, in natural order (ttyS2 before ttyS10). A ttyS<n> is listed only
// when `sysClassTtyDir`/ttyS<n>/device exists and the port type is known (the
// sysfs "type" attribute, or TIOCGSERIAL where sysfs has none): the kernel
// creates nodes for UARTs that are not there. Then the links of
// `devDir`/serial/by-id (names that stay when an adapter is plugged in
// elsewhere) whose device is there, in natural order, each described as its
// device. The directories are parameters so that tests can give a fake tree.
std::vector<SerialPortInfo> ListSerialPorts(const std::string& devDir = "/dev",
                                            const std::string& sysClassTtyDir = "/sys/class/tty");

// Natural order of names: runs of digits compare by value ("ttyS2" < "ttyS10"),
// everything else by character.
bool NaturalLess(const std::string& a, const std::string& b);

}  // namespace platform
