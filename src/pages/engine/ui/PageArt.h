#pragma once
// Pictures of the setting pages, drawn here: the Upload and Download
// button bitmaps (41 x 26, pure green is transparent) and the page
// pictures ("Skin/<folder>/<name>_CH.bmp" / "_EG.bmp" under the program
// folder when present, else a drawing of our own).

#include <QImage>
#include <QString>

namespace pagesui {

enum class Arrow { Up, Down };
// A transfer button's picture: a drive symbol with an arrow to the PC (Up)
// or to the drive (Down).
QImage TransferBitmap(Arrow arrow);

// A view button's picture (32 high, 116 wide or as wide as its caption
// needs) with its caption drawn in: normal
// (white text on blue), hover (bold white text) or selected (dark text on a
// light face).
enum class SelectorLook { Normal, Hover, Selected };
QImage SelectorBitmap(const QString& caption, SelectorLook look);

// The page picture: the skin file when the program folder holds one, else
// a drawing of our own: the terminal wiring pictures ("Inverter", "ICS0" ..
// "ICS6", WiringArt.h) with their words in the language `english` picks,
// any other a figure without words. `english` picks the "_EG" file.
QImage PagePicture(const char* folder, const char* name, bool perLanguage, bool english);

}  // namespace pagesui
