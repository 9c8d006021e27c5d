#include "e2e/support/Projects.h"

#include "core/DeviceModels.h"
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
  v.SetInteger(project::FieldId::C3, model);
  v.SetText(project::FieldId::C2, deviceName);
  return v;
}

bool Write(const QString& path, const project::ProjectValues& v) {
  platform::ArchiveWriter ar;
  project::WriteProject(v, ar);
  return testsupport::WriteFileBytes(path.toStdString(), std::string(ar.bytes().begin(), ar.bytes().end()));
}

}  // namespace

bool WriteNewProject(const QString& path, uint16_t model, const QString& deviceName, const ProjectLine& line) {
  project::ProjectValues v = NewProject(model, deviceName);
  v.comPortName = line.port;
  v.SetInteger(project::FieldId::C7, static_cast<uint32_t>(line.station));
  v.SetInteger(project::FieldId::C8, static_cast<uint32_t>(line.baud));
  v.SetInteger(project::FieldId::C9, 0);   // no parity
  v.SetInteger(project::FieldId::C10, 1);  // RTU
  v.SetInteger(project::FieldId::C11, 8);
  v.SetInteger(project::FieldId::C12, 1);
  return Write(path, v);
}

bool WriteNewInverterProject(const QString& path, uint16_t model, const QString& deviceName) {
  const project::ProjectValues v = NewProject(model, deviceName);
  platform::ArchiveWriter ar;
  project::WriteProject(v, ar);
  return testsupport::WriteFileBytes(path.toStdString(), std::string(ar.bytes().begin(), ar.bytes().end()));
}

}  // namespace e2e
