#pragma once
// Values of PLC data points: the program's own conversion between decimal
// numbers and the 32-bit single-precision pattern that floating-point points
// carry in two registers, the decoding of a read reply per data type, the
// texts a point shows, and the check and preparation of a value to write.
//
// The conversions keep their fixed rules (truncation, no rounding) because
// PLC programs and stored lists rely on the patterns they produce:
// 0.1 -> 3DCCCCC0, 12.34 -> 414570A3, -273.15 -> C3889333.

#include "core/PlcItems.h"
#include "platform/MessageService.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace monitor {

// Data types by their texts (either language).
enum class PlcValueType { Bool, U16, S16, U32, S32, Float, Other };
PlcValueType PlcValueTypeOf(const QString& dataTypeText);
bool IsPlcMakerModel(uint16_t model);  // 300-303

// ---------------------------------------------------------------------------
// Pattern <-> value
// ---------------------------------------------------------------------------

// The value of a pattern given as four bytes, most significant first:
// (-1)^s * 1.m * 2^(e-127), exact for magnitudes of 0.5 and above, below
// that truncated to a multiple of 2^-24 (so magnitudes below 2^-24 and every
// e = 0 give 0, keeping the sign: 80000000 gives -0.0). Exponent 255 gives
// +-infinity (mantissa 0) or NaN.
double PlcFloatFromBytes(uint8_t msb, uint8_t b2, uint8_t b1, uint8_t lsb);
double PlcFloatFromPattern(uint32_t pattern);

// The pattern of a value, as a signed 32-bit integer: 0 and -0 give 0; the
// integer part's binary digits followed by at most 23 fraction places
// (doubling; the places stop once the remainder is at most 1e-7), cut to 23
// mantissa bits. Values below 1 keep at most 23 binary places in all, so a
// non-zero magnitude below 2^-23 gives 0. Magnitudes of 2^128 and above give
// the infinity pattern with the value's sign, NaN the pattern 7FC00000.
int32_t PlcFloatToBits(double value);

// Whether a value has a finite pattern (finite, magnitude below 2^128).
bool FitsPlcFloat(double value);

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

// The float display rule: `valueText` holds a pattern as a decimal integer
// (leading white space, optional sign, digits; only its low 32 bits count;
// no digits read as 0). Decimals "1", "2", "3" show the value with that many
// places ("%.1f" ...); any other decimals text shows the value truncated
// toward zero as a whole number. Exponent 255 shows "Inf", "-Inf" or "NaN".
QString PlcFloatDisplay(const QString& valueText, const QString& decimals);

// A signed register value shown with `decimals` places: the register divided
// by 10^decimals, exactly ("-5" with "1" gives "-0.5"). Decimals other than
// "1".."3" show the register as it is.
QString PlcScaledRegisterText(int32_t value, const QString& decimals);

// The value text of a read reply (byte 1 the function code, the data from
// byte 3) for a data type and model:
//   BOOL                bit 0 of b3, "0" or "1"
//   32-bit unsigned     b5 b6 b3 b4 (the second register is the high word), unsigned
//   32-bit signed       the same 32 bits, signed
//   16-bit unsigned     b3 b4, unsigned
//   float, 300-303      the same 32 bits as the 32-bit types, signed (the pattern text)
//   any other           b3 b4 when b1 is 3 or 4, else b3 alone, as a signed 16-bit value
// nullopt when the reply is too short for the type.
std::optional<QString> DecodePlcReply(std::span<const uint8_t> reply, const QString& dataType, uint16_t model);

// The text a point shows for a decoded value text: floating-point points of
// model 500 (one register) show the signed register / 10^decimals; those of
// the other models the float display rule; other types the text unchanged.
QString PlcShownValue(const QString& decoded, const _Struct_PLCARRAY& point, uint16_t model);

// Decoding and the shown text in one step (a scan pass, Read once).
std::optional<QString> PlcReadValueText(std::span<const uint8_t> reply, const _Struct_PLCARRAY& point,
                                        uint16_t model);

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

enum class PlcWriteCheck {
  Ok,
  ReadOnly,       // not written; the transfer skips the point
  EmptyValue,     // "请输入数值！"
  InputArea,      // I or AI of models 300-303: " I/AI区不支持写操作！"
  OutOfRange,     // not a number, a fraction for a whole-number type, outside
                  // minimum..maximum, a limit that is no number, or beyond the
                  // single range: name + " 设置超限,请重新输入！"
};

struct PlcWriteValue {
  PlcWriteCheck check = PlcWriteCheck::Ok;
  // The text to send (Ok only): the typed text in its normalised form, for
  // floating-point points of models 300-303 the "%d" text of the pattern.
  QString text;
};

// Checks and prepares `typed` (the text of the value cell) for `point`
// without changing anything. The typed text is normalised (one leading "-",
// no leading zeros) and compared with the point's minimum and maximum as
// whole numbers; whole-number types take integers only.
PlcWriteValue PreparePlcWrite(const _Struct_PLCARRAY& point, const QString& typed, uint16_t model);

// The message of a refused check (`name`: the point's name).
msg::Bilingual PlcWriteMessage(PlcWriteCheck check, const QString& name);

}  // namespace monitor
