#pragma once
// Pictures of the parameter-list pages, drawn here: the command buttons
// (28 x 28 small, 66 x 66 for the run mode) and the I/O panel's lamps
// (8 x 16, lit green or dark grey).

#include <QImage>

namespace paramsui {

enum class ListGlyph { CheckAll, Invert, Save, Import, Export, Compare, NonDefault, Upload, Download, Refresh, Print, Preview };
QImage ListButtonBitmap(ListGlyph glyph, int size);
QImage LampBitmap(bool on);

}  // namespace paramsui
