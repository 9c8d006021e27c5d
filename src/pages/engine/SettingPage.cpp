/*
 * Runs one setting page from its descriptor: stored values become edit texts and list selections,
 * edits go back into the project data, and step plans move values to and from the drive. Each
 * value has a state at the same index, whose copy is the number last taken, for finding changes,
 * and whose textCopy is the text that some edits fall back to. Open fills these states, so it
 * comes before any use of the controls. Transfers go through Run, which stages what it reads and
 * stores it only after the last step, so a failed read does not leave half of an upload in the
 * project.
 */
#include "pages/engine/SettingPage.h"

#include "comm/RegisterOps.h"
#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "core/NumberText.h"
#include "core/RuntimeFlags.h"
#include "pages/engine/PageCommon.h"
#include "platform/MessageService.h"
#include "project/ProjectStore.h"

#include <algorithm>
#include <cmath>

namespace pages {

namespace {

constexpr Text2 kCommError{"通讯错误，请检查！", "Communication Error!"};
constexpr Text2 kRunStateUnread{"通讯错误！", "Communication Error!"};
constexpr Text2 kEnabled{
    "下位机目前处于使能状态，若使下载内容中需“停机修改”参数生效，请停机再下载！",
    "The next bit machine is currently in the enable state, if the need to download the contents of the shutdown "
    "parameter entry into force, please stop and download!"};
constexpr Text2 kUploaded{"参数上载成功！", "Upload successfully!"};
constexpr Text2 kDownloaded{"参数下载成功！", "Download successfully!"};
constexpr Text2 kDash{"输入值不能为-!", "Input values cannot be -!"};
constexpr Text2 kEmpty{"输入值不能为空!", "The input value is null!"};
// The register calls take the address in two bytes, so this is split into 0x10 and 0x05 where it
// is used.
constexpr uint16_t kRunStateRegister = 0x1005;

double Pow10(int n) { return std::pow(10.0, n); }

// Every type but Byte and Word counts as 32 bits here, so Get and Set deal with Double before they
// ask.
int FieldBits(project::FieldType t) {
  switch (t) {
    case project::FieldType::Byte: return 8;
    case project::FieldType::Word: return 16;
    default: return 32;
  }
}

// Flipping the sign bit and then subtracting its weight turns the upper half of the range
// negative. At 16 bits 0xFFFF becomes 0x7FFF, less 0x8000 is -1; 5 becomes 0x8005, less 0x8000 is
// 5 again.
int64_t SignExtend(uint64_t raw, int bits) {
  if (bits >= 64) return static_cast<int64_t>(raw);
  const uint64_t sign = uint64_t{1} << (bits - 1);
  // Drops whatever lies above the width, so a wider raw number does no harm.
  raw &= (sign << 1) - 1;
  return static_cast<int64_t>(raw ^ sign) - static_cast<int64_t>(sign);
}

// 64 bits need their own case because shifting a 64-bit number by 64 is undefined.
uint64_t Mask(int bits) { return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1; }

// Half away from zero on the first fraction digit, as the word conversion
// rounds; the value is range-checked before it is narrowed.
double RoundWhole(double v) { return v >= 0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5); }

// Clears the flag on every way out of a transfer.
struct BusyScope {
  // While the flag is set, Enabled answers false and FocusLost does nothing.
  explicit BusyScope(std::atomic<bool>& b) : busy(b) { busy.store(true); }
  ~BusyScope() { busy.store(false); }
  std::atomic<bool>& busy;
};

}  // namespace

// Two spellings give an address. F, a hex group digit and two decimal digits put the group in the
// high byte and the number in the low one: "FA12" gives 10 << 8 | 12 = 0x0A0C. Otherwise letters
// followed by decimal digits give the number itself, so "P123" gives 123. The result 0 means that
// no address could be read.
uint16_t CodeAddress(const char* code) {
  if (code == nullptr) return 0;
  const std::string_view c(code);
  auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
  if (c.size() == 4 && c[0] == 'F' && digit(c[2]) && digit(c[3])) {
    int group = -1;
    if (digit(c[1])) group = c[1] - '0';
    if (c[1] >= 'A' && c[1] <= 'F') group = c[1] - 'A' + 10;
    if (group >= 0) return static_cast<uint16_t>(group << 8 | ((c[2] - '0') * 10 + (c[3] - '0')));
  }
  std::size_t i = 0;
  while (i < c.size() && ((c[i] >= 'A' && c[i] <= 'Z') || (c[i] >= 'a' && c[i] <= 'z'))) ++i;
  // Five digits are enough for 65535 and keep n from overflowing; a five-digit number above that
  // is turned down by the last line.
  if (i == 0 || i == c.size() || c.size() - i > 5) return 0;
  unsigned n = 0;
  for (std::size_t k = i; k < c.size(); ++k) {
    if (!digit(c[k])) return 0;
    n = n * 10 + static_cast<unsigned>(c[k] - '0');
  }
  return n <= 0xFFFF ? static_cast<uint16_t>(n) : 0;
}

// An explicit register address wins, and 0 there counts as not given.
uint16_t AddressOf(const ValueSpec& v) { return v.reg.address != 0 ? v.reg.address : CodeAddress(v.code); }

// The states are sized once to match the descriptor's values, and the same index serves both
// throughout. The rules and hooks see the model through env_. A null link is allowed: Run then
// takes the active register link.
SettingPage::SettingPage(const PageDescriptor& spec, uint16_t model, comm::IRegisterLink* link)
    : spec_(spec), model_(model), link_(link), states_(spec.values.size()) {
  env_.model = model;
}

// --- lookups ---

int SettingPage::IndexOf(int id) const {
  // Several values can share an id across models or views, and the first one that is active and in
  // the current view answers for it. The result therefore changes with the view.
  for (std::size_t i = 0; i < spec_.values.size(); ++i) {
    const ValueSpec& v = spec_.values[i];
    if (v.id == id && Active(v) && InView(v.views)) return static_cast<int>(i);
  }
  return -1;
}

const LabelSpec* SettingPage::LabelOf(int id) const {
  for (const LabelSpec& l : spec_.labels) {
    if (l.id == id && l.models.Has(model_)) return &l;
  }
  return nullptr;
}

const LampSpec* SettingPage::LampOf(int id) const {
  for (const LampSpec& l : spec_.lamps) {
    if (l.id == id && l.models.Has(model_)) return &l;
  }
  return nullptr;
}

// The other value serves as a bit number into the mask: with mask 6 (binary 110) the condition
// holds for the values 1 and 2. Value id 0 means no condition, while a value that is not found or
// is negative fails it.
bool SettingPage::Holds(const ShowWhen& w) const {
  if (w.valueId == 0) return true;
  const int other = IndexOf(w.valueId);
  if (other < 0) return false;
  const double s = Get(spec_.values[static_cast<std::size_t>(other)]);
  if (s < 0) return false;
  // Capped so that a large value cannot shift too far; 31 and everything above share the top bit.
  const int bit = s >= 31 ? 31 : static_cast<int>(s);
  return (w.mask >> bit & 1u) != 0;
}

bool SettingPage::Shown(const ValueSpec& v) const {
  if (v.hidden || !v.shownFor.Has(model_) || !InView(v.views)) return false;
  return Holds(v.showWhen);
}

std::vector<std::size_t> SettingPage::EntriesOf(const ValueSpec& v) const {
  // Maps positions in the shown list to indexes in the full one. With three entries of which the
  // model lacks the middle one, the result is {0, 2}, so position 1 stands for entry 2.
  std::vector<std::size_t> out;
  const auto& e = v.list.entries;
  out.reserve(e.size());
  for (std::size_t k = 0; k < e.size(); ++k) {
    if (e[k].models.Has(model_)) out.push_back(k);
  }
  return out;
}

// The rule comes before the fixed number, and a negative number means the register has the value's
// own decimals.
int SettingPage::RegisterDecimals(const ValueSpec& v) const {
  if (v.reg.decimalsRule != nullptr) return v.reg.decimalsRule(env_);
  return v.reg.decimals < 0 ? v.decimals : v.reg.decimals;
}

// Hidden edits and those of other views are left out, so ValidatePass neither refuses nor stores
// them.
bool SettingPage::Checked(const ValueSpec& v) const { return Active(v) && v.kind == Kind::Edit && Shown(v); }

QString SettingPage::Pick(const Text2& t) const {
  const char* s = g_LanguageType.load() == 1 ? t.en : t.zh;
  return s ? QString::fromUtf8(s) : QString();
}

void SettingPage::SayRange(const ValueSpec& v) const {
  // A message of the value's own replaces the general one, which is built from the code and the
  // current bounds.
  if (!v.message.empty()) {
    Say(v.message);
    return;
  }
  const QString code = QString::fromUtf8(v.code), low = Format(v, BoundValue(v.low)), high = Format(v, BoundValue(v.high));
  msg::Say(g_LanguageType.load(), RangeMessageZh(code, low, high), RangeMessageEn(code, low, high));
}

bool SettingPage::Say(const Text2& t) const {
  msg::Say(g_LanguageType.load(), QString::fromUtf8(t.zh ? t.zh : ""), QString::fromUtf8(t.en ? t.en : ""));
  return false;
}

// --- values ---

const Access* SettingPage::AccessOf(const ValueSpec& v) const {
  if (v.bind.access < 0) return nullptr;
  const auto k = static_cast<std::size_t>(v.bind.access);
  return k < spec_.access.size() ? &spec_.access[k] : nullptr;
}

// Gives the number in the unit the page shows. A bind with an access index reads through its
// getter, or gives 0 when there is none. Integer fields hold the number scaled by the decimals, so
// a raw 1234 with two decimals gives 12.34, while a list's number is neither signed nor scaled.
double SettingPage::Get(const ValueSpec& v) const {
  if (v.bind.access >= 0) {
    const Access* a = AccessOf(v);
    return a && a->get ? a->get() : 0;
  }
  const project::FieldDef& d = project::Def(v.bind.field);
  if (d.type == project::FieldType::Double) return project::GetDouble(v.bind.field);
  const uint32_t raw = project::GetInteger(v.bind.field);
  if (v.kind == Kind::List) return raw;
  // The sign is taken at the width of the stored field, not of the register: 0xFF in a Byte field
  // reads as -1.
  const double n = v.reg.isSigned ? static_cast<double>(SignExtend(raw, FieldBits(d.type))) : raw;
  return v.decimals == 0 ? n : n / Pow10(v.decimals);
}

// The reverse of Get: 12.34 with two decimals is stored as 1234. Without a setter the number is
// dropped silently.
void SettingPage::Set(const ValueSpec& v, double value) {
  if (v.bind.access >= 0) {
    if (const Access* a = AccessOf(v); a && a->set) a->set(value);
    return;
  }
  const project::FieldDef& d = project::Def(v.bind.field);
  if (d.type == project::FieldType::Double) {
    project::SetDouble(v.bind.field, value);
    return;
  }
  // Rounding absorbs the binary residue of the product, where plain truncation could store one
  // less than was typed.
  const int64_t n = v.kind == Kind::List ? static_cast<int64_t>(value) : std::llround(value * Pow10(v.decimals));
  // The mask keeps a negative number in two's complement at the field's width, so -1 in a Word
  // field is stored as 0xFFFF.
  project::SetInteger(v.bind.field, static_cast<uint32_t>(static_cast<uint64_t>(n) & Mask(FieldBits(d.type))));
}

// An id that is unknown, inactive or out of view reads as 0, and bounds and lamps built on it work
// with that 0.
double SettingPage::Value(int id) const {
  const int i = IndexOf(id);
  return i < 0 ? 0 : Get(spec_.values[static_cast<std::size_t>(i)]);
}

QString SettingPage::Format(const ValueSpec& v, double value) const {
  // Up to 15 significant digits without trailing zeros: 2.5 stays "2.5", where the fixed form with
  // two decimals gives "2.50".
  if (v.format == Format::Shortest) return QString::number(value, 'g', 15);
  if (v.decimals == 0) return QString::number(std::llround(value));
  return QString::number(value, 'f', v.decimals);
}

std::optional<double> SettingPage::ParseEdit(const ValueSpec& v, const QString& text) const {
  // An empty result means the text is no number this value can take; the range is a separate test
  // in InRange.
  const QString t = text.trimmed();
  switch (v.parse) {
    case Parse::Round: {
      const std::optional<double> n = ParseNumberText(t);
      if (!n) return std::nullopt;
      // A roundTo of 0 or more overrides the value's decimals as the number of digits to round to.
      const int d = v.roundTo >= 0 ? v.roundTo : v.decimals;
      const double r = d == 0 ? RoundWhole(*n) : RoundDecimalText(t, d);
      // Rounding to two digits with one decimal to store, 1.25 scales to 12.5 and is turned down,
      // while 1.20 scales to 12 and is taken.
      if (d > v.decimals) {
        // Only values the value's own decimals can hold are taken.
        const double scaled = r * Pow10(v.decimals);
        if (std::fabs(scaled - std::round(scaled)) > 1e-6) return std::nullopt;
      }
      return r;
    }
    case Parse::Exact: return ParseNumberText(t);
    case Parse::Integer: {
      const std::optional<int64_t> n = ParseIntegerText(t);
      if (!n) return std::nullopt;
      return static_cast<double>(*n);
    }
  }
  return std::nullopt;
}

// A bound can follow another value, so it is worked out afresh on each call. ValidatePass stores
// edits one by one, which means a later edit is tested against the earlier ones just taken.
double SettingPage::BoundValue(const Bound& b) const {
  switch (b.from) {
    case Bound::From::Number: return b.number;
    case Bound::From::Value: return Value(b.valueId);
    // The raw content of the field, without the division by decimals that Get applies.
    case Bound::From::Field:
      return project::Def(b.field).type == project::FieldType::Double ? project::GetDouble(b.field)
                                                                      : project::GetInteger(b.field);
    case Bound::From::Rule: return b.rule ? b.rule(model_) : 0;
    // With number 5 the bound is 5 while the other value is 3, and 8 once it is 8.
    case Bound::From::MaxOfValue: return std::max(b.number, Value(b.valueId));
  }
  return 0;
}

bool SettingPage::InRange(const ValueSpec& v, double value) const {
  // Compared at the value's resolution, so binary residues of a decimal
  // never push a bound value out.
  const double eps = v.decimals > 0 ? 0.5 * Pow10(-v.decimals) * 1e-3 : 1e-9;
  // With two decimals eps is 0.5 * 0.01 * 0.001 = 0.000005, far less than one step of 0.01, so a
  // value one step outside is still refused.
  return value >= BoundValue(v.low) - eps && value <= BoundValue(v.high) + eps;
}

// Works in two stages: the stored value is matched to an entry of the full list, then that entry
// to its position among those the model shows. No entry at all gives the fallback; an entry this
// model does not show gives -1, which is no selection.
int SettingPage::ShowIndex(const ValueSpec& v) const {
  const auto& e = v.list.entries;
  const std::vector<std::size_t> shown = EntriesOf(v);
  const double s = Get(v);
  const int fallback = v.list.showFallback < shown.size() ? v.list.showFallback : -1;
  // The entry of the stored value, over the whole list.
  std::size_t entry = e.size();
  if (v.list.storesIndex) {
    // The stored number is an index into the full list, not a position in the shown one, so it
    // means the same entry for every model.
    if (s >= 0 && s < static_cast<double>(e.size())) entry = static_cast<std::size_t>(s);
  } else {
    // Entries can share a value, and one that belongs to this model is preferred. The second loop
    // takes an entry of any model, so that a value known only to other models ends in -1 and not
    // in the fallback.
    for (std::size_t k = 0; k < e.size() && entry == e.size(); ++k) {
      if (e[k].value == s && e[k].models.Has(model_)) entry = k;
    }
    for (std::size_t k = 0; k < e.size() && entry == e.size(); ++k) {
      if (e[k].value == s) entry = k;
    }
  }
  if (entry == e.size()) return fallback;
  for (std::size_t p = 0; p < shown.size(); ++p) {
    if (shown[p] == entry) return static_cast<int>(p);
  }
  return -1;  // an entry the model's shorter list does not have
}

// The counterpart of ShowIndex. An index out of range, such as -1, is replaced by storeFallback,
// which is a shown position too, and 0 results if that is out of range as well. With entries 0 and
// 2 shown, selection 1 gives 2 for a list that stores indexes, else the value of entry 2.
double SettingPage::StoredOfSelection(const ValueSpec& v, int selection) const {
  const auto& e = v.list.entries;
  const std::vector<std::size_t> shown = EntriesOf(v);
  const std::size_t p = selection >= 0 && static_cast<std::size_t>(selection) < shown.size()
                            ? static_cast<std::size_t>(selection)
                            : v.list.storeFallback;
  if (p >= shown.size()) return 0;
  const std::size_t k = shown[p];
  if (v.list.storesIndex) return static_cast<double>(k);
  return e[k].value;
}

QString SettingPage::ShownText(const ValueSpec& v) const {
  // A saved "-" cannot be derived from the stored number, so it is shown as it stands; any other
  // saved text gives way to the formatted number.
  if (v.bind.savedText >= 0) {
    const QString t = g_SavedPageTexts[static_cast<std::size_t>(v.bind.savedText)];
    if (t == QStringLiteral("-")) return t;
  }
  return Format(v, Get(v));
}

QString SettingPage::RestoreText(std::size_t i) const {
  const ValueSpec& v = spec_.values[i];
  // An edit with a saved text returns to the text last taken, which may be "-"; the others are
  // formatted again from the stored number.
  if (v.bind.savedText >= 0) return states_[i].textCopy;
  return Format(v, Get(v));
}

// --- set-up and refresh ---

void SettingPage::Open() {
  // Cleared first, so a page without a text key has no captions and its row lookups give empty
  // texts.
  captions_.clear();
  if (spec_.textKey != nullptr) {
    QStringList rows;
    langtext::FillPageTexts(langtext::AppLanguageList().rows(), QString::fromUtf8(spec_.textKey), spec_.rows, rows);
    captions_ = rows;
  }
  view_ = 1;
  ShowValues();
}

void SettingPage::ShowValues() {
  // Covers every active value, including hidden ones and those of other views. Text typed but not
  // stored is lost, and the renewed copies mean that earlier differences no longer count as
  // changes.
  for (std::size_t i = 0; i < spec_.values.size(); ++i) {
    const ValueSpec& v = spec_.values[i];
    if (!Active(v)) continue;
    State& s = states_[i];
    if (v.kind == Kind::List) {
      s.selection = ShowIndex(v);
    } else {
      s.text = ShownText(v);
    }
    s.copy = Get(v);
    s.textCopy = s.text;
  }
  focus_ = 0;
  SyncSavedTexts();
}

void SettingPage::SetView(int view) {
  // A view out of range falls back to 1.
  view_ = view >= 1 && view <= spec_.views ? view : 1;
  for (std::size_t i = 0; i < spec_.values.size(); ++i) {
    const ValueSpec& v = spec_.values[i];
    // Values with views 0 are not tied to a view and keep what the user has typed. The copy is
    // left alone below, so a change still waiting for MarkChanges is not lost.
    if (!Active(v) || v.views == 0 || !InView(v.views)) continue;
    State& s = states_[i];
    if (v.kind == Kind::List) {
      s.selection = ShowIndex(v);
    } else {
      s.text = ShownText(v);
      if (v.bind.savedText >= 0) s.textCopy = s.text;
    }
  }
}

Outcome SettingPage::Prepare(const LockFacts& facts) {
  if (spec_.openSteps.empty()) return Outcome::Done;
  // The direction decides nothing but the text that a Done step shows.
  return Run(Plan{0, spec_.openSteps}, Direction::Upload, facts);
}

void SettingPage::SyncSavedTexts() {
  // Puts the edit texts into the shared g_SavedPageTexts, where ShownText looks for a "-" later.
  // It has to follow each rewriting of such texts, or the shared list keeps the old ones.
  for (std::size_t i = 0; i < spec_.values.size(); ++i) {
    const ValueSpec& v = spec_.values[i];
    if (!Active(v) || v.bind.savedText < 0 || v.kind == Kind::List) continue;
    const auto k = static_cast<std::size_t>(v.bind.savedText);
    if (k < g_SavedPageTexts.size()) g_SavedPageTexts[k] = states_[i].text;
  }
}

// Edits are compared with their copies by group: one changed edit marks its group, and then every
// active edit of the group renews its copy and the project counts as modified. Two loops are
// needed because a later edit can mark the group of an earlier one. A changeGroup has to stay
// below 256, the size of the array.
void SettingPage::MarkChanges() {
  bool groups[256] = {};
  for (std::size_t i = 0; i < spec_.values.size(); ++i) {
    const ValueSpec& v = spec_.values[i];
    if (Active(v) && v.kind == Kind::Edit && Get(v) != states_[i].copy) groups[v.changeGroup] = true;
  }
  for (std::size_t i = 0; i < spec_.values.size(); ++i) {
    const ValueSpec& v = spec_.values[i];
    if (!Active(v) || v.kind != Kind::Edit || !groups[v.changeGroup]) continue;
    states_[i].copy = Get(v);
    g_ProjectModified.store(1);
  }
}

// --- controls ---

bool SettingPage::Has(int id) const { return IndexOf(id) >= 0 || LabelOf(id) != nullptr || LampOf(id) != nullptr; }

bool SettingPage::Visible(int id) const {
  // Values come before lamps, and lamps before labels, when an id is looked up; Text keeps the
  // same order.
  const int i = IndexOf(id);
  if (i >= 0) return Shown(spec_.values[static_cast<std::size_t>(i)]);
  if (LampOf(id) != nullptr) return true;
  const LabelSpec* l = LabelOf(id);
  return l != nullptr && !l->hidden && InView(l->views) && Holds(l->showWhen);
}

bool SettingPage::Enabled(int id) const {
  // Nothing is enabled during a transfer, so the user cannot change values that Run is working
  // with.
  if (!Has(id) || busy_.load()) return false;
  const int i = IndexOf(id);
  if (i < 0) return true;
  const ValueSpec& v = spec_.values[static_cast<std::size_t>(i)];
  return v.enabledRule == nullptr || v.enabledRule(env_);
}

std::optional<bool> SettingPage::LampOn(int id) const {
  const LampSpec* l = LampOf(id);
  if (l == nullptr) return std::nullopt;
  // The value is read as a set of bits: 5 is binary 101, so a lamp on bit 2 is on and one on bit 1
  // is off.
  const auto bits = static_cast<uint64_t>(std::llround(Value(l->valueId)));
  return (bits >> l->bit & 1u) != 0;
}

QString SettingPage::Text(int id) const {
  const int i = IndexOf(id);
  if (i >= 0) return states_[static_cast<std::size_t>(i)].text;
  // LampOn is sure to have a result here, since it finds the same lamp by the same id.
  if (const LampSpec* lamp = LampOf(id)) return captions_.value(*LampOn(id) ? lamp->onRow : lamp->offRow);
  const LabelSpec* l = LabelOf(id);
  if (l == nullptr) return {};
  return l->row >= 0 ? captions_.value(l->row) : Pick(l->text);
}

void SettingPage::SetText(int id, const QString& text) {
  // Only the text changes; the number follows when a validation pass or a CheckRanges step takes
  // it.
  const int i = IndexOf(id);
  if (i >= 0 && spec_.values[static_cast<std::size_t>(i)].kind != Kind::List) states_[static_cast<std::size_t>(i)].text = text;
}

int SettingPage::Selection(int id) const {
  const int i = IndexOf(id);
  return i < 0 ? -1 : states_[static_cast<std::size_t>(i)].selection;
}

QStringList SettingPage::Items(int id) const {
  QStringList items;
  const int i = IndexOf(id);
  if (i < 0) return items;
  const ValueSpec& v = spec_.values[static_cast<std::size_t>(i)];
  // Same order as EntriesOf, so an item's position is the index that Select expects and Selection
  // returns.
  for (std::size_t k : EntriesOf(v)) {
    const ListEntry& e = v.list.entries[k];
    items << (e.row >= 0 && !e.fixedFor.Has(model_) ? captions_.value(e.row) : Pick(e.fixed));
  }
  return items;
}

QString SettingPage::Hint(int id) const {
  const int i = IndexOf(id);
  if (i < 0) return {};
  const ValueSpec& v = spec_.values[static_cast<std::size_t>(i)];
  QString hint = Pick(v.hint);
  // The bounds are read at each call, so the hint follows a bound that depends on another value.
  if (hint.contains(QLatin1Char('{'))) {
    hint.replace(QStringLiteral("{low}"), Format(v, BoundValue(v.low)));
    hint.replace(QStringLiteral("{high}"), Format(v, BoundValue(v.high)));
  }
  return hint;
}

const PictureSpec* SettingPage::PictureOf(int id) const {
  for (const PictureSpec& p : spec_.pictures) {
    if (p.id == id && p.models.Has(model_) && Holds(p.when)) return &p;
  }
  return nullptr;
}

QString SettingPage::Picture(int id) const {
  // The first picture of the id whose model and condition fit gives the path. For folder "A" and
  // name "b" in language 0 that is "Skin/A/b_CH.bmp", or "Skin/A/b.bmp" if the picture is the same
  // in each language.
  for (const PictureSpec& p : spec_.pictures) {
    if (p.id != id || !p.models.Has(model_) || !Holds(p.when)) continue;
    QString path = QStringLiteral("Skin/%1/%2").arg(QString::fromUtf8(p.folder), QString::fromUtf8(p.name));
    if (p.perLanguage) {
      const int language = g_LanguageType.load();
      if (language != 0 && language != 1) return {};
      path += language == 0 ? QStringLiteral("_CH") : QStringLiteral("_EG");
    }
    return path + QStringLiteral(".bmp");
  }
  return {};
}

void SettingPage::Select(int id, int index) {
  const int i = IndexOf(id);
  if (i < 0) return;
  const auto k = static_cast<std::size_t>(i);
  const ValueSpec& v = spec_.values[k];
  if (v.kind != Kind::List) return;
  states_[k].selection = index;
  // Without commitsOnEdit the choice stays in the state until a StoreLists step stores it.
  if (!spec_.commitsOnEdit) return;
  const double stored = StoredOfSelection(v, index);
  Set(v, stored);
  // Read back from the stored value, so that an index out of range ends up showing what was really
  // stored.
  states_[k].selection = ShowIndex(v);
  if (stored != states_[k].copy) {
    states_[k].copy = stored;
    g_ProjectModified.store(1);
  }
}

std::vector<int> SettingPage::ControlIds() const {
  std::vector<int> ids;
  for (const ValueSpec& v : spec_.values) {
    // The view is not tested, so the ids of all views are listed; an id shared between views
    // appears once, and id 0 is left out.
    if (Active(v) && v.id != 0 && std::find(ids.begin(), ids.end(), v.id) == ids.end()) ids.push_back(v.id);
  }
  for (const LabelSpec& l : spec_.labels) {
    if (l.models.Has(model_)) ids.push_back(l.id);
  }
  for (const LampSpec& l : spec_.lamps) {
    if (l.models.Has(model_)) ids.push_back(l.id);
  }
  return ids;
}

// --- validation ---

Pass SettingPage::ValidatePass() {
  // The first loop refills one empty edit and ends the pass with nothing taken; only when none is
  // empty does the second loop parse and store, in descriptor order. When an edit is refused,
  // those before it are already stored, but their copies are still old, so a later MarkChanges
  // finds them.
  focus_ = 0;
  for (std::size_t i = 0; i < spec_.values.size(); ++i) {
    if (!Checked(spec_.values[i]) || !states_[i].text.trimmed().isEmpty()) continue;
    states_[i].text = RestoreText(i);
    MarkChanges();
    SyncSavedTexts();
    return Pass::Refilled;
  }
  for (std::size_t i = 0; i < spec_.values.size(); ++i) {
    const ValueSpec& v = spec_.values[i];
    if (!Checked(v)) continue;
    State& s = states_[i];
    // A "-" is accepted as it stands, and the stored number keeps its former value.
    if (v.bind.savedText >= 0 && s.text == QStringLiteral("-")) continue;
    const std::optional<double> value = ParseEdit(v, s.text);
    if (!value || !InRange(v, *value)) {
      s.text = RestoreText(i);
      // Names the refused edit; a new pass, a run or a refresh sets it back to 0.
      focus_ = v.id;
      SyncSavedTexts();
      SayRange(v);
      return Pass::Refused;
    }
    Set(v, *value);
    // Written back from the stored number, so "1.5" becomes "1.50" with two fixed decimals.
    s.text = Format(v, Get(v));
    if (v.bind.savedText >= 0) s.textCopy = s.text;
  }
  MarkChanges();
  SyncSavedTexts();
  return Pass::Accepted;
}

std::optional<Pass> SettingPage::FocusLost() {
  if (!spec_.commitsOnEdit || !guard_ || busy_.load()) return std::nullopt;
  // Guards against re-entry: if the message of a refused edit makes another edit lose its focus,
  // that nested call returns at once.
  guard_ = false;
  const Pass p = ValidatePass();
  guard_ = true;
  return p;
}

// --- plans ---

const Plan* SettingPage::PlanOf(std::span<const Plan> plans, int button) const {
  // Button 0 takes the first plan, whatever its own button is.
  for (const Plan& p : plans) {
    if (button == 0 || p.button == button) return &p;
  }
  return nullptr;
}

bool SettingPage::Covers(const ValueSpec& v, uint16_t address, int count) const {
  const uint16_t a = AddressOf(v);
  // A 32-bit value takes two registers, and both have to be in the block. Start 100 and count 2
  // cover 100 and 101, so a 32-bit value at 100 fits and one at 101 does not.
  const int last = v.reg.width == 32 ? a + 1 : a;
  return a >= address && last < address + count;
}

std::vector<std::size_t> SettingPage::WrittenBy(const Plan& plan) const {
  // Lists the values whose registers the plan's write steps cover, which the checks and the
  // register words in Run are based on. A step's condition is not tested here, only its model. The
  // break keeps a value from being listed twice when two steps write it.
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < spec_.values.size(); ++i) {
    const ValueSpec& v = spec_.values[i];
    if (!Active(v) || v.kind == Kind::ReadOnly) continue;
    for (const Step& s : plan.steps) {
      if (s.op == Op::Write && s.models.Has(model_) && Covers(v, s.address, s.count)) {
        out.push_back(i);
        break;
      }
    }
  }
  return out;
}

Outcome SettingPage::Upload(const LockFacts& facts, int button) {
  const Plan* p = PlanOf(spec_.uploads, button);
  // A button without a plan gives Failed without a message.
  return p ? Run(*p, Direction::Upload, facts) : Outcome::Failed;
}

Outcome SettingPage::Download(const LockFacts& facts, int button) {
  const Plan* p = PlanOf(spec_.downloads, button);
  return p ? Run(*p, Direction::Download, facts) : Outcome::Failed;
}

// Carries out the steps in plan order, and the first one that refuses or fails ends the run with
// its outcome. Nothing already written to the drive or stored by an earlier step is taken back, so
// a plan has to put its checks before its writes.
Outcome SettingPage::Run(const Plan& plan, Direction direction, const LockFacts& facts) {
  BusyScope busy(busy_);
  comm::RegisterOps ops(link_ ? *link_ : comm::ActiveRegisterLink());
  // One slot per value; a filled slot is a number read from the drive that waits for the end of
  // the run.
  std::vector<std::optional<double>> staged(spec_.values.size());
  const std::vector<std::size_t> written = WrittenBy(plan);
  focus_ = 0;

  // The register value of a written value, at its width.
  auto encode = [&](const ValueSpec& v) -> uint64_t {
    // The scale is that of the register, which can differ from the value's own: 12.5 with two
    // register decimals is sent as 1250. A list that stores indexes sends the value of the entry,
    // not the index.
    const double value = Get(v);
    int64_t n = 0;
    if (v.kind == Kind::List) {
      const auto& e = v.list.entries;
      n = static_cast<int64_t>(value);
      if (v.list.storesIndex && n >= 0 && static_cast<std::size_t>(n) < e.size()) n = e[static_cast<std::size_t>(n)].value;
    } else if (v.bind.access < 0 && project::Def(v.bind.field).type != project::FieldType::Double &&
               RegisterDecimals(v) == v.decimals) {
      n = static_cast<int64_t>(std::llround(value * Pow10(v.decimals)));
    } else {
      n = std::llround(value * Pow10(RegisterDecimals(v)));
    }
    // Gives negatives in two's complement and keeps a narrow value from spilling into its
    // neighbours in the same register.
    return static_cast<uint64_t>(n) & Mask(v.reg.width);
  };
  // Builds one register by joining every written value that lies in it. A 32-bit value has its low
  // half first: 0x00012345 at 100 gives 0x2345 at 100 and 0x0001 at 101. Narrower values are
  // shifted into place, so a 3 with shift 8 adds 0x0300. Bits that no written value covers are
  // sent as 0.
  auto word = [&](uint16_t address) -> uint16_t {
    uint64_t w = 0;
    for (std::size_t i : written) {
      const ValueSpec& v = spec_.values[i];
      const uint16_t a = AddressOf(v);
      if (v.reg.width == 32) {
        if (a == address) w |= encode(v) & 0xFFFF;
        if (a + 1 == address) w |= encode(v) >> 16 & 0xFFFF;
      } else if (a == address) {
        w |= encode(v) << v.reg.shift;
      }
    }
    return static_cast<uint16_t>(w);
  };
  // RunStateCheck asks the drive for its run state to explain the failed write: non-zero brings
  // the message about the enabled drive, zero the plain communication error. Kinds other than
  // these two stay silent.
  auto failWrite = [&](Fail fail) {
    if (fail == Fail::CommError) Say(kCommError);
    if (fail != Fail::RunStateCheck) return;
    const comm::OpResult r = ops.ReadRegisters(kRunStateRegister >> 8, kRunStateRegister & 0xFF, 1);
    if (!r.ok()) {
      Say(kCommError);
      return;
    }
    g_DriveRunState.store(r.LowByte());
    Say(r.LowByte() != 0 ? kEnabled : kCommError);
  };

  bool endQuietly = false;
  for (const Step& step : plan.steps) {
    if (endQuietly) break;
    // Tested when the step's turn comes, so the condition sees what earlier steps stored, but not
    // what earlier reads have only staged.
    if (!step.models.Has(model_) || !Holds(step.when)) continue;
    switch (step.op) {
      case Op::Locks:
        // The facts are those handed to Run; a state that changes during the run is not noticed
        // here.
        if (CheckLocks(step.locks, facts, spec_.lockTexts)) return Outcome::Locked;
        break;
      case Op::Connected: {
        static constexpr Lock kConnected[] = {Lock::Connected};
        if (CheckLocks(kConnected, facts, spec_.lockTexts)) return Outcome::NotConnected;
        break;
      }
      case Op::DashCheck:
        for (std::size_t i : written) {
          const ValueSpec& v = spec_.values[i];
          if (v.bind.savedText < 0 || states_[i].text != QStringLiteral("-")) continue;
          // Without a hook every "-" in a written value refuses the run; a hook can let some of
          // them pass.
          if (spec_.hooks == nullptr || spec_.hooks->dashRefuses == nullptr || spec_.hooks->dashRefuses(*this, v)) {
            Say(kDash);
            return Outcome::Refused;
          }
        }
        break;
      case Op::EmptyCheck:
        for (std::size_t i : written) {
          // Blanks count as empty, and hidden edits are tested too. In a plan this step belongs
          // before Validate, which fills empty edits again.
          if (spec_.values[i].kind == Kind::Edit && states_[i].text.trimmed().isEmpty()) {
            Say(kEmpty);
            return Outcome::Refused;
          }
        }
        break;
      case Op::Validate: {
        // A pass that only refilled an empty edit took nothing: pass again
        // until every shown edit was taken, so what is written is what the
        // edits show.
        Pass pass = Pass::Refilled;
        // Each pass refills one edit at most, so one pass more than there are values is enough.
        // The limit also ends the loop if a restored text is itself empty.
        for (std::size_t n = 0; n <= spec_.values.size() && pass == Pass::Refilled; ++n) pass = ValidatePass();
        if (pass != Pass::Accepted) return Outcome::Refused;
        break;
      }
      case Op::CheckRanges: {
        // All written edits are parsed and tested before the first is stored, unlike in
        // ValidatePass, so a refusal leaves the stored values as they were. Hidden edits are
        // tested as well, and bounds that follow another value use its old number.
        std::vector<double> values;
        for (std::size_t i : written) {
          const ValueSpec& v = spec_.values[i];
          if (v.kind != Kind::Edit) continue;
          const std::optional<double> value = ParseEdit(v, states_[i].text);
          if (!value || !InRange(v, *value)) {
            states_[i].text = RestoreText(i);
            SyncSavedTexts();
            SayRange(v);
            return Outcome::Refused;
          }
          values.push_back(*value);
        }
        // Counts through the numbers in the order of the loop above; both loops need the same
        // filter, or numbers would go to the wrong values.
        std::size_t k = 0;
        for (std::size_t i : written) {
          const ValueSpec& v = spec_.values[i];
          if (v.kind != Kind::Edit) continue;
          Set(v, values[k++]);
          states_[i].text = Format(v, Get(v));
          if (v.bind.savedText >= 0) states_[i].textCopy = states_[i].text;
        }
        MarkChanges();
        SyncSavedTexts();
        break;
      }
      case Op::StoreLists:
        // Takes all shown lists of the page, not just those the plan writes.
        for (std::size_t i = 0; i < spec_.values.size(); ++i) {
          const ValueSpec& v = spec_.values[i];
          // A hidden list keeps its value.
          if (!Active(v) || v.kind != Kind::List || !Shown(v)) continue;
          const double stored = StoredOfSelection(v, states_[i].selection);
          Set(v, stored);
          states_[i].selection = ShowIndex(v);
          if (stored != states_[i].copy) {
            states_[i].copy = stored;
            g_ProjectModified.store(1);
          }
        }
        break;
      case Op::MarkModified: g_ProjectModified.store(1); break;
      case Op::Read: {
        const comm::OpResult r = step.io == Io::Plain
                                     ? ops.ReadRegistersPlain(step.address >> 8, step.address & 0xFF, step.count)
                                     : ops.ReadRegisters(step.address >> 8, step.address & 0xFF, step.count);
        // Leaving here also drops what earlier reads of this run have staged.
        if (!r.ok()) {
          if (step.fail != Fail::Silent) Say(kCommError);
          return Outcome::Failed;
        }
        for (std::size_t i = 0; i < spec_.values.size(); ++i) {
          const ValueSpec& v = spec_.values[i];
          if (!Active(v) || !Covers(v, step.address, step.count)) continue;
          // Covers has made sure that this offset is not negative and, for 32 bits, that k + 1 is
          // still in the reply.
          const std::size_t k = AddressOf(v) - step.address;
          uint64_t raw = 0;
          if (v.reg.width == 32) {
            raw = r.Value(k) | uint64_t{r.Value(k + 1)} << 16;
          } else {
            // Takes the value's own bits out of a shared register: 0x0300 with shift 8 and width 4
            // gives 3.
            raw = uint64_t{r.Value(k)} >> v.reg.shift & Mask(v.reg.width);
          }
          const double n = v.reg.isSigned ? static_cast<double>(SignExtend(raw, v.reg.width)) : static_cast<double>(raw);
          if (v.kind == Kind::List) {
            double stored = n;
            if (v.list.storesIndex) {
              const auto& e = v.list.entries;
              // Turns the register's number into the index of the entry with that value; without a
              // match the number itself is kept.
              for (std::size_t j = 0; j < e.size(); ++j) {
                if (e[j].value == raw) stored = static_cast<double>(j);
              }
            }
            staged[i] = stored;
          } else {
            // Undoes the register's scale: 1250 with two register decimals gives 12.5.
            staged[i] = n / Pow10(RegisterDecimals(v));
          }
        }
        break;
      }
      case Op::Write: {
        bool ok = true;
        if (step.io == Io::Block) {
          std::vector<uint8_t> bytes;
          // All registers go out in one call, each with its high byte first.
          for (int k = 0; k < step.count; ++k) {
            const uint16_t w = word(static_cast<uint16_t>(step.address + k));
            bytes.push_back(static_cast<uint8_t>(w >> 8));
            bytes.push_back(static_cast<uint8_t>(w & 0xFF));
          }
          ok = ops.WriteRegisterBlock(bytes, step.address, 10) == 0;
        } else {
          // One call per register, ending at the first failure; the registers before it have
          // already been written.
          for (int k = 0; k < step.count && ok; ++k) {
            const auto a = static_cast<uint16_t>(step.address + k);
            const uint16_t w = word(a);
            const int hi = a >> 8, lo = a & 0xFF, vh = w >> 8, vl = w & 0xFF;
            comm::OpResult r;
            if (step.io == Io::Quiet) r = ops.WriteRegisterQuiet(hi, lo, vh, vl);
            else if (step.io == Io::Servo) r = ops.WriteServoRegister(hi, lo, vh, vl);
            else r = ops.WriteRegister(hi, lo, vh, vl);
            ok = r.ok();
          }
        }
        if (!ok) {
          failWrite(step.fail);
          return Outcome::Failed;
        }
        break;
      }
      case Op::RunState: {
        // Ends the plan on every path, so steps placed after it do not run and staged reads are
        // not stored.
        const comm::OpResult r = ops.ReadRegisters(kRunStateRegister >> 8, kRunStateRegister & 0xFF, 1);
        if (!r.ok()) {
          Say(kRunStateUnread);
          return Outcome::Failed;
        }
        const uint8_t state = r.LowByte();
        if (state == 1 || state == 2) {
          Say(kEnabled);
          return Outcome::DriveEnabled;
        }
        Say(kDownloaded);
        return Outcome::Done;
      }
      // Only shows the message; the run goes on, and the values of an upload are stored after the
      // loop.
      case Op::Done: Say(direction == Direction::Upload ? kUploaded : kDownloaded); break;
      case Op::ReadVariable: {
        const comm::OpResult r = ops.ReadRegisters(step.address >> 8, step.address & 0xFF, 1);
        if (!r.ok()) {
          Say(kCommError);
          return Outcome::Failed;
        }
        // Kept in env_ beyond this run, where the decimals and enabled rules can use it; an index
        // out of range is ignored.
        if (step.variable < env_.variables.size()) env_.variables[step.variable] = r.Value(0);
        break;
      }
      case Op::Hook: {
        if (step.hook == nullptr) break;
        StepContext context{env_, ops};
        // A hook that returns false ends the run, and no message is shown here for it.
        if (!step.hook(context)) return Outcome::Failed;
        break;
      }
      // This lock holds without a connection, so the remaining steps are then skipped and the run
      // still ends as Done, with what was staged so far stored.
      case Op::IfConnected: endQuietly = LockHolds(Lock::Connected, facts); break;
    }
  }

  // Every step succeeded: what was read goes into the values at once, and
  // the page shows it.
  bool read = false;
  for (std::size_t i = 0; i < staged.size(); ++i) {
    if (!staged[i]) continue;
    Set(spec_.values[i], *staged[i]);
    read = true;
  }
  // A run that read nothing leaves the texts and selections as the steps left them.
  if (read) {
    // A loop of its own, so that each text and selection is made after all the numbers are in
    // place.
    for (std::size_t i = 0; i < staged.size(); ++i) {
      const ValueSpec& v = spec_.values[i];
      if (!Active(v)) continue;
      State& s = states_[i];
      if (!staged[i]) continue;
      if (v.kind == Kind::List) {
        s.selection = ShowIndex(v);
      } else {
        s.text = Format(v, Get(v));
        s.textCopy = s.text;
      }
      // Renewing the copy keeps the next MarkChanges from taking uploaded numbers for edits by the
      // user.
      s.copy = Get(v);
    }
    SyncSavedTexts();
  }
  return Outcome::Done;
}

}  // namespace pages
