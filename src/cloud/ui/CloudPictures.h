#pragma once
// The pictures of the cloud dialogs, drawn by us: the background picture
// (bitmap 338) and the button pictures by their bitmap numbers, on the
// pure-green key colour. Pictures that carried a caption come with the
// caption as text, in the language of the bitmap.

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace cloudui {

// The dialogs' background: light, with a soft band at the top.
QPixmap BackgroundPicture(QSize size);

struct ButtonPicture {
  QImage image;     // 32 x 32 (captioned buttons) or 24 x 24 (list tools)
  QString caption;  // empty for the tool pictures without caption
};

// The picture of a bitmap number (338 excepted); a null image for an
// unknown number.
ButtonPicture PictureOf(int bitmap);

}  // namespace cloudui
