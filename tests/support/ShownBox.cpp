/*
 * Presents a message and returns a picture of its box, which a timer grabs and then closes with a
 * click while Present is still running.
 */
#include "support/ShownBox.h"

#include "platform/ui/DialogRunner.h"
#include "platform/ui/QtMessagePresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace testsupport {

QImage ShownBox(const msg::Message& m) {
  QImage drawn;
  QTimer up;
  up.setInterval(0);
  QObject::connect(&up, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(dlg::ActiveDialog());
    // The box is not up yet; the timer fires again.
    if (box == nullptr) return;
    // Stopped before the click, so the box is grabbed once.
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
