#pragma once
// The copy stick's button pictures, drawn here on the pure-green key colour
// (transparent in the buttons): the page's 828 activate, 826 deactivate,
// 829 upload, 827 download, 821 import, 822 export; the dialog's small
// 897 cloud backups, 461 disable, 448 backup, 447 restore, 445 import,
// 446 export. A number not listed gives a null picture.

#include <QImage>

namespace stickui {

QImage StickPicture(int bitmap);

}  // namespace stickui
