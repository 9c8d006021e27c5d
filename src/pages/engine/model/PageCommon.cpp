/*
 * Fills placeholders in the shared range texts and maps row marks to colours.
 */
#include "pages/engine/model/PageCommon.h"

#include "comm/core/CommTexts.h"

namespace pages {

QString RangeMessageZh(const QString& code, const QString& low, const QString& high) {
  // The three-argument arg replaces in one pass, so a "%2" inside `code` stays as it is.
  return QStringLiteral(COMMTEXT_RANGE_ZH("%1", "%2～%3")).arg(code, low, high);
}

QString RangeMessageEn(const QString& code, const QString& low, const QString& high) {
  return QStringLiteral(COMMTEXT_RANGE_EN("%1", " :", "%2～%3")).arg(code, low, high);
}

uint32_t RowColour(uint8_t mark) {
  switch (mark) {
    case 1:
    case 3: return 0x2DF9A5;  // RGB 45, 249, 165
    case 2: return 0xB5F900;  // RGB 181, 249, 0
    case 5: return 0xBD9CC8;  // RGB 189, 156, 200
    // Marks without a case, such as 0 and 4, give white.
    default: return 0xFFFFFF;
  }
}

}  // namespace pages
