#pragma once
// What an edit lets the user type, as a value that a field description
// carries and the view hands to the drawn edit. Shared by both programs.
//
// A filter names a character set and whether the editing shortcuts pass:
// the control characters Ctrl+A ... Ctrl+Z (copy, paste, cut, undo) arrive
// as characters 1..26, and where they are refused the clipboard keys do
// nothing. Pasted text goes through the filter character by character.
// Backspace always passes.

#include <cstdint>

namespace kit {

enum class Chars : uint8_t {
  Any,             // every character
  Ascii,           // U+0000..U+007F
  Digits,          // "0"-"9"
  DigitsDot,       // "0"-"9", "."
  DigitsMinus,     // "0"-"9", "-"
  SignedDecimal,   // "0"-"9", ".", "-"
  Alnum,           // "0"-"9", "A"-"Z", "a"-"z"
  DigitsCapitals,  // "0"-"9", "A"-"Z"
  Identifier,      // "0"-"9", "A"-"Z", "a"-"z", "-", "_" and every character from U+0080 up
  HexDigits,       // "0"-"9", "A"-"F", "a"-"f"
  DigitList,       // "0"-"9", ","
};

struct InputFilter {
  Chars chars = Chars::Any;
  bool shortcuts = true;  // control characters other than Backspace pass

  // Whether the character (a UTF-16 code unit as the edit receives it:
  // Backspace 8, Ctrl+letter 1..26) passes.
  bool Accepts(char16_t c) const;

  friend bool operator==(const InputFilter&, const InputFilter&) = default;
};

// Every character, shortcuts included.
inline constexpr InputFilter AnyText() { return {Chars::Any, true}; }
// Only the set's characters and Backspace: the clipboard keys do nothing.
inline constexpr InputFilter Only(Chars chars) { return {chars, chars == Chars::Any}; }
// The set's characters, with the shortcuts; a paste keeps what the set takes.
inline constexpr InputFilter WithShortcuts(Chars chars) { return {chars, true}; }

// One edit of a form as its model describes it: the control id (the edit's
// objectName), its filter and its length limit (0: none).
struct EditField {
  int id = 0;
  InputFilter filter{};
  int maxLength = 0;
};

}  // namespace kit
