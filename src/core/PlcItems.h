#pragma once
// The data points of a PLC project: named addresses in the PLC's memory
// areas, each held as eleven texts, in the order the PLC monitor lists them.

#include <QString>

#include <array>
#include <cstddef>
#include <mutex>
#include <vector>

// One data point. Fields by index: 0 name, 1 data type, 2 address number,
// 3 memory area, 4 access, 5 unit, 6 minimum, 7 maximum, 8 decimals,
// 9 remark, 10 current value. A new point has eleven empty texts.
struct _Struct_PLCARRAY {
  static constexpr int kFieldCount = 11;
  enum Field : int {
    kName = 0,
    kDataType = 1,
    kAddress = 2,
    kArea = 3,
    kAccess = 4,
    kUnit = 5,
    kMinimum = 6,
    kMaximum = 7,
    kDecimals = 8,
    kRemark = 9,
    kCurrentValue = 10,
  };
  std::array<QString, kFieldCount> fields;

  QString& operator[](int i) { return fields.at(static_cast<std::size_t>(i)); }
  const QString& operator[](int i) const { return fields.at(static_cast<std::size_t>(i)); }
  bool operator==(const _Struct_PLCARRAY&) const = default;
};

// The most points a list holds (an Add is refused once it holds more than
// 10000, so 10001 is reachable).
inline constexpr std::size_t kMaxPlcPoints = 10001;

// The points of the open project. Code that touches the list from more than
// one thread holds PlcItemsMutex() meanwhile.
extern std::vector<_Struct_PLCARRAY> g_PlcItems;
std::mutex& PlcItemsMutex();
