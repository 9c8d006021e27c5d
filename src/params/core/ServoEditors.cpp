/*
 * Works out, free of widgets, what the servo editors offer, preselect and accept. A code is looked
 * up to get its entries as row numbers into the editor's texts; the selection functions turn a
 * stored value into list indices, and the result functions turn chosen indices back into bytes.
 * Selection and result must be given the layout built for the same code and model, because the
 * layout carries the ranges and the offset between index and value. The one thing kept between
 * calls is a constant table of first rows, built on first use.
 */
#include "params/core/ServoEditors.h"

#include "params/core/ValueScan.h"

#include <QHash>

#include <algorithm>

namespace params::servo {

// ---- numeric editor ------------------------------------------------------

NumberResult CheckNumber(const QString& text, const QString& minText, const QString& maxText, int size,
                         int signedFlag) {
  // Only this dash earns NotValid. Each bare {} below returns the struct's default, which is
  // OutOfRange with value 0.
  if (text == u"—") return {NumberCheck::NotValid, 0};
  // Limits are held in 64 bits so that signed and unsigned 32-bit numbers compare correctly
  // against them.
  const int64_t min = LeadingInteger(minText), max = LeadingInteger(maxText);
  if (size == 4) {
    const auto v = ScanInteger(text, INT32_MIN, UINT32_MAX);
    if (!v || *v < min || *v > max) return {};
    return {NumberCheck::Ok, static_cast<uint32_t>(*v)};
  }
  const auto v = ScanInteger(text, -32768, 65535);
  if (!v) return {};
  bool ok;
  // With limits 65436 and 100 the minimum stands for -100. The first range then accepts -100..100
  // and the second the same negatives in unsigned form, 65436..65535. A plain min..max test would
  // accept nothing here, since min is above max.
  if (signedFlag == 1 && min > 0x7FFF) {
    ok = (*v >= min - 65536 && *v <= max) || (*v >= min && *v <= 65535);
  } else {
    ok = *v >= min && *v <= max;
  }
  if (!ok) return {};
  // The mask brings both spellings to one word: -50 and 65486 both end as 0xFFCE, with the upper
  // bytes 0.
  return {NumberCheck::Ok, static_cast<uint32_t>(*v) & 0xFFFFu};
}

namespace {

// First option rows: "code row", or per model "code m0=a m1=b m2=c", or by
// version "code v111<a>=b" (below 111: a, else b).
constexpr char16_t kFirstRows[] = uR"(
So-06 3
So-07 m0=5 m1=171 m2=237
So-09 m0=8 m1=177 m2=240
So-15 v111<45>=216
So-17 47
So-18 47
So-19 49
So-61 49
So-25 275
So-26 58
So-28 61
So-30 63
So-33 65
So-34 67
So-38 69
So-39 71
So-41 74
So-43 76
So-50 78
So-51 80
So-56 235
Po004 v111<82>=223
Po008 84
Po011 88
Po100 90
Po112 92
Po125 94
Po127 98
Po130 100
Po203 107
Po210 m0=109 m1=168
Po216 112
Po229 114
Po245 220
Po338 118
Po339 120
Po341 123
Po342 125
Po376 127
Po382 130
Po406 132
Po427 134
Po428 136
Po429 136
Po501 138
Po502 140
Po503 142
Po504 145
Po505 151
Ho345 230
PL017 153
PL170 155
PL174 157
PL180 159
PL199 159
PL021 162
PL121 164
So-49 166
)";

// A line of the table fills one of the three forms; -1 marks a form or a model that has no row.
struct FirstRow {
  int plain = -1;
  int byModel[3] = {-1, -1, -1};
  int below111 = -1, from111 = -1;
};

// The function-local static is parsed once, on the first call, and the reference stays good for
// the rest of the program.
const QHash<QString, FirstRow>& FirstRows() {
  static const QHash<QString, FirstRow> rows = [] {
    QHash<QString, FirstRow> h;
    const QString text = QString::fromUtf16(kFirstRows);
    for (QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
      const auto f = line.split(u' ', Qt::SkipEmptyParts);
      FirstRow r;
      for (qsizetype i = 1; i < f.size(); ++i) {
        const QStringView t = f[i];
        if (t.startsWith(u'm')) {
          // "m1=171" gives index 1 and row 171. The digit indexes byModel directly, so a table
          // line may only use m0, m1 and m2.
          r.byModel[t.mid(1, 1).toInt()] = t.mid(3).toInt();
        } else if (t.startsWith(u"v111<")) {
          // In "v111<45>=216" the '>' sits at position 7: the text from 5 up to it is 45, and the
          // text from two past it is 216.
          const qsizetype gt = t.indexOf(u'>');
          r.below111 = t.mid(5, gt - 5).toInt();
          r.from111 = t.mid(gt + 2).toInt();
        } else {
          r.plain = t.toInt();
        }
      }
      h.insert(f[0].toString(), r);
    }
    return h;
  }();
  return rows;
}

}  // namespace

// Tries the plain row, then the version pair, then the model. So-15 starts at row 45 for version
// 110 and at 216 from version 111 on. The model is tested against 2 before it indexes the array,
// so a higher one gets no list.
std::optional<int> OptionFirstRow(const QString& code, uint16_t model, uint16_t version) {
  const auto it = FirstRows().constFind(code);
  if (it == FirstRows().cend()) return std::nullopt;
  if (it->plain >= 0) return it->plain;
  if (it->below111 >= 0) return version < 111 ? it->below111 : it->from111;
  if (model <= 2 && it->byModel[model] >= 0) return it->byModel[model];
  return std::nullopt;
}

// Rows are laid out from value 0, not from the minimum, so that a list index equals the value.
// First row 47 with limits 1..3 gives rows 47..50; value 2 selects index 2, and value 9 falls back
// to index 1.
OptionSetup OptionSetupFor(int firstRow, const QString& minText, const QString& maxText, const QString& valueText) {
  OptionSetup s;
  const int64_t min = LeadingInteger(minText);
  // The cap also bounds the selection below, so a value above 999 falls back to the minimum even
  // when the limit text allows it.
  const int64_t max = std::min<int64_t>(LeadingInteger(maxText), 999);
  for (int64_t v = 0; v <= max; ++v) s.rows.push_back(firstRow + static_cast<int>(v));
  const int64_t v = LeadingInteger(valueText);
  const int64_t index = v >= min && v <= max ? v : min;
  // The minimum itself may lie outside the rows, for example when it is negative or the list is
  // empty, hence the second range check.
  s.selected = index >= 0 && index < static_cast<int64_t>(s.rows.size()) ? static_cast<int>(index) : -1;
  return s;
}

// ---- composite editors ---------------------------------------------------

namespace {

// Rows must be given one per value in ascending order, since an entry is found by its position.
Combo Rows(int min, int max, std::initializer_list<int> rows) {
  Combo c{min, max, {}};
  for (int r : rows) c.items.push_back({r, {}});
  return c;
}
// Gives consecutive values consecutive rows: Run(2, 8, 30) holds seven entries, rows 30 to 36.
Combo Run(int min, int max, int firstRow) {
  Combo c{min, max, {}};
  for (int v = min; v <= max; ++v) c.items.push_back({firstRow + (v - min), {}});
  return c;
}
// The range is 0..1 but there is one blank entry, so a byte of 1 has nothing to select and ends as
// -1.
Combo Empty01() { return Combo{0, 1, {ComboItem{-1, QString()}}}; }

// The number is read from position 2, so the prefix has to be two characters; the length of five
// leaves three for the number.
bool InRun(const QString& code, const char* prefix, int from, int to) {
  if (!code.startsWith(QLatin1String(prefix)) || code.size() != 5) return false;
  bool ok = false;
  const int n = code.mid(2).toInt(&ok);
  return ok && n >= from && n <= to;
}

}  // namespace

TwoParamLayout TwoParamLayoutFor(const QString& code, uint16_t model) {
  TwoParamLayout l;
  // A model above 2 gets the layouts of model 0.
  const int m = model <= 2 ? model : 0;
  if (code == u"Po001") {
    l.high = Rows(0, 1, {3, 4});
    l.low = m == 2 ? Rows(0, 1, {5, 6}) : Run(0, 22, 5);
    l.highLabel = 1, l.lowLabel = 2;
  } else if (code == u"Po348") {
    l.high = Run(2, 8, 30);
    l.low = Rows(0, 1, {37, 38});
    l.highLabel = 28, l.lowLabel = 29;
    // The values start at 2 while list indices start at 0, so value 5 sits at index 3.
    l.highOffset = 2;
  } else if (code == u"Po388") {
    l.high = Rows(0, 1, {41, 42});
    l.low = Rows(0, 1, {43, 44});
    l.highLabel = 39, l.lowLabel = 40;
  } else if (InRun(code, "Po", 407, 414)) {
    l.high = Rows(0, 1, {47, 48});
    l.low = m == 0 ? Run(0, 33, 49) : m == 1 ? Run(0, 35, 128) : Run(0, 35, 181);
    l.highLabel = 45, l.lowLabel = 46;
  } else if (InRun(code, "Po", 421, 425)) {
    l.high = Rows(0, 1, {85, 86});
    l.low = m == 0 ? Run(0, 14, 87) : m == 1 ? Run(0, 16, 164) : Run(0, 13, 217);
    l.highLabel = 83, l.lowLabel = 84;
  } else if (InRun(code, "PL", 130, 133)) {
    l.high = Rows(0, 1, {104, 105});
    // The third entry has its own row per code: 108 for PL130, up to 111 for PL133.
    l.low = Rows(0, 2, {106, 107, 108 + (code.mid(2).toInt() - 130)});
    l.highLabel = 103, l.lowLabel = 102;
  } else if (code == u"PL160" || code == u"PL165") {
    l.high = Rows(0, 1, {116, code == u"PL160" ? 117 : 118});
    l.low = Rows(0, 1, {114, 115});
    l.highLabel = 112, l.lowLabel = 113;
  } else if (code == u"Po505") {
    l.high = l.low = Rows(0, 1, {122, 123});
    l.highLabel = 120, l.lowLabel = 121;
  } else if (code == u"So-58") {
    l.high = l.low = Rows(0, 1, {126, 127});
    l.highLabel = 124, l.lowLabel = 125;
  } else {
    l.high = l.low = Empty01();
  }
  return l;
}

// Undoes the layout's offset for the high byte. For Po348 the value 0x0501 selects indices 3 and
// 1. A high byte out of range takes index 0, already an index, while the low byte takes its
// minimum, which works because low lists have no offset.
TwoParamSelection TwoParamSelectionFor(const TwoParamLayout& l, uint32_t value) {
  const int h = (value >> 8) & 0xFF, lo = value & 0xFF;
  TwoParamSelection s;
  s.high = h < l.high.min || h > l.high.max ? 0 : h - l.highOffset;
  s.low = lo < l.low.min || lo > l.low.max ? l.low.min : lo;
  if (s.high >= static_cast<int>(l.high.items.size())) s.high = -1;
  if (s.low >= static_cast<int>(l.low.items.size())) s.low = -1;
  return s;
}

// Adds the offset back before the range test, so index 3 of Po348 gives byte 5 again. Index -1 is
// refused first; with an offset of 2 it would otherwise pass the lower steps as 1.
std::optional<Bytes> TwoParamResult(const TwoParamLayout& l, int highIndex, int lowIndex) {
  if (highIndex < 0 || lowIndex < 0) return std::nullopt;
  const int h = highIndex + l.highOffset;
  if (h < l.high.min || h > l.high.max || lowIndex < l.low.min || lowIndex > l.low.max) return std::nullopt;
  return Bytes{static_cast<uint8_t>(h), static_cast<uint8_t>(lowIndex)};
}

FourParamLayout FourParamLayoutFor(const QString& code, uint16_t model) {
  FourParamLayout l;
  const bool m2 = model == 2;
  auto labels = [&l](int d, int c, int b, int a) { l.labels = {d, c, b, a}; };
  // Fills all four digits with two-entry lists on consecutive rows: pairs(56) gives D rows 56 and
  // 57, and A rows 62 and 63.
  auto pairs = [&l](int first) {
    for (int k = 0; k < 4; ++k) l.digits[static_cast<size_t>(k)] = Rows(0, 1, {first + 2 * k, first + 2 * k + 1});
  };
  if (code == u"Po119") {
    l.digits = {Rows(0, 1, {5, 6}), Run(0, 3, 7), m2 ? Run(0, 2, 11) : Run(0, 3, 11), Rows(0, 1, {15, 16})};
    labels(1, 2, 3, 4);
  } else if (code == u"Po018") {
    // Digit D has the single value 0 with a fixed text, so a result for this code always has 0 as
    // its highest digit.
    l.digits = {Combo{0, 0, {ComboItem{-1, QStringLiteral("Null")}}}, Run(0, 5, 21), Rows(0, 1, {27, 28}),
                Rows(0, 1, {29, 30})};
    labels(17, 18, 19, 20);
  } else if (code == u"Po300") {
    l.digits = {m2 ? Combo{0, 0, {ComboItem{-1, QString()}}} : Rows(0, 1, {35, 36}), Run(0, 4, 37),
                m2 ? Run(0, 5, 42) : Run(0, 6, 42), Run(0, 2, 49)};
    labels(31, 32, 33, 34);
    l.emptyLabelD = m2;
  } else if (code == u"Po308") {
    pairs(56);
    labels(52, 53, 54, 55);
  } else if (code == u"Po374" || code == u"Po375") {
    pairs(68);
    labels(64, 65, 66, 67);
  } else if (code == u"So-44") {
    const Combo c = Rows(0, 1, {80, 81});
    l.digits = {m2 ? Combo{0, 0, {ComboItem{-1, QString()}}} : c, c, c, c};
    labels(76, 77, 78, 79);
    l.emptyLabelD = m2;
  } else if (code == u"PL000") {
    l.digits = {Run(0, 2, 86), Run(0, 3, 89), Run(0, 3, 93), Rows(0, 1, {97, 98})};
    labels(82, 83, 84, 85);
  } else if (code == u"PL100" || code == u"PL110") {
    pairs(103);
    labels(99, 100, 101, 102);
  } else if (code == u"PL101" || code == u"PL111") {
    l.digits = {Rows(0, 1, {115, 116}), Run(0, 3, 117), Run(0, 2, 121), Run(0, 2, 124)};
    labels(111, 112, 113, 114);
  } else if (code == u"PL120") {
    l.digits = {Run(0, 8, 131), Run(0, 4, 140), Run(0, 6, 145), Run(0, 2, 152)};
    labels(127, 128, 129, 130);
  } else if (code == u"So-31") {
    const Combo c = Rows(0, 1, {159, 160});
    l.digits = {c, c, c, c};
    labels(155, 156, 157, 158);
  }
  // Any other code: four empty lists 0..0, template labels.
  return l;
}

std::array<int, 4> FourParamSelectionFor(const FourParamLayout& l, uint32_t value, uint16_t model) {
  const uint32_t w = value & 0xFFFF;
  std::array<int, 4> digits;
  if (model == 2) {
    // The highest digit is not reduced modulo 10: a word of 65535 gives 65, which the range test
    // below replaces with the list's minimum.
    digits = {static_cast<int>(w / 1000), static_cast<int>(w / 100 % 10), static_cast<int>(w / 10 % 10),
              static_cast<int>(w % 10)};
  } else {
    digits = {static_cast<int>(w >> 12 & 0xF), static_cast<int>(w >> 8 & 0xF), static_cast<int>(w >> 4 & 0xF),
              static_cast<int>(w & 0xF)};
  }
  std::array<int, 4> sel{};
  for (size_t k = 0; k < 4; ++k) {
    const Combo& c = l.digits[k];
    const int index = digits[k] < c.min || digits[k] > c.max ? c.min : digits[k];
    sel[k] = index >= 0 && index < static_cast<int>(c.items.size()) ? index : -1;
  }
  return sel;
}

// Rejoins the digits in the base they were split in. Digits 1, 2, 3, 1 give 1231 on model 2, so
// bytes 4 and 207; on other models they give 0x12 and 0x31. One digit without a valid entry
// refuses the whole value.
std::optional<Bytes> FourParamResult(const FourParamLayout& l, const std::array<int, 4>& d, uint16_t model) {
  for (size_t k = 0; k < 4; ++k) {
    const Combo& c = l.digits[k];
    if (d[k] < 0 || d[k] >= static_cast<int>(c.items.size()) || d[k] < c.min || d[k] > c.max) return std::nullopt;
  }
  if (model == 2) {
    const int v = d[0] * 1000 + d[1] * 100 + d[2] * 10 + d[3];
    return Bytes{static_cast<uint8_t>(v / 256), static_cast<uint8_t>(v % 256)};
  }
  return Bytes{static_cast<uint8_t>(d[0] * 16 + d[1]), static_cast<uint8_t>(d[2] * 16 + d[3])};
}

QStringList ComboTexts(const Combo& c, const QStringList& pageTexts) {
  QStringList out;
  // A row past the end of the texts yields an empty string and is not skipped, so positions in the
  // result still match the indices.
  for (const ComboItem& it : c.items)
    out.append(it.row >= 0 ? (it.row < pageTexts.size() ? pageTexts[it.row] : QString()) : it.text);
  return out;
}

}  // namespace params::servo
