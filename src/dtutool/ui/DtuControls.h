#pragma once
// The controls the DTU tool's dialogs are built from, in one place: the
// shared bitmap button and drop-down list, the tool's pictures for its
// buttons, its label colours, and the IP-address field.

#include "controls/base/CButtonST.h"
#include "controls/base/CWEComboBox.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QString>

namespace dtu::ui {

using DtuButton = CButtonST;
using DtuCombo = CWEComboBox;

// Pictures of the tool's buttons (32 x 32, pure green transparent), drawn
// by the program: a hot and a normal state each.
enum class Picture { Read, Write, Reboot, Connect, Ok, Cancel };
QImage ButtonPicture(Picture picture, bool hot);

// A bitmap button with the object name `id`, its picture above the caption.
DtuButton* MakeButton(QWidget* parent, const char* id, const QString& caption, Picture picture);
// A drop-down list with the object name `id`.
DtuCombo* MakeCombo(QWidget* parent, const char* id);

// Label colours: RGB(0x44, 0x72, 0xD2) for the dialogs' labels, and
// RGB(0x3B, 0x4D, 0x67) for the password dialog's note.
inline constexpr QRgb kLabelColour = 0xFF4472D2;
inline constexpr QRgb kNoteColour = 0xFF3B4D67;
QLabel* MakeLabel(QWidget* parent, const QString& text, const char* id = nullptr, QRgb colour = kLabelColour);

// Makes a dialog's background white, as the templates' white picture did.
void PaintWhite(QWidget* dialog);

// An IPv4 address field: four numbers 0-255 separated by dots; a field left
// empty counts as 0.
class CIpAddressCtrl : public QLineEdit {
  Q_OBJECT
 public:
  explicit CIpAddressCtrl(QWidget* parent = nullptr);
};

}  // namespace dtu::ui
