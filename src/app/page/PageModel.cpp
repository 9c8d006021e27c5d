/*
 * Keeps the edit texts of a setting page beside the getters and setters of the values they stand
 * for, and moves data between the two. Refresh fills the texts and the committed copies from the
 * getters; Validate parses each text, checks it against Bounds, stores it through the setter and
 * formats what the getter then returns. CheckTransfer puts interlock checks in front of a transfer
 * and adds a text check for downloads. Fields are addressed by the index AddField returned, which
 * is also their validation order.
 */
#include "app/page/PageModel.h"

#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "core/NumberText.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"

#include <cmath>
#include <utility>

namespace page {

namespace {

QString BoundText(double v, int decimals) {
  // llround rounds halves away from zero, so 2.5 gives "3" and -2.5 gives "-3".
  if (decimals <= 0) return QString::number(static_cast<long long>(std::llround(v)));
  return QString::number(v, 'f', decimals);
}

// Rounds half away from zero on the first fraction digit, as the word
// conversion does, but keeps the full value for the range check.
double RoundToInteger(double v) { return v >= 0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5); }

}  // namespace

QString RangeMessageZh(const QString& code, const QString& low, const QString& high) {
  return code + QStringLiteral("的输入值超限，请输入") + low + QStringLiteral("～") + high + QStringLiteral("的数据！");
}

QString RangeMessageEn(const QString& code, const QString& low, const QString& high) {
  return QStringLiteral("The Value of ") + code + QStringLiteral(" is out of range,Data Range is :") + low +
         QStringLiteral("～") + high + QStringLiteral("!");
}

// The language is read at each call, so a switch of language applies from the next message on.
void SayPage(const QString& zh, const QString& en) { msg::Say(g_LanguageType.load(), zh, en); }

uint32_t RowColour(uint8_t mark) {
  switch (mark) {
    case 1:
    case 3: return 0x2DF9A5;  // RGB 45, 249, 165
    case 2: return 0xB5F900;  // RGB 181, 249, 0
    case 5: return 0xBD9CC8;  // RGB 189, 156, 200
    default: return 0xFFFFFF;
  }
}

PageModel::PageModel(QString pageKey, int captionRows) : pageKey_(std::move(pageKey)), captionRows_(captionRows) {}

void PageModel::LoadCaptions() {
  captions_ = langtext::PageTexts(pageKey_, captionRows_);
}

// Returns the position of the new field. Its text starts empty and its committed copy at 0, so
// Refresh has to run before the first Validate: a stored value of 5 would otherwise differ from 0
// and mark the project as modified.
int PageModel::AddField(FieldSpec spec) {
  fields_.push_back(FieldState{std::move(spec), QString(), 0, {}});
  return static_cast<int>(fields_.size()) - 1;
}

void PageModel::SetRangeMessage(int i, std::function<void()> say) {
  fields_.at(static_cast<std::size_t>(i)).rangeMessage = std::move(say);
}

// Searches in field order, so the first of two fields with the same control id is found.
int PageModel::FieldIndex(const QString& controlId) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].spec.controlId == controlId) return static_cast<int>(i);
  }
  return -1;
}

QString PageModel::Format(int i, double value) const {
  const FieldSpec& f = Field(i);
  // Decimals count for Decimal fields only; the other rules show an integer whatever the spec
  // holds.
  return BoundText(value, f.parse == Parse::Decimal ? f.decimals : 0);
}

std::pair<double, double> PageModel::Bounds(int i) const {
  const FieldSpec& f = Field(i);
  // A rule takes precedence over low and high and is asked again on each call, so a range that
  // depends on other settings stays current.
  if (f.bounds) return f.bounds();
  return {f.low, f.high};
}

QString PageModel::Hint(int i) const {
  const auto [low, high] = Bounds(i);
  return Field(i).unit + QStringLiteral(" （") + Format(i, low) + QStringLiteral("～") + Format(i, high) +
         QStringLiteral("）");
}

void PageModel::Refresh() {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    FieldState& f = fields_[i];
    const double v = f.spec.get ? f.spec.get() : 0;
    f.text = Format(static_cast<int>(i), v);
    // Keeps the unrounded value, not the shown text, because Validate compares it exactly with
    // what the getter returns.
    f.committed = v;
  }
}

std::optional<double> PageModel::ParseText(int i, const QString& text) const {
  const FieldSpec& f = Field(i);
  switch (f.parse) {
    case Parse::Integer: {
      const std::optional<int64_t> v = ParseIntegerText(text);
      if (!v) return std::nullopt;
      return static_cast<double>(*v);
    }
    case Parse::Word: {
      const std::optional<double> v = ParseNumberText(text);
      if (!v) return std::nullopt;
      // Rounding comes before the range check: with an upper bound of 100, "100.4" becomes 100 and
      // passes, while "100.5" becomes 101 and is refused.
      return RoundToInteger(*v);
    }
    case Parse::Decimal: {
      // Serves only as the test for a number; the result itself is made from the trimmed text by
      // RoundDecimalText.
      if (!ParseNumberText(text)) return std::nullopt;
      return RoundDecimalText(text.trimmed(), static_cast<uint8_t>(f.decimals));
    }
  }
  return std::nullopt;
}

bool PageModel::InRange(int i, double v) const {
  const auto [low, high] = Bounds(i);
  // Compare at the field's resolution so that 0.1 + 0.2 style residues of
  // a decimal value never push a bound value out.
  const double eps = Field(i).parse == Parse::Decimal ? 0.5 * std::pow(10.0, -Field(i).decimals) * 1e-3 : 1e-9;
  // With one decimal eps is 0.5 * 0.1 * 0.001 = 0.00005, so an upper bound of 0.3 admits
  // 0.30000000000000004 but not 0.4. A NaN fails the comparisons and counts as out of range.
  return v >= low - eps && v <= high + eps;
}

void PageModel::SayRange(int i) const {
  if (const auto& say = fields_.at(static_cast<std::size_t>(i)).rangeMessage) {
    say();
    return;
  }
  const auto [low, high] = Bounds(i);
  // The limits take the field's own format, so the message shows them with the decimals the edit
  // uses.
  const QString lo = Format(i, low), hi = Format(i, high);
  SayPage(RangeMessageZh(Field(i).code, lo, hi), RangeMessageEn(Field(i).code, lo, hi));
}

int PageModel::Validate(int* focusField) {
  for (std::size_t n = 0; n < fields_.size(); ++n) {
    const int i = static_cast<int>(n);
    FieldState& f = fields_[n];
    const double stored = f.spec.get ? f.spec.get() : 0;
    if (f.text.trimmed().isEmpty()) {
      f.text = Format(i, stored);
      // Leaves only the field loop. The comparison below still runs, so values set by earlier
      // fields are noticed and the pass returns 1.
      break;
    }
    const std::optional<double> v = ParseText(i, f.text);
    if (!v || !InRange(i, *v)) {
      if (focusField) *focusField = i;
      f.text = Format(i, stored);
      SayRange(i);
      // Fields before this one are already set, but their committed copies stay old, so the next
      // pass that gets through still finds the change.
      return 0;
    }
    if (f.spec.set) f.spec.set(*v);
    // Reads the value back after the setter, so the edit shows what was stored even if the setter
    // adjusted it.
    f.text = Format(i, f.spec.get ? f.spec.get() : *v);
  }
  bool changed = false;
  for (FieldState& f : fields_) {
    // Covers the whole list, not just the fields walked above, so a setter that also alters
    // another field's value is noticed. A field without a getter compares with itself and never
    // counts as changed.
    const double now = f.spec.get ? f.spec.get() : f.committed;
    if (now != f.committed) {
      f.committed = now;
      changed = true;
    }
  }
  if (changed) g_ProjectModified.store(1);
  return 1;
}

// The nullopt of a pass that did not start differs from the 0 of a refused text, so callers can
// tell the two apart.
std::optional<int> PageModel::ValidateGuarded(int* focusField) {
  if (!guard_) return std::nullopt;
  guard_ = false;
  const int r = Validate(focusField);
  guard_ = true;
  return r;
}

// Unlike Validate, this refuses an empty text and leaves the texts as typed, so the user can
// correct them.
bool PageModel::CheckAllTexts(int* focusField) const {
  for (std::size_t n = 0; n < fields_.size(); ++n) {
    const int i = static_cast<int>(n);
    const QString& text = fields_[n].text;
    if (text.trimmed().isEmpty()) {
      if (focusField) *focusField = i;
      SayPage(QStringLiteral("输入值不能为空!"), QStringLiteral("The input value is null!"));
      return false;
    }
    const std::optional<double> v = ParseText(i, text);
    if (!v || !InRange(i, *v)) {
      if (focusField) *focusField = i;
      SayRange(i);
      return false;
    }
  }
  return true;
}

bool PageModel::CheckTransfer(Family family, Transfer transfer, const runtime::Interlocks& s) {
  if (s.driveFault) {
    SayPage(QStringLiteral("驱动器故障！"), QStringLiteral("Mechanical malfunction!"));
    return false;
  }
  if (family == Family::Servo) {
    if (s.Oscilloscope()) {
      SayPage(QStringLiteral("请先停止示波器！"), QStringLiteral("Please stop the oscilloscope first!"));
      return false;
    }
    if (s.Monitoring()) {
      SayPage(QStringLiteral("请先停止监控扫描！"), QStringLiteral("Please stop status monitoring!"));
      return false;
    }
    if (s.ioForceMode) {
      SayPage(QStringLiteral("请先退出IO强制模式！"), QStringLiteral("Please exit the IO enforcement mode!"));
      return false;
    }
    if (transfer == Transfer::Download && !CheckAllTexts()) return false;
  } else if (transfer == Transfer::Download) {
    // value_or(0) treats a validation that is already running like a refused text, so no download
    // starts in the middle of one.
    if (ValidateGuarded().value_or(0) == 0) return false;
  }
  // Tested last, so text errors are reported even while no drive is connected.
  if (!s.driveConnected) {
    SayPage(QStringLiteral("请连接驱动器！"), QStringLiteral("Please Connect With drive!"));
    return false;
  }
  return true;
}

}  // namespace page
