/*
 * Owns the number slots, texts and servo terminal bytes of the open project and gives access to
 * them by field id. An accessor looks up the field's definition, and its bind decides where the
 * value lives: in g_scalars, in a text here, or in a variable of another module, which may need
 * that module's mutex. CaptureProject copies the whole set into a ProjectValues and CommitProject
 * writes one back. Both go value by value, so a worker reading during a commit can see new values
 * beside old ones.
 */
#include "project/ProjectStore.h"

#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/ParamImage.h"
#include "core/PlcItems.h"
#include "project/CORVANProject.h"
#include "project/ProjectValues.h"

#include <atomic>
#include <bit>
#include <mutex>

QString g_DeviceName;
QString g_DeviceTypeName;
SharedText g_ComPortName;
// Entries start as empty strings; the "-" and number defaults arrive when values prepared by
// ApplyProjectDefaults are committed.
std::array<QString, kSavedPageTextCount> g_SavedPageTexts;
std::array<uint8_t, 16> g_ServoDiAssign{};
std::array<uint8_t, 16> g_ServoDoAssign{};

namespace project {

namespace {

// The store's own number slots, by field (only Bind::Scalar fields use
// theirs). Relaxed order: each value stands alone.
std::array<std::atomic<uint64_t>, kFieldCount> g_scalars{};

// The slot is found through SlotOf, not by the id itself, and StoreBits must map the same way or a
// value would be read from a slot it was not written to.
uint64_t LoadBits(FieldId id) { return g_scalars[Index(SlotOf(id))].load(std::memory_order_relaxed); }
void StoreBits(FieldId id, uint64_t bits) { g_scalars[Index(SlotOf(id))].store(bits, std::memory_order_relaxed); }

}  // namespace

// A Version field dereferences g_pProject, so the project object must exist by then. Signed values
// come back as their bit pattern: -1 in a 32-bit field gives 0xFFFFFFFF, which Int32Ref casts back
// to -1.
uint32_t GetInteger(FieldId id) {
  const FieldDef& f = Def(id);
  if (!IsInteger(f.type)) return 0;
  switch (f.bind) {
    case Bind::Scalar: return static_cast<uint32_t>(LoadBits(id));
    case Bind::Version: return g_pProject->m_nVersion;
    case Bind::ModelCode: return g_DeviceModelCode.load();
    case Bind::ProductLine: return g_ProductLine.load();
    case Bind::DriveVersion: return g_DriveSoftwareVersion.load();
    case Bind::DriveSubVersion: return g_DriveSoftwareSubVersion.load();
    // The mutex is released on return, so both counts may be out of date by the time the caller
    // uses them.
    case Bind::ParamCount: {
      std::lock_guard lock(ParamImageMutex());
      return static_cast<uint32_t>(g_ParamCount);
    }
    case Bind::PlcCount: {
      std::lock_guard lock(PlcItemsMutex());
      return static_cast<uint32_t>(g_PlcItems.size());
    }
    default: return 0;
  }
}

void SetInteger(FieldId id, uint32_t value) {
  const FieldDef& f = Def(id);
  if (!IsInteger(f.type)) return;
  // Cutting to width before storing lets GetInteger return the slot unmasked. In a one-byte field,
  // 300 (0x12C) is kept as 44 (0x2C).
  value = Truncate(f.type, value);
  switch (f.bind) {
    case Bind::Scalar: StoreBits(id, value); break;
    case Bind::ModelCode: g_DeviceModelCode.store(static_cast<uint16_t>(value)); break;
    case Bind::ProductLine: g_ProductLine.store(static_cast<uint8_t>(value)); break;
    case Bind::DriveVersion: g_DriveSoftwareVersion.store(static_cast<uint16_t>(value)); break;
    case Bind::DriveSubVersion: g_DriveSoftwareSubVersion.store(static_cast<uint16_t>(value)); break;
    case Bind::ParamCount: {
      std::lock_guard lock(ParamImageMutex());
      g_ParamCount = static_cast<int>(value);
      break;
    }
    default: break;  // the version and the PLC count follow from the file and the list
  }
}

double GetDouble(FieldId id) {
  const FieldDef& f = Def(id);
  if (f.type != FieldType::Double || f.bind != Bind::Scalar) return 0.0;
  // The slot holds the double's bit pattern, not a rounded number: 1.0 is 0x3FF0000000000000. The
  // type check above keeps integer slots from being read this way.
  return std::bit_cast<double>(LoadBits(id));
}

void SetDouble(FieldId id, double value) {
  const FieldDef& f = Def(id);
  if (f.type != FieldType::Double || f.bind != Bind::Scalar) return;
  StoreBits(id, std::bit_cast<uint64_t>(value));
}

QString GetText(FieldId id) {
  const FieldDef& f = Def(id);
  switch (f.bind) {
    // at() throws std::out_of_range if the field table gives an index outside 0-115.
    case Bind::SavedText: return g_SavedPageTexts.at(f.arg);
    case Bind::DeviceName: return g_DeviceName;
    case Bind::DeviceTypeName: return g_DeviceTypeName;
    case Bind::ComPortName: return g_ComPortName;
    default: return {};
  }
}

void SetText(FieldId id, const QString& text) {
  const FieldDef& f = Def(id);
  switch (f.bind) {
    case Bind::SavedText: g_SavedPageTexts.at(f.arg) = text; break;
    case Bind::DeviceName: g_DeviceName = text; break;
    case Bind::DeviceTypeName: g_DeviceTypeName = text; break;
    case Bind::ComPortName: g_ComPortName = text; break;
    default: break;
  }
}

// Call on the UI thread, since the texts and terminal bytes are copied without a lock.
ProjectValues CaptureProject() {
  ProjectValues v;
  for (std::size_t i = 0; i < kFieldCount; ++i) v.scalars[i] = g_scalars[i].load(std::memory_order_relaxed);
  v.deviceName = g_DeviceName;
  v.deviceTypeName = g_DeviceTypeName;
  v.comPortName = g_ComPortName;
  v.modelCode = g_DeviceModelCode.load();
  v.productLine = g_ProductLine.load();
  v.driveVersion = g_DriveSoftwareVersion.load();
  v.driveSubVersion = g_DriveSoftwareSubVersion.load();
  v.savedPageTexts = g_SavedPageTexts;
  v.servoDoAssign = g_ServoDoAssign;
  v.servoDiAssign = g_ServoDiAssign;
  v.image = paramimage::CaptureParamImage();
  {
    std::lock_guard lock(PlcItemsMutex());
    v.plcItems = g_PlcItems;
  }
  return v;
}

void CommitProject(const ProjectValues& v) {
  for (std::size_t i = 0; i < kFieldCount; ++i) g_scalars[i].store(v.scalars[i], std::memory_order_relaxed);
  g_DeviceName = v.deviceName;
  g_DeviceTypeName = v.deviceTypeName;
  g_ComPortName = v.comPortName;
  g_DeviceModelCode.store(v.modelCode);
  g_ProductLine.store(v.productLine);
  g_DriveSoftwareVersion.store(v.driveVersion);
  g_DriveSoftwareSubVersion.store(v.driveSubVersion);
  g_SavedPageTexts = v.savedPageTexts;
  g_ServoDoAssign = v.servoDoAssign;
  g_ServoDiAssign = v.servoDiAssign;
  paramimage::CommitParamImage(v.image);
  // Taken after CommitParamImage has returned, so PlcItemsMutex is not held across that call.
  std::lock_guard lock(PlcItemsMutex());
  g_PlcItems = v.plcItems;
}

}  // namespace project
