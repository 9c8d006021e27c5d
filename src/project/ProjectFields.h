#pragma once
// The fields of the project file, as data: one row a field in file order
// (ProjectFields.inc), with its width, the format version from which files
// hold it, where the value lives, the page that owns it, its process-wide
// name and drive parameter code where it has them, and its reset default.
// The file reader and writer, the defaults and the named handles of pages
// are all driven by this table.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace project {

// Width of a field in the file.
enum class FieldType : uint8_t { Byte, Word, Dword, Double, Text, Group };

// Whether the field holds an integer, and an integer cut to the field's
// width (a byte or word keeps its low bits).
constexpr bool IsInteger(FieldType t) { return t == FieldType::Byte || t == FieldType::Word || t == FieldType::Dword; }
constexpr uint32_t Truncate(FieldType type, uint32_t value) {
  switch (type) {
    case FieldType::Byte: return value & 0xFFu;
    case FieldType::Word: return value & 0xFFFFu;
    default: return value;
  }
}

// Where the value of a field lives.
enum class Bind : uint8_t {
  Scalar,           // a number slot of the store (by field)
  SavedText,        // g_SavedPageTexts[arg]
  Version,          // the format version (the project object's m_nVersion)
  DeviceName,       // g_DeviceName
  ModelCode,        // g_DeviceModelCode
  DeviceTypeName,   // g_DeviceTypeName
  ProductLine,      // g_ProductLine
  ComPortName,      // g_ComPortName
  ImagePlanes013,   // value image bytes 0, 1 and 3 of every slot
  ImagePlane2,      // value image byte 2 of every slot
  ServoDoAssign,    // g_ServoDoAssign
  ServoDiAssign,    // g_ServoDiAssign
  SlotCodes,        // g_SlotCodes
  ParamCount,       // g_ParamCount
  DriveVersion,     // g_DriveSoftwareVersion
  DriveSubVersion,  // g_DriveSoftwareSubVersion
  PlcCount,         // number of g_PlcItems
  PlcItems,         // g_PlcItems
};

// What ResetProjectDefaults does with the field.
enum class Policy : uint8_t {
  Reset,  // set to its default
  Keep,   // left as it is: device, serial settings, firmware versions and
          // the page values that choosing a model presets
};

// The part of the file that holds a field.
enum class Branch : uint8_t { Common, Servo, Inverter, Plc };

enum class FieldId : uint16_t {
#define PF(key, type, since, bind, arg, owner, name, param, def, policy) key,
#include "project/ProjectFields.inc"
#undef PF
  Count
};

inline constexpr std::size_t kFieldCount = static_cast<std::size_t>(FieldId::Count);

constexpr std::size_t Index(FieldId id) { return static_cast<std::size_t>(id); }
constexpr FieldId Next(FieldId id, std::size_t n = 1) { return static_cast<FieldId>(Index(id) + n); }

struct FieldDef {
  FieldId id;
  const char* key;     // position key: "C7", "S50", "V489", "P3"
  FieldType type;
  uint32_t since;      // format version from which files hold the field
  Bind bind;
  uint16_t arg;        // g_SavedPageTexts index for SavedText
  const char* owner;   // page class; empty for the shell's own values
  const char* name;    // process-wide name; empty where it has none
  const char* param;   // drive parameter code of a page copy; empty otherwise
  double def;          // reset default of a number
  Policy policy;
  Branch branch;
};

// Every field in file order (index = FieldId).
std::span<const FieldDef> Fields();
const FieldDef& Def(FieldId id);

// The fields of one part of the file, in order.
std::span<const FieldDef> BranchFields(Branch branch);

// A field by its position key ("S50") or its name ("g_JogSpeed",
// "g_SavedPageTexts[104]"); names shared by two branches give the servo
// field (g_ParamCount, g_DriveSoftwareVersion, g_SlotCodes) or the
// inverter field (g_SavedPageTexts[104]).
std::optional<FieldId> FindField(std::string_view keyOrName);

// The field of a page that copies a drive parameter ("CSGAFormView",
// "Po107"); the first in file order when the page holds it twice.
std::optional<FieldId> FindFieldByParam(std::string_view owner, std::string_view param);

// Every field a page owns, in file order.
std::vector<FieldId> FieldsOfOwner(std::string_view owner);

// The field whose number slot a field uses. Two pages that show one drive
// value keep it in one slot although the file holds it twice: the S-curve
// time Po111 (S54 and S130), the S-curve switch Po112 (S56 and S131) and
// the speed-reached range Po117 (S55 and S140) of the multi-step speed and
// speed-loop pages. Both positions are written with the one value, and a
// read keeps the later one in file order. Every other field is its own.
FieldId SlotOf(FieldId id);

// Bytes a number field takes in the file (0 for texts and groups).
int WidthOf(FieldType type);
bool IsNumber(FieldType type);

}  // namespace project
