#include "controls/core/ValueFilter.h"

#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"

ValueFieldContext CurrentValueFieldContext() {
  ValueFieldContext c;
  c.openingPageKind = g_OpeningPageKind.load();
  c.productLine = g_ProductLine.load();
  return c;
}

kit::InputFilter ValueFieldFilter(const ValueFieldContext& c) {
  if (c.openingPageKind == 257) return kit::Only(kit::Chars::SignedDecimal);
  if (c.productLine != 0) return kit::Only(kit::Chars::DigitsDot);
  if (c.signedField) return kit::Only(kit::Chars::DigitsMinus);
  return kit::Only(kit::Chars::Digits);
}

kit::InputFilter ValueFieldFilter() { return ValueFieldFilter(CurrentValueFieldContext()); }

kit::InputFilter SignedValueFieldFilter() {
  ValueFieldContext c = CurrentValueFieldContext();
  c.signedField = true;
  return ValueFieldFilter(c);
}
