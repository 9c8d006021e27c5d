// deps: params_core
// Arbitrary texts read by every value kind of both parameter lists and the
// copy stick: the first byte picks the kind, the rest is the text (UTF-8).
// Never a crash; a text that is accepted shows again as a text that reads
// back to the same value.
#include "nobra/Records.h"
#include "params/core/InverterCodec.h"
#include "params/core/InverterEditors.h"
#include "ServoValueRoundTrip.h"
#include "params/core/ServoCodec.h"
#include "params/core/ServoEditors.h"
#include "params/core/StickTexts.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Aborts instead of using assert, so a broken rule still stops the run in a build with NDEBUG, and
// the fuzzer sees it as a crash.
void Check(bool ok) {
  if (!ok) std::abort();
}

// A refused text ends the check. For an accepted one the words are compared, not the texts, so
// different spellings of one value may pass as long as the formatted text parses to the same word.
void Inverter(const QString& text, int decimals) {
  using namespace params::inverter;
  const ParsedWord p = ParseText(text, decimals);
  if (p.status != ParseStatus::Ok) return;
  const ParsedWord back = ParseText(FormatWord(p.word, decimals), decimals);
  Check(back.status == ParseStatus::Ok && back.word == p.word);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An empty input has no selector byte to read; a single byte is enough and gives an empty text.
  if (size == 0) return 0;
  const uint8_t selector = data[0];
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  using params::servo::Kind;
  // The remainder picks the case, and some cases take a second setting from the same byte: the
  // quotient by 12, or the top bit.
  switch (selector % 12) {
    // Decimals run from 0 to 4: selector 36 has remainder 0 and quotient 3, so the text is read
    // with 3 decimals.
    case 0: Inverter(text, selector / 12 % 5); break;
    case 1: fuzzsupport::CheckServoRoundTrip(text, Kind::Unsigned16, 0); break;
    case 2: fuzzsupport::CheckServoRoundTrip(text, Kind::Signed16, 0); break;
    case 3: fuzzsupport::CheckServoRoundTrip(text, Kind::Value32, 0); break;
    case 4: fuzzsupport::CheckServoRoundTrip(text, Kind::TwoParam, 0); break;
    case 5: fuzzsupport::CheckServoRoundTrip(text, Kind::FourParam, 0); break;
    case 6: fuzzsupport::CheckServoRoundTrip(text, Kind::FourParam, 2); break;
    case 7: fuzzsupport::CheckServoRoundTrip(text, Kind::FixedDash, 0); break;
    case 8: {
      // Code texts of the copy stick.
      if (const auto a = params::stick::ServoAddressOf(text)) Check(params::stick::ServoCodeText(*a, 0) == text);
      // Both rows can be reached: selector 8 gives row 0, while 128 also has remainder 8 but has
      // the top bit set, giving 950.
      const int row = selector & 0x80 ? 950 : 0;
      // Unlike the servo check above, which wants the very same text back, this one compares
      // addresses, so the shown code may be spelled differently from the input.
      if (const auto a = params::stick::InverterAddressOf(text, 104, row))
        Check(params::stick::InverterAddressOf(params::stick::InverterCodeText(*a, 104, row, false, 0), 104, row) == a);
      break;
    }
    case 9: {
      // Stick value texts by a table of one record of each kind.
      IPARA i;
      i.code = QStringLiteral("F112");
      i.decimals = QStringLiteral("2");
      SPARA two, four;
      two.code = QStringLiteral("Po001");
      two.minimum = QStringLiteral("两参数");
      four.code = QStringLiteral("Po119");
      four.minimum = QStringLiteral("四参数");
      const params::stick::ValueTable tables[] = {params::stick::ValueTable::Inverter({i}, 200),
                                                  params::stick::ValueTable::Servo({two, four}, selector & 0x80 ? 2 : 0)};
      for (const auto& t : tables) {
        // Fa34 and Po500 have no record in either table, so codes without a match are tried too.
        for (const char* code : {"F112", "Fa34", "Po001", "Po119", "Po500"}) {
          const QString c = QString::fromLatin1(code);
          const auto p = params::stick::ParseValue(text, c, t);
          if (p.status != params::stick::ValueStatus::Ok) continue;
          const auto v = params::stick::ShowValue(p.word, c, t);
          Check(params::stick::ValueOfRow(v.text, v, c, t).word == p.word);
        }
      }
      break;
    }
    case 10: {
      // The editors' checks of typed texts.
      const auto r = params::inverter::CheckNumber(text, selector / 12 % 4, QStringLiteral("0"), QStringLiteral("6553.5"));
      // The checked text is parsed with the same decimals, 0 to 3, that the check used; selector
      // 22 gives 1.
      if (r.check == params::inverter::NumberCheck::Ok)
        Check(params::inverter::ParseText(r.text, selector / 12 % 4).word == r.word);
      // The lower bound text is larger than the upper one; 65036 is the 16-bit pattern of -500.
      const auto s = params::servo::CheckNumber(text, QStringLiteral("65036"), QStringLiteral("500"), 2, 1);
      if (s.check == params::servo::NumberCheck::Ok) Check(s.value <= 0xFFFF);
      break;
    }
    default: {
      using namespace params::inverter;
      const OptionList l = OptionListFor(QStringLiteral("F203"), 107, 0, 0);
      const int sel = OptionSelection(l, text);
      // The cast keeps the comparison signed, so that -1 counts as below the size even of an empty
      // list.
      Check(sel >= -1 && sel < static_cast<int>(l.items.size()));
      const BitLayout b = BitLayoutFor(4, QStringLiteral("F340"), 101);
      // No bit outside setMask may come back: with a mask of 0x0F, a result of 0x13 would leave
      // 0x10 and abort.
      Check((CheckedBitsAtOpening(b, text) & ~b.setMask) == 0);
      const DigitSelection d = DigitSelectionFor(DigitLayoutFor(QStringLiteral("FE00")), text);
      Check(d.x >= -1 && d.x <= 2 && d.y >= -1 && d.y <= 3);
      break;
    }
  }
  return 0;
}
