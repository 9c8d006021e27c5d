#pragma once
// The register of a parameter code: one rule for each product line, which
// the setting pages, the parameter lists and the copy stick all map their
// codes through.

#include <QStringView>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace comm {

// An inverter code: "F" + group (0-9, A-F) + two decimal digits is the
// group in the high byte and the digits in the low one ("FA23" 0x0A17);
// "H0" + two decimal digits is 0x43 and the digits ("H009" 0x4309).
// Capitals only; nullopt for a code of another form.
std::optional<uint16_t> InverterCodeRegister(std::u16string_view code);
std::optional<uint16_t> InverterCodeRegister(std::string_view code);
inline std::optional<uint16_t> InverterCodeRegister(QStringView code) {
  return InverterCodeRegister(std::u16string_view(code.utf16(), static_cast<std::size_t>(code.size())));
}

// A servo code, exactly as ServoRegisterCode writes it:
//   "Po" nnn            0-599      nnn
//   "Ho" nnn            600-799    000-049, 100-149, 200-249, 300-349 in
//                                  bands of 50 ("Ho001" 601, "Ho100" 650)
//   "So-" nn            800-899    800 + nn
//   "PL" nnn            1000-1199  1000 + nnn
//   "ECAM" nnn(n)       1200-2999  1200 + n
//   "PLC" nnn(n)        3000-4999  3000 + n
// nullopt for any other text (a wrong width, a gap between the bands).
std::optional<uint16_t> ServoCodeRegister(std::u16string_view code);
std::optional<uint16_t> ServoCodeRegister(std::string_view code);
inline std::optional<uint16_t> ServoCodeRegister(QStringView code) {
  return ServoCodeRegister(std::u16string_view(code.utf16(), static_cast<std::size_t>(code.size())));
}

// The servo code of a register; empty for a register outside the table.
std::u16string ServoRegisterCode(uint16_t address);

}  // namespace comm
