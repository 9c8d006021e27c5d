#pragma once
// A message box as the program's presenter shows it (a real box, run in
// place: its icon, text and buttons in the message's language), drawn once
// it is up and active over the window, then closed by its Escape button
// (else its default one), as the user closes it.

#include "platform/MessageService.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/QtMessagePresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTimer>

namespace testsupport {

inline QImage ShownBox(const msg::Message& m) {
  QImage drawn;
  QTimer up;
  up.setInterval(0);
  QObject::connect(&up, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(dlg::ActiveDialog());
    if (box == nullptr) return;
    up.stop();
    QApplication::setActiveWindow(box);
    drawn = box->grab().toImage();
    QAbstractButton* way = box->escapeButton() ? box->escapeButton() : box->defaultButton();
    if (way) way->click();
  });
  up.start();
  msg::QtMessagePresenter().Present(m);
  return drawn;
}

}  // namespace testsupport
