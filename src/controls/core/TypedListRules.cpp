/*
 * Decides what a double click on a cell leads to and brings typed numeric text into shape.
 * DecideDoubleClick only picks an action from its input, with row rules taking precedence over a
 * table. The two number rules limit a value to -32000 through 65535 and turn empty text into 0.
 */
#include "controls/core/TypedListRules.h"

#include "core/NumberText.h"

#include <cstdint>


namespace ListCtrlEx {

DblClickAction DecideDoubleClick(const DblClickInput& in) {
  if (in.rowRules) {
    if (in.col != 2) return DblClickAction::EndQuietly;
    if (!in.inside) return DblClickAction::HandBackNoRedraw;
    return DblClickAction::OwnerRowRules;
  }
  if (in.table) {
    if (!in.takesClick) return DblClickAction::EndQuietly;
    if (!in.inside) return DblClickAction::HandBackNoRedraw;
    return in.cellType == 4 ? DblClickAction::OwnerEditRow : DblClickAction::HandBack;
  }
  return in.inside ? DblClickAction::HandBack : DblClickAction::HandBackNoRedraw;
}

QString KeepNumericChars(const QString& text) {
  QString out;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= u'0' && u <= u'9') || u == u'.' || u == u'-') out.append(c);
  }
  return out;
}

bool IsNumericText(const QString& text) {
  if (text.isEmpty()) return false;
  int points = 0, digits = 0;
  for (int i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    if (u >= u'0' && u <= u'9') {
      ++digits;
    } else if (u == u'.') {
      if (++points > 1) return false;
    } else if (u == u'-') {
      if (i != 0) return false;
    } else {
      return false;
    }
  }
  // A sign and a point alone, as in "-.", are not a number, while ".5" and "5." pass.
  return digits > 0;
}

QString FloatRule(const QString& filtered) {
  if (filtered.isEmpty()) return QStringLiteral("0");
  const double v = TextToDouble(filtered);
  if (v > 65535.0) return QStringLiteral("65535");
  if (v + 32000.0 < 0.0) return QStringLiteral("-32000");
  // A text that ParseNumberText accepts is returned as typed; otherwise it is rewritten from the
  // converted value with up to 15 significant digits.
  if (!ParseNumberText(filtered)) return QString::number(v, 'g', 15);
  return filtered;
}

QString IntegerRule(const QString& filtered) {
  if (filtered.isEmpty()) return QStringLiteral("0");
  const int64_t n = TextToLong(filtered);
  if (n > 65535) return QStringLiteral("65535");
  if (n + 32000 < 0) return QStringLiteral("-32000");
  // Rebuilt from the number, so the spelling of the typed text is not kept.
  return QString::number(n);
}

}  // namespace ListCtrlEx
