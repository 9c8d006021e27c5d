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
DriveFamily FamilyOf(int modelCode);

// Register whose value identifies the drive: 0x0627 inverters, 0x0296 servo,
// 0x0E00 PLCs.
uint16_t ModelRegister(DriveFamily family);

// Address ranges (inclusive) read into a parameter backup; empty for PLCs.
std::vector<std::pair<uint16_t, uint16_t>> BackupRanges(DriveFamily family);

// Registers left out of a backup: identification, ratings, versions, and
// command or state registers whose writing acts on the drive.
bool IsExcludedFromBackup(DriveFamily family, uint16_t address);

// Registers a restore must never write (the backup exclusions plus the
// control, run-state and forcing registers).
bool IsProtectedFromRestore(DriveFamily family, uint16_t address);

}  // namespace cloudsim
