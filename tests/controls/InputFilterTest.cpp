/*
 * Asks character filters about single characters, with no widget involved. One table pairs fixed
 * filters with characters they must take and refuse; a second builds the value field's filter from
 * an explicit context. The last test lets the filter functions read the global g_ProductLine
 * instead, so it sets that value itself and returns it to 0. As characters are asked one at a
 * time, nothing here judges whether a whole text is a valid number.
 */
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "controls/core/ValueFilter.h"
#include "controls/input/InputFilter.h"

#include <gtest/gtest.h>

namespace {

using kit::Chars;

// Characters 3, 22, 24 and 26 are Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z; 8 is Backspace.
void ExpectTakes(const kit::InputFilter& f, const char16_t* accepted, const char16_t* refused) {
  // The loop stops at the terminating zero, so an empty string checks nothing. The code is printed
  // as a number because control characters would be unreadable in a failure message.
  for (const char16_t* p = accepted; *p; ++p) EXPECT_TRUE(f.Accepts(*p)) << int(*p);
  for (const char16_t* p = refused; *p; ++p) EXPECT_FALSE(f.Accepts(*p)) << int(*p);
}

// The two strings are sets of sample characters, not texts to be typed in order.
struct FieldCase {
  const char* name;
  kit::InputFilter filter;
  const char16_t* accepted;
  const char16_t* refused;
};

// Only and WithShortcuts differ in the control codes: Only(Digits) refuses \x16,
// WithShortcuts(Digits) takes it. Backspace is accepted in each row that lists it.
const FieldCase kFieldCases[] = {
    {"DTU id takes lower case too", kit::Only(Chars::Alnum), u"aZ09\b", u"-_中.\x03"},
    {"password or code", kit::Only(Chars::Digits), u"09\b", u"a-.\x16"},
    {"names", kit::Only(Chars::Identifier), u"aZ09-_中\u00e9\b", u". @/\x03\x18"},
    {"limits", kit::Only(Chars::SignedDecimal), u"-.09\b", u"e+,\x16"},
    {"unrestricted text", kit::AnyText(), u"a!-.中 \x03\x16\x18\x1a", u""},
    {"hexadecimal", kit::Only(Chars::HexDigits), u"09afAF\b", u"gG,-\x16"},
    {"station list", kit::Only(Chars::DigitList), u"1,2\b", u"a-."},
    {"DTU tool text", kit::WithShortcuts(Chars::Ascii), u"aZ-!~ \b\x03\x16", u"\u00e9中"},
    {"DTU tool password", kit::WithShortcuts(Chars::Digits), u"09\b\x16", u"aA-"},
    {"DTU tool capitals", kit::WithShortcuts(Chars::DigitsCapitals), u"09AZ\x16", u"az-"},
    {"IP address", kit::WithShortcuts(Chars::DigitsDot), u"1.2\x16", u"a-,"},
};

TEST(InputFilter, FieldFiltersTakeTheirCharacters) {
  for (const FieldCase& c : kFieldCases) {
    SCOPED_TRACE(c.name);
    ExpectTakes(c.filter, c.accepted, c.refused);
  }
}

struct ValueCase {
  const char* name;
  ValueFieldContext context;
  const char16_t* accepted;
  const char16_t* refused;
};

// With 257 in the context, "-" and "." are both taken whatever the second value. Without it, a
// second value of 1 or 2 gives "." but no "-", even with the signed flag set; the flag counts when
// the second value is 0.
const ValueCase kValueCases[] = {
    {"inverter project takes a decimal", {0, 1, false}, u"0123456789.\b", u"-aZ,\x03\x16\x18\x1a"},
    {"PLC project as inverter", {0, 2, false}, u"12.5", u"-"},
    {"inverter ignores the signed field", {0, 1, true}, u"12.5", u"-"},
    {"servo project digits only", {0, 0, false}, u"0123456789\b", u"-.a\x03\x16"},
    {"servo signed field", {0, 0, true}, u"-09\b", u".a\x16"},
    {"value editor open", {257, 0, false}, u"-.09\b", u"a,"},
    {"value editor in an inverter project", {257, 1, false}, u"-.09", u"a"},
};

TEST(InputFilter, ValueFieldsFollowTheProjectAndEditor) {
  for (const ValueCase& c : kValueCases) {
    SCOPED_TRACE(c.name);
    ExpectTakes(ValueFieldFilter(c.context), c.accepted, c.refused);
  }
}

TEST(InputFilter, ValueFieldFilterReadsTheOpenProjectAndEditor) {
  g_ProductLine = 0;
  EXPECT_FALSE(ValueFieldFilter().Accepts(u'-'));
  EXPECT_TRUE(SignedValueFieldFilter().Accepts(u'-'));
  EXPECT_FALSE(SignedValueFieldFilter().Accepts(u'.'));
  // The functions are called afresh after the change, so each filter is built from the current
  // value.
  g_ProductLine = 1;
  EXPECT_TRUE(ValueFieldFilter().Accepts(u'.'));
  EXPECT_FALSE(ValueFieldFilter().Accepts(u'-'));
  EXPECT_FALSE(SignedValueFieldFilter().Accepts(u'-'));
  // A value editor's field in the same project takes "-".
  ValueFieldContext editor = CurrentValueFieldContext();
  EXPECT_EQ(editor.formKind, 0);
  // The context is a local copy, so this changes neither the globals nor other fields; "-" was
  // refused just above with formKind 0.
  editor.formKind = kValueEditorFormKind;
  EXPECT_TRUE(ValueFieldFilter(editor).Accepts(u'-'));
  // A failed EXPECT does not leave the function, so this reset is still reached.
  g_ProductLine = 0;
}

}  // namespace
