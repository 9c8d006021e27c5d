#pragma once
// The value codec of the setting pages: how one value of a page moves
// between its forms, as plain functions of its ValueSpec.
//
//   project field  <->  value    ReadField / WriteField (the field holds
//                                the value times 10^decimals, a list its
//                                stored value, a double field the value)
//   value          <->  register EncodeValue / DecodeValue (at the value's
//                                width and register decimals, signed,
//                                a list's entry value or index)
//   words read     ->   raw      RawOf (the value's bits within the words)
//   value          <->  text     FormatValue / ParseValueText (after the
//                                value's normalisation, NormalizeValueText)
//   digit          <->  word     DigitOfWord / WithDigit (DigitSpec)
//
// A text-only value (Binding::textOnly) lives in its saved text: the field
// functions parse and format that text.
//
// Nothing here keeps state: the page model (SettingPage) calls the field
// functions on the UI thread only; the register functions serve any thread.

#include "pages/engine/model/PageDescriptor.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace pages {

// Decimals of the register: the rule's where it has one (over the page
// variables the plan read), else the declared ones, else the shown ones.
int RegisterDecimalsOf(const ValueSpec& v, const PageEnv& env);

// Whether the register(s) of the value lie within [address, address + count).
bool Covers(const ValueSpec& v, uint16_t address, int count);

// The value in the project field it is bound to (not an `access` binding);
// a digit kept in a word field is that word's digit (by the model's base).
double ReadField(const ValueSpec& v, uint16_t model);
void WriteField(const ValueSpec& v, double value, uint16_t model);
// A digit value kept in a word field: the whole word of the field, and the
// whole word stored (an upload's word, every digit with it).
uint64_t ReadFieldWord(const ValueSpec& v);
void WriteFieldWord(const ValueSpec& v, uint64_t word);

// Whether the value is a digit of its register, and whether that digit is
// decimal for the model.
bool IsDigit(const ValueSpec& v);
bool DecimalDigits(const ValueSpec& v, uint16_t model);
// Digit k of a word (hexadecimal: bits 4k..4k+3; decimal: (word / 10^k) % 10)
// and the word with digit k replaced, its other digits kept (a decimal digit
// is taken modulo 10).
uint64_t DigitOfWord(uint64_t word, int k, bool decimal);
uint64_t WithDigit(uint64_t word, int k, uint64_t digit, bool decimal);

// The register bits of a value (its width, two's complement when signed).
uint64_t EncodeValue(const ValueSpec& v, double value, const PageEnv& env);
// The value's raw bits within `words` read from `start` (the value covered);
// a digit's whole register word.
uint64_t RawOf(const ValueSpec& v, std::span<const uint16_t> words, uint16_t start);
// The value of raw register bits (a list: its stored value or entry index;
// a digit: its digit of the word, by the model's base).
double DecodeValue(const ValueSpec& v, uint64_t raw, const PageEnv& env);

// A value the page holds, with its spec: the input of WordAt. `word`: the
// whole field word behind a digit kept in a word field (HoldValue).
struct HeldValue {
  const ValueSpec* spec = nullptr;
  double value = 0;
  uint64_t word = 0;
};
// A value as the page holds it, with the field word behind a digit.
HeldValue HoldValue(const ValueSpec& v, double value);
// The register word at `address` composed of the values that lie there.
uint16_t WordAt(uint16_t address, std::span<const HeldValue> values, const PageEnv& env);

// The shown text of a value ("%d" or "%.Nf", or up to 15 digits).
QString FormatValue(const ValueSpec& v, double value);
// The text tidied by the value's normalisation (Normalize).
QString NormalizeValueText(const ValueSpec& v, const QString& text);
// The number an edit's text stands for, by the value's normalisation and
// parse rule; nullopt when the text is not a number the value takes.
std::optional<double> ParseValueText(const ValueSpec& v, const QString& text);
// A text with "{low}" and "{high}" replaced by the bounds as the value
// shows them, and "{code}" by the value's code.
QString FillBounds(const ValueSpec& v, QString text, double low, double high);

}  // namespace pages
