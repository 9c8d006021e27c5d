/*
 * Decides what a double click and a finished edit do to a value cell of a copy-stick list. A
 * double click in a servo project stores the minimum text of the parameter it looked up, and the
 * end of the edit reads that text back to choose between leaving the entry as typed and cleaning
 * it into a number. The lookup therefore has to come before the edit it governs. Product line and
 * model code are read from the application globals at each call, while the lookup and the
 * composite editors come in through the shared list hooks.
 */
#include "params/stick/model/StickRowRules.h"

#include "comm/core/CommTexts.h"
#include "controls/core/TypedListRules.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/LanguageTexts.h"
#include "core/NumberText.h"
#include "core/RuntimeFlags.h"
#include "params/core/ServoCodec.h"
#include "platform/MessageService.h"

#include <memory>

namespace stick {

// The match is exact and case-sensitive: "two-parameter" or a text with a trailing space does not
// count as a composite.
bool IsTwoParamText(const QString& m) { return m == QStringLiteral("两参数") || m == QStringLiteral("Two-parameter"); }
bool IsFourParamText(const QString& m) { return m == QStringLiteral("四参数") || m == QStringLiteral("Four-parameter"); }
bool IsReadOnlyMode(const QString& m) { return m == QStringLiteral("只读") || m == QStringLiteral("read only"); }

QString CopyStickEditResult(const QString& text, int model, int productLine, const QString& minText) {
  // Model codes 0 to 2 take the servo path whatever the product line says. With model 5 a minimum
  // of "Two-parameter" has no effect and the text is cleaned like a plain number.
  const bool servoModel = model >= 0 && model <= 2;
  if (servoModel && (IsTwoParamText(minText) || IsFourParamText(minText))) return text;
  QString t = ListCtrlEx::KeepNumericChars(text);
  if (servoModel) t = NormalizeSignedText(t);
  return productLine == 1 ? ListCtrlEx::FloatRule(t) : ListCtrlEx::IntegerRule(t);
}

namespace {

void SayError(uint8_t lang, const QString& zh, const QString& en) {
  msg::Bilingual b;
  b.zh = zh;
  b.en = en;
  b.zhFlags = b.enFlags = msg::kIconError | msg::kTaskModal;
  msg::Say(lang, b);
}

}  // namespace

bool StickRowRules::DoubleClick(const QString& code, const QString& value,
                                const std::function<void(const QString&)>& setValue) {
  // Only servo parameters are looked up; other values go to the list's editor.
  if (g_ProductLine.load() != devmodel::kLineServo) return true;
  // Emptied before the lookup so that a code the table lacks cannot inherit the composite marker
  // of the parameter clicked before it, which would make EndEdit keep its text unfiltered.
  minimum_.clear();
  const auto& hooks = ListCtrlEx::SharedHooks();
  ListCtrlEx::ServoLookupResult found;
  if (hooks.servoLookup) found = hooks.servoLookup(code);
  const uint8_t lang = g_LanguageType.load();
  if (found.status == ListCtrlEx::ServoLookupStatus::TableUnreadable) {
    const QString zh = commtext::kCodeTableUnread.Zh();
    const QString en = commtext::kCodeTableUnread.En();
    if (hooks.databaseStatus) hooks.databaseStatus(langtext::Pick(lang, zh, en));
    SayError(lang, zh, en);
    return false;
  }
  // A code missing from the table has no name and no mode of its own.
  QString name, mode;
  if (found.status == ListCtrlEx::ServoLookupStatus::Found) {
    minimum_ = found.minimum;
    name = found.name;
    mode = found.mode;
  }
  if (IsReadOnlyMode(mode)) {
    SayError(lang, QStringLiteral("只读参数不允许修改!"), QStringLiteral("Not allowed to modify read-only parameters!"));
    return false;
  }
  const ListCtrlEx::ParamTexts texts{code, name, value};
  if (IsTwoParamText(minimum_)) {
    int x = 0, y = 0;
    // A cancelled or unset dialog leaves the value as it was. The result is false either way, so
    // the list's plain editor does not open on a composite value.
    if (hooks.twoParamDialog && hooks.twoParamDialog(texts, x, y)) setValue(params::servo::TwoParamText(x, y));
    return false;
  }
  if (IsFourParamText(minimum_)) {
    int h = 0, l = 0;
    if (hooks.fourParamDialog && hooks.fourParamDialog(texts, h, l))
      setValue(params::servo::FourParamText(g_DeviceModelCode.load(), h, l));
    return false;
  }
  return true;
}

QString StickRowRules::EndEdit(const QString& text) const {
  return CopyStickEditResult(text, g_DeviceModelCode.load(), g_ProductLine.load(), minimum_);
}

// Both callbacks copy the shared pointer and so act on one object; with separate objects EndEdit
// would not see the minimum a double click stored. The pointer must not be null, since the
// callbacks use it unchecked.
ListCtrlEx::RowRules BindRowRules(std::shared_ptr<StickRowRules> rules) {
  ListCtrlEx::RowRules r;
  r.doubleClick = [rules](const QString& code, const QString& value,
                          const std::function<void(const QString&)>& setValue) {
    return rules->DoubleClick(code, value, setValue);
  };
  r.endEdit = [rules](const QString& text) { return rules->EndEdit(text); };
  return r;
}

}  // namespace stick
