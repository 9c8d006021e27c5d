#pragma once
// The texts a value's range gives: the tooltip of an edit and its range
// messages (on focus loss and in a plan's checks), in both languages, for
// bounds whose current numbers are `low` and `high`.

#include "pages/engine/model/PageDescriptor.h"

#include <QString>

#include <span>

namespace pages {

struct TextPair {
  QString zh, en;
  const QString& In(bool english) const { return english ? en : zh; }
};

// The tooltip of `v` apart from its conditional hints. `page` holds the
// values of the page (a bound written as another value's code).
TextPair HintTexts(const ValueSpec& v, std::span<const ValueSpec> page, double low, double high);

// The text of the unit label of `v` whose unit and range show there rather
// than as its tooltip (UnitHint::InLabel); empty for any other value.
TextPair UnitLabelTexts(const ValueSpec& v, std::span<const ValueSpec> page, double low, double high);

// The part of a conditional hint `h` of `v` after its caption row.
TextPair HintTexts(const HintSpec& h, const ValueSpec& v, std::span<const ValueSpec> page, double low, double high);

// The range message of `v`; `planCheck`: a plan's check (Op::Validate,
// Op::CheckRanges) rather than a focus loss.
TextPair RangeMessageTexts(const ValueSpec& v, std::span<const ValueSpec> page, double low, double high,
                           bool planCheck);

}  // namespace pages
