#pragma once
// Works the DTU tool's connection dialog in the tests: types the path,
// presses Connect and waits until the dialog ends (or the time is up, then
// it is cancelled).

#include "dtutool/LinkWaits.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QString>

namespace dtutest {

inline int ConnectTo(QDialog& d, const QString& path) {
  d.findChild<QComboBox*>(QStringLiteral("1002"))->setEditText(path);
  QSignalSpy ended(&d, &QDialog::finished);
  d.findChild<QPushButton*>(QStringLiteral("1001"))->click();
  if (!ended.wait(2 * kLongWaitMs)) d.reject();
  return d.result();
}

}  // namespace dtutest
