/*
 * Picks the character set of a value field: the form kind is tested first, then the product line,
 * then the sign flag.
 */
#include "controls/core/ValueFilter.h"

#include "core/AppGlobals.h"

ValueFieldContext CurrentValueFieldContext() {
  ValueFieldContext c;
  c.productLine = g_ProductLine.load();
  return c;
}

kit::InputFilter ValueFieldFilter(const ValueFieldContext& c) {
  if (c.formKind == kValueEditorFormKind) return kit::Only(kit::Chars::SignedDecimal);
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
