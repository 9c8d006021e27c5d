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

// The serial line a project names: its port, station and baud rate (RTU,
// 8 data bits, no parity, 1 stop bit).
struct ProjectLine {
  QString port;
  int station = 1;
  int baud = 57600;
};

// A new project of any model (servo, inverter) with its serial line.
bool WriteNewProject(const QString& path, uint16_t model, const QString& deviceName, const ProjectLine& line);

}  // namespace e2e
