#pragma once
// The pictures of the shell, drawn by us: toolbar buttons (24 x 24), the
// project tree's images (16 x 16), the tab icons of the tabbed pages
// (32 x 32) and the device pictures of the device-type dialog.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace ui {

QIcon CommandIcon(int command);
QIcon TreeImage(int index);
QIcon TabIcon(int index);
// The application's window icon.
QIcon AppIcon();
// A drawing of a device for the device-type dialog when Skin/<name>.bmp is
// missing (`name` as the node's picture name; groups get the suite's logo).
QPixmap DevicePicture(const QString& name, const QSize& size);

}  // namespace ui
