#pragma once
// The button pictures of the built-in PLC page, drawn here (24 x 24, the
// background transparent): one a command of the button strip.

#include <QImage>

namespace plcui {

enum class Glyph { Save, Import, Export, Compile, Decompile, Download, Factory };
QImage ButtonPicture(Glyph glyph);

}  // namespace plcui
