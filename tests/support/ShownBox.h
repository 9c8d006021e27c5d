#pragma once
// A message box as the program's presenter shows it (a real box, run in
// place: its icon, text and buttons in the message's language), drawn once
// it is up and active over the window, then closed by its Escape button
// (else its default one), as the user closes it.

#include "platform/MessageService.h"

#include <QImage>

namespace testsupport {

QImage ShownBox(const msg::Message& m);

}  // namespace testsupport
