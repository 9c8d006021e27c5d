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

}  // namespace e2e
