/*
 * Gives the page checked access to settings that live in the project and in the run-time flags.
 * Reads fall back to a usable value without touching what is stored, while PutInRange and
 * StoreObjects write the corrected values back. The drive's family decides which objects,
 * captions, units and default scales apply. The object list has to be filled from the captions
 * before ObjectName can return a name.
 */
#include "scope/model/OscSettings.h"

#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "project/ProjectNames.h"
#include "project/ProjectStore.h"
#include "scope/core/StreamPlan.h"

#include <algorithm>
#include <atomic>

namespace scope {

namespace {

constexpr pages::LabelSpec kLabels[] = {
    pages::Label(1114, 10), pages::Label(1115, 11), pages::Label(1116, 12), pages::Label(1117, 13),
    pages::Label(1118, 14), pages::Label(1119, 16), pages::Label(1120, 17),
};
// The message spells out the limits 20 and 500 by hand, so a change to either period constant has
// to be repeated in both texts.
constexpr pages::ValueSpec kValues[] = {
    pages::Edit(kOscPeriodEdit, "", project::FieldId::C16, 0, kMinPollPeriodMs, kMaxPollPeriodMs, {},
                {"输入值超限，请输入20～500的数据！", "The Value is out of range,Data Range is :20～500!"})
        .Shows(pages::Format::Fixed, pages::Parse::Integer),
};
constexpr pages::PageDescriptor kServoLineForm{
    .formClass = "CIOSCFormView", .textKey = "OSC", .rows = 88, .labels = kLabels, .values = kValues};
constexpr pages::PageDescriptor kOtherLineForm{
    .formClass = "CIOSCFormView", .textKey = "OSC", .rows = 67, .labels = kLabels, .values = kValues};

// Returns the flag itself, so callers can both load and store through it. Any k other than 1 to 3
// lands on channel 4.
std::atomic<int>& ScaleFlag(int k) {
  switch (k) {
    case 1: return g_ScopeCh1ScaleIndex;
    case 2: return g_ScopeCh2ScaleIndex;
    case 3: return g_ScopeCh3ScaleIndex;
    default: return g_ScopeCh4ScaleIndex;
  }
}

uint32_t ObjectSetting(int k) {
  switch (k) {
    case 1: return g_ScopeCh1Object;
    case 2: return g_ScopeCh2Object;
    case 3: return g_ScopeCh3Object;
    default: return g_ScopeCh4Object;
  }
}

void SetObjectSetting(int k, uint32_t v) {
  switch (k) {
    case 1: g_ScopeCh1Object = v; break;
    case 2: g_ScopeCh2Object = v; break;
    case 3: g_ScopeCh3Object = v; break;
    default: g_ScopeCh4Object = v; break;
  }
}

}  // namespace

const pages::PageDescriptor& OscForm(uint8_t productLine) { return productLine == 1 ? kServoLineForm : kOtherLineForm; }

// A stored capture mode of 1 has no effect for a family without capture, so callers need not test
// the family themselves.
bool OscSettings::captureMode() const { return HasCapture(family_) && g_ScopeCaptureMode == 1; }

void OscSettings::SetCaptureMode(bool capture) { g_ScopeCaptureMode = capture ? 1 : 0; }

// An object the family doesn't have reads as 0, while the stored setting stays as it is until
// StoreObjects or PutInRange rewrites it.
int OscSettings::Object(int k) const {
  const uint32_t o = ObjectSetting(k);
  return IsObjectOf(family_, o) ? static_cast<int>(o) : 0;
}

void OscSettings::SetObject(int k, int object) { SetObjectSetting(k, static_cast<uint32_t>(object)); }

void OscSettings::StoreObjects() {
  for (int k = 1; k <= kChannels; ++k) SetObject(k, Object(k));
}

// Clamped on reading as well as on writing, because the flags are global and can be set without
// going through SetScaleIndex.
int OscSettings::ScaleIndex(int k) const { return std::clamp(ScaleFlag(k).load(), 0, kScaleCount - 1); }

void OscSettings::SetScaleIndex(int k, int index) { ScaleFlag(k).store(std::clamp(index, 0, kScaleCount - 1)); }

void OscSettings::DefaultScales() {
  for (int k = 1; k <= kChannels; ++k) SetScaleIndex(k, DefaultScaleIndex(family_, Object(k)));
}

int OscSettings::timeGainIndex() const {
  const uint32_t g = g_ScopeTimeGainIndex;
  // Compared unsigned, so a huge stored value also gives the default instead of turning into a
  // negative index. Unlike the setter, which clamps to the nearest end, an index beyond the range
  // reads as the default.
  return g < static_cast<uint32_t>(kTimeGainCount) ? static_cast<int>(g) : kDefaultTimeGainIndex;
}

void OscSettings::SetTimeGainIndex(int index) {
  g_ScopeTimeGainIndex = static_cast<uint32_t>(std::clamp(index, 0, kTimeGainCount - 1));
}

SweepLayout OscSettings::Layout() const { return LayoutFor(timeGainIndex(), captureMode(), kPlotLeft, kPlotRight); }

void OscSettings::PutInRange() {
  const int n = objectCount();
  // With no objects for the family, no value could be in range, so the channel settings are left
  // alone.
  for (int k = 1; k <= kChannels; ++k)
    if (n > 0 && !IsObjectOf(family_, ObjectSetting(k))) SetObject(k, 0);
  if (family_ == Family::Inverter100 && g_ScopeTriggerObject > 22) g_ScopeTriggerObject = 0;
  if ((family_ == Family::Inverter100 || family_ == Family::Inverter106) && g_ScopeTriggerMode > 3)
    g_ScopeTriggerMode = 0;
  if (family_ != Family::Drive200 && family_ != Family::None && g_ScopeTriggerSampleTime == 0)
    g_ScopeTriggerSampleTime = 1;
  // Replaces the scale indexes on each call, so scales the user picked earlier don't outlast the
  // page being opened again.
  DefaultScales();
}

// Copies one caption row per object, starting at the family's first row, so that the position in
// the list is the object number. For the servo, object 3 comes from row 52 + 3 = 55.
void OscSettings::FillObjects(const pages::SettingPage& captions) {
  objectItems_.clear();
  const int n = objectCount();
  int first = 0;
  switch (family_) {
    case Family::Servo: first = 52; break;
    case Family::Inverter100: first = 32; break;
    case Family::Inverter106: first = 65; break;
    case Family::Drive200: first = 22; break;
    case Family::None: return;
  }
  for (int i = 0; i < n; ++i) {
    QString text = captions.Caption(first + i);
    // On models 1 and 2, objects 8 and 9 stay in the list as reserved entries, such as
    // "8:Reserve". Leaving them out would shift the numbers of the objects after them.
    if (family_ == Family::Servo && (model_ == 1 || model_ == 2) && (i == 8 || i == 9))
      text = QString::number(i) + langtext::Pick(QStringLiteral(":保留"), QStringLiteral(":Reserve"));
    objectItems_ << text;
  }
}

QString OscSettings::ObjectName(int object) const {
  if (object < 0 || object >= objectItems_.size()) return {};
  const QString& row = objectItems_.at(object);
  // Cuts at the first colon only: "0:U-phase current" gives "U-phase current", and a later colon
  // stays part of the name. A row without a colon is returned whole.
  const int colon = row.indexOf(QLatin1Char(':'));
  return colon < 0 ? row : row.mid(colon + 1);
}

QString OscSettings::Unit(int object) const { return QString::fromUtf8(UnitOf(family_, object)); }

bool OscSettings::SpeedUnitVisible() const {
  if (family_ != Family::Servo) return false;
  // Capture mode hides channel 4, so its object must not bring up the speed unit. Whether channels
  // 1 to 3 are checked plays no part; object 3 or 4 on one of them is enough.
  const int last = captureMode() ? 3 : 4;
  for (int k = 1; k <= last; ++k)
    if (Object(k) == 3 || Object(k) == 4) return true;
  return false;
}

}  // namespace scope
