#pragma once
// The entries of the user-defined parameter list: what a typed entry
// addresses (a function code of the model's table or a status or control
// register) with the decimals its value has, and the value texts of a row
// (scaled for a write, formatted after a read) through the inverter value
// codec.
//
//   auto target = params::inverter::ResolveEntry(u"0a34", EntryUse::Download, lookup);   // FA34
//   auto value = params::inverter::ScaleUserValue(u"12.345", target->decimals);          // 1234

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace params::inverter {

enum class EntryUse { Upload, Download };

// What an entry addresses.
struct EntryTarget {
  uint16_t address = 0;
  QString decimals;  // "0".."3" (a record may carry another text)
  QString code;      // the matched function code; empty for a register entry
};

// The decimals text of a function code of the table, nullopt when the
// table has no record of exactly that code.
using CodeLookup = std::function<std::optional<QString>(const QString& code)>;

// 3 or 4 characters, each of 0-9, A-F, a-f, H, h.
bool EntrySyntaxOk(const QString& entry);

// The target of an entry, nullopt when it addresses nothing:
//  - 3 characters: the code "F" + entry ("105" is F105);
//  - 4 beginning with F or f: "F" + the last three ("f105" is F105);
//  - 4 beginning with 0: "F" + the last three, a group letter a-f in
//    capitals ("0a34" is FA34);
//    a code must be in the table exactly; its register is group character
//    (0-9, A-F) high and the last two digits as a decimal number low;
//  - uploads: the status registers "1000" to "101C" (also "101a", "101b",
//    "101c"); downloads: the control registers "2000" to "2007".
std::optional<EntryTarget> ResolveEntry(const QString& entry, EntryUse use, const CodeLookup& lookup);

// A value text of a download with the entry's decimals: digits and points
// only; integer part times 10^d plus the first d fraction digits (further
// digits dropped, missing ones 0).
enum class UserValueStatus { Ok, InvalidText, TooLarge };
struct UserValue {
  UserValueStatus status = UserValueStatus::InvalidText;
  uint16_t word = 0;
};
// Digits and points only (the character check before the entry is
// resolved); an empty text is not valid.
bool UserValueCharactersOk(const QString& text);
UserValue ScaleUserValue(const QString& text, const QString& decimals);

// A read register with the entry's decimals: "0".."3" through the codec
// (1205 with "2" is "12.05", 5 with "3" is "0.005"); any other decimals
// text shows nothing.
QString FormatUserValue(uint16_t word, const QString& decimals);

}  // namespace params::inverter
