#pragma once
// The filter of the value fields of the setting pages and value editors. It
// follows the open project and the form the field is on:
//   a one-parameter value editor (form kind 257):      "0"-"9", ".", "-";
//   an inverter or PLC project (g_ProductLine not 0):         "0"-"9", ".";
//   otherwise (a servo project, or none):                     "0"-"9", and "-" in a
//     signed field (a signed integer, a cam point's master or slave).
// Shortcuts never pass. A value edit is given ValueFieldFilter (or
// SignedValueFieldFilter) as its filter source, so the rule is asked at
// each character.

#include "controls/input/InputFilter.h"

// The form kind of a one-parameter value editor.
inline constexpr int kValueEditorFormKind = 257;

struct ValueFieldContext {
  int formKind = 0;  // the form the field is on; kValueEditorFormKind for a value editor
  int productLine = 0;  // 0 servo or none, 1 inverter, 2 PLC
  bool signedField = false;  // the field takes negative values
};

// The context of an unsigned field of a setting page in the open project.
ValueFieldContext CurrentValueFieldContext();

kit::InputFilter ValueFieldFilter(const ValueFieldContext& c);
kit::InputFilter ValueFieldFilter();
// The same for a signed field.
kit::InputFilter SignedValueFieldFilter();
