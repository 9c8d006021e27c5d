/*
 * Works on a detached copy of the project values, so nothing here takes a lock or touches the live
 * store. The accessors pick a member by the field's bind, much as the live ones pick a variable.
 * The Apply functions layer values onto a copy, and a later layer overwrites an earlier one, so
 * their order matters. ApplyFreshKeepValues also needs the model code to be in the copy already,
 * because it looks up the presets by it.
 */
#include "project/ProjectValues.h"

#include <bit>

namespace project {

namespace {


}  // namespace

// The copy has no member for the format version, so a Version field gives 0 here. The PLC count is
// taken from the list itself and cannot disagree with it.
uint32_t ProjectValues::Integer(FieldId id) const {
  const FieldDef& f = Def(id);
  if (!IsInteger(f.type)) return 0;
  switch (f.bind) {
    case Bind::Scalar: return static_cast<uint32_t>(scalars[Index(SlotOf(id))]);
    case Bind::ModelCode: return modelCode;
    case Bind::ProductLine: return productLine;
    case Bind::DriveVersion: return driveVersion;
    case Bind::DriveSubVersion: return driveSubVersion;
    case Bind::ParamCount: return static_cast<uint32_t>(image.count);
    case Bind::PlcCount: return static_cast<uint32_t>(plcItems.size());
    default: return 0;
  }
}

void ProjectValues::SetInteger(FieldId id, uint32_t value) {
  const FieldDef& f = Def(id);
  if (!IsInteger(f.type)) return;
  value = Truncate(f.type, value);
  switch (f.bind) {
    case Bind::Scalar: scalars[Index(SlotOf(id))] = value; break;
    case Bind::ModelCode: modelCode = static_cast<uint16_t>(value); break;
    case Bind::ProductLine: productLine = static_cast<uint8_t>(value); break;
    case Bind::DriveVersion: driveVersion = static_cast<uint16_t>(value); break;
    case Bind::DriveSubVersion: driveSubVersion = static_cast<uint16_t>(value); break;
    // Changes the number alone; the planes and slot codes of the image stay as they are.
    case Bind::ParamCount: image.count = static_cast<int>(value); break;
    // A set of the PLC count is ignored: it changes by editing plcItems.
    default: break;
  }
}

double ProjectValues::Double(FieldId id) const {
  const FieldDef& f = Def(id);
  if (f.type != FieldType::Double || f.bind != Bind::Scalar) return 0.0;
  return std::bit_cast<double>(scalars[Index(id)]);
}

void ProjectValues::SetDouble(FieldId id, double value) {
  const FieldDef& f = Def(id);
  if (f.type != FieldType::Double || f.bind != Bind::Scalar) return;
  scalars[Index(id)] = std::bit_cast<uint64_t>(value);
}

QString ProjectValues::Text(FieldId id) const {
  const FieldDef& f = Def(id);
  switch (f.bind) {
    case Bind::SavedText: return savedPageTexts.at(f.arg);
    case Bind::DeviceName: return deviceName;
    case Bind::DeviceTypeName: return deviceTypeName;
    case Bind::ComPortName: return comPortName;
    default: return {};
  }
}

void ProjectValues::SetText(FieldId id, const QString& text) {
  const FieldDef& f = Def(id);
  switch (f.bind) {
    case Bind::SavedText: savedPageTexts.at(f.arg) = text; break;
    case Bind::DeviceName: deviceName = text; break;
    case Bind::DeviceTypeName: deviceTypeName = text; break;
    case Bind::ComPortName: comPortName = text; break;
    default: break;
  }
}

// Slots are compared as raw bits, so 0.0 and -0.0 count as different while two NaNs of the same
// pattern count as equal. A member added to ProjectValues must be added here too, or a change in
// it goes unnoticed.
bool ProjectValues::operator==(const ProjectValues& o) const {
  return scalars == o.scalars && deviceName == o.deviceName && deviceTypeName == o.deviceTypeName &&
         comPortName == o.comPortName && modelCode == o.modelCode && productLine == o.productLine &&
         driveVersion == o.driveVersion && driveSubVersion == o.driveSubVersion && savedPageTexts == o.savedPageTexts &&
         servoDoAssign == o.servoDoAssign && servoDiAssign == o.servoDiAssign && image.byte0 == o.image.byte0 &&
         image.byte1 == o.image.byte1 && image.byte2 == o.image.byte2 && image.byte3 == o.image.byte3 &&
         image.codes == o.image.codes && image.count == o.image.count && plcItems == o.plcItems;
}

Branch BranchOfProductLine(uint8_t productLine) {
  switch (productLine) {
    case 0: return Branch::Servo;
    case 1: return Branch::Inverter;
    default: return Branch::Plc;
  }
}

// An index outside the table is not rejected; it gets "-" like the unlisted ones.
QString SavedPageTextDefault(int index) {
  switch (index) {
    case 18:
    case 19:
    case 20: return QString();
    case 22: return QStringLiteral("0.50");
    case 24: return QStringLiteral("1.00");
    case 92:
    case 93:
    case 94:
    case 99: return QStringLiteral("0.0");
    case 95:
    case 96:
    case 97:
    case 98:
    case 112:
    case 113:
    case 114:
    case 115: return QStringLiteral("0");
    case 104:
    case 105: return QStringLiteral("5");
    default: return QStringLiteral("-");
  }
}

void ApplyProjectDefaults(ProjectValues& v) {
  for (const FieldDef& f : Fields()) {
    // Reset fields that live outside the number slots are passed over here; the image, PLC items
    // and page texts are reset as wholes below.
    if (f.policy != Policy::Reset || f.bind != Bind::Scalar) continue;
    if (f.type == FieldType::Double) {
      v.SetDouble(f.id, f.def);
    } else {
      v.SetInteger(f.id, static_cast<uint32_t>(f.def));
    }
  }
  v.image = paramimage::ParamImage{};
  v.plcItems.clear();
  for (int i = 0; i < kSavedPageTextCount; ++i) v.savedPageTexts[static_cast<std::size_t>(i)] = SavedPageTextDefault(i);
}

// A member the preset leaves out keeps its value in `v`. Integer fields go through SetInteger and
// so are cut to the field's width.
void ApplyModelPreset(ProjectValues& v, const devmodel::ModelPreset& p) {
  if (p.productLine) v.productLine = *p.productLine;
  if (p.version) v.driveVersion = *p.version;
  if (p.subVersion) v.driveSubVersion = *p.subVersion;
  if (p.serial) {
    // C10 (protocol mode) and C13 (broadcast mode) belong to the same group of settings but are
    // not preset, so they keep their values.
    v.SetInteger(FieldId::C7, p.serial->station);
    v.SetInteger(FieldId::C8, p.serial->baudRate);
    v.SetInteger(FieldId::C9, p.serial->parityIndex);
    v.SetInteger(FieldId::C11, p.serial->dataBits);
    v.SetInteger(FieldId::C12, p.serial->stopBits);
  }
  if (p.targetFreqF113) v.SetDouble(FieldId::V174, *p.targetFreqF113);
  if (p.servoPages) {
    const devmodel::ServoPagePreset& s = *p.servoPages;
    // The function goes to byte k and the logic to byte 8 + k: DI3 (k = 2) fills bytes 2 and 10.
    for (std::size_t k = 0; k < 8; ++k) {
      v.servoDiAssign[k] = s.diFunction[k];
      v.servoDiAssign[8 + k] = s.diSecond[k];
    }
    // With five outputs, DO5 (k = 4) fills bytes 4 and 12; bytes 5-7 and 13-15 are left untouched.
    for (std::size_t k = 0; k < 5; ++k) {
      v.servoDoAssign[k] = s.doFunction[k];
      v.servoDoAssign[8 + k] = s.doSecond[k];
    }
    v.SetInteger(FieldId::S117, s.positionLoopFlag);
  }
  if (p.inverterPages) {
    const devmodel::InverterPagePreset& i = *p.inverterPages;
    v.SetInteger(FieldId::V38, i.speedLoop);
    v.SetInteger(FieldId::V2, i.overload);
    // The first basic word is the stop/DC-braking tab's F603, the other two
    // the start tab's stop-brake F603 and pre-start F602.
    v.SetInteger(FieldId::V198, i.basic[0]);
    v.SetInteger(FieldId::V487, i.basic[1]);
    v.SetInteger(FieldId::V180, i.basic[2]);
  }
}

void ApplyFreshKeepValues(ProjectValues& v) {
  for (const FieldDef& f : Fields()) {
    // Common fields are skipped because the file's common part has already been read into `v`;
    // resetting them would lose what it gave.
    if (f.policy != Policy::Keep || f.branch == Branch::Common) continue;
    switch (f.bind) {
      case Bind::Scalar:
        if (f.type == FieldType::Double) {
          v.SetDouble(f.id, f.def);
        } else {
          v.SetInteger(f.id, static_cast<uint32_t>(f.def));
        }
        break;
      // Clears the full 16 bytes, so bytes that a servo preset does not write end up 0 and not
      // left over from an earlier project.
      case Bind::ServoDoAssign: v.servoDoAssign = {}; break;
      case Bind::ServoDiAssign: v.servoDiAssign = {}; break;
      case Bind::DriveVersion: v.driveVersion = 0; break;
      case Bind::DriveSubVersion: v.driveSubVersion = 0; break;
      default: break;
    }
  }
  // Comes after the loop so that the preset's versions and page values replace the zeros and table
  // defaults just set. A wrong or unset v.modelCode would select another model's preset.
  devmodel::ModelPreset p = devmodel::PresetForModel(v.modelCode, false);
  p.productLine.reset();  // the file's own
  // Otherwise the preset would overwrite the serial settings that `v` already holds.
  p.serial.reset();
  ApplyModelPreset(v, p);
}

}  // namespace project
