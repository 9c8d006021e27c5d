#pragma once
// The character filter of the drawn edit. The rule depends only on the
// process-wide input-mode flags, never on which edit receives the character:
// at any moment every drawn edit of the program applies the same rule.

#include <cstdint>

struct InputModes {
  bool accountMode = false;
  bool alnumOnly = false;
  bool digitsOnly = false;
  bool identifierMode = false;
  bool integerMode = false;
  bool signedDecimalMode = false;
  bool textMode = false;
  bool unrestricted = false;
  int openingPageKind = 0;
  bool deviceNameFocused = false;
  bool manualFrameOpen = false;
  bool hexMode = false;
  bool commaListMode = false;
  int productLine = 0;  // 0 servo or none, 1 inverter, 2 PLC
  bool signedIntMode = false;
  bool camPointEditActive = false;
};

// Snapshot of the flags as they are now (g_Edit*, g_OpeningPageKind,
// g_ProductLine and the others).
InputModes CurrentInputModes();

// Which rule of the filter decides for these flags (1..11, in the order the
// rules are tried). Exposed so tests can name the rule they exercise.
int InputRuleFor(const InputModes& m);

// Whether the character (a UTF-16 code unit as the edit receives it;
// Backspace is 8, control characters below 32) passes the filter.
bool AcceptsInputChar(const InputModes& m, char16_t ch);
