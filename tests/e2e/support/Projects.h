#pragma once
// Project files for whole-program tests, made as the program's New makes
// them: the project defaults, then the preset of the chosen model.

#include <QString>

#include <cstdint>

namespace e2e {

// Writes a new inverter project of `model` named `deviceName` (the device
// the tree's root shows, e.g. "QX71") to `path`; false when it could not be
// written.
bool WriteNewInverterProject(const QString& path, uint16_t model, const QString& deviceName);

// The same, with the value image holding the defaults of the model's
// parameter table in `language` from the database at `dbPath`, as New
// saves a project; false also when the table could not be read.
bool WriteNewProjectWithTable(const QString& path, uint16_t model, const QString& deviceName, int language,
                              const QString& dbPath);

}  // namespace e2e
