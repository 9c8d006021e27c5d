#pragma once
// The pictures of the DTU tool's buttons, drawn by the program (32 x 32,
// pure green transparent), in a hot and a normal state each, and the
// bitmap buttons made from them.

#include "controls/base/FormKit.h"

#include <QImage>
#include <QString>

namespace dtu::ui {

enum class Picture { Read, Write, Reboot, Connect, Ok, Cancel };
QImage ButtonPicture(Picture picture, bool hot);

// A bitmap button with the control id `id`, its picture above the caption.
CButtonST* PictureButton(QWidget* parent, int id, const QString& caption, Picture picture);

}  // namespace dtu::ui
