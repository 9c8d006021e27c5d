#pragma once
// A new page in short: a `PageDescriptor` (formClass, textKey, rows,
// dialogTemplate) with
//   - values: Edit(id, code, field, decimals, low, high, Unit("kW")) for a
//     typed number (its tooltip "kW （0.1～1000.0）" and its range messages
//     are made from the bounds; a bound written otherwise says so once:
//     Bound(3000.0).HintWrites(0)), List(id, code, field, {entries, ...})
//     for a choice, Shown(...) for a number only read;
//   - labels: Label(id, row) / Title(id, row) of the page key's rows;
//   - uploads and downloads: Plan{button, steps} of Locks(...),
//     Do(Op::Connected), Read(address, count) / Write(io, address, count,
//     fail), Do(Op::Validate) or Do(Op::CheckRanges), Do(Op::Done);
//   - groups and cells: Group(n, row, col, title), FieldAt(value, group, row).
// Everything below serves the pages that differ from that.
//
// Setting pages as data. A page is a PageDescriptor: its form class and text key,
// its labels, its values (one control each, bound to a project field or a
// saved page text, with register, scaling, range, hint and range message),
// and its transfer plans (ordered steps over the register operations). One
// engine (SettingPage.h) runs every page; the tables live in one source per
// page and are constexpr.
//
// The kinds of values and plan steps, the threads a plan runs on, command
// and link buttons and page extensions are listed in README.md beside this
// header.
//
// Texts are UTF-8 and kept exactly as the page shows them. Where a value,
// label or plan differs by device model, the page lists one row per model
// set (Models); rows whose sets do not hold the project's model are not on
// the page for that model.
//
// Value kinds (ValueSpec; ValueCodec.h moves them between field, register
// and text):
//   - edit (Edit): a number typed; rounded, exact or whole (Parse), checked
//     against bounds that may be numbers, other values, project fields or
//     model rules; range message verbatim or made of the code and bounds;
//   - shown (Shown): a number read and shown, never validated nor written;
//   - list (List): entries of caption rows or fixed texts, by model; stores
//     the entry value or its index; fallbacks for a value no entry has;
//     shown as a drop-down or as radio buttons in a row or a column
//     (ListView);
//   - saved-text edit (Saved): a number field whose edit text is also kept
//     in g_SavedPageTexts ("-": no value yet, kept by the edit, refused by
//     Op::DashCheck);
//   - text-only value (SavedOnly): no number field, the saved text is the
//     value; only a taken text (or a read) changes it;
//   - digit (DigitAt): one digit of a register word, hexadecimal or, for the
//     models given, decimal; kept in its own field or as digit k of a word
//     field whose other digits stay as they are;
//   - register forms (Reg): a word, a byte, bits at a shift, a signed or
//     unsigned 32-bit pair, register decimals by a rule;
//   - per value: text normalisation before the parse (Normalize: leading
//     zeros, the signed form, a lone "-" as 0), tooltips with the bounds
//     filled in ("{low}", "{high}"), chosen by another value or made of a
//     caption row (HintSpec), a plan's own range message (downloadMessage),
//     visibility by model, by another value, by view, or hidden.
// A value that is not shown is never validated: the focus-loss pass, a
// plan's Op::Validate, Op::CheckRanges and Op::EmptyCheck pass it over, and
// a write takes it as stored. Op::DashCheck still refuses a written value
// whose saved text is "-", shown or not (it has no value to write).

#include "comm/core/CommTexts.h"
#include "core/LockTable.h"
#include "project/ProjectFields.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace comm {
class IRegisterLink;
class RegisterOps;
}
namespace chart {
class ChartModel;
}

namespace pages {

class SettingPage;
class PageWatch;

// A text in both languages (Chinese, English).
struct Text2 {
  const char* zh = nullptr;
  const char* en = nullptr;
  constexpr bool empty() const { return zh == nullptr && en == nullptr; }
};
// The same text in both languages.
constexpr Text2 Same(const char* text) { return Text2{text, text}; }
// A text of the communication messages' table.
constexpr Text2 Of(const commtext::Text& t) { return Text2{t.zh, t.en}; }

// The range message of a code and its limits as the pages write them.
#define VELMORA_RANGE_MESSAGE(code, low, high) \
  ::pages::Text2 { COMMTEXT_RANGE_ZH(code, low "～" high), COMMTEXT_RANGE_EN(code, " :", low "～" high) }

// Shows `t` in the program's language; an empty text shows nothing.
void Say(const Text2& t);

// What Op::Done says after a plan without a done text of its own.
inline constexpr Text2 kUploaded = Of(commtext::kUploadDoneShort);
inline constexpr Text2 kDownloaded = Of(commtext::kDownloadDonePage);

// A set of device model codes: the codes listed, or every code but them.
struct Models {
  std::array<uint16_t, 6> codes{};
  uint8_t count = 0;
  bool except = true;
  constexpr bool Has(uint16_t model) const {
    bool listed = false;
    for (uint8_t i = 0; i < count; ++i) listed = listed || codes[i] == model;
    return except ? !listed : listed;
  }
};
inline constexpr Models kAnyModel{};
inline constexpr Models kNoModel{{}, 0, false};
template <typename... C>
constexpr Models Only(C... c) {
  static_assert(sizeof...(c) <= 6);
  return Models{{static_cast<uint16_t>(c)...}, static_cast<uint8_t>(sizeof...(c)), false};
}
template <typename... C>
constexpr Models Except(C... c) {
  static_assert(sizeof...(c) <= 6);
  return Models{{static_cast<uint16_t>(c)...}, static_cast<uint8_t>(sizeof...(c)), true};
}

// What the rules of a page see: the project's model and the drive words the
// running page read into its variables (Op::ReadVariable; 0 until read).
struct PageEnv {
  uint16_t model = 0;
  std::array<uint16_t, 4> variables{};
  bool broadcast = false;  // the plan ran in the project's broadcast mode
};

// What the control of a value is.
enum class Kind : uint8_t {
  Edit,      // a number typed by the user
  List,      // a drop-down list; the value is its entry's value (or index)
  ReadOnly,  // a number shown, never validated nor written
};

// How a number is shown.
enum class Format : uint8_t {
  Fixed,     // "%d" without decimals, else "%.1f", "%.2f", "%.3f"
  Shortest,  // up to 15 significant digits ("%.15g": 15.0 shows as 15)
};

// How an edit's text becomes a number. A text that is not a number is
// always refused with the range message.
enum class Parse : uint8_t {
  Round,    // rounded half up to the value's decimals (an integer without)
  Exact,    // taken as typed; the register value is rounded when written
  Integer,  // whole numbers only
};

// Where the value lives: a number field of the project; the edit text of a
// saved-text value is also kept in g_SavedPageTexts[savedText] ("-": no
// value read yet). A hand-made page model whose values are not project
// fields binds a value to an entry of its descriptor's `access` table.
// A text-only value has no number field: its saved text is the value
// (ValueSpec::SavedOnly).
struct Binding {
  project::FieldId field{};
  int8_t savedText = -1;
  int8_t access = -1;  // PageDescriptor::access index; -1: the field
  bool textOnly = false;  // the value is g_SavedPageTexts[savedText] alone
  bool local = false;     // kept by the page model itself (lamp words, page flags); no field
};

// How a hand-made model reads and stores a value (its own members).
struct Access {
  std::function<double()> get;
  std::function<void(double)> set;
};

// Where the value goes in the drive. An integer field holds the value times
// 10^decimals (the shown decimals); a double field holds the value itself.
struct Reg {
  uint16_t address = 0;   // 0: the address of the value's code
  uint8_t shift = 0;      // lowest bit of the value within its register
  uint8_t width = 16;     // 16 a word, 8 a byte, 4 a digit, 32 a pair (low word at address, high at +1)
  int8_t decimals = -1;   // register = value x 10^decimals; -1: the shown decimals
  bool isSigned = false;  // two's complement at its width
  // Register decimals by a rule (a drive version read by the plan, the
  // model); replaces `decimals` where set.
  int (*decimalsRule)(const PageEnv&) = nullptr;
  // A constant the register holds above the value, in the register's width
  // (8-bit arithmetic for a byte): written value + offset, read raw - offset
  // (a byte read below the offset wraps: 1 - 2 reads 255).
  uint8_t offset = 0;
};

// One bound of a range: a number, the current value of another value of the
// page (by control id), a project field (F111), or a rule of the model
// (drive rating, power class).
struct Bound {
  enum class From : uint8_t { Number, Value, Field, Rule, MaxOfValue };
  From from = From::Number;
  double number = 0;
  int valueId = 0;
  project::FieldId field{};
  double (*rule)(uint16_t model) = nullptr;

  constexpr Bound() = default;
  constexpr Bound(double n) : number(n) {}  // NOLINT: numbers read as bounds
  static constexpr Bound OfValue(int id) {
    Bound b;
    b.from = From::Value;
    b.valueId = id;
    return b;
  }
  static constexpr Bound OfField(project::FieldId f) {
    Bound b;
    b.from = From::Field;
    b.field = f;
    return b;
  }
  // The larger of `n` and the current value of another value of the page.
  static constexpr Bound MaxOf(double n, int id) {
    Bound b;
    b.from = From::MaxOfValue;
    b.number = n;
    b.valueId = id;
    return b;
  }
  static constexpr Bound OfRule(double (*r)(uint16_t)) {
    Bound b;
    b.from = From::Rule;
    b.rule = r;
    return b;
  }

  // How the value's tooltip and range messages write the bound: a number
  // with the value's decimals unless given here (-1), another value by its
  // code ("F402"; the larger of a number and a value as "Max（1.00,F401）"
  // in a tooltip, "Max(1.00,F401)" in a message), a field or a rule by its
  // current number unless named.
  int8_t hintDecimals = -1;
  int8_t messageDecimals = -1;
  const char* name = nullptr;

  constexpr Bound Writes(int d) const { return HintWrites(d).MessageWrites(d); }
  constexpr Bound HintWrites(int d) const { Bound b = *this; b.hintDecimals = static_cast<int8_t>(d); return b; }
  constexpr Bound MessageWrites(int d) const { Bound b = *this; b.messageDecimals = static_cast<int8_t>(d); return b; }
  constexpr Bound Named(const char* n) const { Bound b = *this; b.name = n; return b; }
};

// A tooltip made of the value's unit and range: the unit, `gap` blanks,
// "（" low "～" high "）", then the note ("kW （0.1～1000.0）", "Hz（0.20～50.00）");
// the unit and the note may name the value's code ("{code}").
struct UnitHint {
  Text2 unit{};
  uint8_t gap = 1;
  Text2 note{};
  // Shown by the value's unit label (a UnitLabel) instead of as its tooltip.
  bool inLabel = false;
  // Explicit, so that an edit's "{}" tooltip stays a Text2 (no tooltip).
  explicit constexpr UnitHint(Text2 u, uint8_t g = 1, Text2 n = {}) : unit(u), gap(g), note(n) {}
  constexpr bool empty() const { return unit.empty(); }
  constexpr UnitHint InLabel() const { UnitHint u = *this; u.inLabel = true; return u; }
  constexpr UnitHint Gap(int blanks) const { UnitHint u = *this; u.gap = static_cast<uint8_t>(blanks); return u; }
  // No blank between the unit and the bracket.
  constexpr UnitHint Tight() const { return Gap(0); }
  constexpr UnitHint Note(Text2 t) const { UnitHint u = *this; u.note = t; return u; }
};
constexpr UnitHint Unit(const char* unit) { return UnitHint(Same(unit)); }
constexpr UnitHint Unit(Text2 unit) { return UnitHint(unit); }
// No tooltip (a unit label beside the edit shows the range; one that shows
// the edit's own unit and range is a UnitLabel with Unit(...).InLabel()).
inline constexpr UnitHint kNoHint{Text2{}};

// One entry of a list: the text of a language row of the page key, or a
// fixed text; for the models in `fixedFor` the fixed text replaces the row
// ("3:保留" on some models). An entry whose `models` do not hold the
// project's model is not on the list: a stored value that only such an
// entry has leaves the list without a selection (a list shortened for the
// model); a value that no entry has shows the fallback.
struct ListEntry {
  int16_t row = -1;
  uint16_t value = 0;
  Text2 fixed{};
  Models fixedFor = kNoModel;
  Models models = kAnyModel;
};
constexpr ListEntry Row(int row, int value) { return ListEntry{static_cast<int16_t>(row), static_cast<uint16_t>(value)}; }
constexpr ListEntry Fixed(Text2 text, int value) { return ListEntry{-1, static_cast<uint16_t>(value), text}; }
constexpr ListEntry RowOr(int row, int value, Models models, Text2 text) {
  return ListEntry{static_cast<int16_t>(row), static_cast<uint16_t>(value), text, models};
}
// An entry on the list of `models` only.
constexpr ListEntry RowFor(int row, int value, Models models) {
  return ListEntry{static_cast<int16_t>(row), static_cast<uint16_t>(value), {}, kNoModel, models};
}

// How a list shows its entries.
enum class ListView : uint8_t {
  DropDown,     // a drop-down list
  RadioRow,     // one radio button per entry, side by side
  RadioColumn,  // one radio button per entry, one under the other
};

struct ListSpec {
  std::span<const ListEntry> entries{};
  // Fallbacks are positions in the list as the model shows it.
  // Position shown for a stored value that no entry has.
  uint8_t showFallback = 0;
  // Position stored for no selection (or one past the entries).
  uint8_t storeFallback = 0;
  // The field holds the entry index instead of the entry value; a drive
  // value that no entry has is stored as read.
  bool storesIndex = false;
  ListView view = ListView::DropDown;
  // Op::StoreLists leaves a stored value that no entry has as it is while
  // the list still shows the fallback it showed for it (a drive byte kept
  // until the user chooses in this list).
  bool keepsUnlisted = false;
};

// Shown only while another value of the page holds one of the values in
// `mask` (bit n: value n; bit 31: 31 and above). valueId 0: no condition.
struct ShowWhen {
  int valueId = 0;
  uint32_t mask = 0;
};
// Every value but those listed (below 31).
template <typename... V>
constexpr ShowWhen UnlessValue(int valueId, V... values) {
  return ShowWhen{valueId, ~((0u | ... | (1u << values)))};
}
template <typename... V>
constexpr ShowWhen IfValue(int valueId, V... values) {
  return ShowWhen{valueId, (0u | ... | (1u << values))};
}

// How an edit's text is tidied before it is parsed; the tidied text is what
// the parse sees (a text that is still not a number is refused).
enum class Normalize : uint8_t {
  None,
  StripZeros,  // leading zeros go: "0050" -> "50", "000" -> "0"
  Signed,      // the first character kept, later "-" dropped, leading zeros of the magnitude gone
               // ("-007" -> "-7", "-00" -> "0"); a lone "-" (or "—") becomes "0"
  LoneMinus,   // only a lone "-" becomes "0"
};

// A value that is one digit of a register word: digit k is bits 4k..4k+3
// (hexadecimal), or (word / 10^k) % 10 for the models in `decimalFor`.
// Writing composes the word from the page's digit values at its address;
// with `inWord` the bound field holds the whole word and the value is its
// digit k, so the word's other digits (those on no list, and digits beyond
// their list's entries) are written as the field holds them, and an upload
// stores the whole word read. Without it the field holds the digit alone.
// A digit beyond its list's entries shows the list's fallback and stays as
// it is until its own list is chosen in; a plan's Op::StoreLists stores
// every shown list's selection, digits too.
struct DigitSpec {
  int8_t index = -1;  // k; -1: not a digit
  bool inWord = false;
  Models decimalFor = kNoModel;
};

// One tooltip of a value, where it has several: the first whose `when`
// holds for another value of the page (no condition: always) and whose
// models hold the project's: the caption row `row` of the page key (none:
// -1), then `text`; "{low}" and "{high}" show the bounds.
// The range after a caption row: " （low～high）".
inline constexpr Text2 kRangeAfterRow = Same(" （{low}～{high}）");

struct HintSpec {
  ShowWhen when{};
  int16_t row = -1;
  Text2 text{};
  Models models = kAnyModel;
  Text2 before{};  // said before the caption row ("1% " + row + range)
};

struct ValueSpec {
  int id = 0;                 // control id, the control's objectName; 0: no control (read by a plan only)
  const char* code = "";      // parameter code: "F730"
  Kind kind = Kind::Edit;
  Binding bind{};
  uint8_t decimals = 0;
  Reg reg{};
  Bound low{}, high{};        // inclusive
  UnitHint unit{Text2{}};     // the tooltip: unit and range (none: `hint`)
  Text2 hint{};               // a tooltip of its own, verbatim but for "{low}" and "{high}" (the bounds
                              // as written) and "{code}"; where the tooltip is not unit and range, or
                              // names other numbers than the range checked
  Text2 message{};            // a range message of its own wording, verbatim but for "{low}", "{high}"
                              // and "{code}"; none: RangeMessage() of the code and bounds
  ListSpec list{};
  Models models = kAnyModel;  // the models whose page has the value
  Models shownFor = kAnyModel;
  bool hidden = false;        // on the page but never shown: not validated
  ShowWhen showWhen{};
  uint8_t changeGroup = 0;    // values compared together for the modified mark
  Format format = Format::Fixed;
  Parse parse = Parse::Round;
  // Decimals a typed text is rounded to before the range check; a result
  // with more decimals than the value has is out of range (a typed 0.5 for
  // a value of 0 or 1). -1: the value's decimals.
  int8_t roundTo = -1;
  // The page views that show the value (bit n: view n); 0: every view.
  // Values of different views may share one control.
  uint32_t views = 0;
  // Enabled only while the rule holds (the drive's rating); nullptr always.
  bool (*enabledRule)(const PageEnv&) = nullptr;
  // On the page only while the rule holds (as `models` by model): rows of
  // one control that differ by a rule of the page environment (the drive's
  // power class) give it its unit, decimals, range and register scale for
  // display, validation, upload and download alike. nullptr: always.
  bool (*activeRule)(const PageEnv&) = nullptr;
  // The label naming the value (the caption with its parameter code) and
  // the label showing its unit and range; 0: none. A field cell (CellSpec)
  // places them on the value's row, the caption on its left, the unit on
  // its right (without a unit label the value's hint stands there).
  int caption = 0;
  int unitLabel = 0;
  Normalize normalize = Normalize::None;
  DigitSpec digit{};
  // Tooltips by condition or built from a caption row; the first that
  // applies replaces `hint`.
  std::span<const HintSpec> hints{};
  // The range message of a plan's checks (Op::Validate, Op::CheckRanges),
  // where the page words it differently from `message`. Both take "{low}"
  // and "{high}".
  Text2 downloadMessage{};

  // Whether the value has a tooltip (its unit and range, its own, or one by condition).
  constexpr bool HasHint() const { return (!unit.empty() && !unit.inLabel) || !hint.empty() || !hints.empty(); }

  constexpr ValueSpec At(uint16_t address) const { ValueSpec v = *this; v.reg.address = address; return v; }
  constexpr ValueSpec Register(Reg r) const { ValueSpec v = *this; v.reg = r; return v; }
  constexpr ValueSpec RegisterDecimals(int d) const { ValueSpec v = *this; v.reg.decimals = static_cast<int8_t>(d); return v; }
  constexpr ValueSpec For(Models m) const { ValueSpec v = *this; v.models = m; return v; }
  constexpr ValueSpec ShownFor(Models m) const { ValueSpec v = *this; v.shownFor = m; return v; }
  constexpr ValueSpec Hidden() const { ValueSpec v = *this; v.hidden = true; return v; }
  constexpr ValueSpec Saved(int index) const { ValueSpec v = *this; v.bind.savedText = static_cast<int8_t>(index); return v; }
  constexpr ValueSpec Accessed(int index) const { ValueSpec v = *this; v.bind.access = static_cast<int8_t>(index); return v; }
  constexpr ValueSpec Group(int g) const { ValueSpec v = *this; v.changeGroup = static_cast<uint8_t>(g); return v; }
  constexpr ValueSpec Shows(Format f, Parse p) const { ValueSpec v = *this; v.format = f; v.parse = p; return v; }
  constexpr ValueSpec When(ShowWhen w) const { ValueSpec v = *this; v.showWhen = w; return v; }
  constexpr ValueSpec RegisterDecimalsBy(int (*rule)(const PageEnv&)) const {
    ValueSpec v = *this;
    v.reg.decimalsRule = rule;
    return v;
  }
  constexpr ValueSpec EnabledWhen(bool (*rule)(const PageEnv&)) const {
    ValueSpec v = *this;
    v.enabledRule = rule;
    return v;
  }
  constexpr ValueSpec ActiveWhen(bool (*rule)(const PageEnv&)) const {
    ValueSpec v = *this;
    v.activeRule = rule;
    return v;
  }
  constexpr ValueSpec RoundedAt(int d) const { ValueSpec v = *this; v.roundTo = static_cast<int8_t>(d); return v; }
  constexpr ValueSpec InViews(uint32_t mask) const { ValueSpec v = *this; v.views = mask; return v; }
  // A value kept only as g_SavedPageTexts[index]: no number field.
  constexpr ValueSpec SavedOnly(int index) const {
    ValueSpec v = *this;
    v.bind.savedText = static_cast<int8_t>(index);
    v.bind.textOnly = true;
    return v;
  }
  // A value the page model keeps itself (0 at opening): the words its lamps
  // show, a flag of the page. Never read from nor written to a field.
  constexpr ValueSpec Local() const {
    ValueSpec v = *this;
    v.bind.local = true;
    return v;
  }
  constexpr ValueSpec Normalized(Normalize n) const { ValueSpec v = *this; v.normalize = n; return v; }
  // Digit k of the register at `address` (hexadecimal; decimal for `decimalFor`).
  constexpr ValueSpec DigitAt(uint16_t address, int k, bool inWord, Models decimalFor = kNoModel) const {
    ValueSpec v = *this;
    v.reg.address = address;
    v.reg.shift = 0;
    v.reg.width = 16;
    v.digit = DigitSpec{static_cast<int8_t>(k), inWord, decimalFor};
    return v;
  }
  // The register holds the value plus `k` (Reg::offset).
  constexpr ValueSpec OffsetBy(int k) const { ValueSpec v = *this; v.reg.offset = static_cast<uint8_t>(k); return v; }
  constexpr ValueSpec Hints(std::span<const HintSpec> h) const { ValueSpec v = *this; v.hints = h; return v; }
  constexpr ValueSpec DownloadMessage(Text2 t) const { ValueSpec v = *this; v.downloadMessage = t; return v; }
  constexpr ValueSpec ShownAs(ListView view) const { ValueSpec v = *this; v.list.view = view; return v; }
  constexpr ValueSpec Captioned(int label, int unit = 0) const {
    ValueSpec v = *this;
    v.caption = label;
    v.unitLabel = unit;
    return v;
  }
};

// The caption (and unit label) of a value control, for a page's table of
// captions: WithCaptions() names them in the page's values.
struct CaptionOf {
  int value = 0;
  int caption = 0;
  int unit = 0;
};
template <std::size_t N>
constexpr std::array<ValueSpec, N> WithCaptions(const ValueSpec (&values)[N], std::span<const CaptionOf> captions) {
  std::array<ValueSpec, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    out[i] = values[i];
    for (const CaptionOf& c : captions) {
      if (c.value == values[i].id && values[i].id != 0) out[i] = values[i].Captioned(c.caption, c.unit);
    }
  }
  return out;
}

// An edit: its control, code, field, decimals and range; its tooltip the
// unit and the range, its range message the common one of its code, or one
// of its own wording (bounds as "{low}" and "{high}").
constexpr ValueSpec Edit(int id, const char* code, project::FieldId field, int decimals, Bound low, Bound high,
                         UnitHint unit, Text2 message = {}) {
  ValueSpec v;
  v.id = id;
  v.code = code;
  v.kind = Kind::Edit;
  v.bind.field = field;
  v.decimals = static_cast<uint8_t>(decimals);
  v.low = low;
  v.high = high;
  v.unit = unit;
  v.message = message;
  return v;
}
// An edit with a tooltip of its own (ValueSpec::hint).
constexpr ValueSpec Edit(int id, const char* code, project::FieldId field, int decimals, Bound low, Bound high,
                         Text2 hint, Text2 message) {
  ValueSpec v = Edit(id, code, field, decimals, low, high, kNoHint, message);
  v.hint = hint;
  return v;
}
// A list whose low byte is its register (high byte written as 0).
constexpr ValueSpec List(int id, const char* code, project::FieldId field, ListSpec list) {
  ValueSpec v;
  v.id = id;
  v.code = code;
  v.kind = Kind::List;
  v.bind.field = field;
  v.list = list;
  v.reg.width = 8;
  return v;
}
// A number only shown (uploaded, never written).
constexpr ValueSpec Shown(int id, const char* code, project::FieldId field, int decimals, Text2 hint) {
  ValueSpec v;
  v.id = id;
  v.code = code;
  v.kind = Kind::ReadOnly;
  v.bind.field = field;
  v.decimals = static_cast<uint8_t>(decimals);
  v.hint = hint;
  return v;
}

// A static text: a language row of the page key, or a fixed text.
struct LabelSpec {
  int id = 0;
  int16_t row = -1;
  Text2 text{};
  Models models = kAnyModel;
  bool title = false;   // the page title (application font, title colour)
  bool hidden = false;  // on the page but not shown
  ShowWhen showWhen{};  // shown only while another value holds one of these
  uint32_t views = 0;   // the page views that show it; 0: every view

  constexpr LabelSpec When(ShowWhen w) const { LabelSpec l = *this; l.showWhen = w; return l; }
  constexpr LabelSpec InViews(uint32_t mask) const { LabelSpec l = *this; l.views = mask; return l; }
};
constexpr LabelSpec Label(int id, int row, Models m = kAnyModel) {
  return LabelSpec{id, static_cast<int16_t>(row), {}, m};
}
constexpr LabelSpec FixedLabel(int id, Text2 text, Models m = kAnyModel) { return LabelSpec{id, -1, text, m}; }
// The unit label of a value whose unit and range it shows (UnitHint::InLabel).
constexpr LabelSpec UnitLabel(int id, Models m = kAnyModel) { return LabelSpec{id, -1, Same(""), m}; }
constexpr LabelSpec Title(int id, int row, Models m = kAnyModel) {
  return LabelSpec{id, static_cast<int16_t>(row), {}, m, true};
}
constexpr LabelSpec FixedTitle(int id, Text2 text, Models m = kAnyModel) { return LabelSpec{id, -1, text, m, true}; }
constexpr LabelSpec HiddenLabel(int id, int row, Models m = kAnyModel) {
  return LabelSpec{id, static_cast<int16_t>(row), {}, m, false, true};
}

// Named interlocks (the program's one lock table), tested in the order a
// plan lists them.
using Lock = runtime::Lock;
// A page's own text for one lock.
struct LockText {
  Lock lock;
  Text2 text;
};

// Steps of a plan.
enum class Op : uint8_t {
  Locks,         // the step's locks, in order
  Connected,     // "请连接驱动器！" when no drive is connected
  DashCheck,     // a saved text still "-" among the values written: "输入值不能为-!"
  EmptyCheck,    // an empty edit among the values written: "输入值不能为空!"
  Validate,      // the validation pass (again after a pass that only refilled an empty edit)
  CheckRanges,   // every written edit in range, then stored; no focus move
  StoreLists,    // list selections into their values
  MarkModified,  // the project is marked modified
  Read,          // registers read (staged; an upload commits when every step succeeded)
  Write,         // registers written from the values
  RunState,      // after all writes: the run state decides the closing message
  Done,          // "参数上载成功！" / "参数下载成功！"
  ReadVariable,  // one register into the page variable `variable` (failure: the step's text, else
                 // "通讯错误，请检查！"); Io::Plain reads with ReadRegistersPlain
  Hook,          // the page's own step; false ends the plan (the hook has reported)
  IfConnected,   // no drive connected: the plan ends here, silently, as done
  Refuse,        // the step's rule over the page variables holds: its text, and the plan ends refused
  WriteWord,     // the constant `word` into `address` (Io: Reported, Quiet, Servo or Broadcast)
};
// Register operation of a read or write step.
enum class Io : uint8_t {
  Checked,   // ReadRegisters
  Plain,     // ReadRegistersPlain
  Block,     // WriteRegisterBlock, mode 10
  Quiet,     // WriteRegisterQuiet
  Reported,  // WriteRegister
  Servo,     // WriteServoRegister
  // While the project's broadcast mode is on, a write to station 0 over the
  // serial link (SerialBroadcastWrite, no answer); else WriteRegister.
  Broadcast,
  ServoQuiet,  // WriteServoRegisterQuiet (the Po505 bracket of the motion pages)
};
// What follows a failed write.
enum class Fail : uint8_t {
  RunStateCheck,  // read the run state: enabled message or "通讯错误，请检查！"
  CommError,      // "通讯错误，请检查！"
  Silent,         // the register operation has reported it
};

// How a plan ended, told apart (PageHooks::ended, page extensions).
enum class Ending : uint8_t {
  Written,         // every step succeeded
  Refused,         // a lock or a rule refused
  EntryRefused,    // an entry was refused ("-", empty, out of range)
  NotConnected,    // no drive connected
  ReadFailed,      // a read failed
  DriveException,  // the drive answered a write with exception 32 or 49 (system lock, equipment failure)
  OtherFailure,    // any other failure
  DriveEnabled,    // written; the drive runs
};

// What a hook step works with. A hook runs with the register part of its
// plan, on the view's worker: it may use the register operations, the page
// variables of the plan and thread-safe process flags, never page state or
// project fields.
struct StepContext {
  const PageEnv& env;
  comm::RegisterOps& ops;
};

// Taken only while page variable `variable` holds `value` (as read by an
// earlier Op::ReadVariable of the plan); `set` false: always taken.
struct VariableIs {
  bool set = false;
  uint8_t variable = 0;
  uint16_t value = 0;
};

struct Step {
  Op op = Op::Done;
  Io io = Io::Checked;
  uint16_t address = 0;
  uint8_t count = 1;
  Fail fail = Fail::RunStateCheck;  // reads: Silent adds no page message to a failed read
  Models models = kAnyModel;
  std::span<const Lock> locks{};
  ShowWhen when{};        // taken only while a value of the page holds one of these
  uint8_t variable = 0;  // ReadVariable: the page variable
  bool (*hook)(StepContext&) = nullptr;
  Text2 text{};           // ReadVariable: its failure text; Refuse: the rule's message
  bool (*rule)(const PageEnv&) = nullptr;  // Refuse: true refuses
  uint16_t word = 0;      // WriteWord: the word written
  VariableIs onlyWhile{};
  std::span<const LockText> lockTexts{};  // Locks: texts of this step's own, before the plan's and page's
  int valueId = 0;        // CheckRanges, EmptyCheck: this value alone (written or not); 0: the written values
  bool lowByte = false;   // ReadVariable: the variable takes the low byte of the word read
  // Taken also after an earlier register step of the plan failed (a bracket
  // put back); its own failure leaves the plan's ending as it was.
  bool evenAfterFailure = false;
  // WriteWord: what the step set is taken back (`takeBackWord` into its
  // address) when a later step of the plan fails, so that a start that did
  // not start leaves nothing set.
  bool takenBack = false;
  uint16_t takeBackWord = 0;
  // The take-back stops the drive (a start command taken back by the stop
  // command): left out when a stop cut the plan, which stopped the drive
  // already (it is not written over).
  bool takeBackStops = false;

  constexpr Step For(Models m) const { Step s = *this; s.models = m; return s; }
  constexpr Step When(ShowWhen w) const { Step s = *this; s.when = w; return s; }
  constexpr Step Failing(Fail f) const { Step s = *this; s.fail = f; return s; }
  constexpr Step FailingWith(Text2 t) const { Step s = *this; s.text = t; return s; }
  constexpr Step WhileVariable(int variable, int value) const {
    Step s = *this;
    s.onlyWhile = VariableIs{true, static_cast<uint8_t>(variable), static_cast<uint16_t>(value)};
    return s;
  }
  constexpr Step Texts(std::span<const LockText> texts) const { Step s = *this; s.lockTexts = texts; return s; }
  constexpr Step EvenAfterFailure() const { Step s = *this; s.evenAfterFailure = true; return s; }
  constexpr Step TakenBackBy(uint16_t word) const {
    Step s = *this;
    s.takenBack = true;
    s.takeBackWord = word;
    return s;
  }
  constexpr Step StoppedBy(uint16_t word) const {
    Step s = TakenBackBy(word);
    s.takeBackStops = true;
    return s;
  }
  // ReadVariable: read with ReadRegistersPlain (Io::Plain) and keep the low
  // byte alone (a switch whose high byte means nothing here).
  constexpr Step PlainLowByte() const { Step s = *this; s.io = Io::Plain; s.lowByte = true; return s; }
};
constexpr Step Locks(std::span<const Lock> locks) { Step s; s.op = Op::Locks; s.locks = locks; return s; }
constexpr Step Do(Op op) { Step s; s.op = op; return s; }
constexpr Step Read(uint16_t address, int count = 1, Io io = Io::Checked) {
  return Step{Op::Read, io, address, static_cast<uint8_t>(count)};
}
constexpr Step Write(Io io, uint16_t address, int count, Fail fail) {
  return Step{Op::Write, io, address, static_cast<uint8_t>(count), fail};
}
constexpr Step ReadVariable(uint16_t address, int variable) {
  Step s;
  s.op = Op::ReadVariable;
  s.address = address;
  s.variable = static_cast<uint8_t>(variable);
  return s;
}
constexpr Step Hook(bool (*hook)(StepContext&)) {
  Step s;
  s.op = Op::Hook;
  s.hook = hook;
  return s;
}
// Ends the plan refused with `message` while `refuses` holds.
constexpr Step RefuseIf(bool (*refuses)(const PageEnv&), Text2 message) {
  Step s;
  s.op = Op::Refuse;
  s.rule = refuses;
  s.text = message;
  return s;
}
// Op::CheckRanges of the value of control `id` alone: in range, then stored.
constexpr Step CheckRangeOf(int id) {
  Step s;
  s.op = Op::CheckRanges;
  s.valueId = id;
  return s;
}
// Op::EmptyCheck of the value of control `id` alone (shown, written or not).
constexpr Step EmptyCheckOf(int id) {
  Step s;
  s.op = Op::EmptyCheck;
  s.valueId = id;
  return s;
}
// The constant `word` into `address`.
constexpr Step WriteWord(Io io, uint16_t address, uint16_t word, Fail fail = Fail::Silent) {
  Step s;
  s.op = Op::WriteWord;
  s.io = io;
  s.address = address;
  s.word = word;
  s.fail = fail;
  return s;
}

// The pictures of a command button for the models in `models` (the first
// row that holds the project's model): "Skin/<folder>/<normal>.bmp" and the
// pressed look <pressed>, with "_CH" / "_EG" by language where perLanguage.
struct ButtonArt {
  const char* folder = "Inverter";
  const char* normal = "";
  const char* pressed = "";
  bool perLanguage = true;
  Models models = kAnyModel;
};

// A size in the templates' dialog units (the view turns it into pixels).
struct DialogSize {
  uint16_t width = 0;
  uint16_t height = 0;
};

// The size of one button of a page (a command, hold or extension button
// without pictures), before the page's buttonSize.
struct ButtonSize {
  int button = 0;
  DialogSize size{};
};

// How an operation a plan started on the drive (an identification) is
// stopped (Plan::stopOperation). What stopped it is what reached the
// drive: what the start set (F800) is taken back after a stop the drive
// took, never ahead of one it may still refuse.
enum class OperationStop {
  // A stop press reached the drive and stopped it: only what the start set
  // is taken back, so that the stop is not written over.
  AfterDriveStopped,
  // The operation's own stop command (a Cancel, an abort), and the
  // take-back once the drive took that command.
  Command,
  // The page or the program ends: the stop command, then the take-back
  // whatever became of the command (its reply may have been lost).
  Ending,
};

// One plan, started by one button: a transfer (PageDescriptor::uploads,
// downloads) or a command (PageDescriptor::commands).
struct Plan {
  int button = 0;
  std::span<const Step> steps{};
  Text2 done{};  // said by Op::Done; empty: "参数上载成功！" / "参数下载成功！" (commands: nothing)
  std::span<const LockText> lockTexts{};  // this plan's own lock texts, before the page's
  std::span<const ButtonArt> art{};       // a command button's pictures
  Text2 tip{};                            // the button's tooltip; a transfer button without one:
                                          // "参数上载" / "参数下载"
  // A modal step after the plan (commands): once it was written, the view
  // runs its page dialog `dialog` and, only when that is accepted, the
  // command plan of button `then`; the page stays disabled throughout.
  int dialog = 0;
  int then = 0;
  bool chained = false;  // started only by another plan's dialog: no button of its own
  // The models whose page has the button (commands); a button may have one
  // plan per model set (the first that holds the model is the button's).
  Models models = kAnyModel;
  // A watch instead of a registered dialog (PageWatch.h): the view shows it
  // as a waiting dialog whose texts are rows 0-3 of `watchKey` (its caption,
  // then waiting texts shown in turn, one a second), named `watchName` (the
  // name the dialog runner and its scripts know it by).
  std::unique_ptr<PageWatch> (*watch)(SettingPage& page) = nullptr;
  const char* watchKey = nullptr;
  const char* watchName = nullptr;
  // The writes that stop the operation the plan started, `how` (a watch's
  // Cancel sends the Command form), for when its watch never came: the
  // page, its tab or the program closed, or a stop cut the chain short,
  // first. Run on the stop line; `link` nullptr: the active register link.
  // True when the operation is known to be stopped (a stop press or its
  // own command reached the drive).
  bool (*stopOperation)(comm::IRegisterLink* link, OperationStop how) = nullptr;
  // A command button's caption where it has no pictures; empty: its tooltip.
  Text2 caption{};
  // A command that stops the drive (DEC STOP, FREE STOP): its button is
  // never greyed, and its press runs as a stop's sequence, never refused,
  // cutting the sequence that runs elsewhere short.
  bool stop = false;
};

// A press-and-hold button (a jog button): `press` runs when it goes down,
// `release` when it is let go (button up, mouse grab lost, the page's focus
// lost, hidden, the page closed), once per press, queued behind a press
// still in flight and never dropped. Both are plans of the usual steps; the
// release should neither validate entries nor be refused by the locks that
// refuse the press (a stop must get out). The release runs whatever the
// press did (refused, failed, still on its way): the drive may be moving
// from an earlier command or another source, so only the release plan's own
// steps (a connection check) decide what it writes. While a hold is under
// way the page's other plans are refused; the held button stays enabled.
struct HoldSpec {
  int button = 0;
  std::span<const Step> press{};
  std::span<const Step> release{};
  std::span<const ButtonArt> art{};  // pictures per language and model; none: a captioned button
  Text2 caption{};                   // without pictures
  Text2 tip{};
  Models models = kAnyModel;
  std::span<const LockText> lockTexts{};  // the press's and release's own lock texts, before the page's
};

// A skin picture: "Skin/<folder>/<name>.bmp", or "<name>_CH.bmp" /
// "<name>_EG.bmp" by language.
// Several pictures of one control are chosen by a value of the page
// (`when`): the first that applies is shown.
struct PictureSpec {
  int id = 0;
  const char* folder = "Inverter";
  const char* name = "";
  bool perLanguage = true;
  Models models = kAnyModel;
  ShowWhen when{};
};

class SettingPage;
class PageExtension;
class PageWatch;

// What a page does differently from the plans, as small functions.
struct PageHooks {
  // Whether a written value whose saved text is still "-" refuses the
  // download (Op::DashCheck); nullptr: every written value does.
  bool (*dashRefuses)(const SettingPage& page, const ValueSpec& value) = nullptr;
  // Told how each plan ended (UI thread, after the commit): a page sets
  // the values its lamps show, for instance.
  void (*ended)(SettingPage& page, int button, Ending ending) = nullptr;
  // A page check before the range part of a validation pass (after the
  // empty edits were refilled): false refuses the pass (the check said why).
  bool (*beforeRanges)(SettingPage& page) = nullptr;
};

// A button that opens (or brings up) the page of a project-tree kind
// through the shell's page opener.
struct LinkButton {
  int id = 0;
  int kind = 0;
  Text2 caption{};
  Models models = kAnyModel;
};

// A lamp: one bit of a value shown as a state field, with the caption row
// and colour (RGB) of each state.
struct LampSpec {
  int id = 0;
  int valueId = 0;
  uint8_t bit = 0;
  int16_t onRow = -1, offRow = -1;
  Models models = kAnyModel;
  uint32_t onColor = 0x00FF00, offColor = 0xFF8000;
  Text2 text{};  // the caption where the lamp has no rows (onRow and offRow -1)
};

// --- layout ---
// A page places its controls in grids: the page body (group 0) and groups
// placed in the body or in other groups by row and column. A group may be
// headed by a title label (the first row of the group, across its columns)
// and framed by a group-box label of the page (the frame is that control,
// shown and hidden with it); a group without a box gets a frame of its own.
struct GroupSpec {
  uint8_t number = 0;  // 1, 2, ...: the name cells use
  uint8_t parent = 0;  // the group it stands in (0: the body)
  uint8_t row = 0, col = 0, rowSpan = 1, colSpan = 1;
  int title = 0;  // label heading the group; 0: none
  int box = 0;    // group-box label framing it; 0: a frame of its own
  Models models = kAnyModel;
  bool framed = true;  // false: the cells stand in the parent's frame

  constexpr GroupSpec In(int group) const { GroupSpec g = *this; g.parent = static_cast<uint8_t>(group); return g; }
  constexpr GroupSpec For(Models m) const { GroupSpec g = *this; g.models = m; return g; }
  constexpr GroupSpec Boxed(int label) const { GroupSpec g = *this; g.box = label; return g; }
  constexpr GroupSpec Span(int rows, int cols) const {
    GroupSpec g = *this;
    g.rowSpan = static_cast<uint8_t>(rows);
    g.colSpan = static_cast<uint8_t>(cols);
    return g;
  }
  constexpr GroupSpec Unframed() const { GroupSpec g = *this; g.framed = false; return g; }
};
// Group `number` at (row, col) of the body, headed by label `title`.
constexpr GroupSpec Group(int number, int row, int col = 0, int title = 0) {
  GroupSpec g;
  g.number = static_cast<uint8_t>(number);
  g.row = static_cast<uint8_t>(row);
  g.col = static_cast<uint8_t>(col);
  g.title = title;
  return g;
}

// What a cell holds.
enum class Put : uint8_t {
  Field,    // a value with its caption in the column on its left and its unit right after it (two columns)
  Label,    // a label (a column heading, a line of text)
  Value,    // a value alone
  Lamp,     // a lamp
  Picture,  // a picture control
  Control,  // a control of the view by id: a transfer, command or link button, an extension's button or status text
};
struct CellSpec {
  Put what = Put::Label;
  int id = 0;
  uint8_t group = 0;
  uint8_t row = 0, col = 0, rowSpan = 1, colSpan = 1;
  Models models = kAnyModel;
  // Stands at the right end of its cell, at its foot (a button over the
  // right end of the group below it); else at its left.
  bool atRight = false;

  constexpr CellSpec For(Models m) const { CellSpec c = *this; c.models = m; return c; }
  constexpr CellSpec AtRight() const { CellSpec c = *this; c.atRight = true; return c; }
  constexpr CellSpec Span(int rows, int cols) const {
    CellSpec c = *this;
    c.rowSpan = static_cast<uint8_t>(rows);
    c.colSpan = static_cast<uint8_t>(cols);
    return c;
  }
};
constexpr CellSpec Cell(Put what, int id, int group, int row, int col) {
  CellSpec c;
  c.what = what;
  c.id = id;
  c.group = static_cast<uint8_t>(group);
  c.row = static_cast<uint8_t>(row);
  c.col = static_cast<uint8_t>(col);
  return c;
}
// Value `value` on row `row` of `group`: caption at `col`, the value with
// its unit right after it at col + 1.
constexpr CellSpec FieldAt(int value, int group, int row, int col = 0) { return Cell(Put::Field, value, group, row, col); }
constexpr CellSpec LabelAt(int label, int group, int row, int col = 0) { return Cell(Put::Label, label, group, row, col); }
constexpr CellSpec ValueAt(int value, int group, int row, int col) { return Cell(Put::Value, value, group, row, col); }
constexpr CellSpec LampAt(int lamp, int group, int row, int col) { return Cell(Put::Lamp, lamp, group, row, col); }
constexpr CellSpec PictureAt(int picture, int group, int row, int col) {
  return Cell(Put::Picture, picture, group, row, col);
}
constexpr CellSpec ControlAt(int control, int group, int row, int col) {
  return Cell(Put::Control, control, group, row, col);
}

// --- chart ---
// A button that redraws the page's chart with a selection: a captioned
// button, or (`colour` set) a small key of the colour of the curve it
// shows alone.
struct ChartButton {
  int id = 0;
  int selection = 0;
  Text2 caption{};
  Text2 tip{};
  bool keyed = false;    // a colour key rather than a captioned button
  uint32_t colour = 0;   // the key's colour (COLORREF)
};
// A page's chart (PageChart.h): the chart control, its vertical caption (a
// fixed text of the chart in every language), its first set-up and its
// drawing. The drawing is a function of the page's stored values and a
// selection only; the page draws when it opens and on its chart buttons,
// never on an upload, an edit or a list change.
struct ChartSpec {
  int id = 0;
  const char* caption = "";
  void (*setUp)(chart::ChartModel& chart) = nullptr;
  void (*draw)(const SettingPage& page, int selection, chart::ChartModel& chart) = nullptr;
  std::span<const ChartButton> buttons{};
};

// The button that shows one view of a page: its control id and caption.
struct ViewSelector {
  int id = 0;
  Text2 caption{};
};

struct PageDescriptor {
  const char* formClass = "";
  const char* textKey = nullptr;  // nullptr: labels and lists use fixed texts
  int rows = 0;                   // language rows taken at most
  int dialogTemplate = 0;
  Models models = kAnyModel;      // the models that show the page
  std::span<const LabelSpec> labels{};
  std::span<const ValueSpec> values{};  // in the page's edit order
  std::span<const Plan> uploads{};
  std::span<const Plan> downloads{};
  // Plans of command buttons (own pictures, own done texts).
  std::span<const Plan> commands{};
  std::span<const LinkButton> links{};
  bool commitsOnEdit = true;      // focus-loss validation and list handlers
  std::span<const LockText> lockTexts{};
  int openFlagKind = 0;           // tree kind whose page-open flag the page clears on close; 0 none
  std::span<const PictureSpec> pictures{};
  std::span<const LampSpec> lamps{};
  // Views of a page whose controls show one group of values at a time
  // (1..views; the page opens in view 1); 0: one view.
  uint8_t views = 0;
  // The buttons that choose the view, in view order (view 1 first).
  std::span<const ViewSelector> viewSelectors{};
  // Steps run by SettingPage::Prepare() each time the page opens (reads the
  // page needs before it is used); Op::IfConnected limits the rest to a
  // connected drive.
  std::span<const Step> openSteps{};
  const PageHooks* hooks = nullptr;
  // The get/set pairs of values bound by Binding::access (hand-made models
  // only; the catalogue's pages bind project fields).
  std::span<const Access> access{};
  // Where the controls stand (groups and cells); title labels stand beside
  // the transfer buttons.
  std::span<const GroupSpec> groups{};
  std::span<const CellSpec> cells{};
  // The page's own model beside the descriptor (PageExtension.h), made
  // for each page model the view opens; nullptr: none.
  std::unique_ptr<PageExtension> (*extension)(SettingPage& page) = nullptr;
  // Press-and-hold buttons (HoldSpec), run by a PageHolds (HoldPlans.h).
  std::span<const HoldSpec> holds{};
  // The page's chart (nullptr: none).
  const ChartSpec* chart = nullptr;
  // The list value whose stored value chooses the view (value n: view
  // n + 1); 0: the view changes only by SetView (the view selectors).
  int viewBy = 0;
  // The order in which a validation pass checks the ranges (control ids;
  // values not listed follow in field order); empty: field order. Empty
  // edits are refilled in field order either way.
  std::span<const int> rangeOrder{};
  // The size of the page's command and hold buttons without pictures;
  // 0 x 0: each as its caption needs.
  DialogSize buttonSize{};
  // Sizes of single buttons (command, hold and extension buttons without
  // pictures), which take precedence over buttonSize.
  std::span<const ButtonSize> buttonSizes{};
  // The width of the page's edits in dialog units; 0: at least 110 pixels.
  uint16_t editWidth = 0;
};

// The size in dialog units of button `id` of the page: its own, else the
// page's buttonSize (0 x 0: as its caption needs).
constexpr DialogSize ButtonSizeOf(const PageDescriptor& page, int id) {
  for (const ButtonSize& b : page.buttonSizes) {
    if (b.button == id) return b.size;
  }
  return page.buttonSize;
}

// The register address of a parameter code by its product line's rule
// (comm/core/CodeRegisters.h): an inverter code (F730 -> 0x071E, FC06 ->
// 0x0C06) or a servo code (Po105 -> 105, Ho001 -> 601, So-02 -> 802,
// PL112 -> 1112). 0 for a code of neither line.
uint16_t CodeAddress(const char* code);

// The address a value uses: declared, else the address of its code.
uint16_t AddressOf(const ValueSpec& v);

}  // namespace pages
