/*
 * Holds the logic behind four kinds of value editor: number, option list, bit boxes and
 * hexadecimal digit pair. Each turns a row's value text into what the editor shows and turns the
 * user's choice back into a value. For bits and digits, a layout is first built from the parameter
 * code, and for bits the model too. The same layout must then go to both the opening and the
 * closing function, since its masks or ranges govern both directions. Nothing is kept between
 * calls.
 */
#include "params/core/InverterEditors.h"

#include "params/core/InverterCodec.h"
#include "params/core/ValueScan.h"

namespace params::inverter {

// ---- numeric editor ------------------------------------------------------

namespace {

// A scaled value as a number, for comparing with limit texts.
ScannedNumber AsNumber(int64_t scaled, int decimals) {
  ScannedNumber n;
  n.negative = scaled < 0;
  int64_t mag = scaled < 0 ? -scaled : scaled;
  int64_t div = 1;
  for (int i = 0; i < decimals; ++i) div *= 10;
  n.intDigits = QString::number(mag / div);
  if (decimals > 0) {
    n.hasPoint = true;
    // Padding restores the zeros lost in the division: 1205 with two decimals gives 12 and "05",
    // not "5".
    n.fracDigits = QString::number(mag % div).rightJustified(decimals, u'0');
  }
  return n;
}

}  // namespace

// Checks typed text in two stages. Input that isn't a plain number returns with the result's
// initial check value; once it has been scanned, an early return means OutOfRange. The word is
// filled in only on success.
NumberResult CheckNumber(const QString& text, int decimals, const QString& minText, const QString& maxText) {
  NumberResult r;
  if (text.isEmpty() || IsNoValueText(text)) return r;
  if (decimals < 0 || decimals > 3) decimals = 0;
  // Signs and blanks are refused here, though ParseText accepts them, so the scaled value can't be
  // negative. Without decimals a point is refused as well.
  for (QChar c : text)
    if (!IsAsciiDigit(c) && !(decimals > 0 && c == u'.')) return r;
  const auto scanned = ScanNumber(text, decimals > 0);
  if (!scanned) return r;  // "." alone, two points
  const auto v = Scaled(*scanned, decimals);
  r.check = NumberCheck::OutOfRange;
  if (!v || *v > 65535) return r;
  if (decimals > 0) {
    // The limits are compared with the rounded value, the one that would be stored. With one
    // decimal and a maximum of 6553, "6553.04" rounds to 6553.0 and passes, while "6553.05" rounds
    // to 6553.1 and fails.
    const ScannedNumber rounded = AsNumber(*v, decimals);
    if (Compare(rounded, LeadingNumber(minText)) < 0 || Compare(rounded, LeadingNumber(maxText)) > 0) return r;
    r.text = FormatWord(static_cast<uint16_t>(*v), decimals);
  } else {
    if (*v < LeadingInteger(minText) || *v > LeadingInteger(maxText)) return r;
    // A whole number keeps the text as typed, so "007" stays "007" with word 7; the branch above
    // rewrites the text with its full decimals.
    r.text = text;
  }
  r.check = NumberCheck::Ok;
  r.word = static_cast<uint16_t>(*v);
  return r;
}

bool IsAlwaysReportedSlot(int slot) { return slot == 0 || slot == 1 || slot == 8; }

// ---- option-list editor --------------------------------------------------

QStringList OptionTexts(const OptionList& list, const QStringList& pageTexts, uint8_t language) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(list.items.size()));
  for (const OptionItem& it : list.items) {
    if (it.row >= 0) {
      // A row beyond the loaded page adds an empty string instead of being skipped, so positions
      // still match the indexes used by OptionSelection and OptionValue.
      out.append(it.row < pageTexts.size() ? pageTexts[it.row] : QString());
    } else {
      out.append(language == 0 ? it.zh : it.en);
    }
  }
  return out;
}

int OptionSelection(const OptionList& list, const QString& valueText) {
  const auto count = static_cast<int>(list.items.size());
  const auto v = ScanInteger(valueText, INT32_MIN, INT32_MAX);
  int index = list.min;
  // Entries count up from min: in a list 1..6 the text "2" selects index 1. OptionValue adds min
  // again to reverse this.
  if (v && *v >= list.min && *v <= list.max) index = static_cast<int>(*v) - list.min;
  return index >= 0 && index < count ? index : -1;
}

std::optional<int> OptionValue(const OptionList& list, int selectedIndex) {
  if (list.items.empty() || selectedIndex < 0 || selectedIndex >= static_cast<int>(list.items.size()))
    return std::nullopt;
  const int value = selectedIndex + list.min;
  // Guards against a list with more entries than its range has values; the surplus entries give no
  // value.
  if (value < list.min || value > list.max) return std::nullopt;
  return value;
}

// ---- bit editors ---------------------------------------------------------

namespace {

// Both ends are included, so Bits(0, 2) is 7. A range with from above to gives 0.
uint32_t Bits(int from, int to) {
  uint32_t m = 0;
  for (int b = from; b <= to; ++b) m |= 1u << b;
  return m;
}

BitLayout Kind3(uint16_t model) {
  BitLayout l;
  l.textKey = QStringLiteral("IPARASET3");
  l.textRows = 42;
  l.noValueIsEdit = false;
  l.boxes.resize(13);
  for (int b = 0; b < 13; ++b) {
    BitBox& box = l.boxes[static_cast<size_t>(b)];
    switch (model) {
      case 103:
      // The rows come in two runs: bits 0..8 take rows 2..10 and bits 9..12 take rows 15..18.
      case 104: box.row = b <= 8 ? 2 + b : 15 + (b - 9); break;
      case 105:
        box.row = b <= 9 ? 19 + b : -1;
        box.visible = b <= 9;
        break;
      case 106: box.row = 29 + b; break;
      case 107:
        box.row = b <= 8 ? 2 + b : -1;
        box.visible = b <= 8;
        // Bit 6 has no page row on this model and shows a fixed text, but it stays visible and
        // within both masks.
        if (b == 6) {
          box.row = -1;
          box.zh = QStringLiteral("64:保留");
          box.en = QStringLiteral("64:Reserve");
        }
        break;
      default: box.row = 2 + b; break;
    }
  }
  // These masks cover exactly the boxes left visible above, so a change to one model's visibility
  // needs the matching change here.
  l.setMask = l.readMask = model == 107 ? Bits(0, 8) : model == 105 ? Bits(0, 9) : Bits(0, 12);
  return l;
}

BitLayout Kind4(const QString& code, uint16_t model) {
  BitLayout l;
  l.textKey = QStringLiteral("IPARASET4");
  l.textRows = 59;
  const bool f340 = code == u"F340";
  // Base row of the text block: the label sits at c and box b at c + 1 + b. F340 on model 103 has
  // its label in row 32 and bit 0 in row 33.
  int c = 1;
  if (code == u"F132") c = model == 200 ? 11 : (model == 103 || model == 104) ? 41 : 21;
  if (f340 && model != 200) c = 32;
  l.labelRow = c;
  l.boxes.resize(10);
  for (int b = 0; b < 10; ++b) {
    BitBox& box = l.boxes[static_cast<size_t>(b)];
    // Model 105 takes its box texts from rows 52..58 for every code, while its label still comes
    // from row c.
    if (model == 105) {
      box.row = b <= 6 ? 52 + b : -1;
    } else if (b <= 6 || (b == 7 && model != 107)) {
      box.row = c + 1 + b;
      if (model == 107 && b == 5) {
        box.row = -1;
        box.zh = QStringLiteral("32:保留");
        box.en = QStringLiteral("32:Reserve");
      }
    } else if (b >= 8 && (model == 200 || (model != 105 && model != 107 && !f340))) {
      box.row = c + 1 + b;
    }
  }
  // The first matching branch wins, so the model 105, 107 and 200 rules take precedence over the
  // general F340 ones.
  uint32_t hidden = 0;
  if (model == 105) hidden = Bits(7, 9);
  else if (model == 107) hidden = f340 ? Bits(4, 9) : Bits(7, 9);
  else if (model == 200) hidden = Bits(9, 9);
  else if (f340 && (model == 101 || model == 104)) hidden = Bits(6, 9);
  else if (f340) hidden = Bits(8, 9);
  else if (model == 101 && code == u"F132") hidden = Bits(8, 8);
  for (int b = 0; b < 10; ++b) l.boxes[static_cast<size_t>(b)].visible = !(hidden & (1u << b));

  const bool narrow = model == 105 || model == 107;
  // Masks are set apart from visibility, and a hidden box may still be in them: F132 on model 101
  // hides box 8, yet both masks include bit 8.
  l.setMask = Bits(0, 6);
  if (!narrow) l.setMask |= Bits(7, 7);
  if (!narrow && (model == 200 || !f340)) l.setMask |= Bits(8, 8);
  if (!f340 && !narrow && model != 200) l.setMask |= Bits(9, 9);

  if (model == 200) l.readMask = Bits(0, 8);
  else if (narrow) l.readMask = Bits(0, 6);
  else if (model == 104 && f340) l.readMask = Bits(0, 5);
  else l.readMask = f340 ? Bits(0, 7) : Bits(0, 9);
  return l;
}

BitLayout Kind5(const QString& code, uint16_t model) {
  BitLayout l;
  l.textKey = QStringLiteral("IPARASET5");
  l.textRows = 9;
  l.boxes.resize(4);
  if (code == u"FF09") {
    for (int b = 0; b < 4; ++b) l.boxes[static_cast<size_t>(b)].row = 2 + b;
    l.setMask = l.readMask = Bits(0, 3);
  } else if (code == u"F360") {
    for (int b = 0; b < 3; ++b) l.boxes[static_cast<size_t>(b)].row = 6 + b;
    if (model == 107) {
      l.boxes[1].row = -1;
      l.boxes[1].zh = QStringLiteral("2:保留");
      l.boxes[1].en = QStringLiteral("2:Reserve");
    }
    // The layout always has four boxes; F360 uses three, so the last is hidden and bit 3 is left
    // out of the masks.
    l.boxes[3].visible = false;
    l.setMask = l.readMask = Bits(0, 2);
  } else {
    l.setMask = l.readMask = Bits(0, 3);
  }
  return l;
}

}  // namespace

BitLayout BitLayoutFor(int kind, const QString& code, uint16_t model) {
  switch (kind) {
    case 3: return Kind3(model);
    case 4: return Kind4(code, model);
    case 5: return Kind5(code, model);
    default: return {};
  }
}

// A missing value opens with no box checked. Bits outside setMask are dropped at this point and
// don't reach the editor.
uint32_t CheckedBitsAtOpening(const BitLayout& layout, const QString& valueText) {
  const int64_t v = IsNoValueText(valueText) ? 0 : LeadingInteger(valueText);
  return static_cast<uint32_t>(v & 0xFFFF) & layout.setMask;
}

// Bits outside readMask come back as 0; they are not carried over from the old value.
uint16_t ComposeBits(const BitLayout& layout, uint32_t checked) {
  return static_cast<uint16_t>(checked & layout.readMask & 0xFFFFu);
}

// ---- digit editor --------------------------------------------------------

DigitLayout DigitLayoutFor(const QString& code) {
  DigitLayout l;
  // The row lists and the ranges have to agree: FE00 has three x texts for 0..2 and four y texts
  // for 0..3. Any other code gets a layout without rows.
  if (code == u"F914") {
    l.labelYRow = 1;
    l.labelXRow = 2;
    l.xRows = {3, 4};
    l.yRows = {5, 6};
  } else if (code == u"FE00") {
    l.labelYRow = 7;
    l.labelXRow = 8;
    l.xRows = {9, 10, 11};
    l.xMax = 2;
    l.yRows = {12, 13, 14, 15};
    l.yMax = 3;
  }
  return l;
}

DigitSelection DigitSelectionFor(const DigitLayout& l, const QString& valueText) {
  const int64_t v = IsNoValueText(valueText) ? 0 : LeadingInteger(valueText);
  // The text is decimal but packs two base-16 digits, x low and y high: "18" gives x 2 and y 1,
  // and DigitValue(l, 2, 1) makes 18 again. y isn't cut to one digit, so a large value can fall
  // outside its range.
  const int64_t x = v % 16, y = v / 16;
  auto pick = [](int64_t digit, int lo, int hi, size_t entries) {
    // An axis without texts counts as having one entry, which keeps index 0 valid. A digit outside
    // its range falls back to lo.
    const int count = entries == 0 ? 1 : static_cast<int>(entries);
    const int index = digit < lo || digit > hi ? lo : static_cast<int>(digit);
    return index < count ? index : -1;
  };
  return {pick(x, l.xMin, l.xMax, l.xRows.size()), pick(y, l.yMin, l.yMax, l.yRows.size())};
}

std::optional<uint8_t> DigitValue(const DigitLayout& l, int xIndex, int yIndex) {
  if (xIndex < l.xMin || xIndex > l.xMax || yIndex < l.yMin || yIndex > l.yMax) return std::nullopt;
  // Index and digit are the same number here. FE00 reaches at most 3 * 16 + 2 = 50, which fits the
  // byte.
  return static_cast<uint8_t>(yIndex * 16 + xIndex);
}

}  // namespace params::inverter
