#include "pages/engine/model/PageCommon.h"

namespace pages {

QString RangeMessageZh(const QString& code, const QString& low, const QString& high) {
  return code + QStringLiteral("的输入值超限，请输入") + low + QStringLiteral("～") + high + QStringLiteral("的数据！");
}

QString RangeMessageEn(const QString& code, const QString& low, const QString& high) {
  return QStringLiteral("The Value of ") + code + QStringLiteral(" is out of range,Data Range is :") + low +
         QStringLiteral("～") + high + QStringLiteral("!");
}

uint32_t RowColour(uint8_t mark) {
  switch (mark) {
    case 1:
    case 3: return 0x2DF9A5;  // RGB 45, 249, 165
    case 2: return 0xB5F900;  // RGB 181, 249, 0
    case 5: return 0xBD9CC8;  // RGB 189, 156, 200
    default: return 0xFFFFFF;
  }
}

}  // namespace pages
