#pragma once
// The wiring pictures of the inverter's terminal run control: for each mode
// of the two-/three-wire setting (0 no function, 1 and 2 two-wire, 3 and 4
// three-wire, 5 start and stop by direction pulses) the switches and push
// buttons between the run terminals (FWD, REV, the three-wire terminal DIx)
// and their common (COM), with the mode's name and what each switch does in
// the page's language; and the key to the symbols they use. Mode 0 draws
// the terminals left unwired, without words, alike in both languages.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace pagesui {

inline constexpr int kWiringModes = 6;
inline constexpr QSize kWiringSize{440, 200};
inline constexpr QSize kWiringKeySize{440, 132};

// The wiring of `mode` (0 .. kWiringModes - 1); a null picture for any other.
QImage WiringPicture(int mode, bool english);
// The key to the symbols: switch, push buttons (normally open and closed),
// the common.
QImage WiringKey(bool english);

// The words a wiring picture shows: the mode's name first, then its lines;
// none for mode 0 or a mode without a picture.
QStringList WiringWords(int mode, bool english);

}  // namespace pagesui
