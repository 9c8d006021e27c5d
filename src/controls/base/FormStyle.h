#pragma once
// The colours and fonts of the dialogs and pages of both programs, in one
// place.

#include <QColor>
#include <QFont>

#include <cstdint>

class QWidget;

namespace kit {

// Captions, labels, group titles, edit frames and the selected item of a
// drop-down list: RGB(0x44, 0x72, 0xD2), COLORREF 0xD27244.
inline constexpr uint32_t kLabelColorRef = 0xD27244;
// Notes and section titles of the cloud dialogs, the note of the DTU tool's
// password dialog: RGB(0x3B, 0x4D, 0x67), COLORREF 0x674D3B.
inline constexpr uint32_t kNoteColorRef = 0x674D3B;

// The colours the drawn pictures share beside the label blue and the note
// colour.
inline constexpr QRgb kPaleFace = qRgb(0xEE, 0xF3, 0xFB);    // dials, blocks, clouds
inline constexpr QRgb kPaleScreen = qRgb(0xD8, 0xE4, 0xF4);  // screens and windows
inline constexpr QRgb kPaleSheet = qRgb(0xE8, 0xEE, 0xF8);   // sheets and chips
inline constexpr QRgb kInk = qRgb(0x30, 0x30, 0x30);         // dark strokes and words
inline constexpr QRgb kStopRed = qRgb(0xC8, 0x32, 0x32);     // stop and delete
inline constexpr QRgb kGoGreen = qRgb(0x22, 0x8B, 0x3C);     // check, add, move
inline constexpr QRgb kWarnYellow = qRgb(0xF5, 0xC2, 0x1B);  // warnings and pencils
inline constexpr QRgb kLitGreen = qRgb(0x9C, 0xF0, 0xB0);    // lit displays and traces

// The ink of the oscilloscope pages' toolbar pictures.
inline constexpr QRgb kToolInk = qRgb(40, 60, 110);

// The colours of the line glyphs of the cloud and copy-stick buttons.
inline constexpr QRgb kGlyphRed = qRgb(0xC0, 0x39, 0x2B);    // cancel, let go, switch off
inline constexpr QRgb kGlyphGreen = qRgb(0x1E, 0x8E, 0x3E);  // confirm, take, add
inline constexpr QRgb kGlyphBlue = qRgb(0x1F, 0x5F, 0xB0);   // read, write, lists
inline constexpr QRgb kGlyphAmber = qRgb(0xC2, 0x7C, 0x0E);  // files, keys, edits
inline constexpr QRgb kGlyphTeal = qRgb(0x14, 0x85, 0x8A);   // cloud and mail

QColor LabelColour();
QColor NoteColour();
// A COLORREF (0x00BBGGRR) as a colour.
QColor ColourOf(uint32_t colorRef);

// The program's default font (menus, tabs, lists, charts and every control
// its form does not set): Liberation Sans 9.5 points with Chinese faces
// behind it, all named, so that the locale does not choose them.
QFont UiFont();

// The form font ("宋体" 9 points, mapped to an installed face) and its bold
// form for section titles.
QFont FormFont();
QFont TitleFont();

// Sets the text colour of a label, check box or group box.
void SetTextColour(QWidget* w, const QColor& colour);
// A white background, as the forms' white picture gave.
void PaintWhite(QWidget* w);

}  // namespace kit
