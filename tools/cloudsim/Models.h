#pragma once
// Device model names that DTU ports carry, the simulated drive model code
// behind each, and the registers a parameter backup covers per family.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace cloudsim {

enum class DriveFamily { Servo, Inverter, Plc, Unknown };

// "QX71" -> 100, "VT31" -> 0, "PK23" -> 301, "DVP" -> 500, ...; nullopt for a
// name without a simulated drive.
std::optional<int> ModelCodeOfName(std::string_view name);
// The model of the simulated drive behind a DTU port: the model the port's
// name names, when it names one, else the model of its type. A port's type
// is a label the port editor offers ("QX71" for any inverter), its name the
// user's own; so a VT17-Z added as port "VT17-Z" of type "QX71" is a
// model-200 drive on the bus, as it would be on a real DTU.
std::optional<int> ModelCodeOfPort(std::string_view name, std::string_view type);
DriveFamily FamilyOf(int modelCode);

// Register whose value identifies the drive: 0x0627 inverters, 0x0296 servo,
// 0x0E00 PLCs.
uint16_t ModelRegister(DriveFamily family);

// Address ranges (inclusive) read into a parameter backup; empty for PLCs.
std::vector<std::pair<uint16_t, uint16_t>> BackupRanges(DriveFamily family);

// The servo's cam table (1200-2999) and built-in PLC program (3000-4999):
// a backup takes only their words in use (not 0); a restore loads a PLC
// program that differs through the drive's program load.
inline constexpr uint16_t kServoCamFirst = 1200;
inline constexpr uint16_t kServoPlcFirst = 3000;
inline constexpr uint16_t kServoPlcLast = 4999;
bool IsSparseBackupArea(DriveFamily family, uint16_t address);
bool IsServoPlcProgram(DriveFamily family, uint16_t address);

// Registers left out of a backup: identification, ratings, versions, and
// command or state registers whose writing acts on the drive.
bool IsExcludedFromBackup(DriveFamily family, uint16_t address);

// Registers a restore must never write (the backup exclusions plus the
// control, run-state and forcing registers).
bool IsProtectedFromRestore(DriveFamily family, uint16_t address);

}  // namespace cloudsim
