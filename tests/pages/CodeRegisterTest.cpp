// The register of a parameter code, one rule for each product line, and
// every page value: a value at its code's register names no address of its
// own, and a value that names one (a pair's word, a bit of another code's
// register) is at the rule's register of its code wherever it is a whole
// word of that code.

#include "comm/core/CodeRegisters.h"
#include "pages/catalogue/model/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

namespace {

using pages::PageDescriptor;
using pages::ValueSpec;

TEST(CodeRegisters, EachFormOfEachLine) {
  struct Case {
    const char* code;
    int inverter;  // -1: not an inverter code
    int servo;     // -1: not a servo code
  };
  const Case cases[] = {
      {"F730", 0x071E, -1}, {"F106", 0x0106, -1}, {"FC06", 0x0C06, -1}, {"FA23", 0x0A17, -1},
      {"FF99", 0x0F63, -1}, {"H009", 0x4309, -1}, {"Fa23", -1, -1},     {"FG01", -1, -1},
      {"F7G0", -1, -1},     {"H109", -1, -1},     {"Po105", -1, 105},   {"Po000", -1, 0},
      {"Po599", -1, 599},   {"Ho001", -1, 601},   {"Ho018", -1, 618},   {"Ho049", -1, 649},
      {"Ho050", -1, -1},    {"Ho100", -1, 650},   {"Ho200", -1, 700},   {"Ho349", -1, 799},
      {"So-02", -1, 802},   {"So-99", -1, 899},   {"So-5", -1, -1},     {"PL102", -1, 0x044E},
      {"PL112", -1, 0x0458}, {"PL199", -1, 1199}, {"PL200", -1, -1},    {"ECAM000", -1, 1200},
      {"ECAM1799", -1, 2999}, {"ECAM00", -1, -1}, {"PLC000", -1, 3000}, {"PLC1999", -1, 4999},
      {"PLC0001", -1, -1},  {"Po", -1, -1},       {"Po99999", -1, -1},  {"po001", -1, -1},
      {"", -1, -1},         {"AI1", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::optional<uint16_t> i = comm::InverterCodeRegister(std::string_view(c.code));
    const std::optional<uint16_t> s = comm::ServoCodeRegister(std::string_view(c.code));
    EXPECT_EQ(i ? int{*i} : -1, c.inverter);
    EXPECT_EQ(s ? int{*s} : -1, c.servo);
    EXPECT_EQ(pages::CodeAddress(c.code), c.inverter >= 0 ? c.inverter : c.servo >= 0 ? c.servo : 0);
  }
  // Every servo register of the table reads back through its code.
  for (uint32_t a = 0; a <= 0xFFFF; ++a) {
    const std::u16string code = comm::ServoRegisterCode(static_cast<uint16_t>(a));
    if (code.empty()) continue;
    ASSERT_EQ(comm::ServoCodeRegister(std::u16string_view(code)), a);
  }
}

// The addresses the pages name beside their codes, as they stand: each is
// the register of its code by the code's line, but for the few values whose
// drive keeps the code elsewhere, listed here.
TEST(CodeRegisters, EveryPageValueWithItsOwnAddressIsAtItsCodesRegister) {
  struct Elsewhere {
    std::string_view form, code;
    uint16_t address;
  };
  // The model-200 drive's torque reference channel.
  const Elsewhere elsewhere[] = {{"CIMSTCTGFormView", "FC06", 0x020C}};
  int named = 0, byCode = 0, apart = 0;
  for (const PageDescriptor* p : pages::AllPages()) {
    for (const ValueSpec& v : p->values) {
      if (v.code == nullptr || *v.code == '\0') continue;
      const uint16_t rule = pages::CodeAddress(v.code);
      if (rule == 0) continue;  // a value named by a key or caption, not a parameter code
      if (v.reg.address == 0) {
        ++byCode;
        continue;
      }
      ++named;
      const bool listed = std::any_of(std::begin(elsewhere), std::end(elsewhere), [&](const Elsewhere& e) {
        return e.form == p->formClass && e.code == v.code && e.address == v.reg.address;
      });
      if (listed) {
        ++apart;
        continue;
      }
      EXPECT_EQ(v.reg.address, rule) << p->formClass << " " << v.code;
    }
  }
  EXPECT_EQ(apart, static_cast<int>(std::size(elsewhere))) << "a listed value is gone or moved";
  EXPECT_GT(named, 50);
  EXPECT_GT(byCode, 200);
}

}  // namespace
