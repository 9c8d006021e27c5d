#pragma once
// Number texts typed into edits: rounding to a fixed number of decimals or to
// a 16-bit register word, tidying digit texts, and two small text routines
// for hexadecimal data files and the PLC compiler. All plain functions.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The text rounded half up to `decimals` places (1..3). A text without a
// point is converted without rounding. A decimals count outside 1..3 shows
// the decimals message and returns the plain converted value.
double RoundDecimalText(QString text, uint8_t decimals);

// The text rounded half up to an integer (only the first fraction digit
// counts), as the low 16 bits of that integer.
uint16_t RoundTextToWord(QString text);

// The digit text without leading zeros; zeros only give "0"; empty stays empty.
QString StripLeadingZeros(QString text);

// A signed digit text with at most one leading "-" and no leading zeros.
QString NormalizeSignedText(QString text);

// Two hexadecimal characters as one byte; a character that is not a hex
// digit counts with its own character code (modulo 256 overall).
uint8_t HexPairToByte(QChar high, QChar low);

// Appends the space-separated words of the text to `words`; false (and
// nothing appended) when the text is empty or white space only.
bool SplitAtSpaces(QString text, QStringList& words);

// Conversions with the C library's reading rules: leading white space, an
// optional sign, digits up to the first other character; no digits give 0.
// The integer form saturates at the limits of a 32-bit long.
int32_t TextToLong(const QString& text);
double TextToDouble(const QString& text);

// Strict check of an edit text: optional white space, optional sign, digits
// with at most one "." and at least one digit, optional white space; nothing
// else. Returns the value, or nullopt for a text that is not a number.
std::optional<double> ParseNumberText(const QString& text);
// The same for integers (no point allowed); nullopt also when the value does
// not fit in 64 bits.
std::optional<int64_t> ParseIntegerText(const QString& text);
