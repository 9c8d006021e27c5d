#pragma once
// The built-in texts of the drives' alarm and fault codes, in Chinese and
// English, and the fault-code-to-caption-row maps of the two inverter
// models whose fault texts come from the page's language rows.
//
// Slot 0 of each table is the empty text (no fault recorded); the last slot
// is the "unidentified" text, which stands for every code beyond the table.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace monitor {

inline constexpr int kServoAlarmSlots = 39;     // codes 0..38
inline constexpr int kInverterFaultSlots = 69;  // codes 0..68

extern const std::array<std::u16string_view, kServoAlarmSlots> g_ServoAlarmTexts_CH;
extern const std::array<std::u16string_view, kServoAlarmSlots> g_ServoAlarmTexts_EG;
extern const std::array<std::u16string_view, kInverterFaultSlots> g_InverterFaultTexts_CH;
extern const std::array<std::u16string_view, kInverterFaultSlots> g_InverterFaultTexts_EG;

// Slot of a code: min(code, 38) and min(code, 68).
int ServoAlarmSlot(uint16_t code);
int InverterFaultSlot(uint8_t code);

// The text of a code in the language (0 Chinese, 1 English); nullopt for any
// other language value (the caller then leaves its text as it was).
std::optional<QString> ServoAlarmText(uint16_t code, uint8_t language);
std::optional<QString> InverterFaultText(uint8_t code, uint8_t language);

// Where the text of a fault byte comes from on models 106 and 200.
struct ModelFaultRef {
  enum class Kind { Empty, Row, NotDefined } kind = Kind::Empty;
  int row = -1;  // caption row of the page key, for Kind::Row
};

// Model 200: bytes in its ranges name caption rows 18-50, any other
// non-zero byte row 51. Model 106: bytes in its ranges name rows 82-110,
// any other non-zero byte the literal "Not defined". Byte 0 is empty.
ModelFaultRef Model200FaultRef(uint8_t code);
ModelFaultRef Model106FaultRef(uint8_t code);

// True for the models whose fault texts come from caption rows.
bool HasModelFaultRows(uint16_t model);

// The fault text of a byte on model 106 or 200, taken from the page's
// caption rows (a row the list did not deliver reads empty).
QString ModelFaultText(uint16_t model, uint8_t code, const QStringList& captionRows);

}  // namespace monitor
