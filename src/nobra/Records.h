#pragma once
// Records of the parameter database, one struct per record kind, fields in
// the order of the database's fixed-size records. Texts are whole QStrings:
// nothing is cut to the records' field widths.

#include <QString>

#include <cstdint>

// One line of a device description, by node text (GetFullDevice_*).
struct DEVICE {
  int id = 0;  // list position; callers do not read it
  QString key;
  QString text;
};

// One language row: page key and text (GetILCInfo_*, GetSLCInfo_*).
struct LCINFO {
  int id = 0;  // list position; callers do not read it
  QString key;
  QString text;
};

// One inverter parameter (the GetIparaInfo_* getters and GetParaInfo_VT17Z).
struct IPARA {
  int slot = 0;        // value-image slot, 0..2047 in sound data
  QString code;        // function code, "F105", "FA34", "H005"
  QString name;
  QString value;       // value text of the table
  QString minimum;
  QString maximum;
  QString def;         // default text
  QString decimals;    // "0".."3"
  QString unit;
  QString mode;        // effective mode ("只读", "厂家修改", ...)
  QString group;       // group key "1".."9", "A".."F", "H"
  int editor = 0;      // value editor kind 1..6
};

// One servo parameter (GetSparaInfo*, GetParaInfo_VT31E, GetParaInfo_VN26).
struct SPARA {
  int slot = 0;        // value-image slot, 0..2047 in sound data
  QString code;        // function code, "Po001", "So-14"
  QString name;
  QString value;       // value text of the table (not shown by the lists)
  QString unit;
  QString ctrlMode;    // control mode
  QString minimum;     // or "两参数"/"Two-parameter", "四参数"/"Four-parameter"
  QString maximum;
  QString def;         // default text; "—" or "-" = no value
  QString mode;        // effective mode ("只读", "read only", ...)
  QString group;       // group key "FC", "Speed", ...
  int reg = 0;         // Modbus register address
  int size = 0;        // 4 = 32-bit value, anything else 16-bit
  int signedFlag = 0;  // 1 = a 16-bit value is shown signed
};

// One local user.
struct USER {
  int id = 0;          // carried unchanged
  QString name;
  QString password;
  uint8_t role = 0;    // carried unchanged
};

// FreeMemory codes by record kind, as the callers pass them.
enum NobraListCode : int {
  kFreeSpara = 0,
  kFreeDevice = 1,
  kFreeIpara = 2,
  kFreeUser = 19,
  kFreeLcinfo = 28,
};
