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
//   value          <->  text     FormatValue / ParseValueText
//
// Nothing here keeps state: the page model (SettingPage) calls the field
// functions on the UI thread only; the register functions serve any thread.

#include "pages/engine/PageDescriptor.h"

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

// The value in the project field it is bound to (not an `access` binding).
double ReadField(const ValueSpec& v);
void WriteField(const ValueSpec& v, double value);

// The register bits of a value (its width, two's complement when signed).
uint64_t EncodeValue(const ValueSpec& v, double value, const PageEnv& env);
// The value's raw bits within `words` read from `start` (the value covered).
uint64_t RawOf(const ValueSpec& v, std::span<const uint16_t> words, uint16_t start);
// The value of raw register bits (a list: its stored value or entry index).
double DecodeValue(const ValueSpec& v, uint64_t raw, const PageEnv& env);

// A value the page holds, with its spec: the input of WordAt.
struct HeldValue {
  const ValueSpec* spec = nullptr;
  double value = 0;
};
// The register word at `address` composed of the values that lie there.
uint16_t WordAt(uint16_t address, std::span<const HeldValue> values, const PageEnv& env);

// The shown text of a value ("%d" or "%.Nf", or up to 15 digits).
QString FormatValue(const ValueSpec& v, double value);
// The number an edit's text stands for, by the value's parse rule; nullopt
// when the text is not a number the value takes.
std::optional<double> ParseValueText(const ValueSpec& v, const QString& text);

}  // namespace pages
