#pragma once
// The trigger settings dialog's behaviour, free of widgets: its two variants
// (inverter, servo), the minimum sample time from F153, the unit and divisor
// of each trigger object, and the checks of the sample time and the trigger
// value when an edit loses the focus and at OK.
//
// The inverter variant shows the trigger value in the object's unit (the
// drive's value divided by the divisor) and scales it back at OK; the entry
// range is +-32000 / divisor, so the drive never gets more than +-32000.

#include "platform/MessageService.h"
#include "scope/core/CapturePlan.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace scope {

struct TriggerVariant {
  bool inverter = false;
  int textRows;         // "OSC" rows read: 65 / 81
  int titleRow;         // 57 / 67
  int firstLabelRow;    // 58 / 68 (seven labels)
  int firstObjectRow;   // 32 / 52
  int objectCount;      // 23 / 13
  int firstModeRow;     // 18 / 75
  int modeCount;        // 4 / 3
};
TriggerVariant TriggerVariantOf(CaptureFamily family);

// The trigger objects' items: the rows from firstObjectRow; in the servo
// variant objects 8 and 9 of models 1 and 2 are "8:保留" / "9:保留"
// ("8:Reserve" / "9:Reserve"). Missing rows are empty.
QStringList TriggerObjectItems(const TriggerVariant& v, const QStringList& pageTexts, uint16_t model,
                               uint8_t language);

// Divisor between the drive's value and the value shown (inverter: 100 for
// object 0, 10 for 1, 3, 7, 8, 9, 10, 13, 14, 15; 1 otherwise and for servos).
int TriggerValueDivisor(const TriggerVariant& v, int object);
// The largest magnitude that may be entered: 32000 / divisor.
int TriggerValueLimit(const TriggerVariant& v, int object);
// The tooltip of the value edit, e.g. "0.01Hz （-320～320）".
QString TriggerUnitTooltip(const TriggerVariant& v, int object);

// The minimum sample time: inverter 100000 / F153 rounded up, F153 = 800 when
// it cannot be read or reads 0; servo 1.
uint16_t MinTriggerSampleTime(const TriggerVariant& v, std::optional<uint16_t> f153);
inline constexpr uint16_t kMaxTriggerSampleTime = 3200;

class TriggerSettingsModel {
 public:
  // Opening: raises the sample time to the minimum, selects object and mode
  // (0 when beyond the variant) and shows the value in the object's unit.
  TriggerSettingsModel(CaptureFamily family, const TriggerSettings& current, std::optional<uint16_t> f153);

  const TriggerVariant& variant() const { return variant_; }
  uint16_t minSampleTime() const { return min_; }
  const TriggerSettings& settings() const { return s_; }

  // Edit texts and states.
  QString sampleTimeText;
  QString totalTimeText;  // sample time followed by "0" (inverter) or "00" (servo)
  QString valueText;
  int objectSelection = 0;
  int modeSelection = 0;
  bool valueEnabled() const;  // mode 1 .. last mode
  QString sampleTimeTooltip() const;  // "N/A （125～3200）"
  QString valueTooltip() const;

  // The check run when an edit loses the focus, over both texts. nullopt:
  // accepted (an empty text is refilled silently). Otherwise the message and
  // the edit to focus (1066 sample time, 1070 trigger value), whose text
  // shows the stored value again.
  struct Refusal {
    msg::Bilingual message;
    int focus;
  };
  std::optional<Refusal> LeaveEdit();

  // OK: stores object, mode and the value in the drive's unit. A value
  // outside the range (or no number) is refused: the message, the edit shows
  // "0" and the stored value is 0; the dialog stays open.
  struct OkResult {
    bool closed = false;
    bool modified = false;  // the project changed
    std::optional<msg::Bilingual> message;
  };
  OkResult Ok();
  // Cancel: the sample time and the drive-unit value found at opening (the
  // raise to the minimum stays).
  void Cancel();

 private:
  TriggerVariant variant_;
  TriggerSettings s_;
  uint16_t min_ = 1;
  TriggerSettings orig_;  // as opened, value in the drive's unit
};

}  // namespace scope
