/*
 * Turns a typed entry into a register address with its decimals, and the value texts of such a row
 * into register words and back. ResolveEntry checks the characters, then picks a path by length
 * and first character: function codes go through the caller's lookup, status registers are open to
 * uploads and control registers to downloads. The decimals text it returns is what ScaleUserValue
 * and FormatUserValue take afterwards. Nothing is kept between calls.
 */
#include "params/core/UserEntries.h"

#include "comm/core/CodeRegisters.h"
#include "comm/core/ModbusFrame.h"
#include "params/core/InverterCodec.h"

namespace params::inverter {

namespace {

bool EntryChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f') || u == u'H' || u == u'h';
}

bool Digit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// The code "F" + three characters: group and two decimal digits, in the table.
// The group letter may be small.
std::optional<EntryTarget> CodeTarget(const QString& three, const CodeLookup& lookup) {
  // An empty std::function throws when called, so a missing lookup counts as no match.
  if (three.size() != 3 || !lookup) return std::nullopt;
  const std::optional<uint16_t> address = comm::InverterCodeRegister(QStringView(u'F' + three.toUpper()));
  if (!address) return std::nullopt;
  // The register comes from the capital form, but the lookup gets the letter as typed: "a34" asks
  // for "Fa34", which a table holding just "FA34" does not match.
  const QString code = u'F' + three;
  const std::optional<QString> decimals = lookup(code);
  if (!decimals) return std::nullopt;
  return EntryTarget{*address, *decimals, code};
}

std::optional<EntryTarget> StatusRegister(const QString& entry) {
  // "1000".."101C" in capitals; the last three also in small letters.
  bool ok = false;
  const uint32_t value = entry.toUInt(&ok, 16);
  if (!ok || value < 0x1000 || value > 0x101C) return std::nullopt;
  const bool capitals = entry == entry.toUpper();
  // "100a" lies in the range too but is refused, since small letters pass in these three texts and
  // nowhere else.
  const bool smallTail = entry == u"101a" || entry == u"101b" || entry == u"101c";
  if (!capitals && !smallTail) return std::nullopt;
  const QString decimals = value == 0x1000 ? QStringLiteral("2") : value == 0x1002 ? QStringLiteral("1") : QStringLiteral("0");
  return EntryTarget{static_cast<uint16_t>(value), decimals, {}};
}

std::optional<EntryTarget> ControlRegister(const QString& entry) {
  // Reading entry[3] relies on ResolveEntry having ruled out every length but four.
  if (!entry.startsWith(u"200") || entry[3].unicode() < u'0' || entry[3].unicode() > u'7') return std::nullopt;
  return EntryTarget{static_cast<uint16_t>(0x2000 + (entry[3].unicode() - u'0')), QStringLiteral("0"), {}};
}

}  // namespace

bool EntrySyntaxOk(const QString& entry) {
  if (entry.size() != 3 && entry.size() != 4) return false;
  for (QChar c : entry)
    if (!EntryChar(c)) return false;
  return true;
}

std::optional<EntryTarget> ResolveEntry(const QString& entry, EntryUse use, const CodeLookup& lookup) {
  if (!EntrySyntaxOk(entry)) return std::nullopt;
  if (entry.size() == 3) return CodeTarget(entry, lookup);
  const char16_t first = entry[0].unicode();
  if (first == u'F' || first == u'f') return CodeTarget(entry.mid(1), lookup);
  if (first == u'0') {
    QString three = entry.mid(1);
    if (three[0].unicode() >= u'a' && three[0].unicode() <= u'f') three[0] = three[0].toUpper();
    return CodeTarget(three, lookup);
  }
  if (first == u'1' && use == EntryUse::Upload) return StatusRegister(entry);
  if (first == u'2' && use == EntryUse::Download) return ControlRegister(entry);
  return std::nullopt;
}

bool UserValueCharactersOk(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (!Digit(c) && c != u'.') return false;
  return true;
}

UserValue ScaleUserValue(const QString& text, const QString& decimals) {
  if (!UserValueCharactersOk(text)) return {};
  // Further fraction digits are cut, so "1.239" with "2" gives 123, not 124.
  const ParsedWord parsed = ParseText(text, RecordDecimals(decimals), /*truncate=*/true);
  switch (parsed.status) {
    case ParseStatus::Ok: return {UserValueStatus::Ok, parsed.word};
    case ParseStatus::OutOfRange: return {UserValueStatus::TooLarge, 0};
    default: return {};
  }
}

QString FormatUserValue(uint16_t word, const QString& decimals) {
  // The range check comes first so that the subtraction below yields 0 to 3.
  if (decimals.size() != 1 || decimals[0].unicode() < u'0' || decimals[0].unicode() > u'3') return {};
  return FormatWord(word, decimals[0].unicode() - u'0');
}

}  // namespace params::inverter
