#pragma once
// What a copy-stick list does with its rows: a double click on a servo
// parameter (in a servo project) looks its code up (read-only parameters are refused, the
// two- and four-parameter ones open their editors) and the text of a
// finished edit follows the value rules of the project's product line. The
// stick's list binding hands these to its typed list.

#include "controls/core/TypedListHooks.h"

#include <QString>

#include <functional>
#include <memory>

namespace stick {

bool IsTwoParamText(const QString& minText);   // "两参数" or "Two-parameter"
bool IsFourParamText(const QString& minText);  // "四参数" or "Four-parameter"
bool IsReadOnlyMode(const QString& modeText);  // "只读" or "read only"

// Result of an edit in a copy-stick list. `model` is the project's model
// code, `minText` the minimum text of the parameter looked up last:
// composites are written as entered, other texts keep their numeric
// characters and take the float rule (inverter) or the integer rule.
QString CopyStickEditResult(const QString& text, int model, int productLine, const QString& minText);

class StickRowRules {
 public:
  // A double click on the value of the row with `code` and `value`: true
  // to go on with the list's own editor (at once outside a servo project). The lookup, the composite editors
  // and the database-status line are the typed lists' shared hooks;
  // `setValue` replaces the row's value text.
  bool DoubleClick(const QString& code, const QString& value, const std::function<void(const QString&)>& setValue);
  // The text a finished edit leaves in its cell.
  QString EndEdit(const QString& text) const;

 private:
  QString minimum_;  // minimum text of the parameter looked up last
};

// Row rules for a typed list that call `rules` (kept alive by them).
ListCtrlEx::RowRules BindRowRules(std::shared_ptr<StickRowRules> rules);

}  // namespace stick
