/*
 * Keeps the state behind a settings page: it shows stored values as texts and selections, checks
 * and stores entries, and runs the page's plans. A plan takes three calls: a Begin function runs
 * the page steps and fills a PlanRun with a snapshot, RunRegisters talks to the drive from that
 * snapshot, and Finish commits what was read. Begin marks the page busy and Finish frees it, so a
 * started run must be finished even when it was refused; holds and commands run beside another
 * plan leave the flag alone. Each entry of states_ belongs to the value at the same index of
 * spec_.values.
 */
#include "pages/engine/model/SettingPage.h"

#include "comm/RegisterOps.h"
#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "core/NumberText.h"
#include "core/RuntimeFlags.h"
#include "pages/engine/model/PageCommon.h"
#include "pages/engine/model/PageExtension.h"
#include "pages/engine/model/RangeTexts.h"
#include "platform/MessageService.h"
#include "project/ProjectNames.h"
#include "project/ProjectStore.h"

#include <algorithm>
#include <functional>
#include <cmath>

namespace pages {

namespace {

constexpr Text2 kDash{"输入值不能为-!", "Input values cannot be -!"};
constexpr Text2 kEmpty{"输入值不能为空!", "The input value is null!"};

}  // namespace

SettingPage::SettingPage(const PageDescriptor& spec, uint16_t model, comm::IRegisterLink* link)
    : spec_(spec), model_(model), link_(link), states_(spec.values.size()) {
  env_.model = model;
  // The rules are asked with env_, so the model must be in it first.
  ruled_ = RuleStates();
}

// One flag for each value, in table order; a value without a rule counts as active.
std::vector<char> SettingPage::RuleStates() const {
  std::vector<char> out(spec_.values.size(), 1);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const ValueSpec& v = spec_.values[i];
    if (v.activeRule != nullptr) out[i] = v.activeRule(env_) ? 1 : 0;
  }
  return out;
}

// True when the set of active rows changed. All active values are then shown afresh from what is
// stored, so a typed text not yet taken is dropped.
bool SettingPage::FollowRules() {
  std::vector<char> now = RuleStates();
  if (now == ruled_) return false;
  ruled_ = std::move(now);
  ShowValues();
  return true;
}

// --- lookups ---

int SettingPage::IndexOf(int id) const {
  // Several values may share an id; the first that is active and in the current view stands for
  // it. The index can therefore change with a rule or the view and should be looked up again, not
  // kept.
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

// The stored value of the other control is a bit number in the mask: mask 5 (binary 101) holds for
// 0 and 2. Values of 31 and above share bit 31, and a negative value or an inactive control never
// holds. It reads what is stored, so a selection not stored yet has no effect.
bool SettingPage::Holds(const ShowWhen& w) const {
  if (w.valueId == 0) return true;
  const int other = IndexOf(w.valueId);
  if (other < 0) return false;
  const double s = Get(spec_.values[static_cast<std::size_t>(other)]);
  if (s < 0) return false;
  const int bit = s >= 31 ? 31 : static_cast<int>(s);
  return (w.mask >> bit & 1u) != 0;
}

bool SettingPage::Shown(const ValueSpec& v) const {
  if (v.hidden || !v.shownFor.Has(model_) || !InView(v.views)) return false;
  return Holds(v.showWhen);
}

// Gives positions in the whole list. When the model lacks entry 1 of three, the result is {0, 2},
// and selection 1 on the page means entry 2.
std::vector<std::size_t> SettingPage::EntriesOf(const ValueSpec& v) const {
  std::vector<std::size_t> out;
  const auto& e = v.list.entries;
  out.reserve(e.size());
  for (std::size_t k = 0; k < e.size(); ++k) {
    if (e[k].models.Has(model_)) out.push_back(k);
  }
  return out;
}

// The edits whose text is checked and taken. Others keep what is stored, whatever their text says.
bool SettingPage::Checked(const ValueSpec& v) const { return Active(v) && v.kind == Kind::Edit && Shown(v); }

QString SettingPage::Pick(const Text2& t) const {
  const char* s = g_LanguageType.load() == 1 ? t.en : t.zh;
  return s ? QString::fromUtf8(s) : QString();
}

// The bounds are worked out at this moment, as they may follow other values of the page.
void SettingPage::SayRange(const ValueSpec& v, bool planCheck) const {
  const TextPair t = RangeMessageTexts(v, spec_.values, BoundValue(v.low), BoundValue(v.high), planCheck);
  msg::Say(g_LanguageType.load(), t.zh, t.en);
}

bool SettingPage::Say(const Text2& t) const {
  msg::Say(g_LanguageType.load(), QString::fromUtf8(t.zh ? t.zh : ""), QString::fromUtf8(t.en ? t.en : ""));
  return false;
}

// --- values ---

const Access* SettingPage::AccessOf(const ValueSpec& v) const {
  // An index outside the access table gives null too; Get then reads 0 and Set does nothing.
  if (v.bind.access < 0) return nullptr;
  const auto k = static_cast<std::size_t>(v.bind.access);
  return k < spec_.access.size() ? &spec_.access[k] : nullptr;
}

// The index of a value of the page's own table (past the end for any other).
std::size_t SettingPage::LocalIndex(const ValueSpec& v) const {
  const ValueSpec* first = spec_.values.data();
  const ValueSpec* last = first + spec_.values.size();
  // std::less orders pointers into different objects, which the plain operator does not promise.
  // The reference must be to the table's own entry: a copy of a spec lands past the end, reads 0
  // and is not stored.
  if (std::less<const ValueSpec*>()(&v, first) || !std::less<const ValueSpec*>()(&v, last)) return states_.size();
  return static_cast<std::size_t>(&v - first);
}

double SettingPage::Get(const ValueSpec& v) const {
  // A value lives in one of three places, asked in this order: the page itself, an accessor, a
  // project field. Set must keep the same order, or a value would be written to one place and read
  // from another.
  if (v.bind.local) {
    const std::size_t i = LocalIndex(v);
    return i < states_.size() ? states_[i].local : 0;
  }
  if (v.bind.access >= 0) {
    const Access* a = AccessOf(v);
    return a && a->get ? a->get() : 0;
  }
  return ReadField(v, model_);
}

void SettingPage::Set(const ValueSpec& v, double value) {
  if (v.bind.local) {
    const std::size_t i = LocalIndex(v);
    if (i < states_.size()) states_[i].local = value;
    return;
  }
  if (v.bind.access >= 0) {
    if (const Access* a = AccessOf(v); a && a->set) a->set(value);
    return;
  }
  WriteField(v, value, model_);
}

// An id without an active value reads 0, and so does a bound that refers to it.
double SettingPage::Value(int id) const {
  const int i = IndexOf(id);
  return i < 0 ? 0 : Get(spec_.values[static_cast<std::size_t>(i)]);
}

QString SettingPage::Format(const ValueSpec& v, double value) const { return FormatValue(v, value); }

std::optional<double> SettingPage::ParseEdit(const ValueSpec& v, const QString& text) const {
  return ParseValueText(v, text);
}

double SettingPage::BoundValue(const Bound& b) const {
  switch (b.from) {
    case Bound::From::Number: return b.number;
    case Bound::From::Value: return Value(b.valueId);
    case Bound::From::Field:
      return project::Def(b.field).type == project::FieldType::Double ? project::GetDouble(b.field)
                                                                      : project::GetInteger(b.field);
    case Bound::From::Rule: return b.rule ? b.rule(model_) : 0;
    // A fixed 10 beside a value of 25 gives 25; beside a value of 4 it gives 10.
    case Bound::From::MaxOfValue: return std::max(b.number, Value(b.valueId));
  }
  return 0;
}

bool SettingPage::InRange(const ValueSpec& v, double value) const {
  // A rounded value is compared at its resolution, so binary residues of a
  // decimal never push a bound value out. A value taken as typed is compared
  // as typed: a text beyond a bound by less than that resolution is beyond
  // it still (the text and the bound of one decimal are one double).
  const double eps = v.parse == Parse::Exact ? 0.0 : v.decimals > 0 ? 0.5 * std::pow(10.0, -v.decimals) * 1e-3 : 1e-9;
  // With 2 decimals the margin is 0.5 * 0.01 * 0.001 = 0.000005: 100.000001 still passes an upper
  // bound of 100, 100.01 does not. A NaN fails both comparisons and is out of range.
  return value >= BoundValue(v.low) - eps && value <= BoundValue(v.high) + eps;
}

// Looks only at the entries the model has; a list that stores indexes compares with the position
// in the whole list.
bool SettingPage::Listed(const ValueSpec& v, double value) const {
  const auto& e = v.list.entries;
  for (std::size_t k : EntriesOf(v)) {
    if (v.list.storesIndex ? static_cast<double>(k) == value : e[k].value == value) return true;
  }
  return false;
}

int SettingPage::ShowIndex(const ValueSpec& v) const {
  const auto& e = v.list.entries;
  const std::vector<std::size_t> shown = EntriesOf(v);
  const double s = Get(v);
  // The fallback is a position in the model's own list; one past its end means no selection.
  const int fallback = v.list.showFallback < shown.size() ? v.list.showFallback : -1;
  // The entry of the stored value, over the whole list.
  std::size_t entry = e.size();
  if (v.list.storesIndex) {
    // The range is tested before the cast. A negative or too large value leaves `entry` at the
    // list's size, which means not found.
    if (s >= 0 && s < static_cast<double>(e.size())) entry = static_cast<std::size_t>(s);
  } else {
    // Of entries with the same value, one the model has is preferred. The second loop finds a
    // value only other models list, which ends in no selection rather than in the fallback.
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

// The way back from ShowIndex: the selection counts within the model's entries. With entries {0,
// 2}, selection 1 stores index 2 or the value of entry 2. A selection outside the list, such as
// -1, takes storeFallback, and 0 is stored when the list has no such position either.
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
  if (v.bind.savedText >= 0) {
    // A saved "-" stands for a value that has none yet, so it is shown instead of the stored
    // number.
    const QString t = g_SavedPageTexts[static_cast<std::size_t>(v.bind.savedText)];
    // A text-only value shows its text as kept.
    if (t == QStringLiteral("-") || v.bind.textOnly) return t;
  }
  return Format(v, Get(v));
}

// What a refused or emptied edit goes back to. A value with a saved text returns to its last
// accepted text, so a "-" comes back as "-" and not as a number.
QString SettingPage::RestoreText(std::size_t i) const {
  const ValueSpec& v = spec_.values[i];
  if (v.bind.savedText >= 0) return states_[i].textCopy;
  return Format(v, Get(v));
}

// --- set-up and refresh ---

void SettingPage::Open() {
  captions_.clear();
  // Without a text key there are no captions, and each lookup by row then gives an empty text.
  if (spec_.textKey != nullptr) {
    QStringList rows;
    langtext::FillPageTexts(langtext::AppLanguageList().rows(), QString::fromUtf8(spec_.textKey), spec_.rows, rows);
    captions_ = rows;
  }
  // The view and the rules are reset before ViewOfValue, because it finds its value through
  // IndexOf, which depends on both.
  view_ = 1;
  ruled_ = RuleStates();
  if (spec_.viewBy != 0) view_ = ViewOfValue();
  ShowValues();
}

int SettingPage::ViewOfValue() const {
  const int i = IndexOf(spec_.viewBy);
  // No active value to follow means the first view.
  if (i < 0) return 1;
  const double v = Get(spec_.values[static_cast<std::size_t>(i)]);
  // The stored choice counts from 0 and the views from 1: with 3 views, a stored 2 opens view 3,
  // and a stored 3 falls back to view 1.
  return v >= 0 && v + 1 <= spec_.views ? static_cast<int>(v) + 1 : 1;
}

// Shows every active value from the store and renews its copies: MarkChanges compares against
// `copy`, and RestoreText gives back `textCopy`. Typed texts that were not taken are lost.
void SettingPage::ShowValues() {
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

// Refreshes only the values tied to certain views; those with views 0 keep even a typed text.
// `copy` is left as it was, so MarkChanges still finds a change not marked yet.
void SettingPage::SetView(int view) {
  view_ = view >= 1 && view <= spec_.views ? view : 1;
  for (std::size_t i = 0; i < spec_.values.size(); ++i) {
    const ValueSpec& v = spec_.values[i];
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


// Hands the edit texts to g_SavedPageTexts, from where ShownText takes them on the next refresh.
// SetText does not call this, so a typed text gets there with the next check or refresh.
void SettingPage::SyncSavedTexts() {
  for (std::size_t i = 0; i < spec_.values.size(); ++i) {
    const ValueSpec& v = spec_.values[i];
    // A text-only value's text changes only with its value (WriteField):
    // a typed text that was not taken never becomes the value.
    if (!Active(v) || v.bind.savedText < 0 || v.bind.textOnly || v.kind == Kind::List) continue;
    const auto k = static_cast<std::size_t>(v.bind.savedText);
    if (k < g_SavedPageTexts.size()) g_SavedPageTexts[k] = states_[i].text;
  }
}

// One changed edit renews the copies of its whole group, including members earlier in the table,
// which is why the groups are collected in a loop of their own. A changeGroup must be below 256.
// Lists are not covered: Select and Op::StoreLists mark those.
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

// An id is tried as a value, then as a lamp, then as a label. A lamp of the model has no further
// condition; an unknown id is not visible.
bool SettingPage::Visible(int id) const {
  const int i = IndexOf(id);
  if (i >= 0) return Shown(spec_.values[static_cast<std::size_t>(i)]);
  if (LampOf(id) != nullptr) return true;
  const LabelSpec* l = LabelOf(id);
  if (l == nullptr || l->hidden || !InView(l->views) || !Holds(l->showWhen)) return false;
  // The caption or unit of values the model shows stands only beside one
  // of them that is shown now: a row hidden by a choice or a view goes whole.
  bool names = false;
  for (const ValueSpec& v : spec_.values) {
    if (v.id == 0 || (v.caption != id && v.unitLabel != id) || !Active(v) || v.hidden || !v.shownFor.Has(model_)) continue;
    if (InView(v.views) && Holds(v.showWhen)) return true;
    names = true;
  }
  // A label that none of the model's values names stands on its own and stays visible.
  return !names;
}

// A running plan disables everything, then the extension may refuse, and the value's own rule
// comes last. Labels and lamps have no such rule.
bool SettingPage::Enabled(int id) const {
  if (!Has(id) || busy_.load()) return false;
  if (extension_ != nullptr && !extension_->ValueEnabled(id)) return false;
  const int i = IndexOf(id);
  if (i < 0) return true;
  const ValueSpec& v = spec_.values[static_cast<std::size_t>(i)];
  return v.enabledRule == nullptr || v.enabledRule(env_);
}

std::optional<bool> SettingPage::LampOn(int id) const {
  const LampSpec* l = LampOf(id);
  if (l == nullptr) return std::nullopt;
  // The value is a set of bits: 6 (binary 110) lights the lamps of bits 1 and 2 but not that of
  // bit 0.
  const auto bits = static_cast<uint64_t>(std::llround(Value(l->valueId)));
  return (bits >> l->bit & 1u) != 0;
}

QString SettingPage::Text(int id) const {
  const int i = IndexOf(id);
  if (i >= 0) return states_[static_cast<std::size_t>(i)].text;
  if (const LampSpec* lamp = LampOf(id)) {
    // LampOn has a result here, since it finds the same lamp. With no row for either state the
    // fixed text always shows; with a row for one state only, the other state shows nothing.
    const int row = *LampOn(id) ? lamp->onRow : lamp->offRow;
    return row < 0 && lamp->onRow < 0 && lamp->offRow < 0 ? Pick(lamp->text) : captions_.value(row);
  }
  const LabelSpec* l = LabelOf(id);
  if (l == nullptr) return {};
  if (l->row < 0) {
    // A unit label (UnitLabel) shows its value's unit and range.
    for (const ValueSpec& v : spec_.values) {
      if (v.unitLabel != id || !v.unit.inLabel || !Active(v)) continue;
      return UnitLabelTexts(v, spec_.values, BoundValue(v.low), BoundValue(v.high)).In(g_LanguageType.load() == 1);
    }
  }
  return l->row >= 0 ? captions_.value(l->row) : Pick(l->text);
}

// Keeps the text as typed, unchecked; the value changes only when a check takes it. Lists are
// changed through Select.
void SettingPage::SetText(int id, const QString& text) {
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
  // The items follow the order of EntriesOf, so an item's position is the selection
  // StoredOfSelection expects.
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
  const bool english = g_LanguageType.load() == 1;
  const double low = BoundValue(v.low), high = BoundValue(v.high);
  // The first hint that fits the model and the present values wins, so the order in the table is
  // their priority; the plain tooltip serves when none fits.
  for (const HintSpec& h : v.hints) {
    if (!h.models.Has(model_) || !Holds(h.when)) continue;
    return Pick(h.before) + (h.row >= 0 ? captions_.value(h.row) : QString()) +
           HintTexts(h, v, spec_.values, low, high).In(english);
  }
  return HintTexts(v, spec_.values, low, high).In(english);
}

const PictureSpec* SettingPage::PictureOf(int id) const {
  for (const PictureSpec& p : spec_.pictures) {
    if (p.id == id && p.models.Has(model_) && Holds(p.when)) return &p;
  }
  return nullptr;
}

// The first matching picture decides. Folder A and name B with a picture per language give
// "Skin/A/B_EG.bmp" in English; a language other than 0 or 1 gives no path for such a picture.
QString SettingPage::Picture(int id) const {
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
  // On a page that does not commit on edit the choice stays a selection until a plan's
  // Op::StoreLists stores it.
  if (!spec_.commitsOnEdit) return;
  const double stored = StoredOfSelection(v, index);
  Set(v, stored);
  // An index outside the list was stored as the fallback, so the selection is taken again from the
  // stored value.
  states_[k].selection = ShowIndex(v);
  if (stored != states_[k].copy) {
    states_[k].copy = stored;
    g_ProjectModified.store(1);
  }
  // Comes after the store, because ViewOfValue reads the stored choice.
  if (spec_.viewBy != 0 && id == spec_.viewBy) SetView(ViewOfValue());
}

std::vector<int> SettingPage::ControlIds() const {
  std::vector<int> ids;
  for (const ValueSpec& v : spec_.values) {
    // Variants of a control share an id, which is listed once; id 0 marks a value without a
    // control.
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

Pass SettingPage::ValidatePass(bool planCheck) {
  // A pass ends in one of three ways: Refilled once it has filled the first empty edit, Refused by
  // the hook or by a range, Accepted when every shown edit was taken.
  focus_ = 0;
  for (std::size_t i = 0; i < spec_.values.size(); ++i) {
    if (!Checked(spec_.values[i]) || !states_[i].text.trimmed().isEmpty()) continue;
    states_[i].text = RestoreText(i);
    MarkChanges();
    SyncSavedTexts();
    return Pass::Refilled;
  }
  // The page's hook has its say before any range is tested. Its refusal brings no message from
  // here.
  if (spec_.hooks != nullptr && spec_.hooks->beforeRanges != nullptr && !spec_.hooks->beforeRanges(*this)) {
    SyncSavedTexts();
    return Pass::Refused;
  }
  // Each value is stored before the next is checked, so the order counts when a bound is another
  // value: once that one went from 10 to 20, the edit bounded by it is tested against 20. A
  // refusal leaves the earlier ones stored.
  for (std::size_t i : RangeOrder()) {
    const ValueSpec& v = spec_.values[i];
    if (!Checked(v)) continue;
    State& s = states_[i];
    // An edit still at "-" has no value yet and is passed over; a plan that must not write it uses
    // Op::DashCheck.
    if (v.bind.savedText >= 0 && s.text == QStringLiteral("-")) continue;
    const std::optional<double> value = ParseEdit(v, s.text);
    if (!value || !InRange(v, *value)) {
      s.text = RestoreText(i);
      focus_ = v.id;
      SyncSavedTexts();
      SayRange(v, planCheck);
      return Pass::Refused;
    }
    Set(v, *value);
    // Formatted from what was stored, so the edit shows the value as kept and not as typed.
    s.text = Format(v, Get(v));
    if (v.bind.savedText >= 0) s.textCopy = s.text;
  }
  MarkChanges();
  SyncSavedTexts();
  return Pass::Accepted;
}

// The values named in rangeOrder come first, the rest follow in table order, and none comes twice:
// four values with 2 and 0 named give 2, 0, 1, 3. Ids without an active value are skipped.
std::vector<std::size_t> SettingPage::RangeOrder() const {
  std::vector<std::size_t> order;
  std::vector<bool> listed(spec_.values.size(), false);
  for (int id : spec_.rangeOrder) {
    const int i = IndexOf(id);
    if (i < 0 || listed[static_cast<std::size_t>(i)]) continue;
    listed[static_cast<std::size_t>(i)] = true;
    order.push_back(static_cast<std::size_t>(i));
  }
  for (std::size_t i = 0; i < spec_.values.size(); ++i) {
    if (!listed[i]) order.push_back(i);
  }
  return order;
}

std::optional<Pass> SettingPage::FocusLost() {
  // guard_ makes a focus loss that arrives during a pass do nothing, so passes never nest. No
  // result means that nothing was checked.
  if (!spec_.commitsOnEdit || !guard_ || busy_.load()) return std::nullopt;
  if (FollowRules()) return Pass::Accepted;  // the texts typed were of the rows that applied before
  guard_ = false;
  const Pass p = ValidatePass();
  guard_ = true;
  if (extension_ != nullptr) extension_->Validated(p == Pass::Accepted);
  return p;
}

// --- plans ---

const Plan* SettingPage::PlanOf(std::span<const Plan> plans, int button) const {
  // Button 0 takes the first plan of the list, whatever its button.
  for (const Plan& p : plans) {
    if (button == 0 || p.button == button) return &p;
  }
  return nullptr;
}

// The values the plan's writes cover, each once and in table order. A step's `when` is not looked
// at, so a write that its condition later leaves out still has its values checked.
std::vector<std::size_t> SettingPage::WrittenBy(std::span<const Step> steps) const {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < spec_.values.size(); ++i) {
    const ValueSpec& v = spec_.values[i];
    if (!Active(v) || v.kind == Kind::ReadOnly) continue;
    for (const Step& s : steps) {
      if (s.op == Op::Write && s.models.Has(model_) && Covers(v, s.address, s.count)) {
        out.push_back(i);
        break;
      }
    }
  }
  return out;
}

// Runs all three parts on the calling thread and returns when the drive has answered or failed. To
// keep the UI free, call BeginUpload and Finish there and RunRegisters on a worker; the same goes
// for the other plans below.
Outcome SettingPage::Upload(const LockFacts& facts, int button) {
  PlanRun run = BeginUpload(facts, button);
  RunRegisters(run);
  return Finish(run);
}

Outcome SettingPage::Download(const LockFacts& facts, int button) {
  PlanRun run = BeginDownload(facts, button);
  RunRegisters(run);
  return Finish(run);
}

Outcome SettingPage::Prepare(const LockFacts& facts) {
  if (spec_.openSteps.empty()) return Outcome::Done;
  PlanRun run = BeginPrepare(facts);
  RunRegisters(run);
  return Finish(run);
}

Outcome SettingPage::Command(const LockFacts& facts, int button) {
  PlanRun run = BeginCommand(facts, button);
  RunRegisters(run);
  return Finish(run);
}

PlanRun SettingPage::BeginUpload(const LockFacts& facts, int button) {
  const Plan* p = PlanOf(spec_.uploads, button);
  return p ? Begin(*p, p->done.empty() ? kUploaded : p->done, facts) : Unplanned(button);
}

PlanRun SettingPage::BeginDownload(const LockFacts& facts, int button) {
  const Plan* p = PlanOf(spec_.downloads, button);
  return p ? Begin(*p, p->done.empty() ? kDownloaded : p->done, facts) : Unplanned(button);
}

// Unlike uploads and downloads, a command needs an exact button and a plan for the model. With
// `beside` it may run next to another plan.
PlanRun SettingPage::BeginCommand(const LockFacts& facts, int button, bool beside) {
  const Plan* plan = nullptr;
  for (const Plan& p : spec_.commands) {
    if (plan == nullptr && p.button == button && p.models.Has(model_)) plan = &p;
  }
  // Read before Begin, which sets the flag. Putting it back here, and run.beside in Finish, keep
  // this command from freeing a page another plan holds.
  const bool wasBusy = busy_.load();
  PlanRun run = plan != nullptr ? Begin(*plan, plan->done, facts) : Unplanned(button);
  if (beside) {
    busy_.store(wasBusy);
    run.beside = true;
  }
  return run;
}

const HoldSpec* SettingPage::HoldOf(int button) const {
  for (const HoldSpec& h : spec_.holds) {
    if (h.button == button && h.models.Has(model_)) return &h;
  }
  return nullptr;
}

// A hold has steps for the press and steps for the release, and neither makes the page busy.
PlanRun SettingPage::BeginHold(const LockFacts& facts, int button, bool release) {
  const HoldSpec* h = HoldOf(button);
  if (h == nullptr) {
    const bool wasBusy = busy_.load();
    PlanRun run = Unplanned(button);
    // Unplanned made the page busy and Finish will not free it for a hold, so the flag is put back
    // here.
    busy_.store(wasBusy);
    run.hold = true;
    return run;
  }
  // This plan lives only until the function returns; Begin copies the steps it needs into the run.
  Plan plan;
  plan.button = h->button;
  plan.steps = release ? h->release : h->press;
  plan.lockTexts = h->lockTexts;
  PlanRun run = Begin(plan, {}, facts, true, release);
  run.release = release;
  return run;
}

PlanRun SettingPage::BeginPrepare(const LockFacts& facts) {
  return Begin(Plan{0, spec_.openSteps}, kUploaded, facts);
}

// A run that has failed before it began: RunRegisters skips it, and Finish still reports the
// failure and frees the page.
PlanRun SettingPage::Unplanned(int button) {
  busy_.store(true);
  PlanRun run;
  run.button = button;
  run.ended = Outcome::Failed;
  run.result.ending = Ending::OtherFailure;
  return run;
}

PlanRun SettingPage::Begin(const Plan& plan, Text2 done, const LockFacts& facts, bool hold, bool release) {
  // The last plan may have changed env_, so the rules are brought up to date before a step looks
  // up a value.
  FollowRules();
  if (!hold) busy_.store(true);
  focus_ = 0;
  PlanRun run;
  run.button = plan.button;
  run.hold = hold;
  // The extension is not asked about a release, so it cannot keep a pressed button from being let
  // go.
  if (!release && extension_ != nullptr && !extension_->MayRun(plan.button)) {
    run.ended = Outcome::Locked;
    run.result.ending = Ending::Refused;
    return run;
  }
  const std::span<const Step> steps = plan.steps;
  const std::vector<std::size_t> written = WrittenBy(steps);
  // The page part: the steps up to the last one that works on the entries.
  Q_ASSERT(SplitsAtRegisters(steps));
  // For Locks, Validate, Read, Done the split is 2: the lock is tested here with the check it
  // precedes, and the rest goes to the runner. Without page steps it is 0, and the runner tests
  // the locks as well.
  std::size_t split = 0;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    if (IsPageStep(steps[k].op)) split = k + 1;
  }
  for (std::size_t k = 0; k < split; ++k) {
    const Step& step = steps[k];
    if (!step.models.Has(model_) || !Holds(step.when)) continue;
    // An ending here closes the run before anything was sent to the drive.
    if (const std::optional<Ending> end = PageStep(step, plan, written, facts)) {
      run.ended = OutcomeOf(*end);
      run.result.ending = *end;
      return run;
    }
  }
  // The register part works from what the page holds now; the conditions
  // of its steps are decided here (it changes no value until the commit).
  PlanInput& in = run.input;
  for (std::size_t k = split; k < steps.size(); ++k) {
    if (steps[k].models.Has(model_) && Holds(steps[k].when)) in.steps.push_back(steps[k]);
  }
  in.written.reserve(written.size());
  // Copies of the values, so an edit made while the plan runs does not alter the words it writes.
  for (std::size_t i : written) in.written.push_back(HoldValue(spec_.values[i], Get(spec_.values[i])));
  in.facts = facts;
  in.lockTexts = spec_.lockTexts;
  in.planLockTexts = plan.lockTexts;
  in.env = env_;
  in.done = done;
  in.broadcastMode = g_BroadcastMode != 0;
  in.broadcast = broadcast_;
  // A link given to the page goes before the active one. The runner dereferences it, so it must be
  // set for each run that gets this far.
  in.link = link_ ? link_ : &comm::ActiveRegisterLink();
  return run;
}

// Uses nothing of the page but the run handed in, which is what lets it go to a worker.
void SettingPage::RunRegisters(PlanRun& run) {
  if (!run.ended) run.result = RunRegisterSteps(run.input);
}

Outcome SettingPage::Finish(PlanRun& run) {
  // Frees the page on return, after the hooks and the extension ran, so they still find it busy.
  // Holds and commands run beside another plan do not own the flag.
  struct Idle {
    std::atomic<bool>& busy;
    bool hold;
    ~Idle() {
      if (!hold) busy.store(false);
    }
  } idle{busy_, run.hold || run.beside};
  Outcome outcome = Outcome::Done;
  if (run.ended) {
    outcome = *run.ended;
  } else {
    // Taken after a failure too: variables read before it stay known, while register values are
    // stored only when the plan reached its end.
    env_ = run.result.env;
    if (run.result.markModified) g_ProjectModified.store(1);
    if (run.result.commit) Commit(run.result.reads);
    outcome = run.result.outcome;
  }
  // Set before the hook and the extension are told, so both find the new ending on the page.
  ending_ = run.result.ending;
  if (spec_.hooks != nullptr && spec_.hooks->ended != nullptr) spec_.hooks->ended(*this, run.button, ending_);
  if (extension_ != nullptr) {
    extension_->Ended(run.button, ending_);
    if (run.hold) extension_->HoldEnded(run.button, run.release, ending_);
  }
  return outcome;
}

// Stores and shows a value without a range check. Its copy is renewed as well, so MarkChanges sees
// no change and the project is not marked by this.
void SettingPage::SetValue(int id, double value) {
  const int i = IndexOf(id);
  if (i < 0) return;
  const auto k = static_cast<std::size_t>(i);
  const ValueSpec& v = spec_.values[k];
  Set(v, value);
  ShowStored(k);
  SyncSavedTexts();
}

// The control of value `i` shows what the value holds now, and that is its
// last-seen copy.
void SettingPage::ShowStored(std::size_t i) {
  const ValueSpec& v = spec_.values[i];
  State& s = states_[i];
  if (v.kind == Kind::List) {
    s.selection = ShowIndex(v);
  } else {
    // Formats the number directly instead of asking ShownText, so a "-" gives way once the value
    // was read or set.
    s.text = Format(v, Get(v));
    s.textCopy = s.text;
  }
  s.copy = Get(v);
}

// Every step succeeded: what was read goes into the values at once, and the
// page shows it.
void SettingPage::Commit(const std::vector<ReadBlock>& reads) {
  // Everything is decoded before anything is stored. A value covered by two blocks takes the later
  // one.
  std::vector<std::optional<double>> staged(spec_.values.size());
  std::vector<std::optional<uint64_t>> words(spec_.values.size());
  for (const ReadBlock& block : reads) {
    for (std::size_t i = 0; i < spec_.values.size(); ++i) {
      const ValueSpec& v = spec_.values[i];
      if (!Active(v) || !Covers(v, block.address, static_cast<int>(block.words.size()))) continue;
      const uint64_t raw = RawOf(v, block.words, block.address);
      // Decoded with the variables as they stood at that read, not with those at the end of the
      // plan.
      staged[i] = DecodeValue(v, raw, block.env);
      // A digit kept in a word field takes the whole word read.
      if (IsDigit(v) && v.digit.inWord && v.bind.access < 0) words[i] = raw;
    }
  }
  bool read = false;
  for (std::size_t i = 0; i < staged.size(); ++i) {
    if (!staged[i]) continue;
    if (words[i]) {
      WriteFieldWord(spec_.values[i], *words[i]);
    } else {
      Set(spec_.values[i], *staged[i]);
    }
    read = true;
  }
  if (!read) return;
  // Only values that were read are shown anew; an edit the plan did not read keeps its typed text.
  for (std::size_t i = 0; i < staged.size(); ++i) {
    if (Active(spec_.values[i]) && staged[i]) ShowStored(i);
  }
  SyncSavedTexts();
}

// Runs one step of the page part. An ending closes the plan, nullopt lets it go on.
std::optional<Ending> SettingPage::PageStep(const Step& step, const Plan& plan,
                                            const std::vector<std::size_t>& written, const LockFacts& facts) {
  switch (step.op) {
    case Op::Locks:
      if (CheckLocks(step.locks, facts, {step.lockTexts, plan.lockTexts, spec_.lockTexts})) return Ending::Refused;
      break;
    case Op::Connected: {
      static constexpr Lock kConnected[] = {Lock::Connected};
      if (CheckLocks(kConnected, facts, {step.lockTexts, plan.lockTexts, spec_.lockTexts})) {
        return Ending::NotConnected;
      }
      break;
    }
    case Op::IfConnected:
      // Ends the plan as Written without a message, so the steps after it are not taken.
      if (LockHolds(Lock::Connected, facts)) return Ending::Written;
      break;
    case Op::DashCheck:
      for (std::size_t i : written) {
        const ValueSpec& v = spec_.values[i];
        // Every written value that has none yet, shown or not (stages of
        // other views too): "-" is no value to write.
        if (v.bind.savedText < 0 || states_[i].text != QStringLiteral("-")) continue;
        // Without a hook every "-" refuses the plan; a hook may let the "-" of a given value pass.
        if (spec_.hooks == nullptr || spec_.hooks->dashRefuses == nullptr || spec_.hooks->dashRefuses(*this, v)) {
          Say(kDash);
          return Ending::EntryRefused;
        }
      }
      break;
    case Op::EmptyCheck: {
      std::vector<std::size_t> one;
      // A step may name one value instead of all written ones. If that value is not active now,
      // nothing is checked.
      if (step.valueId != 0) {
        if (const int k = IndexOf(step.valueId); k >= 0) one.push_back(static_cast<std::size_t>(k));
      }
      for (std::size_t i : step.valueId != 0 ? one : written) {
        if (Checked(spec_.values[i]) && states_[i].text.trimmed().isEmpty()) {
          Say(kEmpty);
          return Ending::EntryRefused;
        }
      }
      break;
    }
    case Op::Validate: {
      // A pass that only refilled an empty edit took nothing: pass again
      // until every shown edit was taken, so what is written is what the
      // edits show.
      Pass pass = Pass::Refilled;
      // Each refilling pass fills one empty edit, so the limit is one pass for each value and one
      // more to take them: at most 4 for 3 values.
      for (std::size_t n = 0; n <= spec_.values.size() && pass == Pass::Refilled; ++n) pass = ValidatePass(true);
      if (pass != Pass::Accepted) return Ending::EntryRefused;
      break;
    }
    case Op::CheckRanges: {
      // Values not shown are not checked: they are written as stored.
      std::vector<double> values;
      std::vector<std::size_t> one;
      if (step.valueId != 0) {
        if (const int k = IndexOf(step.valueId); k >= 0) one.push_back(static_cast<std::size_t>(k));
      }
      const std::vector<std::size_t>& checked = step.valueId != 0 ? one : written;
      // Unlike ValidatePass, all edits are tested before any is stored, so a refusal stores
      // nothing. Bounds that follow other values therefore use the stored ones, not those just
      // typed.
      for (std::size_t i : checked) {
        const ValueSpec& v = spec_.values[i];
        if (!Checked(v)) continue;
        const std::optional<double> value = ParseEdit(v, states_[i].text);
        if (!value || !InRange(v, *value)) {
          states_[i].text = RestoreText(i);
          SyncSavedTexts();
          SayRange(v, true);
          return Ending::EntryRefused;
        }
        values.push_back(*value);
      }
      // `values` has entries only for checked edits, so this loop must skip exactly those the
      // first one skipped, or the numbers shift to the wrong values.
      std::size_t k = 0;
      for (std::size_t i : checked) {
        const ValueSpec& v = spec_.values[i];
        if (!Checked(v)) continue;
        Set(v, values[k++]);
        states_[i].text = Format(v, Get(v));
        if (v.bind.savedText >= 0) states_[i].textCopy = states_[i].text;
      }
      MarkChanges();
      SyncSavedTexts();
      break;
    }
    case Op::StoreLists:
      for (std::size_t i = 0; i < spec_.values.size(); ++i) {
        const ValueSpec& v = spec_.values[i];
        // A hidden list keeps its value.
        if (!Active(v) || v.kind != Kind::List || !Shown(v)) continue;
        // A stored value the list does not offer stays while the selection is untouched: a stored
        // 7 in a list of 0 to 3 would otherwise be replaced by an entry of the list.
        if (v.list.keepsUnlisted && states_[i].selection == ShowIndex(v) && !Listed(v, Get(v))) continue;
        const double stored = StoredOfSelection(v, states_[i].selection);
        Set(v, stored);
        // A selection outside the list was stored as the fallback; this makes the control show it.
        states_[i].selection = ShowIndex(v);
        if (stored != states_[i].copy) {
          states_[i].copy = stored;
          g_ProjectModified.store(1);
        }
      }
      break;
    // Marks the project at once, even if a later step fails; in the register part the mark waits
    // for Finish.
    case Op::MarkModified: g_ProjectModified.store(1); break;
    default:
      // Register steps stand after the page steps (SplitsAtRegisters).
      break;
  }
  return std::nullopt;
}

}  // namespace pages
