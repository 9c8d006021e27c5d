#pragma once
// Values of the drive's firmware that the long transfers need and that we
// do not know: the word written to 0x0350 that unlocks the factory values,
// the marker written to 0x157C in front of them, and the word written to
// the same 0x0350 before the motor data are written (the parameter
// write-enable). Each has a default here and can be set in config.ini
// beside the program, section "Drive":
//
//   [Drive]
//   FactoryUnlockWord=0x0001
//   FactoryMarkerWord=1
//   ParamWriteEnableWord=0x0001
//
// Values are decimal or 0x-hexadecimal, 0 to 65535; anything else keeps the
// default. Also the sizes of the drive's program and value areas, which
// bound the image files.

#include <QString>

#include <cstddef>
#include <cstdint>

namespace comm {

inline constexpr uint16_t kFactoryUnlockRegister = 0x0350;
inline constexpr uint16_t kFactoryMarkerRegister = 0x157C;
inline constexpr uint16_t kDefaultFactoryUnlockWord = 0x0001;
inline constexpr uint16_t kDefaultFactoryMarkerWord = 0x0001;
// The write-enable register takes this word before the motor data are written.
inline constexpr uint16_t kParamWriteEnableRegister = kFactoryUnlockRegister;
inline constexpr uint16_t kDefaultParamWriteEnableWord = 0x0001;

// Program area from 3000 (0x0BB8) to 4999; factory values from 5501
// (0x157D) to 9999.
inline constexpr std::size_t kPlcProgramWords = 2000;
inline constexpr std::size_t kFactoryValueWords = 4499;

struct DriveConstants {
  uint16_t factoryUnlockWord = kDefaultFactoryUnlockWord;
  uint16_t factoryMarkerWord = kDefaultFactoryMarkerWord;
  uint16_t paramWriteEnableWord = kDefaultParamWriteEnableWord;
};

// The constants, with the overrides of the ini file at `iniPath` (empty:
// config.ini beside the program).
DriveConstants ReadDriveConstants(const QString& iniPath = QString());

}  // namespace comm
