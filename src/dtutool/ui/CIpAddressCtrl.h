#pragma once
// The DTU tool's IPv4 address field: four numbers 0-255 separated by dots,
// in the look of the drawn edit; a field left empty counts as 0.

#include "controls/base/CDrawEdit.h"

namespace dtu::ui {

class CIpAddressCtrl : public CDrawEdit {
  Q_OBJECT
 public:
  explicit CIpAddressCtrl(QWidget* parent = nullptr);
};

}  // namespace dtu::ui
