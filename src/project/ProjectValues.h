#pragma once
// A copy of every value the project file holds, apart from the live store:
// the reader fills one and the open commits it whole, the writer saves one,
// and the defaults are computed on one.

#include "core/DeviceModels.h"
#include "core/ParamImage.h"
#include "core/PlcItems.h"
#include "project/ProjectFields.h"
#include "project/ProjectStore.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace project {

struct ProjectValues {
  // Raw bits of the store's number slots (Bind::Scalar), by field: integers
  // zero-extended, doubles as their IEEE 754 pattern.
  std::array<uint64_t, kFieldCount> scalars{};
  QString deviceName;
  QString deviceTypeName;
  QString comPortName;
  uint16_t modelCode = 0;
  uint8_t productLine = 0;
  uint16_t driveVersion = 0;
  uint16_t driveSubVersion = 0;
  std::array<QString, kSavedPageTextCount> savedPageTexts;
  std::array<uint8_t, 16> servoDoAssign{};
  std::array<uint8_t, 16> servoDiAssign{};
  paramimage::ParamImage image;  // planes, slot codes and g_ParamCount
  std::vector<_Struct_PLCARRAY> plcItems;

  // Number and text fields by id, as in ProjectStore.h.
  uint32_t Integer(FieldId id) const;
  void SetInteger(FieldId id, uint32_t value);
  double Double(FieldId id) const;
  void SetDouble(FieldId id, double value);
  QString Text(FieldId id) const;
  void SetText(FieldId id, const QString& text);

  bool operator==(const ProjectValues& other) const;
};

// The part of the file a product line is saved in: 0 servo, 1 inverter,
// every other value the PLC part.
Branch BranchOfProductLine(uint8_t productLine);

// The live values of the project.
ProjectValues CaptureProject();
// Replaces the live values with `v` (the value image and the PLC items
// under their locks).
void CommitProject(const ProjectValues& v);

// Default of a saved page text: 18-20 empty; 22 "0.50"; 24 "1.00"; 92-94
// and 99 "0.0"; 95-98 and 112-115 "0"; 104 and 105 "5"; others "-".
QString SavedPageTextDefault(int index);

// The saved values of ResetProjectDefaults, applied to `v`: every Reset
// field to its default, the value image and slot codes to 0 and empty,
// g_ParamCount to 0, no PLC items, every saved page text to its default.
// Keep fields stay as they are.
void ApplyProjectDefaults(ProjectValues& v);

// Applies what choosing a model presets (device-type dialog) to `v`: every
// member the preset holds (product line, serial settings, firmware
// versions, F113, the servo terminal bytes and position-loop flag, the
// inverter page words).
void ApplyModelPreset(ProjectValues& v, const devmodel::ModelPreset& preset);

// The start of a file read after its common part: every Keep field of the
// servo and inverter parts to its table default, then the firmware versions
// and page presets of `v`'s model (project mode) where the model presets
// them. A file that lacks one of these fields (an older format, or another
// product line) so leaves a value that depends only on the file.
void ApplyFreshKeepValues(ProjectValues& v);

}  // namespace project
