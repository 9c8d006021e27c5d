#include "dtutool/ui/CIpAddressCtrl.h"

#include <QRegularExpressionValidator>

namespace dtu::ui {

CIpAddressCtrl::CIpAddressCtrl(QWidget* parent) : CDrawEdit(parent) {
  SetInputFilter(kit::WithShortcuts(kit::Chars::DigitsDot));
  // Up to four fields of up to three digits, each 0-255; a text still being
  // typed ("192.168.") is allowed.
  static const QRegularExpression re(
      QStringLiteral("^((25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)?\\.){0,3}(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)?$"));
  setValidator(new QRegularExpressionValidator(re, this));
  setMaxLength(15);
  setMinimumHeight(22);
}

}  // namespace dtu::ui
