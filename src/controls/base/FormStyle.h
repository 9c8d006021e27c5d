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

QColor LabelColour();
QColor NoteColour();
// A COLORREF (0x00BBGGRR) as a colour.
QColor ColourOf(uint32_t colorRef);

// The form font ("宋体" 9 points, mapped to an installed face) and its bold
// form for section titles.
QFont FormFont();
QFont TitleFont();

// Sets the text colour of a label, check box or group box.
void SetTextColour(QWidget* w, const QColor& colour);
// A white background, as the forms' white picture gave.
void PaintWhite(QWidget* w);

}  // namespace kit
