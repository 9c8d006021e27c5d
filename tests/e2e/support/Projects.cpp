/*
 * Builds a project as a set of values in memory, serializes it and writes the bytes to a path. The
 * plain writers stop there; the table writer also commits the values to the program's globals,
 * loads the parameter table and captures the result. Those globals and the language stay changed
 * afterwards, on failure too, and the next project built starts from a capture of them.
 */
#include "e2e/support/Projects.h"

#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "params/core/ParamTableLoad.h"
#include "nobra/DbInterface.h"
#include "platform/Archive.h"
#include "project/ProjectFile.h"
#include "project/ProjectValues.h"
#include "support/TempDir.h"

namespace e2e {

namespace {

project::ProjectValues NewProject(uint16_t model, const QString& deviceName) {
  project::ProjectValues v = project::CaptureProject();
  project::ApplyProjectDefaults(v);
  project::ApplyModelPreset(v, devmodel::PresetForModel(model, false));
  // Set after the defaults and the preset, so that neither can replace the caller's model and
  // name.
  v.SetInteger(project::FieldId::C3, model);
  v.SetText(project::FieldId::C2, deviceName);
  return v;
}

bool Write(const QString& path, const project::ProjectValues& v) {
  platform::ArchiveWriter ar;
  project::WriteProject(v, ar);
  return testsupport::WriteFileBytes(path.toStdString(), std::string(ar.bytes().begin(), ar.bytes().end()));
}

// Nothing is range-checked: a negative number wraps in the cast, -1 becoming 4294967295.
void SetLine(project::ProjectValues& v, const ProjectLine& line) {
  v.comPortName = line.port;
  v.SetInteger(project::FieldId::C7, static_cast<uint32_t>(line.station));
  v.SetInteger(project::FieldId::C8, static_cast<uint32_t>(line.baud));
  v.SetInteger(project::FieldId::C9, static_cast<uint32_t>(line.parity));
  v.SetInteger(project::FieldId::C10, static_cast<uint32_t>(line.protocol));
  v.SetInteger(project::FieldId::C11, static_cast<uint32_t>(line.dataBits));
  v.SetInteger(project::FieldId::C12, static_cast<uint32_t>(line.stopBits));
  v.SetInteger(project::FieldId::C13, static_cast<uint32_t>(line.broadcast));
}

}  // namespace

bool WriteNewProject(const QString& path, uint16_t model, const QString& deviceName, const ProjectLine& line) {
  project::ProjectValues v = NewProject(model, deviceName);
  SetLine(v, line);
  return Write(path, v);
}

bool WriteNewProjectWithTable(const QString& path, uint16_t model, const QString& deviceName, int language,
                              const QString& dbPath) {
  return WriteNewProjectWithTable(path, model, deviceName, language, dbPath, ProjectLine{});
}

bool WriteNewProjectWithTable(const QString& path, uint16_t model, const QString& deviceName, int language,
                              const QString& dbPath, const ProjectLine& line) {
  project::ProjectValues v = NewProject(model, deviceName);
  // An empty port skips the whole line, so the 57600 baud of a default ProjectLine is not applied
  // either.
  if (!line.port.isEmpty()) SetLine(v, line);
  // The table's defaults as New loads them: the project's values live, the
  // table loaded into the image, the whole captured again.
  project::CommitProject(v);
  // Set before the load, which is given no language of its own.
  g_LanguageType = static_cast<uint8_t>(language);
  CDbInterface db(dbPath, QStringLiteral("kvtm7214"));
  if (!db.InitDB()) return false;
  if (paramimage::LoadParameterTable(db).status != paramimage::LoadStatus::Loaded) return false;
  // Captured anew because v predates the load and lacks the table's defaults. Both failures above
  // return before anything is written to path.
  return Write(path, project::CaptureProject());
}

bool WriteNewInverterProject(const QString& path, uint16_t model, const QString& deviceName) {
  return Write(path, NewProject(model, deviceName));
}

}  // namespace e2e
