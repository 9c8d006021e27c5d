/*
 * Supplies the shared colours and fonts and recolours widgets through their palettes. The setters
 * copy the widget's current palette and change one role, so the other roles stay as they were.
 */
#include "controls/base/FormStyle.h"

#include "controls/base/FontMap.h"
#include "controls/base/SysColors.h"

#include <QPalette>
#include <QWidget>

namespace kit {

QColor ColourOf(uint32_t colorRef) { return syscolor::FromColorRef(colorRef); }
QColor LabelColour() { return ColourOf(kLabelColorRef); }
QColor NoteColour() { return ColourOf(kNoteColorRef); }

QFont UiFont() {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
  f.setPointSizeF(9.5);
  return f;
}

QFont FormFont() { return DialogFont(); }

QFont TitleFont() {
  QFont f = DialogFont();
  f.setBold(true);
  return f;
}

void SetTextColour(QWidget* w, const QColor& colour) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, colour);
  w->setPalette(pal);
}

void PaintWhite(QWidget* w) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, Qt::white);
  w->setPalette(pal);
  // A child widget does not fill its background by default, so the white role alone would not
  // show.
  w->setAutoFillBackground(true);
}

}  // namespace kit
