#pragma once
// The filter of the value fields of the setting pages and value editors. It
// follows the open project and editor rather than the field:
//   a one-parameter value editor open (g_OpeningPageKind 257): "0"-"9", ".", "-";
//   an inverter or PLC project (g_ProductLine not 0):         "0"-"9", ".";
//   otherwise (a servo project, or none):                     "0"-"9", and "-" while
//     g_EditSignedIntMode or g_CamPointEditActive is set.
// Shortcuts never pass. A value edit is given ValueFieldFilter as its
// filter source, so the rule is asked at each character.

#include "controls/input/InputFilter.h"

struct ValueFieldContext {
  int openingPageKind = 0;
  int productLine = 0;  // 0 servo or none, 1 inverter, 2 PLC
  bool signedIntMode = false;
  bool camPointEditActive = false;
};

// The context as the process-wide flags hold it now.
ValueFieldContext CurrentValueFieldContext();

kit::InputFilter ValueFieldFilter(const ValueFieldContext& c);
kit::InputFilter ValueFieldFilter();
