#pragma once
// The servo value-text property two fuzz targets check: a text a kind
// accepts shows again as a text that reads back to the same value.

#include "params/core/ServoCodec.h"

#include <cstdint>
#include <cstdlib>

#include <QString>

namespace fuzzsupport {

inline void CheckServoRoundTrip(const QString& text, params::servo::Kind kind, uint16_t model) {
  using namespace params::servo;
  const Type t{kind, model};
  const Parsed p = Parse(text, t);
  if (p.status != ParseStatus::Ok) return;
  const RowValue r = Show(p.value, t, 0);
  if (ValueOfRow(r.text, r, t).value != p.value) std::abort();
  if (r.exact && Parse(r.text, t).value != p.value) std::abort();
}

}  // namespace fuzzsupport
