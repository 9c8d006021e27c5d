#include "e2e/support/Projects.h"

#include "core/DeviceModels.h"
#include "platform/Archive.h"
#include "project/ProjectFile.h"
#include "project/ProjectValues.h"
#include "support/TempDir.h"

namespace e2e {

bool WriteNewInverterProject(const QString& path, uint16_t model, const QString& deviceName) {
  project::ProjectValues v = project::CaptureProject();
  project::ApplyProjectDefaults(v);
  project::ApplyModelPreset(v, devmodel::PresetForModel(model, false));
  v.SetInteger(project::FieldId::C3, model);
  v.SetText(project::FieldId::C2, deviceName);
  platform::ArchiveWriter ar;
  project::WriteProject(v, ar);
  return testsupport::WriteFileBytes(path.toStdString(), std::string(ar.bytes().begin(), ar.bytes().end()));
}

}  // namespace e2e
