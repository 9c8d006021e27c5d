#include "core/AppGlobals.h"
#include "controls/ControlFlags.h"
#include "controls/core/InputFilter.h"

#include <gtest/gtest.h>

namespace {

struct FilterCase {
  const char* name;
  InputModes modes;
  int rule;
  const char16_t* accepted;
  const char16_t* refused;
};

InputModes Modes(std::initializer_list<bool InputModes::*> flags, int productLine = 0, int pageKind = 0) {
  InputModes m;
  for (auto f : flags) m.*f = true;
  m.productLine = productLine;
  m.openingPageKind = pageKind;
  return m;
}

// Characters 3, 22, 24 and 26 are Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z; 8 is Backspace.
const FilterCase kCases[] = {
    {"inverter project takes a decimal", Modes({}, 1), 10, u"0123456789.\b", u"-aZ,\x03\x16\x18\x1a"},
    {"PLC project as inverter", Modes({}, 2), 10, u"12.5", u"-"},
    {"servo project digits only", Modes({}, 0), 11, u"0123456789\b", u"-.a\x03\x16"},
    {"servo with signed ints", Modes({&InputModes::signedIntMode}, 0), 11, u"-09\b", u".a\x16"},
    {"servo while the cam dialog runs", Modes({&InputModes::camPointEditActive}, 0), 11, u"-5", u"."},
    {"account with alnum", Modes({&InputModes::accountMode, &InputModes::alnumOnly}), 1, u"aZ09\b", u"-_中.\x03"},
    {"account with digits", Modes({&InputModes::accountMode, &InputModes::digitsOnly}), 1, u"09\b", u"a-\x16"},
    {"account names", Modes({&InputModes::accountMode}), 1, u"aZ09-_中\u00e9\b", u". @\x03"},
    {"account wins over integer", Modes({&InputModes::accountMode, &InputModes::integerMode}), 1, u"abc", u"."},
    {"identifier", Modes({&InputModes::identifierMode}, 1), 2, u"Ab9-_中", u". /\x18"},
    {"integer", Modes({&InputModes::integerMode}, 1), 3, u"0189\b", u"-.a"},
    {"signed decimal", Modes({&InputModes::signedDecimalMode}), 4, u"-.09\b", u"e+,"},
    {"text with digits only", Modes({&InputModes::textMode, &InputModes::digitsOnly}), 5, u"123", u"a\x03"},
    {"text takes everything", Modes({&InputModes::textMode}), 5, u"a-.中 \x03\x16", u""},
    {"unrestricted", Modes({&InputModes::unrestricted}), 6, u"a!中\x03\x16\x18\x1a", u""},
    {"value editor open", Modes({}, 0, 257), 7, u"-.09\b", u"a,"},
    {"device name", Modes({&InputModes::deviceNameFocused}), 8, u"Dev-_1中", u". "},
    {"manual frame hex", Modes({&InputModes::manualFrameOpen, &InputModes::hexMode}), 9, u"09afAF\b", u"gG,-"},
    {"manual frame stations", Modes({&InputModes::manualFrameOpen, &InputModes::commaListMode}), 9, u"1,2\b", u"a-"},
    {"manual frame plain", Modes({&InputModes::manualFrameOpen}), 9, u"19\b", u",a"},
};

TEST(InputFilter, RulesAcceptAndRefuseTheirCharacters) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InputRuleFor(c.modes), c.rule);
    for (const char16_t* p = c.accepted; *p; ++p) EXPECT_TRUE(AcceptsInputChar(c.modes, *p)) << int(*p);
    for (const char16_t* p = c.refused; *p; ++p) EXPECT_FALSE(AcceptsInputChar(c.modes, *p)) << int(*p);
  }
}

TEST(InputFilter, ReadsTheProcessWideFlags) {
  g_ProductLine = 0;
  g_EditHexMode = 1;
  g_ManualFramDlgOpen = 1;
  InputModes m = CurrentInputModes();
  EXPECT_EQ(InputRuleFor(m), 9);
  EXPECT_TRUE(AcceptsInputChar(m, u'F'));
  ResetEditModeFlags();
  EXPECT_EQ(g_ManualFramDlgOpen.load(), 0);
  EXPECT_EQ(g_EditHexMode.load(), 0);
  m = CurrentInputModes();
  EXPECT_EQ(InputRuleFor(m), 11);
  EXPECT_FALSE(AcceptsInputChar(m, u'F'));
  g_ProductLine = 1;
  EXPECT_TRUE(AcceptsInputChar(CurrentInputModes(), u'.'));
  g_ProductLine = 0;
}

TEST(InputFilter, ResetLeavesTheDialogLifetimeFlags) {
  g_EditAccountMode = 1;
  g_EditSignedIntMode = 1;
  g_CamPointEditActive = 1;
  g_DeviceNameEditFocused = 1;
  g_EditCommaListMode = 1;
  ResetEditModeFlags();
  EXPECT_EQ(g_EditSignedIntMode.load(), 0);
  EXPECT_EQ(g_CamPointEditActive.load(), 0);
  EXPECT_EQ(g_DeviceNameEditFocused.load(), 0);
  EXPECT_EQ(g_EditCommaListMode.load(), 0);
  EXPECT_EQ(g_EditAccountMode.load(), 1);  // the dialog that set it clears it
  g_EditAccountMode = 0;
}

}  // namespace
