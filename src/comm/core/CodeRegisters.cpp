/*
 * Turns parameter codes into register addresses, and servo addresses back into codes. Inverter
 * codes are read by character position, while servo codes are parsed by prefix into a candidate
 * address. ServoRegisterCode then writes that address out again, and the candidate stands only if
 * both texts are equal, so the range table there decides which servo codes exist. The
 * narrow-string overloads widen their text and use the same rules.
 */
#include "comm/core/CodeRegisters.h"

namespace comm {

namespace {

bool Digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The number of 1 to 5 decimal digits; nullopt for anything else.
std::optional<int> Digits(std::u16string_view t) {
  // Five digits keep n at 99999 or less, so neither this sum nor the offsets added by
  // ServoCodeRegister can overflow an int.
  if (t.empty() || t.size() > 5) return std::nullopt;
  int n = 0;
  for (char16_t c : t) {
    if (!Digit(c)) return std::nullopt;
    n = n * 10 + (c - u'0');
  }
  return n;
}

std::u16string Padded(int v, std::size_t width) {
  std::u16string s;
  // Runs at least once so that 0 yields a digit. The width is a minimum: 7 at width 3 gives "007",
  // 1799 stays "1799".
  do {
    s.insert(s.begin(), static_cast<char16_t>(u'0' + v % 10));
    v /= 10;
  } while (v > 0);
  if (s.size() < width) s.insert(0, width - s.size(), u'0');
  return s;
}

std::u16string Widen(std::string_view code) {
  std::u16string w;
  w.reserve(code.size());
  // Bytes above ASCII stay distinct from every code character.
  for (char c : code) w.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return w;
}

}  // namespace

std::optional<uint16_t> InverterCodeRegister(std::u16string_view c) {
  if (c.size() != 4 || !Digit(c[2]) || !Digit(c[3])) return std::nullopt;
  const int low = (c[2] - u'0') * 10 + (c[3] - u'0');
  if (c[0] == u'H' && c[1] == u'0') return static_cast<uint16_t>(0x4300 | low);
  if (c[0] != u'F') return std::nullopt;
  int group;
  if (Digit(c[1])) group = c[1] - u'0';
  else if (c[1] >= u'A' && c[1] <= u'F') group = c[1] - u'A' + 10;
  else return std::nullopt;
  // The digits reach at most 99 (0x63), so they never spill into the group's byte.
  return static_cast<uint16_t>(group << 8 | low);
}

std::optional<uint16_t> InverterCodeRegister(std::string_view code) { return InverterCodeRegister(std::u16string_view(Widen(code))); }

std::u16string ServoRegisterCode(uint16_t a) {
  if (a <= 599) return u"Po" + Padded(a, 3);
  if (a <= 649) return u"Ho" + Padded(a - 600, 3);
  if (a <= 699) return u"Ho" + Padded(a - 550, 3);
  if (a <= 749) return u"Ho" + Padded(a - 500, 3);
  if (a <= 799) return u"Ho" + Padded(a - 450, 3);
  if (a <= 899) return u"So-" + Padded(a - 800, 2);
  if (a >= 1000 && a <= 1199) return u"PL" + Padded(a - 1000, 3);
  if (a >= 1200 && a <= 2999) return u"ECAM" + Padded(a - 1200, 3);
  if (a >= 3000 && a <= 4999) return u"PLC" + Padded(a - 3000, 3);
  // Reached for 900-999 and for 5000 and above.
  return {};
}

std::optional<uint16_t> ServoCodeRegister(std::u16string_view c) {
  auto starts = [&c](std::u16string_view p) { return c.substr(0, p.size()) == p; };
  std::optional<int> a;
  if (c.size() == 5 && starts(u"Po")) {
    a = Digits(c.substr(2));
  } else if (c.size() == 5 && starts(u"Ho")) {
    if (const auto n = Digits(c.substr(2))) {
      // Numbers between the bands, such as 50, leave the address unset.
      if (*n <= 49) a = *n + 600;
      else if (*n >= 100 && *n <= 149) a = *n + 550;
      else if (*n >= 200 && *n <= 249) a = *n + 500;
      else if (*n >= 300 && *n <= 349) a = *n + 450;
    }
  } else if (c.size() == 5 && starts(u"So-")) {
    if (const auto n = Digits(c.substr(3))) a = *n + 800;
  } else if (starts(u"PLC")) {
    if (const auto n = Digits(c.substr(3))) a = *n + 3000;
  } else if (c.size() == 5 && starts(u"PL")) {
    if (const auto n = Digits(c.substr(2))) a = *n + 1000;
  } else if (starts(u"ECAM")) {
    if (const auto n = Digits(c.substr(4))) a = *n + 1200;
  }
  // Tested before narrowing, since "PLC99999" gives 102999.
  if (!a || *a > 0xFFFF) return std::nullopt;
  const auto address = static_cast<uint16_t>(*a);
  // Only the code's own text: "PLC0001" or a number past the group's end
  // names no register.
  if (ServoRegisterCode(address) != c) return std::nullopt;
  return address;
}

std::optional<uint16_t> ServoCodeRegister(std::string_view code) { return ServoCodeRegister(std::u16string_view(Widen(code))); }

}  // namespace comm
