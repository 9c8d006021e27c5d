/*
 * Decides whether a typed character may enter an edit, from a set of mode flags. CurrentInputModes
 * copies the global flags into a plain struct, InputRuleFor picks one rule number from it, and
 * AcceptsInputChar tests the character against that rule. The last two read only their arguments,
 * so the same flags and character give the same answer.
 */
#include "controls/core/InputFilter.h"

#include "core/AppGlobals.h"
#include "controls/ControlFlags.h"

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsHexDigit(char16_t c) { return IsDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }
constexpr char16_t kBackspace = 8;

// Letters, digits, "-", "_" and everything from 0x80 up (Chinese included).
bool IdentifierChar(char16_t c) {
  // Both halves of a surrogate pair lie above 0x80, so characters outside the basic plane pass
  // too.
  return c == kBackspace || IsDigit(c) || IsLetter(c) || c == u'-' || c == u'_' || c >= 0x80;
}

}  // namespace

InputModes CurrentInputModes() {
  InputModes m;
  m.accountMode = g_EditAccountMode.load() != 0;
  m.alnumOnly = g_EditAlnumOnly.load() != 0;
  m.digitsOnly = g_EditDigitsOnly.load() != 0;
  m.identifierMode = g_EditIdentifierMode.load() != 0;
  m.integerMode = g_EditIntegerMode.load() != 0;
  m.signedDecimalMode = g_EditSignedDecimalMode.load() != 0;
  m.textMode = g_EditTextMode.load() != 0;
  m.unrestricted = g_EditUnrestricted.load() != 0;
  m.openingPageKind = g_OpeningPageKind.load();
  m.deviceNameFocused = g_DeviceNameEditFocused.load() != 0;
  m.manualFrameOpen = g_ManualFramDlgOpen.load() != 0;
  m.hexMode = g_EditHexMode.load() != 0;
  m.commaListMode = g_EditCommaListMode.load() != 0;
  m.productLine = g_ProductLine.load();
  m.signedIntMode = g_EditSignedIntMode.load() != 0;
  m.camPointEditActive = g_CamPointEditActive.load() != 0;
  return m;
}

// The first match wins, so the order is the priority: with accountMode and textMode both set the
// answer is 1. Flags such as digitsOnly or hexMode pick no rule; they only refine the one chosen.
int InputRuleFor(const InputModes& m) {
  if (m.accountMode) return 1;
  if (m.identifierMode) return 2;
  if (m.integerMode) return 3;
  if (m.signedDecimalMode) return 4;
  if (m.textMode) return 5;
  if (m.unrestricted) return 6;
  if (m.openingPageKind == 257) return 7;
  if (m.deviceNameFocused) return 8;
  if (m.manualFrameOpen) return 9;
  if (m.productLine != 0) return 10;
  return 11;
}

// Backspace passes under every rule. The character is judged without the text around it, so rule 4
// accepts a "-" or "." at any position and any number of times.
bool AcceptsInputChar(const InputModes& m, char16_t c) {
  const bool digitOrBack = c == kBackspace || IsDigit(c);
  switch (InputRuleFor(m)) {
    case 1:
      // alnumOnly is tested first and so outranks digitsOnly when both are set.
      if (m.alnumOnly) return digitOrBack || IsLetter(c);
      if (m.digitsOnly) return digitOrBack;
      return IdentifierChar(c);
    case 2:
      return IdentifierChar(c);
    case 3:
      return digitOrBack;
    case 4:
      return digitOrBack || c == u'.' || c == u'-';
    case 5:
      return m.digitsOnly ? digitOrBack : true;
    case 6:
      return true;
    case 7:
      return digitOrBack || c == u'.' || c == u'-';
    case 8:
      return IdentifierChar(c);
    case 9:
      if (m.hexMode) return c == kBackspace || IsHexDigit(c);
      if (m.commaListMode) return digitOrBack || c == u',';
      return digitOrBack;
    case 10:
      return digitOrBack || c == u'.';
    default:
      if (m.signedIntMode || m.camPointEditActive) return digitOrBack || c == u'-';
      return digitOrBack;
  }
}
