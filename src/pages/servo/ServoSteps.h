#pragma once
// Steps and texts shared by the servo page tables: every servo page reads
// each register with a plain read and writes it with a servo write, and a
// failed transfer says "通讯错误，请检查！".

#include "pages/engine/Locks.h"
#include "pages/engine/PageDescriptor.h"

// The range message of a code and its limits as the page writes them.
#define VELMORA_SERVO_RANGE(code, low, high)                                    \
  ::pages::Text2 {                                                              \
    code "的输入值超限，请输入" low "～" high "的数据！",                       \
        "The Value of " code " is out of range,Data Range is :" low "～" high "!" \
  }

namespace pages::servo {

// The register of a servo code "So-nn": 800 + nn.
constexpr uint16_t SoRegister(int n) { return static_cast<uint16_t>(0x0320 + n); }

// `count` registers from `address` by one plain read.
constexpr Step PlainRead(uint16_t address, int count = 1) {
  Step s = Read(address, count, Io::Plain);
  s.fail = Fail::CommError;
  return s;
}
// `count` registers from `address`, one servo write each, low address first.
constexpr Step ServoWrite(uint16_t address, int count = 1) { return Write(Io::Servo, address, count, Fail::CommError); }

}  // namespace pages::servo
