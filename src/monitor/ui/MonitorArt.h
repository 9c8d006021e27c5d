#pragma once
// Pictures of the monitor pages, drawn here: the lamps (circles: green on,
// light grey off, dark grey stopped, red alarm; bars: green on, grey off),
// the blue and red button pictures with their word drawn in, the PLC
// monitor's command icons, and the small page icons.

#include "monitor/model/StatusEngine.h"

#include <QImage>
#include <QString>

namespace monitorui {

// The picture of a lamp state (circles 24 x 24, bars 12 x 28).
QImage LampPicture(monitor::Lamp lamp);

// Button pictures: Scan and Stop (the scan button), Update (the alarm
// page's read and the servo Update), Apply. Pure green is transparent.
enum class ButtonArt { Scan, Stop, Update, Apply };
// The word drawn in the picture, in the language (0 Chinese, else English).
QString ButtonWord(ButtonArt art, uint8_t language);
// The normal or hot picture of the button in the language.
QImage ButtonPicture(ButtonArt art, bool hot, uint8_t language);

// The small pictures of the PLC monitor's command buttons (20 x 20, left of
// their captions); pure green is transparent. Start and Stop are the scan
// button's two states.
enum class CommandIcon { CheckAll, Invert, Add, Delete, Edit, Read, Write, Import, Export, Upload, Download, Start, Stop };
QImage CommandIconPicture(CommandIcon icon, bool hot);

enum class PageIcon { Status, Alarm };
QImage PageIconPicture(PageIcon icon);

}  // namespace monitorui
