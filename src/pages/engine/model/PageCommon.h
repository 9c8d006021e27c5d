#pragma once
// What every page of the program words and colours alike: the range
// message of a value whose page gives none, and the background colours of
// list rows by row mark.

#include <QString>

#include <cstdint>

namespace pages {

// The range message: Chinese code + "的输入值超限，请输入" + low + "～" +
// high + "的数据！", English "The Value of " + code + " is out of
// range,Data Range is :" + low + "～" + high + "!" (U+FF5E in both).
QString RangeMessageZh(const QString& code, const QString& low, const QString& high);
QString RangeMessageEn(const QString& code, const QString& low, const QString& high);

// Background colour (0xRRGGBB) of a list row with the mark.
uint32_t RowColour(uint8_t mark);

}  // namespace pages
