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

// The serial line a project names: its port, station, baud rate, parity
// (0 none, 1 odd, 2 even), protocol (0 ASCII, 1 RTU), data and stop bits;
// with `broadcast` 1 the control pages' writes go out on it as broadcasts.
struct ProjectLine {
  QString port;
  int station = 1;
  int baud = 57600;
  int parity = 0;
  int protocol = 1;
  int dataBits = 8;
  int stopBits = 1;
  int broadcast = 0;
};

// A new project of any model (servo, inverter) with its serial line.
bool WriteNewProject(const QString& path, uint16_t model, const QString& deviceName, const ProjectLine& line);
// The same, with the value image holding the defaults of the model's
// parameter table in `language` from the database at `dbPath`, as New
// saves a project; false also when the table could not be read.
bool WriteNewProjectWithTable(const QString& path, uint16_t model, const QString& deviceName, int language,
                              const QString& dbPath);
// The same with its serial line.
bool WriteNewProjectWithTable(const QString& path, uint16_t model, const QString& deviceName, int language,
                              const QString& dbPath, const ProjectLine& line);

}  // namespace e2e
