#include "platform/SerialPortList.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>

namespace platform {

namespace fs = std::filesystem;

namespace {

struct Kind {
  const char* prefix;
  const char* description;
  bool needsSysfsDevice;
};

constexpr Kind kKinds[] = {
    {"ttyS", "Serial port", true},
    {"ttyUSB", "USB serial port", false},
    {"ttyACM", "USB modem (CDC ACM)", false},
    {"ttyAMA", "On-chip UART", false},
    {"rfcomm", "Bluetooth serial port", false},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The kind of a node named prefix + one or more digits; nullptr otherwise.
const Kind* KindOf(const std::string& name) {
  for (const auto& k : kKinds) {
    const std::string prefix = k.prefix;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), IsDigit)) return &k;
  }
  return nullptr;
}

// First line of a small sysfs attribute, without surrounding white space.
std::optional<std::string> ReadAttribute(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::string line;
  std::getline(in, line);
  if (in.bad()) return std::nullopt;
  const auto first = line.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  const auto last = line.find_last_not_of(" \t\r\n");
  return line.substr(first, last - first + 1);
}

// Whether a ttyS<n> node stands for a UART that is there.
bool UartPresent(const std::string& name, const fs::path& devNode, const fs::path& sysDir) {
  std::error_code ec;
  const fs::path sys = sysDir / name;
  if (!fs::exists(sys / "device", ec)) return false;
  // The sysfs attribute answers without opening the port, which would raise
  // the modem lines of a real one.
  if (const auto type = ReadAttribute(sys / "type")) {
    int value = -1;
    const auto [end, err] = std::from_chars(type->data(), type->data() + type->size(), value);
    if (err == std::errc() && end == type->data() + type->size()) return value != PORT_UNKNOWN;
    return true;
  }
  const int fd = ::open(devNode.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return true;  // in use or not ours to open: sysfs says it is there
  serial_struct info{};
  const bool unknown = ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type == PORT_UNKNOWN;
  ::close(fd);
  return !unknown;
}

// Maker and product of the USB device a tty belongs to, from the sysfs
// attributes of its nearest ancestor that has them.
QString UsbDescription(const fs::path& sysTty) {
  std::error_code ec;
  fs::path dir = fs::canonical(sysTty / "device", ec);
  if (ec) return {};
  for (int up = 0; up < 5 && dir.has_relative_path(); ++up, dir = dir.parent_path()) {
    const auto maker = ReadAttribute(dir / "manufacturer");
    const auto product = ReadAttribute(dir / "product");
    if (!maker && !product) {
      std::error_code existsEc;
      if (fs::exists(dir / "idVendor", existsEc)) break;  // the USB device names neither; its hub is not it
      continue;
    }
    std::string text = maker.value_or("");
    if (product && !product->empty()) {
      if (product->rfind(text, 0) == 0) text.clear();  // the product name already starts with the maker
      text += text.empty() ? *product : " " + *product;
    }
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  }
  return {};
}

// The links of a by-id folder whose device node is there, described as
// the listed port they lead to (or by the kind of node).
std::vector<SerialPortInfo> StableNames(const fs::path& dir, const std::vector<SerialPortInfo>& nodes) {
  std::vector<SerialPortInfo> links;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return links;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code linkEc;
    if (!it->is_symlink(linkEc)) continue;
    const fs::path target = fs::canonical(it->path(), linkEc);
    if (linkEc || fs::is_directory(target, linkEc)) continue;
    QString description;
    for (const SerialPortInfo& n : nodes) {
      std::error_code nodeEc;
      if (fs::canonical(n.path, nodeEc) == target && !nodeEc) description = n.description;
    }
    if (description.isEmpty()) {
      const Kind* kind = KindOf(target.filename().string());
      description = QString::fromLatin1(kind ? kind->description : "Serial port");
    }
    links.push_back({it->path().string(), description});
  }
  return links;
}

}  // namespace

bool NaturalLess(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::size_t ie = i, je = j;
      while (ie < a.size() && IsDigit(a[ie])) ++ie;
      while (je < b.size() && IsDigit(b[je])) ++je;
      std::size_t ia = i, jb = j;  // first significant digits
      while (ia + 1 < ie && a[ia] == '0') ++ia;
      while (jb + 1 < je && b[jb] == '0') ++jb;
      if (ie - ia != je - jb) return ie - ia < je - jb;
      if (const int c = a.compare(ia, ie - ia, b, jb, je - jb); c != 0) return c < 0;
      if (ie - i != je - j) return ie - i < je - j;  // same value: fewer leading zeros first
      i = ie;
      j = je;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  return i == a.size() && j < b.size();
}

std::vector<SerialPortInfo> ListSerialPorts(const std::string& devDir, const std::string& sysClassTtyDir) {
  std::vector<SerialPortInfo> ports;
  std::error_code ec;
  fs::directory_iterator it(devDir, ec);
  if (ec) return ports;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const auto& entry = *it;
    const std::string name = entry.path().filename().string();
    const Kind* kind = KindOf(name);
    if (!kind) continue;
    std::error_code typeEc;
    if (entry.is_directory(typeEc)) continue;
    if (kind->needsSysfsDevice && !UartPresent(name, entry.path(), sysClassTtyDir)) continue;
    QString description = UsbDescription(fs::path(sysClassTtyDir) / name);
    if (description.isEmpty()) description = QString::fromLatin1(kind->description);
    ports.push_back({entry.path().string(), description});
  }
  auto byPath = [](const SerialPortInfo& a, const SerialPortInfo& b) { return NaturalLess(a.path, b.path); };
  std::sort(ports.begin(), ports.end(), byPath);
  std::vector<SerialPortInfo> links = StableNames(fs::path(devDir) / "serial" / "by-id", ports);
  std::sort(links.begin(), links.end(), byPath);
  ports.insert(ports.end(), links.begin(), links.end());
  return ports;
}

}  // namespace platform
