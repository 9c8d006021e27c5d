/*
 * Keeps the state of the trigger settings while they are edited, with the limits and texts chosen
 * through a TriggerVariant. The trigger value lives in two units: raw when stored, divided by the
 * object's divisor while open. The constructor divides, LeaveEdit checks the edits in the shown
 * unit, and Ok multiplies back before comparing with the saved original. Ok takes the sample time
 * from the last LeaveEdit that accepted it, not from the text, so LeaveEdit has to run before it.
 */
#include "scope/core/TriggerSettingsRules.h"

#include "core/NumberText.h"
#include "scope/core/ScopeTexts.h"

#include <algorithm>

namespace scope {

namespace {

QString Range(int limit) { return QStringLiteral("（-%1～%1）").arg(limit); }

}  // namespace

TriggerVariant TriggerVariantOf(CaptureFamily family) {
  if (family == CaptureFamily::Inverter) return {true, 65, 57, 58, 32, 23, 18, 4};
  return {false, 81, 67, 68, 52, 13, 75, 3};
}

QStringList TriggerObjectItems(const TriggerVariant& v, const QStringList& pageTexts, uint16_t model,
                               uint8_t language) {
  QStringList items;
  // value() gives an empty string for a row beyond the page's texts, so the list still has
  // objectCount entries and an item's index stays the object number.
  for (int i = 0; i < v.objectCount; ++i) items.push_back(pageTexts.value(v.firstObjectRow + i));
  if (!v.inverter && (model == 1 || model == 2)) {
    // Replaced rather than removed, so that later objects keep their index; this needs at least
    // ten items.
    items[8] = language == 1 ? QStringLiteral("8:Reserve") : QStringLiteral("8:保留");
    items[9] = language == 1 ? QStringLiteral("9:Reserve") : QStringLiteral("9:保留");
  }
  return items;
}

// The stored value is the shown value times this divisor: for inverter object 0 a shown 50 is
// stored as 5000.
int TriggerValueDivisor(const TriggerVariant& v, int object) {
  if (!v.inverter) return 1;
  switch (object) {
    case 0: return 100;
    case 1:
    case 3:
    case 7:
    case 8:
    case 9:  // shown in 0.1 %, as the oscilloscope decodes it
    case 10:
    case 13:
    case 14:
    case 15: return 10;
    default: return 1;
  }
}

// Keeps the stored value within -32000..32000 whatever the unit: divisors 100, 10 and 1 give 320,
// 3200 and 32000.
int TriggerValueLimit(const TriggerVariant& v, int object) { return 32000 / TriggerValueDivisor(v, object); }

// Objects without a case keep N/A but still get a range, as inverter object 4 does with 32000.
QString TriggerUnitTooltip(const TriggerVariant& v, int object) {
  QString unit = QStringLiteral("N/A");
  if (v.inverter) {
    switch (object) {
      case 0: unit = QStringLiteral("0.01Hz"); break;
      case 1: unit = QStringLiteral("0.1A"); break;
      case 2: unit = QStringLiteral("V"); break;
      case 3: unit = QStringLiteral("0.1V"); break;
      case 7:
      case 8:
      case 9:
      case 13:
      case 14:
      case 15: unit = QStringLiteral("0.1%"); break;
      case 10: unit = QStringLiteral("0.1kW"); break;
      case 11: unit = QStringLiteral("rpm/min"); break;
      case 12: unit = QStringLiteral("℃"); break;
      default:
        if (object >= 16 && object <= 22) unit = QStringLiteral("PU");
        break;
    }
  } else {
    switch (object) {
      case 0:
      case 1:
      case 2: unit = QStringLiteral("0.1A"); break;
      case 3:
      case 4: unit = QStringLiteral("0.1rpm"); break;
      case 5: unit = QStringLiteral("V"); break;
      case 6:
      case 7: unit = QStringLiteral("%"); break;
      case 8:
      case 9: unit = QStringLiteral("0.001V"); break;
      default: break;
    }
  }
  return unit + QStringLiteral(" ") + Range(TriggerValueLimit(v, object));
}

uint16_t MinTriggerSampleTime(const TriggerVariant& v, std::optional<uint16_t> f153) {
  if (!v.inverter) return 1;
  // A missing or zero reading counts as 800, which also keeps the division below defined.
  const uint32_t d = f153 && *f153 != 0 ? *f153 : 800;
  // Rounds up: 800 gives 125, and 3000 gives 34 rather than 33.
  return static_cast<uint16_t>((100000 + d - 1) / d);
}

// min_ is computed from variant_, which relies on the class declaring variant_ first.
TriggerSettingsModel::TriggerSettingsModel(CaptureFamily family, const TriggerSettings& current,
                                           std::optional<uint16_t> f153)
    : variant_(TriggerVariantOf(family)), s_(current), min_(MinTriggerSampleTime(variant_, f153)) {
  if (s_.sampleTime < min_) s_.sampleTime = min_;
  // The value is shown in the unit of the stored object, also one beyond
  // the list (divisor 1).
  const int divisor = TriggerValueDivisor(variant_, s_.triggerObject);
  if (s_.triggerObject >= variant_.objectCount) s_.triggerObject = 0;
  if (s_.triggerMode >= variant_.modeCount) s_.triggerMode = 0;
  // Taken after the corrections above, so a raised sample time or a reset object does not by
  // itself make Ok report a change.
  orig_ = s_;
  orig_.triggerValue = current.triggerValue;
  objectSelection = s_.triggerObject;
  modeSelection = s_.triggerMode;
  // While open the value is held in the unit shown.
  s_.triggerValue = current.triggerValue / divisor;
  sampleTimeText = QString::number(s_.sampleTime);
  // Multiplies by 10 or 100 by appending zeros: 125 shows as 1250 on an inverter.
  totalTimeText = sampleTimeText + (variant_.inverter ? QStringLiteral("0") : QStringLiteral("00"));
  valueText = QString::number(s_.triggerValue);
}

bool TriggerSettingsModel::valueEnabled() const { return modeSelection > 0 && modeSelection < variant_.modeCount; }

QString TriggerSettingsModel::sampleTimeTooltip() const {
  return QStringLiteral("N/A （%1～%2）").arg(min_).arg(kMaxTriggerSampleTime);
}

QString TriggerSettingsModel::valueTooltip() const {
  const int object = objectSelection >= 0 && objectSelection < variant_.objectCount ? objectSelection : 0;
  return TriggerUnitTooltip(variant_, object);
}

// Checks the sample time first and stops there when it is empty or refused, leaving the value edit
// unchecked. An empty edit gets its last accepted number back without a message.
std::optional<TriggerSettingsModel::Refusal> TriggerSettingsModel::LeaveEdit() {
  if (sampleTimeText.isEmpty()) {
    sampleTimeText = QString::number(s_.sampleTime);
    return std::nullopt;
  }
  if (valueText.isEmpty()) {
    valueText = QString::number(s_.triggerValue);
    return std::nullopt;
  }
  sampleTimeText = StripLeadingZeros(sampleTimeText);
  const auto t = ParseIntegerText(sampleTimeText);
  if (!t || *t < min_ || *t > kMaxTriggerSampleTime) {
    sampleTimeText = QString::number(s_.sampleTime);
    msg::Bilingual b = ScopeText("", "");
    b.zh = QStringLiteral("输入值超限，请输入%1～3200的数据！").arg(min_);
    b.en = QStringLiteral("The Value is out of range,Data Range is :%1～3200!").arg(min_);
    return Refusal{b, 1066};
  }
  s_.sampleTime = static_cast<uint16_t>(*t);
  totalTimeText = sampleTimeText + (variant_.inverter ? QStringLiteral("0") : QStringLiteral("00"));
  valueText = NormalizeSignedText(valueText);
  // The limit belongs to the object selected now, not to the stored one; the clamp covers a
  // selection of -1.
  const int limit = TriggerValueLimit(variant_, std::clamp(objectSelection, 0, variant_.objectCount - 1));
  const auto v = ParseIntegerText(valueText);
  if (v && *v >= -limit && *v <= limit) {
    s_.triggerValue = static_cast<int32_t>(*v);
    return std::nullopt;
  }
  valueText = QString::number(s_.triggerValue);
  msg::Bilingual b = ScopeText("", "");
  b.zh = QStringLiteral("触发数值输入值超限，请输入-%1～%1的数据！").arg(limit);
  b.en = QStringLiteral("The Value of trigger value is out of range,Data Range is :-%1～%1!").arg(limit);
  return Refusal{b, 1070};
}

TriggerSettingsModel::OkResult TriggerSettingsModel::Ok() {
  OkResult r;
  const int object = objectSelection >= 0 && objectSelection < variant_.objectCount ? objectSelection : 0;
  const int mode = modeSelection >= 0 && modeSelection < variant_.modeCount ? modeSelection : 0;
  s_.triggerObject = static_cast<uint8_t>(object);
  s_.triggerMode = static_cast<uint8_t>(mode);
  const int limit = TriggerValueLimit(variant_, object);
  const auto v = ParseIntegerText(NormalizeSignedText(valueText));
  if (!v || *v < -limit || *v > limit) {
    // A refused value is reset to 0 in both the text and s_, and the return comes before closed is
    // set.
    valueText = QStringLiteral("0");
    s_.triggerValue = 0;
    msg::Bilingual b = ScopeText("", "");
    b.zh = QStringLiteral("触发数值输入范围为-%1～%1！请重新输入！").arg(limit);
    b.en = QStringLiteral("The input range of Trigger numerical is -%1～%1!Please input again!").arg(limit);
    r.message = b;
    return r;
  }
  // Back to the stored unit before the comparison, since orig_ holds stored values; the limit
  // check above keeps the product within 32000 either way.
  s_.triggerValue = static_cast<int32_t>(*v) * TriggerValueDivisor(variant_, object);
  r.modified = s_.sampleTime != orig_.sampleTime || s_.triggerValue != orig_.triggerValue ||
               s_.triggerObject != orig_.triggerObject || s_.triggerMode != orig_.triggerMode;
  // The new values become the original, so a later Cancel returns to these.
  if (r.modified) orig_ = s_;
  r.closed = true;
  return r;
}

// Undoes what LeaveEdit may have changed and puts the value back in its stored unit.
void TriggerSettingsModel::Cancel() {
  s_.sampleTime = orig_.sampleTime;
  s_.triggerValue = orig_.triggerValue;
}

}  // namespace scope
