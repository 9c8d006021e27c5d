#pragma once
// Shared set-up of the servo list tests: a small servo table covering the
// value kinds, groups, modes and the special codes, a servo project of
// model 0 whose drive is the fake, and image helpers.

#include "params/inverter/ListTestSupport.h"
#include "nobra/Records.h"
#include "params/servo/model/ServoBatch.h"
#include "support/Utf8.h"

#include <optional>
#include <vector>

namespace servotest {

// The fixture table, slot = index * 2 + 1 (so a count-matching project
// keeps every value in place and a remapped one must move them):
//  0 Po001 "FC"    u16 0..10          6 Po505 "FC"  two-parameter (reg 0x01F9)
//  1 Po100 "FC"    u16 0..1 (0x0064)  7 So-14 "Ass" u16, always a dash
//  2 Po200 "Speed" s16 -500..500      8 So-48 "Ass" u16 0..1 (0x0350)
//  3 Po300 "Pos"   32-bit             9 So-49 "Ass" u16 0..1
//  4 Po310 "Pos"   four-parameter    10 Po900 "Motor" read only
//  5 Po348 "Ter"   two-parameter
std::vector<SPARA> Table();
SPARA Record(const char* code, const char* group, int slot, int reg, const char* min, const char* max,
             int size = 2, int signedFlag = 0, const char* mode = "随时修改", const char* def = "0");

// Writes the values into the image at the records' slots (nullopt: no
// value), with the table's codes and count.
void SetImage(const std::vector<SPARA>& table, const std::vector<std::optional<uint32_t>>& values);
uint32_t ImageValue(int slot);

// One row of a servo batch: the parameter's code, its slot in the image, its
// register, whether it spans two registers, and the value to write.
inline params::servo::ServoEntry Entry(const char* code, int slot, int reg, bool wide = false, uint32_t value = 0) {
  params::servo::ServoEntry e;
  e.code = U(code);
  e.slot = slot;
  e.reg = reg;
  e.wide = wide;
  e.value = value;
  return e;
}

class ServoListTest : public listtest::ListTest {
 protected:
  void SetUp() override;
  // A servo project of the model.
  void NewServoProject(uint16_t model);
};

}  // namespace servotest
