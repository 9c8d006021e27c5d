/*
 * Builds the table, the project and the parameter image that the servo list tests start from.
 * SetUp runs the base fixture, adds the SPARA language rows and commits a project of model 0. A
 * test then calls SetImage to put codes and values into the shared image, and ImageValue to see
 * what the page made of them. Both take the image's mutex, and both go by a record's slot, not by
 * its place in the table.
 */
#include "params/servo/ServoTestSupport.h"

#include "core/DeviceModels.h"
#include "project/CORVANProject.h"
#include "project/ProjectValues.h"

#include <mutex>

namespace servotest {

SPARA Record(const char* code, const char* group, int slot, int reg, const char* min, const char* max, int size,
             int signedFlag, const char* mode, const char* def) {
  SPARA r;
  r.slot = slot;
  r.code = QString::fromUtf8(code);
  r.name = QStringLiteral("名称") + r.code;
  r.unit = QStringLiteral("ms");
  r.ctrlMode = QStringLiteral("P");
  r.minimum = QString::fromUtf8(min);
  r.maximum = QString::fromUtf8(max);
  r.def = QString::fromUtf8(def);
  r.mode = QString::fromUtf8(mode);
  r.group = QString::fromUtf8(group);
  r.reg = reg;
  r.size = size;
  r.signedFlag = signedFlag;
  return r;
}

std::vector<SPARA> Table() {
  return {
      Record("Po001", "FC", 1, 0x0001, "0", "10"),
      Record("Po100", "FC", 3, 0x0064, "0", "1"),
      Record("Po200", "Speed", 5, 0x00C8, "-500", "500", 2, 1),
      Record("Po300", "Pos", 7, 0x012C, "-100000", "100000", 4, 0),
      Record("Po310", "Pos", 9, 0x0136, "四参数", "-", 2, 0, "随时修改", "b0000"),
      Record("Po348", "Ter", 11, 0x015C, "两参数", "-", 2, 0, "随时修改", "d 2 0"),
      Record("Po505", "FC", 13, 0x01F9, "两参数", "-", 2, 0, "随时修改", "d 0 0"),
      Record("So-14", "Ass", 15, 0x0300, "0", "100"),
      Record("So-48", "Ass", 17, 0x0350, "0", "1"),
      Record("So-49", "Ass", 19, 0x0351, "0", "1"),
      Record("Po900", "Motor", 21, 0x0384, "0", "9999", 2, 0, "只读"),
  };
}

void SetImage(const std::vector<SPARA>& table, const std::vector<std::optional<uint32_t>>& values) {
  std::lock_guard lock(ParamImageMutex());
  paramimage::ParamImage img = paramimage::CaptureParamImage();
  // Every slot is emptied first, so no code or value of an earlier image survives in the gaps
  // between the table's slots.
  for (int s = 0; s < kParamSlotCount; ++s) {
    img.codes[static_cast<std::size_t>(s)].clear();
    img.SetValue(s, 0);
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    img.codes[static_cast<std::size_t>(table[i].slot)] = table[i].code;
    // A list shorter than the table fills up with 0, while an explicit nullopt becomes the
    // 0x80000000 mark. The two must not be mixed up.
    const std::optional<uint32_t> v = i < values.size() ? values[i] : std::optional<uint32_t>(0);
    img.SetValue(table[i].slot, v.value_or(0x80000000u));
  }
  img.count = static_cast<int>(table.size());
  paramimage::CommitParamImage(img);
}

uint32_t ImageValue(int slot) {
  std::lock_guard lock(ParamImageMutex());
  const auto s = static_cast<std::size_t>(slot);
  // Byte 3 is the highest. Each shifted byte is widened to 32 unsigned bits first, since a byte of
  // 0x80 or more shifted by 24 would not fit a signed int.
  return uint32_t{g_ParamImageByte3[s]} << 24 | uint32_t{g_ParamImageByte2[s]} << 16 |
         uint32_t{g_ParamImageByte1[s]} << 8 | g_ParamImageByte0[s];
}

void ServoListTest::SetUp() {
  ListTest::SetUp();
  std::vector<LCINFO> rows = listtest::LanguageRows();
  for (int i = 0; i < 21; ++i) {
    LCINFO r;
    r.key = QStringLiteral("SPARA");
    r.text = QStringLiteral("SPARA:%1").arg(i);
    rows.push_back(r);
  }
  langtext::AppLanguageList().Set(rows);
  NewServoProject(0);
}

void ServoListTest::NewServoProject(uint16_t model) {
  project::ProjectValues v = project::CaptureProject();
  // The defaults come first, so that the product line, the model and its preset set afterwards
  // stand.
  project::ApplyProjectDefaults(v);
  v.productLine = 0;
  v.modelCode = model;
  project::ApplyModelPreset(v, devmodel::PresetForModel(model, false));
  project::CommitProject(v);
  g_ProductLine = 0;
  g_DeviceModelCode = model;
  g_ConnectedModelCode = model;
  // Reset last, so a test that finds 1 here knows its own action set it.
  g_ProjectModified = 0;
}

}  // namespace servotest
