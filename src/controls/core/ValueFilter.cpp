#include "controls/core/ValueFilter.h"

#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"

ValueFieldContext CurrentValueFieldContext() {
  ValueFieldContext c;
  c.openingPageKind = g_OpeningPageKind.load();
  c.productLine = g_ProductLine.load();
  c.signedIntMode = g_EditSignedIntMode.load() != 0;
  c.camPointEditActive = g_CamPointEditActive.load() != 0;
  return c;
}

kit::InputFilter ValueFieldFilter(const ValueFieldContext& c) {
  if (c.openingPageKind == 257) return kit::Only(kit::Chars::SignedDecimal);
  if (c.productLine != 0) return kit::Only(kit::Chars::DigitsDot);
  if (c.signedIntMode || c.camPointEditActive) return kit::Only(kit::Chars::DigitsMinus);
  return kit::Only(kit::Chars::Digits);
}

kit::InputFilter ValueFieldFilter() { return ValueFieldFilter(CurrentValueFieldContext()); }
