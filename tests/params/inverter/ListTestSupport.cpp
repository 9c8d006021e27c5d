/*
 * Builds the fixed data and global state that the parameter-list tests run on. Table() gives the
 * records, SetImage() writes their codes and chosen words into the shared parameter image, and
 * ImageWord() reads one slot back for checking. ListTest puts the globals, the project and the
 * language rows into a known state before a test and resets them after it. SetImage() relies on
 * the slots Table() assigns, since codes go in by slot and words by index.
 */
#include "params/inverter/ListTestSupport.h"

#include "core/DeviceModels.h"
#include "project/CORVANProject.h"
#include "project/ProjectValues.h"

#include <cstdio>

namespace listtest {

// Does not set the slot; a table built from these records has to number them itself.
IPARA Record(const char* code, const char* group, const char* decimals, const char* min, const char* max, int editor,
             const char* mode, const char* name, const char* def, const char* unit) {
  IPARA r;
  r.code = QString::fromUtf8(code);
  r.group = QString::fromUtf8(group);
  r.decimals = QString::fromUtf8(decimals);
  r.minimum = QString::fromUtf8(min);
  r.maximum = QString::fromUtf8(max);
  r.editor = editor;
  r.mode = QString::fromUtf8(mode);
  r.name = QString::fromUtf8(name);
  r.def = QString::fromUtf8(def);
  r.unit = QString::fromUtf8(unit);
  return r;
}

std::vector<IPARA> Table() {
  std::vector<IPARA> t = {
      Record("F100", "1", "0", "0", "9999", 1, "随时修改", "用户密码"),
      Record("F105", "1", "2", "1.00", "9.99", 1, "只读", "软件版本", "根据机型"),
      Record("F111", "1", "2", "1.00", "650.00", 1, "停机修改", "最大频率", "50.00", "Hz"),
      Record("F112", "1", "2", "0.00", "650.00", 1, "停机修改", "最小频率", "0.50", "Hz"),
      Record("F113", "1", "2", "0.00", "650.00", 1, "随时修改", "目标频率", "50.00", "Hz"),
      Record("F106", "1", "0", "0", "6", 2, "停机修改", "控制方式", "2"),
      Record("F131", "1", "0", "0", "1023", 4, "随时修改", "显示", "0"),
      Record("F153", "1", "0", "800", "16000", 1, "随时修改", "载波频率", "4000", "Hz"),
      Record("F806", "8", "3", "0.001", "65.53", 1, "停机修改", "定子电阻", "根据机型", "Ω"),
      Record("F900", "9", "0", "0", "0", 1, "只读", "保留"),
      Record("FA03", "A", "1", "0.0", "100.0", 1, "随时修改", "目标压力", "50.0", "%"),
      Record("FA29", "A", "1", "0.0", "100.0", 1, "随时修改", "压力上限", "90.0", "%"),
      Record("FA34", "A", "0", "0", "3", 2, "停机修改", "压力单位", "0"),
      Record("FD00", "D", "0", "0", "100", 1, "随时修改", "D区参数"),
      Record("FE00", "E", "0", "0", "50", 6, "随时修改", "组合参数"),
      Record("H005", "H", "1", "0.0", "100.0", 1, "厂家修改", "厂家压力", "10.0", "%"),
  };
  for (std::size_t i = 0; i < t.size(); ++i) t[i].slot = static_cast<int>(i);
  return t;
}

// The number in the text shows a test which row was picked: "IPARASET5:6" can only be the seventh
// row of that key.
std::vector<LCINFO> LanguageRows() {
  const std::pair<const char*, int> keys[] = {
      {"IPARA", 46},     {"IPARASET", 2},   {"IPARASET2_QX71", 1113}, {"IPARASET2_VT17Z", 171},
      {"IPARASET3", 42}, {"IPARASET4", 59}, {"IPARASET5", 9},         {"IPARASET6", 17}};
  std::vector<LCINFO> rows;
  for (const auto& [key, n] : keys) {
    for (int i = 0; i < n; ++i) {
      LCINFO r;
      r.key = QString::fromLatin1(key);
      r.text = QStringLiteral("%1:%2").arg(r.key).arg(i);
      rows.push_back(r);
    }
  }
  return rows;
}

params::list::ListFacts Facts() {
  params::list::ListFacts f;
  f.flags.driveConnected = true;
  return f;
}

void SetImage(const std::vector<IPARA>& table, const std::vector<std::optional<uint16_t>>& words) {
  std::lock_guard lock(ParamImageMutex());
  paramimage::ParamImage img = paramimage::CaptureParamImage();
  // Every slot is emptied first, so a shorter table leaves no code or value of an earlier one
  // behind.
  for (int s = 0; s < kParamSlotCount; ++s) {
    img.codes[static_cast<std::size_t>(s)].clear();
    img.SetValue(s, 0);
  }
  for (std::size_t i = 0; i < table.size(); ++i) img.codes[static_cast<std::size_t>(table[i].slot)] = table[i].code;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i]) {
      img.SetValue(static_cast<int>(i), *words[i]);
    } else {
      // The low word is 0xFFFF, and the 0xFF in the top byte tells this slot apart from a real
      // 65535.
      img.SetValue(static_cast<int>(i), 0xFF00FFFFu);
    }
  }
  img.count = static_cast<int>(table.size());
  paramimage::CommitParamImage(img);
}

// Joins the two low bytes: 304 is held as 0x01 and 0x30 and comes back as 0x0130. A slot with the
// no-value pattern gives nullopt.
std::optional<uint16_t> ImageWord(int slot) {
  std::lock_guard lock(ParamImageMutex());
  const auto s = static_cast<std::size_t>(slot);
  if (paramimage::IsInverterNoValue(g_ParamImageByte3[s], g_ParamImageByte1[s], g_ParamImageByte0[s]))
    return std::nullopt;
  return static_cast<uint16_t>(g_ParamImageByte1[s] << 8 | g_ParamImageByte0[s]);
}

// The resets come first so that they cannot undo the values set after them, and the recorder comes
// last so that it holds no messages from the set-up.
void ListTest::SetUp() {
  ResetCommSettings();
  runtime::ResetRuntimeState();
  comm::SetPauseFunction([](int) {});
  g_LanguageType = 0;
  langtext::AppLanguageList().Set(LanguageRows());
  NewProject(100);
  g_DriveConnected = 1;
  g_DtuId.set(QStringLiteral("20240001"));
  recorder_ = std::make_unique<msg::MessageRecorder>();
}

void ListTest::TearDown() {
  recorder_.reset();
  comm::SetPauseFunction(nullptr);
  langtext::AppLanguageList().Clear();
  ResetCommSettings();
  runtime::ResetRuntimeState();
  g_ProjectModified = 0;
}

// The defaults go in before the model's preset, which may overwrite them. The globals repeat the
// product line and model of the committed project, and the modified flag is cleared after the
// commit so that a test starts with an unmodified project.
void ListTest::NewProject(uint16_t model) {
  project::ProjectValues v = project::CaptureProject();
  project::ApplyProjectDefaults(v);
  v.productLine = 1;
  v.modelCode = model;
  project::ApplyModelPreset(v, devmodel::PresetForModel(model, false));
  project::CommitProject(v);
  g_ProductLine = 1;
  g_DeviceModelCode = model;
  g_ConnectedModelCode = model;
  g_ProtocolMode = 1;
  g_ProjectModified = 0;
  g_DriveRatedPower = 7.5;
  g_DriveVoltageClass = 3;
}

}  // namespace listtest
